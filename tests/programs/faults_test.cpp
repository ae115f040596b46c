// Faults in the middle of a file, made real: a file whose length promises
// more than it holds, a file-size limit that stops a write part way, and a
// read that fails once the run is under way (fiu-run and fiu-ctrl make the
// system call fail without changing the programs).
#include "program_fixture.h"
#include "run/block_loop.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A sysfs attribute: its length says 4096, its content is shorter.
std::string file_shorter_than_its_length() {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(
             "/sys/kernel", fs::directory_options::skip_permission_denied, ec)) {
        std::error_code size_ec;
        if (!entry.is_regular_file(size_ec) || entry.file_size(size_ec) != 4096) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(in), {}};
        if (in.good() || in.eof()) {
            if (!content.empty() && content.size() < 4096) {
                return entry.path();
            }
        }
    }
    return {};
}

class Faults : public CpuSetTest {
  protected:
    // fiu-run makes a system call fail inside an unchanged program.
    static void require_fiu() {
        ASSERT_TRUE(fs::exists("/usr/bin/fiu-run") && fs::exists("/usr/bin/fiu-ctrl"))
            << "fiu-utils is missing: tools/install-deps installs it";
    }
    // Starts `argv` with its destination the FIFO `fifo`, opens the FIFO and
    // waits until the program is stuck writing into it (the FIFO is full).
    int start_stuck_on_fifo(const std::vector<std::string>& argv, const std::string& fifo,
                            int& reader) {
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int pid = spawn_process(command(argv), "/dev/null", path("err"));
        // Opened without waiting for the writer, so a program that never
        // starts fails the test rather than hanging it.
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(reader, 0);
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
        // Full means stuck: wait until the FIFO holds nearly its 64 KiB.
        int queued = 0;
        for (int i = 0; i < 2000 && queued < 60000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::ioctl(reader, FIONREAD, &queued);
        }
        EXPECT_GE(queued, 60000) << "the program never filled the FIFO";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return pid;
    }
    // Starts `argv` with its source the FIFO `fifo`, feeds it 60000 bytes and
    // waits until the first two blocks are in `destination`; returns the pid,
    // and in `writer` the FIFO's still open write end.
    int start_fed_from_fifo(const std::vector<std::string>& argv, const std::string& fifo,
                            const std::string& destination, int& writer) {
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int pid = spawn_process(command(argv), "/dev/null", path("err"));
        // Without a reader this open fails at once; it is retried for a while
        // rather than waited on, for a program that never starts.
        writer = -1;
        for (int i = 0; i < 1000 && writer < 0; ++i) {
            writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_GE(writer, 0) << "the program never opened its source";
        ::fcntl(writer, F_SETFL, ::fcntl(writer, F_GETFL) & ~O_NONBLOCK);
        const bytes data = pattern(60000);
        EXPECT_EQ(::write(writer, data.data(), data.size()), 60000);
        for (int i = 0; i < 500 && read_file(destination).size() < 86 + 50000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return pid;
    }
    static std::size_t drain(int reader) {
        std::size_t drained = 0;
        char buffer[65536];
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
            drained += static_cast<std::size_t>(got);
        }
        ::close(reader);
        return drained;
    }
    std::string err() {
        std::ifstream in(path("err"));
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_P(Faults, SourceEndingBeforeItsLengthIsAReadFailure) {
    const std::string source = file_shorter_than_its_length();
    ASSERT_FALSE(source.empty()) << "no such file under /sys/kernel";
    const auto r = qvcode({"S", source, path("coded"), "pw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvcode: Error in reading source file\n");
    std::ifstream in(source, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(read_file(path("coded")).size(), 86 + content.size()) << "what was read is kept";
}

TEST_P(Faults, WriteFailingPartWayKeepsWhatWasWritten) {
    // Several chunks, the last one short.
    constexpr std::size_t k_size = 5'000'000;
    write_file(path("src"), pattern(k_size));
    ASSERT_EQ(qvcode({"X", path("src"), path("coded"), "pw"}).status, 2);
    // In the first chunk, and in the second (the second thread's, where
    // there is one) while the third is read.
    for (const int limit : {86 + 60000, 3'000'000}) {
        for (const bool coder : {true, false}) {
            SCOPED_TRACE(std::string(coder ? "qvcode " : "qvdecode ") + std::to_string(limit));
            // Past the limit a write stores what fits, then fails; the limit's
            // signal must not end the program without its message.
            const std::string program = coder ? QVCODE : QVDECODE;
            const std::string from = coder ? path("src") : path("coded");
            const auto r = run_process(command({"/bin/sh", "-c",
                                                "ulimit -f " + std::to_string(limit / 512 + 1) +
                                                    "; exec \"$0\" X \"$1\" \"$2\" pw",
                                                program, from, path("out")}));
            EXPECT_EQ(r.status, 1);
            const std::string name = coder ? "qvcode" : "qvdecode";
            EXPECT_EQ(r.err, name + ": Error in writing to destination file\n" + name + ": " +
                                 path("out") + ": File too large\n");
            const bytes written = read_file(path("out"));
            EXPECT_EQ(written.size(), static_cast<std::size_t>((limit / 512 + 1) * 512));
            const bytes all = read_file(coder ? path("coded") : path("src"));
            EXPECT_EQ(written, bytes(all.begin(), all.begin() + static_cast<long>(written.size())));
            // The blocks reserved for the whole file are given back past its end.
            struct stat st {};
            ASSERT_EQ(::stat(path("out").c_str(), &st), 0);
            const auto rounded = (st.st_size + st.st_blksize - 1) / st.st_blksize * st.st_blksize;
            EXPECT_LE(st.st_blocks * 512, rounded);
        }
    }
}

TEST_P(Faults, ReadFailingPartWayKeepsTheBlocksBefore) {
    ASSERT_NO_FATAL_FAILURE(require_fiu());
    write_file(path("plain"), pattern(3000000)); // several chunks
    ASSERT_EQ(qvcode({"X", path("plain"), path("coded"), "pw"}).status, 2);
    for (const bool coder : {true, false}) {
        SCOPED_TRACE(coder ? "qvcode" : "qvdecode");
        ::unlink(path("fifo").c_str());
        // The program stops in a write into the full FIFO, the read failure
        // is switched on, then the program's next read fails.
        int reader = -1;
        const int pid = start_stuck_on_fifo(
            {"/usr/bin/fiu-run", "-x", "-f", path("fiu"), coder ? QVCODE : QVDECODE, "X",
             coder ? path("plain") : path("coded"), path("fifo"), "pw"},
            path("fifo"), reader);
        ASSERT_GT(pid, 0);
        const auto ctrl =
            run_process({"/usr/bin/fiu-ctrl", "-f", path("fiu"), "-c",
                         "enable name=posix/io/rw/read,failinfo=5", std::to_string(pid)});
        EXPECT_EQ(ctrl.status, 0) << ctrl.err;
        // failinfo 5: the read fails with EIO. Whole blocks read before the
        // failing read are all written, none after.
        const std::size_t header = coder ? 86 : 0;
        const std::size_t drained = drain(reader);
        EXPECT_GT(drained, header);
        EXPECT_LT(drained, header + 3000000U);
        EXPECT_EQ((drained - header) % 25000, 0U);
        EXPECT_EQ(wait_process(pid), 1);
        const std::string name = coder ? "qvcode" : "qvdecode";
        EXPECT_EQ(err(), name + ": Error in reading source file\n" + name + ": " +
                             (coder ? path("plain") : path("coded")) + ": Input/output error\n");
    }
}

TEST_P(Faults, DecoderHeaderReadFailingLeavesNoDestination) {
    ASSERT_NO_FATAL_FAILURE(require_fiu());
    write_file(path("plain"), pattern(1000));
    for (const char* option : {"X", "S", "F"}) {
        SCOPED_TRACE(option);
        ASSERT_NE(qvcode({option, path("plain"), path("coded"), "pw"}).status, 1);
        const auto r = run_process(
            command({"/usr/bin/fiu-run", "-x", "-c", "enable name=posix/io/rw/read,failinfo=5",
                     QVDECODE, option, path("coded"), path("out"), "pw"}));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  std::string(option[0] == 'F' ? "qvdecode: Error in rading source file\n"
                                               : "qvdecode: Error in reading source file\n") +
                      "qvdecode: " + path("coded") + ": Input/output error\n");
        EXPECT_FALSE(exists(path("out")));
    }
}

TEST_P(Faults, FullDiskKeepsWhatFitAndHoldsNothingPastIt) {
    // A file system of 3 MiB of its own, in a mount namespace: the run fills
    // it in its second chunk, and its 32 MiB reservation cannot be had.
    constexpr std::size_t k_size = 6'000'000;
    write_file(path("src"), pattern(k_size));
    ASSERT_EQ(qvcode({"X", path("src"), path("coded"), "pw"}).status, 2);
    std::filesystem::create_directory(path("disk"));
    const std::string script =
        "mount -t tmpfs -o size=3m tmpfs \"$1\" || exit 99\n"
        "\"$0\" X \"$2\" \"$1/out\" pw 2> \"$3/err\"; echo $? > \"$3/status\"\n"
        "stat -c '%s %b' \"$1/out\" > \"$3/size\"; cp \"$1/out\" \"$3/out\"\n";
    const auto r = run_process(command({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script, QVCODE,
                                        path("disk"), path("src"), path("")}));
    if (r.status == 99 || !exists(path("status"))) {
        GTEST_SKIP() << "no file system of its own to be had here (unshare -rm)";
    }
    int status = 0;
    std::ifstream(path("status")) >> status;
    EXPECT_EQ(status, 1);
    const bytes err = read_file(path("err"));
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "qvcode: Error in writing to destination file\nqvcode: " + path("disk") +
                  "/out: No space left on device\n");
    const bytes written = read_file(path("out"));
    EXPECT_GT(written.size(), 86U + 2'000'000U) << "full in the second chunk";
    EXPECT_LE(written.size(), std::size_t{3} << 20);
    const bytes all = read_file(path("coded"));
    EXPECT_TRUE(written == bytes(all.begin(), all.begin() + static_cast<long>(written.size())));
    std::uint64_t size = 0;
    std::uint64_t blocks = 0;
    std::ifstream(path("size")) >> size >> blocks;
    EXPECT_EQ(size, written.size());
    EXPECT_LE(blocks * 512, (size + 4095) / 4096 * 4096) << "blocks held past the end";
}

TEST_P(Faults, WriteFailingPartWayEndsWithStatus1) {
    ASSERT_NO_FATAL_FAILURE(require_fiu());
    write_file(path("src"), pattern(3000000)); // several chunks
    int reader = -1;
    const int pid = start_stuck_on_fifo(
        {"/usr/bin/fiu-run", "-x", "-f", path("fiu"), QVCODE, "S", path("src"), path("fifo"), "pw"},
        path("fifo"), reader);
    ASSERT_GT(pid, 0);
    // Every write fails from now on, the one of the message included.
    EXPECT_EQ(run_process({"/usr/bin/fiu-ctrl", "-f", path("fiu"), "-c",
                           "enable name=posix/io/rw/write", std::to_string(pid)})
                  .status,
              0);
    const std::size_t drained = drain(reader);
    EXPECT_GT(drained, 86U);
    EXPECT_LT(drained, 86U + 3000000U);
    EXPECT_EQ(wait_process(pid), 1);
}

TEST_P(Faults, SourceGrowingWhileReadIsCodedAsLongAsItWasAtTheStart) {
    const bytes first = pattern(100000);
    write_file(path("src"), first);
    int reader = -1;
    const int pid =
        start_stuck_on_fifo({QVCODE, "X", path("src"), path("fifo"), "pw"}, path("fifo"), reader);
    ASSERT_GT(pid, 0);
    {
        std::ofstream grow(path("src"), std::ios::binary | std::ios::app);
        grow << std::string(50000, 'g');
    }
    EXPECT_EQ(drain(reader), 86U + first.size());
    EXPECT_EQ(wait_process(pid), 2);
    EXPECT_EQ(err(), "");
}

TEST_P(Faults, DestinationFolderRemovedDuringTheRunIsAWriteFailure) {
    write_file(path("src"), pattern(300000));
    fs::create_directory(path("folder"));
    int writer = -1;
    const int pid = start_fed_from_fifo({QVCODE, "X", path("fifo"), path("folder/out"), "pw"},
                                        path("fifo"), path("folder/out"), writer);
    ASSERT_GT(pid, 0);
    fs::remove_all(path("folder"));
    ::close(writer);
    EXPECT_EQ(wait_process(pid), 1);
    EXPECT_EQ(err(), "qvcode: Error in writing to destination file\n");
    EXPECT_EQ(read_file(path("src")), pattern(300000)) << "the source is untouched";
}

TEST_P(Faults, SigtermMidRunKeepsWhatWasWritten) {
    write_file(path("coded"), {'o', 'l', 'd'});
    int writer = -1;
    const int pid = start_fed_from_fifo({QVCODE, "S", path("fifo"), path("coded"), "pw"},
                                        path("fifo"), path("coded"), writer);
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(wait_process(pid), 128 + SIGTERM);
    ::close(writer);
    EXPECT_EQ(read_file(path("coded")).size(), 86U + 50000U);
    EXPECT_EQ(err(), "") << "nothing drawn or printed without a terminal";
}

// A sanitizer's runtime takes a crash over, with its report and status.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_CRASHES_TAKEN_OVER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_CRASHES_TAKEN_OVER 1
#endif
#ifdef QV_CRASHES_TAKEN_OVER
constexpr bool k_crashes_taken_over = true;
#else
constexpr bool k_crashes_taken_over = false;
#endif

TEST_P(Faults, SignalsWhileRegularFilesAreCodedEndTheRunAndKeepWhatWasWritten) {
    // A source of zeros without data blocks: long to code, quick to make.
    const std::size_t size = std::size_t{2} << 30;
    struct signal_case {
        int signal_number;
        // What may stay reserved past the file's end: the file system's own
        // few blocks once the signal gave the rest back; the window ahead of
        // the writes after SIGKILL, which nothing can catch.
        std::uint64_t held_past_the_end;
    };
    const std::uint64_t own_blocks = 65536;
    const signal_case cases[] = {
        {SIGINT, own_blocks},
        {SIGTERM, own_blocks},
        {SIGUSR1, own_blocks},
        {SIGUSR2, own_blocks},
        {SIGALRM, own_blocks},
        {SIGVTALRM, own_blocks},
        {SIGSEGV, own_blocks}, // sent, as a crash of the program would come
        {SIGKILL, qvrun::k_reservation_window + own_blocks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal_number));
        if (c.signal_number == SIGSEGV && k_crashes_taken_over) {
            continue;
        }
        ::unlink(path("src").c_str());
        ::unlink(path("coded").c_str());
        { std::ofstream(path("src")).flush(); }
        fs::resize_file(path("src"), size);
        // No core file from the signals that would leave one.
        const int pid =
            spawn_process(command({"/bin/sh", "-c", "ulimit -c 0; exec \"$0\" X \"$1\" \"$2\" pw",
                                   QVCODE, path("src"), path("coded")}),
                          "/dev/null", path("err"));
        ASSERT_GT(pid, 0);
        const auto written = [&] { return size_now(path("coded")); };
        for (int i = 0; i < 5000 && written() < 1'000'000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(pid, c.signal_number);
        EXPECT_EQ(wait_process(pid), 128 + c.signal_number);
        // Nothing of the program's; an emulator (qemu-user) may say how it ended.
        const std::string said = err();
        EXPECT_TRUE(said.empty() || said.starts_with("qemu: uncaught target signal")) << said;
        const bytes coded = read_file(path("coded"));
        ASSERT_GE(coded.size(), 1'000'000U);
        EXPECT_LT(coded.size(), 86 + size) << "the run ended before the source did";
        EXPECT_EQ(std::count(coded.begin() + 86, coded.end(), coded[86]),
                  static_cast<long>(coded.size() - 86))
            << "Crypt codes every zero alike";
        // Never the 2 GiB of the whole length.
        struct stat st {};
        ASSERT_EQ(::stat(path("coded").c_str(), &st), 0);
        EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512,
                  static_cast<std::uint64_t>(st.st_size) + c.held_past_the_end);
    }
}

// The CPU time a process and all its threads have used, in clock ticks.
long cpu_ticks(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), {}};
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skipped;
    for (int field = 3; field < 14; ++field) {
        fields >> skipped;
    }
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return user + system;
}

