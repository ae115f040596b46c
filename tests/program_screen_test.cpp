// The programs' final screens on a real terminal (tmux at 80 by 25), cell by
// cell with colours and blink, and the terminal left usable after SIGINT.
#include "platform/textscreen.h"
#include "program_fixture.h"
#include "screen/mygrrou.h"
#include "tmux_pane.h"

#include <atomic>
#include <fstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform;

constexpr const char* k_coder_title = "Obrenvaldiske's File Coder Version 1.2a";
constexpr const char* k_decoder_title = "Obrenvaldiske's File Decoder V 1.2a";

// The frame and title every run starts with.
void expect_start(const char* title) {
    // The expected screen is drawn here in the test process, on the one active screen that all the
    // helpers below share. Each expectation starts from a reset so that nothing an earlier one
    // drew can show through.
    reset_screen();
    _clearscreen(0);
    mygrrou::makeborder();
    mygrrou::qvcenter(title, 4, 9, 14);
}

// Replays a run that went well: the bar at 12 for reading, then the one at 16 under the method's
// own word. The cursor goes to row 24, column 1 last, where expect_shows looks for it. The screen
// is returned by value, so a later replay does not change it.
text_screen finished(const char* title, const char* word) {
    expect_start(title);
    mygrrou::status("Read", 12);
    mygrrou::putstatus(1, 1, 14);
    mygrrou::status(word, 16);
    mygrrou::putstatus(1, 1, 18);
    _settextposition(24, 1);
    return active_screen();
}

// A failed run is expected to show no status boxes, only the frame, the title and the message.
text_screen failed(const char* title, const char* message) {
    expect_start(title);
    mygrrou::error(message);
    _settextposition(24, 1);
    return active_screen();
}

class ProgramScreen : public ProgramTest {
  protected:
    // Runs the program in tmux, waits for it to end, returns the pane's screen.
    vt::terminal run_in_terminal(const std::string& program, const std::vector<std::string>& args,
                                 int& status) {
        std::string command = shell_quote(program);
        for (const auto& a : args) {
            command += " " + shell_quote(a);
        }
        // The status file does double duty: its appearance says the program has ended, its content
        // says how. The sleep keeps the shell alive, so the pane still holds the final screen when
        // it is captured.
        command += "; echo $? > " + shell_quote(path("status")) + "; sleep 600";
        tmux_pane pane(command);
        EXPECT_TRUE(pane.started());
        EXPECT_TRUE(wait_for_file(path("status"), std::chrono::seconds(30)));
        // The shell creates the file before echo fills it, so the file's existence alone does not
        // mean the number can be read yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream(path("status")) >> status;
        return pane.capture();
    }
};

void expect_shows(const vt::terminal& term, const text_screen& screen) {
    // vt::compare describes the differences, so an empty string means that the two screens agree.
    EXPECT_EQ(vt::compare(term, screen), "");
    EXPECT_EQ(term.cursor_row(), 24);
    EXPECT_EQ(term.cursor_column(), 1);
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.unknown_bytes(), 0);
}

// The runs build on each other: the first two write coded.X and coded.S, which the decoder runs
// then read. The exit status of a good run tells the method, 2 for X and 4 for S, while 1 is a
// failure.
TEST_F(ProgramScreen, SuccessfulCryptAndCipherRunsAndAWrongPassword) {
    write_file(path("src"), pattern(60000));
    int status = 0;
    auto term = run_in_terminal(QVCODE, {"X", path("src"), path("coded.X"), "pw"}, status);
    EXPECT_EQ(status, 2);
    expect_shows(term, finished(k_coder_title, "Encrypted"));

    term = run_in_terminal(QVCODE, {"S", path("src"), path("coded.S"), "pw"}, status);
    EXPECT_EQ(status, 4);
    expect_shows(term, finished(k_coder_title, "Enciphered"));

    term = run_in_terminal(QVDECODE, {"S", path("coded.S"), path("back"), "pw"}, status);
    EXPECT_EQ(status, 4);
    expect_shows(term, finished(k_decoder_title, "Deciphered"));
    EXPECT_EQ(read_file(path("back")), pattern(60000));

    term = run_in_terminal(QVDECODE, {"X", path("coded.X"), path("out"), "PW"}, status);
    EXPECT_EQ(status, 1);
    expect_shows(term, failed(k_decoder_title, "Password wrong"));
    // One cell is checked against literal values, because the whole-screen comparison draws its
    // expectation with the mygrrou code and would not notice a colour changed there.
    const vt::glyph_cell first_letter = term.at(21, 33);
    EXPECT_EQ(first_letter, (vt::glyph_cell{U'P', 14, 1, true})) << "blinking yellow on blue";
}

