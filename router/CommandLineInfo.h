#pragma once

#include <QString>
#include <QStringList>

// What sortwick's command line asks for: the shell's open command with the file to route, or
// (every other outcome) the registration of the setting-file type.
struct CommandLineInfo
{
    bool openFile = false;
    QString fileName;
};

// Reads the arguments that follow the program's own name. An argument is a switch when it is "-"
// followed by a word, or "/" followed by one of the switch words that select another shell command
// (absolute paths begin with "/"). Those words (print, print to, DDE, register, unregister and their
// per-user forms) select registration in any letter case; other switches are ignored. The first
// other argument is the file; later ones are ignored.
CommandLineInfo ParseCommandLine(const QStringList& arguments);
