#include "tmux_pane.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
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

std::atomic<int> g_counter{0};

} // namespace

std::string shell_quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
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

vt::terminal tmux_pane::capture() const {
    vt::terminal term(rows_, columns_);
    std::istringstream lines(tmux("capture-pane -p -e -N -t t"));
    int row = 1;
    for (std::string line; row <= rows_ && std::getline(lines, line); ++row) {
        term.feed("\x1b[" + std::to_string(row) + ";1H" + line);
    }
    std::istringstream cursor(
        tmux("display-message -p -t t '#{cursor_y} #{cursor_x} #{cursor_flag}'"));
    int y = 0, x = 0, flag = 1;
    cursor >> y >> x >> flag;
    term.feed("\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H");
    term.feed(flag != 0 ? "\x1b[?25h" : "\x1b[?25l");
    return term;
}

bool wait_for_file(const std::string& path, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        std::error_code ignored;
        if (std::filesystem::file_size(path, ignored) > 0 && !ignored) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
