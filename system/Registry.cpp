#include "system/Registry.h"

#include "system/EnvironmentFolders.h"
#include "system/ErrorCodes.h"
#include "system/Folders.h"
#include "system/RecordsFile.h"

#include <QSettings>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

bool IsKeyOfRecordsForm(const QString& key)
{
    const QStringList parts = key.split('\\', Qt::SkipEmptyParts);
    return parts.size() >= 3 && parts[0].compare(QStringLiteral("Software"), Qt::CaseInsensitive) == 0;
}

QString RecordsBase(RegistryRoot root)
{
    if (root == RegistryRoot::CurrentUser)
        return EnvironmentFolder("XDG_CONFIG_HOME");
    return GetSystemConfigFolder();
}

// A key's file and its group in that file.
struct RecordsKey
{
    RecordsFile file;
    QString group;
};

// None for a key of another form.
std::optional<RecordsKey> FindKey(RegistryRoot root, const QString& key)
{
    if (!IsKeyOfRecordsForm(key))
        return std::nullopt;
    return RecordsKey {RecordsFile(RegistryKeyFile(root, key)), key.split('\\', Qt::SkipEmptyParts).mid(3).join('/')};
}

// What `get` finds in the key's records as its file holds them now, the key's group current;
// nothing found (T's empty value) for a key of another form, none when the file cannot be read.
template <typename T>
std::optional<T> ReadKey(RegistryRoot root, const QString& key, const std::function<T(QSettings&)>& get)
{
    const std::optional<RecordsKey> found = FindKey(root, key);
    if (!found)
        return T();
    const std::unique_ptr<RecordsCopy> records = found->file.Read();
    if (!records)
        return std::nullopt;
    records->Settings().beginGroup(found->group);
    return get(records->Settings());
}

// Changes the key's records in one step of its file (RecordsFile::Change), the key's group current
// for `change`; 87 for a key of another form.
int ChangeKey(RegistryRoot root, const QString& key, bool createMissing, const std::function<int(QSettings&)>& change)
{
    const std::optional<RecordsKey> found = FindKey(root, key);
    if (!found)
        return ErrorInvalidParameter;
    return found->file.Change(
        [&](QSettings& settings) {
            settings.beginGroup(found->group);
            return change(settings);
        },
        createMissing);
}

bool IsValidValueName(const QString& name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\');
}

// QSettings removes a key with everything below it; the subkey of the value's name is put back.
void RemoveValueOnly(QSettings& settings, const QString& valueName)
{
    QList<std::pair<QString, QVariant>> subkey;
    settings.beginGroup(valueName);
    for (const QString& name : settings.allKeys())
        subkey.append({valueName + '/' + name, settings.value(name)});
    settings.endGroup();
    settings.remove(valueName);
    for (const auto& [name, value] : subkey)
        settings.setValue(name, value);
}

} // namespace

QString RegistryKeyFile(RegistryRoot root, const QString& key)
{
    // No base (no home to find the user's records in) gives no file, which cannot be read nor written.
    const QString base = RecordsBase(root);
    if (!IsKeyOfRecordsForm(key) || base.isEmpty())
        return QString();
    const QStringList parts = key.split('\\', Qt::SkipEmptyParts);
    return base + '/' + parts[1] + '/' + parts[2] + QStringLiteral(".conf");
}

std::optional<QString> ReadRegistryValue(RegistryRoot root, const QString& key, const QString& valueName)
{
    if (!IsValidValueName(valueName))
        return QString();
    return ReadKey<QString>(root, key, [&](QSettings& settings) { return settings.value(valueName).toString(); });
}

std::optional<QStringList> EnumerateValueNames(RegistryRoot root, const QString& key)
{
    return ReadKey<QStringList>(root, key, [](QSettings& settings) { return settings.childKeys(); });
}

std::optional<QStringList> EnumerateUserSubkeys(const QString& key)
{
    return ReadKey<QStringList>(RegistryRoot::CurrentUser, key,
                                [](QSettings& settings) { return settings.childGroups(); });
}

int WriteRegistryString(const QString& key, const QString& valueName, RegistryRoot root, const QString& text)
{
    if (!IsValidValueName(valueName))
        return ErrorInvalidParameter;
    return ChangeKey(root, key, true, [&](QSettings& settings) {
        settings.setValue(valueName, text);
        return 0;
    });
}

int WriteMachineString(const QString& key, const QString& valueName, const QString& text)
{
    return WriteRegistryString(key, valueName, RegistryRoot::LocalMachine, text);
}

int DeleteRegistryValue(const QString& key, const QString& valueName, RegistryRoot root)
{
    if (!IsValidValueName(valueName))
        return ErrorInvalidParameter;
    return ChangeKey(root, key, false, [&](QSettings& settings) {
        if (!settings.contains(valueName))
            return ErrorFileNotFound;
        RemoveValueOnly(settings, valueName);
        return 0;
    });
}

int DeleteRegistryTree(const QString& key, const QString& subkeyName, RegistryRoot root)
{
    return ChangeKey(root, key, false, [&](QSettings& settings) {
        if (settings.allKeys().isEmpty())
            return ErrorFileNotFound;
        const QString subkey = subkeyName.split('\\', Qt::SkipEmptyParts).join('/');
        if (!subkey.isEmpty()) {
            settings.beginGroup(subkey);
            if (settings.allKeys().isEmpty())
                return ErrorFileNotFound;
        }
        // Key by key: removing the group as a whole would also remove a value of the group's name.
        for (const QString& name : settings.allKeys())
            settings.remove(name);
        return 0;
    });
}
