// The other process of the system tests, and an ELF file that carries a version stamp.
//   velarix-system-probe lock <name>                 prints "held" or "refused"; a holder keeps the
//                                                    lock until its standard input closes
//   velarix-system-probe hold <lock file>            the same for the lock file that QSettings
//                                                    takes for a records file
//   velarix-system-probe write <key> <prefix> <count> writes <prefix><i> = <prefix> text <i> as
//                                                    user records, one call each; ends with the
//                                                    code of the first write that fails
//   velarix-system-probe settings                    starts as the programs start, and prints
//                                                    "QSettings <file>" for Qt's settings store of
//                                                    the product and "records <file>" for the
//                                                    product's user records
//   velarix-system-probe variable <name>             starts as the programs start, and prints the
//                                                    variable as the start left it ("unset" when
//                                                    it is not set)
#include "identity/ProductNames.h"
#include "system/Registry.h"
#include "system/RootEnvironment.h"
#include "system/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

// Reports whether the lock is held and, when it is, waits until standard input closes.
int ReportAndKeep(bool held)
{
    std::puts(held ? "held" : "refused");
    std::fflush(stdout);
    if (!held)
        return 1;
    while (std::getchar() != EOF) {
    }
    return 0;
}

int HoldLock(const QString& name)
{
    const SingleInstanceLock lock(name);
    return ReportAndKeep(lock.MayRun());
}

int HoldLockFile(const QString& path)
{
    QLockFile lock(path);
    return ReportAndKeep(lock.tryLock(0));
}

int WriteValues(const QString& key, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i);
        const int result =
            WriteRegistryString(key, name, RegistryRoot::CurrentUser, prefix + " text " + QString::number(i));
        if (result != 0)
            return result;
    }
    return 0;
}

// Makes the environment explicit first, as every program does, then prints the settings store's
// file and the records file of the product's user key.
int PrintSettingsFiles(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    const QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(ProductNames::Maker());
    QCoreApplication::setApplicationName(ProductNames::Product());
    const QString key = "Software\\" + ProductNames::Maker() + "\\" + ProductNames::Product();
    std::printf("QSettings %s\nrecords %s\n", QFile::encodeName(QSettings().fileName()).constData(),
                QFile::encodeName(RegistryKeyFile(RegistryRoot::CurrentUser, key)).constData());
    return 0;
}

// Makes the environment explicit first, as every program does, then prints the variable.
int PrintVariable(const char* name)
{
    KeepRootInItsOwnFolders();
    std::printf("%s\n", qEnvironmentVariableIsSet(name) ? qgetenv(name).constData() : "unset");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "settings") == 0)
        return PrintSettingsFiles(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "variable") == 0)
        return PrintVariable(argv[2]);
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == "lock")
        return HoldLock(arguments[2]);
    if (arguments.size() == 3 && arguments[1] == "hold")
        return HoldLockFile(arguments[2]);
    if (arguments.size() == 5 && arguments[1] == "write")
        return WriteValues(arguments[2], arguments[3], arguments[4].toInt());
    std::fputs("usage: velarix-system-probe lock <name> | hold <lock file> | write <key> <prefix> <count> | settings | "
               "variable <name>\n",
               stderr);
    return 2;
}
