#pragma once
// Code page 437 to Unicode, for showing the screen's bytes on a UTF-8 terminal.
#include <cstdint>
#include <string_view>

namespace platform {

// The glyph of a code page 437 byte. Byte 0 shows as a blank, 0x01-0x1F and
// 0x7F as the PC's graphic characters.
char32_t cp437_glyph(std::uint8_t byte);

// The same glyph as UTF-8 (one to three bytes), from a table built once.
std::string_view cp437_utf8(std::uint8_t byte);

} // namespace platform
