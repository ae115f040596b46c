#include "block_loop.h"

#include "platform/terminal.h"
#include "screen/mygrrou.h"

#include <algorithm>
#include <array>
#include <span>

namespace qvrun {
namespace {

// Several blocks move in one read and one write; each is still transformed
// and drawn as a block of its own.
constexpr std::size_t k_blocks_per_chunk = 8;
std::array<std::uint8_t, codec::k_block_size * k_blocks_per_chunk> g_chunk;

// Draws the progress of each block in the order a block-by-block pass would:
// read bar, transform box, transform bar. Drawing that would change no cell
// is left out: a bar redrawn with the same count, a box drawn again.
class progress {
  public:
    progress(std::int64_t total, const char* word) : total_(total), word_(word) {}

    void block_done(std::uint64_t amountread) {
        const std::int64_t cells = mygrrou::bar_cells(amountread, total_);
        if (cells != read_cells_) {
            mygrrou::putstatus(amountread, total_, 14);
            read_cells_ = cells;
        }
        if (!box_drawn_) {
            mygrrou::status(word_, 16);
            box_drawn_ = true;
        }
        if (cells != transform_cells_) {
            mygrrou::putstatus(amountread, total_, 18);
            transform_cells_ = cells;
        }
    }

  private:
    std::int64_t total_;
    const char* word_;
    std::int64_t read_cells_ = 0;
    std::int64_t transform_cells_ = 0;
    bool box_drawn_ = false;
};

} // namespace

failure transfer_blocks(int source, int destination, std::optional<std::uint64_t> length,
                        const codec::method_key& key, codec::block_transform transform,
                        const char* word) {
    // Without a length, the bars are measured against an unknown total and
    // stay empty until the end, where they fill.
    const std::int64_t total = length ? static_cast<std::int64_t>(*length) : -1;
    const platform::waiting_hook source_waits = waiting_hook_for(source);
    const platform::waiting_hook destination_waits = waiting_hook_for(destination);
    // From a pipe a block goes on as soon as it is there, as it always has.
    const std::size_t chunk_size = source_waits == nullptr ? g_chunk.size() : codec::k_block_size;
    mygrrou::status("Read", 12);
    progress bars(total, word);
    std::uint64_t amountread = 0;
    while (!length || amountread < *length) {
        // A read or write can take long on slow storage too: what the last
        // blocks drew goes out first, so the screen never lags behind.
        platform::show_pending_frame();
        const std::uint64_t left = length ? *length - amountread : chunk_size;
        const std::span<std::uint8_t> chunk = std::span(g_chunk).first(
            static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_size)));
        const platform::transfer got = platform::read_fully(source, chunk, source_waits);
        const std::span<std::uint8_t> data = chunk.first(got.count);
        for (std::size_t at = 0; at < data.size(); at += codec::k_block_size) {
            const auto block = data.subspan(at, std::min(codec::k_block_size, data.size() - at));
            transform(key, block, block);
        }
        const platform::transfer put = platform::write_fully(destination, data, destination_waits);
        // A block is drawn once read; when a write fails, the blocks up to the
        // one it failed in have been.
        const std::size_t drawn = put.failed ? std::min(put.count + 1, data.size()) : data.size();
        for (std::size_t at = 0; at < drawn; at += codec::k_block_size) {
            bars.block_done(amountread + std::min(at + codec::k_block_size, data.size()));
        }
        amountread += data.size();
        if (put.failed) {
            return k_writing_failed;
        }
        if (got.failed) {
            return k_reading_failed;
        }
        if (data.size() < chunk.size()) {
            if (length) {
                return k_reading_failed; // the source ended before its length
            }
            break;
        }
    }
    if (!length && amountread > 0) {
        mygrrou::putstatus(amountread, static_cast<std::int64_t>(amountread), 14);
        mygrrou::putstatus(amountread, static_cast<std::int64_t>(amountread), 18);
    }
    return std::nullopt;
}

platform::waiting_hook waiting_hook_for(int fd) {
    return platform::is_regular_file(fd) ? nullptr : platform::show_pending_frame;
}

} // namespace qvrun
