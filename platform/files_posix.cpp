/*
 * Opens, inspects, reads, writes and closes files through POSIX calls on bare descriptors. The
 * opens and transfers start again when a signal interrupts them, and a hook lets the caller act
 * around a wait. Reads and writes add up partial calls in a `transfer`, so a failure still reports
 * the bytes moved before it. The one piece of shared state is the descriptor whose reserved blocks
 * a signal cleanup gives back.
 */
#include "files.h"

#include "ending_signals_posix.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// A file of 2 GiB or more needs 64-bit offsets, 32-bit systems included
// (the build asks for them with _FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits: build with _FILE_OFFSET_BITS=64");

namespace platform {

int last_error() {
    return errno;
}

int folder_error() {
    return EISDIR;
}

// The programs never set a locale, so the words are the C library's English.
std::string error_text(int code) {
    return std::strerror(code);
}

int open_for_reading(const char* name, waiting_hook interrupted) {
    for (;;) {
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
        if (interrupted != nullptr) {
            interrupted();
        }
    }
}

int open_for_writing(const char* name, waiting_hook interrupted) {
    for (;;) {
        // The open itself empties an existing file, so any comparison with the source has to come
        // before it. O_NOCTTY keeps a terminal opened by name from becoming the controlling one.
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
        if (interrupted != nullptr) {
            interrupted();
        }
    }
}

bool close_file(int fd) {
    // After EINTR the descriptor is already gone on Linux: never close twice.
    return ::close(fd) == 0 || errno == EINTR;
}

std::optional<file_facts> describe_open_file(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    file_facts facts;
    facts.is_directory = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode)) {
        facts.length = static_cast<std::uint64_t>(st.st_size);
    } else if (S_ISBLK(st.st_mode)) {
        // fstat gives no usable size for a block device, so the end offset serves as its length.
        // This leaves the offset at 0, so call it before reading; if the rewind fails, no length
        // is given.
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end >= 0 && ::lseek(fd, 0, SEEK_SET) == 0) {
            facts.length = static_cast<std::uint64_t>(end);
        }
    }
    return facts;
}

bool names_same_file(int fd, const char* name) {
    struct stat open_file {};
    struct stat named {};
    if (::fstat(fd, &open_file) != 0 || ::stat(name, &named) != 0) {
        return false;
    }
    return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

namespace {

void warn_before_waiting(int fd, short events, waiting_hook hook) {
    if (hook == nullptr) {
        return;
    }
    pollfd p{fd, events, 0};
    // A zero timeout makes poll only ask. Just a result of 0 means a wait; a hangup or an error
    // counts as ready, and the call that follows reports it.
    if (::poll(&p, 1, 0) == 0) {
        hook();
    }
}

} // namespace

bool has_name(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_nlink > 0);
}

bool is_regular_file(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void release_reserved_blocks(int fd) {
    // Cutting a file to its own length drops the blocks past its end.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (::ftruncate(fd, st.st_size) != 0 && errno == EINTR) {
        }
    }
}

namespace {

// The handler may read this between any two instructions, hence the type; -1 means nothing to
// release.
volatile std::sig_atomic_t g_reserved_fd = -1;

// Only async-signal-safe calls: fstat and ftruncate.
void release_for_ending_signal() {
    const int fd = g_reserved_fd;
    if (fd >= 0) {
        release_reserved_blocks(fd);
    }
}

} // namespace

void release_reserved_blocks_on_ending_signal(int fd) {
    // Stored before the cleanup is registered, so the handler finds it. Passing -1 leaves the
    // cleanup registered but idle; do so before closing `fd`, whose number may be reused.
    g_reserved_fd = fd;
    if (fd >= 0) {
        run_before_ending_signals(release_for_ending_signal, cleanup_stage::files);
    }
}

transfer read_fully(int fd, std::span<std::uint8_t> buffer, waiting_hook hook) {
    transfer done;
    while (done.count < buffer.size()) {
        warn_before_waiting(fd, POLLIN, hook);
        const ssize_t got = ::read(fd, buffer.data() + done.count, buffer.size() - done.count);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file: a short count without failure.
        if (got <= 0) {
            done.failed = got < 0;
            done.error = got < 0 ? errno : 0;
            break;
        }
        done.count += static_cast<std::size_t>(got);
    }
    return done;
}

transfer write_fully(int fd, std::span<const std::uint8_t> bytes, waiting_hook hook) {
    transfer done;
    while (done.count < bytes.size()) {
        warn_before_waiting(fd, POLLOUT, hook);
        // 2,500,000 bytes go as 1,000,000, 1,000,000 and 500,000; after a short write the next
        // call starts at the first byte not taken.
        const ssize_t put = ::write(fd, bytes.data() + done.count,
                                    std::min(bytes.size() - done.count, k_largest_write_call));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) { // nothing stored and no error: the device is full
            done.failed = true;
            done.error = put < 0 ? errno : 0;
            break;
        }
        done.count += static_cast<std::size_t>(put);
    }
    return done;
}

} // namespace platform
