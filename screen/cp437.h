#pragma once
// Code page 437 to Unicode, for showing the screen's bytes on a UTF-8
// terminal, and back, for passwords typed on a UTF-8 keyboard.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace screen {

// The glyph of a code page 437 byte. Byte 0 shows as a blank, 0x01-0x1F and
// 0x7F as the PC's graphic characters.
char32_t cp437_glyph(std::uint8_t byte);

// The same glyph as UTF-8 (one to three bytes), from a table built once.
std::string_view cp437_utf8(std::uint8_t byte);

// The code page 437 byte from 0x80 up that shows `glyph`, if there is one.
std::optional<std::uint8_t> cp437_high_byte(char32_t glyph);

// A password as the DOS machine's keyboard gave it: when `argument` is valid
// UTF-8 and each of its non-ASCII characters is one of code page 437's
// characters 0x80-0xFF, it is rewritten in place as those bytes ("Müller"
// becomes 4D 81 6C 6C 65 72); otherwise it stands as given, so raw bytes
// still work. The result is never longer, so it fits where it was; the bytes
// past it are left for the caller to wipe.
std::string_view to_dos_password(std::span<char> argument);

} // namespace screen
