#include "json_text.h"

#include "screen/utf8.h"

namespace pass {
namespace {

std::string hex_escape(std::string_view prefix, unsigned value, int digits) {
    static constexpr std::string_view k_hex = "0123456789abcdef";
    std::string out(prefix);
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += k_hex[(value >> static_cast<unsigned>(shift)) & 0xFU];
    }
    return out;
}

// The size of the well-formed UTF-8 character at `at`, or 0.
std::size_t character_at(std::string_view text, std::size_t at) {
    const auto character = screen::decode_utf8(text.substr(at));
    return character ? character->size : 0;
}

} // namespace

bool valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = character_at(text, i);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

std::string json_string(std::string_view text, bool every_byte) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = every_byte ? 0 : character_at(text, i); n > 1) {
            out += text.substr(i, n);
            i += n - 1;
        } else {
            out += hex_escape("\\u", c, 4);
        }
    }
    out += '"';
    return out;
}

} // namespace pass
