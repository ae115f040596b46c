// The C runtime writes a console the bytes it is given, which the console
// reads in its code page (437, 850...): UTF-8 would show as two or three
// wrong glyphs a character, and a password copied from the screen would be
// the wrong one. The console's wide API takes the characters themselves.
#include "text_output.h"

#include "handles_win32.h"
#include "terminal.h"
#include "wtf8.h"

#include <algorithm>
#include <string>

#include <windows.h>

namespace platform {
namespace {

// Consoles before Windows 8 pass a write through a shared buffer of 64 KiB,
// which 16 KiB at a time stays well inside.
constexpr std::size_t k_most_units = 8192;

// Line ends as the runtime's text mode writes them to a file.
std::u16string console_units(std::string_view text) {
    std::u16string out;
    for (const char16_t unit : shown_units(text)) {
        if (unit == u'\n') {
            out += u'\r';
        }
        out += unit;
    }
    return out;
}

bool write_console(HANDLE console, std::u16string_view units) {
    while (!units.empty()) {
        std::size_t count = std::min(units.size(), k_most_units);
        // A pair of surrogates goes in one write.
        if (count < units.size() && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) {
            --count;
        }
        DWORD written = 0;
        if (::WriteConsoleW(console, units.data(), static_cast<DWORD>(count), &written, nullptr) ==
                0 ||
            written == 0) {
            return false;
        }
        units.remove_prefix(std::min<std::size_t>(written, units.size()));
    }
    return true;
}

} // namespace

bool write_text(std::FILE* to, std::string_view text) {
    const int fd = ::_fileno(to);
    if (fd < 0 || !is_terminal(fd)) {
        return std::fwrite(text.data(), 1, text.size(), to) == text.size();
    }
    // What the runtime still holds goes first, so nothing changes order.
    if (std::fflush(to) != 0) {
        return false;
    }
    return write_console(handle_of(fd), console_units(text));
}

} // namespace platform
