/*
 * Checks the bytes that bring a terminal into line with the in-memory screen. Small changes are
 * compared byte for byte; larger frames are fed to a model terminal, which is then compared with
 * the screen. The renderer's state remembers what earlier frames sent, so the order of frames
 * matters, and a test that wants a full redraw starts from a fresh state or changes the size. The
 * last tests cover the bytes that hand the terminal back and whether the error line was really
 * seen.
 */
#include "screen/cp437.h"
#include "screen/mygrrou.h"
#include "screen/render.h"
#include "vt_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace screen;

class string_sink final : public byte_sink {
  public:
    void put(std::string_view bytes) override { text.append(bytes); }
    // Hands over the collected bytes and leaves the sink empty, so the next frame is compared
    // without the bytes of earlier ones.
    std::string take() { return std::exchange(text, {}); }
    std::string text;
};

class Render : public ::testing::Test {
  protected:
    void SetUp() override { reset_screen(); }
    std::string frame(terminal_size size = {}) {
        render_frame(state, active_screen(), size, sink);
        return sink.take();
    }
    // Kept from one frame to the next within a test; it is what lets a second frame send just the
    // differences.
    terminal_state state;
    string_sink sink;
};

TEST_F(Render, FirstFrameClearsInDefaultColoursAndSendsOnlyWhatIsNotBlank) {
    // A cleared terminal already looks like the reset screen, so no cell has to follow the clear.
    EXPECT_EQ(frame(), "\x1b[0m\x1b[H\x1b[2J");
    EXPECT_EQ(frame(), "") << "nothing changed, nothing sent";
}

TEST_F(Render, SmallChangeSendsPositionColoursAndGlyphOnce) {
    frame();
    _displaycursor(0);
    EXPECT_EQ(frame(), "\x1b[?25l");
    mygrrou::print("A\xDB", 10, 5, 9, 14);
    EXPECT_EQ(frame(), "\x1b[5;10H\x1b[0;93;44mA\xE2\x96\x88");
    mygrrou::print("A", 10, 5, 9, 14);
    EXPECT_EQ(frame(), "") << "same cell drawn again";
    // Colour 30 is 14 plus 16, and the 16 turns on blinking. Background 9 comes out as 1, the same
    // blue as before.
    mygrrou::print("!", 12, 5, 9, 30);
    EXPECT_EQ(frame(), "\x1b[0;93;44;5m!") << "cursor already there after the last glyph";
    _settextposition(24, 1);
    _displaycursor(1);
    // A hidden cursor's place is not sent, so the move to row 24 appears in the frame that shows
    // the cursor again.
    EXPECT_EQ(frame(), "\x1b[24;1H\x1b[?25h");
}

TEST_F(Render, DosColoursMapToTheTerminalsSixteen) {
    struct colour_case {
        std::uint8_t fg, bg;
        bool blink;
        const char* sgr;
    };
    // DOS counts blue as 1 and red as 4, the terminal the reverse: 1 becomes 34 and 4 becomes 31,
    // while 8 and up move to the nineties, 14 giving 93. Foreground 7 and background 0 are the
    // defaults that the leading 0 restores, so they add no code of their own.
    const colour_case cases[] = {
        {7, 0, false, "\x1b[0m"},         {0, 0, false, "\x1b[0;30m"},
        {1, 0, false, "\x1b[0;34m"},      {3, 0, false, "\x1b[0;36m"},
        {4, 0, false, "\x1b[0;31m"},      {6, 0, false, "\x1b[0;33m"},
        {8, 0, false, "\x1b[0;90m"},      {14, 1, false, "\x1b[0;93;44m"},
        {15, 7, true, "\x1b[0;97;47;5m"}, {7, 1, false, "\x1b[0;44m"},
        {12, 6, false, "\x1b[0;91;43m"},
    };
    for (const auto& c : cases) {
        string_sink out;
        append_sgr(cell{'x', c.fg, c.bg, c.blink}, out);
        EXPECT_EQ(out.text, c.sgr) << int(c.fg) << " on " << int(c.bg);
    }
}

TEST_F(Render, EveryCodePageByteShowsAsItsGlyph) {
    EXPECT_EQ(cp437_glyph(0xC9), U'\x2554');
    EXPECT_EQ(cp437_glyph(0xDB), U'\x2588');
    EXPECT_EQ(cp437_glyph(0x01), U'\x263A');
    EXPECT_EQ(cp437_glyph(0x7F), U'\x2302');
    EXPECT_EQ(cp437_glyph(0xE0), U'\x03B1');
    EXPECT_EQ(cp437_glyph('A'), U'A');
    // Byte 0 is left out because it would end the C string. The others get a cell each: 79 goes to
    // column 80 of row 1, and 80 to column 1 of row 2.
    for (int b = 1; b < 256; ++b) {
        const std::string text(1, static_cast<char>(b));
        mygrrou::print(text.c_str(), static_cast<short>(1 + (b % 80)),
                       static_cast<short>(1 + b / 80), 9, 14);
    }
    vt::terminal term(25, 80);
    term.feed(frame());
    EXPECT_EQ(vt::compare(term, active_screen()), "");
    EXPECT_EQ(term.unknown_bytes(), 0);
}

