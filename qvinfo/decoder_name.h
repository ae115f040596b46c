#pragma once
// The decoder that qvinfo's commands name.
#include <string>
#include <string_view>

namespace qvinfo {

// "qvdecode" when qvinfo was started by its name alone, or when the
// qvdecode that `search_path` (PATH, or none) finds first is the one beside
// qvinfo; else the path of the one beside qvinfo (`program`, as qvinfo was
// started, with its last part swapped for qvdecode, qvdecode.exe on
// Windows), which pairs with it. "qvdecode" too when there is none beside.
std::string decoder_name(std::string_view program, const char* search_path);

// Whether the commands are for the Windows shells (cmd.exe, PowerShell), not
// for a POSIX one.
bool windows_commands();

} // namespace qvinfo
