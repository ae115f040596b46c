#include "signature_judge.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qvinfo {
namespace {

using namespace std::string_view_literals;

struct signature {
    std::size_t offset;
    std::string_view bytes;
    std::string_view description;
};

constexpr auto k_signatures = std::to_array<signature>({
    {0, "\x1F\x8B"sv, "gzip compressed data"},
    {0, "BZh"sv, "bzip2 compressed data"},
    {0,
     "\xFD"
     "7zXZ\0"sv,
     "XZ compressed data"},
    {0, "PK\x03\x04"sv, "Zip archive data"},
    {0, "\x89PNG\r\n\x1A\n"sv, "PNG image data"},
    {0, "\xFF\xD8\xFF"sv, "JPEG image data"},
    {0, "GIF8"sv, "GIF image data"},
    {0, "%PDF-"sv, "PDF document"},
    {0,
     "\x7F"
     "ELF"sv,
     "ELF executable"},
    {0, "MZ"sv, "MS-DOS executable"},
    {257, "ustar"sv, "POSIX tar archive"},
});

} // namespace

magic_view describe_by_signature(std::span<const std::uint8_t> bytes) {
    for (const signature& s : k_signatures) {
        if (bytes.size() >= s.offset + s.bytes.size() &&
            std::equal(s.bytes.begin(), s.bytes.end(),
                       bytes.begin() + static_cast<std::ptrdiff_t>(s.offset),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
            return {std::string(s.description), "application/octet-stream"};
        }
    }
    return {"data", "application/octet-stream"};
}

} // namespace qvinfo
