// A source beyond 4 GiB is coded and decoded completely. Sparse files keep
// the disk out of it: the empty password codes Crypt data unchanged, so every
// data byte on both sides is zero and the test only has to count them.
#include "program_fixture.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t k_beyond_4gib = (4ULL << 30U) + 25003;
// The sizes as file offsets, braced so that an off_t too narrow for them
// stops the build instead of making a small file.
constexpr off_t k_source_size{static_cast<std::int64_t>(k_beyond_4gib)};
constexpr off_t k_coded_size{static_cast<std::int64_t>(86 + k_beyond_4gib)};

struct pipe_reading {
    std::uint64_t count = 0;
    bytes head;
    bool data_all_zero = true;
};

// Runs the program with its destination a pipe that this test drains.
pipe_reading run_into_pipe(const std::vector<std::string>& argv, std::size_t head_size,
                           int& status) {
    int fds[2];
    pipe_reading reading;
    if (::pipe(fds) != 0) {
        return reading;
    }
    std::vector<std::string> args = argv;
    // The child inherits the write end and opens it again by name.
    args.push_back("/proc/self/fd/" + std::to_string(fds[1]));
    args.push_back("");
    const int pid = spawn_process(args, "/dev/null");
    ::close(fds[1]);
    static char buffer[1 << 20];
    static const char zeros[1 << 20] = {};
    for (;;) {
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        std::size_t n = static_cast<std::size_t>(got);
        const char* data = buffer;
        while (reading.head.size() < head_size && n > 0) {
            reading.head.push_back(static_cast<std::uint8_t>(*data++));
            --n;
        }
        reading.data_all_zero = reading.data_all_zero && std::memcmp(data, zeros, n) == 0;
        reading.count += static_cast<std::uint64_t>(got);
    }
    ::close(fds[0]);
    status = wait_process(pid);
    return reading;
}

class LargeFile : public ProgramTest {};

TEST_F(LargeFile, BeyondFourGibibytesBothWays) {
    const int source = ::open(path("big").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(source, 0);
    ASSERT_EQ(::ftruncate(source, k_source_size), 0);
    ::close(source);

    int status = 0;
    const auto coded = run_into_pipe({QVCODE, "X", path("big")}, 86, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(coded.count, 86 + k_beyond_4gib);
    EXPECT_TRUE(coded.data_all_zero);
    ASSERT_EQ(coded.head.size(), 86U);

    const int coded_file = ::open(path("big.qvc").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(coded_file, 0);
    ASSERT_EQ(::write(coded_file, coded.head.data(), 86), 86);
    ASSERT_EQ(::ftruncate(coded_file, k_coded_size), 0);
    ::close(coded_file);

    const auto decoded = run_into_pipe({QVDECODE, "X", path("big.qvc")}, 0, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(decoded.count, k_beyond_4gib);
    EXPECT_TRUE(decoded.data_all_zero);
}

} // namespace
