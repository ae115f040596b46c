#pragma once
// The signals whose default action ends the process and that a handler can
// catch, for the code on POSIX systems that must tidy up before such an end.
#include <csignal>

namespace platform {

// Something to undo before the process ends: only async-signal-safe calls.
using ending_cleanup = void (*)();

// When a cleanup runs: what stops the program's other threads first, so that
// none goes on writing what the next stages undo; then those that only call
// the file system, so that what they undo is undone even where a device's
// cleanup is slow.
enum class cleanup_stage { threads, files, devices };

// From the first call until the process ends, every catchable signal whose
// default action ends it (the job-control stops excepted) runs each cleanup
// given so far, stage by stage in the order of cleanup_stage, each in the order
// given, then ends the process as it would have: the action it had before is
// put back and the signal raised again, or, for a fault the processor raised,
// the faulting instruction runs again. Signals ignored at the first call stay
// ignored (nohup, and the programs' own SIGPIPE and SIGXFSZ). A cleanup given
// twice runs once; at most a few fit. A cleanup of the devices' stage must
// itself never wait long: nothing here stops it.
void run_before_ending_signals(ending_cleanup cleanup, cleanup_stage stage);

// Adds to `set` the ending signals a thread can leave to the main thread:
// all but the processor's faults, which strike the thread that caused them.
void add_asynchronous_ending_signals(sigset_t& set);

} // namespace platform
