// The programs' final screens on a real terminal (tmux at 80 by 25), cell by
// cell with colours and blink, and the terminal left usable after SIGINT.
#include "program_fixture.h"
#include "pty_session.h"
#include "screen/mygrrou.h"
#include "screen/textscreen.h"
#include "tmux_pane.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace screen;

constexpr const char* k_coder_title = "Obrenvaldiske's File Coder Version 1.2a";
constexpr const char* k_decoder_title = "Obrenvaldiske's File Decoder V 1.2a";

// The frame and title every run starts with.
void expect_start(const char* title) {
    reset_screen();
    _clearscreen(0);
    mygrrou::makeborder();
    mygrrou::qvcenter(title, 4, 9, 14);
}

text_screen finished(const char* title, const char* word) {
    expect_start(title);
    mygrrou::status("Read", 12);
    mygrrou::putstatus(1, 1, 14);
    mygrrou::status(word, 16);
    mygrrou::putstatus(1, 1, 18);
    _settextposition(24, 1);
    return active_screen();
}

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
        command += "; echo $? > " + shell_quote(path("status")) + "; sleep 600";
        tmux_pane pane(command);
        EXPECT_TRUE(pane.started());
        EXPECT_TRUE(wait_for_file(path("status"), std::chrono::seconds(30)));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream(path("status")) >> status;
        return pane.capture();
    }
};

void expect_shows(const vt::terminal& term, const text_screen& screen) {
    EXPECT_EQ(vt::compare(term, screen), "");
    EXPECT_EQ(term.cursor_row(), 24);
    EXPECT_EQ(term.cursor_column(), 1);
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.unknown_bytes(), 0);
}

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
    const vt::glyph_cell first_letter = term.at(21, 33);
    EXPECT_EQ(first_letter, (vt::glyph_cell{U'P', 14, 1, true})) << "blinking yellow on blue";
}

TEST_F(ProgramScreen, UsageFaultShowsTheUsageLines) {
    int status = 0;
    const auto term = run_in_terminal(QVCODE, {"Q", "a", "b", "c"}, status);
    EXPECT_EQ(status, 1);
    expect_start(k_coder_title);
    mygrrou::qvcenter("Syntax : [Options]  <Source Filename> <Destination Filename> <Password>", 8,
                      9, 14);
    mygrrou::qvcenter("Options: S or s 'Cipher' Coding", 10, 9, 14);
    mygrrou::qvcenter("         X or x 'Crypt'  Coding", 11, 9, 14);
    mygrrou::error("Incorrect syntax for parameter 1");
    _settextposition(24, 1);
    expect_shows(term, active_screen());
}

// The pid of the program whose command line starts with `start`.
int pid_of(const std::string& start) {
    const auto r = run_process({"/usr/bin/pgrep", "-f", "^" + start});
    return r.status == 0 ? std::stoi(r.out) : -1;
}

// Signals the program, never a group or every process (kill's -1).
void signal_program(int pid, int signal_number) {
    ASSERT_GT(pid, 0) << "the program is running";
    ::kill(pid, signal_number);
}

