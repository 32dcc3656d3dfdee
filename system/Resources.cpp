/*
 * Reads Qt resources at ":/<type>/<name>", either as bytes handed out in place or as a read-only
 * QBuffer. It also keeps a process-wide string table, which SetResourceStringTable replaces as a
 * whole and LoadResourceString looks up by id.
 */
#include "system/Resources.h"

#include "system/ErrorCodes.h"

#include <QFileInfo>
#include <QResource>

#include <utility>

namespace {

// LoadResourceStream ORs this onto a nonzero code from LoadResourceData and keeps that code in the
// low bits, so a code of 2 becomes 0x80070002.
constexpr quint32 Win32Facility = 0x80070000;

QHash<int, QString>& StringTable()
{
    static QHash<int, QString> table;
    return table;
}

} // namespace

int LoadResourceData(const QString& type, const QString& name, const uchar** data, qint64* size)
{
    const QString path = QStringLiteral(":/%1/%2").arg(type, name);
    if (!QFileInfo(path).isFile())
        return ErrorResourceNameNotFound;
    const QResource resource(path);
    // A compressed resource's data() holds the compressed bytes, so only uncompressed, nonempty
    // data is handed out.
    if (resource.size() == 0 || resource.compressionAlgorithm() != QResource::NoCompression)
        return ErrorResourceDataNotFound;
    *data = resource.data();
    if (size)
        *size = resource.size();
    return 0;
}

int LoadResourceStream(const QString& type, const QString& name, std::unique_ptr<QBuffer>* stream)
{
    const uchar* data = nullptr;
    qint64 size = 0;
    const int result = LoadResourceData(type, name, &data, &size);
    if (result != 0)
        return static_cast<int>(Win32Facility | static_cast<quint32>(result));
    *stream = std::make_unique<QBuffer>();
    (*stream)->setData(reinterpret_cast<const char*>(data), size);
    (*stream)->open(QIODevice::ReadOnly);
    return 0;
}

void SetResourceStringTable(QHash<int, QString> table)
{
    StringTable() = std::move(table);
}

QString LoadResourceString(int id)
{
    return StringTable().value(id);
}
