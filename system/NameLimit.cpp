/*
 * Both overloads ask the file system for _PC_NAME_MAX and pass the answer through WithinNameMax.
 */
#include "system/NameLimit.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace {

qsizetype WithinNameMax(long reported)
{
    // A report of -1, meaning no limit or an error, gives NAME_MAX, and a larger report is cut
    // down to it.
    return reported > 0 ? std::min<qsizetype>(reported, NAME_MAX) : NAME_MAX;
}

} // namespace

qsizetype FolderNameLimit(int folder)
{
    return WithinNameMax(::fpathconf(folder, _PC_NAME_MAX));
}

qsizetype FolderNameLimit(const QString& folder)
{
    return WithinNameMax(::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX));
}
