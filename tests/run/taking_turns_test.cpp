// The second thread of the block loop leaves the signals the programs handle
// to the thread that started it, whose handlers restore the terminal; the
// workers never run far ahead of the screen; a waiting worker's timed sleep
// is projected only from a call that tells; where no thread is to be had,
// nor memory for the buffers, the calling thread does the whole pass.
#include "platform/process.h"
#include "run/block_loop.h"
#include "run/taking_turns.h"
#include "screen/textscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

#include <pthread.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<pid_t> g_calling_thread{0};
std::atomic<int> g_other_thread_blocks{0}; // -1: a block without all the signals blocked

const int k_handled[] = {SIGINT,  SIGTERM, SIGHUP,   SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU,   SIGCONT,
                         SIGXFSZ, SIGPIPE, SIGWINCH, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

bool blocks_every_handled_signal() {
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return std::all_of(std::begin(k_handled), std::end(k_handled),
                       [&](int s) { return ::sigismember(&mask, s) == 1; });
}

// Copies, and notes each block transformed on another thread than the caller's.
void noting_transform(const codec::method_key& /*key*/, std::span<const std::uint8_t> source,
                      std::span<std::uint8_t> destination) {
    std::copy(source.begin(), source.end(), destination.begin());
    if (::gettid() != g_calling_thread) {
        if (blocks_every_handled_signal() && g_other_thread_blocks >= 0) {
            ++g_other_thread_blocks;
        } else {
            g_other_thread_blocks = -1;
        }
    }
}

int temporary_file(std::size_t size) {
    char name[] = "/tmp/qv-turns-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    return fd;
}

// A waiting worker sleeps until the projected end: one projected from a call
// that tells little would keep it asleep long after the turn had come (a
// short last chunk once slept for seconds, and a process stopped mid-call
// slept as long again).
TEST(TakingTurns, WriteEndIsProjectedOnlyFromAFirstCallThatTells) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    struct projection {
        const char* what;
        std::chrono::steady_clock::duration took;
        std::size_t head;
        std::size_t size;
        bool failed;
        std::chrono::steady_clock::duration left; // after the first call
    };
    const projection cases[] = {
        {"two equal calls", microseconds(200), 1'000'000, 2'000'000, false, microseconds(200)},
        {"a smaller second call", microseconds(300), 1'500'000, 2'000'000, false,
         microseconds(100)},
        {"no first call", microseconds(0), 0, 800'000, false, microseconds(0)},
        {"a first call shorter than the rest", microseconds(20), 1, 1'000'001, false,
         microseconds(0)},
        {"a failed first call", microseconds(200), 1'000'000, 2'000'000, true, microseconds(0)},
        {"a stopped process", milliseconds(2000), 1'000'000, 2'000'000, false, microseconds(0)},
        {"storage that stalled", milliseconds(3), 1'000'000, 2'000'000, false, microseconds(0)},
    };
    const auto now = std::chrono::steady_clock::now();
    for (const projection& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qvrun::projected_write_end(now - c.took, now, c.head, c.size, c.failed) - now,
                  c.left);
    }
}

TEST(TakingTurns, SecondThreadBlocksTheSignalsTheCallerHandles) {
    if (platform::available_cpus() < 2) {
        GTEST_SKIP() << "one CPU: the loop starts no thread";
    }
    constexpr std::size_t k_size = 9'000'000; // five chunks
    const int source = temporary_file(k_size);
    const int destination = temporary_file(0);
    screen::reset_screen();
    codec::method_key key;
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &before);
    g_calling_thread = ::gettid();
    g_other_thread_blocks = 0;
    EXPECT_EQ(qvrun::transfer_blocks(source, destination, k_size, key, noting_transform, "Coded"),
              std::nullopt);
    EXPECT_GT(g_other_thread_blocks, 0) << "no block went through a second thread, or one went"
                                           " through it with a signal it should block open";
    EXPECT_FALSE(blocks_every_handled_signal()) << "the caller's mask is its own";
    sigset_t after;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &after);
    for (const int s : k_handled) {
        EXPECT_EQ(::sigismember(&after, s), ::sigismember(&before, s)) << s;
    }
    EXPECT_EQ(::lseek(destination, 0, SEEK_END), static_cast<off_t>(k_size));
    ::close(source);
    ::close(destination);
}

// A screen that falls behind, as a terminal that takes no output: the first
// change drawn once the destination holds anything waits, and notes how much
// the destination held meanwhile.
int g_watched_destination = -1;
off_t g_held_while_behind = -1;

void falling_behind(bool /*changed*/) {
    struct stat st {};
    if (g_held_while_behind >= 0 || ::fstat(g_watched_destination, &st) != 0 || st.st_size == 0) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::fstat(g_watched_destination, &st), 0);
    g_held_while_behind = st.st_size;
}

void copying_transform(const codec::method_key& /*key*/, std::span<const std::uint8_t> source,
                       std::span<std::uint8_t> destination) {
    std::copy(source.begin(), source.end(), destination.begin());
}

