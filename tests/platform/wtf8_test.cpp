// Windows names and arguments carried as WTF-8: every sequence of 16-bit
// units comes back as it was, and valid UTF-16 is plain UTF-8.
#include "platform/wtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row serves both directions: units must encode to bytes, and bytes must decode to units.
struct wtf8_case {
    const char* what;
    std::u16string units;
    std::string bytes;
};

TEST(Wtf8, UnitsGoThereAndBack) {
    // U+1F600 is the pair D83D DE00 and becomes one sequence of four bytes, while a surrogate
    // without its partner becomes three bytes of its own, D800 giving ED A0 80. In DC00 D800 the
    // order is wrong for a pair, so each half is encoded alone. The literal before "b" is split
    // because the hex escape would otherwise take the b as another digit.
    const wtf8_case cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"report.txt", "report.txt"},
        {"two bytes", u"M\u00fcller", "M\xC3\xBCller"},
        {"three bytes", u"\u6771\u4eac", "\xE6\x9D\xB1\xE4\xBA\xAC"},
        {"a pair is one code point", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::u16string{u'a', char16_t(0xD800), u'b'},
         "a\xED\xA0\x80"
         "b"},
        {"lone low surrogate", std::u16string{char16_t(0xDFFF)}, "\xED\xBF\xBF"},
        {"low before high is two halves", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
         "\xED\xB0\x80\xED\xA0\x80"},
        {"highest unit", std::u16string{char16_t(0xFFFF)}, "\xEF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::to_wtf8(c.units), c.bytes);
        EXPECT_EQ(platform::from_wtf8(c.bytes), c.units);
        EXPECT_EQ(platform::shown_units(c.bytes), c.units);
    }
}

TEST(Wtf8, BytesThatNoUnitsGiveAreRefused) {
    // Each sequence is refused because to_wtf8 could never produce it. C0 AF and E0 80 AF would
    // both decode to a slash, and F4 90 80 80 to 0x110000, one past the last code point. The two
    // halves would give D800 DC00, which to_wtf8 writes as F0 90 80 80, so one name would have two
    // spellings.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"stray continuation byte", "a\x80"},
        {"cut short", "a\xE6\x9D"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"a pair spelt as two halves", "\xED\xA0\x80\xED\xB0\x80"},
        {"raw code page 437", "M\x81ller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::from_wtf8(c.bytes).has_value());
    }
}

// What a console shows: the characters where there are some, a replacement
// for each byte that is not part of one, and the text after it unharmed.
TEST(Wtf8, ShownUnitsReplaceEachStrayByte) {
    const std::u16string r(1, u'\uFFFD');
    // Replacement goes byte by byte, not by broken sequence: the cut E6 9D gives two marks, and
    // decoding starts again at the next byte, so the C3 A9 after it still gives its character. Of
    // the pair spelt as halves, the first stands as a lone D800; the second would complete a pair
    // there, so its three bytes are replaced one by one.
    const struct {
        const char* what;
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"code page 437 glyphs", "caf\xC3\xA9 \xE2\x96\x91 M\xC3\xBCller",
         u"caf\u00e9 \u2591 M\u00fcller"},
        {"stray continuation byte", "a\x80z", u"a" + r + u"z"},
        {"raw code page 437", "M\x81ller", u"M" + r + u"ller"},
        {"cut short at the end", "a\xE6\x9D", u"a" + r + r},
        {"cut short by a character", "\xE6\x9D\xC3\xA9", r + r + u"\u00e9"},
        {"overlong slash", "\xC0\xAF/", r + r + u"/"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"a pair spelt as two halves", "\xED\xA0\x80\xED\xB0\x80",
         std::u16string{char16_t(0xD800)} + r + r + r},
        {"no lead byte at all", "\xFF\xFE", r + r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::shown_units(c.bytes), c.units);
    }
}

} // namespace
