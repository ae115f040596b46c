/*
 * Draws the coder's border, titles, messages and progress bars on the in-memory screen, then reads
 * the cells back to check bytes, colours and places. The screen is shared by the whole process, so
 * the fixture resets it before each test, and loops that need a clean one reset it again. The
 * bar's arithmetic is also checked by itself, without a screen, against edge values and, where
 * 128-bit integers exist, against the wide form. One test installs a global change hook to bound
 * the drawing work and must remove it before it ends.
 */
#include "screen/mygrrou.h"

#include "screen/textscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screen::cell;

// The fields are character, foreground, background and blink. This is a blank inside the drawn
// border; the next is a cell as a reset leaves it.
const cell k_yellow_on_blue_blank{' ', 14, 1, false};
const cell k_startup_blank{' ', 7, 0, false};

cell yellow(std::uint8_t ch) {
    return {ch, 14, 1, false};
}

class Mygrrou : public ::testing::Test {
  protected:
    void SetUp() override { screen::reset_screen(); }
    // Rows and columns count from 1. The reference is into the live screen, so drawing after the
    // call shows through it.
    const cell& at(int row, int column) { return screen::active_screen().at(row, column); }

    // The text of a row between two columns, as code page 437 bytes.
    std::string text(int row, int from, int to) {
        // Both end columns are included: 33 to 46 gives fourteen characters.
        std::string s;
        for (int c = from; c <= to; ++c) {
            s += static_cast<char>(at(row, c).ch);
        }
        return s;
    }
    // Counts across the whole row and not just inside the box, so a bar that runs past the side is
    // counted in full.
    int count_bar_cells(int row) {
        int n = 0;
        for (int c = 1; c <= 80; ++c) {
            n += at(row, c).ch == 0xDB ? 1 : 0;
        }
        return n;
    }
};

TEST_F(Mygrrou, BorderCoversRows1To23YellowOnBlueAndLeavesRows24And25) {
    mygrrou::makeborder();
    EXPECT_EQ(text(1, 1, 80), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(text(23, 1, 80), "\xC8" + std::string(78, '\xCD') + "\xBC");
    for (int row = 1; row <= 23; ++row) {
        SCOPED_TRACE(row);
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(at(row, column).fg, 14);
            EXPECT_EQ(at(row, column).bg, 1);
            EXPECT_FALSE(at(row, column).blink);
        }
        if (row >= 2 && row <= 22) {
            EXPECT_EQ(text(row, 1, 80), "\xBA" + std::string(78, ' ') + "\xBA");
        }
    }
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(at(24, column), k_startup_blank);
        EXPECT_EQ(at(25, column), k_startup_blank);
    }
    EXPECT_EQ(screen::active_screen().row, 24) << "after column 80 of row 23";
}

