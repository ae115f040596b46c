/*
 * Starts a program with its standard streams tied to files and turns the way it ended into one
 * number. run_process does the whole round: it spawns, waits, and only then reads the capture
 * files, so they are complete. spawn_process and wait_process split that round for callers that
 * act while the program runs. A failed start travels as pid -1 and leaves the wait as status -1.
 */
#include "process.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::atomic<int> g_runs{0};

// The process id keeps test processes running side by side apart, and the counter keeps the calls
// within one apart.
std::string capture_path(const char* what) {
    return "/tmp/qv-process-" + std::to_string(::getpid()) + "-" + std::to_string(++g_runs) + "." +
           what;
}

std::string slurp_and_remove(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    ::unlink(path.c_str());
    return text;
}

int spawn(const std::vector<std::string>& argv, const std::string& stdin_path,
          const std::string& stdout_path, const std::string& stderr_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    // There is no PATH search here: args[0] must be the program's path, so argv may not be empty.
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

int wait_process(int pid) {
    int status = 0;
    // waitpid would take pid -1 as a wait for any child, so a failed start stops here.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    if (WIFSIGNALED(status)) {
        // A program killed by SIGKILL, signal 9, gives 137.
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

int spawn_process(const std::vector<std::string>& argv, const std::string& stdout_path,
                  const std::string& stderr_path) {
    return spawn(argv, "/dev/null", stdout_path, stderr_path);
}

process_result run_process(const std::vector<std::string>& argv, const std::string& stdin_path,
                           const std::string& stdout_path) {
    const std::string out = stdout_path.empty() ? capture_path("out") : stdout_path;
    const std::string err = capture_path("err");
    process_result result;
    result.status = wait_process(spawn(argv, stdin_path, out, err));
    // A caller's own output file stays on disk, and result.out stays empty.
    if (stdout_path.empty()) {
        result.out = slurp_and_remove(out);
    }
    result.err = slurp_and_remove(err);
    return result;
}
