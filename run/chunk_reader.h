#pragma once
// Where the block loop on one thread takes its chunks from: each read and
// transformed when asked for.
#include "codec/methods.h"
#include "codec/transforms.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qvrun {

// A chunk as its read left it: the bytes that came, already transformed,
// whether the read then failed, and how many were asked for.
struct read_chunk {
    std::span<std::uint8_t> data;
    platform::transfer got;
    std::size_t asked = 0;
};

class chunk_reader {
  public:
    // Several blocks move in one read and one write; each is still
    // transformed and drawn as a block of its own.
    static constexpr std::size_t k_chunk_size = 40 * codec::k_block_size;

    // Chunks of `chunk_size` bytes (at most k_chunk_size) from the source's
    // offset on, up to `length` bytes or, without one, to its end; the last
    // chunk is the first that comes short or fails. Each read calls `waits`
    // as read_fully does.
    chunk_reader(int source, std::optional<std::uint64_t> length, std::size_t chunk_size,
                 const codec::method_key& key, codec::block_transform transform,
                 platform::waiting_hook waits);

    // The next chunk; it stays valid until the next call. Only while chunks
    // are left: after the last, none is asked for.
    read_chunk next();

  private:
    int source_;
    std::optional<std::uint64_t> length_;
    std::size_t chunk_size_;
    const codec::method_key& key_;
    codec::block_transform transform_;
    platform::waiting_hook waits_;
    std::uint64_t amountread_ = 0;
};

} // namespace qvrun
