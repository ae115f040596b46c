// The screen on a Windows console, through the console's cell API rather than
// VT sequences: it works in every Windows console, old conhost and wine's
// included, and each cell gets its attribute directly.
#include "terminal.h"

#include "handles_win32.h"
#include "screen/console_cells.h"
#include "screen/textscreen.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include <windows.h>

namespace platform {
namespace {

using screen::active_screen;
using screen::cell_run;
using screen::console_cell;
using screen::console_cell_of;
using screen::console_cells;
using screen::for_each_changed_run;
using screen::k_columns;
using screen::k_rows;
using screen::set_change_hook;
using screen::text_screen;

constexpr ULONGLONG k_frame_interval_ms = 33; // about 30 frames a second
constexpr int k_final_row = 24;

// Not _isatty, which calls the NUL device a terminal too.
bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
           ::GetConsoleMode(handle, &mode) != 0;
}

// The Ctrl-C handler runs on a thread of its own: a frame and the restore
// must never interleave, and once the handler has restored the console
// nothing more is drawn.
CRITICAL_SECTION g_lock;
HANDLE g_out = INVALID_HANDLE_VALUE;
bool g_active = false;
bool g_restored = false;
bool g_dirty = false;
ULONGLONG g_last_frame = 0;

// Where the screen goes: the window's top left when the run started, and the
// part of the screen the window holds.
COORD g_origin{};
int g_rows = 0;
int g_columns = 0;
bool g_started = false;
WORD g_plain = 0x07; // the console's colours when the run started
CONSOLE_CURSOR_INFO g_cursor_at_start{};
bool g_colours = true;

console_cells g_shown;
console_cells g_wanted;
std::array<CHAR_INFO, static_cast<std::size_t>(k_columns) * k_rows> g_frame{};
bool g_cursor_visible = true;
COORD g_cursor{-1, -1};

class lock_guard {
  public:
    lock_guard() { ::EnterCriticalSection(&g_lock); }
    ~lock_guard() { ::LeaveCriticalSection(&g_lock); }
    lock_guard(const lock_guard&) = delete;
    lock_guard& operator=(const lock_guard&) = delete;
};

COORD at_screen(int row, int column) {
    return {static_cast<SHORT>(g_origin.X + column - 1), static_cast<SHORT>(g_origin.Y + row - 1)};
}

void set_cursor_visible(bool visible) {
    CONSOLE_CURSOR_INFO info = g_cursor_at_start;
    info.bVisible = visible ? TRUE : FALSE;
    (void)::SetConsoleCursorInfo(g_out, &info);
    g_cursor_visible = visible;
}

// The window's size in cells, as far as the buffer reaches from the origin.
bool query_size(int& rows, int& columns) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(g_out, &info) == 0) {
        return false;
    }
    columns =
        std::min<int>(info.srWindow.Right - info.srWindow.Left + 1, info.dwSize.X - g_origin.X);
    rows = std::min<int>(info.srWindow.Bottom - info.srWindow.Top + 1, info.dwSize.Y - g_origin.Y);
    return rows > 0 && columns > 0;
}

// The first frame, or one after the window changed size: the window's cells
// become blanks in the console's own colours, as a VT terminal is cleared.
void start_afresh(int rows, int columns) {
    for (int row = 1; row <= rows; ++row) {
        DWORD done = 0;
        (void)::FillConsoleOutputCharacterW(g_out, L' ', static_cast<DWORD>(columns),
                                            at_screen(row, 1), &done);
        (void)::FillConsoleOutputAttribute(g_out, g_plain, static_cast<DWORD>(columns),
                                           at_screen(row, 1), &done);
    }
    g_shown.fill(console_cell{u' ', g_plain});
    g_rows = rows;
    g_columns = columns;
    g_cursor = {-1, -1};
    g_started = true;
}

void place_cursor(const text_screen& wanted) {
    if (wanted.cursor_visible) {
        const COORD cursor =
            at_screen(std::min(wanted.row, g_rows), std::min(wanted.column, g_columns));
        if (cursor.X != g_cursor.X || cursor.Y != g_cursor.Y) {
            (void)::SetConsoleCursorPosition(g_out, cursor);
            g_cursor = cursor;
        }
    }
    if (wanted.cursor_visible != g_cursor_visible) {
        set_cursor_visible(wanted.cursor_visible);
    }
}

// Called with the lock held.
void present() {
    if (!g_active || g_restored) {
        return;
    }
    g_last_frame = ::GetTickCount64();
    int rows = 0;
    int columns = 0;
    if (!query_size(rows, columns)) {
        return; // the console has gone
    }
    if (!g_started || rows != g_rows || columns != g_columns) {
        start_afresh(rows, columns);
    }
    const text_screen& wanted = active_screen();
    for (std::size_t i = 0; i < wanted.cells.size(); ++i) {
        g_wanted[i] = console_cell_of(wanted.cells[i], g_plain, g_colours);
        g_frame[i].Char.UnicodeChar = static_cast<WCHAR>(g_wanted[i].glyph);
        g_frame[i].Attributes = g_wanted[i].attributes;
    }
    for_each_changed_run(g_shown, g_wanted, g_rows, g_columns, [](const cell_run& run) {
        const COORD first = at_screen(run.row, run.column);
        SMALL_RECT region{first.X, first.Y, static_cast<SHORT>(first.X + run.count - 1), first.Y};
        (void)::WriteConsoleOutputW(
            g_out, g_frame.data(), {static_cast<SHORT>(k_columns), static_cast<SHORT>(k_rows)},
            {static_cast<SHORT>(run.column - 1), static_cast<SHORT>(run.row - 1)}, &region);
    });
    place_cursor(wanted);
    g_dirty = false;
}

