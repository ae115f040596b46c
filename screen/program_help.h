#pragma once
// The programs' answers to --help and --version, word for word the same
// from the native programs and from the node programs.
#include <string>
#include <string_view>

namespace mygrrou {

inline constexpr const char* k_coder_purpose =
    "Codes SOURCE into DESTINATION, a TORVEX 1.2 coded file, under PASSWORD.";
inline constexpr const char* k_decoder_purpose =
    "Decodes SOURCE, a TORVEX 1.2 coded file, into DESTINATION with PASSWORD.";

// The usage, `purpose`, the three methods and the exit statuses, then
// `manual`: the line that says where the manual is, which differs from
// system to system.
std::string help_text(std::string_view name, std::string_view purpose, std::string_view manual);

// Where a system has manual pages: the line of --help that names the page.
std::string manual_page_line(std::string_view name);

// The answer to --version: the name, the release and a newline.
std::string version_text(std::string_view name);

} // namespace mygrrou
