#include "text_output.h"

namespace platform {

bool write_text(std::FILE* to, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), to) == text.size();
}

} // namespace platform