// A window shorter than the screen shows its every row drawn: the cursor
// goes to column 1 of the row below the last, where the buffer has one, else
// the buffer scrolls up a row to make it, blank in the console's colours.
void place_cursor_below_the_screen() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(g_out, &info) == 0) {
        return;
    }
    COORD below = at_screen(g_rows + 1, 1);
    if (below.Y >= info.dwSize.Y) {
        // All but the top row moves up one; the bottom row it leaves takes
        // the fill. (Wine refuses a destination above the buffer.)
        const SMALL_RECT rest{0, 1, static_cast<SHORT>(info.dwSize.X - 1),
                              static_cast<SHORT>(info.dwSize.Y - 1)};
        CHAR_INFO blank{};
        blank.Char.UnicodeChar = L' ';
        blank.Attributes = g_plain;
        (void)::ScrollConsoleScreenBufferW(g_out, &rest, nullptr, {0, 0}, &blank);
        below.Y = static_cast<SHORT>(info.dwSize.Y - 1);
    }
    (void)::SetConsoleCursorPosition(g_out, below);
}

// Colours for later text as they were, the cursor shown with its shape and
// on row 24, column 1, or below the last row drawn on a window shorter than
// the screen. Called with the lock held.
void restore() {
    (void)::SetConsoleTextAttribute(g_out, g_plain);
    set_cursor_visible(true);
    if (g_started && g_rows < k_rows) {
        place_cursor_below_the_screen();
        return;
    }
    const int rows = g_rows > 0 ? g_rows : k_final_row;
    (void)::SetConsoleCursorPosition(g_out, at_screen(std::min(k_final_row, rows), 1));
}

void on_change(bool changed) {
    g_dirty = g_dirty || changed;
    if (!g_dirty) {
        return;
    }
    if (::GetTickCount64() - g_last_frame >= k_frame_interval_ms) {
        const lock_guard held;
        present();
    }
}

// Ctrl-C, Ctrl-Break and the console window closing: the console is
// restored, then the next handler, the system's own, ends the program as it
// would have without this one.
BOOL WINAPI restore_on_control(DWORD) {
    const lock_guard held;
    if (g_active && !g_restored) {
        restore();
        g_restored = true;
    }
    return FALSE;
}

void finish_at_exit() {
    finish_terminal_output();
}

} // namespace

bool is_smart_terminal(int fd) {
    return is_console(handle_of(fd));
}

bool start_terminal_output(int fd) {
    if (g_active || !is_smart_terminal(fd)) {
        return g_active;
    }
    g_out = handle_of(fd);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(g_out, &info) == 0 ||
        ::GetConsoleCursorInfo(g_out, &g_cursor_at_start) == 0) {
        return false;
    }
    ::InitializeCriticalSection(&g_lock);
    g_origin = {info.srWindow.Left, info.srWindow.Top};
    g_plain = info.wAttributes;
    g_cursor_visible = g_cursor_at_start.bVisible != FALSE;
    const char* no_color = std::getenv("NO_COLOR");
    g_colours = no_color == nullptr || *no_color == '\0';
    g_started = false;
    g_active = true;
    (void)::SetConsoleCtrlHandler(restore_on_control, TRUE);
    (void)std::atexit(finish_at_exit); // without it, the end of main still restores
    set_change_hook(on_change);
    return true;
}

bool is_terminal(int fd) {
    const HANDLE handle = handle_of(fd);
    if (is_console(handle)) {
        return true;
    }
    // A console opened for writing only (CON, CONOUT$) answers no mode query;
    // writing nothing to it tells it from any other device.
    DWORD written = 0;
    return ::GetFileType(handle) == FILE_TYPE_CHAR &&
           ::WriteConsoleW(handle, L"", 0, &written, nullptr) != 0;
}

bool names_terminal_of(const char* name, int fd) {
    if (!is_console(handle_of(fd))) {
        return false;
    }
    // A process has one console, which these names open, whatever the case.
    std::string device(name);
    for (const std::string_view prefix : {"\\\\.\\", "\\\\?\\"}) {
        if (device.starts_with(prefix)) {
            device.erase(0, prefix.size());
        }
    }
    std::transform(device.begin(), device.end(), device.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return device == "CON" || device == "CONOUT$";
}

bool showed_in_full(int row, int first_column, int last_column) {
    // Every frame reaches the console: only its size can cut a line.
    return g_restored && g_started && g_rows >= k_rows && row >= 1 && row <= k_rows &&
           first_column >= 1 && last_column <= std::min(k_columns, g_columns);
}

bool is_screen_terminal(int fd) {
    // A process has one console: any console handle of it is the screen's.
    return g_active && is_console(handle_of(fd));
}

void present_terminal_output() {
    if (g_active) {
        const lock_guard held;
        present();
    }
}

void show_pending_frame() {
    if (g_active && g_dirty) {
        const lock_guard held;
        present();
    }
}

void finish_terminal_output() {
    if (!g_active) {
        return;
    }
    set_change_hook(nullptr);
    const lock_guard held;
    if (!g_restored) {
        present();
        restore();
        g_restored = true;
    }
}

} // namespace platform
