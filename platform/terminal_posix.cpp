#include "terminal.h"

#include "ending_signals_posix.h"
#include "screen/render.h"
#include "screen/textscreen.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

using screen::active_screen;
using screen::append_restore;
using screen::byte_sink;
using screen::render_frame;
using screen::set_change_hook;
using screen::terminal_size;
using screen::terminal_state;

constexpr long k_frame_interval_ns = 33'000'000; // about 30 frames a second
// Linux's coarse clock costs a few nanoseconds a read; other systems take the
// plain monotonic clock.
#ifdef CLOCK_MONOTONIC_COARSE
constexpr clockid_t k_frame_clock = CLOCK_MONOTONIC_COARSE;
#else
constexpr clockid_t k_frame_clock = CLOCK_MONOTONIC;
#endif
constexpr int k_final_row = 24;
// How long a handler waits for a terminal that takes no output (Ctrl-S, a
// stalled link) before it gives up on the restore: the signal must still end
// the program, or stop it, when it was sent.
constexpr long k_restore_wait_ns = 250'000'000;
// Signals that stop the program: the terminal is restored while it is stopped
// and drawn afresh when it goes on.
constexpr std::array<int, 3> k_stopping_signals{SIGTSTP, SIGTTIN, SIGTTOU};

// Set when the program goes on after a stop: the shell has used the terminal
// meanwhile, so the next frame is sent whole.
volatile std::sig_atomic_t g_resumed = 0;

// Writes a frame's bytes until a stop comes: after one the job may be in the
// background, where the rest would land in the shell's screen, and the
// terminal has been restored under it. A terminal that fails takes nothing
// more of the frame either.
void write_unless_stopped(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size && g_resumed == 0) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put == 0 || errno != EINTR) {
            return;
        }
    }
}

// Collects a frame in a fixed buffer and hands it to the terminal in few
// writes, none once a stop has cut the frame (write_unless_stopped).
class fd_sink final : public byte_sink {
  public:
    void attach(int fd) { fd_ = fd; }
    void put(std::string_view bytes) override {
        if (used_ + bytes.size() > buffer_.size()) {
            flush();
        }
        if (bytes.size() > buffer_.size()) {
            write_unless_stopped(fd_, bytes.data(), bytes.size());
            return;
        }
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void flush() {
        write_unless_stopped(fd_, buffer_.data(), used_);
        used_ = 0;
    }

  private:
    int fd_ = -1;
    std::size_t used_ = 0;
    std::array<char, 16384> buffer_{};
};

// The bytes the signal handler writes: prepared outside it, so that the
// handler itself only calls write().
class restore_bytes final : public byte_sink {
  public:
    void put(std::string_view bytes) override {
        const std::size_t room = buffer_.size() - used_;
        const std::size_t n = bytes.size() < room ? bytes.size() : room;
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
    }
    void reset() { used_ = 0; }
    const char* data() const { return buffer_.data(); }
    std::size_t size() const { return used_; }

  private:
    std::array<char, 64> buffer_{};
    std::size_t used_ = 0;
};

int g_fd = -1;
// The same terminal, opened again without blocking for the handlers'
// restore: a file description of the program's own, so the flags of the
// one it shares with the shell stay as they are. -1 where it cannot be had.
int g_restore_fd = -1;
bool g_active = false;
bool g_dirty = false;
timespec g_last_frame{};
terminal_state g_state;
fd_sink g_sink;
// Two copies, so the handler always finds a whole one: the next is built in
// the copy not in use, then the index flips.
std::array<restore_bytes, 2> g_restore;
volatile std::sig_atomic_t g_restore_in_use = 0;
// Whether a frame went out since the terminal was last restored: only then
// does a handler write the restore.
volatile std::sig_atomic_t g_unrestored = 0;

const restore_bytes& current_restore() {
    const int in_use = g_restore_in_use;
    std::atomic_signal_fence(std::memory_order_acquire);
    return g_restore[in_use == 0 ? 0 : 1];
}

// A job in the background leaves the terminal to the shell: nothing is drawn
// or restored until it is brought to the foreground (which continues it).
// A terminal that is not the controlling one has no foreground to ask about.
bool in_foreground() {
    const pid_t foreground = ::tcgetpgrp(g_fd);
    return foreground < 0 || foreground == ::getpgrp();
}

long ns_until(const timespec& deadline) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (deadline.tv_sec - now.tv_sec) * 1'000'000'000L + (deadline.tv_nsec - now.tv_nsec);
}

