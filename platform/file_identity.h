#pragma once
// Windows's rules for telling whether two names reach one file, kept apart
// from the calls that fetch what they judge, so every system tests them.
#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

// What the system tells of an open file: its volume's serial number and its
// ID there (128 bits from FileIdInfo; the 64-bit file index, zero-extended,
// where that is all there is), and whether they are unique on the volume: a
// local file system's, or a share's whose server vouches for them
// (FILE_SUPPORTS_OPEN_BY_FILE_ID).
struct file_identity {
    std::uint64_t volume = 0;
    std::array<std::uint8_t, 16> id{};
    bool unique_ids = false;
};

enum class identity_verdict { same, different, unknown };

// Same or different only when both IDs can be trusted: guaranteed unique,
// and neither zero nor all ones, which file systems and network shares give
// for "no ID". Unknown otherwise, for the caller to judge another way.
identity_verdict compare_identities(const file_identity& a, const file_identity& b);

// Whether a full path names a device rather than a file in a folder, so that
// it is never opened just to look at it: the \\.\ names (NUL, CON, a named
// pipe \\.\pipe\...) and the same spelt with \\?\ (\\?\pipe\..., \\?\COM1),
// the pipe and mail slot devices by their object names included. Drive,
// share and volume paths under \\?\ (\\?\C:\, \\?\UNC\, \\?\Volume{...}) are files.
bool is_device_path(std::wstring_view full);

} // namespace platform
