#include "ending_signals_posix.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <vector>

namespace platform {
namespace {

// Faults of the running code: the signal comes back by itself when the
// instruction runs again, with what sanitizers and core dumps want to see.
constexpr std::array<int, 4> k_fault_signals{SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// SIGTRAP is left to debuggers; the stops and SIGCONT belong to the terminal.
std::vector<int> ending_signals() {
    std::vector<int> signals{SIGHUP,  SIGINT,  SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2,
                             SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM,
                             SIGPROF, SIGSYS,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};
#ifdef SIGPOLL
    signals.push_back(SIGPOLL);
#elif defined(SIGIO)
    signals.push_back(SIGIO);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGEMT
    signals.push_back(SIGEMT);
#endif
#ifdef SIGLOST
    signals.push_back(SIGLOST);
#endif
#ifdef SIGRTMIN
    for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) {
        signals.push_back(rt);
    }
#endif
    return signals;
}

bool is_fault_signal(int signal_number) {
    for (const int fault : k_fault_signals) {
        if (fault == signal_number) {
            return true;
        }
    }
    return false;
}

constexpr std::size_t k_most_cleanups = 4;
using cleanup_slots = std::array<std::atomic<ending_cleanup>, k_most_cleanups>;
// By stage, in the order they run.
std::array<cleanup_slots, 3> g_cleanups{};
// What each signal did before, by its number (no system has 128 signals).
std::array<struct sigaction, 128> g_before{};

extern "C" void clean_up_then_end(int signal_number, siginfo_t* info, void*) {
    const int saved_errno = errno;
    for (const auto& stage : g_cleanups) {
        for (const auto& cleanup : stage) {
            const ending_cleanup run = cleanup.load(std::memory_order_relaxed);
            if (run != nullptr) {
                run();
            }
        }
    }
    ::sigaction(signal_number, &g_before[static_cast<std::size_t>(signal_number)], nullptr);
    errno = saved_errno;
    // A fault sent by the processor (not by kill) strikes again on return.
    if (is_fault_signal(signal_number) && info != nullptr && info->si_code > 0) {
        return;
    }
    // Blocked while this handler runs: it is delivered, with the action put
    // back, as soon as it is unblocked.
    (void)::raise(signal_number);
    sigset_t only_this;
    sigemptyset(&only_this);
    sigaddset(&only_this, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only_this, nullptr);
}

void install_handlers() {
    const std::vector<int> signals = ending_signals();
    struct sigaction action {};
    action.sa_sigaction = clean_up_then_end;
    // Another ending signal waits until this one has cleaned up.
    sigemptyset(&action.sa_mask);
    for (const int signal_number : signals) {
        sigaddset(&action.sa_mask, signal_number);
    }
    action.sa_flags = SA_SIGINFO;
    for (const int signal_number : signals) {
        if (signal_number < 0 || static_cast<std::size_t>(signal_number) >= g_before.size()) {
            continue;
        }
        struct sigaction& before = g_before[static_cast<std::size_t>(signal_number)];
        if (::sigaction(signal_number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal_number, &action, nullptr);
    }
}

} // namespace

void run_before_ending_signals(ending_cleanup cleanup, cleanup_stage stage) {
    static bool installed = false;
    for (auto& slot : g_cleanups[static_cast<std::size_t>(stage)]) {
        ending_cleanup expected = nullptr;
        if (slot.load() == cleanup || slot.compare_exchange_strong(expected, cleanup)) {
            break;
        }
    }
    if (!installed) {
        installed = true;
        install_handlers();
    }
}

void add_asynchronous_ending_signals(sigset_t& set) {
    for (const int signal_number : ending_signals()) {
        if (!is_fault_signal(signal_number)) {
            sigaddset(&set, signal_number);
        }
    }
}

} // namespace platform
