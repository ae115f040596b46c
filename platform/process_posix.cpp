#include "process.h"

#include "ending_signals_posix.h"
#include "screen/program_help.h"

#include <csignal>
#include <cstring>

#include <pthread.h>
#include <sys/mman.h>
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

namespace {
// Linux's large pages on x86-64 and arm64 with 4 KiB pages; where they are
// larger the buffer simply stays in small pages.
constexpr std::size_t k_large_page = std::size_t{2} << 20;

std::size_t in_large_pages(std::size_t size) {
    return (size + k_large_page - 1) / k_large_page * k_large_page;
}
} // namespace

// Whole large pages, and room to start them on a boundary of their own.
std::size_t reusable_buffer::address_space_for(std::size_t size) {
    return in_large_pages(size) + k_large_page;
}

reusable_buffer::reusable_buffer(std::size_t size) {
    const std::size_t mapped = address_space_for(size);
    void* mapping =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return;
    }
    mapping_ = mapping;
    mapped_ = mapped;
    const auto past_boundary = reinterpret_cast<std::uintptr_t>(mapping) % k_large_page;
    data_ = static_cast<std::uint8_t*>(mapping) + (k_large_page - past_boundary) % k_large_page;
    size_ = size;
#ifdef MADV_HUGEPAGE
    // Only a request: without large pages the buffer works the same.
    (void)::madvise(data_, in_large_pages(size), MADV_HUGEPAGE);
#endif
}

reusable_buffer::~reusable_buffer() {
    if (mapping_ != nullptr) {
        (void)::munmap(mapping_, mapped_);
    }
}

std::string where_the_manual_is(std::string_view program) {
    return mygrrou::manual_page_line(program);
}

} // namespace platform
