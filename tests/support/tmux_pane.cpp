/*
 * Drives a tmux server through shell commands and rebuilds its pane as a vt::terminal. Each
 * request runs the tmux client through popen, and its printed text is the only result, so a
 * failure shows as empty or missing text. The constructor starts the server under its own socket
 * name, later calls reach it by that name, and the destructor kills it.
 */
#include "tmux_pane.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        out.append(chunk.data(), got);
    }
    ::pclose(pipe);
    return out;
}

// Numbers the panes of one process; with the pid in the socket name, tests running side by side
// get separate servers.
std::atomic<int> g_counter{0};

// Whether the process whose /proc/PID/stat is `stat` lives in `session`.
// The line is "pid (name) state ppid pgrp session ...", and the name may
// hold spaces and parentheses.
bool lives_in_session(const std::filesystem::path& stat, long session) {
    std::ifstream in(stat);
    std::string line;
    if (!std::getline(in, line)) {
        return false; // ended while read
    }
    // The last parenthesis ends the name even when the name itself holds one: in "7 (a) b) S 1 7
    // 7" the fields start at S.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) {
        return false;
    }
    std::istringstream fields(line.substr(name_end + 1));
    char state = '?';
    long parent = 0, group = 0, its_session = -1;
    fields >> state >> parent >> group >> its_session;
    return its_session == session && state != 'Z' && state != 'X';
}

} // namespace

std::string shell_quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so the word is closed, an escaped quote
        // added and the word reopened: a'b becomes 'a'\''b'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

tmux_pane::tmux_pane(const std::string& shell_command, int rows, int columns)
    : socket_("qvtest-" + std::to_string(::getpid()) + "-" + std::to_string(++g_counter)),
      rows_(rows), columns_(columns) {
    const std::string start = "new-session -d -s t -x " + std::to_string(columns) + " -y " +
                              std::to_string(rows) + " " + shell_quote(shell_command) +
                              " && echo ok";
    // run() drops the exit status, so the echoed ok is what tells success.
    started_ = tmux(start).find("ok") != std::string::npos;
}

tmux_pane::~tmux_pane() {
    tmux("kill-server");
}

std::string tmux_pane::tmux(const std::string& arguments) const {
    return run("env -u TMUX tmux -u -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
}

void tmux_pane::send_keys(const std::string& keys) const {
    tmux("send-keys -t t " + keys);
}

bool tmux_pane::wait_until_only_the_shell_runs(std::chrono::seconds limit) const {
    long shell = 0;
    // The pane's shell leads its session, so its pid is also the session number to look for in
    // /proc.
    std::istringstream(tmux("display-message -p -t t '#{pane_pid}'")) >> shell;
    if (shell <= 0) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        bool others = false;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") == std::string::npos &&
                std::stol(name) != shell && lives_in_session(entry.path() / "stat", shell)) {
                others = true;
                break;
            }
        }
        if (!others) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

vt::terminal tmux_pane::capture() const {
    vt::terminal term(rows_, columns_);
    std::istringstream lines(tmux("capture-pane -p -e -N -t t"));
    int row = 1;
    for (std::string line; row <= rows_ && std::getline(lines, line); ++row) {
        // Each line is placed by a cursor move, which also clears the pending wrap a full row
        // leaves; the pen carries over between lines.
        term.feed("\x1b[" + std::to_string(row) + ";1H" + line);
    }
    std::istringstream cursor(
        tmux("display-message -p -t t '#{cursor_y} #{cursor_x} #{cursor_flag}'"));
    int y = 0, x = 0, flag = 1;
    cursor >> y >> x >> flag;
    // tmux counts from 0 and the model from 1: cursor_y 23 becomes row 24.
    term.feed("\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H");
    term.feed(flag != 0 ? "\x1b[?25h" : "\x1b[?25l");
    return term;
}

bool wait_for_file(const std::string& path, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ignored;
        // On error file_size returns the largest value, which is above 0, so the error code must
        // be checked too.
        if (std::filesystem::file_size(path, ignored) > 0 && !ignored) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
