// The screen through a real terminal emulator: tmux runs a drawing program at
// 80 by 25 and the test reads the pane back cell by cell.
#include "screen_dump.h"
#include "tmux_pane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qv-terminal-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

void expect_terminal_shows(const vt::terminal& term, const screen::text_screen& screen) {
    EXPECT_EQ(vt::compare(term, screen), "");
    EXPECT_EQ(term.cursor_row(), screen.row);
    EXPECT_EQ(term.cursor_column(), screen.column);
    EXPECT_EQ(term.cursor_visible(), screen.cursor_visible);
}

TEST_F(TerminalTest, FinishedScreenMatchesCellByCellAndLeavesTheCursorOnRow24) {
    const std::string command = shell_quote(SCREEN_DEMO) + " finish " + shell_quote(path("dump")) +
                                "; echo done > " + shell_quote(path("done")) + "; sleep 600";
    tmux_pane pane(command);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(wait_for_file(path("done"), std::chrono::seconds(20)));
    const auto screen = screen_dump::load(path("dump"));
    ASSERT_TRUE(screen.has_value());
    EXPECT_EQ(screen->row, 24);
    EXPECT_TRUE(screen->cursor_visible);
    const vt::terminal term = pane.capture();
    expect_terminal_shows(term, *screen);
    EXPECT_EQ(term.unknown_bytes(), 0);
}

TEST_F(TerminalTest, HiddenCursorWhileDrawingAndRestoredTerminalAfterSigint) {
    const std::string command = "trap true INT; " + shell_quote(SCREEN_DEMO) + " hold " +
                                shell_quote(path("dump")) + "; echo $? > " +
                                shell_quote(path("status")) + "; printf Z; sleep 600";
    tmux_pane pane(command);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(wait_for_file(path("dump"), std::chrono::seconds(20)));
    const auto screen = screen_dump::load(path("dump"));
    ASSERT_TRUE(screen.has_value());
    EXPECT_FALSE(screen->cursor_visible);
    expect_terminal_shows(pane.capture(), *screen);

    pane.send_keys("C-c");
    ASSERT_TRUE(wait_for_file(path("status"), std::chrono::seconds(20)));
    std::ifstream status(path("status"));
    int code = 0;
    status >> code;
    EXPECT_EQ(code, 128 + 2) << "ended by SIGINT, as without the handler";

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const vt::terminal after = pane.capture();
    EXPECT_TRUE(after.cursor_visible());
    EXPECT_EQ(after.cursor_row(), 24);
    EXPECT_EQ(after.cursor_column(), 2) << "just after the Z the shell printed at 24,1";
    EXPECT_EQ(after.at(24, 1), (vt::glyph_cell{U'Z', 7, 0, false})) << "colours were reset";
    EXPECT_EQ(after.at(23, 1).glyph, U'\x255A') << "the drawing stays";
}

} // namespace
