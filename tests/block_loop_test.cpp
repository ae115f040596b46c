// The block loop both programs share, in-process: its bars, its boxes and how
// it ends when the source does not hold what was expected.
#include "pass/block_loop.h"
#include "platform/textscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bytes = std::vector<std::uint8_t>;

// Runs transfer_blocks from a source descriptor into the pipe out_, which is read only after the
// loop has returned. What a test transfers must therefore fit in the pipe's buffer, or the write
// would block for good; the largest amount here is 60000 bytes, under the usual 65536 on Linux.
class BlockLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::reset_screen();
        codec::k_crypt.prepare_key(1, key_); // XOR with 1
        ASSERT_EQ(::pipe(out_), 0);
    }
    void TearDown() override {
        ::close(out_[0]);
        // drained() closes the write end itself and leaves -1 here, so that it is not closed
        // twice.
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
            // Nothing reads yet, so n must fit in the pipe's buffer. Closing the write end
            // afterwards lets the reader see the end of the data.
            EXPECT_EQ(::write(p[1], data.data(), n), static_cast<ssize_t>(n));
            ::close(p[1]);
            return p[0];
        }
        char name[] = "/tmp/qv-loop-XXXXXX";
        // The name is unlinked while the file is open; the descriptor keeps the data until it is
        // closed, so no file stays behind when a test fails.
        const int fd = ::mkstemp(name);
        ::unlink(name);
        EXPECT_EQ(::write(fd, data.data(), n), static_cast<ssize_t>(n));
        ::lseek(fd, 0, SEEK_SET);
        return fd;
    }
    // Counts what the loop wrote. The write end is closed first, because read returns 0 only once
    // no writer is left; a test can thus transfer nothing more after calling this.
    std::size_t drained() {
        ::close(out_[1]);
        out_[1] = -1;
        std::size_t total = 0;
        char buffer[65536];
        for (ssize_t got; (got = ::read(out_[0], buffer, sizeof buffer)) > 0;) {
            total += static_cast<std::size_t>(got);
            // Set anew by each read; any chunk will do, since a source repeats one byte value.
            first_byte_ = static_cast<std::uint8_t>(buffer[0]);
        }
        return total;
    }
    int bar_cells(int row) {
        int n = 0;
        // Columns 15 to 64 are the 50 cells of a full bar; 0xDB is the solid block of code page
        // 437.
        for (int c = 15; c <= 64; ++c) {
            n += platform::active_screen().at(row, c).ch == 0xDB ? 1 : 0;
        }
        return n;
    }
    std::string title(int row) {
        std::string s;
        for (int c = 30; c <= 50; ++c) {
            s += static_cast<char>(platform::active_screen().at(row, c).ch);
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
    // 0x40 XOR 1, the key from SetUp.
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
    // 30000 of 60000 bytes is half, so 25 of the 50 cells.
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
        // Without a fresh screen, the box left by the file round would satisfy the title check in
        // the pipe round.
        platform::reset_screen();
        const int in = source(0, as_pipe);
        const auto length = as_pipe ? std::nullopt : std::optional<std::uint64_t>(0);
        EXPECT_EQ(qvrun::transfer_blocks(in, out_[1], length, key_, codec::k_crypt.coder_transform,
                                         "Encrypted"),
                  std::nullopt);
        ::close(in);
        EXPECT_NE(title(12).find("Amount Read"), std::string::npos);
        // title() reads 21 columns, 30 to 50, which are all blanks on an untouched row.
        EXPECT_EQ(title(16), std::string(21, ' ')) << "no transform box";
        EXPECT_EQ(bar_cells(14), 0);
    }
}

} // namespace
