#pragma once

#include "router/ResultCode.h"
#include "system/SingleInstanceLock.h"

#include <QString>

#include <memory>

// The setting-file router: one run either routes the setting file given on the command line into
// the settings folder of the product and filter it names, or registers the setting-file type.
// Only one copy runs at a time; every message is a box captioned with the program's title.
class SortwickApp
{
public:
    // The lock that keeps a second copy from running.
    static inline const QString InstanceName = QStringLiteral("584B71B2-BC7C-4d3b-9FC0-CA32C010DE57");

    // The whole program for the arguments after its own name: nothing when another copy runs,
    // else one routing or registration run. A relative setting-file path counts from the working
    // folder. The program's exit code: 0, or ExitUnsafeSystemFolders when the registration was
    // stopped, before anything was placed, since every user may write one of the system's folders.
    int InitInstance(const QStringList& arguments);

    static constexpr int ExitUnsafeSystemFolders = 1;

    // True when this copy may run; it then holds the lock until it ends (where the user has a
    // runtime folder to keep one in).
    bool EnsureSingleInstance(const QString& name);

    // Routes the setting file, showing every message itself.
    void RouteSettingFile(const QString& path);

    // Registers the setting-file type for this program.
    ResultCode RegisterFileType();

private:
    // The box of the message with its "%s" replaced: OK with the warning icon, or for the one
    // question Yes and No with the question icon and No the default. True for Yes.
    bool ShowMessage(int id, const QString& argument = QString());
    // The box of a text of the system's: OK with the critical icon.
    void ShowFailure(const QString& text);
    // Asks for the sibling product's folder, the remembered one selected; empty on Cancel.
    QString ChooseSiblingFolder();

    std::unique_ptr<SingleInstanceLock> instanceLock;
};