TEST_F(ProgramScreen, SignalsMidRunRestoreTheTerminal) {
    struct signal_case {
        const char* what;
        int signal_number; // 0: Ctrl-C typed into the terminal
    };
    const signal_case cases[] = {{"Ctrl-C", 0},        {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
                                 {"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1}, {"SIGALRM", SIGALRM},
                                 {"SIGPROF", SIGPROF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path("status").c_str());
        ::unlink(path("coded").c_str());
        ::unlink(path("fifo").c_str());
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            const int fd = ::open(path("fifo").c_str(), O_WRONLY);
            const bytes block = pattern(100000);
            EXPECT_EQ(::write(fd, block.data(), block.size()), 100000);
            while (!stop) { // the source goes on, but nothing more comes for now
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::close(fd);
        });
        const std::string run = std::string(QVCODE) + " S " + path("fifo");
        // The shell's own word on a killed job ("Terminated") must not reach the screen.
        const std::string command = "exec 2>/dev/null; trap true INT; " + shell_quote(QVCODE) +
                                    " S " + shell_quote(path("fifo")) + " " +
                                    shell_quote(path("coded")) + " pw; echo $? > " +
                                    shell_quote(path("status")) + "; printf Z; sleep 600";
        tmux_pane pane(command);
        ASSERT_TRUE(pane.started());
        for (int i = 0; i < 500 && read_file(path("coded")).size() < 86 + 75000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(pane.capture().cursor_visible()) << "hidden while the run goes on";
        if (c.signal_number == 0) {
            pane.send_keys("C-c");
        } else {
            signal_program(pid_of(run), c.signal_number);
        }
        EXPECT_TRUE(wait_for_file(path("status"), std::chrono::seconds(20)));
        stop = true;
        writer.join();
        int status = 0;
        std::ifstream(path("status")) >> status;
        EXPECT_EQ(status, 128 + (c.signal_number == 0 ? SIGINT : c.signal_number));

        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const vt::terminal term = pane.capture();
        EXPECT_TRUE(term.cursor_visible());
        EXPECT_EQ(term.cursor_row(), 24);
        EXPECT_EQ(term.at(24, 1), (vt::glyph_cell{U'Z', 7, 0, false})) << "colours reset";
        EXPECT_EQ(term.at(16, 32).glyph, U'A') << "the transform box was drawn before";
        EXPECT_GE(read_file(path("coded")).size(), 86U + 75000U) << "what was written stays";
    }
}

// Feeds a FIFO from a thread: `first` bytes at once, then nothing until
// release(), when the source ends.
class fifo_feeder {
  public:
    fifo_feeder(const std::string& fifo, std::size_t first) : fifo_(fifo) {
        ::unlink(fifo.c_str());
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        thread_ = std::thread([this, fifo, first] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            const std::vector<std::uint8_t> block(first, 'q');
            EXPECT_EQ(::write(fd, block.data(), block.size()), static_cast<ssize_t>(first));
            while (!released_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::close(fd);
        });
    }
    ~fifo_feeder() { release(); }
    void release() {
        released_ = true;
        if (thread_.joinable()) {
            // A reader of our own, so a writer still waiting to open (the
            // program never started) goes on and the join cannot hang.
            const int unblock = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
            thread_.join();
            if (unblock >= 0) {
                ::close(unblock);
            }
        }
    }

  private:
    std::string fifo_;
    std::atomic<bool> released_{false};
    std::thread thread_;
};

const vt::glyph_cell* find_glyph(const vt::terminal& term, char32_t glyph) {
    for (int row = 1; row <= term.rows(); ++row) {
        for (int column = 1; column <= term.columns(); ++column) {
            if (term.at(row, column).glyph == glyph) {
                return &term.at(row, column);
            }
        }
    }
    return nullptr;
}

bool wait_until(const std::function<bool()>& holds) {
    for (int i = 0; i < 1000; ++i) {
        if (holds()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits for the run in `pane` to end with `expected` status (which it writes
// in `status_file`) and checks the
// final screen it leaves.
void expect_run_ends(const tmux_pane& pane, const std::string& status_file, int expected,
                     const text_screen& screen) {
    ASSERT_TRUE(wait_for_file(status_file, std::chrono::seconds(20)));
    int status = 0;
    std::ifstream(status_file) >> status;
    EXPECT_EQ(status, expected);
    wait_until([&] { return pane.capture().cursor_visible(); });
    expect_shows(pane.capture(), screen);
}

// Waits until the run in `pane` has coded its first blocks into `coded`
// with the cursor hidden, then types Ctrl-Z and waits for the shell to write
// `stopped`.
void stop_mid_run(const tmux_pane& pane, const std::string& coded, const std::string& stopped) {
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(wait_until([&] {
        std::error_code missing;
        const auto size = std::filesystem::file_size(coded, missing);
        return !missing && size >= 86 + 50000;
    }));
    ASSERT_TRUE(wait_until([&] { return !pane.capture().cursor_visible(); }));
    pane.send_keys("C-z");
    ASSERT_TRUE(wait_for_file(stopped, std::chrono::seconds(20)));
}

// Ctrl-Z gives the shell a usable terminal; fg draws the whole frame again,
// in its place, even after the shell has scrolled the terminal.
TEST_F(ProgramScreen, CtrlZRestoresTheTerminalAndFgDrawsTheFrameAfresh) {
    fifo_feeder feeder(path("fifo"), 60000);
    const std::string command =
        "set -m; " + shell_quote(QVCODE) + " S " + shell_quote(path("fifo")) + " " +
        shell_quote(path("coded")) + " pw; echo stopped > " + shell_quote(path("stopped")) +
        "; i=0; while [ $i -lt 30 ]; do echo shell line $i; i=$((i+1)); done; fg; echo $? > " +
        shell_quote(path("status")) + "; sleep 600";
    tmux_pane pane("exec bash --norc --noprofile -c " + shell_quote(command));
    ASSERT_NO_FATAL_FAILURE(stop_mid_run(pane, path("coded"), path("stopped")));

    // Stopped: the shell wrote its lines in the terminal's own colours with
    // the cursor shown, then fg brought the program back.
    expect_start(k_coder_title);
    mygrrou::status("Read", 12);
    mygrrou::status("Enciphered", 16);
    const text_screen running = active_screen();
    ASSERT_TRUE(wait_until([&] {
        const vt::terminal term = pane.capture();
        return vt::compare(term, running).empty() && !term.cursor_visible();
    })) << vt::compare(pane.capture(), running);

    feeder.release();
    expect_run_ends(pane, path("status"), 4, finished(k_coder_title, "Enciphered"));
}

// While stopped, what the shell prints shows in the terminal's own colours
// with the cursor shown.
TEST_F(ProgramScreen, CtrlZLeavesTheShellItsColoursAndCursor) {
    fifo_feeder feeder(path("fifo"), 60000);
    const std::string command = "set -m; " + shell_quote(QVCODE) + " X " +
                                shell_quote(path("fifo")) + " " + shell_quote(path("coded")) +
                                " pw; printf '#'; echo stopped > " + shell_quote(path("stopped")) +
                                "; sleep 600";
    tmux_pane pane("exec bash --norc --noprofile -c " + shell_quote(command));
    ASSERT_NO_FATAL_FAILURE(stop_mid_run(pane, path("coded"), path("stopped")));
    ASSERT_TRUE(wait_until([&] { return find_glyph(pane.capture(), U'#') != nullptr; }))
        << "the shell went on after the stop";
    const vt::terminal term = pane.capture();
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(*find_glyph(term, U'#'), (vt::glyph_cell{U'#', 7, 0, false}));
    // Only this test's run: other tests run the same program at the same time.
    signal_program(pid_of(std::string(QVCODE) + " X " + path("fifo")), SIGKILL);
}

// Whether the process's group has its terminal's foreground.
bool in_foreground(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), {}};
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) {
        return false;
    }
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state;
    long parent = 0, group = 0, session = 0, terminal = 0, foreground = 0;
    fields >> state >> parent >> group >> session >> terminal >> foreground;
    return group > 0 && foreground == group;
}

// A stop that lands while a frame is being written (the terminal takes no
// output: flow control) drops the rest of that frame: after bg, nothing of
// it reaches the shell's screen, and fg draws the next frame whole.
TEST_F(ProgramScreen, StopDuringAFrameDropsItAndFgDrawsTheNextWhole) {
    const long write_call = write_call_number();
    if (write_call < 0) {
        GTEST_SKIP() << "this system does not show what a process waits in";
    }
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const auto wait_file = [&](const char* name) {
        return "while [ ! -e " + shell_quote(path(name)) + " ]; do sleep 0.02; done; ";
    };
    pty_session session("echo READY; " + wait_file("go") + shell_quote(QVCODE) + " X " +
                        shell_quote(path("fifo")) + " " + shell_quote(path("coded")) +
                        " pw; echo STOPPED; bg; echo BACKGROUND; " + wait_file("fg") +
                        "fg >/dev/null; echo STATUS $?; sleep 600");
    ASSERT_TRUE(session.started());
    ASSERT_NE(session.wait_for("READY"), std::string::npos);
    session.type("\x13"); // Ctrl-S: the terminal takes no more output
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    write_file(path("go"), {});
    int pid = -1;
    ASSERT_TRUE(wait_until([&] {
        // Anywhere in the command line: an emulator's own path may come first.
        const auto found =
            run_process({"/usr/bin/pgrep", "-f", std::string(QVCODE) + " X " + path("fifo")});
        pid = found.status == 0 ? std::stoi(found.out) : -1;
        return pid > 0 && writing_to_terminal(pid, write_call);
    })) << "the first frame waits for the terminal";
    session.type("\x1a"); // Ctrl-Z, which also lets output flow again

    const std::size_t stopped = session.wait_for("STOPPED");
    ASSERT_NE(stopped, std::string::npos);
    ASSERT_NE(session.wait_for("BACKGROUND", stopped), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string behind = session.output().substr(stopped);
    EXPECT_EQ(behind.find('\x1b'), std::string::npos)
        << "the rest of the frame went to the shell's screen: " << behind;

    // fg continues no job that runs: the program finds itself in the
    // foreground at its next frame, once the source has more.
    write_file(path("fg"), {});
    ASSERT_TRUE(wait_until([&] { return in_foreground(pid); }));
    const int writer = ::open(path("fifo").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const bytes block = pattern(1000);
    EXPECT_EQ(::write(writer, block.data(), block.size()), 1000);
    ::close(writer);
    const std::size_t status = session.wait_for("STATUS", stopped);
    ASSERT_NE(status, std::string::npos);
    EXPECT_EQ(session.output().substr(status, 8), "STATUS 2");
    // From the fresh start of the screen that fg brought on to the end.
    const std::string after = session.output().substr(stopped, status - stopped);
    const std::size_t whole = after.rfind("\x1b[0m\x1b[H\x1b[2J");
    ASSERT_NE(whole, std::string::npos) << "fg drew the screen afresh";
    vt::terminal term(25, 80);
    term.feed(after.substr(whole));
    expect_shows(term, finished(k_coder_title, "Encrypted"));
}

// A file-size limit is the write failure it is, with its message and the
// terminal restored, not a death by SIGXFSZ.
TEST_F(ProgramScreen, FileSizeLimitIsAWriteFailureOnTheScreen) {
    write_file(path("src"), pattern(200000));
    const std::string command = "ulimit -f 100; " + shell_quote(QVCODE) + " S " +
                                shell_quote(path("src")) + " " + shell_quote(path("coded")) +
                                " pw; echo $? > " + shell_quote(path("status")) + "; sleep 600";
    tmux_pane pane(command);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(wait_for_file(path("status"), std::chrono::seconds(30)));
    int status = 0;
    std::ifstream(path("status")) >> status;
    EXPECT_EQ(status, 1);
    wait_until([&] { return pane.capture().cursor_visible(); });
    const vt::terminal term = pane.capture();
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.cursor_row(), 24);
    std::string error_line;
    for (int column = 22; column <= 57; ++column) {
        error_line += static_cast<char>(term.at(21, column).glyph);
    }
    EXPECT_EQ(error_line, "Error in writing to destination file");
}

// Standard error sent to a log from a terminal gets the failure's line; the
// terminal itself shows it on the error line only.
TEST_F(ProgramScreen, FailureLineReachesALogAsWellAsTheScreen) {
    write_file(path("src"), pattern(1000));
    ASSERT_EQ(qvcode({"S", path("src"), path("coded"), "pw"}).status, 4);
    int status = 0;
    const vt::terminal term =
        run_in_terminal("/bin/sh",
                        {"-c", shell_quote(QVDECODE) + " X " + shell_quote(path("coded")) + " " +
                                   shell_quote(path("out")) + " pw 2>>" + shell_quote(path("log"))},
                        status);
    EXPECT_EQ(status, 1);
    expect_shows(term, failed(k_decoder_title, "File not coded with 'Crypt'"));
    std::ifstream log(path("log"));
    const std::string logged((std::istreambuf_iterator<char>(log)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, "qvdecode: File not coded with 'Crypt'\n");
}

// The line of the system's reason goes to the log with the message; the
// screen, cell for cell, is the one any failure shows.
TEST_F(ProgramScreen, ReasonLineReachesTheLogAndLeavesTheScreenAlone) {
    int status = 0;
    const vt::terminal term =
        run_in_terminal("/bin/sh",
                        {"-c", "cd " + shell_quote(dir_.string()) + " && " + shell_quote(QVCODE) +
                                   " S missing out pw 2>>log"},
                        status);
    EXPECT_EQ(status, 1);
    expect_shows(term, failed(k_coder_title, "Error in opening source file"));
    std::ifstream log(path("log"));
    const std::string logged((std::istreambuf_iterator<char>(log)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, "qvcode: Error in opening source file\n"
                      "qvcode: missing: No such file or directory\n");
}

// NO_COLOR keeps the layout, the glyphs, the blink and the cursor, and draws
// every cell in the terminal's own colours.
TEST_F(ProgramScreen, NoColorDrawsInTheTerminalsOwnColours) {
    write_file(path("src"), pattern(1000));
    ASSERT_EQ(qvcode({"S", path("src"), path("coded"), "pw"}).status, 4);
    int status = 0;
    const vt::terminal term = run_in_terminal(
        "/usr/bin/env", {"NO_COLOR=1", QVDECODE, "S", path("coded"), path("out"), "PW"}, status);
    EXPECT_EQ(status, 1);
    text_screen plain = failed(k_decoder_title, "Password wrong");
    for (cell& c : plain.cells) {
        c.fg = 7;
        c.bg = 0;
    }
    expect_shows(term, plain);
    EXPECT_TRUE(term.at(21, 33).blink);
}

// On slow storage a read can take seconds: what the blocks before it drew is
// on the terminal while it waits, not held back for the next change.
TEST_F(ProgramScreen, ScreenKeepsUpWithSlowStorage) {
    if (run_process({"/bin/sh", "-c", "strace -qq -o /dev/null true"}).status != 0) {
        GTEST_SKIP() << "strace cannot trace here (tools/install-deps installs it)";
    }
    // Two or more reads of the source: the block loop moves many blocks at once.
    constexpr std::int64_t k_size = 8'000'000;
    write_file(path("src"), pattern(k_size));
    // The second read of the source takes three seconds, on whichever
    // thread reads it.
    const std::string command = "strace -f -qq -o /dev/null -P " + shell_quote(path("src")) +
                                " -e trace=read -e inject=read:delay_enter=3000000:when=2 " +
                                shell_quote(QVCODE) + " X " + shell_quote(path("src")) + " " +
                                shell_quote(path("coded")) + " pw; echo $? > " +
                                shell_quote(path("status")) + "; sleep 600";
    tmux_pane pane(command);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(wait_until([&] { return read_file(path("coded")).size() >= 86 + 1000000; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(wait_for_file(path("status"), std::chrono::seconds(0))) << "still reading";
    // The bars show what was written before the slow read, and no less.
    const std::uint64_t written = read_file(path("coded")).size() - 86;
    ASSERT_LT(written, static_cast<std::uint64_t>(k_size));
    expect_start(k_coder_title);
    mygrrou::status("Read", 12);
    mygrrou::putstatus(written, k_size, 14);
    mygrrou::status("Encrypted", 16);
    mygrrou::putstatus(written, k_size, 18);
    EXPECT_EQ(vt::compare(pane.capture(), active_screen()), "");
    ASSERT_TRUE(wait_for_file(path("status"), std::chrono::seconds(20)));
}

// A job in the background leaves the terminal to the shell; fg brings the
// screen back whole.
TEST_F(ProgramScreen, BackgroundJobDrawsNothingUntilFg) {
    fifo_feeder feeder(path("fifo"), 60000);
    const std::string command = "set -m; " + shell_quote(QVCODE) + " X " +
                                shell_quote(path("fifo")) + " " + shell_quote(path("coded")) +
                                " pw & while [ ! -e " + shell_quote(path("go")) +
                                " ]; do sleep 0.05; done; echo '#'; fg; echo $? > " +
                                shell_quote(path("status")) + "; sleep 600";
    tmux_pane pane("exec bash --norc --noprofile -c " + shell_quote(command));
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(wait_until([&] { return read_file(path("coded")).size() >= 86 + 50000; }));
    write_file(path("go"), {});
    ASSERT_TRUE(wait_until([&] { return find_glyph(pane.capture(), U'#') != nullptr; }));
    const vt::terminal behind = pane.capture();
    EXPECT_TRUE(behind.cursor_visible());
    EXPECT_EQ(find_glyph(behind, U'\x2554'), nullptr) << "no frame drawn from the background";

    // fg sends no signal to a job that runs: the program finds itself in the
    // foreground at its next frame, here the source's end, and sends it whole.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    feeder.release();
    expect_run_ends(pane, path("status"), 2, finished(k_coder_title, "Encrypted"));
}

// A program stopped while it waits for a FIFO's other end shows its screen
// again as soon as fg brings it back, still waiting.
TEST_F(ProgramScreen, FgWhileWaitingForAFifoDrawsTheScreen) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string command = "set -m; " + shell_quote(QVCODE) + " X " +
                                shell_quote(path("fifo")) + " " + shell_quote(path("coded")) +
                                " pw; i=0; while [ $i -lt 30 ]; do echo line $i; i=$((i+1)); " +
                                "done; while [ ! -e " + shell_quote(path("go")) +
                                " ]; do sleep 0.05; done; fg; sleep 600";
    tmux_pane pane("exec bash --norc --noprofile -c " + shell_quote(command));
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(wait_until([&] { return !pane.capture().cursor_visible(); }));
    pane.send_keys("C-z");
    ASSERT_TRUE(wait_until([&] { return find_glyph(pane.capture(), U'9') != nullptr; }));
    EXPECT_TRUE(pane.capture().cursor_visible());
    write_file(path("go"), {});
    expect_start(k_coder_title);
    const text_screen waiting = active_screen();
    EXPECT_TRUE(wait_until([&] {
        const vt::terminal term = pane.capture();
        return vt::compare(term, waiting).empty() && !term.cursor_visible();
    })) << vt::compare(pane.capture(), waiting);
    const int writer = ::open(path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
        ::close(writer); // lets the program go on to its end
    }
}

TEST_F(ProgramScreen, CtrlCWhileTheSecondThreadRunsRestoresTheTerminal) {
    // Regular files on both sides, so on more than one CPU a second thread
    // codes every other chunk; zeros without data blocks take long to code
    // and no time to make.
    { std::ofstream(path("src")).flush(); }
    std::filesystem::resize_file(path("src"), std::uintmax_t{2} << 30);
    const std::string command = "exec 2>/dev/null; trap true INT; " + shell_quote(QVCODE) + " X " +
                                shell_quote(path("src")) + " " + shell_quote(path("coded")) +
                                " pw; echo $? > " + shell_quote(path("status")) +
                                "; printf Z; sleep 600";
    tmux_pane pane(command);
    ASSERT_TRUE(pane.started());
    const auto written = [&] { return size_now(path("coded")); };
    for (int i = 0; i < 5000 && written() < 1'000'000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pane.send_keys("C-c");
    EXPECT_TRUE(wait_for_file(path("status"), std::chrono::seconds(20)));
    int status = 0;
    std::ifstream(path("status")) >> status;
    EXPECT_EQ(status, 128 + SIGINT);

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const vt::terminal term = pane.capture();
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.cursor_row(), 24);
    EXPECT_EQ(term.at(24, 1), (vt::glyph_cell{U'Z', 7, 0, false})) << "colours reset";
    EXPECT_EQ(term.at(1, 1).glyph, U'\u2554') << "the frame was drawn before";
    EXPECT_EQ(term.unknown_bytes(), 0);
}

} // namespace
