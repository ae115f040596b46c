// What the shell writes after a run goes where it covers nothing the run
// drew, in a pane of any height: on row 24 where the pane holds the whole
// screen, else below the last row drawn, which scrolls up whole.
#include "pane_text.h"
#include "program_fixture.h"
#include "screen/cp437.h"
#include "screen/mygrrou.h"
#include "tmux_pane.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace screen;

class ShellAfterRun : public ProgramTest {};

// The screen a Cipher coding run of a small file leaves.
text_screen coded_screen() {
    reset_screen();
    _clearscreen(0);
    mygrrou::makeborder();
    mygrrou::qvcenter("Obrenvaldiske's File Coder Version 1.2a", 4, 9, 14);
    mygrrou::status("Read", 12);
    mygrrou::putstatus(1, 1, 14);
    mygrrou::status("Enciphered", 16);
    mygrrou::putstatus(1, 1, 18);
    _settextposition(24, 1);
    return active_screen();
}

// Empty when row `pane_row` of the pane shows row `screen_row` of `screen`.
std::string row_differs(const vt::terminal& term, int pane_row, const text_screen& screen,
                        int screen_row) {
    for (int column = 1; column <= std::min(term.columns(), k_columns); ++column) {
        const cell& want = screen.at(screen_row, column);
        const vt::glyph_cell expected{cp437_glyph(want.ch), want.fg, want.bg, want.blink};
        if (!(term.at(pane_row, column) == expected)) {
            return "pane row " + std::to_string(pane_row) + " is not screen row " +
                   std::to_string(screen_row) + ": column " + std::to_string(column) +
                   " differs, the row reads \"" + row_text(term, pane_row) + "\"";
        }
    }
    return {};
}

bool wait_until(const std::function<bool()>& holds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (holds()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The first row that starts with the shell's line, or 0.
int shell_line_row(const vt::terminal& term) {
    for (int row = 1; row <= term.rows(); ++row) {
        if (row_text(term, row).starts_with("rc=")) {
            return row;
        }
    }
    return 0;
}

TEST_F(ShellAfterRun, ShellsNextLineCoversNoRowTheRunDrew) {
    write_file(path("src"), pattern(60000));
    const text_screen screen = coded_screen();
    struct pane_case {
        int rows, columns;
        int shell_row;  // where the shell's line lands
        int screen_row; // the screen's row just above it
    };
    const pane_case cases[] = {
        {18, 60, 17, 18}, // the last row drawn holds the transform's bar
        {24, 80, 23, 24},
        {25, 80, 24, 23}, // as tall as the screen: on row 24, as always
        {30, 80, 24, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " by " + std::to_string(c.rows));
        tmux_pane pane(shell_quote(QVCODE) + " S " + shell_quote(path("src")) + " " +
                           shell_quote(path("coded")) + " pw; echo rc=$?; sleep 600",
                       c.rows, c.columns);
        ASSERT_TRUE(pane.started());
        ASSERT_TRUE(wait_until([&] { return shell_line_row(pane.capture()) != 0; }));
        const vt::terminal term = pane.capture();
        const int row = shell_line_row(term);
        EXPECT_EQ(row_text(term, row), "rc=4") << "the shell's line wrote over a drawn row";
        EXPECT_EQ(row, c.shell_row);
        EXPECT_EQ(term.at(row, 1), (vt::glyph_cell{U'r', 7, 0, false})) << "the shell's colours";
        std::string first_difference;
        for (int above = 1; above < row && first_difference.empty(); ++above) {
            first_difference = row_differs(term, above, screen, c.screen_row - (row - 1) + above);
        }
        EXPECT_EQ(first_difference, "")
            << "the rows above are the screen's, ending with its row " << c.screen_row;
        EXPECT_EQ(term.cursor_row(), row + 1);
        EXPECT_EQ(term.cursor_column(), 1);
    }
}

} // namespace
