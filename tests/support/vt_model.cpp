/*
 * Replays terminal output onto a grid of cells and compares the grid with an in-memory screen.
 * feed() splits the bytes into control sequences, which go through csi() and sgr() to move the
 * cursor or change the pen, and glyphs, which put() stamps with the pen's colours. Cursor and pen
 * last from one feed() to the next. Unhandled input only raises a counter, so callers check the
 * counters as well as compare().
 */
#include "vt_model.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace vt {
namespace {

// ANSI and DOS number colours with red and blue swapped: ANSI red, 1, is DOS 4, while green stays
// 2.
constexpr std::array<int, 8> k_dos_of_ansi{0, 4, 2, 6, 1, 5, 3, 7};

std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    std::size_t start = 0;
    // The <= lets an empty last field count as 0: "1;" gives 1 and 0, and empty params give a
    // single 0, so a bare ESC[m resets the pen.
    while (start <= params.size()) {
        const std::size_t end = std::min(params.find(';', start), params.size());
        int value = 0;
        std::from_chars(params.data() + start, params.data() + end, value);
        out.push_back(value);
        start = end + 1;
    }
    return out;
}

} // namespace

void terminal::put(char32_t glyph) {
    if (pending_wrap_) {
        ++wraps_;
        return;
    }
    cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] =
        glyph_cell{glyph, pen_.fg, pen_.bg, pen_.blink};
    // Filling the last column leaves the cursor there; only a further glyph would wrap, and that
    // one is counted and dropped.
    if (column_ == columns_) {
        pending_wrap_ = true;
    } else {
        ++column_;
    }
}

void terminal::sgr(std::string_view params) {
    for (const int n : numbers(params)) {
        if (n == 0) {
            pen_ = glyph_cell{};
        } else if (n == 5) {
            pen_.blink = true;
        } else if (n >= 30 && n <= 37) {
            pen_.fg = k_dos_of_ansi[static_cast<std::size_t>(n - 30)];
        } else if (n >= 90 && n <= 97) {
            // Bright colours take 8 to 15: 91 gives 8 + 4 = 12.
            pen_.fg = 8 + k_dos_of_ansi[static_cast<std::size_t>(n - 90)];
        } else if (n == 39) {
            pen_.fg = 7;
        } else if (n >= 40 && n <= 47) {
            pen_.bg = k_dos_of_ansi[static_cast<std::size_t>(n - 40)];
        } else if (n == 49) {
            pen_.bg = 0;
        } else {
            ++unknown_;
        }
    }
}

void terminal::csi(std::string_view params, char final_byte, bool private_mode) {
    if (private_mode) {
        if (params == "25" && (final_byte == 'h' || final_byte == 'l')) {
            cursor_visible_ = final_byte == 'h';
        } else {
            ++unknown_;
        }
        return;
    }
    switch (final_byte) {
    case 'H': {
        const auto n = params.empty() ? std::vector<int>{1, 1} : numbers(params);
        // A 0 or a place beyond the edge is pulled to the nearest valid cell, which keeps put()
        // inside the grid.
        row_ = std::clamp(n.at(0), 1, rows_);
        column_ = std::clamp(n.size() > 1 ? n[1] : 1, 1, columns_);
        pending_wrap_ = false;
        break;
    }
    case 'J':
        if (params == "2") {
            // Erasing takes the pen's background, so clearing after ESC[44m leaves blue cells; the
            // cursor stays where it was.
            std::fill(cells_.begin(), cells_.end(), glyph_cell{U' ', 7, pen_.bg, false});
        } else {
            ++unknown_;
        }
        break;
    case 'm':
        sgr(params);
        break;
    default:
        ++unknown_;
    }
}

void terminal::feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t j = i + 2;
            const bool private_mode = j < bytes.size() && bytes[j] == '?';
            if (private_mode) {
                ++j;
            }
            const std::size_t params_start = j;
            while (j < bytes.size() &&
                   (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
                ++j;
            }
            if (j >= bytes.size()) {
                // The input ended inside the sequence: it counts once, and its start is not kept
                // for the next call.
                ++unknown_;
                return;
            }
            csi(bytes.substr(params_start, j - params_start), bytes[j], private_mode);
            i = j + 1;
        } else if (b == 0x18) {
            // CAN, which cancels a sequence in a terminal, draws nothing and is not counted as
            // unknown.
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            ++unknown_;
            ++i;
        } else {
            char32_t cp = b;
            std::size_t extra = 0;
            if (b >= 0xF0) {
                cp = b & 0x07U;
                extra = 3;
            } else if (b >= 0xE0) {
                cp = b & 0x0FU;
                extra = 2;
            } else if (b >= 0xC0) {
                cp = b & 0x1FU;
                extra = 1;
            }
            for (std::size_t k = 1; k <= extra && i + k < bytes.size(); ++k) {
                // Each continuation byte adds six bits: E2 95 94 goes 2, 0x95, 0x2554, a
                // double-line corner.
                cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3FU);
            }
            put(cp);
            i += 1 + extra;
        }
    }
}

std::string compare(const terminal& term, const screen::text_screen& screen) {
    const int rows = std::min(term.rows(), screen::k_rows);
    const int columns = std::min(term.columns(), screen::k_columns);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const screen::cell& want = screen.at(r, c);
            const glyph_cell expected{screen::cp437_glyph(want.ch), want.fg, want.bg, want.blink};
            if (!(term.at(r, c) == expected)) {
                return "cell " + std::to_string(r) + "," + std::to_string(c) + " differs";
            }
        }
    }
    // Where the terminal is larger than the in-memory screen, the cells beyond it must still be in
    // their default state.
    for (int r = 1; r <= term.rows(); ++r) {
        for (int c = 1; c <= term.columns(); ++c) {
            if ((r > rows || c > columns) && !(term.at(r, c) == glyph_cell{})) {
                return "cell " + std::to_string(r) + "," + std::to_string(c) +
                       " outside the screen is not blank";
            }
        }
    }
    return {};
}

} // namespace vt
