#include "pass/signature_judge.h"
#include "program_judge.h"

namespace qvinfo {

std::optional<pass::judge_factory> program_judges(std::string&) {
    return pass::signature_judges();
}

} // namespace qvinfo
