#include "chunk_reader.h"

#include "block_loop.h"

#include <algorithm>
#include <array>

namespace qvrun {
namespace {

// Allocated once, for the program's one pass: the loop itself allocates
// nothing, and the one buffer stays in the cache.
std::array<std::uint8_t, chunk_reader::k_chunk_size> g_chunk;

} // namespace

chunk_reader::chunk_reader(int source, std::optional<std::uint64_t> length, std::size_t chunk_size,
                           const codec::method_key& key, codec::block_transform transform,
                           platform::waiting_hook waits)
    : source_(source), length_(length), chunk_size_(std::min(chunk_size, k_chunk_size)), key_(key),
      transform_(transform), waits_(waits) {}

read_chunk chunk_reader::next() {
    const std::uint64_t left = length_ ? *length_ - amountread_ : chunk_size_;
    const std::span<std::uint8_t> buffer = std::span(g_chunk).first(
        static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_size_)));
    const platform::transfer got = platform::read_fully(source_, buffer, waits_);
    const std::span<std::uint8_t> data = buffer.first(got.count);
    transform_chunk(key_, transform_, data);
    amountread_ += data.size();
    return {data, got, buffer.size()};
}

} // namespace qvrun
