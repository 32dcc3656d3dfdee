/*
 * Makes one pass over the arguments, remembering whether any switch was a registration word and
 * keeping the first argument that is not a switch. A file is opened only when no registration
 * switch appeared and a file was found.
 */
#include "router/CommandLineInfo.h"

namespace {

const QStringList RegistrationSwitches = {QStringLiteral("p"),
                                          QStringLiteral("pt"),
                                          QStringLiteral("dde"),
                                          QStringLiteral("Register"),
                                          QStringLiteral("Regserver"),
                                          QStringLiteral("Unregister"),
                                          QStringLiteral("Unregserver"),
                                          QStringLiteral("RegisterPerUser"),
                                          QStringLiteral("RegserverPerUser"),
                                          QStringLiteral("UnregisterPerUser"),
                                          QStringLiteral("UnregserverPerUser")};

bool IsRegistrationWord(const QString& word)
{
    return RegistrationSwitches.contains(word, Qt::CaseInsensitive);
}

} // namespace

CommandLineInfo ParseCommandLine(const QStringList& arguments)
{
    bool registration = false;
    QString file;
    for (const QString& argument : arguments) {
        // Only used for arguments that begin with "-" or "/".
        const QString word = argument.mid(1);
        // For example, "/home/a.setting" is the file because "home/a.setting" is no switch word,
        // while "/Regserver" and "-regserver" are both registration switches.
        const bool isSwitch = argument.startsWith('-') || (argument.startsWith('/') && IsRegistrationWord(word));
        if (isSwitch)
            registration = registration || IsRegistrationWord(word);
        else if (file.isEmpty())
            file = argument;
    }
    CommandLineInfo info;
    // So ["-Unregister", "a.setting"] asks for registration, and so does an empty list.
    info.openFile = !registration && !file.isEmpty();
    if (info.openFile)
        info.fileName = file;
    return info;
}
