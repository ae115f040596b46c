#pragma once
// What a run takes from the system besides its files and its screen: the
// arguments, the password taken out of other programs' sight, and the process
// made ready for the failures a run can meet.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct program_arguments {
    int count = 0;
    char** values = nullptr;
};

// The program's arguments. On POSIX systems, argc and argv as given. On
// Windows, the wide command line split by the system's start-up rules, each
// argument in WTF-8 (plain UTF-8 for valid UTF-16), so that any file name
// reaches the system's calls as it was typed; the C runtime's argv, made in
// the ANSI code page, is not used.
program_arguments arguments_of(int argc, char** argv);

// Overwrites `text`, argument `index` as the program holds it (its whole
// length, before any change in place), and the same argument wherever the
// system keeps it for other programs to read: on Windows, in the buffer
// GetCommandLineW returns.
void wipe_argument(std::span<char> text, int index);

// Makes a closed pipe and a file-size limit failed writes, with their
// message, rather than the end of the process (POSIX signals; Windows
// reports both as failed writes already).
void prepare_process();

// Runs `start(context)` with the signals the programs handle, or that stop a
// job, blocked in the calling thread (all but the processor's faults), so that a thread it starts
// takes them blocked and they stay with the main thread, whose handlers restore the terminal.
// False, without running it, when they cannot be blocked. Windows has no such signals: there it
// only runs it.
bool with_handled_signals_blocked(void (*start)(void* context), void* context);

// From now on a signal that ends the program runs `stop` before anything else
// it undoes (the reserved blocks given back, the terminal restored), so that
// threads that write can be stopped first. Only async-signal-safe code.
// Windows has no such signals: there it does nothing.
void stop_first_on_ending_signals(void (*stop)());

// Timed sleeps of the calling thread end when asked, not up to the system's
// usual slack later (50 µs on Linux), for a thread that sleeps until just
// before another's work should end. Elsewhere it does nothing.
void make_timed_sleeps_precise();

// Memory for a buffer that one thread fills and empties over and over. Where
// the system keeps a program's memory in large pages when asked (Linux's
// transparent huge pages), it is asked, so that the buffer's first use takes a
// page fault or two rather than hundreds: about 3 ms for two buffers of
// 2,000,000 bytes on a virtual machine, where each fault is slow. Empty when
// no memory could be had.
class reusable_buffer {
  public:
    explicit reusable_buffer(std::size_t size);
    ~reusable_buffer();
    reusable_buffer(const reusable_buffer&) = delete;
    reusable_buffer& operator=(const reusable_buffer&) = delete;

    // The address space a buffer of `size` bytes takes.
    static std::size_t address_space_for(std::size_t size);

    std::span<std::uint8_t> bytes() const { return {data_, size_}; }
    bool empty() const { return data_ == nullptr; }

  private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;    // none where no memory could be had
    void* mapping_ = nullptr; // what is given back: the buffer and its alignment
    std::size_t mapped_ = 0;
};

// The line of a program's --help that says where its manual is: the manual
// page on POSIX systems, the README that comes with the programs on Windows.
std::string where_the_manual_is(std::string_view program);

} // namespace platform
