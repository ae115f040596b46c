#pragma once
// A shell in a session of its own on a pseudo-terminal that the test holds
// the other end of: every byte the programs send the terminal is kept, and
// keys (Ctrl-S, Ctrl-Z) reach the terminal's line discipline as typed.
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class pty_session {
  public:
    // Starts `script` under bash (job control on) as the terminal's
    // controlling process, the terminal 25 rows by 80 columns, TERM=xterm.
    explicit pty_session(const std::string& script);
    ~pty_session();
    pty_session(const pty_session&) = delete;
    pty_session& operator=(const pty_session&) = delete;

    bool started() const { return pid_ > 0; }
    // The shell's pid, which is the program's where `script` execs it.
    int pid() const { return pid_; }
    // Waits for the shell to end, for at most `limit`; its wait status, or
    // none while it still runs.
    std::optional<int> wait_for_end(std::chrono::seconds limit);
    // Types `keys` on the terminal.
    void type(const std::string& keys) const;
    // Everything the terminal has shown so far.
    std::string output() const;
    // Waits until the output holds `text` from `from` on, for at most
    // `limit`; where it starts, or npos.
    std::size_t wait_for(const std::string& text, std::size_t from = 0,
                         std::chrono::seconds limit = std::chrono::seconds(20)) const;

  private:
    int master_ = -1;
    int pid_ = -1;
    mutable std::mutex mutex_;
    std::string output_;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

// The number a write has in /proc's syscall files: the system's own, which
// is not the program's where it runs under an emulator; -1 where /proc does
// not tell.
long write_call_number();

// Whether the main thread of `pid` waits in a write to its standard output.
bool writing_to_terminal(int pid, long write_call);
