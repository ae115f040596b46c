/*
 * Drives a text screen through its output calls and reads back the cells, the position, and the
 * cursor flag. The calls take no screen argument, so position and colours persist from one call to
 * the next, and each test starts from a reset. Rows run 1 to 25 and columns 1 to 80.
 */
#include "screen/textscreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace screen;

class TextScreen : public ::testing::Test {
  protected:
    void SetUp() override { reset_screen(); }
    // Asks for the active screen on each use, so an expectation sees the state after the latest
    // call.
    const text_screen& screen() { return active_screen(); }
};

TEST_F(TextScreen, StartsBlankInGreyOnBlackWithTheCursorShown) {
    EXPECT_EQ(screen().at(1, 1), (cell{' ', 7, 0, false}));
    EXPECT_EQ(screen().at(25, 80), (cell{' ', 7, 0, false}));
    EXPECT_TRUE(screen().cursor_visible);
    EXPECT_EQ(screen().row, 1);
    EXPECT_EQ(screen().column, 1);
}

TEST_F(TextScreen, PositionsAreClampedToTheScreen) {
    struct position_case {
        short row, column;
        int want_row, want_column;
    };
    // Row and column are clamped separately: (-3, 90) gives 1, 80.
    const position_case cases[] = {{5, 7, 5, 7},     {0, 0, 1, 1},       {-3, 90, 1, 80},
                                   {26, 80, 25, 80}, {30000, -1, 25, 1}, {25, 81, 25, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        _settextposition(c.row, c.column);
        EXPECT_EQ(screen().row, c.want_row);
        EXPECT_EQ(screen().column, c.want_column);
    }
}

TEST_F(TextScreen, ColoursAreReducedAsOnTheTextScreen) {
    struct colour_case {
        long background;
        short text;
        // Background comes first here, but a cell takes its foreground first.
        std::uint8_t bg, fg;
        bool blink;
    };
    // The background keeps its low three bits, so 12 gives 4. Text colours 16 to 31 blink in the
    // colour less 16, so 30 gives a blinking 14; anything outside 0 to 31 becomes a steady 15.
    const colour_case cases[] = {
        {9, 14, 1, 14, false},  {9, 30, 1, 14, true},   {0, 0, 0, 0, false},
        {7, 15, 7, 15, false},  {8, 16, 0, 0, true},    {-1, 31, 7, 15, true},
        {15, 32, 7, 15, false}, {12, -1, 4, 15, false}, {1000, 300, 0, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.background) + " " + std::to_string(c.text));
        _setbkcolor(c.background);
        _settextcolor(c.text);
        // Output moves the position on, so each case must return to the cell it checks.
        _settextposition(3, 3);
        _outtext("A");
        EXPECT_EQ(screen().at(3, 3), (cell{'A', c.fg, c.bg, c.blink}));
    }
}

TEST_F(TextScreen, ColoursApplyOnlyToLaterOutput) {
    _outtext("a");
    _setbkcolor(1);
    _settextcolor(14);
    _outtext("b");
    EXPECT_EQ(screen().at(1, 1), (cell{'a', 7, 0, false}));
    EXPECT_EQ(screen().at(1, 2), (cell{'b', 14, 1, false}));
}

TEST_F(TextScreen, ClearFillsWithCurrentColoursAndHomesThePosition) {
    _settextposition(10, 10);
    _outtext("x");
    _setbkcolor(2);
    _settextcolor(20);
    _clearscreen(0);
    // Text colour 20 is 16 + 4, so even the blanks carry foreground 4 with blink set.
    EXPECT_EQ(screen().at(10, 10), (cell{' ', 4, 2, true}));
    EXPECT_EQ(screen().at(25, 80), (cell{' ', 4, 2, true}));
    EXPECT_EQ(screen().row, 1);
    EXPECT_EQ(screen().column, 1);
}

TEST_F(TextScreen, TextWrapsAfterColumn80AndScrollsOnlyPastTheLastRow) {
    _settextposition(3, 79);
    _outtext("ABC");
    EXPECT_EQ(screen().at(3, 79).ch, 'A');
    EXPECT_EQ(screen().at(3, 80).ch, 'B');
    EXPECT_EQ(screen().at(4, 1).ch, 'C');
    EXPECT_EQ(screen().row, 4);
    EXPECT_EQ(screen().column, 2);

    _settextposition(25, 1);
    _outtext(std::string(79, 'z').c_str());
    EXPECT_EQ(screen().at(4, 1).ch, 'C') << "no scroll before column 80 of the last row";
    EXPECT_EQ(screen().column, 80);

    // This fills column 80 of row 25, and the scroll follows at once, not at the next character.
    // The C moves from row 4 to row 3.
    _outtext("!");
    EXPECT_EQ(screen().at(3, 1).ch, 'C') << "scrolled up one row";
    EXPECT_EQ(screen().at(24, 80).ch, '!');
    EXPECT_EQ(screen().at(25, 1), (cell{' ', 7, 0, false}));
    EXPECT_EQ(screen().row, 25);
    EXPECT_EQ(screen().column, 1);
}

TEST_F(TextScreen, OuttextWritesCodePageBytesAndStopsAtTheTerminator) {
    _outtext("\xC9\xDB\xFF");
    // Holds only if the cell's character is unsigned; a signed 0xC9 would compare as negative.
    EXPECT_EQ(screen().at(1, 1).ch, 0xC9);
    EXPECT_EQ(screen().at(1, 2).ch, 0xDB);
    EXPECT_EQ(screen().at(1, 3).ch, 0xFF);
    EXPECT_EQ(screen().at(1, 4).ch, ' ');
    _outtext("");
    EXPECT_EQ(screen().column, 4);
}

TEST_F(TextScreen, CursorFlagHoldsUntilTheNextCall) {
    // Any nonzero flag shows the cursor, negative ones included.
    const std::pair<short, bool> cases[] = {{0, false}, {1, true}, {0, false}, {-5, true}};
    for (const auto& [flag, visible] : cases) {
        _displaycursor(flag);
        _clearscreen(0);
        _outtext("x");
        EXPECT_EQ(screen().cursor_visible, visible) << flag;
    }
}

} // namespace
