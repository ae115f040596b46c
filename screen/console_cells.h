#pragma once
// The text screen as a Windows console shows it, through the console's cell
// API: a UTF-16 glyph and a console attribute per cell. Pure, so what a frame
// writes is checked on every system.
#include "screen/textscreen.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace screen {

struct console_cell {
    char16_t glyph = u' ';
    std::uint16_t attributes = 0x07;
    friend bool operator==(const console_cell&, const console_cell&) = default;
};

using console_cells = std::array<console_cell, static_cast<std::size_t>(k_columns) * k_rows>;

// A cell as the console shows it: its code page 437 glyph, and the DOS
// attribute byte as the console's attribute, the bits being the same (text
// colour in the low four, background in the next three). The console cannot
// blink, so blink is left out. A cell in 7 on 0, and every cell without
// colours, takes the console's own colours `plain`, as a VT terminal shows
// such cells in its default colours.
console_cell console_cell_of(const cell& c, std::uint16_t plain, bool colours);

// Neighbouring cells of one row, counted from 1.
struct cell_run {
    int row = 1;
    int column = 1;
    int count = 0;
};

// Calls `write(run)` for each run of neighbouring cells where `wanted`
// differs from `shown`, within the first `rows` rows and `columns` columns
// (the part of the screen the console shows), and records them in `shown`.
template <typename Write>
void for_each_changed_run(console_cells& shown, const console_cells& wanted, int rows, int columns,
                          Write&& write) {
    for (int row = 1; row <= rows && row <= k_rows; ++row) {
        int column = 1;
        while (column <= columns && column <= k_columns) {
            const std::size_t at = text_screen::index(row, column);
            if (shown[at] == wanted[at]) {
                ++column;
                continue;
            }
            cell_run run{row, column, 0};
            while (column <= columns && column <= k_columns &&
                   shown[text_screen::index(row, column)] !=
                       wanted[text_screen::index(row, column)]) {
                shown[text_screen::index(row, column)] = wanted[text_screen::index(row, column)];
                ++run.count;
                ++column;
            }
            write(run);
        }
    }
}

} // namespace screen
