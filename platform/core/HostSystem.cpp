#include "platform/core/HostSystem.h"

#include <cerrno>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

PXKernelNames PXRunningKernel() {
    struct utsname u = {};
    if (uname(&u) != 0)
        return {};
    return {u.sysname, u.release, u.machine};
}

std::uint32_t PXCurrentUserID() {
    return std::uint32_t(getuid());
}

bool PXFillRandom(void* out, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t have = 0;
    while (have < size) {
        const ssize_t n = getrandom(bytes + have, size - have, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        have += std::size_t(n);
    }
    return true;
}
