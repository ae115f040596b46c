// Files on Windows through the system's own calls. The descriptors are the C
// runtime's numbers for system handles (0, 1 and 2 the standard ones), but
// every read and write goes to the handle itself: always binary, so CR LF and
// 0x1A bytes pass untouched, which the runtime's text mode would not leave.
#include "files.h"

#include "file_identity.h"
#include "handles_win32.h"
#include "wtf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <windows.h>

namespace platform {
namespace {

// Other programs may read, write and delete the files meanwhile, as on a POSIX
// system: a destination deleted while it is written is seen at its close
// (has_name), not refused up front.
constexpr DWORD k_share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One call moves at most this much, so a count always fits a DWORD.
constexpr std::size_t k_most_per_call = std::size_t{1} << 30;

// The name joined to the current folder, as Windows limits and reads it.
std::wstring full_path_of(const std::wstring& wide) {
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return wide;
    }
    std::wstring full(needed, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    full.resize(got);
    return full;
}

// Names arrive as WTF-8, so any name the command line held comes back whole.
// A name whose full path (a short name in a deep folder counts) passes the
// classic limit is given in its long form; others stay as typed, so NUL and
// CON keep working.
std::wstring wide_name(const char* name) {
    const auto units = from_wtf8(name);
    if (!units || units->empty()) {
        return {};
    }
    std::wstring wide(units->begin(), units->end());
    if (wide.starts_with(L"\\\\?\\")) {
        return wide;
    }
    const std::wstring full = full_path_of(wide);
    if (full.size() < MAX_PATH || is_device_path(full)) {
        return wide;
    }
    if (full.starts_with(L"\\\\.\\")) { // a file by its device path: \\.\C:\...
        return L"\\\\?\\" + full.substr(4);
    }
    if (full.starts_with(L"\\\\")) { // a share: \\server\share\...
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

int open_handle(const char* name, DWORD access, DWORD disposition, int mode) {
    const std::wstring wide = wide_name(name);
    if (wide.empty()) {
        ::SetLastError(ERROR_PATH_NOT_FOUND); // as the system answers an empty name
        return -1;
    }
    HANDLE handle = ::CreateFileW(wide.c_str(), access, k_share_all, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), mode | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES); // the runtime's table is full
    }
    return fd;
}

bool is_disk_file(HANDLE handle) {
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

bool information_of(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info) != 0;
}

// FileIdInfo and its record, from Windows 8 on; the build names Windows 7.
constexpr auto k_file_id_info = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);
struct file_id_info {
    ULONGLONG volume;
    BYTE id[16];
};

// The 128-bit ID where the system has it (ReFS's do not fit the 64-bit
// index), else the 64-bit index.
std::optional<file_identity> identity_of(HANDLE handle) {
    file_identity identity;
    // A local file system's IDs are its own; a share's are whatever its
    // server makes up, unless the server vouches for them.
    DWORD flags = 0;
    FILE_REMOTE_PROTOCOL_INFO remote{};
    const bool vouched = ::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr,
                                                         &flags, nullptr, 0) != 0 &&
                         (flags & FILE_SUPPORTS_OPEN_BY_FILE_ID) != 0;
    identity.unique_ids = vouched || ::GetFileInformationByHandleEx(handle, FileRemoteProtocolInfo,
                                                                    &remote, sizeof remote) == 0;
    file_id_info id{};
    if (::GetFileInformationByHandleEx(handle, k_file_id_info, &id, sizeof id) != 0) {
        identity.volume = id.volume;
        std::memcpy(identity.id.data(), id.id, sizeof id.id);
        identity.from_file_id_info = true;
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!information_of(handle, info)) {
        return std::nullopt;
    }
    identity.volume = info.dwVolumeSerialNumber;
    const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    std::memcpy(identity.id.data(), &index, sizeof index);
    return identity;
}

// The path the system resolved the handle to (case, short names and links
// undone); empty when it does not say.
std::wstring final_path_of(HANDLE handle) {
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_NT;
    const DWORD needed = ::GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
    if (needed == 0) {
        return {};
    }
    std::wstring path(needed, L'\0');
    const DWORD got = ::GetFinalPathNameByHandleW(handle, path.data(), needed, flags);
    path.resize(got < needed ? got : 0);
    return path;
}

// Without IDs to trust, one path for both is the same file; two paths may
// still be one file, but two files never one path.
bool same_final_path(HANDLE a, HANDLE b) {
    const std::wstring first = final_path_of(a);
    const std::wstring second = final_path_of(b);
    return !first.empty() && first.size() == second.size() &&
           ::CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                  static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

// Whether a read or write on `handle` may wait for another program: a pipe
// with nothing in it (when reading), any pipe when writing, and a character
// device such as the console. Disk files never do.
bool may_wait(HANDLE handle, bool reading) {
    switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        if (!reading) {
            return true;
        }
        DWORD available = 0;
        return ::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != 0 &&
               available == 0;
    }
    case FILE_TYPE_CHAR:
        return true;
    default:
        return false;
    }
}

} // namespace

