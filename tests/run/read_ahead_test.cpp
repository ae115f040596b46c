// The thread that reads ahead leaves the signals the programs handle to the
// thread that started it, whose handlers restore the terminal.
#include "run/read_ahead.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A thread's blocked signals, from the SigBlk line of its status.
std::uint64_t blocked_signals(const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);) {
        // A match at position 0 means the line starts with the label, so text elsewhere in the
        // file cannot be taken for it.
        if (line.rfind("SigBlk:", 0) == 0) {
            // The label is seven characters long; stoull skips the blank after it and reads the
            // mask as hexadecimal.
            return std::stoull(line.substr(7), nullptr, 16);
        }
    }
    // A thread that has ended leaves no status to read, and the 0 returned then cannot pass for a
    // mask that holds the wanted signals.
    return 0;
}

std::uint64_t bit(int signal_number) {
    // Signals count from 1 and mask bits from 0, so SIGINT, number 2, is the bit of value 2.
    return std::uint64_t{1} << (signal_number - 1);
}

TEST(ReadAhead, ThreadBlocksTheSignalsThatTheMainThreadHandles) {
    const int fd = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(fd, 0);
    codec::method_key key;
    codec::k_crypt.prepare_key(1, key);
    const std::string self = std::to_string(::gettid());
    const std::uint64_t before = blocked_signals("/proc/self/task/" + self);
    std::uint64_t wanted = 0;
    for (const int s :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGXFSZ, SIGPIPE,
          SIGWINCH, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGRTMIN}) {
        wanted |= bit(s);
    }
    {
        // The inner scope destroys the reader before its descriptor is closed below.
        qvrun::read_ahead chunks(fd, 1'000'000, qvrun::read_ahead::k_chunk_size, key,
                                 codec::k_crypt.coder_transform, nullptr, true);
        ASSERT_TRUE(chunks.overlapped());
        bool found = false;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            if (task.path().filename() != self) {
                // Further blocked signals do no harm, and one thread that blocks the whole set is
                // enough.
                found = found || (blocked_signals(task.path()) & wanted) == wanted;
            }
        }
        EXPECT_TRUE(found) << "no thread blocks all of them";
        EXPECT_EQ(blocked_signals("/proc/self/task/" + self), before) << "the caller's mask";
        // Had the caller itself blocked SIGINT, a mask merely inherited from it could account for
        // that bit in the other thread.
        EXPECT_EQ(before & bit(SIGINT), 0U);
        const qvrun::read_chunk first = chunks.next();
        EXPECT_EQ(first.data.size(), qvrun::read_ahead::k_chunk_size);
        EXPECT_EQ(first.data[0], 1) << "zeros come transformed";
    }
    ::close(fd);
}

} // namespace
