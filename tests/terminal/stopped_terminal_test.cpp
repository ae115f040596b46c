// A terminal that takes no output (Ctrl-S) while a signal ends the run: the
// program ends as the signal would, at once, and gives back the blocks it
// reserved ahead of its writes.
#include "program_fixture.h"
#include "pty_session.h"
#include "tmux_pane.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

class StoppedTerminal : public ProgramTest {};

bool wait_until(const std::function<bool()>& holds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (holds()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(StoppedTerminal, EndingSignalEndsTheRunAndGivesTheReservationBack) {
    const long write_call = write_call_number();
    if (write_call < 0) {
        GTEST_SKIP() << "this system does not show what a process waits in";
    }
    // A source of zeros without data blocks: long to code, quick to make.
    const std::uint64_t size = std::uint64_t{2} << 30;
    // The file system's own few blocks past the end; never the window the
    // run reserved ahead of its writes.
    const std::uint64_t own_blocks = 65536;
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        ::unlink(path("src").c_str());
        ::unlink(path("coded").c_str());
        { std::ofstream(path("src")).flush(); }
        fs::resize_file(path("src"), size);
        // The program itself on the terminal, in its foreground.
        pty_session session("exec " + shell_quote(QVCODE) + " X " + shell_quote(path("src")) + " " +
                            shell_quote(path("coded")) + " pw");
        ASSERT_TRUE(session.started());
        const auto written = [&] { return size_now(path("coded")); };
        ASSERT_TRUE(wait_until([&] { return written() >= 1'000'000; }));
        session.type("\x13"); // Ctrl-S: the terminal takes no more output
        ASSERT_TRUE(wait_until([&] { return writing_to_terminal(session.pid(), write_call); }))
            << "a frame waits for the terminal";

        ::kill(session.pid(), signal_number);
        // Generous: a run that waits for the terminal never ends by itself.
        const std::optional<int> status = session.wait_for_end(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << "the run still waits for the terminal";
        EXPECT_TRUE(WIFSIGNALED(*status));
        EXPECT_EQ(WTERMSIG(*status), signal_number);
        struct stat st {};
        ASSERT_EQ(::stat(path("coded").c_str(), &st), 0);
        EXPECT_GE(static_cast<std::uint64_t>(st.st_size), 1'000'000U);
        EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512,
                  static_cast<std::uint64_t>(st.st_size) + own_blocks);
    }
}

} // namespace
