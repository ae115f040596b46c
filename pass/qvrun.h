#pragma once
// The run frame both programs share: the screen at start and at exit, the
// usage lines, and the one place a failure is shown.
#include "codec/messages.h"
#include "codec/methods.h"
#include "codec/password.h"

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

// A pass ends with nothing (success) or the message of what failed.
using failure = std::optional<std::string_view>;

using pass_function = failure (*)(const codec::method_record& method, const char* source_filename,
                                  const char* dest_filename, const codec::password_key& password);

struct program {
    const char* name;   // for messages on standard error
    void (*title)();    // draws the title on row 4
    pass_function pass; // the pass, for whichever method the option names
};

// A whole run of either program: the screen set up (frame and title), the
// command line checked, the password read and wiped from the process list,
// the pass run, and the one exit path every outcome takes: the message on
// the error line (or on standard error without a terminal), the text
// position at row 24, column 1, the cursor shown. Returns the exit status:
// 1 on any failure, else the method's own.
int run(const program& prog, int argc, char** argv);

} // namespace qvrun
