/*
 * Runs bash on a pseudo-terminal and collects what appears there, and finds out through /proc
 * whether a process is blocked in a write. The constructor forks the shell and starts a thread
 * that appends to output_ under mutex_; output copies it under the same lock, and wait_for polls
 * those copies. A pid_ above zero means a shell not yet reaped, which wait_for_end and the
 * destructor rely on. writing_to_terminal takes the number that write_call_number measures.
 */
#include "pty_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

pty_session::pty_session(const std::string& script) {
    // O_CLOEXEC keeps bash from inheriting the master end, and O_NOCTTY keeps the terminal from
    // becoming the test's own.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return;
    }
    const std::string slave = ::ptsname(master_);
    // Made before the fork: the child of a threaded process may only make
    // async-signal-safe calls until it runs bash.
    std::vector<std::string> environment{"TERM=xterm"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The inherited TERM is dropped, so the one set above is the only entry.
        if (std::strncmp(*entry, "TERM=", 5) != 0) {
            environment.emplace_back(*entry);
        }
    }
    // Filled only once environment is complete, since growing that vector could move the strings
    // these pointers aim into.
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string full_script = "set -m; " + script;
    const char* argv[] = {"bash", "--norc", "--noprofile", "-c", full_script.c_str(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();
        const int fd = ::open(slave.c_str(), O_RDWR); // the controlling terminal now
        if (fd < 0) {
            ::_exit(127);
        }
        const winsize size{25, 80, 0, 0};
        ::ioctl(fd, TIOCSWINSZ, &size);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execve("/bin/bash", const_cast<char* const*>(argv), envp.data());
        ::_exit(127);
    }
    if (pid_ < 0) {
        return;
    }
    reader_ = std::thread([this] {
        char chunk[4096];
        while (!stopping_) {
            pollfd ready{master_, POLLIN, 0};
            // The 50 ms limit lets the loop notice stopping_ even while the terminal is silent.
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            const ssize_t got = ::read(master_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) { // EIO: no one has the terminal open any more
                return;
            }
            const std::lock_guard lock(mutex_);
            output_.append(chunk, static_cast<std::size_t>(got));
        }
    });
}

pty_session::~pty_session() {
    if (pid_ > 0) {
        // The session's processes, the stopped job's too, get SIGHUP when
        // its controlling process ends.
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // The reader has to be joined before master_ is closed, or it could poll a descriptor number
    // already given to another file.
    stopping_ = true;
    if (reader_.joinable()) {
        reader_.join();
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

std::optional<int> pty_session::wait_for_end(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
        int status = 0;
        const int ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1; // reaped: its number may soon be another process's
            return status;
        }
        if (ended < 0 || std::chrono::steady_clock::now() > until) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

void pty_session::type(const std::string& keys) const {
    (void)::write(master_, keys.data(), keys.size());
}

std::string pty_session::output() const {
    const std::lock_guard lock(mutex_);
    return output_;
}

std::size_t pty_session::wait_for(const std::string& text, std::size_t from,
                                  std::chrono::seconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string seen = output();
        const std::size_t at = from <= seen.size() ? seen.find(text, from) : std::string::npos;
        // The search comes before the look at the clock, so even a limit of zero searches once.
        if (at != std::string::npos || std::chrono::steady_clock::now() > until) {
            return at;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Found from a child stuck writing into a full pipe.
long write_call_number() {
    int ends[2];
    if (::pipe(ends) != 0) {
        return -1;
    }
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const char byte = 0;
    // Fills the pipe until a write would block; blocking mode is then restored, so the child's
    // single byte hangs in its write.
    while (::write(ends[1], &byte, 1) == 1) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    const pid_t child = ::fork();
    if (child == 0) {
        (void)::write(ends[1], &byte, 1);
        ::_exit(0);
    }
    long number = -1;
    // At most 500 looks 10 ms apart, about 5 seconds.
    for (int i = 0; i < 500 && number < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in("/proc/" + std::to_string(child) + "/syscall");
        long seen = -1;
        std::string fd;
        // The file holds the call's number and then its arguments in hex, or the word "running",
        // which does not parse as a number. Matching the descriptor rules out some other call the
        // child is caught in.
        if (in >> seen >> fd && std::stol(fd, nullptr, 16) == ends[1]) {
            number = seen;
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ends[0]);
    ::close(ends[1]);
    return number;
}

bool writing_to_terminal(int pid, long write_call) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd;
    in >> number >> fd;
    // Descriptor 1 shows as 0x1. If the file cannot be read or the process is running, fd stays
    // empty and the answer is false.
    return number == write_call && fd == "0x1";
}
