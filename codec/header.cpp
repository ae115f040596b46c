/*
 * Builds the 86-byte header image for the coder, and turns the first bytes of a coded file back
 * into fields and checks them for the decoder. Both directions use the same offsets and assemble
 * multi-byte values by shifts, so the stored order does not depend on the host's byte order.
 * read_header only extracts; nothing is judged until check_header runs.
 */
#include "header.h"

#include <algorithm>

namespace codec {
namespace {

// Low byte first: 0x0102 is stored as 0x02, 0x01.
void put_u16(header_image& image, std::size_t at, std::uint16_t value) {
    image[at] = static_cast<std::uint8_t>(value & 0xFFU);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8U);
}

void put_u32(header_image& image, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        image[at + i] = static_cast<std::uint8_t>((value >> (8U * i)) & 0xFFU);
    }
}

std::uint16_t get_u16(const header_image& image, std::size_t at) {
    return static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8U));
}

std::uint32_t get_u32(const header_image& image, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast comes before the shift because a byte promotes to signed int, where a high byte
        // moved up by 24 bits would reach the sign bit.
        value |= static_cast<std::uint32_t>(image[at + i]) << (8U * i);
    }
    return value;
}

} // namespace

header_image make_header_image(std::uint8_t method_letter, std::uint32_t checksum) {
    // Starts as all zeros, so bytes that no later line sets are written as zero.
    header_image image{};
    std::copy(k_banner.begin(), k_banner.end(), image.begin());
    // The banner fills bytes 0 to 71, so this lands at 72 and the zero at 73 ends the text.
    image[k_banner.size()] = 0x1A;
    image[k_offset_password_needed] = k_password_marker;
    put_u16(image, k_offset_major_version, k_major_version);
    put_u16(image, k_offset_minor_version, k_minor_version);
    image[k_offset_encryption_method] = method_letter;
    put_u32(image, k_offset_password_checksum, checksum);
    return image;
}

qvc_fileheader read_header(std::span<const std::uint8_t> bytes) {
    header_image image{};
    // Copying into a full-size image lets the fixed offsets below be read without checking the
    // length of the input.
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
    qvc_fileheader header;
    std::copy_n(image.begin(), k_flags_size, header.flags.begin());
    header.password_needed = image[k_offset_password_needed];
    header.major_version = get_u16(image, k_offset_major_version);
    header.minor_version = get_u16(image, k_offset_minor_version);
    header.encryption_method = image[k_offset_encryption_method];
    header.password_checksum = get_u32(image, k_offset_password_checksum);
    return header;
}

header_fault check_header(const qvc_fileheader& header, std::uint32_t checksum,
                          std::uint8_t method_letter) {
    // The first mismatch wins, so the order decides which message the user sees. An empty source
    // reads as checksum 0: it reports password_wrong, unless the password's checksum is 0 too, and
    // then not_coded.
    if (header.password_checksum != checksum) {
        return header_fault::password_wrong;
    }
    if (header.password_needed != k_password_marker) {
        return header_fault::not_coded;
    }
    if (header.major_version != k_major_version || header.minor_version != k_minor_version) {
        return header_fault::other_version;
    }
    if (header.encryption_method != method_letter) {
        return header_fault::other_method;
    }
    return header_fault::none;
}

} // namespace codec
