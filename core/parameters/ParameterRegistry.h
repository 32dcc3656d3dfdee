#pragma once

#include <QString>

// What the registry knows of one parameter key.
struct ParameterInfo
{
    int type = 0; // QMetaType id of the value: Bool, Int, Double, QVariantMap or QString
    QString name; // English display name; empty for the meta keys
};

// The process-wide record of every parameter key the filters of this process know. Filled while
// filters are created; entries are never removed. Safe to use from any thread.
class ParameterRegistry
{
public:
    // Enters the key, or replaces the type code and display name it already has.
    static void Register(int key, int typeCode, const QString& displayName);
    // The registered type code; 0 for a key that was never registered.
    static int GetType(int key);
    // The registered display name; empty for a key that was never registered.
    static QString GetName(int key);

private:
    static ParameterInfo Find(int key);
};
