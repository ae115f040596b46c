// The screen layer on arbitrary sequences of the six text-screen operations
// with arbitrary arguments: no cell outside the screen is ever touched (the
// sanitizer build checks every index), the state stays in range, and what the
// renderer sends for any screen, at any terminal size, reads back as that
// screen without the terminal ever wrapping or scrolling.
#include "screen/render.h"
#include "screen/textscreen.h"
#include "vt_model.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class string_sink final : public screen::byte_sink {
  public:
    void put(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

class reader {
  public:
    reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t number(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = v << 8U | byte();
        }
        return static_cast<std::int32_t>(v);
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void check_state() {
    const auto& s = screen::active_screen();
    if (s.row < 1 || s.row > screen::k_rows || s.column < 1 || s.column > screen::k_columns) {
        std::abort();
    }
    if (s.fg > 15 || s.bg > 7) {
        std::abort();
    }
}

void check_render(screen::terminal_state& state, vt::terminal& term, screen::terminal_size size) {
    string_sink out;
    screen::render_frame(state, screen::active_screen(), size, out);
    term.feed(out.text);
    if (!vt::compare(term, screen::active_screen()).empty() || term.wraps_or_scrolls() != 0 ||
        term.unknown_bytes() != 0) {
        std::abort();
    }
}

void apply(reader& in) {
    switch (in.byte() % 6) {
    case 0:
        screen::_clearscreen(static_cast<short>(in.number(2)));
        break;
    case 1: {
        const auto row = static_cast<short>(in.number(2));
        screen::_settextposition(row, static_cast<short>(in.number(2)));
        break;
    }
    case 2:
        screen::_setbkcolor(in.number(4));
        break;
    case 3:
        screen::_settextcolor(static_cast<short>(in.number(2)));
        break;
    case 4: {
        char text[300] = {};
        const std::size_t n = in.byte() + 40U;
        for (std::size_t i = 0; i < n && !in.done(); ++i) {
            text[i] = static_cast<char>(in.byte());
        }
        screen::_outtext(text);
        break;
    }
    default:
        screen::_displaycursor(static_cast<short>(in.number(2)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    screen::reset_screen();
    reader in(data, size);
    const screen::terminal_size term_size{1 + in.byte() % 60, 1 + in.byte() % 200};
    screen::terminal_state state;
    vt::terminal term(term_size.rows, term_size.columns);
    while (!in.done()) {
        apply(in);
        check_state();
        if (in.byte() % 8 == 0) {
            check_render(state, term, term_size); // frames in between, as a run sends them
        }
    }
    check_render(state, term, term_size);
    return 0;
}
