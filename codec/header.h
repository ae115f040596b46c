#pragma once
// The 86-byte qvc_fileheader at the start of every coded file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace codec {

inline constexpr std::size_t k_header_size = 86;
inline constexpr std::string_view k_banner =
    "This file has been coded by TORVEX V 1.2 which was made by Obrenvaldiske";
inline constexpr std::uint8_t k_password_marker = 0x54;
inline constexpr std::uint16_t k_major_version = 1;
inline constexpr std::uint16_t k_minor_version = 2;

// Field offsets in the image; multi-byte fields are little-endian.
inline constexpr std::size_t k_flags_size = 75;
inline constexpr std::size_t k_offset_password_needed = 75;
inline constexpr std::size_t k_offset_major_version = 76;
inline constexpr std::size_t k_offset_minor_version = 78;
inline constexpr std::size_t k_offset_encryption_method = 80;
inline constexpr std::size_t k_offset_password_checksum = 82;

static_assert(k_banner.size() == 72);

struct qvc_fileheader {
    std::array<std::uint8_t, k_flags_size> flags{};
    std::uint8_t password_needed = 0;
    std::uint16_t major_version = 0;
    std::uint16_t minor_version = 0;
    std::uint8_t encryption_method = 0;
    std::uint32_t password_checksum = 0;
};

using header_image = std::array<std::uint8_t, k_header_size>;

// The header the coder writes: banner, 0x1A and its terminator, marker,
// version 1.2, the method letter and the checksum. Bytes 74 and 81 stay zero.
header_image make_header_image(std::uint8_t method_letter, std::uint32_t checksum);

// Reads a header from the first bytes of a coded file. Bytes the file does not
// supply (a span shorter than 86) count as zero; extra bytes are ignored.
qvc_fileheader read_header(std::span<const std::uint8_t> bytes);

// Which check failed first, in the decoder's order.
enum class header_fault { none, password_wrong, not_coded, other_version, other_method };

header_fault check_header(const qvc_fileheader& header, std::uint32_t checksum,
                          std::uint8_t method_letter);

} // namespace codec
