#include "HXThreadStacks.h"

#include <pthread.h>
#include <sys/resource.h>

namespace {

// The main thread's stack grows on demand up to the soft limit as it is at each growth.
bool EnsureMainStack(std::size_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0) {
        return false;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= bytes) {
        return true;
    }
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= bytes
                              ? static_cast<rlim_t>(bytes)
                              : limit.rlim_max;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_STACK, &limit) == 0 && wanted >= bytes;
}

} // namespace

std::size_t HXDefaultThreadStackBytes() {
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0) {
        return 0;
    }
    std::size_t size = 0;
    ::pthread_attr_getstacksize(&attributes, &size);
    ::pthread_attr_destroy(&attributes);
    return size;
}

bool HXEnsureThreadStacks(std::size_t bytes) {
    const bool main = EnsureMainStack(bytes);
    if (HXDefaultThreadStackBytes() >= bytes) {
        return main;
    }
    // std::thread and Qt's threads take the default attributes when they set no size.
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        return false;
    }
    const bool set = ::pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                     ::pthread_setattr_default_np(&attributes) == 0;
    ::pthread_attr_destroy(&attributes);
    return main && set;
}
