/*
 * Decodes one UTF-8 character: the lead byte gives the length, each continuation byte adds six
 * bits, and the finished value is then checked for range.
 */
#include "utf8.h"

#include <array>

namespace screen {

std::optional<utf8_character> decode_utf8(std::string_view bytes) {
    // Reads the first byte unconditionally, so the caller must not pass an empty view.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t size = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        return utf8_character{lead, 1};
    }
    if ((lead & 0xE0) == 0xC0) {
        size = 2;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4;
        cp = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    if (bytes.size() < size) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        cp = (cp << 6) | (next & 0x3Fu);
    }
    // Indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes require, and is
    // refused.
    constexpr std::array<char32_t, 5> k_smallest{0, 0, 0x80, 0x800, 0x10000};
    if (cp < k_smallest[size] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    return utf8_character{cp, size};
}

} // namespace screen
