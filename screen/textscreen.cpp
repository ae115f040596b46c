/*
 * Applies the drawing operations to one in-memory screen and tells the hook after each whether the
 * picture may have changed. The colour setters alter only the current colours in g_screen, which
 * clearing, writing and scrolling then read. Resetting the screen neither calls the hook nor
 * removes it.
 */
#include "textscreen.h"

#include <algorithm>

namespace screen {
namespace {

text_screen g_screen;
change_hook g_hook = nullptr;

void notify(bool changed) {
    if (g_hook != nullptr) {
        g_hook(changed);
    }
}

cell blank_in_current_colours() {
    return cell{' ', g_screen.fg, g_screen.bg, g_screen.blink};
}

void scroll_up() {
    auto& cells = g_screen.cells;
    // The ranges overlap; a forward copy is right because the destination starts before the
    // source.
    std::copy(cells.begin() + k_columns, cells.end(), cells.begin());
    std::fill(cells.end() - k_columns, cells.end(), blank_in_current_colours());
}

} // namespace

text_screen& active_screen() {
    return g_screen;
}

void reset_screen() {
    g_screen = text_screen{};
}

void set_change_hook(change_hook hook) {
    g_hook = hook;
}

void _clearscreen(short /*area*/) {
    g_screen.cells.fill(blank_in_current_colours());
    g_screen.row = 1;
    g_screen.column = 1;
    notify(true);
}

void _settextposition(short row, short column) {
    g_screen.row = std::clamp<int>(row, 1, k_rows);
    g_screen.column = std::clamp<int>(column, 1, k_columns);
    // Moving the position is visible only through the cursor.
    notify(g_screen.cursor_visible);
}

void _setbkcolor(long colour) {
    g_screen.bg = static_cast<std::uint8_t>(colour & 7);
    notify(false);
}

void _settextcolor(short colour) {
    if (colour >= 0 && colour <= 31) {
        // 20, for example, gives colour 4 with blink on.
        g_screen.fg = static_cast<std::uint8_t>(colour & 15);
        g_screen.blink = colour >= 16;
    } else {
        g_screen.fg = 15;
        g_screen.blink = false;
    }
    notify(false);
}

void _outtext(const char* text) {
    bool any_change = false;
    const cell pen = blank_in_current_colours();
    for (const char* p = text; *p != '\0'; ++p) {
        cell& target = g_screen.at(g_screen.row, g_screen.column);
        const cell drawn{static_cast<std::uint8_t>(*p), pen.fg, pen.bg, pen.blink};
        // Compared before the cell is overwritten, so that redrawing the same text reports no
        // change.
        any_change = any_change || target != drawn;
        target = drawn;
        // The wrap comes right after column 80 is written, so a character at row 25, column 80
        // scrolls the screen at once.
        if (++g_screen.column > k_columns) {
            g_screen.column = 1;
            if (++g_screen.row > k_rows) {
                g_screen.row = k_rows;
                scroll_up();
                any_change = true;
            }
        }
    }
    notify(any_change || g_screen.cursor_visible);
}

void _displaycursor(short flag) {
    g_screen.cursor_visible = flag != 0;
    notify(true);
}

} // namespace screen
