#include "filter/SafeFileWriter.h"

#include <QSaveFile>

bool SafeFileWriter::WriteWhole(const QString& filePath, const QByteArray& bytes)
{
    QSaveFile file(filePath);
    if (!Open(file)) {
        return false;
    }
    if (Write(file, bytes) && Flush(file) && Commit(file)) {
        return true;
    }
    // An uncommitted save file removes its temporary file and leaves the target alone.
    file.cancelWriting();
    return false;
}

bool SafeFileWriter::Open(QSaveFile& file)
{
    return file.open(QIODevice::WriteOnly);
}

bool SafeFileWriter::Write(QSaveFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

bool SafeFileWriter::Flush(QSaveFile& file)
{
    return file.flush();
}

bool SafeFileWriter::Commit(QSaveFile& file)
{
    return file.commit();
}
