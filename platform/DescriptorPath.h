#pragma once

#include <QString>

// The path through which this process reaches one of its open descriptors again
// ("/proc/self/fd/<n>"): opening it opens the very file the descriptor refers to, whatever names
// lead to it now, for the libraries that take only paths.
QString DescriptorPath(int fd);
