#include "console_cells.h"

#include "screen/cp437.h"

namespace screen {

console_cell console_cell_of(const cell& c, std::uint16_t plain, bool colours) {
    // Every code page 437 glyph lies in the Basic Multilingual Plane.
    const auto glyph = static_cast<char16_t>(cp437_glyph(c.ch));
    if (!colours || (c.fg == 7 && c.bg == 0)) {
        return {glyph, plain};
    }
    return {glyph, static_cast<std::uint16_t>((c.fg & 0x0FU) | ((c.bg & 0x07U) << 4))};
}

} // namespace screen
