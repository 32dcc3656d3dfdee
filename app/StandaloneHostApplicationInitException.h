#pragma once

#include <QString>

#include <exception>

// A start-up failure whose text main shows to the user.
class StandaloneHostApplicationInitException : public std::exception
{
public:
    explicit StandaloneHostApplicationInitException(QString message)
        : message(std::move(message))
    {
    }
    const char* what() const noexcept override { return "application start-up failed"; }

    QString message;
};
