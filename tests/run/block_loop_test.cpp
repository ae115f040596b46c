// The block loop both programs share, in-process: its bars, its boxes and how
// it ends when the source does not hold what was expected.
#include "run/block_loop.h"
#include "screen/textscreen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvrun {

// For the tests' messages: what failed, on which file, and the system's code.
void PrintTo(const failed_step& f, std::ostream* out) {
    *out << '"' << f.message << "\" on file " << static_cast<int>(f.file) << ", error " << f.error;
}

} // namespace qvrun

namespace {

using bytes = std::vector<std::uint8_t>;

class BlockLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        screen::reset_screen();
        codec::k_crypt.prepare_key(1, key_); // XOR with 1
        ASSERT_EQ(::pipe(out_), 0);
    }
    void TearDown() override {
        ::close(out_[0]);
        if (out_[1] >= 0) {
            ::close(out_[1]);
        }
    }
    // A source holding `n` bytes, as a temporary file or as a pipe.
    int source(std::size_t n, bool as_pipe) {
        const bytes data(n, 0x40);
        if (as_pipe) {
            int p[2];
            EXPECT_EQ(::pipe(p), 0);
            EXPECT_EQ(::write(p[1], data.data(), n), static_cast<ssize_t>(n));
            ::close(p[1]);
            return p[0];
        }
        char name[] = "/tmp/qv-loop-XXXXXX";
        const int fd = ::mkstemp(name);
        ::unlink(name);
        EXPECT_EQ(::write(fd, data.data(), n), static_cast<ssize_t>(n));
        ::lseek(fd, 0, SEEK_SET);
        return fd;
    }
    std::size_t drained() {
        ::close(out_[1]);
        out_[1] = -1;
        std::size_t total = 0;
        char buffer[65536];
        for (ssize_t got; (got = ::read(out_[0], buffer, sizeof buffer)) > 0;) {
            total += static_cast<std::size_t>(got);
            first_byte_ = static_cast<std::uint8_t>(buffer[0]);
        }
        return total;
    }
    int bar_cells(int row) {
        int n = 0;
        for (int c = 15; c <= 64; ++c) {
            n += screen::active_screen().at(row, c).ch == 0xDB ? 1 : 0;
        }
        return n;
    }
    std::string title(int row) {
        std::string s;
        for (int c = 30; c <= 50; ++c) {
            s += static_cast<char>(screen::active_screen().at(row, c).ch);
        }
        return s;
    }

    codec::method_key key_;
    int out_[2] = {-1, -1};
    std::uint8_t first_byte_ = 0;
};

TEST_F(BlockLoop, KnownLengthFillsBothBarsAndTransformsEveryByte) {
    const int in = source(50001, false);
    EXPECT_EQ(qvrun::transfer_blocks(in, out_[1], 50001, key_, codec::k_crypt.coder_transform,
                                     "Encrypted"),
              std::nullopt);
    ::close(in);
    EXPECT_EQ(drained(), 50001U);
    EXPECT_EQ(first_byte_, 0x41);
    EXPECT_EQ(bar_cells(14), 50);
    EXPECT_EQ(bar_cells(18), 50);
    EXPECT_NE(title(16).find("Amount Encrypted"), std::string::npos);
}

TEST_F(BlockLoop, SourceShorterThanItsLengthIsAReadFailure) {
    const int in = source(30000, false);
    EXPECT_EQ(qvrun::transfer_blocks(in, out_[1], 60000, key_, codec::k_crypt.coder_transform,
                                     "Encrypted"),
              qvrun::k_reading_failed);
    ::close(in);
    EXPECT_EQ(drained(), 30000U) << "what was read before is written";
    EXPECT_EQ(bar_cells(14), 25);
}

TEST_F(BlockLoop, SourceLongerThanItsLengthStopsAtTheLength) {
    const int in = source(30000, false);
    EXPECT_EQ(qvrun::transfer_blocks(in, out_[1], 26000, key_, codec::k_crypt.coder_transform,
                                     "Encrypted"),
              std::nullopt);
    ::close(in);
    EXPECT_EQ(drained(), 26000U);
    EXPECT_EQ(bar_cells(14), 50) << "the bar never passes the box";
}

TEST_F(BlockLoop, PipeIsReadToItsEndAndItsBarsFillAtTheEnd) {
    const int in = source(60000, true);
    EXPECT_EQ(qvrun::transfer_blocks(in, out_[1], std::nullopt, key_,
                                     codec::k_crypt.coder_transform, "Encrypted"),
              std::nullopt);
    ::close(in);
    EXPECT_EQ(drained(), 60000U);
    EXPECT_EQ(bar_cells(14), 50);
    EXPECT_EQ(bar_cells(18), 50);
}

