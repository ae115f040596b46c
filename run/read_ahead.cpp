#include "read_ahead.h"

#include "platform/process.h"

#include <algorithm>
#include <system_error>

namespace qvrun {
namespace {

// Allocated once, for the program's one pass: the loop itself allocates
// nothing. Without the thread the first buffer serves every chunk and stays
// in the cache; pages never touched cost no memory.
std::array<std::array<std::uint8_t, read_ahead::k_chunk_size>, read_ahead::k_ring_size> g_ring;

} // namespace

read_ahead::read_ahead(int source, std::optional<std::uint64_t> length, std::size_t chunk_size,
                       const codec::method_key& key, codec::block_transform transform,
                       platform::waiting_hook waits, bool overlapped)
    : source_(source), length_(length), chunk_size_(std::min(chunk_size, k_chunk_size)), key_(key),
      transform_(transform), waits_(waits) {
    if (!overlapped) {
        return;
    }
    // The signals the programs handle go to the main thread, whose handlers
    // restore the terminal: the thread starts with them blocked.
    (void)platform::with_handled_signals_blocked(
        [](void* self) { static_cast<read_ahead*>(self)->start_thread(); }, this);
}

void read_ahead::start_thread() {
    try {
        thread_ = std::thread(&read_ahead::read_chunks, this);
    } catch (const std::system_error&) {
        // No thread to be had: each chunk is read when asked for.
    }
}

read_ahead::~read_ahead() {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    space_.notify_one();
    thread_.join();
}

std::size_t read_ahead::size_of(std::uint64_t amountread) const {
    const std::uint64_t left = length_ ? *length_ - amountread : chunk_size_;
    return static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_size_));
}

read_chunk read_ahead::read_into(std::span<std::uint8_t> buffer) const {
    const platform::transfer got = platform::read_fully(source_, buffer, waits_);
    const std::span<std::uint8_t> data = buffer.first(got.count);
    for (std::size_t at = 0; at < data.size(); at += codec::k_block_size) {
        const auto block = data.subspan(at, std::min(codec::k_block_size, data.size() - at));
        transform_(key_, block, block);
    }
    return {data, got, buffer.size()};
}

read_chunk read_ahead::next() {
    if (!overlapped()) {
        const read_chunk chunk = read_into(std::span(g_ring[0]).first(size_of(amountread_)));
        amountread_ += chunk.data.size();
        return chunk;
    }
    std::unique_lock lock(mutex_);
    returned_ = taken_; // the chunk handed out before is written
    space_.notify_one();
    ready_.wait(lock, [this] { return read_ > taken_; });
    return chunks_[taken_++ % k_ring_size];
}

void read_ahead::read_chunks() {
    std::uint64_t amountread = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        space_.wait(lock, [this] { return stopping_ || read_ - returned_ < k_ring_size; });
        if (stopping_) {
            return;
        }
        const std::span<std::uint8_t> buffer =
            std::span(g_ring[read_ % k_ring_size]).first(size_of(amountread));
        lock.unlock();
        const read_chunk chunk = read_into(buffer);
        lock.lock();
        chunks_[read_ % k_ring_size] = chunk;
        ++read_;
        ready_.notify_one();
        amountread += chunk.data.size();
        // The chunk that came short or failed is the last; so is the one
        // that reached the length.
        if (chunk.got.failed || chunk.data.size() < chunk.asked ||
            (length_ && amountread == *length_)) {
            space_.wait(lock, [this] { return stopping_; });
            return;
        }
    }
}

} // namespace qvrun
