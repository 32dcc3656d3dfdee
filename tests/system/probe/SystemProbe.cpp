// The other process of the system tests, and an ELF file that carries a version stamp.
//   velarix-system-probe lock <name>                 prints "held" or "refused"; a holder keeps the
//                                                    lock until its standard input closes
//   velarix-system-probe write <key> <prefix> <count> writes <prefix><i> = <prefix> text <i> as
//                                                    user records, one call each
#include "system/Registry.h"
#include "system/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int HoldLock(const QString& name)
{
    const SingleInstanceLock lock(name);
    std::puts(lock.MayRun() ? "held" : "refused");
    std::fflush(stdout);
    if (!lock.MayRun())
        return 1;
    while (std::getchar() != EOF) {
    }
    return 0;
}

int WriteValues(const QString& key, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i);
        if (WriteRegistryString(key, name, RegistryRoot::CurrentUser, prefix + " text " + QString::number(i)) != 0)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == "lock")
        return HoldLock(arguments[2]);
    if (arguments.size() == 5 && arguments[1] == "write")
        return WriteValues(arguments[2], arguments[3], arguments[4].toInt());
    std::fputs("usage: velarix-system-probe lock <name> | write <key> <prefix> <count>\n", stderr);
    return 2;
}
