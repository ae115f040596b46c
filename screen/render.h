#pragma once
// Turns the in-memory text screen into VT/ANSI control sequences. Pure: the
// bytes go to a sink, so what a change emits can be checked without a terminal.
#include "screen/textscreen.h"

#include <string_view>

namespace screen {

struct terminal_size {
    int rows = k_rows;
    int columns = k_columns;
};

class byte_sink {
  public:
    virtual void put(std::string_view bytes) = 0;

  protected:
    ~byte_sink() = default;
};

// What the real terminal shows, as far as the renderer has set it. A position
// of 0 means unknown (before the first frame, after a glyph in the last
// column, which leaves the terminal in its pending-wrap state).
struct terminal_state {
    text_screen shown;
    terminal_size size;
    int cursor_row = 0;
    int cursor_column = 0;
    bool attributes_known = false;
    cell attributes; // fg, bg and blink of the last SGR sent
    bool cursor_visible = true;
    bool started = false;
    // Off when the user asks for no colour (NO_COLOR): every cell then shows
    // in the terminal's own colours, blink and all else unchanged.
    bool colours = true;
};

// Sends what differs between `state` and `wanted`, within the terminal's size,
// and records it in `state`. The first frame (or one after a change of size)
// clears the terminal in its default colours and sends every cell that is not
// a blank in 7 on 0. Only cells inside both the terminal and the 80 by 25
// screen are written, each with an explicit position after the terminal's last
// column, so the terminal never wraps or scrolls.
void render_frame(terminal_state& state, const text_screen& wanted, terminal_size size,
                  byte_sink& out);

// Whether the terminal `state` tracks shows the cells of `row` from
// `first_column` to `last_column` as `wanted` holds them, and is as tall as
// the whole screen, so that the shell's next lines cannot scroll them away
// or write over them. False before the first frame.
bool shows_in_full(const terminal_state& state, const text_screen& wanted, int row,
                   int first_column, int last_column);

// The SGR sequence for a cell's colours: 7 on 0 show as the terminal's own
// default colours, the DOS colours map to the terminal's 16, blink to blink.
// Without colours, only blink is sent.
void append_sgr(const cell& attributes, byte_sink& out, bool colours = true);

// The sequence that leaves a terminal usable: colours reset, cursor shown and
// at the given row, column 1. A terminal shorter than the screen shows its
// every row drawn: there the screen scrolls up by one row and the cursor
// goes to column 1 of the blank row that comes in at the bottom, so that the
// shell's next line lands below the last row drawn, not over it.
void append_restore(int row, terminal_size size, byte_sink& out);

} // namespace screen
