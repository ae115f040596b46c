#include "fuzz_input.h"

#include <array>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

fuzz_case split_input(const std::uint8_t* data, std::size_t size) {
    static constexpr std::array<const codec::method_record*, 3> k_methods{
        &codec::k_crypt, &codec::k_cipher, &codec::k_code};
    fuzz_case c{k_methods[0], {}, {}, false};
    if (size == 0) {
        return c;
    }
    c.method = k_methods[(data[0] & 0x7FU) % k_methods.size()];
    c.flag = (data[0] & 0x80U) != 0;
    std::size_t at = 1;
    while (at < size && data[at] != 0 && c.password.size() < 64) {
        c.password += static_cast<char>(data[at++]);
    }
    if (at < size && data[at] == 0) {
        ++at;
    }
    c.payload = {data + at, size - at};
    return c;
}

memory_file::memory_file(const char* label)
    : fd_(::memfd_create(label, 0)), name_("/proc/self/fd/" + std::to_string(fd_)) {
    if (fd_ < 0) {
        std::abort();
    }
}

memory_file::~memory_file() {
    ::close(fd_);
}

void memory_file::fill(std::span<const std::uint8_t> bytes) {
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        std::abort();
    }
}

std::string memory_file::contents() const {
    std::string out;
    std::array<char, 65536> chunk{};
    off_t at = 0;
    for (ssize_t got; (got = ::pread(fd_, chunk.data(), chunk.size(), at)) > 0; at += got) {
        out.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return out;
}
