// What Linux offers beyond POSIX for the block loop: blocks reserved ahead of
// the writes, and the CPUs this process may really use.
#include "files.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sched.h>
#include <unistd.h>

namespace platform {

bool reserve_blocks(int fd, std::uint64_t length) {
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0 || length == 0 ||
        length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() - offset)) {
        return false;
    }
    int rc = -1;
    do {
        rc = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// The affinity, so that taskset is honoured.
unsigned available_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

} // namespace platform