TEST(TakingTurns, WritersWaitForAScreenThatFallsBehind) {
    if (platform::available_cpus() < 2) {
        GTEST_SKIP() << "one CPU: the loop starts no thread";
    }
    // Twenty chunks. While the first is still being drawn, the chunk records
    // not yet drawn are all the workers may have written: four chunks.
    constexpr std::size_t k_size = 20 * qvrun::k_turn_chunk_size;
    const int source = temporary_file(k_size);
    const int destination = temporary_file(0);
    screen::reset_screen();
    codec::method_key key;
    g_watched_destination = destination;
    g_held_while_behind = -1;
    screen::set_change_hook(falling_behind);
    const qvrun::failure result =
        qvrun::transfer_blocks(source, destination, k_size, key, copying_transform, "Coded");
    screen::set_change_hook(nullptr);
    EXPECT_EQ(result, std::nullopt);
    ASSERT_GT(g_held_while_behind, 0) << "the screen never fell behind a write";
    EXPECT_LE(g_held_while_behind, static_cast<off_t>(4 * qvrun::k_turn_chunk_size))
        << "the workers ran ahead of the screen, over records it had not drawn";
    EXPECT_EQ(::lseek(destination, 0, SEEK_END), static_cast<off_t>(k_size));
    ::close(source);
    ::close(destination);
}

// A sanitizer's runtime maps memory of its own as it goes, which a limit on
// the address space would deny it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_SANITIZED 1
#endif

std::size_t mapped_now() {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Threads started with stacks larger than any the C library keeps from
// threads that ended, so that each needs a mapping of its own, until the end
// of the scope.
class fresh_thread_stacks {
  public:
    fresh_thread_stacks() {
        ::pthread_getattr_default_np(&previous_);
        std::size_t size = 0;
        ::pthread_attr_getstacksize(&previous_, &size);
        // Larger each time too: this scope's own stacks are kept in their turn.
        static std::size_t uses = 0;
        size_ = 4 * size + ++uses * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        pthread_attr_t larger;
        ::pthread_getattr_default_np(&larger);
        ::pthread_attr_setstacksize(&larger, size_);
        ::pthread_setattr_default_np(&larger);
        ::pthread_attr_destroy(&larger);
    }
    ~fresh_thread_stacks() {
        ::pthread_setattr_default_np(&previous_);
        ::pthread_attr_destroy(&previous_);
    }
    fresh_thread_stacks(const fresh_thread_stacks&) = delete;
    fresh_thread_stacks& operator=(const fresh_thread_stacks&) = delete;
    std::size_t size() const { return size_; }

  private:
    pthread_attr_t previous_{};
    std::size_t size_ = 0;
};

// The process's address space held to what it maps now and `room` more,
// until the end of the scope.
class address_space_limit {
  public:
    explicit address_space_limit(std::size_t room) {
        ::getrlimit(RLIMIT_AS, &previous_);
        const rlimit limited{mapped_now() + room, previous_.rlim_max};
        ::setrlimit(RLIMIT_AS, &limited);
    }
    ~address_space_limit() { ::setrlimit(RLIMIT_AS, &previous_); }
    address_space_limit(const address_space_limit&) = delete;
    address_space_limit& operator=(const address_space_limit&) = delete;

    // Whether `size` more bytes can be mapped now.
    static bool fits(std::size_t size) {
        void* probe = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (probe == MAP_FAILED) {
            return false;
        }
        ::munmap(probe, size);
        return true;
    }

  private:
    rlimit previous_{};
};

TEST(TakingTurns, NoThreadOrBufferToBeHadLeavesTheWholePassToTheCallingThread) {
#ifdef QV_SANITIZED
    GTEST_SKIP() << "a sanitizer's runtime needs more address space as it goes";
#endif
    if (platform::available_cpus() < 2) {
        GTEST_SKIP() << "one CPU: the loop starts no thread";
    }
    // Five chunks of bytes that tell their place: a chunk read at a wrong
    // offset, or twice, shows.
    constexpr std::size_t k_size = 9'000'000;
    std::vector<std::uint8_t> data(k_size);
    for (std::size_t i = 0; i < k_size; ++i) {
        data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 13));
    }
    const fresh_thread_stacks stacks;
    const std::size_t stack = stacks.size();
    const std::size_t slack = std::size_t{1} << 20; // the screen's few allocations
    struct room_case {
        const char* what;
        std::size_t room;
    };
    const std::size_t buffers =
        2 * platform::reusable_buffer::address_space_for(qvrun::k_turn_chunk_size);
    // With room for one stack, the first worker starts and waits for a
    // second that never comes: it must be stopped and joined.
    const room_case cases[] = {{"no room for the buffers", slack},
                               {"no room for a thread", buffers + slack},
                               {"room for one thread of two", buffers + stack + slack}};
    for (const room_case& c : cases) {
        SCOPED_TRACE(c.what);
        const int source = temporary_file(0);
        ASSERT_EQ(::write(source, data.data(), k_size), static_cast<ssize_t>(k_size));
        ::lseek(source, 0, SEEK_SET);
        const int destination = temporary_file(0);
        screen::reset_screen();
        codec::method_key key;
        g_calling_thread = ::gettid();
        g_other_thread_blocks = 0;
        qvrun::failure result;
        {
            const address_space_limit limit(c.room);
            if (address_space_limit::fits(c.room + stack)) {
                // Emulators (qemu-user) take the limit and keep none.
                GTEST_SKIP() << "the address space takes no limit here";
            }
            EXPECT_EQ(address_space_limit::fits(buffers), c.room > buffers)
                << "room for the buffers";
            EXPECT_EQ(address_space_limit::fits(buffers + stack), c.room > buffers + stack)
                << "room for the buffers and one stack";
            result =
                qvrun::transfer_blocks(source, destination, k_size, key, noting_transform, "Coded");
        }
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(g_other_thread_blocks, 0) << "a block went through a thread that should not run";
        std::vector<std::uint8_t> written(k_size + 1);
        EXPECT_EQ(::pread(destination, written.data(), written.size(), 0),
                  static_cast<ssize_t>(k_size));
        written.resize(k_size);
        EXPECT_TRUE(written == data) << "the destination is not the source";
        ::close(source);
        ::close(destination);
    }
}

} // namespace
