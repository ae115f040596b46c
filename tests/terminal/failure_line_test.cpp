// A failure line the terminal did not show in full (a job in the background,
// a pane too small or too narrow) reaches standard error once, after the
// terminal is restored, with the line of the system's reason after it; one
// the screen showed is not written twice, and its reason stays off the
// screen.
#include "pane_text.h"
#include "program_fixture.h"
#include "tmux_pane.h"

#include <fstream>
#include <thread>

namespace {

class FailureLine : public ProgramTest {
  protected:
    // Runs `shell_command` (which writes the run's status to path("status"))
    // in a rows x columns pane, waits for it and returns the pane.
    vt::terminal run_in_pane(const std::string& shell_command, int rows, int columns, int& status) {
        tmux_pane pane("exec bash --norc --noprofile -c " +
                           shell_quote(shell_command + "; sleep 600"),
                       rows, columns);
        EXPECT_TRUE(pane.started());
        EXPECT_TRUE(wait_for_file(path("status"), std::chrono::seconds(30)));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ifstream(path("status")) >> status;
        return pane.capture();
    }
};

TEST_F(FailureLine, BackgroundJobSaysItsFailureOnStandardError) {
    int status = 0;
    const vt::terminal term =
        run_in_pane("cd " + shell_quote(dir_.string()) + "; set -m; " + shell_quote(QVCODE) +
                        " S missing out pw & wait $!; echo $? > " + shell_quote(path("status")),
                    25, 80, status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(shows_the_frame(term)) << "nothing drawn from the background";
    EXPECT_EQ(rows_holding(term, "qvcode: Error in opening source file"), 1);
    EXPECT_EQ(rows_holding(term, "qvcode: missing: No such file or directory"), 1);
    EXPECT_TRUE(term.cursor_visible());
}

TEST_F(FailureLine, GoesToStandardErrorWhenThePaneCannotShowIt) {
    write_file(path("src"), pattern(1000));
    ASSERT_EQ(qvcode({"S", path("src"), path("coded"), "pw"}).status, 4);
    struct pane_case {
        const char* what;
        int rows, columns;
        std::string command;
        std::string line;   // the failure's line on standard error
        std::string reason; // the line after it, where the system gave a reason
        int times;          // how often the pane holds each
    };
    const std::string coder = shell_quote(QVCODE);
    // Names short enough that the reason's line fits the pane's width.
    const std::string missing = "x";
    const pane_case cases[] = {
        {"60 by 18: row 21 is cut", 18, 60, coder + " S " + missing + " out pw",
         "qvcode: Error in opening source file", "qvcode: x: No such file or directory", 1},
        {"24 rows: the shell's lines scroll row 21 away", 24, 80,
         shell_quote(QVDECODE) + " S " + shell_quote(path("coded")) + " out PW",
         "qvdecode: Password wrong", "", 1},
        {"40 columns: the message is cut", 25, 40, coder + " S " + missing + " out pw",
         "qvcode: Error in opening source file", "qvcode: x: No such file or directory", 1},
        {"usage lines cut at 60 columns", 25, 60, coder + " Q a b c",
         "qvcode: Incorrect syntax for parameter 1", "", 1},
        {"60 by 25 shows the whole message", 25, 60, coder + " S src no/such pw",
         "qvcode: Error in opening destination file", "qvcode: no/such: No such file or directory",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path("status").c_str());
        int status = 0;
        const vt::terminal term =
            run_in_pane("cd " + shell_quote(dir_.string()) + "; " + c.command + "; echo $? > " +
                            shell_quote(path("status")),
                        c.rows, c.columns, status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(rows_holding(term, c.line), c.times);
        if (!c.reason.empty()) {
            EXPECT_EQ(rows_holding(term, c.reason), c.times);
        }
        EXPECT_TRUE(term.cursor_visible());
    }
}

} // namespace
