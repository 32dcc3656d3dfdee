#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The records store of the router, the installer and the uninstaller: INI files read and written
// through QSettings. A key "Software\<Org>\<App>[\<rest>]" is the file <base>/<Org>/<App>.conf and
// its group <rest>, "\" read as "/"; "Software" is matched without regard to case. User records
// have the base $XDG_CONFIG_HOME (so the standalone program's own settings file is the key
// "Software\Quillmark\Velarix 3"), machine records the system configuration folder
// (GetSystemConfigFolder: /etc/xdg whatever the session's lists say), both as EnvironmentFolders
// takes them (root only in its own folders). Every call reads its file anew, as the file is at
// that moment; a write or delete reads, changes and replaces the file in one step that no other
// process's change can enter (RecordsFile). Values are strings; a key left without values and
// subkeys reads as missing.

enum class RegistryRoot
{
    CurrentUser,
    LocalMachine
};

// The records file that holds the key; empty for a key of another form, or where there is no
// folder for its records (no home).
QString RegistryKeyFile(RegistryRoot root, const QString& key);

// The value's text; empty when the key or the value is missing or the names are not valid; none
// when the key's file cannot be read, which the caller reports as 5 (never as a missing value).
std::optional<QString> ReadRegistryValue(RegistryRoot root, const QString& key, const QString& valueName);

// The names of the key's values, and of a user key's subkeys, in name order; empty when the key
// is missing; none when the key's file cannot be read.
std::optional<QStringList> EnumerateValueNames(RegistryRoot root, const QString& key);
std::optional<QStringList> EnumerateUserSubkeys(const QString& key);

// Writes a string value, creating its file and key: 0, 5 when the file cannot be written, 87 for
// a key of another form or a value name that is empty or holds "/" or "\".
int WriteRegistryString(const QString& key, const QString& valueName, RegistryRoot root, const QString& text);
int WriteMachineString(const QString& key, const QString& valueName, const QString& text);

// Deletes one value: 0, 2 when the key or the value is missing, 5 when the file cannot be read,
// locked or written, 87 for a key of another form or a value name that is empty or holds "/" or "\".
int DeleteRegistryValue(const QString& key, const QString& valueName, RegistryRoot root);

// Deletes the named subkey with everything it holds (a value of the key that has the subkey's name
// stays), or empties the key itself when the subkey name is empty: 0, 2 when the key or the subkey
// is missing, 5 when the file cannot be written, 87 for a key of another form.
int DeleteRegistryTree(const QString& key, const QString& subkeyName, RegistryRoot root);
