#include "decoder_name.h"

#include <filesystem>
#include <system_error>

namespace qvinfo {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr std::string_view k_separators = "\\/";
constexpr char k_path_list = ';';
constexpr std::string_view k_decoder = "qvdecode.exe";
#else
constexpr std::string_view k_separators = "/";
constexpr char k_path_list = ':';
constexpr std::string_view k_decoder = "qvdecode";
#endif

// Names are UTF-8 (WTF-8 on Windows, whose valid forms are UTF-8).
fs::path path_of(std::string_view name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

bool is_file(const fs::path& p) {
    std::error_code error;
    return fs::is_regular_file(p, error);
}

// The qvdecode a shell finds by its name alone, if any.
fs::path found_on(std::string_view search_path) {
    while (true) {
        const std::size_t end = std::min(search_path.find(k_path_list), search_path.size());
        // An empty entry is the current folder, as the shells take it.
        const std::string_view folder = search_path.substr(0, end);
        fs::path candidate = path_of(folder.empty() ? "." : folder) / path_of(k_decoder);
        if (is_file(candidate)) {
            return candidate;
        }
        if (end == search_path.size()) {
            return {};
        }
        search_path.remove_prefix(end + 1);
    }
}

} // namespace

std::string decoder_name(std::string_view program, const char* search_path) {
    const std::size_t slash = program.find_last_of(k_separators);
    if (slash == std::string_view::npos) {
        return "qvdecode";
    }
    std::string beside(program.substr(0, slash + 1));
#ifdef _WIN32
    // cmd.exe takes a / in a program's name as the start of a switch.
    for (char& c : beside) {
        c = c == '/' ? '\\' : c;
    }
#endif
    beside += k_decoder;
    if (!is_file(path_of(beside))) {
        return "qvdecode";
    }
    if (search_path != nullptr) {
        const fs::path found = found_on(search_path);
        std::error_code error;
        if (!found.empty() && fs::equivalent(found, path_of(beside), error)) {
            return "qvdecode";
        }
    }
    return beside;
}

bool windows_commands() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

} // namespace qvinfo
