// The judge built in, on any bytes: it names something ("data" at worst),
// reads nothing past them, and calls text only what text's bytes allow (a
// vertical tab among them, as file(1) has it).
#include "pass/signature_judge.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const pass::magic_view view = pass::describe_by_signature(bytes);
    if (view.description.empty() || view.mime.empty()) {
        std::abort();
    }
    const bool controls = [&] {
        for (const std::uint8_t b : bytes) {
            if (b < 0x07 || (b >= 0x0E && b < 0x1B) || (b > 0x1B && b < 0x20) || b == 0x7F) {
                return true;
            }
        }
        return false;
    }();
    if (controls && view.mime.starts_with("text/")) {
        std::abort();
    }
    return 0;
}
