// The block loop's extras on POSIX systems other than Linux: no blocks are
// reserved ahead (the writes allocate as they go), and the CPU count is the
// number online.
#include "files.h"

#include <unistd.h>

namespace platform {

bool reserve_blocks(int, std::uint64_t) {
    return false;
}

unsigned available_cpus() {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

} // namespace platform
