#pragma once
// The programs' own message texts, spelling included: stored coded files and
// the scripts that read the messages rely on them as they stand.
#include <string_view>

namespace codec::messages {

inline constexpr std::string_view opening_source_failed = "Error in opening source file";
inline constexpr std::string_view opening_destination_failed = "Error in opening destination file";
inline constexpr std::string_view reading_failed = "Error in reading source file";
inline constexpr std::string_view writing_failed = "Error in writing to destination file";
inline constexpr std::string_view wrong_parameter_count = "Incorrect number of parameters";
inline constexpr std::string_view wrong_option = "Incorrect syntax for parameter 1";
inline constexpr std::string_view password_wrong = "Password wrong";
inline constexpr std::string_view not_coded = "File not coded by TORVEX V 1.2";
inline constexpr std::string_view other_version = "File coded with different vesion of TORVEX";
// The Code decoder's header read failure, misspelt as the old tool shows it.
inline constexpr std::string_view code_header_reading_failed = "Error in rading source file";

} // namespace codec::messages
