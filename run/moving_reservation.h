#pragma once
// The destination's blocks reserved a window at a time just ahead of the
// writes, rather than page by page as they come: however a run ends (a
// signal, SIGKILL, a crash, a power cut), at most a window is held past what
// it wrote. A reservation that fails (a full disk, a file system without
// them) gives back at once what it took, and no more are asked for.
#include "platform/files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qvrun {

// How far ahead of the writes a regular destination's blocks are reserved:
// at most this is held past the file's end however a run ends. 16 to 64 MiB
// all keep up with cat (bench/run); a window renewed this seldom costs
// nothing in the writes.
inline constexpr std::uint64_t k_reservation_window = std::uint64_t{32} << 20;

// Used by one thread at a time. What a signal's cleanup gives back, no
// thread reserves again: the threads that write stop first.
class moving_reservation {
  public:
    // Reserves only with `reserving` and a length: without one there is no
    // end to reserve up to.
    moving_reservation(int destination, std::optional<std::uint64_t> length, bool reserving)
        : destination_(destination), length_(length.value_or(0)), reserving_(reserving && length) {}

    // Before the next `size` bytes are written at `written` (from the loop's
    // start), where the destination's offset is.
    void before_write(std::uint64_t written, std::uint64_t size) {
        if (!reserving_ || written + size <= reserved_to_) {
            return;
        }
        const std::uint64_t window = std::min(k_reservation_window, length_ - written);
        if (window > 0 && platform::reserve_blocks(destination_, window)) {
            reserved_to_ = written + window;
            return;
        }
        platform::release_reserved_blocks(destination_);
        reserving_ = false;
    }
    // A failed run gives back what it did not fill.
    void give_back() {
        if (reserved_to_ > 0) {
            platform::release_reserved_blocks(destination_);
        }
    }

  private:
    int destination_;
    std::uint64_t length_;
    bool reserving_;
    std::uint64_t reserved_to_ = 0;
};

} // namespace qvrun
