#include "files.h"

namespace platform {

unique_fd& unique_fd::operator=(unique_fd&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

unique_fd::~unique_fd() {
    close();
}

bool unique_fd::close() {
    if (fd_ < 0) {
        return true;
    }
    const bool stored = close_file(fd_);
    fd_ = -1;
    return stored;
}

} // namespace platform
