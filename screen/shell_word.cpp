/*
 * Picks the lightest shell quoting that carries the bytes of a text unchanged, and decides whether
 * a file name can be printed as it stands. shell_word chains quoting_for and quoted; shown_name
 * steps through the name with decode_utf8 and falls back to shell_word at the first malformed
 * sequence or control character. Nothing is kept between calls.
 */
#include "shell_word.h"

#include "utf8.h"

#include <algorithm>

namespace screen {
namespace {

bool shell_safe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./-+,:@%=").find(c) != std::string_view::npos;
}

// Control characters, C1 ones among them, which terminals take as commands.
bool control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

} // namespace

shell_quoting quoting_for(std::string_view text, bool bare) {
    // Empty text cannot go bare, as the word would vanish from the command line; it passes the
    // printable test below and becomes ''.
    if (bare && !text.empty() && std::all_of(text.begin(), text.end(), shell_safe)) {
        return shell_quoting::bare;
    }
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7F && c != '\''; });
    return plain ? shell_quoting::single : shell_quoting::dollar;
}

std::string quoted(std::string_view text, shell_quoting q) {
    if (q == shell_quoting::bare) {
        return std::string(text);
    }
    if (q == shell_quoting::single) {
        std::string out(1, '\'');
        out += text;
        out += '\'';
        return out;
    }
    static constexpr std::string_view k_hex = "0123456789abcdef";
    std::string out = "$'";
    for (const char ch : text) {
        // Unsigned, so that 0xE9 splits into the digits e and 9 where plain char is signed.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += "\\x";
            // Both digits are written even for small bytes, so 0x0A gives \x0a.
            out += k_hex[c >> 4U];
            out += k_hex[c & 0xFU];
        }
    }
    return out + "'";
}

std::string shell_word(std::string_view text, bool bare) {
    return quoted(text, quoting_for(text, bare));
}

std::string shown_name(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const auto character = decode_utf8(name.substr(i));
        if (!character || control(character->code_point)) {
            return shell_word(name);
        }
        i += character->size;
    }
    return std::string(name);
}

} // namespace screen
