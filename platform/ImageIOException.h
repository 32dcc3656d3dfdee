#pragma once

#include <QString>

#include <exception>

// Failure of reading or writing an image file. Callers show `message`.
class ImageIOException : public std::exception
{
public:
    // Chooses the message from the table of codes 0 to 7; any other code gives the general text.
    explicit ImageIOException(int code);
    explicit ImageIOException(const QString& text);

    const char* what() const noexcept override;

    QString message;

private:
    QByteArray utf8;
};
