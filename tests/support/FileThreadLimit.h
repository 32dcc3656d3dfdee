#pragma once

#include "platform/ParallelWork.h"

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

namespace velarix::test {

// While it lives, the image files' helpers may start the given number of threads; every later
// start fails as it does when the process may make no more threads.
class FileThreadLimit
{
public:
    explicit FileThreadLimit(int threads)
        : left(threads)
    {
        SetThreadStarterForTesting([this](std::function<void()> body) {
            const std::lock_guard lock(mutex);
            if (left == 0)
                throw std::system_error(EAGAIN, std::generic_category(), "no thread left");
            --left;
            return std::jthread(std::move(body));
        });
    }
    ~FileThreadLimit() { SetThreadStarterForTesting({}); }

    FileThreadLimit(const FileThreadLimit&) = delete;
    FileThreadLimit& operator=(const FileThreadLimit&) = delete;

private:
    std::mutex mutex;
    int left;
};

} // namespace velarix::test
