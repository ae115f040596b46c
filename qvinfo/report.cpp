#include "report.h"

#include "screen/utf8.h"

#include <algorithm>
#include <array>

namespace qvinfo {
namespace {

std::string hex_escape(std::string_view prefix, unsigned value, int digits) {
    static constexpr std::string_view k_hex = "0123456789abcdef";
    std::string out(prefix);
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += k_hex[(value >> static_cast<unsigned>(shift)) & 0xFU];
    }
    return out;
}

bool shell_safe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./-+,:@%=").find(c) != std::string_view::npos;
}

} // namespace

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
        } else if (const auto character =
                       every_byte ? std::nullopt : screen::decode_utf8(text.substr(i));
                   character && character->size > 1) {
            out += text.substr(i, character->size);
            i += character->size - 1;
        } else {
            out += hex_escape("\\u", c, 4);
        }
    }
    out += '"';
    return out;
}

std::string shell_word(std::string_view text, bool bare) {
    if (bare && !text.empty() && std::all_of(text.begin(), text.end(), shell_safe)) {
        return std::string(text);
    }
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7F && c != '\''; });
    if (plain) {
        std::string quoted = "'";
        quoted += text;
        quoted += '\'';
        return quoted;
    }
    std::string out = "$'";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += hex_escape("\\x", c, 2);
        }
    }
    out += '\'';
    return out;
}

std::string aligned(const std::vector<std::vector<std::string>>& rows,
                    const std::vector<bool>& right) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const bool last = i + 1 == row.size();
            const std::string pad(widths[i] - row[i].size(), ' ');
            if (i > 0) {
                line += "  ";
            }
            if (i < right.size() && right[i]) {
                line += pad + row[i];
            } else {
                line += row[i] + (last ? "" : pad);
            }
        }
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace qvinfo
