#include "taking_turns.h"

#include "block_loop.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include <time.h>

namespace qvrun {
namespace {

// A thread waits for its turn asleep, then spins at most this long before it
// sleeps again: waking takes tens of microseconds, which would hold back
// every write.
constexpr auto k_spin_for = std::chrono::microseconds(40);
#ifdef __linux__
// The other wakes it once the first of its two write calls has ended, and it
// sleeps on until just before the second should end, as timed from the
// first: a third call a chunk, for a later wake-up, costs more than the
// timed sleep (bench/run).
constexpr bool k_timed_wake = true;
constexpr std::size_t k_last_part = platform::k_largest_write_call;
#else
// A timed sleep elsewhere can last a clock tick of milliseconds: the other
// wakes it for the last part of its write.
constexpr bool k_timed_wake = false;
constexpr std::size_t k_last_part = 5 * codec::k_block_size;
#endif
constexpr auto k_wake_before_end = std::chrono::microseconds(50);
// A first call of 1,000,000 bytes takes about 200 µs on a machine that holds
// nothing up; one that took ten times that tells nothing of the second.
constexpr auto k_longest_telling_call = std::chrono::milliseconds(2);

constexpr std::uint32_t k_end_of_turns = UINT32_MAX;

void pause_briefly() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// A count that only goes up, which threads wait on asleep. On Linux the
// standard library's atomic wait is the system's futex, the quickest wake-up
// there is; elsewhere (mingw's, which can miss a wake-up and wait for ever)
// a condition variable stands in.
class turn_counter {
  public:
    std::uint32_t load() const { return value_.load(std::memory_order_acquire); }

    // Moves the count up to `to`, never down.
    void pass(std::uint32_t to) {
        std::uint32_t now = value_.load(std::memory_order_relaxed);
        while (now < to && !value_.compare_exchange_weak(now, to)) {
        }
        wake();
    }
    void add_one() {
        value_.fetch_add(1);
        wake();
    }

    // Until the count reaches `k`, spinning a short while first.
    void spin_then_wait_for(std::uint32_t k) {
        if (load() < k) {
            const auto spin_until = std::chrono::steady_clock::now() + k_spin_for;
            do {
                pause_briefly();
            } while (load() < k && std::chrono::steady_clock::now() < spin_until);
        }
        wait_for(k);
    }
    void wait_for(std::uint32_t k) {
#ifdef __linux__
        for (std::uint32_t now = load(); now < k; now = load()) {
            value_.wait(now, std::memory_order_acquire);
        }
#else
        if (load() >= k) {
            return;
        }
        std::unique_lock lock(mutex_);
        // Counted before the count is looked at again, and the count moved
        // before the sleepers are: whoever moves it sees this sleeper, or
        // this sleeper sees the count moved.
        sleepers_.fetch_add(1);
        changed_.wait(lock, [&] { return value_.load() >= k; });
        sleepers_.fetch_sub(1);
#endif
    }

  private:
    void wake() {
#ifdef __linux__
        value_.notify_all();
#else
        if (sleepers_.load() > 0) {
            const std::lock_guard lock(mutex_);
            changed_.notify_all();
        }
#endif
    }

    std::atomic<std::uint32_t> value_{0};
#ifndef __linux__
    std::atomic<std::uint32_t> sleepers_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
#endif
};

// A signal that ends the program cuts the destination back to what it holds
// and gives back its reserved blocks: no thread may write or reserve after
// that, or the file would hold a hole or blocks past its end. The write under
// way ends first.
std::atomic<bool> g_closing{false};
std::atomic<bool> g_in_write{false};
thread_local bool t_in_write = false;

// Only async-signal-safe calls: clock_gettime and nanosleep.
void stop_writes_for_ending_signal() {
    g_closing.store(true);
    // A fault in the writing thread itself must not wait for its own write.
    const auto spin_until = std::chrono::steady_clock::now() + k_spin_for;
    while (!t_in_write && g_in_write.load()) {
        if (std::chrono::steady_clock::now() < spin_until) {
            pause_briefly();
            continue;
        }
        // A write on slow storage can take seconds: no CPU burnt meanwhile.
#ifdef _WIN32
        std::this_thread::yield(); // no signals there: never called
#else
        const timespec a_while{0, 1'000'000};
        (void)::nanosleep(&a_while, nullptr);
#endif
    }
}

// Between two calls, no write and no reservation starts once a signal's
// cleanup has begun.
class write_section {
  public:
    write_section() {
        g_in_write.store(true);
        t_in_write = true;
        open_ = !g_closing.load();
    }
    ~write_section() {
        t_in_write = false;
        g_in_write.store(false);
    }
    write_section(const write_section&) = delete;
    write_section& operator=(const write_section&) = delete;
    bool open() const { return open_; }

