#include "magic_judge.h"

#include <magic.h>

namespace qvinfo {

magic_judge::magic_judge() : cookie_(magic_open(MAGIC_ERROR)) {
    if (!cookie_) {
        failure_ = "cannot start libmagic";
    } else if (magic_load(cookie_, nullptr) != 0) {
        const char* why = magic_error(cookie_);
        failure_ = why ? why : "cannot load the magic database";
    }
}

magic_judge::~magic_judge() {
    if (cookie_) {
        magic_close(cookie_);
    }
}

std::string magic_judge::describe(std::span<const std::uint8_t> bytes) {
    const char* what = magic_buffer(cookie_, bytes.data(), bytes.size());
    if (!what) {
        const char* why = magic_error(cookie_);
        return why ? why : "unknown";
    }
    return what;
}

} // namespace qvinfo
