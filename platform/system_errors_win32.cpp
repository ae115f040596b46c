// Why a file failed on Windows: the system's code for it and its words.
#include "files.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <windows.h>

namespace platform {
namespace {

// The words of the Windows messages for the codes a file can meet, as an
// English Windows says them, so the line reads the same whatever language
// the system speaks and whatever code page the console shows.
struct error_words {
    DWORD code;
    const char* text;
};
constexpr error_words k_error_words[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file"},
    {ERROR_ACCESS_DENIED, "Access is denied"},
    {ERROR_INVALID_HANDLE, "The handle is invalid"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command"},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified"},
    {ERROR_WRITE_PROTECT, "The media is write protected"},
    {ERROR_NOT_READY, "The device is not ready"},
    {ERROR_CRC, "Data error (cyclic redundancy check)"},
    {ERROR_SEEK, "The drive cannot locate a specific area or track on the disk"},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device"},
    {ERROR_READ_FAULT, "The system cannot read from the specified device"},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning"},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process"},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has "
                           "locked a portion of the file"},
    {ERROR_HANDLE_DISK_FULL, "The disk is full"},
    {ERROR_NOT_SUPPORTED, "The request is not supported"},
    {ERROR_BAD_NETPATH, "The network path was not found"},
    {ERROR_NETNAME_DELETED, "The specified network name is no longer available"},
    {ERROR_BAD_NET_NAME, "The network name cannot be found"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect"},
    {ERROR_BROKEN_PIPE, "The pipe has been ended"},
    {ERROR_DISK_FULL, "There is not enough space on the disk"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect"},
    {ERROR_DIRECTORY, "The directory name is invalid"},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long"},
    {ERROR_PIPE_BUSY, "All pipe instances are busy"},
    {ERROR_NO_DATA, "The pipe is being closed"},
    {ERROR_DELETE_PENDING,
     "The file cannot be opened because it is in the process of being deleted"},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved"},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error"},
    {ERROR_CANT_ACCESS_FILE, "The file cannot be accessed by the system"},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system"},
};

} // namespace

int last_error() {
    return static_cast<int>(::GetLastError());
}

// Opening a folder as a file is refused so.
int folder_error() {
    return ERROR_ACCESS_DENIED;
}

// Rarer codes keep their number, which the system's error lookup names.
std::string error_text(int code) {
    const auto known =
        std::find_if(std::begin(k_error_words), std::end(k_error_words),
                     [code](const error_words& w) { return w.code == static_cast<DWORD>(code); });
    if (known != std::end(k_error_words)) {
        return known->text;
    }
    return "Windows error " + std::to_string(code);
}

} // namespace platform
