#pragma once
// A small model of a VT terminal, enough to read back what the renderer
// sends: cursor moves, SGR colours and blink, erase, cursor visibility and
// UTF-8 glyphs. It counts anything that would make a real terminal wrap or
// scroll, and any byte it does not understand.
#include "screen/cp437.h"
#include "screen/textscreen.h"

#include <string>
#include <string_view>
#include <vector>

namespace vt {

struct glyph_cell {
    char32_t glyph = U' ';
    int fg = 7; // DOS colour numbers; 7 on 0 stand for the terminal's defaults
    int bg = 0;
    bool blink = false;
    bool operator==(const glyph_cell&) const = default;
};

class terminal {
  public:
    terminal(int rows, int columns)
        : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

    void feed(std::string_view bytes);

    const glyph_cell& at(int row, int column) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    bool cursor_visible() const { return cursor_visible_; }
    int wraps_or_scrolls() const { return wraps_; }
    int unknown_bytes() const { return unknown_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

  private:
    void csi(std::string_view params, char final_byte, bool private_mode);
    void sgr(std::string_view params);
    void put(char32_t glyph);

    int rows_, columns_;
    std::vector<glyph_cell> cells_;
    int row_ = 1, column_ = 1;
    bool pending_wrap_ = false;
    glyph_cell pen_;
    bool cursor_visible_ = true;
    int wraps_ = 0;
    int unknown_ = 0;
};

// Empty when the terminal shows `screen` (within its size), else the first difference.
std::string compare(const terminal& term, const screen::text_screen& screen);

} // namespace vt
