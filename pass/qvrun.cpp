#include "qvrun.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "screen/cp437.h"
#include "screen/mygrrou.h"
#include "screen/textscreen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace qvrun {
namespace {

constexpr std::array<std::pair<short, const char*>, 3> k_usage{{
    {8, "Syntax : [Options]  <Source Filename> <Destination Filename> <Password>"},
    {10, "Options: S or s 'Cipher' Coding"},
    {11, "         X or x 'Crypt'  Coding"},
}};

void write_line(std::string_view program_name, std::string_view text) {
    std::string line;
    line.reserve(program_name.size() + text.size() + 3);
    if (!program_name.empty()) {
        line.append(program_name).append(": ");
    }
    line.append(text).append("\n");
    (void)platform::write_fully(platform::k_standard_error,
                                {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
}

// The message on the error line; without a terminal, on standard error as
// "program: message", after the usage lines for a command-line fault.
void report(std::string_view program_name, std::string_view message, bool with_usage,
            bool on_terminal) {
    const std::string text(message);
    mygrrou::error(text.c_str());
    // Standard error redirected to a log, even from a terminal, gets the
    // line the screen shows; the terminal itself is not written twice.
    if (on_terminal && platform::is_screen_terminal(platform::k_standard_error)) {
        return;
    }
    if (with_usage) {
        for (const auto& [row, line] : k_usage) {
            write_line({}, line);
        }
    }
    write_line(program_name, message);
}

// The three usage lines, rows 8, 10 and 11.
void syntax() {
    for (const auto& [row, text] : k_usage) {
        mygrrou::qvcenter(text, row, mygrrou::k_background, mygrrou::k_text_colour);
    }
}

} // namespace

int run(const program& prog, int argc, char** argv) {
    // A closed pipe as destination, or a file-size limit reached, is a failed
    // write with its message, not a silent death.
    platform::prepare_process();
    const bool on_terminal = platform::start_terminal_output(platform::k_standard_output);
    screen::_clearscreen(0);
    screen::_displaycursor(0);
    mygrrou::makeborder();
    prog.title();

    const codec::method_record* method = nullptr;
    failure failed;
    bool usage = false;
    if (argc != 5) {
        failed = k_wrong_parameter_count;
        usage = true;
    } else if (method = codec::find_method(argv[1][0]); method == nullptr) {
        failed = k_wrong_option;
        usage = true;
    } else {
        const std::span<char> typed(argv[4], std::strlen(argv[4]));
        const auto password = codec::make_password_key(screen::to_dos_password(typed));
        // The password is not needed after its key is taken; overwriting it
        // takes it out of the process list for the rest of the run.
        platform::wipe_argument(typed, 4);
        platform::show_pending_frame(); // opening a FIFO can wait for its writer
        failed = prog.pass(*method, argv[2], argv[3], password);
    }
    if (failed) {
        if (usage) {
            syntax();
        }
        report(prog.name, *failed, usage, on_terminal);
    }
    screen::_settextposition(24, 1);
    screen::_displaycursor(1);
    platform::finish_terminal_output();
    return failed ? 1 : method->exit_status;
}

} // namespace qvrun
