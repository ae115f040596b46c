#pragma once
// Words as the shell reads them back, and file names made safe to print:
// what qvinfo's rows and commands and every program's error lines show.
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// How a word is written for the shell: bare, in single quotes, or in $'...'
// with backslash escapes.
enum class shell_quoting : std::uint8_t { bare, single, dollar };

// Bare when `text` holds only characters the shell leaves alone and `bare`
// allows, single quotes when all of it is printable ASCII, else $'...'.
shell_quoting quoting_for(std::string_view text, bool bare);

// `text` written as `q` says; $'...' escapes a backslash and a single quote
// with a backslash and every byte outside printable ASCII as \xHH.
std::string quoted(std::string_view text, shell_quoting q);

// A word the shell reads back as exactly these bytes: quoted(text,
// quoting_for(text, bare)).
std::string shell_word(std::string_view text, bool bare = true);

// A file name as the rows and the error lines show it: as it stands when it
// is UTF-8 without control characters, else as its shell word, so that it
// stays on its line and sends the terminal no control byte.
std::string shown_name(std::string_view name);

} // namespace screen
