#pragma once

#include <QByteArray>
#include <QString>

class ReplacementFile;

// Writes a whole file through a new file in the target's folder (ReplacementFile, which holds the
// folder from the moment it judges the target until the rename); the target is replaced only when
// every byte was written, flushed and committed, and stays as it was otherwise. A link at the path
// is followed to the file it leads to, which is replaced; a target this process may not write is
// refused. The new file gets the target's permission bits exactly, whatever the umask, a new
// target those of a new file. The file is synced once, in Flush. The steps are virtual so that
// tests can make one of them fail.
class SafeFileWriter
{
public:
    virtual ~SafeFileWriter() = default;

    // True when the file now holds exactly the bytes.
    bool WriteWhole(const QString& filePath, const QByteArray& bytes);

protected:
    virtual bool Open(ReplacementFile& file);
    virtual bool Write(ReplacementFile& file, const QByteArray& bytes);
    virtual bool Flush(ReplacementFile& file);
    virtual bool Commit(ReplacementFile& file);
};
