#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <exception>

// A failed preview render, carried by value from the tiles to the scene, which shows its message.
// -1 and -108 have messages; any other code an empty one.
class PreviewErrorException : public std::exception
{
public:
    PreviewErrorException() = default;
    explicit PreviewErrorException(int code);

    int Code() const { return code; }
    const QString& Message() const { return message; }
    const char* what() const noexcept override { return utf8.constData(); }

private:
    int code = 0;
    QString message;
    QByteArray utf8;
};

Q_DECLARE_METATYPE(PreviewErrorException)
