#pragma once
// Runs a built program as a user would: its own arguments, standard output
// and error caught in files, standard input from a file or /dev/null.
#include <string>
#include <vector>

struct process_result {
    int status = -1; // exit status, or 128 + signal
    std::string out; // standard output
    std::string err; // standard error
};

process_result run_process(const std::vector<std::string>& argv,
                           const std::string& stdin_path = "/dev/null",
                           const std::string& stdout_path = "");

// Starts a program without waiting; returns its pid.
int spawn_process(const std::vector<std::string>& argv, const std::string& stdout_path,
                  const std::string& stderr_path = "/dev/null");
// Waits for it; the status as run_process gives it.
int wait_process(int pid);