// Opening is not interrupted on Windows, so the hook never runs.
int open_for_reading(const char* name, waiting_hook) {
    return open_handle(name, GENERIC_READ, OPEN_EXISTING, _O_RDONLY);
}

// Creates the file or empties it, as the C runtime's "wb" does.
int open_for_writing(const char* name, waiting_hook) {
    return open_handle(name, GENERIC_WRITE, CREATE_ALWAYS, _O_WRONLY);
}

bool close_file(int fd) {
    return ::_close(fd) == 0;
}

std::optional<file_facts> describe_open_file(int fd) {
    const HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    file_facts facts;
    if (!is_disk_file(handle)) {
        if (::GetFileType(handle) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
            return std::nullopt;
        }
        return facts; // a pipe, the console or another device: read to its end
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!information_of(handle, info)) {
        return std::nullopt;
    }
    facts.is_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    LARGE_INTEGER size{};
    if (!facts.is_directory && ::GetFileSizeEx(handle, &size) != 0) {
        facts.length = static_cast<std::uint64_t>(size.QuadPart);
    }
    return facts;
}

// By volume serial number and file ID (the C runtime's st_dev and st_ino are
// zero here and would call every pair the same file), where the file system
// vouches for its IDs; by the resolved path where it does not (FAT, network
// shares, an ID of zero), so that two files are never taken for one.
bool names_same_file(int fd, const char* name) {
    const HANDLE open_file = handle_of(fd);
    if (open_file == INVALID_HANDLE_VALUE || !is_disk_file(open_file)) {
        return false;
    }
    const std::wstring wide = wide_name(name);
    // Opening a device to compare it would connect to it: a named pipe's
    // server would lose its one client. A device is no file of a folder.
    if (wide.empty() || is_device_path(wide) || is_device_path(full_path_of(wide))) {
        return false;
    }
    HANDLE named = ::CreateFileW(wide.c_str(), 0, k_share_all, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool same = false;
    const auto first = identity_of(open_file);
    const auto second = identity_of(named);
    if (first && second) {
        switch (compare_identities(*first, *second)) {
        case identity_verdict::same:
            same = true;
            break;
        case identity_verdict::different:
            break;
        case identity_verdict::unknown:
            same = same_final_path(open_file, named);
            break;
        }
    }
    ::CloseHandle(named);
    return same;
}

// A file deleted while open is pending deletion (or, where deletion is
// immediate, has no links left): its name is gone either way.
bool has_name(int fd) {
    const HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE || !is_disk_file(handle)) {
        return handle != INVALID_HANDLE_VALUE;
    }
    FILE_STANDARD_INFO info{};
    if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) == 0) {
        return false;
    }
    return info.DeletePending == FALSE && (info.Directory != FALSE || info.NumberOfLinks > 0);
}

bool is_regular_file(int fd) {
    const HANDLE handle = handle_of(fd);
    BY_HANDLE_FILE_INFORMATION info{};
    return handle != INVALID_HANDLE_VALUE && is_disk_file(handle) && information_of(handle, info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Windows reserves nothing ahead here: the writes allocate as they go, and a
// failed run has nothing to give back.
bool reserve_blocks(int, std::uint64_t) {
    return false;
}

void release_reserved_blocks(int) {}

void release_reserved_blocks_on_ending_signal(int) {}

// The CPUs of the process's affinity mask (one processor group's at most).
unsigned available_cpus() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) == 0 || process == 0) {
        return 1;
    }
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}

transfer read_fully(int fd, std::span<std::uint8_t> buffer, waiting_hook hook) {
    transfer done;
    const HANDLE handle = handle_of(fd);
    while (done.count < buffer.size()) {
        if (hook != nullptr && may_wait(handle, true)) {
            hook();
        }
        const auto asked =
            static_cast<DWORD>(std::min(buffer.size() - done.count, k_most_per_call));
        DWORD got = 0;
        if (::ReadFile(handle, buffer.data() + done.count, asked, &got, nullptr) == 0) {
            // A pipe whose writer has gone has ended; anything else failed.
            const DWORD error = ::GetLastError();
            done.failed = error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF;
            done.error = done.failed ? static_cast<int>(error) : 0;
            break;
        }
        if (got == 0) { // the end, as the C runtime also takes it from a pipe
            break;
        }
        done.count += got;
    }
    return done;
}

transfer write_fully(int fd, std::span<const std::uint8_t> bytes, waiting_hook hook) {
    transfer done;
    const HANDLE handle = handle_of(fd);
    while (done.count < bytes.size()) {
        if (hook != nullptr && may_wait(handle, false)) {
            hook();
        }
        const auto asked = static_cast<DWORD>(std::min(bytes.size() - done.count, k_most_per_call));
        DWORD put = 0;
        if (::WriteFile(handle, bytes.data() + done.count, asked, &put, nullptr) == 0) {
            done.failed = true; // a closed pipe, a full disk
            done.error = static_cast<int>(::GetLastError());
            break;
        }
        if (put == 0) { // a device that took nothing, and gave no reason
            done.failed = true;
            break;
        }
        done.count += put;
    }
    return done;
}

} // namespace platform
