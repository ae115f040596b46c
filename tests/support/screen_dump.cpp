/*
 * Writes a screen as plain numbers, four per cell and a last line for the cursor, and reads them
 * back in that order.
 */
#include "screen_dump.h"

#include <fstream>

namespace screen_dump {

// The text goes to a .tmp file that is renamed only after a clean close, so a waiting reader never
// finds half a screen under path.
bool save(const screen::text_screen& screen, const std::string& path) {
    std::ofstream out(path + ".tmp");
    for (const auto& c : screen.cells) {
        // int() makes byte-sized fields print as numbers, not characters.
        out << int(c.ch) << ' ' << int(c.fg) << ' ' << int(c.bg) << ' ' << int(c.blink) << '\n';
    }
    out << screen.row << ' ' << screen.column << ' ' << int(screen.cursor_visible) << '\n';
    out.close();
    return out && std::rename((path + ".tmp").c_str(), path.c_str()) == 0;
}

std::optional<screen::text_screen> load(const std::string& path) {
    std::ifstream in(path);
    screen::text_screen screen;
    for (auto& c : screen.cells) {
        int ch = 0, fg = 0, bg = 0, blink = 0;
        if (!(in >> ch >> fg >> bg >> blink)) {
            return std::nullopt;
        }
        c = {static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(fg),
             static_cast<std::uint8_t>(bg), blink != 0};
    }
    int visible = 0;
    if (!(in >> screen.row >> screen.column >> visible)) {
        return std::nullopt;
    }
    screen.cursor_visible = visible != 0;
    return screen;
}

} // namespace screen_dump
