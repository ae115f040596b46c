#include "qvrun.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "screen/cp437.h"
#include "screen/mygrrou.h"
#include "screen/program_frame.h"
#include "screen/program_help.h"
#include "screen/shell_word.h"
#include "screen/textscreen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace qvrun {
namespace {

using mygrrou::k_usage;

bool write_text(int fd, std::string_view text) {
    return !platform::write_fully(fd,
                                  {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})
                .failed;
}

// As without a terminal: "program: message" on standard error, after the
// usage lines for a command-line fault; then, where the system said why,
// "program: file: reason", as Unix tools say it. Scripts match the first
// line as it has always been, so the reason has a line of its own.
void write_failure(std::string_view program_name, const failed_step& failed, bool with_usage,
                   char** argv) {
    std::string text;
    if (with_usage) {
        for (const auto& [row, line] : k_usage) {
            text.append(line).append("\n");
        }
    }
    text.append(program_name).append(": ").append(failed.message).append("\n");
    if (failed.file != failed_file::none) {
        const char* name = argv[failed.file == failed_file::source ? 2 : 3];
        text.append(program_name).append(": ").append(screen::shown_name(name)).append(": ");
        text.append(platform::error_text(failed.error)).append("\n");
    }
    (void)write_text(platform::k_standard_error, text);
}

// Whether the terminal showed `text`, centred on `row`, in full.
bool showed_centred(const char* text, short row) {
    const int first = mygrrou::centred_column(text);
    return platform::showed_in_full(row, first, first + static_cast<int>(std::strlen(text)) - 1);
}

bool showed_failure(std::string_view message, bool with_usage) {
    if (with_usage && !std::all_of(k_usage.begin(), k_usage.end(), [](const auto& usage) {
            return showed_centred(usage.second, usage.first);
        })) {
        return false;
    }
    return showed_centred(std::string(message).c_str(), mygrrou::k_error_row);
}

int answer(std::string_view text) {
    return write_text(platform::k_standard_output, text) ? 0 : 1;
}

// --help or --version as the only argument: the status of the answer; none
// for every other command line.
std::optional<int> answer_alone(const program& prog, int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        return answer(
            mygrrou::help_text(prog.name, prog.purpose, platform::where_the_manual_is(prog.name)));
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        return answer(mygrrou::version_text(prog.name));
    }
    return std::nullopt;
}

// The frame and the title, shown on standard output's terminal unless the
// destination is that very terminal. Returns whether they are shown.
bool start_screen(const program& prog, int argc, char** argv) {
    const bool destination_is_screen =
        prog.terminal_destination_hides_screen && argc == 5 &&
        platform::names_terminal_of(argv[3], platform::k_standard_output);
    const bool on_terminal =
        !destination_is_screen && platform::start_terminal_output(platform::k_standard_output);
    screen::_clearscreen(0);
    screen::_displaycursor(0);
    mygrrou::makeborder();
    prog.title();
    return on_terminal;
}

} // namespace

int run(const program& prog, int argc, char** argv) {
    // A closed pipe as destination, or a file-size limit reached, is a failed
    // write with its message, not a silent death.
    platform::prepare_process();
    if (const auto status = answer_alone(prog, argc, argv)) {
        return *status;
    }
    const bool on_terminal = start_screen(prog, argc, argv);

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
            mygrrou::syntax();
        }
        mygrrou::error(std::string(failed->message).c_str());
    }
    // Standard error redirected to a log, even from a terminal, gets the line
    // the screen shows.
    const bool errors_on_screen =
        on_terminal && platform::is_screen_terminal(platform::k_standard_error);
    screen::_settextposition(24, 1);
    screen::_displaycursor(1);
    platform::finish_terminal_output();
    // A line the terminal cut, or never showed (a job in the background, a
    // terminal too small), goes to standard error once the terminal is restored.
    if (failed && !(errors_on_screen && showed_failure(failed->message, usage))) {
        write_failure(prog.name, *failed, usage, argv);
    }
    return failed ? 1 : method->exit_status;
}

} // namespace qvrun
