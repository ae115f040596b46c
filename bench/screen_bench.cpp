// What drawing costs over a whole 4 GiB run: every block's read bar, transform
// box and transform bar, into memory alone and onto a terminal (a pseudo
// terminal whose other end is drained).
#include "platform/terminal.h"
#include "screen/mygrrou.h"
#include "screen/textscreen.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// 4ULL << 30 is 4,294,967,296, beyond 32 bits, hence the 64-bit type.
constexpr std::uint64_t k_run_bytes = 4ULL << 30U;
constexpr std::uint64_t k_block = 25000;

// One run takes 171,799 steps: 171,798 full blocks and a last one of 17,296 bytes.
void draw_run() {
    screen::_clearscreen(0);
    screen::_displaycursor(0);
    mygrrou::makeborder();
    mygrrou::status("Read", 12);
    for (std::uint64_t done = 0; done < k_run_bytes;) {
        // Clamping the last step makes done land exactly on k_run_bytes, which ends the loop and
        // draws both bars at their full total.
        done += std::min(k_block, k_run_bytes - done);
        const auto total = static_cast<std::int64_t>(k_run_bytes);
        mygrrou::putstatus(done, total, 14);
        mygrrou::status("Enciphered", 16);
        mygrrou::putstatus(done, total, 18);
    }
}

void BM_draw_4GiB_run_in_memory(benchmark::State& state) {
    for (auto _ : state) {
        screen::reset_screen();
        draw_run();
    }
}

void BM_draw_4GiB_run_on_terminal(benchmark::State& state) {
    // O_NOCTTY keeps the pseudo terminal from becoming the controlling terminal of the benchmark
    // process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    std::atomic<bool> stop{false};
    // Atomic because the drain thread adds to it while this thread reads it.
    std::atomic<std::uint64_t> sent{0};
    // Something has to read the master side: once the pseudo terminal's buffer is full, writes to
    // the slave block and the run would stall.
    std::thread drain([&] {
        std::array<char, 65536> buffer{};
        while (!stop) {
            const ssize_t got = ::read(master, buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            sent += static_cast<std::uint64_t>(got);
        }
    });
    ::setenv("TERM", "xterm", 1);
    for (auto _ : state) {
        screen::reset_screen();
        platform::start_terminal_output(slave);
        draw_run();
        platform::finish_terminal_output();
    }
    state.counters["terminal_bytes_per_run"] =
        static_cast<double>(sent.load()) / static_cast<double>(state.iterations());
    // The order matters: the flag stops the next pass of the drain loop, closing the slave ends a
    // read that is already waiting, and the master is closed only after the join, so the thread
    // does not read a closed descriptor.
    stop = true;
    ::close(slave);
    drain.join();
    ::close(master);
}

BENCHMARK(BM_draw_4GiB_run_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_draw_4GiB_run_on_terminal)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
