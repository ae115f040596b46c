#pragma once
// The run frame both programs share: the screen at start and at exit, the
// usage lines, and the one place a failure is shown.
#include "codec/messages.h"
#include "codec/methods.h"
#include "codec/password.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvrun {

inline constexpr std::string_view k_opening_source_failed = codec::messages::opening_source_failed;
inline constexpr std::string_view k_opening_destination_failed =
    codec::messages::opening_destination_failed;
inline constexpr std::string_view k_reading_failed = codec::messages::reading_failed;
inline constexpr std::string_view k_writing_failed = codec::messages::writing_failed;
inline constexpr std::string_view k_wrong_parameter_count = codec::messages::wrong_parameter_count;
inline constexpr std::string_view k_wrong_option = codec::messages::wrong_option;

// The file a failure met, for the line that names it.
enum class failed_file : std::uint8_t { none, source, destination };

// What failed: its message and, where the system said why, the file and the
// system's code for the reason (errno, or GetLastError on Windows).
struct failed_step {
    // A failure without a reason: a header check, a source cut short.
    failed_step(std::string_view text) : message(text) {} // NOLINT(google-explicit-constructor)
    failed_step(std::string_view text, failed_file on, int code)
        : message(text), file(code != 0 ? on : failed_file::none), error(code) {}

    bool operator==(const failed_step&) const = default;
    bool operator==(std::string_view text) const { return message == text; }

    std::string_view message;
    failed_file file = failed_file::none;
    int error = 0;
};

// A pass ends with nothing (success) or what failed.
using failure = std::optional<failed_step>;

using pass_function = failure (*)(const codec::method_record& method, const char* source_filename,
                                  const char* dest_filename, const codec::password_key& password);

struct program {
    const char* name;    // for messages on standard error
    const char* purpose; // the sentence --help says it with
    void (*title)();     // draws the title on row 4
    pass_function pass;  // the pass, for whichever method the option names
    // Whether the destination may be the screen's own terminal, which then
    // takes the data and no screen is drawn (the two would garble each other).
    bool terminal_destination_hides_screen;
};

// A whole run of either program: the screen set up (frame and title), the
// command line checked, the password read and wiped from the process list,
// the pass run, and the one exit path every outcome takes: the message on
// the error line, the text position at row 24, column 1, the cursor shown,
// and the message on standard error as well unless the terminal showed it
// in full. Returns the exit status: 1 on any failure, else the method's own.
// "--help" or "--version" as the only argument prints the usage or the
// version on standard output, draws nothing and returns 0 (1 when the text
// could not be written).
int run(const program& prog, int argc, char** argv);

} // namespace qvrun
