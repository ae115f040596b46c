#include "block_loop.h"

#include "chunk_reader.h"
#include "taking_turns.h"

#include "platform/terminal.h"
#include "screen/mygrrou.h"

#include <algorithm>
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
        draw_chunk(bars, amountread, data.size(), put);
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
                     std::span<std::uint8_t> data) {
    for (std::size_t at = 0; at < data.size(); at += codec::k_block_size) {
        const auto block = data.subspan(at, std::min(codec::k_block_size, data.size() - at));
        transform(key, block, block);
    }
}

void draw_chunk(mygrrou::block_progress& bars, std::uint64_t start, std::size_t size,
                const platform::transfer& put) {
    // A block is drawn once read; when a write fails, the blocks up to the
    // one it failed in have been.
    const std::size_t drawn = put.failed ? std::min(put.count + 1, size) : size;
    for (std::size_t at = 0; at < drawn; at += codec::k_block_size) {
        bars.block_done(start + std::min(at + codec::k_block_size, size));
    }
}

platform::waiting_hook waiting_hook_for(int fd) {
    return platform::is_regular_file(fd) ? nullptr : platform::show_pending_frame;
}

} // namespace qvrun
