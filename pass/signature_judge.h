#pragma once
// The judge built in: the signatures of the formats real files commonly have
// (archives, compressed data, images, documents, executables, fonts, audio,
// databases), each checked where the format keeps it and a few fields
// further, and text told apart as file(1) tells it. It reads only the bytes
// given, so it serves where libmagic is not (Windows, the web page).
#include "judge.h"

#include <cstdint>
#include <span>

namespace pass {

// The bytes' description in file(1)'s words for the formats it knows
// ("gzip compressed data, ...", "PNG image data, 40 x 30, ...", "ASCII text"),
// "empty" for no bytes and "data" for any other; the MIME type as
// file --mime-type gives it (text/plain, text/html, image/svg+xml, ...).
// Pure: it reads only the bytes given and never fails.
magic_view describe_by_signature(std::span<const std::uint8_t> bytes);

// Judges that ask describe_by_signature.
judge_factory signature_judges();

} // namespace pass
