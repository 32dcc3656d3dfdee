#include "platform/CloseInBackground.h"

#include <thread>

#include <unistd.h>

void CloseInBackground(int fd)
{
    if (fd < 0)
        return;
    // Starting a thread fails for want of threads or of memory.
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (...) {
        ::close(fd);
    }
}
