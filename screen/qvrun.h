#pragma once
// What both programs do around their pass: the screen at start and at exit,
// the usage lines, the one place a failure is shown, and the block loop that
// moves a file through a method's transform while the two bars advance.
#include "codec/methods.h"
#include "codec/password.h"
#include "platform/files.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qvrun {

inline constexpr std::string_view k_opening_source_failed = "Error in opening source file";
inline constexpr std::string_view k_opening_destination_failed =
    "Error in opening destination file";
inline constexpr std::string_view k_reading_failed = "Error in reading source file";
inline constexpr std::string_view k_writing_failed = "Error in writing to destination file";
inline constexpr std::string_view k_wrong_parameter_count = "Incorrect number of parameters";
inline constexpr std::string_view k_wrong_option = "Incorrect syntax for parameter 1";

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

// What a read or write on `fd` should call before it waits: nothing for a
// regular file, which never keeps the program waiting; for a pipe or a
// device, the pending frame, so the screen does not lag while it waits.
platform::waiting_hook waiting_hook_for(int fd);

// Moves the source through `transform` into the destination in blocks of
// 25000 bytes, drawing the read box before the first block, the read bar
// after each read and the transform box (titled by `word`) and bar for each
// block that holds a byte. `length` is the number of bytes to move, or none
// for a source read until its end (a pipe), whose bars fill at the end.
failure transfer_blocks(int source, int destination, std::optional<std::uint64_t> length,
                        const codec::method_key& key, codec::block_transform transform,
                        const char* word);

struct source_file {
    platform::unique_fd fd;
    std::optional<std::uint64_t> length; // none for a pipe, read to its end
};

struct destination_file {
    platform::unique_fd fd;
    bool named = false; // had a name in a folder when it was opened
};

// Opens the source for reading; a folder is no source.
failure open_source(const char* name, source_file& source);

// Creates or empties the destination, unless it is the source itself by
// whatever name or link: that would empty the source before it is read.
failure open_destination(const source_file& source, const char* name,
                         destination_file& destination);

// Closes the source, then the destination. A destination the system could
// not store, or one whose name was removed while the run wrote it (its folder
// deleted, say), is a write failure: the data is not where it was asked for.
failure close_files(source_file& source, destination_file& destination);

} // namespace qvrun