TEST_F(Render, AnyTerminalSizeShowsTheTopLeftAndNeverWrapsOrScrolls) {
    mygrrou::makeborder();
    mygrrou::status("Read", 12);
    mygrrou::putstatus(50, 50, 14);
    mygrrou::error("Password wrong");
    _settextposition(24, 1);
    const terminal_size sizes[] = {{25, 80}, {24, 80}, {10, 40}, {30, 100}, {1, 1}, {25, 79}};
    for (const auto size : sizes) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        // A state of its own makes each size a first frame, matching the new, empty model terminal
        // it is fed to.
        terminal_state fresh;
        string_sink out;
        render_frame(fresh, active_screen(), size, out);
        vt::terminal term(size.rows, size.columns);
        term.feed(out.text);
        EXPECT_EQ(vt::compare(term, active_screen()), "");
        EXPECT_EQ(term.wraps_or_scrolls(), 0);
        EXPECT_EQ(term.unknown_bytes(), 0);
        // The screen's cursor is on row 24; a shorter terminal has it on its last row.
        EXPECT_EQ(term.cursor_row(), std::min(24, size.rows));
        EXPECT_EQ(term.cursor_column(), 1);
    }
}

TEST_F(Render, ChangeOfSizeRedrawsEverything) {
    mygrrou::makeborder();
    frame({25, 80});
    const std::string again = frame({30, 90});
    // This terminal sees the second frame alone, so anything left out as unchanged would be
    // missing from it.
    vt::terminal term(30, 90);
    term.feed(again);
    EXPECT_EQ(vt::compare(term, active_screen()), "");
}

// Row 24 where the terminal holds the whole screen; on a shorter one every
// row is drawn, so the last is scrolled up with the colours reset first.
TEST_F(Render, RestoreResetsColoursShowsTheCursorOnRow24OrBelowTheLastRowDrawn) {
    struct restore_case {
        terminal_size size;
        std::string bytes;
    };
    // Even 24 rows, one fewer than the screen, need the newline, because row 24 is then the last
    // row and holds part of the picture. With 18 rows the cursor goes to row 18 first.
    const restore_case cases[] = {
        {{25, 80}, "\x1b[0m\x1b[24;1H\x1b[?25h"},   {{40, 132}, "\x1b[0m\x1b[24;1H\x1b[?25h"},
        {{24, 80}, "\x1b[0m\x1b[24;1H\n\x1b[?25h"}, {{18, 60}, "\x1b[0m\x1b[18;1H\n\x1b[?25h"},
        {{1, 80}, "\x1b[0m\x1b[1;1H\n\x1b[?25h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.rows) + " rows");
        string_sink out;
        append_restore(24, c.size, out);
        EXPECT_EQ(out.text, c.bytes);
    }
}

// The error line counts as shown only when every cell of it reached a
// terminal as tall as the screen, and only as the last frame left it.
TEST_F(Render, ErrorLineShownInFullOnlyOnATerminalThatHoldsIt) {
    mygrrou::makeborder();
    const char* message = "Error in opening source file"; // columns 26 to 53
    const int first = mygrrou::centred_column(message);
    ASSERT_EQ(first, 26);
    // The message has 28 characters, so it ends at column 53: a terminal 53 columns wide shows all
    // of it, and one of 52 loses the last letter.
    const int last = first + 27;
    EXPECT_FALSE(shows_in_full(state, active_screen(), 21, first, last)) << "no frame yet";
    struct size_case {
        terminal_size size;
        bool shown;
    };
    const size_case cases[] = {
        {{25, 80}, true},  {{40, 132}, true}, {{25, 53}, true},  {{25, 52}, false},
        {{24, 80}, false}, {{21, 80}, false}, {{18, 60}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.rows) + "x" + std::to_string(c.size.columns));
        reset_screen();
        mygrrou::makeborder();
        state = terminal_state{};
        frame(c.size);
        mygrrou::error(message);
        // The message is on the screen but not yet in a frame, so the state cannot vouch for it.
        EXPECT_FALSE(shows_in_full(state, active_screen(), 21, first, last)) << "not sent yet";
        frame(c.size);
        EXPECT_EQ(shows_in_full(state, active_screen(), 21, first, last), c.shown);
    }
}

} // namespace
