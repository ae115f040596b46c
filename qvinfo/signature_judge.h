#pragma once
// What a decoded start looks like, judged without libmagic: a small table of
// the common formats' signatures, for builds that have no libmagic.
#include "qvinfo/evidence.h"

#include <cstdint>
#include <span>

namespace qvinfo {

// The format the bytes' signature names, worded as libmagic words it, or
// "data" when none matches. Text is left to the content score.
magic_view describe_by_signature(std::span<const std::uint8_t> bytes);

} // namespace qvinfo
