/*
 * Writes a file through ReplacementFile in four virtual steps; each step succeeds when its
 * underlying call returns 0. The && chain stops at the first failure, so Commit runs only after
 * the open, write and sync all succeeded.
 */
#include "filter/SafeFileWriter.h"

#include "system/LinkTarget.h"
#include "system/ReplacementFile.h"

bool SafeFileWriter::WriteWhole(const QString& filePath, const QByteArray& bytes)
{
    // An uncommitted replacement removes its new file and leaves the target alone.
    ReplacementFile file(FileBehindLinks(filePath));
    return Open(file) && Write(file, bytes) && Flush(file) && Commit(file);
}

bool SafeFileWriter::Open(ReplacementFile& file)
{
    // Fails when the target is not writable by this process, even if the new file opened.
    return file.Open(ReplacementFile::NewFileMode::LikeTarget) == 0 && file.TargetWritable();
}

bool SafeFileWriter::Write(ReplacementFile& file, const QByteArray& bytes)
{
    return file.Write(bytes) == 0;
}

bool SafeFileWriter::Flush(ReplacementFile& file)
{
    return file.Sync() == 0;
}

bool SafeFileWriter::Commit(ReplacementFile& file)
{
    return file.Commit() == 0;
}
