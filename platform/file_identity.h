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
    // From FileIdInfo (a 64-bit serial, a 128-bit ID) rather than the older
    // call (a 32-bit serial, a 64-bit index): the two spell one file
    // differently, so only identities of one kind compare.
    bool from_file_id_info = false;
};

enum class identity_verdict { same, different, unknown };

// Same or different only when both IDs can be trusted: guaranteed unique,
// neither zero nor all ones, which file systems and network shares give for
// "no ID", and both of one kind. Unknown otherwise, for the caller to judge
// another way.
identity_verdict compare_identities(const file_identity& a, const file_identity& b);

// Whether a full path names a device rather than a file in a folder, so that
// it is never opened just to look at it: the \\.\ names (NUL, CON, a named
// pipe \\.\pipe\...) and the same spelt with \\?\ (\\?\pipe\..., \\?\COM1),
// the pipe and mail slot devices by their object names included. Drive,
// share and volume paths under \\?\ or \\.\ (\\?\C:\, \\.\C:\, \\?\UNC\,
// \\?\Volume{...}) are files: taken for devices they would escape the
// same-file check, and a source so named would be emptied as destination.
bool is_device_path(std::wstring_view full);

} // namespace platform
