// The floor bench/run measures the programs against: it writes as many bytes
// as they do, from one buffer, in write() calls of 1,000,000 bytes, reserving
// the blocks 32 MiB ahead of the writes as the programs do, and reads nothing.
//
//     write_floor DESTINATION BYTES
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_floor DESTINATION BYTES\n");
        return 2;
    }
    const std::uint64_t length = std::strtoull(argv[2], nullptr, 10);
    const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    constexpr std::uint64_t window = std::uint64_t{32} << 20;
    std::vector<unsigned char> buffer(1'000'000);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<unsigned char>(i * 131 + 7);
    }
    std::uint64_t written = 0;
    std::uint64_t reserved_to = 0;
    bool reserving = true; // until a reservation fails, as in the programs
    while (written < length) {
        const auto size =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - written));
        if (reserving && written + size > reserved_to) {
            const std::uint64_t ahead = std::min(window, length - written);
            reserving = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(written),
                                    static_cast<off_t>(ahead)) == 0;
            reserved_to = written + ahead;
        }
        const ssize_t put = ::write(fd, buffer.data(), size);
        if (put <= 0) {
            std::perror(argv[1]);
            return 1;
        }
        written += static_cast<std::uint64_t>(put);
    }
    return ::close(fd) == 0 ? 0 : 1;
}
