// A drawing program of the test suite's own: draws a screen with every
// colour, blink and many code page 437 glyphs on the terminal, then saves the
// in-memory screen for the test to compare with what the terminal shows.
//   screen_demo finish DUMP   ends normally, terminal restored
//   screen_demo hold DUMP     cursor hidden, waits for a signal
#include "platform/terminal.h"
#include "screen/mygrrou.h"
#include "screen/textscreen.h"
#include "screen_dump.h"

#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

void draw() {
    screen::_clearscreen(0);
    screen::_displaycursor(0);
    mygrrou::makeborder();
    mygrrou::qvcenter("Screen check", 4, 9, 14);
    mygrrou::status("Read", 12);
    mygrrou::putstatus(29, 50, 14);
    mygrrou::status("Enciphered", 16);
    mygrrou::putstatus(50, 50, 18);
    mygrrou::error("Blinking line");
    for (short fg = 0; fg < 32; ++fg) {
        for (short bg = 0; bg < 2; ++bg) {
            mygrrou::print("#", static_cast<short>(3 + fg + 32 * bg), 6, bg * 4 + fg % 8, fg);
        }
    }
    std::string glyphs;
    for (int b = 0x01; b < 0x100; ++b) {
        if (b != '#') {
            glyphs += static_cast<char>(b);
        }
    }
    for (short row = 7; row <= 10; ++row) {
        const auto part = glyphs.substr(static_cast<std::size_t>(row - 7) * 64, 64);
        mygrrou::print(part.c_str(), 8, row, row - 7, 15);
    }
    mygrrou::print("bottom row text", 1, 25, 2, 7);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: screen_demo finish|hold DUMP\n", stderr);
        return 2;
    }
    const std::string_view mode = argv[1];
    platform::start_terminal_output(STDOUT_FILENO);
    draw();
    if (mode == "hold") {
        platform::present_terminal_output();
        screen_dump::save(screen::active_screen(), argv[2]);
        for (;;) {
            ::pause();
        }
    }
    screen::_settextposition(24, 1);
    screen::_displaycursor(1);
    platform::finish_terminal_output();
    return screen_dump::save(screen::active_screen(), argv[2]) ? 0 : 1;
}
