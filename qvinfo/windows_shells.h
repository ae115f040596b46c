#pragma once
// Commands for the Windows programs, as cmd.exe and PowerShell read them.
// qvdecode.exe splits its command line by the system's rules
// (platform/command_line.h) and takes a password's characters from 0x80 up
// as code page 437 ones, so a command carries each password byte from 0x80
// up as its code page 437 glyph. Pure, so it is tested on every system.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvinfo {

// The longest line cmd.exe reads, and the longest command line Windows
// starts a program with, in UTF-16 units.
inline constexpr std::size_t k_longest_cmd_line = 8191;
inline constexpr std::size_t k_longest_command_line = 32767;

// The password as one types it for the Windows programs: ASCII as it
// stands, each byte from 0x80 up as the UTF-8 of its code page 437 glyph.
// None when it holds a control character (0x01 to 0x1F, 0x7F), which no
// shell line carries.
std::optional<std::string> typed_password(std::string_view password);

// A line for one shell, or why there is none.
struct windows_line {
    std::string text; // without a line end; empty when there is none
    std::string none; // why there is none, when there is none
};

// A cmd.exe line that starts `program` (a name, or a path that holds no
// quote) with `args` (UTF-8), each reaching it whole. cmd.exe toggles its
// quoting at every double quote and sees & | < > ( ) ^ as its own outside
// quotes; every one of those is kept within its quotes, and a % is always
// followed by a quote, so no %name% can name a variable. Delayed expansion
// (cmd /v:on, which takes !) is assumed off, as it is by default.
windows_line cmd_line(std::string_view program, const std::vector<std::string>& args);

// One argument of a cmd.exe line, as cmd_line writes each.
std::string cmd_argument(std::string_view text);

// A word PowerShell reads as `text`: bare when it holds only letters,
// digits and _ . / \ : (no - first), else in single quotes, each of the
// quote characters PowerShell counts as single ones doubled.
std::string powershell_word(std::string_view text);

// A PowerShell line that runs `program` with `args`, read alike by Windows
// PowerShell 5.1 and PowerShell 7. They pass an argument to a program
// differently when it is empty, holds a double quote, or holds a blank and
// ends in a backslash; then the line passes the command line itself after
// --%, which both take as it stands up to a | or a %name%, so such a line
// holds neither.
windows_line powershell_line(std::string_view program, const std::vector<std::string>& args);

} // namespace qvinfo
