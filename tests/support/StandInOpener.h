#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace velarix::test {

// What the stand-in for the desktop's opener saw of itself.
struct OpenerRecord
{
    // Its user id and every group id it holds, as id -u and id -G print them.
    QString userId;
    QString groups;
    // The folder it started in, and the address it was given.
    QString folder;
    QString address;
    // True when it led a session of its own.
    bool sessionLeader = false;
    // Where each of its descriptors leads, by number ("0" to "2" and any other it held).
    QMap<QString, QString> descriptors;
    // Its environment as it was started with, "NAME=value" each, sorted.
    QStringList environment;
};

// A stand-in for the desktop's opener: a script named xdg-open in a folder of root's that every
// user may read (Folder(), to put first on PATH). Started, it waits until Release() (or the wait
// limit), so that whoever started it has long returned, then records what it runs as into its
// record folder, which belongs to the writer (the user it should run as). Needs root, which makes
// the test home passable for that user. The folder is below the test home, made afresh.
class StandInOpener
{
public:
    StandInOpener(const QString& name, uid_t writer);

    QString Folder() const;
    QString Program() const;
    // The record folder, the writer's, usable as her home.
    QString RecordFolder() const;

    // Lets a started stand-in record.
    void Release() const;
    // The record, once a released stand-in has written it; none when none came within the wait
    // limit.
    std::optional<OpenerRecord> WaitForRecord() const;
    // True when a record is there now.
    bool Recorded() const;
    // Removes the record and the release, for the next start.
    void Reset() const;

private:
    QString folder;
};

} // namespace velarix::test