TEST_F(BlockLoop, EmptySourceDrawsOnlyTheReadBox) {
    for (const bool as_pipe : {false, true}) {
        screen::reset_screen();
        const int in = source(0, as_pipe);
        const auto length = as_pipe ? std::nullopt : std::optional<std::uint64_t>(0);
        EXPECT_EQ(qvrun::transfer_blocks(in, out_[1], length, key_, codec::k_crypt.coder_transform,
                                         "Encrypted"),
                  std::nullopt);
        ::close(in);
        EXPECT_NE(title(12).find("Amount Read"), std::string::npos);
        EXPECT_EQ(title(16), std::string(21, ' ')) << "no transform box";
        EXPECT_EQ(bar_cells(14), 0);
    }
}

// The same run on regular files twice: on every CPU, where two threads take
// turns on the chunks while the calling thread draws, and on one, where the
// loop does it all. All that can be seen must match, every screen the run
// passes through included.
std::vector<std::size_t> g_screens;

void record_screen(bool /*changed*/) {
    const screen::text_screen& screen = screen::active_screen();
    const std::string_view cells(reinterpret_cast<const char*>(screen.cells.data()),
                                 sizeof screen.cells);
    g_screens.push_back(std::hash<std::string_view>{}(cells) ^
                        static_cast<std::size_t>(screen.row * 100 + screen.column));
}

// Keeps the calling thread, and the threads it starts, to its first CPU.
class on_one_cpu {
  public:
    on_one_cpu() {
        EXPECT_EQ(::sched_getaffinity(0, sizeof saved_, &saved_), 0);
        std::size_t cpu = 0;
        while (!CPU_ISSET(cpu, &saved_)) {
            ++cpu;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        EXPECT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    }
    ~on_one_cpu() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
    on_one_cpu(const on_one_cpu&) = delete;
    on_one_cpu& operator=(const on_one_cpu&) = delete;

  private:
    cpu_set_t saved_{};
};

struct observed {
    qvrun::failure result;
    bytes written;
    std::vector<std::size_t> screens;
    bool holds_blocks_past_its_end = false;
};

class BlockLoopThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        codec::k_cipher.prepare_key(12345, key_);
        // Past a file-size limit a write fails with EFBIG, as in the programs.
        previous_xfsz_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    void TearDown() override {
        (void)std::signal(SIGXFSZ, previous_xfsz_);
        if (memory_ != nullptr) {
            ::munmap(memory_, readable_);
        }
    }
    static bytes pattern(std::size_t n) {
        bytes data(n);
        std::uint32_t x = 7;
        for (auto& b : data) {
            x = x * 1103515245U + 12345U;
            b = static_cast<std::uint8_t>(x >> 16);
        }
        return data;
    }
    static int temporary_file() {
        char name[] = "/tmp/qv-paths-XXXXXX";
        const int fd = ::mkstemp(name);
        ::unlink(name);
        return fd;
    }
    int file_source(std::size_t n) {
        const int fd = temporary_file();
        const bytes data = pattern(n);
        EXPECT_EQ(::write(fd, data.data(), n), static_cast<ssize_t>(n));
        return fd;
    }
    // A regular file whose reads fail part way: this process's memory through
    // /proc/self/mem, a mapping of `n` bytes (rounded up to whole pages)
    // followed by a page no longer mapped.
    int memory_source(std::size_t n) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        readable_ = (n + page - 1) / page * page;
        void* map = ::mmap(nullptr, readable_ + page, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(map, MAP_FAILED);
        memory_ = static_cast<std::uint8_t*>(map);
        const bytes data = pattern(readable_);
        std::copy(data.begin(), data.end(), memory_);
        ::munmap(memory_ + readable_, page);
        memory_start_ = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(memory_));
        return ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    }
    observed run(int source, std::uint64_t length, rlim_t size_limit) {
        ::lseek(source, memory_ != nullptr ? memory_start_ : 0, SEEK_SET);
        const int destination = temporary_file();
        screen::reset_screen();
        g_screens.clear();
        screen::set_change_hook(record_screen);
        rlimit previous{};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        if (size_limit != 0) {
            const rlimit limited{size_limit, previous.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limited);
        }
        observed seen;
        seen.result = qvrun::transfer_blocks(source, destination, length, key_,
                                             codec::k_cipher.coder_transform, "Enciphered");
        ::setrlimit(RLIMIT_FSIZE, &previous);
        screen::set_change_hook(nullptr);
        seen.screens = g_screens;
        struct stat st {};
        EXPECT_EQ(::fstat(destination, &st), 0);
        const auto whole_blocks = (st.st_size + st.st_blksize - 1) / st.st_blksize;
        seen.holds_blocks_past_its_end = st.st_blocks * 512 > whole_blocks * st.st_blksize;
        seen.written.resize(static_cast<std::size_t>(st.st_size));
        EXPECT_EQ(::pread(destination, seen.written.data(), seen.written.size(), 0), st.st_size);
        ::close(destination);
        return seen;
    }

    codec::method_key key_;
    void (*previous_xfsz_)(int) = SIG_DFL;
    std::uint8_t* memory_ = nullptr;
    std::size_t readable_ = 0;
    off_t memory_start_ = 0;
};

