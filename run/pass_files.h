#pragma once
// Opening and closing the two files of a pass, with the checks that keep a
// run from destroying data.
#include "qvrun.h"

#include "platform/files.h"

#include <cstdint>
#include <optional>

namespace qvrun {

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
