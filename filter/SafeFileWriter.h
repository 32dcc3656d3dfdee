#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Writes a whole file through a temporary file in the target's folder; the target is replaced
// only when every byte was written, flushed and committed, and stays as it was otherwise.
// The steps are virtual so that tests can make one of them fail.
class SafeFileWriter
{
public:
    virtual ~SafeFileWriter() = default;

    // True when the file now holds exactly the bytes.
    bool WriteWhole(const QString& filePath, const QByteArray& bytes);

protected:
    virtual bool Open(QSaveFile& file);
    virtual bool Write(QSaveFile& file, const QByteArray& bytes);
    virtual bool Flush(QSaveFile& file);
    virtual bool Commit(QSaveFile& file);
};
