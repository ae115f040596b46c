#pragma once
// Shows the process's text screen on the terminal it runs in, if it runs in one.
namespace platform {

// True when the descriptor is a terminal and TERM is set and not "dumb".
bool is_smart_terminal(int fd);

// True when the descriptor is a terminal (on Windows, a console), TERM or not.
bool is_terminal(int fd);

// Whether `name` names the terminal open on `fd` (by another name, /dev/tty
// or /dev/stdout say); false when `fd` is no terminal. Opens nothing, so no
// device is touched by asking.
bool names_terminal_of(const char* name, int fd);

// Starts drawing the active screen on `fd` if it is a smart terminal, and
// returns whether it does. Frames are sent at most about 30 times a second,
// each with only the cells that changed. Until the program ends, a signal
// that would end it (any that can be caught: SIGINT, SIGTERM, SIGUSR1, a
// crash...) first restores the terminal, then ends the program as it would
// have; SIGTSTP, SIGTTIN and SIGTTOU restore it, then stop the program. A
// terminal that takes no output (Ctrl-S) gets the restore only if it takes
// it within a moment: the signal never waits on it longer. A
// frame a stop cuts short is dropped, never finished from the background;
// when the program goes on (SIGCONT) in the foreground, the cursor is hidden
// again and the whole frame sent afresh. NO_COLOR set and not empty draws
// every cell in the terminal's own colours. Without a terminal nothing is ever written.
bool start_terminal_output(int fd);

// Whether `fd` is the very terminal the screen is drawn on (another name for
// it included); false when nothing is drawn.
bool is_screen_terminal(int fd);

// After finish_terminal_output: whether the terminal showed the cells of
// `row` from `first_column` to `last_column` as the screen holds them, in
// full and where nothing scrolls them away (a terminal as tall as the
// screen). False when nothing was drawn, or the final frame was not (a job
// in the background).
bool showed_in_full(int row, int first_column, int last_column);

// Sends what changed now, whether or not a frame is due.
void present_terminal_output();

// Sends a frame now if anything changed since the last one; for the moment
// before the program waits on a pipe, so the screen never lags behind while
// nothing happens.
void show_pending_frame();

// Sends the complete final frame, then leaves the terminal with its colours
// reset, the cursor shown and at row 24, column 1; on a terminal (a console)
// shorter than the screen, at column 1 of a blank row below the last drawn,
// the drawn rows scrolled up by one. The restore before a signal's end or
// stop leaves it the same way. Safe to call more than once, and a no-op when
// nothing is drawn; it also runs at exit.
void finish_terminal_output();

} // namespace platform
