#include "pass_files.h"

#include "platform/terminal.h"

namespace qvrun {

failure open_source(const char* name, source_file& source) {
    source.fd = platform::unique_fd(platform::open_for_reading(name, platform::show_pending_frame));
    if (!source.fd) {
        return failed_step(k_opening_source_failed, failed_file::source, platform::last_error());
    }
    const auto facts = platform::describe_open_file(source.fd.get());
    if (!facts) {
        return failed_step(k_opening_source_failed, failed_file::source, platform::last_error());
    }
    if (facts->is_directory) {
        return failed_step(k_opening_source_failed, failed_file::source, platform::folder_error());
    }
    // A file that reports no length may hold data all the same (/proc's
    // files do): it is read to its end, as a pipe is. A truly empty file ends
    // the same way, with nothing read.
    source.length = facts->length == 0 ? std::nullopt : facts->length;
    return std::nullopt;
}

failure open_destination(const source_file& source, const char* name,
                         destination_file& destination) {
    if (platform::names_same_file(source.fd.get(), name)) {
        return k_opening_destination_failed;
    }
    destination.fd =
        platform::unique_fd(platform::open_for_writing(name, platform::show_pending_frame));
    if (!destination.fd) {
        return failed_step(k_opening_destination_failed, failed_file::destination,
                           platform::last_error());
    }
    destination.named = platform::has_name(destination.fd.get());
    return std::nullopt;
}

failure close_files(source_file& source, destination_file& destination) {
    source.fd.close();
    const bool removed = destination.named && !platform::has_name(destination.fd.get());
    if (!destination.fd.close()) {
        return failed_step(k_writing_failed, failed_file::destination, platform::last_error());
    }
    if (removed) {
        return k_writing_failed;
    }
    return std::nullopt;
}

} // namespace qvrun
