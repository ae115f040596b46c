#pragma once
// Where the block loop takes its chunks from: read and transformed when
// asked for, on the calling thread, or read ahead and transformed on a
// thread of its own, through a fixed ring of buffers, while the calling
// thread writes and draws the chunk before.
#include "codec/methods.h"
#include "codec/transforms.h"
#include "platform/files.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

namespace qvrun {

// A chunk as its read left it: the bytes that came, already transformed,
// whether the read then failed, and how many were asked for.
struct read_chunk {
    std::span<std::uint8_t> data;
    platform::transfer got;
    std::size_t asked = 0;
};

class read_ahead {
  public:
    static constexpr std::size_t k_ring_size = 4;
    // Several blocks move in one read and one write; each is still
    // transformed and drawn as a block of its own.
    static constexpr std::size_t k_chunk_size = 40 * codec::k_block_size;

    // Chunks of `chunk_size` bytes (at most k_chunk_size) from the source's
    // offset on, up to `length` bytes or, without one, to its end; the last
    // chunk is the first that comes short or fails. `overlapped` starts the
    // thread, with the signals the programs handle blocked in it, so that
    // their handlers run on the calling thread; without it (or when no
    // thread can be had) each chunk is read when asked for, calling `waits`
    // as read_fully does.
    read_ahead(int source, std::optional<std::uint64_t> length, std::size_t chunk_size,
               const codec::method_key& key, codec::block_transform transform,
               platform::waiting_hook waits, bool overlapped);
    ~read_ahead(); // the thread ends after the read under way
    read_ahead(const read_ahead&) = delete;
    read_ahead& operator=(const read_ahead&) = delete;

    bool overlapped() const { return thread_.joinable(); }
    // The next chunk, waiting for it if need be; it stays valid until the
    // next call, which hands its buffer back for reading. Only while chunks
    // are left: after the last, none is asked for.
    read_chunk next();

  private:
    void start_thread();
    read_chunk read_into(std::span<std::uint8_t> buffer) const;
    std::size_t size_of(std::uint64_t amountread) const;
    void read_chunks();

    int source_;
    std::optional<std::uint64_t> length_;
    std::size_t chunk_size_;
    const codec::method_key& key_;
    codec::block_transform transform_;
    platform::waiting_hook waits_;
    std::array<read_chunk, k_ring_size> chunks_{};
    // Chunks counted since the start: read, handed out, handed back. The
    // thread reads and writes them under mutex_.
    std::uint64_t read_ = 0;
    std::uint64_t taken_ = 0;
    std::uint64_t returned_ = 0;
    std::uint64_t amountread_ = 0; // what the calling thread was handed
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable space_;
    std::condition_variable ready_;
    std::thread thread_;
};

} // namespace qvrun
