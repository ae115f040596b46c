// The formats' own checks on arbitrary bytes as a decoded start: every
// verdict is one of the four, the bytes found sound lie within the start,
// and nothing is read outside it.
#include "pass/integrity.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> start(data, size);
    const pass::integrity_view view = pass::check_integrity(start);
    // A failure may follow checks that passed; a pass needs one.
    const bool passed = view.verdict == pass::integrity::passed;
    const bool failed = view.verdict == pass::integrity::failed;
    if (view.checked > size || (passed && view.passes == 0) ||
        (view.passes > 0 && !passed && !failed) || view.verdict > pass::integrity::failed) {
        std::abort();
    }
    return 0;
}
