#pragma once
// Text for people to read, written to a standard stream: on a console in the
// console's own characters, elsewhere as the bytes it holds.
#include <cstdio>
#include <string_view>

namespace platform {

// Writes `text`, UTF-8 (on Windows WTF-8, as names and arguments come), to
// `to`. On POSIX systems, and on Windows where `to` is a file, a pipe or a
// device other than a console, the bytes go through fwrite as they are. On a
// Windows console they go as UTF-16 through WriteConsoleW, each line ending
// as the C runtime's text mode writes it (CR LF), so they show as the same
// glyphs whatever the console's code page; a byte that is not part of
// WTF-8 shows as U+FFFD. False when not all of it could be written.
bool write_text(std::FILE* to, std::string_view text);

} // namespace platform
