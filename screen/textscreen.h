#pragma once
// The text screen: 80 columns by 25 rows of code page 437 cells, the text
// position, the current colours and the cursor setting, with the six
// operations the programs draw through. The screen lives in memory; a
// renderer (terminal.h) shows it on a real terminal.
#include <array>
#include <cstddef>
#include <cstdint>

namespace screen {

inline constexpr int k_columns = 80;
inline constexpr int k_rows = 25;

struct cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7; // text colour 0-15
    std::uint8_t bg = 0; // background 0-7
    bool blink = false;
    friend bool operator==(const cell&, const cell&) = default;
};

struct text_screen {
    std::array<cell, static_cast<std::size_t>(k_columns) * k_rows> cells{};
    int row = 1; // text position, counted from 1
    int column = 1;
    std::uint8_t fg = 7; // current colours, 7 on 0 at start-up
    std::uint8_t bg = 0;
    bool blink = false;
    bool cursor_visible = true;

    // Row and column counted from 1, both inside the screen.
    static std::size_t index(int r, int c) {
        return static_cast<std::size_t>(r - 1) * k_columns + static_cast<std::size_t>(c - 1);
    }
    const cell& at(int r, int c) const { return cells[index(r, c)]; }
    cell& at(int r, int c) { return cells[index(r, c)]; }
    friend bool operator==(const text_screen&, const text_screen&) = default;
};

// The process's one screen, which the operations below change.
text_screen& active_screen();

// Back to the start-up state: blanks in 7 on 0, position 1,1, cursor shown.
void reset_screen();

// Called after every operation, with whether it changed what a renderer would
// show, so a renderer can draw when a frame is due; nullptr draws nothing.
using change_hook = void (*)(bool changed);
void set_change_hook(change_hook hook);

// Every cell becomes a blank in the current colours; position to 1,1.
void _clearscreen(short area);
// Positions outside the screen are clamped to its edges.
void _settextposition(short row, short column);
// Backgrounds are 0-7: other values keep their low three bits.
void _setbkcolor(long colour);
// 0-15 plain, 16-31 the same blinking, anything else 15.
void _settextcolor(short colour);
// Code page 437 bytes up to the zero byte; past column 80 the position moves to
// column 1 of the next row, and past the last row the screen scrolls up.
void _outtext(const char* text);
// 0 hides the cursor, anything else shows it.
void _displaycursor(short flag);

} // namespace screen
