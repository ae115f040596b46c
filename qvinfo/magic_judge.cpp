#include "magic_judge.h"

#include <magic.h>

namespace qvinfo {
namespace {

std::string load(::magic_set* cookie) {
    if (!cookie) {
        return "cannot start libmagic";
    }
    if (magic_load(cookie, nullptr) != 0) {
        const char* why = magic_error(cookie);
        return why ? why : "cannot load the magic database";
    }
    return {};
}

} // namespace

magic_judge::magic_judge()
    : cookie_(magic_open(MAGIC_ERROR)), mime_cookie_(magic_open(MAGIC_ERROR | MAGIC_MIME_TYPE)) {
    failure_ = load(cookie_);
    if (failure_.empty()) {
        failure_ = load(mime_cookie_);
    }
}

magic_judge::~magic_judge() {
    for (::magic_set* cookie : {cookie_, mime_cookie_}) {
        if (cookie) {
            magic_close(cookie);
        }
    }
}

std::string magic_judge::ask(::magic_set* cookie, std::span<const std::uint8_t> bytes) {
    const char* what = magic_buffer(cookie, bytes.data(), bytes.size());
    if (!what) {
        const char* why = magic_error(cookie);
        return why ? why : "unknown";
    }
    return what;
}

pass::magic_view magic_judge::describe(std::span<const std::uint8_t> bytes) {
    pass::magic_view view{ask(cookie_, bytes), {}};
    // Only a description that speaks of text may be text: the second look,
    // which tells, is saved for those.
    if (view.description.find("text") != std::string::npos) {
        view.mime = ask(mime_cookie_, bytes);
    }
    return view;
}

} // namespace qvinfo
