#pragma once
// The block loop on two CPUs or more: two threads take turns on alternate
// chunks. Each reads its chunk and transforms it in a buffer of its own,
// which stays in its CPU's cache, then waits for the other's write to end and
// writes; bytes land strictly in file order, one write at a time, and the
// calling thread draws them.
#include "moving_reservation.h"
#include "qvrun.h"

#include "codec/methods.h"
#include "screen/program_frame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qvrun {

// Each turn moves the writes to the other CPU, which costs the file system's
// structures a trip between the two: 2,000,000 bytes keeps those trips rare
// and the two buffers small (bench/run).
inline constexpr std::size_t k_turn_chunk_size = 80 * codec::k_block_size;

// Whether a length is one the turns pay off for: more than one chunk (a
// smaller file is done before a thread would start), up to 8 PiB.
bool worth_taking_turns(std::uint64_t length);

// When a write of `size` bytes should end, its first `head` bytes having
// taken from `started` to `now`; `now` itself where that call tells too
// little: it failed, it was the smaller part, or it took longer than a call
// does when nothing holds it up (a stopped process, storage that stalls).
// So a worker never sleeps long on a guess; past it, the other wakes it.
std::chrono::steady_clock::time_point
projected_write_end(std::chrono::steady_clock::time_point started,
                    std::chrono::steady_clock::time_point now, std::size_t head, std::size_t size,
                    bool failed);

// Moves `length` bytes of a regular source, read from its offset on, to a
// regular destination as transfer_blocks does: the bars fed on the calling
// thread, in order, each chunk once it is written, and the reservation kept
// ahead of the writes by the thread whose turn it is; a signal that ends the
// program stops both before its cleanup gives the blocks back. None, with
// nothing read or written, when no thread or no buffer could be had; else the
// pass's outcome.
std::optional<failure> transfer_in_turns(int source, int destination, std::uint64_t length,
                                         const codec::method_key& key,
                                         codec::block_transform transform,
                                         moving_reservation& reservation,
                                         mygrrou::block_progress& bars);

} // namespace qvrun
