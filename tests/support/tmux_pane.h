#pragma once
// A command running in a tmux pane of a private server (its own -L socket, no
// configuration file), and the pane's screen read back cell by cell.
#include "vt_model.h"

#include <chrono>
#include <string>

class tmux_pane {
  public:
    // Starts `shell_command` under sh in a detached rows x columns pane.
    tmux_pane(const std::string& shell_command, int rows = 25, int columns = 80);
    ~tmux_pane();
    tmux_pane(const tmux_pane&) = delete;
    tmux_pane& operator=(const tmux_pane&) = delete;

    bool started() const { return started_; }
    // The screen as tmux holds it, with the cursor's place and visibility.
    vt::terminal capture() const;
    // Types keys into the pane as tmux send-keys does (e.g. "C-c").
    void send_keys(const std::string& keys) const;
    // Waits, for at most `limit`, until no process is left in the pane's
    // session but its shell (zombies, which hold no terminal, aside). Under
    // wine a console program's host, conhost.exe, is no child of the shell
    // and writes its last bytes, the colour reset, after the program has
    // ended: only once it is gone does the shell's next text land after them.
    bool wait_until_only_the_shell_runs(std::chrono::seconds limit) const;

  private:
    std::string tmux(const std::string& arguments) const;
    std::string socket_;
    int rows_, columns_;
    bool started_ = false;
};

// Waits until `path` exists and holds something, for at most `limit`.
bool wait_for_file(const std::string& path, std::chrono::seconds limit);

// Quotes a word for sh.
std::string shell_quote(const std::string& word);
