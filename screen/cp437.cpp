/*
 * Converts between code page 437 bytes and Unicode, with one table of 256 glyphs as the source for
 * both directions. The UTF-8 form of each glyph is worked out from that table at compile time, so
 * drawing a byte is a plain array lookup. The way back searches the upper half of the same table.
 * Password conversion builds on that search: a first pass checks the whole argument, and a second
 * rewrites it in place in the caller's buffer.
 */
#include "cp437.h"

#include "screen/utf8.h"

#include <array>

namespace screen {
namespace {

// Indexed by the byte itself, so the order is the mapping. Bytes 0x01 to 0x1F are pictures, not
// control codes, and byte 0 is a space like 0x20. Entries must stay below U+10000: to_utf8 makes
// three bytes at most, and console_cell_of narrows a glyph to char16_t.
constexpr std::array<char32_t, 256> k_glyphs{
    U' ',      U'\x263A', U'\x263B', U'\x2665', U'\x2666', U'\x2663', U'\x2660', U'\x2022',
    U'\x25D8', U'\x25CB', U'\x25D9', U'\x2642', U'\x2640', U'\x266A', U'\x266B', U'\x263C',
    U'\x25BA', U'\x25C4', U'\x2195', U'\x203C', U'\x00B6', U'\x00A7', U'\x25AC', U'\x21A8',
    U'\x2191', U'\x2193', U'\x2192', U'\x2190', U'\x221F', U'\x2194', U'\x25B2', U'\x25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\x2302',
    U'\x00C7', U'\x00FC', U'\x00E9', U'\x00E2', U'\x00E4', U'\x00E0', U'\x00E5', U'\x00E7',
    U'\x00EA', U'\x00EB', U'\x00E8', U'\x00EF', U'\x00EE', U'\x00EC', U'\x00C4', U'\x00C5',
    U'\x00C9', U'\x00E6', U'\x00C6', U'\x00F4', U'\x00F6', U'\x00F2', U'\x00FB', U'\x00F9',
    U'\x00FF', U'\x00D6', U'\x00DC', U'\x00A2', U'\x00A3', U'\x00A5', U'\x20A7', U'\x0192',
    U'\x00E1', U'\x00ED', U'\x00F3', U'\x00FA', U'\x00F1', U'\x00D1', U'\x00AA', U'\x00BA',
    U'\x00BF', U'\x2310', U'\x00AC', U'\x00BD', U'\x00BC', U'\x00A1', U'\x00AB', U'\x00BB',
    U'\x2591', U'\x2592', U'\x2593', U'\x2502', U'\x2524', U'\x2561', U'\x2562', U'\x2556',
    U'\x2555', U'\x2563', U'\x2551', U'\x2557', U'\x255D', U'\x255C', U'\x255B', U'\x2510',
    U'\x2514', U'\x2534', U'\x252C', U'\x251C', U'\x2500', U'\x253C', U'\x255E', U'\x255F',
    U'\x255A', U'\x2554', U'\x2569', U'\x2566', U'\x2560', U'\x2550', U'\x256C', U'\x2567',
    U'\x2568', U'\x2564', U'\x2565', U'\x2559', U'\x2558', U'\x2552', U'\x2553', U'\x256B',
    U'\x256A', U'\x2518', U'\x250C', U'\x2588', U'\x2584', U'\x258C', U'\x2590', U'\x2580',
    U'\x03B1', U'\x00DF', U'\x0393', U'\x03C0', U'\x03A3', U'\x03C3', U'\x00B5', U'\x03C4',
    U'\x03A6', U'\x0398', U'\x03A9', U'\x03B4', U'\x221E', U'\x03C6', U'\x03B5', U'\x2229',
    U'\x2261', U'\x00B1', U'\x2265', U'\x2264', U'\x2320', U'\x2321', U'\x00F7', U'\x2248',
    U'\x00B0', U'\x2219', U'\x00B7', U'\x221A', U'\x207F', U'\x00B2', U'\x25A0', U'\x00A0',
};

// Not null-terminated by contract: size says how many of the bytes count.
struct utf8_glyph {
    char bytes[4];
    std::uint8_t size;
};

// Picks the shortest form by range: U+00E9 becomes C3 A9, and U+2302 becomes E2 8C 82. The last
// branch has no four-byte form after it, so it holds only for code points below 0x10000.
constexpr utf8_glyph to_utf8(char32_t cp) {
    utf8_glyph g{};
    if (cp < 0x80) {
        g.bytes[0] = static_cast<char>(cp);
        g.size = 1;
    } else if (cp < 0x800) {
        g.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        g.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        g.size = 2;
    } else {
        g.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        g.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        g.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        g.size = 3;
    }
    return g;
}

constexpr std::array<utf8_glyph, 256> make_utf8_table() {
    std::array<utf8_glyph, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = to_utf8(k_glyphs[i]);
    }
    return table;
}

constexpr std::array<utf8_glyph, 256> k_utf8 = make_utf8_table();

// Whether the whole argument converts; the conversion is then done in a
// second pass, so a password that does not convert is never half rewritten.
bool converts_to_cp437(std::span<const char> argument) {
    for (std::size_t at = 0; at < argument.size();) {
        const auto character = decode_utf8({argument.data() + at, argument.size() - at});
        // A one-byte character passes without a lookup, since the search starts at 0x80 and would
        // not find it.
        if (!character || (character->size > 1 && !cp437_high_byte(character->code_point))) {
            return false;
        }
        at += character->size;
    }
    return true;
}

} // namespace

char32_t cp437_glyph(std::uint8_t byte) {
    return k_glyphs[byte];
}

std::string_view cp437_utf8(std::uint8_t byte) {
    // A reference, not a copy: the returned view points into the static table and so stays valid
    // for the whole run.
    const utf8_glyph& g = k_utf8[byte];
    return {g.bytes, g.size};
}

// Glyphs found only below 0x80 give none: U+00A7 sits at 0x15, so a password holding it is left as
// it was.
std::optional<std::uint8_t> cp437_high_byte(char32_t glyph) {
    for (std::size_t byte = 0x80; byte < k_glyphs.size(); ++byte) {
        if (k_glyphs[byte] == glyph) {
            return static_cast<std::uint8_t>(byte);
        }
    }
    return std::nullopt;
}

// "aé" arrives as 61 C3 A9 and leaves as 61 82, a view of two bytes. Callers must use the returned
// length, as the buffer itself does not shrink. An empty argument gives an empty view.
std::string_view to_dos_password(std::span<char> argument) {
    if (!converts_to_cp437(argument)) {
        return {argument.data(), argument.size()};
    }
    std::size_t written = 0;
    for (std::size_t at = 0; at < argument.size();) {
        const auto character = decode_utf8({argument.data() + at, argument.size() - at});
        // Each character takes at least one byte and yields exactly one, so written never passes
        // at and no unread byte is overwritten. Both dereferences rely on the first pass having
        // accepted these same characters.
        argument[written++] = character->size == 1
                                  ? argument[at]
                                  : static_cast<char>(*cp437_high_byte(character->code_point));
        at += character->size;
    }
    return {argument.data(), written};
}

} // namespace screen
