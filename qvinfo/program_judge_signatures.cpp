#include "program_judge.h"
#include "signature_judge.h"

namespace qvinfo {

std::optional<judge_factory> program_judges(std::string&) {
    return signature_judges();
}

} // namespace qvinfo