TEST_P(Faults, SignalDuringASlowWriteWaitsForItAsleep) {
    if (run_process({"/bin/sh", "-c", "strace -qq -o /dev/null true"}).status != 0) {
        GTEST_SKIP() << "strace cannot trace here (tools/install-deps installs it)";
    }
    write_file(path("src"), pattern(9'000'000));
    ASSERT_EQ(qvcode({"X", path("src"), path("whole"), "pw"}).status, 2);
    // A later write of the destination takes three seconds, as on slow
    // storage; a signal comes while it waits, and the run ends once it is done.
    const std::string script = "exec strace -f -qq -o /dev/null -P \"$3\" -e trace=write"
                               " -e inject=write:delay_enter=3000000:when=3"
                               " /bin/sh -c 'echo $$ > \"$3\"; exec \"$0\" X \"$1\" \"$2\" pw' "
                               "\"$0\" \"$1\" \"$2\" \"$4\"";
    const int pid = spawn_process(command({"/bin/sh", "-c", script, QVCODE, path("src"),
                                           path("coded"), path("coded"), path("pid")}),
                                  "/dev/null", path("err"));
    ASSERT_GT(pid, 0);
    const auto written = [&] { return size_now(path("coded")); };
    // The delayed write has begun when the file stops growing.
    std::uintmax_t last = 0;
    for (int still = 0, i = 0; i < 400 && still < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto now = written();
        still = now > 0 && now == last ? still + 1 : 0;
        last = now;
    }
    int program = 0;
    std::ifstream(path("pid")) >> program;
    ASSERT_GT(program, 0);
    ASSERT_LT(last, 86U + 9'000'000U) << "no write was slow";
    ::kill(program, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = cpu_ticks(program);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long used = cpu_ticks(program) - before;
    EXPECT_LT(used, ::sysconf(_SC_CLK_TCK) / 4) << "the signal's cleanup spun while it waited";
    EXPECT_EQ(wait_process(pid), 128 + SIGINT);
    // What the slow write brought is kept, and all before it, in order.
    const bytes coded = read_file(path("coded"));
    const bytes whole = read_file(path("whole"));
    EXPECT_GT(coded.size(), last);
    ASSERT_LE(coded.size(), whole.size());
    EXPECT_TRUE(std::equal(coded.begin(), coded.end(), whole.begin()));
}

INSTANTIATE_TEST_SUITE_P(CpuSets, Faults, ::testing::Bool(), cpu_set_name);

} // namespace
