// Sources and destinations that are not regular files, and what a process
// list shows while a program runs.
#include "program_fixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Pipes : public ProgramTest {
  protected:
    // Writes `data` into the FIFO at `fifo` from a thread, as another program would.
    static std::thread feed_fifo(const std::string& fifo, const bytes& data) {
        return std::thread([fifo, data] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            std::size_t done = 0;
            while (fd >= 0 && done < data.size()) {
                const ssize_t put = ::write(fd, data.data() + done,
                                            std::min<std::size_t>(data.size() - done, 7000));
                if (put <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(put);
            }
            ::close(fd);
        });
    }
};

TEST_F(Pipes, FifoSourceIsReadToItsEndWithWholeBlocks) {
    // Short reads from the pipe must not move the Code method's block
    // boundaries, or the file would decode wrong.
    const bytes source = pattern(80001, 3);
    for (const char* option : {"X", "S", "F"}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
        std::thread writer = feed_fifo(path("fifo"), source);
        const int expected = option[0] == 'X' ? 2 : option[0] == 'S' ? 4 : 8;
        EXPECT_EQ(qvcode({option, path("fifo"), path("coded"), "pw"}).status, expected);
        writer.join();
        write_file(path("src"), source);
        EXPECT_EQ(qvcode({option, path("src"), path("from_file"), "pw"}).status, expected);
        EXPECT_EQ(read_file(path("coded")), read_file(path("from_file")));

        ::unlink(path("fifo").c_str());
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
        writer = feed_fifo(path("fifo"), read_file(path("coded")));
        EXPECT_EQ(qvdecode({option, path("fifo"), path("back"), "pw"}).status, expected);
        writer.join();
        EXPECT_EQ(read_file(path("back")), source);
        ::unlink(path("fifo").c_str());
    }
}

TEST_F(Pipes, CharacterDeviceSourceHasNoLengthAndIsReadToItsEnd) {
    const auto r = qvcode({"S", "/dev/null", path("coded"), "pw"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(read_file(path("coded")).size(), 86U);
}

TEST_F(Pipes, ClosedPipeAsDestinationIsAWriteFailure) {
    write_file(path("src"), pattern(200000));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]); // nobody will read
    const std::string destination = "/proc/self/fd/" + std::to_string(fds[1]);
    for (const char* option : {"X", "S"}) {
        const auto r = qvcode({option, path("src"), destination, "pw"});
        EXPECT_EQ(r.status, 1) << "not killed by SIGPIPE";
        EXPECT_EQ(r.err, "qvcode: Error in writing to destination file\nqvcode: " + destination +
                             ": Broken pipe\n");
    }
    ::close(fds[1]);
}

TEST_F(Pipes, PasswordIsGoneFromTheProcessListWhileItRuns) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string secret = "hunter2-very-secret";
    // The coder waits on the FIFO with no writer, long after it read the password.
    const int pid = spawn_process({QVCODE, "X", path("fifo"), path("coded"), secret}, "/dev/null");
    ASSERT_GT(pid, 0);
    std::string cmdline;
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        cmdline.assign(std::istreambuf_iterator<char>(in), {});
        if (cmdline.find(path("coded")) != std::string::npos &&
            cmdline.find(secret) == std::string::npos) {
            break;
        }
    }
    EXPECT_NE(cmdline.find(path("coded")), std::string::npos);
    EXPECT_EQ(cmdline.find(secret), std::string::npos);
    std::thread writer = feed_fifo(path("fifo"), pattern(10));
    EXPECT_EQ(wait_process(pid), 2);
    writer.join();
}

TEST_F(Pipes, DestinationThatHadNoNameToBeginWithIsNoFailure) {
    // A file already deleted, handed over by descriptor: it never had a name
    // to lose, so the run succeeds (only losing the name mid-run is a fault).
    write_file(path("src"), pattern(1000));
    const int fd = ::open(path("anonymous").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ::unlink(path("anonymous").c_str());
    const auto r = qvcode({"X", path("src"), "/proc/self/fd/" + std::to_string(fd), "pw"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), 1086);
    ::close(fd);
}

// /proc's files report a length of 0 and hold data all the same.
TEST_F(Pipes, FileReportingNoLengthIsReadToItsEnd) {
    std::ifstream in("/proc/version", std::ios::binary);
    const bytes version((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(version.empty());
    for (const auto& [option, status] : {std::pair{"X", 2}, std::pair{"S", 4}, std::pair{"F", 8}}) {
        SCOPED_TRACE(option);
        const auto coded = qvcode({option, "/proc/version", path("coded"), "pw"});
        EXPECT_EQ(coded.err, "");
        EXPECT_EQ(coded.status, status);
        EXPECT_EQ(read_file(path("coded")).size(), 86 + version.size());
        EXPECT_EQ(qvdecode({option, path("coded"), path("back"), "pw"}).status, status);
        EXPECT_EQ(read_file(path("back")), version);
    }
}

} // namespace