TEST_F(BlockLoopThreads, EveryOutcomeLooksTheSameWithAndWithoutTheSecondThread) {
    // Chunks of 2,000,000 bytes: the first, third... are the first worker's,
    // the second, fourth... the second worker's.
    struct path_case {
        const char* what;
        std::size_t file_size; // 0: a source whose reads fail after `readable` bytes
        std::size_t readable;
        std::uint64_t length;
        rlim_t size_limit; // 0: none
        qvrun::failure result;
        std::size_t written; // 0: what the source held
    };
    // A failure carries the system's reason through the thread: the read of
    // /proc/self/mem past the mapping fails with EIO, a write past the size
    // limit with EFBIG.
    const qvrun::failed_step read_failed(qvrun::k_reading_failed, qvrun::failed_file::source, EIO);
    const qvrun::failed_step write_failed(qvrun::k_writing_failed, qvrun::failed_file::destination,
                                          EFBIG);
    const qvrun::failure ended = qvrun::k_reading_failed;
    const path_case cases[] = {
        {"success, the last chunk the second thread's", 2'600'001, 0, 2'600'001, 0, {}, 0},
        {"success, the last chunk the first thread's", 4'600'001, 0, 4'600'001, 0, {}, 0},
        {"source ending in the first thread's chunk", 1'300'000, 0, 2'600'000, 0, ended, 0},
        {"source ending in the second thread's chunk", 3'000'000, 0, 5'000'000, 0, ended, 0},
        {"read failing in the second thread's chunk", 0, 2'100'000, 3'000'000, 0, read_failed, 0},
        {"read failing in the first thread's chunk", 0, 4'500'000, 5'000'000, 0, read_failed, 0},
        {"write failing in the first chunk", 2'600'001, 0, 2'600'001, 60'000, write_failed, 60'000},
        {"write failing in the second thread's chunk", 4'600'001, 0, 4'600'001, 2'500'000,
         write_failed, 2'500'000},
        {"write failing in the last part of a chunk's write", 4'600'001, 0, 4'600'001, 3'950'000,
         write_failed, 3'950'000},
        {"write failing in a later chunk of the first thread's", 6'600'001, 0, 6'600'001, 4'100'000,
         write_failed, 4'100'000},
        {"write failing before a read fails", 0, 2'100'000, 3'000'000, 1'500'000, write_failed,
         1'500'000},
        {"write failing in the chunk whose read fails", 0, 2'100'000, 3'000'000, 2'050'000,
         write_failed, 2'050'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int source = c.file_size == 0 ? memory_source(c.readable) : file_source(c.file_size);
        ASSERT_GE(source, 0);
        const std::size_t held = c.file_size == 0 ? readable_ : c.file_size;
        const observed threaded = run(source, c.length, c.size_limit);
        const observed alone = [&] {
            const on_one_cpu pinned;
            return run(source, c.length, c.size_limit);
        }();
        ::close(source);
        if (memory_ != nullptr) {
            ::munmap(memory_, readable_);
            memory_ = nullptr;
        }

        EXPECT_EQ(threaded.result, c.result);
        bytes expected = pattern(held);
        expected.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(c.written == 0 ? held : c.written, c.length)));
        for (std::size_t at = 0; at < expected.size(); at += codec::k_block_size) {
            const auto block = std::span(expected).subspan(
                at, std::min(codec::k_block_size, expected.size() - at));
            codec::k_cipher.coder_transform(key_, block, block);
        }
        EXPECT_TRUE(threaded.written == expected) << threaded.written.size() << " bytes written";
        EXPECT_FALSE(threaded.holds_blocks_past_its_end);
        EXPECT_FALSE(threaded.screens.empty());

        EXPECT_EQ(alone.result, threaded.result);
        EXPECT_TRUE(alone.written == threaded.written);
        EXPECT_TRUE(alone.screens == threaded.screens) << "the screens passed through differ";
        EXPECT_FALSE(alone.holds_blocks_past_its_end);
    }
}

} // namespace
