// The second thread of the block loop leaves the signals the programs handle
// to the thread that started it, whose handlers restore the terminal; the
// workers never run far ahead of the screen.
#include "run/block_loop.h"
#include "run/taking_turns.h"
#include "screen/textscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <pthread.h>
#include <stdlib.h>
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

} // namespace