TEST_F(ProgramScreen, UsageFaultShowsTheUsageLines) {
    int status = 0;
    // Four parameters are the right number, so the fault left to report is the unknown option; a,
    // b and c need not exist.
    const auto term = run_in_terminal(QVCODE, {"Q", "a", "b", "c"}, status);
    EXPECT_EQ(status, 1);
    expect_start(k_coder_title);
    mygrrou::qvcenter("Syntax : [Options]  <Source Filename> <Destination Filename> <Password>", 8,
                      9, 14);
    mygrrou::qvcenter("Options: S or s 'Cipher' Coding", 10, 9, 14);
    // The leading blanks count: they bring this line to 31 characters, the length of the one
    // above, so centring puts both at the same column.
    mygrrou::qvcenter("         X or x 'Crypt'  Coding", 11, 9, 14);
    mygrrou::error("Incorrect syntax for parameter 1");
    _settextposition(24, 1);
    expect_shows(term, active_screen());
}

// The pid of the program whose command line starts with `start`.
int pid_of(const std::string& start) {
    // The anchor keeps out the shell, whose command line also holds the program's path but further
    // in. pgrep reads `start` as a regular expression, and stoi stops at the first newline, so of
    // several matches the first pid is taken.
    const auto r = run_process({"/usr/bin/pgrep", "-f", "^" + start});
    return r.status == 0 ? std::stoi(r.out) : -1;
}

TEST_F(ProgramScreen, SignalsMidRunRestoreTheTerminal) {
    struct signal_case {
        const char* what;
        int signal_number; // 0: Ctrl-C typed into the terminal
    };
    const signal_case cases[] = {
        {"Ctrl-C", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path("status").c_str());
        ::unlink(path("coded").c_str());
        ::unlink(path("fifo").c_str());
        // mkfifo fails on a name that exists, and a status file left from the case before would
        // end the wait below at once, hence the removals first.
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
        std::atomic<bool> stop{false};
        // Opening a FIFO for writing blocks until the program opens it for reading, so this needs
        // a thread of its own.
        std::thread writer([&] {
            const int fd = ::open(path("fifo").c_str(), O_WRONLY);
            const bytes block = pattern(100000);
            EXPECT_EQ(::write(fd, block.data(), block.size()), 100000);
            // The write end stays open, since closing it would mean end of file and let the run
            // finish normally before the signal comes.
            while (!stop) { // the source goes on, but nothing more comes for now
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::close(fd);
        });
        // Unquoted, as pgrep sees the arguments after the shell has taken the quotes off.
        const std::string run = std::string(QVCODE) + " S " + path("fifo");
        // The shell's own word on a killed job ("Terminated") must not reach the screen.
        const std::string command = "exec 2>/dev/null; trap true INT; " + shell_quote(QVCODE) +
                                    " S " + shell_quote(path("fifo")) + " " +
                                    shell_quote(path("coded")) + " pw; echo $? > " +
                                    shell_quote(path("status")) + "; printf Z; sleep 600";
        // Ctrl-C reaches the shell as well as the program. The trap lets the shell live on to
        // write the status, and as a trapped signal goes back to its default in a child, the
        // program still gets it.
        tmux_pane pane(command);
        ASSERT_TRUE(pane.started());
        // Waits at most 5 seconds for the 86-byte header and three of the four 25000-byte blocks
        // that were fed.
        for (int i = 0; i < 500 && read_file(path("coded")).size() < 86 + 75000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(pane.capture().cursor_visible()) << "hidden while the run goes on";
        if (c.signal_number == 0) {
            pane.send_keys("C-c");
        } else {
            ::kill(pid_of(run), c.signal_number);
        }
        EXPECT_TRUE(wait_for_file(path("status"), std::chrono::seconds(20)));
        // Only now may the source end; stopping the writer earlier would race with the signal.
        stop = true;
        writer.join();
        int status = 0;
        std::ifstream(path("status")) >> status;
        // The shell reports a job killed by a signal as 128 plus its number, so Ctrl-C gives 130.
        EXPECT_EQ(status, 128 + (c.signal_number == 0 ? SIGINT : c.signal_number));

        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const vt::terminal term = pane.capture();
        EXPECT_TRUE(term.cursor_visible());
        EXPECT_EQ(term.cursor_row(), 24);
        // The shell prints Z with whatever colours and position the program left, so this cell
        // shows both: plain 7 on 0, at the start of row 24.
        EXPECT_EQ(term.at(24, 1), (vt::glyph_cell{U'Z', 7, 0, false})) << "colours reset";
        EXPECT_EQ(term.at(16, 32).glyph, U'A') << "the transform box was drawn before";
        EXPECT_GE(read_file(path("coded")).size(), 86U + 75000U) << "what was written stays";
    }
}

} // namespace
