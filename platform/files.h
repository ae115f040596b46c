#pragma once
// Files by name and their descriptors: the two opens the programs need, the
// length taken from the open handle, and unbuffered reads and writes that
// carry on through interrupted and partial calls.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// The standard descriptors, the same numbers on every system.
inline constexpr int k_standard_output = 1;
inline constexpr int k_standard_error = 2;

// An open descriptor that is closed when it goes out of scope, so a pass that
// fails leaves no file open behind it.
class unique_fd {
  public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    unique_fd(unique_fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    unique_fd& operator=(unique_fd&& other) noexcept;
    ~unique_fd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now; false when the system reports that data could not be stored.
    bool close();

  private:
    int fd_ = -1;
};

// Called when a read or write is about to wait for another program (a pipe
// with nothing in it, or full), so whatever is pending can be shown first.
using waiting_hook = void (*)();

// The system's code for why the last open or close on this thread failed
// (errno, or GetLastError on Windows); read it right after the failed call.
int last_error();
// The code a folder given as the source is refused with, as the system's
// read of a folder fails (EISDIR).
int folder_error();
// The system's words for a failure's code, in English, without a final full
// stop or line end: "No such file or directory", "Access is denied".
std::string error_text(int code);

// Opens for binary reading ("rb"); -1 on failure. Opening a FIFO waits for
// its other end; the hook runs whenever that wait is interrupted (the program
// went on after a stop, say), so the screen is shown again meanwhile.
int open_for_reading(const char* name, waiting_hook interrupted = nullptr);
// Opens for binary writing ("wb"): creates the file or empties it; -1 on
// failure. The hook as for open_for_reading.
int open_for_writing(const char* name, waiting_hook interrupted = nullptr);
// Closes; false when the system reports that data could not be stored.
bool close_file(int fd);

struct file_facts {
    bool is_directory = false;
    // The length of a regular file (or block device); none for a pipe, a FIFO,
    // a socket or a character device, which are read until their end.
    std::optional<std::uint64_t> length;
};
std::optional<file_facts> describe_open_file(int fd);

// Whether `name` names the very file open on `fd` (same device and inode),
// whatever the path, hard link or symbolic link. False if `name` does not exist.
bool names_same_file(int fd, const char* name);

// How far a read or write got: the bytes moved, and whether it then failed.
struct transfer {
    std::size_t count = 0;
    bool failed = false;
    int error = 0; // the system's code for the failure; 0 when it gave none
};

// Reads until the buffer is full, the file ends or a read fails; what was read
// before a failure still counts. With a hook, asks before each read whether it
// would wait, and if so calls the hook first; meant for pipes and devices,
// where a read can wait for long.
transfer read_fully(int fd, std::span<std::uint8_t> buffer, waiting_hook hook = nullptr);
// The most a POSIX write_fully hands the system in one call. The page cache
// takes pages as large as a write allows, and a VM that hands its memory over
// lazily prepares large ones slowly: calls of 1,875,000 bytes ran ten times
// slower in a quarter of the runs there, those of 1,000,000 in none.
inline constexpr std::size_t k_largest_write_call = 1'000'000;

// Writes all of the bytes, going on after short writes, until done or a write
// fails (a full device included); on POSIX in calls of at most
// k_largest_write_call bytes. The hook as for read_fully.
transfer write_fully(int fd, std::span<const std::uint8_t> bytes, waiting_hook hook = nullptr);

// Whether the open file still has a name in some folder; false for a regular
// file deleted while open.
bool has_name(int fd);

// Whether the descriptor is a regular file, which never makes a program wait.
bool is_regular_file(int fd);

// Allocates the blocks for the next `length` bytes written at the file's
// offset, without changing its length, so the writes need not allocate them
// one by one. False where the file system or the system cannot (Linux's
// fallocate only), or the disk is full: what a reservation cut short took may
// then stay, until release_reserved_blocks gives it back.
bool reserve_blocks(int fd, std::uint64_t length);
// Gives back the blocks reserved past the file's end.
void release_reserved_blocks(int fd);
// Until called again with -1: a signal that would end the program (any that
// can be caught: SIGINT, SIGTERM, SIGUSR1, SIGALRM, a crash...) first gives
// back the blocks reserved past the end of `fd`, then ends it as it would
// have, the terminal's restore included, so a run cut short holds no space
// beyond what it wrote. Signals ignored stay ignored. Nothing to do where
// nothing is reserved (Windows).
void release_reserved_blocks_on_ending_signal(int fd);

// The CPUs this process may run on (its affinity), at least 1.
unsigned available_cpus();

} // namespace platform
