#pragma once
// The block loop both programs share: it moves a file through a method's
// transform while the two bars advance.
#include "moving_reservation.h"
#include "qvrun.h"

#include "codec/methods.h"
#include "platform/files.h"
#include "screen/program_frame.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qvrun {

// What a read or write on `fd` should call before it waits: nothing for a
// regular file, which never keeps the program waiting; for a pipe or a
// device, the pending frame, so the screen does not lag while it waits.
platform::waiting_hook waiting_hook_for(int fd);

// Transforms a chunk in place a block at a time: each block of 25000 bytes,
// and a shorter last one, on its own, as the methods ask.
void transform_chunk(const codec::method_key& key, codec::block_transform transform,
                     std::span<std::uint8_t> data);

// Draws the blocks of a chunk of `size` bytes at `start` once its write `put`
// is done.
void draw_chunk(mygrrou::block_progress& bars, std::uint64_t start, std::size_t size,
                const platform::transfer& put);

// Moves the source through `transform` into the destination in blocks of
// 25000 bytes, drawing the read box before the first block, the read bar
// after each read and the transform box (titled by `word`) and bar for each
// block that holds a byte. `length` is the number of bytes to move, or none
// for a source read until its end (a pipe), whose bars fill at the end.
failure transfer_blocks(int source, int destination, std::optional<std::uint64_t> length,
                        const codec::method_key& key, codec::block_transform transform,
                        const char* word);

} // namespace qvrun
