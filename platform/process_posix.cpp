#include "process.h"

#include "ending_signals_posix.h"
#include "screen/program_help.h"

#include <csignal>
#include <cstring>

#include <pthread.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace platform {

program_arguments arguments_of(int argc, char** argv) {
    return {argc, argv};
}

// The process list reads argv itself.
void wipe_argument(std::span<char> text, int) {
    std::memset(text.data(), 0, text.size());
}

void prepare_process() {
    (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
}

bool with_handled_signals_blocked(void (*start)(void* context), void* context) {
    sigset_t blocked;
    sigemptyset(&blocked);
    add_asynchronous_ending_signals(blocked);
    for (const int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH}) {
        sigaddset(&blocked, signal_number);
    }
    sigset_t previous;
    if (::pthread_sigmask(SIG_BLOCK, &blocked, &previous) != 0) {
        return false;
    }
    start(context);
    (void)::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

void stop_first_on_ending_signals(void (*stop)()) {
    run_before_ending_signals(stop, cleanup_stage::threads);
}

void make_timed_sleeps_precise() {
#ifdef __linux__
    (void)::prctl(PR_SET_TIMERSLACK, 1UL); // one nanosecond: none
#endif
}

std::string where_the_manual_is(std::string_view program) {
    return mygrrou::manual_page_line(program);
}

} // namespace platform
