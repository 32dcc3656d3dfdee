#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velarix::test {

// Sets an environment variable for the life of the object (a null value unsets it) and restores
// it afterwards.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QString& value)
        : name(name)
        , hadValue(qEnvironmentVariableIsSet(name))
        , oldValue(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (hadValue)
            qputenv(name, oldValue);
        else
            qunsetenv(name);
    }

    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name;
    bool hadValue;
    QByteArray oldValue;
};

} // namespace velarix::test
