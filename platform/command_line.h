#pragma once
// A Windows command line split into arguments by the rules of the system's
// own splitter (CommandLineToArgvW), the rules every Windows caller quotes
// for: blanks and tabs separate arguments, double quotes group, and a
// backslash escapes a quote. Pure, so it is tested on every system.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct command_line_argument {
    // Where the argument stands in the command line, its quotes and
    // backslashes included: what must be overwritten to take it out.
    std::size_t begin = 0;
    std::size_t end = 0;
    std::u16string value;
};

// The program's name first, then its arguments. The name ends at the next
// quote when it starts with one, else at the first blank or tab, and takes
// no escapes; an empty command line gives an empty name and nothing else.
std::vector<command_line_argument> split_command_line(std::u16string_view line);

} // namespace platform
