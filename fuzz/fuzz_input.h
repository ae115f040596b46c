#pragma once
// Reads a fuzzer's bytes as a method, a password and a payload, and keeps
// them in memory files that the passes can open by name.
#include "codec/methods.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct fuzz_case {
    const codec::method_record* method;
    std::string password;
    std::span<const std::uint8_t> payload;
    bool flag; // the top bit of the first byte
};

// Byte 0 picks the method (and the flag); a password follows, up to a zero
// byte or 64 bytes; the rest is the payload.
fuzz_case split_input(const std::uint8_t* data, std::size_t size);

// A file in memory, reachable by the name /proc/self/fd/N.
class memory_file {
  public:
    explicit memory_file(const char* label);
    ~memory_file();
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;

    const std::string& name() const { return name_; }
    void fill(std::span<const std::uint8_t> bytes);
    std::string contents() const;

  private:
    int fd_;
    std::string name_;
};
