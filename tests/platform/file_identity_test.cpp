// Windows's same-file rules: IDs count only where the file system vouches
// for them and they are real, and device names are known from their spelling.
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::file_identity;
using platform::identity_verdict;

// Builds an identity as FileIdInfo would report it, on a volume that vouches for its IDs. Only the
// first and last of the sixteen ID bytes are set, so ntfs(7, 1, 1) and ntfs(7, 1, 2) differ in
// nothing but the last byte, which a comparison of the lower 64 bits would miss.
file_identity ntfs(std::uint64_t volume, std::uint8_t low, std::uint8_t high = 0) {
    file_identity file;
    file.volume = volume;
    file.id[0] = low;
    file.id[15] = high; // past the 64-bit index: ReFS's IDs differ there
    file.unique_ids = true;
    file.from_file_id_info = true;
    return file;
}

TEST(FileIdentity, IdsCountOnlyWhereTheyAreGuaranteedAndReal) {
    file_identity all_ones = ntfs(7, 0);
    all_ones.id.fill(0xFF);
    file_identity unvouched = ntfs(7, 1);
    // Volume and ID stay those of ntfs(7, 1), so only this flag can turn the verdict from same to
    // unknown.
    unvouched.unique_ids = false;
    // The older call's 32-bit serial and 64-bit index, for one handle that
    // FileIdInfo did not answer.
    file_identity older = ntfs(7, 1);
    // Again the same volume and ID as ntfs(7, 1). The two calls report numbers of different
    // widths, so a mixed pair proves nothing either way, while two answers from the older call can
    // be compared with each other.
    older.from_file_id_info = false;
    struct identity_case {
        const char* what;
        file_identity a;
        file_identity b;
        identity_verdict expected;
    };
    // Whether the IDs are usable has to be settled before they are compared: in the row with one
    // zero ID the bytes differ, yet the answer is unknown and not different.
    const identity_case cases[] = {
        {"one file", ntfs(7, 1), ntfs(7, 1), identity_verdict::same},
        {"another index", ntfs(7, 1), ntfs(7, 2), identity_verdict::different},
        {"another volume", ntfs(7, 1), ntfs(8, 1), identity_verdict::different},
        {"128-bit IDs alike in their low half", ntfs(7, 1, 1), ntfs(7, 1, 2),
         identity_verdict::different},
        {"both IDs zero (a share that has none)", ntfs(7, 0), ntfs(7, 0),
         identity_verdict::unknown},
        {"one ID zero", ntfs(7, 0), ntfs(7, 1), identity_verdict::unknown},
        {"IDs of all ones (no ID)", all_ones, all_ones, identity_verdict::unknown},
        {"a share whose server does not vouch for its IDs", unvouched, unvouched,
         identity_verdict::unknown},
        {"one of the two unvouched", ntfs(7, 1), unvouched, identity_verdict::unknown},
        {"one from FileIdInfo, one from the older call", ntfs(7, 1), older,
         identity_verdict::unknown},
        {"both from the older call", older, older, identity_verdict::same},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::compare_identities(c.a, c.b), c.expected);
        // The verdict must not depend on the order of the two files. A check made on the first one
        // alone would pass the row with one unvouched file in one order and fail it in the other.
        EXPECT_EQ(platform::compare_identities(c.b, c.a), c.expected);
    }
}

TEST(FileIdentity, DevicesAreKnownByTheirNamesWhateverThePrefix) {
    struct name_case {
        const wchar_t* name;
        bool device;
    };
    // The prefix alone decides nothing, what follows it does. The word pipe counts directly after
    // a prefix or as the share of a server, so \\server\pipe\qv is a device and
    // \\server\share\pipe\qv a file. A drive with a path behind it is a file even after \\.\, but
    // the bare drive is a device. Letter case makes no difference.
    const name_case cases[] = {
        {L"\\\\.\\pipe\\qv", true},
        {L"\\\\?\\pipe\\qv", true},
        {L"\\\\?\\PIPE\\qv", true},
        {L"\\??\\pipe\\qv", true},
        {L"\\\\?\\mailslot\\qv", true},
        {L"\\\\?\\GLOBALROOT\\Device\\NamedPipe\\qv", true},
        {L"\\\\?\\globalroot\\device\\namedpipe\\qv", true},
        {L"\\\\?\\COM1", true},
        {L"\\\\.\\NUL", true},
        {L"\\\\?\\C:\\data\\pipe\\qv", false},
        {L"\\\\?\\c:\\qv", false},
        {L"\\\\?\\UNC\\server\\share\\qv", false},
        {L"\\\\?\\Volume{0b1e5c9a-0000-0000-0000-100000000000}\\qv", false},
        {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolumeShadowCopy1\\qv", false},
        {L"C:\\pipe\\qv", false},
        {L"\\\\server\\pipe\\qv", true},
        {L"\\\\?\\UNC\\server\\pipe\\qv", true},
        {L"\\\\server\\mailslot\\qv", true},
        {L"\\\\server\\share\\pipe\\qv", false},
        // Files spelt as device paths: the same-file check must open them.
        {L"\\\\.\\C:\\data\\qv", false},
        {L"\\\\.\\c:/qv", false},
        {L"\\\\.\\UNC\\server\\share\\qv", false},
        {L"\\\\.\\Volume{0b1e5c9a-0000-0000-0000-100000000000}\\qv", false},
        {L"\\\\.\\GLOBALROOT\\Device\\HarddiskVolume1\\qv", false},
        {L"\\\\.\\C:", true}, // the volume itself
        {L"\\\\.\\UNC\\server\\pipe\\qv", true},
        {L"\\\\.\\GLOBALROOT\\Device\\NamedPipe\\qv", true},
    };
    for (const auto& c : cases) {
        // Narrowing the name for the trace loses nothing, as the names in the table are all ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::wstring(c.name).size()));
        EXPECT_EQ(platform::is_device_path(c.name), c.device);
    }
}

} // namespace
