// Passwords typed on a UTF-8 keyboard count as the DOS keyboard's code page
// 437 bytes, so old files with accented passwords still open.
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct typed_password {
    const char* what;
    std::string typed;
    std::string counts_as;
};

// Conversion is all or nothing. In the o slash case the first letter does have a code page byte,
// yet it stays as typed because the last letter has none; malformed UTF-8 likewise leaves the
// whole password alone.
const typed_password k_typed[] = {
    {"ASCII stands", "Tr0ub4dor&3", "Tr0ub4dor&3"},
    {"empty", "", ""},
    {"u umlaut", "M\xC3\xBCller", "\x4D\x81\x6C\x6C\x65\x72"},
    {"diaeresis and acute", "na\xC3\xAFve caf\xC3\xA9", "na\x8bve caf\x82"},
    {"box drawing, three UTF-8 bytes", "a\xE2\x95\x90z", "a\xCDz"},
    {"o slash is not in the code page", "\xC3\x86r\xC3\xB8", "\xC3\x86r\xC3\xB8"},
    {"raw code page bytes, not UTF-8", "M\x81ller", "M\x81ller"},
    {"cut short", "ab\xC3", "ab\xC3"},
    {"overlong slash", "a\xC0\xAF", "a\xC0\xAF"},
    {"a surrogate", "a\xED\xA0\x80", "a\xED\xA0\x80"},
    {"control glyph below 0x80 does not convert", "a\xE2\x98\xBA", "a\xE2\x98\xBA"},
};

TEST(DosPassword, TypedAsTheDosKeyboardGaveIt) {
    for (const auto& c : k_typed) {
        SCOPED_TRACE(c.what);
        std::string buffer = c.typed;
        // The view points into `buffer` and may be shorter than what was typed: the u umlaut turns
        // two bytes into one, so seven bytes become six.
        const std::string_view dos = screen::to_dos_password(buffer);
        EXPECT_EQ(std::string(dos), c.counts_as);
        EXPECT_EQ(dos.data(), buffer.data()); // rewritten in place, never copied
    }
}

// Two high bytes with the same UTF-8 form would fail here, since one of them would come back as
// the other.
TEST(DosPassword, EveryHighGlyphComesBackAsItsByte) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        std::string utf8(screen::cp437_utf8(static_cast<std::uint8_t>(byte)));
        EXPECT_EQ(std::string(screen::to_dos_password(utf8)),
                  std::string(1, static_cast<char>(byte)));
    }
}

} // namespace
