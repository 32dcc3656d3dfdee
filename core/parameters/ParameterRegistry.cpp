/*
 * Keeps the registry in one function-local static map, built on first use. A read-write lock
 * guards it, so lookups run together while Register excludes them.
 */
#include "core/parameters/ParameterRegistry.h"

#include <QMap>
#include <QReadWriteLock>

namespace {

struct RegistryStore
{
    QReadWriteLock lock;
    QMap<int, ParameterInfo> entries;
};

RegistryStore& Store()
{
    static RegistryStore store;
    return store;
}

} // namespace

void ParameterRegistry::Register(int key, int typeCode, const QString& displayName)
{
    RegistryStore& store = Store();
    QWriteLocker locker(&store.lock);
    store.entries.insert(key, ParameterInfo {typeCode, displayName});
}

int ParameterRegistry::GetType(int key)
{
    return Find(key).type;
}

QString ParameterRegistry::GetName(int key)
{
    return Find(key).name;
}

ParameterInfo ParameterRegistry::Find(int key)
{
    RegistryStore& store = Store();
    QReadLocker locker(&store.lock);
    // For an unknown key, value returns a default ParameterInfo, with type 0 and an empty name.
    return store.entries.value(key);
}
