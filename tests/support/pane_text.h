#pragma once
// What a terminal shows, read as text, for tests that look for lines in it.
#include "vt_model.h"

#include <string>

// Row `row` as text, blanks at its end dropped; a glyph outside ASCII reads as '?'.
inline std::string row_text(const vt::terminal& term, int row) {
    std::string text;
    for (int column = 1; column <= term.columns(); ++column) {
        const char32_t glyph = term.at(row, column).glyph;
        text += glyph < 0x80 ? static_cast<char>(glyph) : '?';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// How many rows hold exactly `line`.
inline int rows_holding(const vt::terminal& term, const std::string& line) {
    int count = 0;
    for (int row = 1; row <= term.rows(); ++row) {
        count += row_text(term, row) == line ? 1 : 0;
    }
    return count;
}

// Whether the programs' frame is there: its top-left corner anywhere.
inline bool shows_the_frame(const vt::terminal& term) {
    for (int row = 1; row <= term.rows(); ++row) {
        for (int column = 1; column <= term.columns(); ++column) {
            if (term.at(row, column).glyph == U'\u2554') {
                return true;
            }
        }
    }
    return false;
}
