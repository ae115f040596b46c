#include "magic_judge.h"
#include "program_judge.h"

namespace qvinfo {

std::optional<pass::judge_factory> program_judges(std::string& failure) {
    // Loaded once here to tell a missing database before any work starts.
    if (const magic_judge probe; !probe.failure().empty()) {
        failure = "libmagic: " + probe.failure();
        return std::nullopt;
    }
    return pass::judge_factory([] { return std::make_unique<magic_judge>(); });
}

} // namespace qvinfo
