#pragma once
// The system handle behind one of the C runtime's descriptors, for the
// Windows files of the platform layer.
#include <io.h>
#include <windows.h>

namespace platform {

// INVALID_HANDLE_VALUE when there is none, also for a standard descriptor
// of a process started without one (a service, say), which the runtime
// marks with -2.
inline HANDLE handle_of(int fd) {
    const intptr_t handle = ::_get_osfhandle(fd);
    if (handle == -2) {
        return INVALID_HANDLE_VALUE;
    }
    // The C runtime hands its handles over as integers.
    return reinterpret_cast<HANDLE>(handle); // NOLINT(performance-no-int-to-ptr)
}

} // namespace platform
