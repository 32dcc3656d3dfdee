#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace velarix::test {

// While the object lives this process can open no further file, socket or pipe, as one out of
// descriptors: the soft limit on descriptors drops to the lowest free one, below which every one is
// in use, so each open fails with EMFILE. It works as root too.
class NoFreeDescriptors
{
public:
    NoFreeDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &previous);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        const rlimit limit {static_cast<rlim_t>(lowestFree), previous.rlim_max};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &previous); }

    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit previous {};
};

} // namespace velarix::test
