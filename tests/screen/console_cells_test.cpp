// The screen as the Windows console shows it: the DOS attribute byte as the
// console attribute, the glyphs, and only the changed cells written.
#include "screen/console_cells.h"
#include "screen/mygrrou.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace screen;

constexpr std::uint16_t k_plain = 0x1F; // a console set to bright white on blue

// Converts the active screen cell by cell in the same order, so text_screen::index finds a place
// in the result as it does on the screen.
console_cells as_console(bool colours = true) {
    console_cells cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = console_cell_of(active_screen().cells[i], k_plain, colours);
    }
    return cells;
}

// Collects the runs in the order they are reported. The walk also brings `shown` up to date within
// the given rows and columns, so a second call with the same arguments finds nothing.
std::vector<cell_run> changed_runs(console_cells& shown, const console_cells& wanted,
                                   int rows = k_rows, int columns = k_columns) {
    std::vector<cell_run> runs;
    for_each_changed_run(shown, wanted, rows, columns,
                         [&](const cell_run& run) { runs.push_back(run); });
    return runs;
}

class ConsoleCells : public ::testing::Test {
  protected:
    void SetUp() override { reset_screen(); }
    console_cells blank{}; // what a console cleared in its own colours shows
    // SetUp does not call this: a test that compares against a cleared console must do so first,
    // or `blank` still holds value-initialised cells.
    void clear_console() { blank.fill({u' ', k_plain}); }
};

// The attribute is background times 16 plus foreground, so 14 on 1 gives 0x1E. The start-up pair,
// 7 on 0, is the exception and becomes the console's own attribute instead of 0x07.
TEST_F(ConsoleCells, DosAttributeByteIsTheConsoleAttributeWithoutBlink) {
    mygrrou::makeborder();
    mygrrou::error("Password wrong");
    const console_cells cells = as_console();
    EXPECT_EQ(cells[text_screen::index(1, 1)], (console_cell{u'\u2554', 0x1E}));
    EXPECT_EQ(cells[text_screen::index(2, 1)], (console_cell{u'\u2551', 0x1E}));
    EXPECT_EQ(cells[text_screen::index(21, 33)], (console_cell{u'P', 0x1E}))
        << "the error line is yellow on blue, its blink left out";
    EXPECT_EQ(cells[text_screen::index(24, 1)], (console_cell{u' ', k_plain}))
        << "7 on 0 shows in the console's own colours";

    _settextposition(22, 2);
    _settextcolor(12);
    _setbkcolor(2);
    _outtext("\xDB");
    // Colour 12 on background 2 is 2 * 16 + 12 = 0x2C, and byte 0xDB becomes the full block.
    EXPECT_EQ(as_console()[text_screen::index(22, 2)], (console_cell{u'\u2588', 0x2C}));
}

TEST_F(ConsoleCells, WithoutColoursEveryCellTakesTheConsoleColours) {
    mygrrou::makeborder();
    mygrrou::error("Password wrong");
    for (const console_cell& c : as_console(false)) {
        EXPECT_EQ(c.attributes, k_plain);
    }
}

TEST_F(ConsoleCells, OnlyChangedCellsAreWrittenInRunsAlongARow) {
    clear_console();
    mygrrou::makeborder();
    const auto first = changed_runs(blank, as_console());
    // Inside the border the glyph stays a space, but its attribute goes from 0x1F to 0x1E, so the
    // whole row differs. Rows 24 and 25 still look like the cleared console and give no run.
    ASSERT_EQ(first.size(), 23U) << "one whole row at a time";
    for (const cell_run& run : first) {
        EXPECT_EQ(run.column, 1);
        EXPECT_EQ(run.count, 80);
    }
    EXPECT_EQ(blank, as_console());
    EXPECT_TRUE(changed_runs(blank, as_console()).empty()) << "a frame with no change";

    mygrrou::putstatus(3, 50, 14); // three bar cells, columns 15 to 17
    mygrrou::print("x", 60, 14, mygrrou::k_background, mygrrou::k_text_colour);
    // The cells between columns 17 and 60 did not change, so they split the row's changes into two
    // runs.
    const auto runs = changed_runs(blank, as_console());
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_EQ(runs[0].row, 14);
    EXPECT_EQ(runs[0].column, 15);
    EXPECT_EQ(runs[0].count, 3);
    EXPECT_EQ(runs[1].column, 60);
    EXPECT_EQ(runs[1].count, 1);
}

TEST_F(ConsoleCells, SmallConsoleGetsThePartThatFits) {
    clear_console();
    mygrrou::makeborder();
    mygrrou::error("Password wrong");
    // Both limits count from 1 and are inclusive; a run's last column is its first plus its count
    // less one.
    for (const cell_run& run : changed_runs(blank, as_console(), 20, 60)) {
        EXPECT_LE(run.row, 20);
        EXPECT_LE(run.column + run.count - 1, 60);
    }
    EXPECT_EQ(blank[text_screen::index(20, 60)], as_console()[text_screen::index(20, 60)]);
    // Cells beyond the limits keep their old value in `shown`, because they were not written to
    // the console either.
    EXPECT_EQ(blank[text_screen::index(20, 61)], (console_cell{u' ', k_plain}));
    EXPECT_EQ(blank[text_screen::index(21, 33)], (console_cell{u' ', k_plain}));
}

} // namespace
