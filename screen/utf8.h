#pragma once
// Strict UTF-8, one character at a time: for passwords typed on a UTF-8
// keyboard and for text shown as it stands.
#include <cstddef>
#include <optional>
#include <string_view>

namespace screen {

struct utf8_character {
    char32_t code_point;
    std::size_t size; // 1 to 4 bytes
};

// The character at the start of `bytes` (not empty); none when it is not well
// formed (overlong, a surrogate, past U+10FFFF, cut short).
std::optional<utf8_character> decode_utf8(std::string_view bytes);

} // namespace screen
