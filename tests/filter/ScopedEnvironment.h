/*
 * The constructor records whether the variable was set and its old value, then applies the new
 * value; the destructor applies the recorded state again, unsetting the variable if it had been
 * unset. Copying is deleted, so only one object restores each change.
 */
#pragma once

#include <QByteArray>

#include <cstdlib>
#include <optional>

// Sets or unsets one environment variable for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, std::optional<QByteArray> value)
        : name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            saved = qgetenv(name);
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(saved); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Apply(const std::optional<QByteArray>& value)
    {
        if (value)
            ::setenv(name, value->constData(), 1);
        else
            ::unsetenv(name);
    }

    // Only the pointer is kept, so the name string must outlive the object.
    const char* name;
    std::optional<QByteArray> saved;
};
