#include "wtf8.h"

namespace platform {
namespace {

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void append_code_point(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

struct sized_code_point {
    char32_t value;
    std::size_t size;
};

constexpr char32_t k_replacement = 0xFFFD;

// The code point whose WTF-8 form starts at `bytes[i]`; none when no valid
// form does, or when it is the low half of a pair whose high half came just
// before (a pair has its own four-byte form).
std::optional<sized_code_point> code_point_at(std::string_view bytes, std::size_t i,
                                              bool after_high_surrogate) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t size = 1;
    char32_t cp = lead;
    char32_t least = 0;
    if (lead >= 0x80) {
        if ((lead & 0xE0) == 0xC0) {
            size = 2;
            cp = lead & 0x1FU;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            size = 3;
            cp = lead & 0x0FU;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            size = 4;
            cp = lead & 0x07U;
            least = 0x10000;
        } else {
            return std::nullopt;
        }
    }
    if (i + size > bytes.size()) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < size; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        cp = (cp << 6) | (next & 0x3FU);
    }
    if (cp < least || cp > 0x10FFFF || (after_high_surrogate && is_low_surrogate(cp))) {
        return std::nullopt;
    }
    return sized_code_point{cp, size};
}

void append_units(char32_t cp, std::u16string& out) {
    if (cp >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

} // namespace

std::string to_wtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size() * 3);
    append_wtf8(units, out);
    return out;
}

void append_wtf8(std::u16string_view units, std::string& out) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
            append_code_point(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00U), out);
            ++i;
        } else {
            append_code_point(unit, out);
        }
    }
}

std::optional<std::u16string> from_wtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    bool after_high_surrogate = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto cp = code_point_at(bytes, i, after_high_surrogate);
        if (!cp) {
            return std::nullopt;
        }
        append_units(cp->value, out);
        after_high_surrogate = is_high_surrogate(cp->value);
        i += cp->size;
    }
    return out;
}

std::u16string shown_units(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    bool after_high_surrogate = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto cp = code_point_at(bytes, i, after_high_surrogate);
        append_units(cp ? cp->value : k_replacement, out);
        after_high_surrogate = cp && is_high_surrogate(cp->value);
        i += cp ? cp->size : 1;
    }
    return out;
}

} // namespace platform
