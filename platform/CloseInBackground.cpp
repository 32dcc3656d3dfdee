#include "platform/CloseInBackground.h"

#include <system_error>
#include <thread>

#include <unistd.h>

void CloseInBackground(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}
