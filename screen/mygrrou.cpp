/*
 * Draws the frame, the boxes and the bars as code page 437 strings. Apart from the clearing in
 * makeborder, all drawing goes through print, which sets the position and both colours before each
 * string, so no routine depends on the colours or position an earlier one left. The order of calls
 * still matters, because later text overwrites earlier cells: makeborder clears the screen and so
 * comes first. Bar lengths come from integer arithmetic in bar_cells, which putstatus turns into
 * cells.
 */
#include "mygrrou.h"

#include "screen/textscreen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace mygrrou {
namespace {

// With its two walls the box is 52 cells wide, so qvcenter starts it at 40 - 26 = 14 and its right
// wall falls on 65. Those columns stand as literals in status, and the bar arithmetic has its own
// 50s, so a new width must change all of them.
constexpr int k_box_inner = 50;
constexpr int k_frame_inner = 78;
// The column of the left wall: putstatus adds 1 for the first cell, so a full bar covers columns
// 15 to 64.
constexpr short k_bar_start_column = 14;
constexpr char k_bar_cell[] = "\xDB";
constexpr char k_box_side[] = "\xBA";
constexpr char k_title_prefix[] = "Amount ";

// The size is N fill cells, two ends and a terminator.
template <std::size_t N> constexpr std::array<char, N + 3> line(char left, char fill, char right) {
    std::array<char, N + 3> text{};
    text[0] = left;
    for (std::size_t i = 1; i <= N; ++i) {
        text[i] = fill;
    }
    text[N + 1] = right;
    return text; // last byte stays the terminator
}

// The 78 blanks are printed too, which gives the inside of the frame its background colour.
constexpr auto k_frame_side = line<k_frame_inner>('\xBA', ' ', '\xBA');
constexpr auto k_box_top = line<k_box_inner>('\xC9', '\xCD', '\xBB');
constexpr auto k_box_bottom = line<k_box_inner>('\xC8', '\xCD', '\xBC');

} // namespace

void print(const char* text, short x, short y, long bc, short fc) {
    screen::_settextposition(y, x);
    screen::_setbkcolor(bc);
    screen::_settextcolor(fc);
    screen::_outtext(text);
}

void qvcenter(const char* text, short y, long bc, short fc) {
    const auto length = static_cast<short>(std::strlen(text));
    const auto x = static_cast<short>(40 - length / 2);
    print(text, x, y, bc, fc);
}

// Uses the same formula as qvcenter, so the two must change together; 80 characters give 40 - 40 =
// 0, raised to 1.
short centred_column(const char* text) {
    const auto length = static_cast<short>(std::strlen(text));
    return std::max<short>(1, static_cast<short>(40 - length / 2));
}

void error(const char* msg) {
    qvcenter(msg, k_error_row, k_background, k_error_colour);
}

void makeborder() {
    screen::_clearscreen(0);
    const auto top = line<k_frame_inner>('\xC9', '\xCD', '\xBB');
    print(top.data(), 1, 1, k_background, k_text_colour);
    for (short row = 2; row <= 22; ++row) {
        print(k_frame_side.data(), 1, row, k_background, k_text_colour);
    }
    const auto bottom = line<k_frame_inner>('\xC8', '\xCD', '\xBC');
    print(bottom.data(), 1, 23, k_background, k_text_colour);
}

void status(const char* method, unsigned short y) {
    std::array<char, 20> amount{};
    const std::size_t prefix = std::strlen(k_title_prefix);
    std::memcpy(amount.data(), k_title_prefix, prefix);
    // 20 bytes less the 7 of the prefix and the terminator leave 12 for the word. The array starts
    // zeroed, so the copied text is always terminated.
    const std::size_t word = std::min(std::strlen(method), amount.size() - prefix - 1);
    std::memcpy(amount.data() + prefix, method, word);

    const auto row = static_cast<short>(y);
    qvcenter(amount.data(), row, k_background, k_text_colour);
    qvcenter(k_box_top.data(), static_cast<short>(row + 1), k_background, k_text_colour);
    // Only the walls of the middle row are printed, since a full row of blanks would erase the bar
    // between them.
    print(k_box_side, 14, static_cast<short>(row + 2), k_background, k_text_colour);
    print(k_box_side, 65, static_cast<short>(row + 2), k_background, k_text_colour);
    qvcenter(k_box_bottom.data(), static_cast<short>(row + 3), k_background, k_text_colour);
}

std::int64_t bar_cells_in_64_bits(std::uint64_t amountread, std::int64_t lengthofsourcefile) {
    if (lengthofsourcefile <= 0) {
        return 0;
    }
    // amountread = whole * total + rest, so amountread * 50 / total is
    // whole * 50 plus rest * 50 / total, the latter below 50 and found by
    // shift-and-add on rest with the remainder kept below the total: neither
    // step leaves 64 bits, since the total is below 2^63.
    const auto total = static_cast<std::uint64_t>(lengthofsourcefile);
    const std::uint64_t whole = amountread / total;
    const std::uint64_t rest = amountread % total;
    std::uint64_t share = 0;
    std::uint64_t remainder = 0;
    // Goes through the six bits of 50 (110010) from the top. For 3 of 4, rest is 3 and share runs
    // 0, 2, 4, 9, 18, 37, which is 150 / 4 rounded down.
    for (int bit = 5; bit >= 0; --bit) {
        share *= 2;
        remainder *= 2;
        // The remainder was below the total before doubling, so one subtraction brings it back
        // below.
        if (remainder >= total) {
            remainder -= total;
            ++share;
        }
        if (((50U >> bit) & 1U) != 0) {
            remainder += rest;
            if (remainder >= total) {
                remainder -= total;
                ++share;
            }
        }
    }
    constexpr auto k_max = static_cast<std::uint64_t>(INT64_MAX);
    // Tested before multiplying, so the product cannot overflow; a count too large for the result
    // becomes INT64_MAX.
    if (whole > (k_max - share) / 50U) {
        return INT64_MAX;
    }
    return static_cast<std::int64_t>(whole * 50U + share);
}

std::int64_t bar_cells(std::uint64_t amountread, std::int64_t lengthofsourcefile) {
#ifdef __SIZEOF_INT128__
    // Zero would divide by zero, and a negative total would turn into a huge one in the unsigned
    // cast.
    if (lengthofsourcefile <= 0) {
        return 0;
    }
    const auto cells = static_cast<unsigned __int128>(amountread) * 50U /
                       static_cast<std::uint64_t>(lengthofsourcefile);
    // Limits the quotient before narrowing it, which gives the same ceiling as the 64-bit path.
    return static_cast<std::int64_t>(std::min<unsigned __int128>(cells, INT64_MAX));
#else
    return bar_cells_in_64_bits(amountread, lengthofsourcefile);
#endif
}

void putstatus(std::uint64_t amountread, std::int64_t lengthofsourcefile, unsigned short y) {
    // Past the screen's last column every further cell would land on that
    // same last cell again: the drawing stops there, with the same result.
    constexpr std::int64_t k_last_visible = screen::k_columns - k_bar_start_column;
    const std::int64_t cells = std::min(bar_cells(amountread, lengthofsourcefile), k_last_visible);
    const auto row = static_cast<short>(y);
    // Cells are only added: a lower count than last time leaves the longer bar standing.
    for (std::int64_t i = 1; i <= cells; ++i) {
        print(k_bar_cell, static_cast<short>(k_bar_start_column + i), row, k_background,
              k_text_colour);
    }
}

} // namespace mygrrou
