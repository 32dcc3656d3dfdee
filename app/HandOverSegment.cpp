#include "app/HandOverSegment.h"

#include "app/PathListCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

HandOverSegment::HandOverSegment(const QString& key)
    : path(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/" + key + "-" +
           QString::number(::getuid()) + ".list")
{
}

bool HandOverSegment::Exists() const
{
    return QFile::exists(path);
}

bool HandOverSegment::Create()
{
    return Exists() || WriteList({});
}

QStringList HandOverSegment::ReadList() const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(HandOverSegmentSize);
    return DecodePathList(bytes.constData(), bytes.size());
}

bool HandOverSegment::WriteList(const QStringList& paths)
{
    const QByteArray bytes = EncodePathList(paths);
    if (bytes.size() > HandOverSegmentSize)
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void HandOverSegment::Remove()
{
    QFile::remove(path);
}
