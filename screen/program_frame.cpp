/*
 * Draws the title, the usage rows and a pass's progress, where block_progress keeps the last cell
 * counts so that each block redraws only what changed.
 */
#include "program_frame.h"

#include "mygrrou.h"

namespace mygrrou {

void draw_title(const char* title) {
    qvcenter(title, 4, k_background, k_text_colour);
}

void syntax() {
    for (const auto& [row, text] : k_usage) {
        qvcenter(text, row, k_background, k_text_colour);
    }
}

void block_progress::block_done(std::uint64_t amountread) {
    const std::int64_t cells = bar_cells(amountread, total_);
    if (cells != read_cells_) {
        putstatus(amountread, total_, 14);
        read_cells_ = cells;
    }
    // Does not depend on the count, so the box appears even while the bars are empty.
    if (!box_drawn_) {
        status(word_, 16);
        box_drawn_ = true;
    }
    if (cells != transform_cells_) {
        putstatus(amountread, total_, 18);
        transform_cells_ = cells;
    }
}

} // namespace mygrrou