  private:
    bool open_ = false;
};

// A chunk as its thread left it.
struct chunk_record {
    std::size_t asked = 0;
    std::size_t size = 0; // the bytes read, transformed and given to the write
    platform::transfer got;
    platform::transfer put;
    // The chunk that came short or failed is the last.
    bool last() const { return put.failed || got.failed || size < asked; }
};

failure outcome_of(const chunk_record& chunk) {
    if (chunk.put.failed) {
        return failed_step(k_writing_failed, failed_file::destination, chunk.put.error);
    }
    if (chunk.got.failed) {
        return failed_step(k_reading_failed, failed_file::source, chunk.got.error);
    }
    if (chunk.size < chunk.asked) {
        return k_reading_failed; // the source ended before its length
    }
    return std::nullopt;
}

// Two workers take turns: chunk k is the first's when k is even, the
// second's when odd. Reads happen in chunk order (the source's offset moves
// as in one thread), and so do writes and reservations; a counter for each
// says whose turn it is. The calling thread only draws each chunk once it is
// written and never reads or writes the files, so the screen shows what was
// written whatever a read or a write waits for.
class turns {
  public:
    turns(int source, int destination, std::uint64_t length, const codec::method_key& key,
          codec::block_transform transform, moving_reservation& reservation)
        : source_(source), destination_(destination), length_(length), key_(key),
          transform_(transform), reservation_(reservation) {}
    turns(const turns&) = delete;
    turns& operator=(const turns&) = delete;
    ~turns() {
        stop();
        for (std::thread& worker : workers_) {
            if (worker.joinable()) {
                worker.join();
            }
        }
    }

    // Both workers, or none: each starts on its chunks once both run.
    bool start_workers() {
        if (buffers_[0].empty() || buffers_[1].empty()) {
            return false;
        }
        (void)platform::with_handled_signals_blocked(
            [](void* self) { static_cast<turns*>(self)->start_threads(); }, this);
        const bool both = workers_[0].joinable() && workers_[1].joinable();
        if (!both) {
            stop();
        }
        started_.pass(1);
        return both;
    }

    // Draws each chunk as it is written, until both workers are done; then
    // the last chunk's outcome.
    failure follow(mygrrou::block_progress& bars) {
        std::uint32_t drawn = 0;
        for (;;) {
            const std::uint32_t seen = events_.load();
            // Read before the chunks: once both are done, all they wrote shows.
            const bool done = ended_.load(std::memory_order_acquire) == workers_.size();
            for (const std::uint32_t written = written_.load(std::memory_order_acquire);
                 drawn < written; ++drawn) {
                const chunk_record& chunk = record(drawn);
                draw_chunk(bars, start_of(drawn), chunk.size, chunk.put);
            }
            drawn_.pass(drawn);
            platform::show_pending_frame();
            if (done) {
                // None written only when an ending signal stopped the workers.
                return drawn > 0 ? outcome_of(record(drawn - 1)) : std::nullopt;
            }
            events_.wait_for(seen + 1);
        }
    }

  private:
    // Records of the chunks written and not yet drawn: the workers wait for
    // the calling thread when it falls this far behind (a terminal that
    // takes no output, say), so they never run far ahead of the screen.
    static constexpr std::uint32_t k_records = 4;

    static std::uint64_t start_of(std::uint32_t k) { return std::uint64_t{k} * k_turn_chunk_size; }
    bool has_chunk(std::uint32_t k) const { return start_of(k) < length_; }
    const chunk_record& record(std::uint32_t k) const { return records_[k % k_records]; }

    void start_threads() {
        try {
            for (unsigned w = 0; w < workers_.size(); ++w) {
                workers_[w] = std::thread(&turns::work, this, w);
            }
        } catch (const std::system_error&) {
            // No thread to be had: the calling thread does it all.
        }
    }

    void stop() {
        stopping_.store(true, std::memory_order_release);
        for (turn_counter* turn : {&started_, &read_turn_, &near_turn_, &write_turn_, &drawn_}) {
            turn->pass(k_end_of_turns);
        }
    }

    void work(unsigned w) {
        platform::make_timed_sleeps_precise(); // for the timed sleep before a turn
        if (wait_for(started_, 1)) {
            take_turns(w, buffers_[w].bytes());
        }
        ended_.fetch_add(1, std::memory_order_release);
        events_.add_one();
    }

    void take_turns(std::uint32_t first, std::span<std::uint8_t> buffer) {
        for (std::uint32_t k = first; has_chunk(k); k += 2) {
            chunk_record chunk;
            if (!prepare(k, buffer, chunk) || !wait_for_write_turn(k) ||
                (k >= k_records && !wait_for(drawn_, k - k_records + 1))) {
                return;
            }
            const bool written = write(k, buffer.first(chunk.size), chunk);
            records_[k % k_records] = chunk;
            // Set before the turn is passed: the other worker then stops too.
            const bool ends = !written || chunk.last() || !has_chunk(k + 1);
            if (ends) {
                stopping_.store(true, std::memory_order_release);
            }
            if (written) {
                written_.store(k + 1, std::memory_order_release);
            }
            write_turn_.pass(k + 1);
            events_.add_one();
            if (ends) {
                stop();
                return;
            }
        }
    }

