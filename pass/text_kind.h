#pragma once
// Text as file(1) tells it: the encoding its bytes allow (ASCII, UTF-8,
// ISO-8859, other extended ASCII), what kind of text it is where its start
// says so (XML, HTML, SVG, scripts), and its line ends.
#include "evidence.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pass {

// "ASCII text", "HTML document, ISO-8859 text, with CRLF line terminators",
// ... with the MIME type (text/plain, text/html, image/svg+xml, ...); none
// when the bytes hold a control character text never has, or are empty.
std::optional<magic_view> describe_text(std::span<const std::uint8_t> bytes);

} // namespace pass
