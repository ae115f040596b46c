/*
 * Builds the help, version and manual-page texts as strings and leaves the printing to the caller;
 * the option lines come from the same k_usage table the screen draws.
 */
#include "program_help.h"

#include "program_frame.h"

namespace mygrrou {
namespace {

// The Code method's line, which the DOS usage lines leave out.
constexpr const char* k_code_usage = "         F or f 'Code'   Coding";

} // namespace

std::string help_text(std::string_view name, std::string_view purpose, std::string_view manual) {
    const std::string program(name);
    // The seven blanks are as wide as "Usage: ", so both command forms line up.
    std::string text = "Usage: " + program + " OPTION SOURCE DESTINATION PASSWORD\n" + "       " +
                       program + " --help | --version\n";
    text.append(purpose).append("\n\n");
    for (const auto& [row, line] : k_usage) {
        text.append(line).append("\n");
    }
    text.append(k_code_usage).append("\n\n");
    text += "Only the first character of the option counts. The exit status is 2 after\n"
            "a Crypt run, 4 after a Cipher run and 8 after a Code run; any other status\n"
            "is a failure.\n";
    // `manual` is added as given, so it must bring its own newline, as manual_page_line does.
    return text.append(manual);
}

std::string manual_page_line(std::string_view name) {
    return "The manual page: man " + std::string(name) + "\n";
}

std::string version_text(std::string_view name) {
    // Joined to the literals around it, so QV_VERSION must expand to a string literal.
    return std::string(name) + " " QV_VERSION "\n";
}

} // namespace mygrrou
