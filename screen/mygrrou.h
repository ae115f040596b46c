#pragma once
// Module mygrrou: everything the two programs draw, as short fixed sequences
// of the text-screen operations. It keeps no state and checks nothing.
#include <cstdint>

namespace mygrrou {

inline constexpr long k_background = 9;     // shows as blue
inline constexpr short k_text_colour = 14;  // yellow
inline constexpr short k_error_colour = 30; // blinking yellow
inline constexpr short k_error_row = 21;

// Text at column x, row y, in background bc and text colour fc.
void print(const char* text, short x, short y, long bc, short fc);
// Text centred on row y: from column 40 - length / 2, clamped to column 1.
void qvcenter(const char* text, short y, long bc, short fc);
// The column qvcenter's text starts in once clamped: 40 - length / 2, at least 1.
short centred_column(const char* text);
// The message centred on row 21, blinking yellow on blue; the row is not
// blanked first.
void error(const char* msg);
// Clears the screen and draws the double-line frame over rows 1 to 23.
void makeborder();
// The box titled "Amount " plus `method` (at most 12 characters; longer is
// cut) on rows y to y + 3, leaving any bar inside it in place.
void status(const char* method, unsigned short y);
// The number of cells putstatus draws: amountread * 50 / lengthofsourcefile,
// exact, and 0 when the total is not positive.
std::int64_t bar_cells(std::uint64_t amountread, std::int64_t lengthofsourcefile);
// The same without 128-bit integers, which 32-bit targets lack; bar_cells
// takes it there.
std::int64_t bar_cells_in_64_bits(std::uint64_t amountread, std::int64_t lengthofsourcefile);

// The bar cells for amountread of lengthofsourcefile on row y, from column 15:
// amountread * 50 / lengthofsourcefile cells, exact in integers, none when
// the total is not positive, and more than 50 when the amount passes it.
void putstatus(std::uint64_t amountread, std::int64_t lengthofsourcefile, unsigned short y);

} // namespace mygrrou
