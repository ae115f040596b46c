// The cleanups an ending signal runs, and the end it then comes to.
#include "platform/ending_signals_posix.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

void say(const char* text, std::size_t size) {
    (void)::write(STDERR_FILENO, text, size);
}

void restore_a_device() {
    say("device ", 7);
}

void give_back_blocks() {
    say("files ", 6);
}

// Given first, as the terminal's restore is at the start of a run, the device's
// cleanup still waits for the files': it may be slow, they never are.
TEST(EndingSignals, FilesAreCleanedUpBeforeDevicesThenTheSignalEnds) {
    EXPECT_EXIT(
        {
            platform::run_before_ending_signals(restore_a_device, platform::cleanup_stage::devices);
            platform::run_before_ending_signals(give_back_blocks, platform::cleanup_stage::files);
            platform::run_before_ending_signals(give_back_blocks, platform::cleanup_stage::files);
            (void)::raise(SIGTERM);
            ::_exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "^files device $");
}

} // namespace
