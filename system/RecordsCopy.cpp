#include "system/RecordsCopy.h"

#include <QDir>
#include <QFile>

#include <atomic>

std::unique_ptr<RecordsCopy> RecordsCopy::Make(const QByteArray& contents)
{
    static std::atomic<quint64> copies {0};
    std::unique_ptr<RecordsCopy> copy(new RecordsCopy);
    copy->file.setFileTemplate(QDir::tempPath() + QStringLiteral("/velarix-records-%1-XXXXXX.conf").arg(copies++));
    if (!copy->file.open() || copy->file.write(contents) != contents.size() || !copy->file.flush())
        return nullptr;
    // The name first: asking for it gives a file opened without one its name.
    const QString name = copy->file.fileName();
    copy->file.close();
    copy->settings = std::make_unique<QSettings>(name, QSettings::IniFormat);
    return copy;
}

QSettings& RecordsCopy::Settings()
{
    return *settings;
}

std::optional<QByteArray> RecordsCopy::Contents()
{
    settings->sync();
    QFile written(file.fileName());
    if (settings->status() != QSettings::NoError || !written.open(QIODevice::ReadOnly))
        return std::nullopt;
    return written.readAll();
}
