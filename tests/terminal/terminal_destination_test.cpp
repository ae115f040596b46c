// The terminal as destination: qvcode never writes coded data to it, qvdecode
// writes the decoded bytes there as cat would, with no screen over them; and
// --help and --version answer in the terminal without a screen.
#include "pane_text.h"
#include "program_fixture.h"
#include "screen/mygrrou.h"
#include "screen/textscreen.h"
#include "tmux_pane.h"

#include <fstream>
#include <thread>

namespace {

class TerminalDestination : public ProgramTest {
  protected:
    // Runs `program` with `args` in an 80 by 25 pane, waits for it to end and
    // returns the pane.
    vt::terminal run_in_pane(const std::string& program, const std::vector<std::string>& args,
                             int& status) {
        ::unlink(path("status").c_str());
        std::string command = shell_quote(program);
        for (const auto& a : args) {
            command += " " + shell_quote(a);
        }
        tmux_pane pane(command + "; echo $? > " + shell_quote(path("status")) + "; sleep 600");
        EXPECT_TRUE(pane.started());
        EXPECT_TRUE(wait_for_file(path("status"), std::chrono::seconds(30)));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ifstream(path("status")) >> status;
        return pane.capture();
    }
};

TEST_F(TerminalDestination, CoderRefusesTheTerminalAndWritesNothing) {
    write_file(path("src"), bytes(5000, 'Q'));
    // The screen's own failure, and not a byte of header or data around it.
    screen::reset_screen();
    screen::_clearscreen(0);
    mygrrou::makeborder();
    mygrrou::qvcenter("Obrenvaldiske's File Coder Version 1.2a", 4, 9, 14);
    mygrrou::error("Error in opening destination file");
    screen::_settextposition(24, 1);
    for (const char* name : {"/dev/stdout", "/dev/tty", "/dev/stderr"}) {
        for (const char* option : {"X", "S", "F"}) {
            SCOPED_TRACE(std::string(option) + " to " + name);
            int status = 0;
            const vt::terminal term =
                run_in_pane(QVCODE, {option, path("src"), name, "pw"}, status);
            EXPECT_EQ(status, 1);
            EXPECT_EQ(vt::compare(term, screen::active_screen()), "");
            EXPECT_EQ(term.cursor_row(), 24);
            EXPECT_TRUE(term.cursor_visible());
        }
    }
}

TEST_F(TerminalDestination, DecoderWritesToTheTerminalAsCatWouldWithoutAScreen) {
    write_file(path("src"), {'d', 'e', 'c', 'o', 'd', 'e', 'd', ' ', 'l', 'i', 'n', 'e', '\n'});
    ASSERT_EQ(qvcode({"S", path("src"), path("coded"), "pw"}).status, 4);
    for (const char* name : {"/dev/stdout", "/dev/tty"}) {
        SCOPED_TRACE(name);
        int status = 0;
        vt::terminal term = run_in_pane(QVDECODE, {"S", path("coded"), name, "pw"}, status);
        EXPECT_EQ(status, 4);
        EXPECT_FALSE(shows_the_frame(term));
        EXPECT_EQ(row_text(term, 1), "decoded line");
        EXPECT_EQ(row_text(term, 2), "");
        EXPECT_TRUE(term.cursor_visible());

        term = run_in_pane(QVDECODE, {"S", path("coded"), name, "PW"}, status);
        EXPECT_EQ(status, 1);
        EXPECT_FALSE(shows_the_frame(term));
        EXPECT_EQ(row_text(term, 1), "qvdecode: Password wrong");
    }
}

TEST_F(TerminalDestination, HelpAndVersionAnswerWithoutAScreen) {
    struct answer_case {
        const std::string program;
        const char* argument;
        const char* first_line;
    };
    const answer_case cases[] = {
        {QVCODE, "--help", "Usage: qvcode OPTION SOURCE DESTINATION PASSWORD"},
        {QVDECODE, "--help", "Usage: qvdecode OPTION SOURCE DESTINATION PASSWORD"},
        {QVCODE, "--version", "qvcode " QV_VERSION},
        {QVDECODE, "--version", "qvdecode " QV_VERSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + c.argument);
        int status = 0;
        const vt::terminal term = run_in_pane(c.program, {c.argument}, status);
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(shows_the_frame(term));
        EXPECT_EQ(row_text(term, 1), c.first_line);
        EXPECT_TRUE(term.cursor_visible());
    }
}

} // namespace
