#include "system/Registry.h"

#include "system/ErrorCodes.h"
#include "system/Folders.h"

#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace {

QString RecordsBase(RegistryRoot root)
{
    if (root == RegistryRoot::CurrentUser)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return GetMachineConfigFolder();
}

// The key's file opened with the key's group current; none for a key of another form.
std::unique_ptr<QSettings> OpenKey(RegistryRoot root, const QString& key)
{
    const QStringList parts = key.split('\\', Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare(QStringLiteral("Software"), Qt::CaseInsensitive) != 0)
        return nullptr;
    const QString file = RecordsBase(root) + '/' + parts[1] + '/' + parts[2] + QStringLiteral(".conf");
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    settings->beginGroup(parts.mid(3).join('/'));
    return settings;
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

int Commit(QSettings& settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError ? 0 : ErrorAccessDenied;
}

} // namespace

QString ReadRegistryValue(RegistryRoot root, const QString& key, const QString& valueName)
{
    const auto settings = OpenKey(root, key);
    if (!settings || !IsValidValueName(valueName))
        return QString();
    return settings->value(valueName).toString();
}

QStringList EnumerateValueNames(RegistryRoot root, const QString& key)
{
    const auto settings = OpenKey(root, key);
    return settings ? settings->childKeys() : QStringList();
}

QStringList EnumerateUserSubkeys(const QString& key)
{
    const auto settings = OpenKey(RegistryRoot::CurrentUser, key);
    return settings ? settings->childGroups() : QStringList();
}

int WriteRegistryString(const QString& key, const QString& valueName, RegistryRoot root, const QString& text)
{
    const auto settings = OpenKey(root, key);
    if (!settings || !IsValidValueName(valueName))
        return ErrorInvalidParameter;
    settings->setValue(valueName, text);
    return Commit(*settings);
}

int WriteMachineString(const QString& key, const QString& valueName, const QString& text)
{
    return WriteRegistryString(key, valueName, RegistryRoot::LocalMachine, text);
}

void DeleteRegistryValue(const QString& key, const QString& valueName, RegistryRoot root)
{
    const auto settings = OpenKey(root, key);
    if (!settings || !IsValidValueName(valueName) || !settings->contains(valueName))
        return;
    RemoveValueOnly(*settings, valueName);
    Commit(*settings);
}

int DeleteRegistryTree(const QString& key, const QString& subkeyName, RegistryRoot root)
{
    const auto settings = OpenKey(root, key);
    if (!settings)
        return ErrorInvalidParameter;
    if (settings->allKeys().isEmpty())
        return ErrorFileNotFound;
    const QString subkey = subkeyName.split('\\', Qt::SkipEmptyParts).join('/');
    if (!subkey.isEmpty()) {
        settings->beginGroup(subkey);
        if (settings->allKeys().isEmpty())
            return ErrorFileNotFound;
    }
    // Key by key: removing the group as a whole would also remove a value of the group's name.
    for (const QString& name : settings->allKeys())
        settings->remove(name);
    return Commit(*settings);
}
