/*
 * Brings a terminal to a wanted text screen by sending only the differences as escape sequences.
 * render_frame compares each visible cell with state.shown, write_cell sends those that differ,
 * and place_cursor comes last because writing cells moves the cursor. terminal_state mirrors what
 * the terminal was sent, so any output that changes cells, cursor or attributes must be recorded
 * there, or later frames will skip needed updates.
 */
#include "render.h"

#include "screen/cp437.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace screen {
namespace {

// DOS colour order (black, blue, green, cyan, red, magenta, brown, grey) in
// the terminal's order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> k_ansi_of_dos{0, 4, 2, 6, 1, 5, 3, 7};

// Twelve characters hold any 32-bit int, the longest being the 11 of -2147483648, so the
// conversion cannot run out of room.
void put_number(int value, byte_sink& out) {
    std::array<char, 12> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.put({digits.data(), static_cast<std::size_t>(result.ptr - digits.data())});
}

void move_to(int row, int column, byte_sink& out) {
    out.put("\x1b[");
    put_number(row, out);
    out.put(";");
    put_number(column, out);
    out.put("H");
}

// Leaves the character out, so a run of different characters in one colour needs a single
// attribute sequence.
bool same_attributes(const cell& a, const cell& b) {
    return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

void start_terminal(terminal_state& state, terminal_size size, byte_sink& out) {
    // Attributes are reset before the erase, because many terminals fill erased cells with the
    // current background.
    out.put("\x1b[0m\x1b[H\x1b[2J");
    state.shown = text_screen{};
    state.size = size;
    state.cursor_row = 1;
    state.cursor_column = 1;
    state.attributes = cell{};
    state.attributes_known = true;
    state.cursor_visible = true; // as a terminal handed over shows it
    state.started = true;
}

void write_cell(terminal_state& state, int row, int column, const cell& wanted, byte_sink& out) {
    if (state.cursor_row != row || state.cursor_column != column) {
        move_to(row, column, out);
    }
    if (!state.attributes_known || !same_attributes(state.attributes, wanted)) {
        append_sgr(wanted, out, state.colours);
        state.attributes = wanted;
        state.attributes_known = true;
    }
    out.put(cp437_utf8(wanted.ch));
    state.shown.at(row, column) = wanted;
    state.cursor_row = row;
    // After the last column terminals differ on where the cursor stands; 0 matches no column, so
    // the next cell or cursor placement sends an explicit move.
    state.cursor_column = column < state.size.columns ? column + 1 : 0;
}

void place_cursor(terminal_state& state, const text_screen& wanted, byte_sink& out) {
    // A hidden cursor is not moved, which saves output; its position is settled when it is next
    // shown.
    if (wanted.cursor_visible) {
        const int row = std::min(wanted.row, state.size.rows);
        const int column = std::min(wanted.column, state.size.columns);
        if (state.cursor_row != row || state.cursor_column != column) {
            move_to(row, column, out);
            state.cursor_row = row;
            state.cursor_column = column;
        }
    }
    if (state.cursor_visible != wanted.cursor_visible) {
        out.put(wanted.cursor_visible ? "\x1b[?25h" : "\x1b[?25l");
        state.cursor_visible = wanted.cursor_visible;
    }
    state.shown.row = wanted.row;
    state.shown.column = wanted.column;
    state.shown.cursor_visible = wanted.cursor_visible;
}

} // namespace

// Each sequence starts from a reset, so nothing of the previous attributes has to be cancelled,
// and colours 7 on 0 are left to the terminal's defaults. With colours on, fg 14 on bg 1 gives
// 0;93;44: 14 & 7 is 6, mapped to 3 and added to 90, and 1 maps to 4.
void append_sgr(const cell& attributes, byte_sink& out, bool colours) {
    out.put("\x1b[0");
    if (colours && attributes.fg != 7) {
        const int base = k_ansi_of_dos[attributes.fg & 7U];
        out.put(";");
        put_number(attributes.fg < 8 ? 30 + base : 90 + base, out);
    }
    if (colours && attributes.bg != 0) {
        out.put(";");
        put_number(40 + k_ansi_of_dos[attributes.bg & 7U], out);
    }
    if (attributes.blink) {
        out.put(";5");
    }
    out.put("m");
}

void append_restore(int row, terminal_size size, byte_sink& out) {
    out.put("\x1b[0m");
    if (size.rows < k_rows) {
        // Every row is drawn: a line feed on the last scrolls them up, in the
        // colours just reset, and leaves a blank row for the shell.
        move_to(std::max(size.rows, 1), 1, out);
        out.put("\n");
    } else {
        move_to(std::clamp(row, 1, size.rows), 1, out);
    }
    out.put("\x1b[?25h");
}

// Answers from the record of what was sent, and says no if any part of the range lies outside the
// terminal or the terminal has fewer than k_rows rows.
bool shows_in_full(const terminal_state& state, const text_screen& wanted, int row,
                   int first_column, int last_column) {
    if (!state.started || state.size.rows < k_rows || row < 1 || row > k_rows || first_column < 1 ||
        last_column > std::min(k_columns, state.size.columns)) {
        return false;
    }
    for (int column = first_column; column <= last_column; ++column) {
        if (state.shown.at(row, column) != wanted.at(row, column)) {
            return false;
        }
    }
    return true;
}

void render_frame(terminal_state& state, const text_screen& wanted, terminal_size size,
                  byte_sink& out) {
    // After a resize the old contents can't be relied on, so the terminal is cleared and the loop
    // below redraws from blank.
    if (!state.started || state.size.rows != size.rows || state.size.columns != size.columns) {
        start_terminal(state, size, out);
    }
    // A smaller terminal shows the top left part of the screen.
    const int rows = std::min(k_rows, size.rows);
    const int columns = std::min(k_columns, size.columns);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const cell& target = wanted.at(row, column);
            if (state.shown.at(row, column) != target) {
                write_cell(state, row, column, target, out);
            }
        }
    }
    place_cursor(state, wanted, out);
}

} // namespace screen
