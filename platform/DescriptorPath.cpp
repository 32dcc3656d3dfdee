/*
 * Formats the path of an open descriptor of this process under /proc.
 */
#include "platform/DescriptorPath.h"

QString DescriptorPath(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}
