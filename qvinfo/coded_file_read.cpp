// Reading a coded file through the system: what qvinfo's programs need and
// the page, which is handed the bytes, does not.
#include "coded_file_read.h"
#include "platform/files.h"

#include <array>
#include <span>

namespace qvinfo {
namespace {

// Reads until `buffer` is full or the file ends; false on a read error.
bool read_up_to(int fd, std::span<std::uint8_t> buffer, std::size_t& got) {
    const platform::transfer t = platform::read_fully(fd, buffer);
    got = t.count;
    return !t.failed;
}

} // namespace

read_result read_coded_file(const char* name, std::size_t start_bytes, bool count_rest) {
    read_result result;
    const platform::unique_fd f(platform::open_for_reading(name));
    const auto facts = f ? platform::describe_open_file(f.get()) : std::nullopt;
    if (!facts || facts->is_directory) {
        result.failure = pass::k_opening_failed;
        return result;
    }
    coded_file& file = result.file;
    file.regular = facts->length.has_value();
    codec::header_image image{};
    if (!read_up_to(f.get(), image, file.header_bytes)) {
        result.failure = pass::k_reading_failed;
        return result;
    }
    file.header = codec::read_header(std::span(image).first(file.header_bytes));
    judge_header(file);
    if (!file.fault.empty()) {
        return result;
    }
    file.start.resize(start_bytes);
    std::size_t got = 0;
    if (!read_up_to(f.get(), file.start, got)) {
        result.failure = pass::k_reading_failed;
        return result;
    }
    file.start.resize(got);
    if (facts->length) {
        const std::uint64_t size = *facts->length;
        file.data_length = size >= codec::k_header_size ? size - codec::k_header_size : 0;
    } else {
        file.data_length = got;
        if (count_rest) {
            std::array<std::uint8_t, 65536> scratch{};
            std::size_t more = 0;
            do {
                if (!read_up_to(f.get(), scratch, more)) {
                    result.failure = pass::k_reading_failed;
                    return result;
                }
                file.data_length += more;
            } while (more == scratch.size());
        }
    }
    return result;
}

} // namespace qvinfo
