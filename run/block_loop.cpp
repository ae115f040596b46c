#include "block_loop.h"

#include "chunk_reader.h"
#include "taking_turns.h"

#include "platform/terminal.h"
#include "screen/mygrrou.h"

#include <algorithm>
#include <array>
#include <span>

namespace qvrun {
namespace {

// More threads pay off only when both files are regular, so that neither
// side ever waits for another program, and a second CPU is there to run them.
bool worth_a_second_thread(int source, int destination, std::optional<std::uint64_t> length) {
    return length && worth_taking_turns(*length) && platform::is_regular_file(source) &&
           platform::is_regular_file(destination) && platform::available_cpus() > 1;
}

// What a signal leaves of a run needs no reserved blocks once the loop is
// over: success filled them, a failure gave them back.
struct release_on_signal_until_done {
    release_on_signal_until_done() = default;
    release_on_signal_until_done(const release_on_signal_until_done&) = delete;
    release_on_signal_until_done& operator=(const release_on_signal_until_done&) = delete;
    ~release_on_signal_until_done() { platform::release_reserved_blocks_on_ending_signal(-1); }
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
    const bool reserving = length && destination_waits == nullptr;
    if (reserving) {
        platform::release_reserved_blocks_on_ending_signal(destination);
    }
    const release_on_signal_until_done guard;
    moving_reservation reservation(destination, length, reserving);
    const auto failed = [&](failure message) {
        reservation.give_back();
        return message;
    };
    mygrrou::status("Read", 12);
    mygrrou::block_progress bars(total, word);
    if (worth_a_second_thread(source, destination, length)) {
        if (const auto outcome = transfer_in_turns(source, destination, *length, key, transform,
                                                   reservation, bars)) {
            return *outcome ? failed(**outcome) : std::nullopt;
        }
    }
    // From a pipe a block goes on as soon as it is there, as it always has.
    const std::size_t chunk_size =
        source_waits == nullptr ? chunk_reader::k_chunk_size : codec::k_block_size;
    chunk_reader chunks(source, length, chunk_size, key, transform, source_waits);
    std::uint64_t amountread = 0;
    while (!length || amountread < *length) {
        // A read or write can take long on slow storage too: what the last
        // blocks drew goes out first, so the screen never lags behind.
        platform::show_pending_frame();
        const read_chunk chunk = chunks.next();
        const std::span<std::uint8_t> data = chunk.data;
        reservation.before_write(amountread, data.size());
        const platform::transfer put = platform::write_fully(destination, data, destination_waits);
        // Its chunks end at a block's end, all but the one that ends the pass.
        draw_chunk(bars, amountread, data.size(), put, true, amountread + data.size());
        amountread += data.size();
        if (put.failed) {
            return failed(failed_step(k_writing_failed, failed_file::destination, put.error));
        }
        if (chunk.got.failed) {
            return failed(failed_step(k_reading_failed, failed_file::source, chunk.got.error));
        }
        if (data.size() < chunk.asked) {
            if (length) {
                return failed(k_reading_failed); // the source ended before its length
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

void transform_chunk(const codec::method_key& key, codec::block_transform transform,
                     std::uint64_t start, std::span<std::uint8_t> data) {
    std::size_t done = 0;
    if (const auto into = static_cast<std::size_t>(start % codec::k_block_size); into != 0) {
        // The rest of a block the chunk before began: placed where it lies in
        // its block, since a method's bytes depend on that place alone.
        std::array<std::uint8_t, codec::k_block_size> block{};
        done = std::min(data.size(), codec::k_block_size - into);
        const auto part = std::span(block).first(into + done);
        std::copy_n(data.begin(), done, part.begin() + static_cast<std::ptrdiff_t>(into));
        transform(key, part, part);
        std::copy_n(part.begin() + static_cast<std::ptrdiff_t>(into), done, data.begin());
    }
    for (std::size_t at = done; at < data.size(); at += codec::k_block_size) {
        const auto block = data.subspan(at, std::min(codec::k_block_size, data.size() - at));
        transform(key, block, block);
    }
}

void draw_chunk(mygrrou::block_progress& bars, std::uint64_t start, std::size_t size,
                const platform::transfer& put, bool ends_pass, std::uint64_t read_to) {
    // A block is drawn once read; when a write fails, the blocks up to the
    // one it failed in have been.
    const std::uint64_t end = start + size;
    const std::uint64_t drawn = put.failed ? start + std::min(put.count + 1, size) : end;
    for (std::uint64_t block_end = (start / codec::k_block_size + 1) * codec::k_block_size;
         block_end - codec::k_block_size < drawn; block_end += codec::k_block_size) {
        if (block_end > end) {
            if (ends_pass) {
                bars.block_done(std::min(block_end, read_to));
            }
            break;
        }
        bars.block_done(block_end);
    }
}

platform::waiting_hook waiting_hook_for(int fd) {
    return platform::is_regular_file(fd) ? nullptr : platform::show_pending_frame;
}

} // namespace qvrun