    // Reads chunk k in its turn and transforms it.
    bool prepare(std::uint32_t k, std::span<std::uint8_t> buffer, chunk_record& chunk) {
        chunk.asked = static_cast<std::size_t>(
            std::min<std::uint64_t>(k_turn_chunk_size, length_ - start_of(k)));
        if (!wait_for(read_turn_, k)) {
            return false;
        }
        chunk.got = platform::read_fully(source_, buffer.first(chunk.asked));
        read_turn_.pass(k + 1);
        chunk.size = chunk.got.count;
        transform_chunk(key_, transform_, buffer.first(chunk.size));
        return true;
    }

    // Writes chunk k in its turn, waking the other worker before the last
    // part; false when an ending signal came first.
    bool write(std::uint32_t k, std::span<const std::uint8_t> bytes, chunk_record& chunk) {
        const write_section section;
        if (!section.open()) {
            return false;
        }
        reservation_.before_write(start_of(k), bytes.size());
        const std::size_t head = bytes.size() - std::min(bytes.size(), k_last_part);
        const auto started = std::chrono::steady_clock::now();
        chunk.put = platform::write_fully(destination_, bytes.first(head));
        if constexpr (k_timed_wake) {
            const auto end = projected_write_end(started, std::chrono::steady_clock::now(), head,
                                                 bytes.size(), chunk.put.failed);
            expected_end_.store(end.time_since_epoch().count(), std::memory_order_relaxed);
        }
        near_turn_.pass(k + 1);
        if (!chunk.put.failed) {
            const platform::transfer last =
                platform::write_fully(destination_, bytes.subspan(head));
            chunk.put = {chunk.put.count + last.count, last.failed, last.error};
        }
        return true;
    }

    bool wait_for_write_turn(std::uint32_t k) {
        if (write_turn_.load() < k) {
            (void)wait_for(near_turn_, k);
            if (k_timed_wake && write_turn_.load() < k) {
                const std::chrono::steady_clock::time_point end{std::chrono::steady_clock::duration(
                    expected_end_.load(std::memory_order_relaxed))};
                std::this_thread::sleep_until(end - k_wake_before_end);
            }
        }
        return wait_for(write_turn_, k);
    }

    // False when the turns have stopped.
    bool wait_for(turn_counter& turn, std::uint32_t k) {
        turn.spin_then_wait_for(k);
        return !stopping_.load(std::memory_order_acquire);
    }

    int source_;
    int destination_;
    std::uint64_t length_;
    const codec::method_key& key_;
    codec::block_transform transform_;
    // Used by whichever worker's turn it is.
    moving_reservation& reservation_;
    std::array<chunk_record, k_records> records_{};

    turn_counter started_;
    turn_counter read_turn_;
    turn_counter near_turn_; // the write before it is in its last part
    // When that write should end (steady_clock ticks), set before near_turn_ passes.
    std::atomic<std::chrono::steady_clock::rep> expected_end_{0};
    turn_counter write_turn_;
    turn_counter drawn_;
    turn_counter events_; // what the calling thread waits on: a write, a worker's end
    std::atomic<std::uint32_t> written_{0};
    std::atomic<std::uint32_t> ended_{0}; // workers done
    // Set before a turn is passed, read after it is taken.
    std::atomic<bool> stopping_{false};
    // One for each worker, which alone fills and writes it, so it stays in
    // that worker's CPU cache.
    std::array<platform::reusable_buffer, 2> buffers_{platform::reusable_buffer(k_turn_chunk_size),
                                                      platform::reusable_buffer(k_turn_chunk_size)};
    std::array<std::thread, 2> workers_;
};

} // namespace

std::chrono::steady_clock::time_point
projected_write_end(std::chrono::steady_clock::time_point started,
                    std::chrono::steady_clock::time_point now, std::size_t head, std::size_t size,
                    bool failed) {
    const auto took = now - started;
    const std::size_t rest = size - std::min(size, head);
    if (failed || head == 0 || head < rest || took > k_longest_telling_call) {
        return now;
    }
    // The rest is no larger than the first part: no longer than the bound.
    return now + took * static_cast<std::int64_t>(rest) / static_cast<std::int64_t>(head);
}

bool worth_taking_turns(std::uint64_t length) {
    return length > k_turn_chunk_size && length / k_turn_chunk_size < k_end_of_turns - 1;
}

std::optional<failure> transfer_in_turns(int source, int destination, std::uint64_t length,
                                         const codec::method_key& key,
                                         codec::block_transform transform,
                                         moving_reservation& reservation,
                                         mygrrou::block_progress& bars) {
    platform::stop_first_on_ending_signals(stop_writes_for_ending_signal);
    turns loop(source, destination, length, key, transform, reservation);
    if (!loop.start_workers()) {
        return std::nullopt;
    }
    return loop.follow(bars);
}

} // namespace qvrun