TEST_F(Mygrrou, QvcenterStartsAt40LessHalfTheLength) {
    struct centre_case {
        std::string text;
        int row;
        int first_column;
    };
    // Half the length is rounded down: 11 characters start at 40 - 5 = 35, and 17 at 40 - 8 = 32.
    // For 80 characters the result is 0, which is raised to column 1, and the text just fills the
    // row.
    const centre_case cases[] = {
        {"Amount Read", 4, 35},
        {"Amount Enciphered", 5, 32},
        {"Obrenvaldiske's File Coder Version 1.2a", 6, 21},
        {std::string(52, '='), 7, 14},
        {std::string(80, 'w'), 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        mygrrou::qvcenter(c.text.c_str(), static_cast<short>(c.row), 9, 14);
        EXPECT_EQ(text(c.row, c.first_column, c.first_column + int(c.text.size()) - 1), c.text);
        // Text that starts in column 1 has no cell to its left to look at.
        if (c.first_column > 1) {
            EXPECT_EQ(at(c.row, c.first_column - 1), k_startup_blank);
        }
        EXPECT_EQ(at(c.row, c.first_column), yellow(static_cast<std::uint8_t>(c.text[0])));
    }
    // Four characters too many for the row: 80 land on row 10 and the last four on row 11.
    mygrrou::qvcenter(std::string(84, 'L').c_str(), 10, 9, 14);
    EXPECT_EQ(text(10, 1, 80), std::string(80, 'L')) << "column 40 - 42 is clamped to 1";
    EXPECT_EQ(text(11, 1, 4), "LLLL") << "and the rest wraps";
}

TEST_F(Mygrrou, StatusDrawsTitleAndBoxButNotTheBarCells) {
    mygrrou::makeborder();
    // The bar is drawn before the box on purpose, to show that drawing the box leaves the inside
    // of its middle row alone. Ten cells of the bar fill columns 15 to 24.
    mygrrou::putstatus(10, 50, 18);
    mygrrou::status("Enciphered", 16);
    EXPECT_EQ(text(16, 32, 48), "Amount Enciphered");
    EXPECT_EQ(text(17, 14, 65), "\xC9" + std::string(50, '\xCD') + "\xBB");
    EXPECT_EQ(at(18, 14), yellow(0xBA));
    EXPECT_EQ(at(18, 65), yellow(0xBA));
    EXPECT_EQ(count_bar_cells(18), 10) << "the bar survives the redrawn box";
    EXPECT_EQ(at(18, 30), k_yellow_on_blue_blank);
    EXPECT_EQ(text(19, 14, 65), "\xC8" + std::string(50, '\xCD') + "\xBC");
    // Columns 13 and 66 lie just outside the box, which spans 14 to 65, and still hold the
    // border's blanks.
    EXPECT_EQ(at(19, 13), yellow(' '));
    EXPECT_EQ(at(19, 66), yellow(' '));

    mygrrou::status("Read", 12);
    EXPECT_EQ(text(12, 35, 45), "Amount Read");
}

TEST_F(Mygrrou, StatusCutsAWordLongerThanTwelve) {
    mygrrou::status("ABCDEFGHIJKLMNOP", 12);
    // "Amount " and twelve letters make 19 characters, which start at 40 - 9 = 31 and end at 49.
    EXPECT_EQ(text(12, 31, 49), "Amount ABCDEFGHIJKL");
}

TEST_F(Mygrrou, PutstatusDrawsTheExactShare) {
    struct bar_case {
        const char* what;
        std::uint64_t amount;
        std::int64_t total;
        int cells;
    };
    // The count is amount * 50 / total, rounded down: 19 of 1000 is 0.95 and draws nothing, and
    // one short of full gives 49. Working through a rounded fraction could put 580 of 1000 just
    // below its exact 29. A total of zero or less draws no bar.
    const bar_case cases[] = {
        {"nothing yet", 0, 50, 0},
        {"below one cell", 19, 1000, 0},
        {"29 of 50", 29, 50, 29},
        {"580 of 1000", 580, 1000, 29},
        {"full", 123457, 123457, 50},
        {"past 4 GiB", 5'000'000'000ULL, 10'000'000'000LL, 25},
        {"one short of full beyond 4 GiB", 9'999'999'999ULL, 10'000'000'000LL, 49},
        {"negative total", 10, -50, 0},
        {"zero total", 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh screen, cells left by the previous case would be counted with this
        // one's.
        screen::reset_screen();
        mygrrou::putstatus(c.amount, c.total, 14);
        EXPECT_EQ(count_bar_cells(14), c.cells);
        for (int i = 1; i <= c.cells; ++i) {
            EXPECT_EQ(at(14, 14 + i), yellow(0xDB));
        }
    }
}

// The bar's count at the edges of 64 bits, where amountread * 50 does not fit:
// exact, saturated at INT64_MAX. Both forms answer, whichever bar_cells takes.
TEST(BarCells, ExactAtTheEdgesOf64Bits) {
    constexpr std::uint64_t k_all = UINT64_MAX;
    constexpr std::int64_t k_top = INT64_MAX;
    struct edge {
        std::uint64_t amount;
        std::int64_t total;
        std::int64_t cells;
    };
    // With 184'467'440'737'095'516 of 1 the product is 9'223'372'036'854'775'800, the last
    // multiple of 50 that fits in the result; one more saturates. UINT64_MAX is twice INT64_MAX
    // plus one, so their quotient times 50 rounds down to 100.
    const edge edges[] = {
        {k_all, 1, k_top},
        {k_all, k_top, 100},
        {k_all, k_top - 1, 100},
        {k_all - 1, k_top, 100},
        {1ULL << 63U, k_top, 50},
        {static_cast<std::uint64_t>(k_top), k_top, 50},
        {static_cast<std::uint64_t>(k_top) - 1, k_top, 49},
        {k_all, 50, k_top},
        {k_all, 1LL << 32U, 214'748'364'799},
        {1ULL << 32U, (1LL << 32U) + 1, 49},
        {184'467'440'737'095'516ULL, 1, 9'223'372'036'854'775'800},
        {184'467'440'737'095'516ULL, 2, 4'611'686'018'427'387'900},
        {184'467'440'737'095'517ULL, 1, k_top},
        {static_cast<std::uint64_t>(k_top), 3, k_top},
        {k_all, 0, 0},
        {k_all, -1, 0},
        {k_all, INT64_MIN, 0},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(std::to_string(e.amount) + " of " + std::to_string(e.total));
        EXPECT_EQ(mygrrou::bar_cells(e.amount, e.total), e.cells);
        EXPECT_EQ(mygrrou::bar_cells_in_64_bits(e.amount, e.total), e.cells);
    }
}

#ifdef __SIZEOF_INT128__
// Where 128-bit integers exist, the 64-bit form agrees with them over amounts
// and totals near every power of two, the products that overflow included.
TEST(BarCells, SixtyFourBitFormAgreesWithTheWideOne) {
    // Five values around each of 64 powers make 320, and pairing them all gives 102,400
    // comparisons. At the highest power the tripled value wraps round, which is harmless because
    // any value will do as input.
    std::vector<std::uint64_t> values;
    for (unsigned shift = 0; shift < 64; ++shift) {
        const std::uint64_t power = 1ULL << shift;
        for (const std::uint64_t v : {power - 1, power, power + 1, power * 3 / 2, ~power}) {
            values.push_back(v);
        }
    }
    for (const std::uint64_t amount : values) {
        for (const std::uint64_t total : values) {
            // Clearing the top bit keeps the total from being negative; 2 to the 63rd becomes 0,
            // so a zero total is compared too.
            const auto t = static_cast<std::int64_t>(total & static_cast<std::uint64_t>(INT64_MAX));
            ASSERT_EQ(mygrrou::bar_cells_in_64_bits(amount, t), mygrrou::bar_cells(amount, t))
                << amount << " of " << t;
        }
    }
}
#endif

TEST_F(Mygrrou, PutstatusPastTheTotalDrawsPastTheBoxSide) {
    mygrrou::putstatus(60, 50, 14);
    // Sixty cells from column 15 end at column 74, across column 65 where the box's side would
    // stand.
    EXPECT_EQ(count_bar_cells(14), 60);
    EXPECT_EQ(at(14, 74), yellow(0xDB));
    EXPECT_EQ(at(14, 75), k_startup_blank);
}

// An amount far past the total ends at the screen's last column, as every
// further cell would, and does not take a step per unit of it.
int g_operations = 0;
// Thrown out of the change hook to break off a drawing loop that would otherwise hang the test
// run.
struct too_many_operations {};
void count_operation(bool) {
    if (++g_operations > 10000) {
        throw too_many_operations{}; // the loop would not end in any useful time
    }
}

TEST_F(Mygrrou, PutstatusFarPastTheTotalStopsAtTheLastColumn) {
    // Seventy cells from column 15 would end at 84, so the last ones fall on column 80. The copy
    // taken next keeps this picture through the reset.
    mygrrou::putstatus(70, 50, 14); // the last cells already clamp to column 80
    const screen::text_screen reaching_the_edge = screen::active_screen();
    screen::reset_screen();
    g_operations = 0;
    screen::set_change_hook(count_operation);
    EXPECT_NO_THROW(mygrrou::putstatus(UINT64_MAX, 1, 14));
    // The hook is global: left in place, it would go on counting in later tests and throw there.
    screen::set_change_hook(nullptr);
    EXPECT_EQ(screen::active_screen(), reaching_the_edge);
    EXPECT_EQ(at(14, 80), yellow(0xDB));
}

TEST_F(Mygrrou, ErrorBlinksCentredOnRow21AndOverwritesOnlyItsOwnCells) {
    mygrrou::error("File coded with different vesion of TORVEX");
    mygrrou::error("Password wrong");
    EXPECT_EQ(text(21, 33, 46), "Password wrong");
    EXPECT_EQ(at(21, 33), (cell{'P', 14, 1, true}));
    // The older message has 42 characters and covers columns 19 to 60, the newer one just 33 to
    // 46.
    EXPECT_EQ(text(21, 19, 22), "File") << "the older message's ends stay";
}

} // namespace