// Whether the terminal takes output before `deadline`.
bool writable_before(int fd, const timespec& deadline) {
    for (;;) {
        const long left = ns_until(deadline);
        pollfd ready{fd, POLLOUT, 0};
        const int got = ::poll(&ready, 1, left <= 0 ? 0 : static_cast<int>(left / 1'000'000) + 1);
        if (got >= 0 || errno != EINTR) {
            return got > 0;
        }
    }
}

// Writes what the terminal takes by the deadline, and whether that was all.
// Only async-signal-safe calls. Without a descriptor of its own, each write
// to the shared one waits until the terminal takes output; one that takes
// only a part then can still keep the rest waiting.
bool write_within_bound(const char* data, std::size_t size) {
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += k_restore_wait_ns;
    deadline.tv_sec += deadline.tv_nsec / 1'000'000'000L;
    deadline.tv_nsec %= 1'000'000'000L;
    const int fd = g_restore_fd >= 0 ? g_restore_fd : g_fd;
    std::size_t done = 0;
    while (done < size) {
        if (g_restore_fd < 0 && !writable_before(fd, deadline)) {
            return false;
        }
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EAGAIN) {
            if (!writable_before(fd, deadline)) {
                return false;
            }
        } else if (put == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The restore, written by a handler when it is owed.
void write_restore_if_owed() {
    if (g_unrestored != 0 && in_foreground()) {
        const restore_bytes& restore = current_restore();
        if (write_within_bound(restore.data(), restore.size())) {
            g_unrestored = 0;
        }
    }
}

// ttyname_r is not async-signal-safe, so the descriptor is opened up front.
int open_restore_fd(int fd) {
    std::array<char, 256> name{};
    if (::ttyname_r(fd, name.data(), name.size()) != 0) {
        return -1;
    }
    return ::open(name.data(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

void prepare_restore(terminal_size size) {
    restore_bytes& next = g_restore[g_restore_in_use == 0 ? 1 : 0];
    next.reset();
    next.put("\x18"); // cancels a control sequence the signal cut short
    append_restore(k_final_row, size, next);
    // The copy is whole before a handler can be pointed at it.
    std::atomic_signal_fence(std::memory_order_release);
    g_restore_in_use = g_restore_in_use == 0 ? 1 : 0;
}

terminal_size query_size() {
    winsize ws{};
    if (::ioctl(g_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        return {ws.ws_row, ws.ws_col};
    }
    return {};
}

long elapsed_ns(const timespec& from, const timespec& to) {
    return (to.tv_sec - from.tv_sec) * 1'000'000'000L + (to.tv_nsec - from.tv_nsec);
}

// A job in the background draws nothing: the change waits for it to come
// back. A frame a stop cut short is dropped; back in the foreground at once
// (fg), the next goes out whole straight away.
void present() {
    ::clock_gettime(k_frame_clock, &g_last_frame);
    while (in_foreground()) {
        if (g_resumed != 0) {
            g_resumed = 0;
            g_state.started = false;
        }
        const terminal_size size = query_size();
        g_unrestored = 1;
        render_frame(g_state, active_screen(), size, g_sink);
        g_sink.flush();
        if (g_resumed == 0) {
            prepare_restore(size);
            g_dirty = false;
            return;
        }
    }
}

// The clock is read only while a change waits to be shown; the coarse clock
// costs nanoseconds, so it is read at every operation then, and a change never
// waits for a later one to be shown.
void on_change(bool changed) {
    g_dirty = g_dirty || changed || g_resumed != 0;
    if (!g_dirty) {
        return;
    }
    timespec now{};
    ::clock_gettime(k_frame_clock, &now);
    if (elapsed_ns(g_last_frame, now) >= k_frame_interval_ns) {
        present();
    }
}

extern "C" void restore_and_stop(int signal_number);

struct sigaction stopping_action() {
    struct sigaction action {};
    action.sa_handler = restore_and_stop;
    // All three stay blocked in the handler, so its own writes to the
    // terminal, from the background too, never stop it half way.
    sigemptyset(&action.sa_mask);
    for (const int stopping : k_stopping_signals) {
        sigaddset(&action.sa_mask, stopping);
    }
    // No SA_RESTART: a read waiting on a pipe returns, so the program draws
    // its frame afresh as soon as it goes on, not when the next data comes.
    action.sa_flags = 0;
    return action;
}

extern "C" void restore_and_stop(int signal_number) {
    const int saved_errno = errno;
    write_restore_if_owed();
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    sigset_t only_this;
    sigemptyset(&only_this);
    sigaddset(&only_this, signal_number);
    (void)::raise(signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only_this, nullptr); // stops here until SIGCONT
    ::pthread_sigmask(SIG_BLOCK, &only_this, nullptr);
    g_resumed = 1; // also when the stop was dropped (an orphaned job)
    const struct sigaction again = stopping_action();
    ::sigaction(signal_number, &again, nullptr);
    errno = saved_errno;
}

// Going on after any stop, SIGSTOP's included: the shell has used the
// terminal meanwhile, so the next frame is sent whole, the cursor's state too.
extern "C" void redraw_when_going_on(int) {
    g_resumed = 1;
}

// Signals already ignored (under nohup and friends) stay ignored.
void install_unless_ignored(int signal_number, const struct sigaction& action) {
    struct sigaction previous {};
    ::sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {
        ::sigaction(signal_number, &action, nullptr);
    }
}

void install_signal_handlers() {
    run_before_ending_signals(write_restore_if_owed, cleanup_stage::devices);
    const struct sigaction stopping = stopping_action();
    for (const int signal_number : k_stopping_signals) {
        install_unless_ignored(signal_number, stopping);
    }
    struct sigaction going_on {};
    going_on.sa_handler = redraw_when_going_on;
    sigemptyset(&going_on.sa_mask);
    going_on.sa_flags = 0;
    ::sigaction(SIGCONT, &going_on, nullptr);
}

void finish_at_exit() {
    finish_terminal_output();
}

} // namespace

bool is_smart_terminal(int fd) {
    if (::isatty(fd) == 0) {
        return false;
    }
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

bool is_terminal(int fd) {
    return ::isatty(fd) != 0;
}

namespace {

// Whether `other`, a character device, is the terminal open on `fd`.
bool is_terminal_of(const struct stat& other, int fd) {
    struct stat terminal {};
    if (::fstat(fd, &terminal) != 0) {
        return false;
    }
    if (terminal.st_rdev == other.st_rdev) {
        return true;
    }
    // /dev/tty names the process's controlling terminal, whatever that is;
    // tcgetpgrp answers only for that terminal (and, unlike tcgetsid, under
    // qemu-user too).
    struct stat controlling {};
    return ::stat("/dev/tty", &controlling) == 0 && other.st_rdev == controlling.st_rdev &&
           ::tcgetpgrp(fd) != -1;
}

} // namespace

bool is_screen_terminal(int fd) {
    struct stat other {};
    return g_active && ::isatty(fd) != 0 && ::fstat(fd, &other) == 0 && is_terminal_of(other, g_fd);
}

bool names_terminal_of(const char* name, int fd) {
    struct stat named {};
    return ::isatty(fd) != 0 && ::stat(name, &named) == 0 && S_ISCHR(named.st_mode) &&
           is_terminal_of(named, fd);
}

bool start_terminal_output(int fd) {
    if (g_active || !is_smart_terminal(fd)) {
        return g_active;
    }
    g_fd = fd;
    if (const int old = std::exchange(g_restore_fd, -1); old >= 0) { // an earlier start's
        ::close(old);
    }
    g_restore_fd = open_restore_fd(fd);
    g_sink.attach(fd);
    g_active = true;
    g_state = terminal_state{};
    const char* no_color = std::getenv("NO_COLOR");
    g_state.colours = no_color == nullptr || *no_color == '\0';
    prepare_restore(query_size());
    install_signal_handlers();
    (void)std::atexit(finish_at_exit); // without it, the end of main still restores
    set_change_hook(on_change);
    return true;
}

bool showed_in_full(int row, int first_column, int last_column) {
    return !g_active &&
           screen::shows_in_full(g_state, active_screen(), row, first_column, last_column);
}

void present_terminal_output() {
    if (g_active) {
        present();
    }
}

void show_pending_frame() {
    if (g_active && (g_dirty || g_resumed != 0)) {
        present();
    }
}

void finish_terminal_output() {
    if (!g_active) {
        return;
    }
    set_change_hook(nullptr);
    present();
    // The text position the program left (row 24, column 1) is where the
    // shell's prompt goes; the restore puts the cursor there too.
    if (in_foreground()) {
        const restore_bytes& restore = current_restore();
        g_sink.put(std::string_view(restore.data() + 1, restore.size() - 1));
        g_sink.flush();
        g_unrestored = 0;
    }
    g_active = false;
}

} // namespace platform
