/*
 * Writes a shell script named xdg-open below the test home, holds it back until released, and
 * reads back what it wrote about its own process. The constructor makes a bin folder and the
 * script, both root's, and a record folder owned by the writer. Release drops the go file the
 * script polls for, WaitForRecord waits for the finished record and parses it, and Reset clears
 * both files before the next start.
 */
#include "tests/support/StandInOpener.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace velarix::test {

namespace {

// Waits for the release at most as long as a test waits for a condition, then records all it
// can see of itself: the descriptors are read before anything of its own is redirected.
constexpr char Script[] = R"script(#!/bin/sh
folder='%1'
i=0
while [ ! -e "$folder/go" ] && [ "$i" -lt %2 ]; do sleep 0.05; i=$((i + 1)); done
descriptors=$(for fd in /proc/$$/fd/*; do echo "fd ${fd##*/} $(readlink "$fd")"; done)
session=$(cut -d' ' -f6 /proc/$$/stat)
{
  id -u
  id -G
  pwd
  printf '%s\n' "$1"
  if [ "$session" = "$$" ]; then echo leader; else echo member; fi
  printf '%s\n' "$descriptors"
  tr '\0' '\n' < /proc/$$/environ | sed 's/^/variable /'
} > "$folder/record.part" && mv "$folder/record.part" "$folder/record"
)script";

// Every setup step goes through this, so a fixture that cannot be built stops the test with the
// path at fault instead of letting it run wrongly.
void Check(bool done, const QString& what)
{
    if (!done)
        throw std::runtime_error(("cannot set up the stand-in opener: " + what).toStdString());
}

// The group is set to the same number as the user.
void SetOwnerAndMode(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    Check(::chown(name.constData(), owner, owner) == 0 && ::chmod(name.constData(), mode) == 0, path);
}

// Lines follow the script's order: user id, groups, start folder, first argument, leader or
// member, then "fd" and "variable" lines; value() gives an empty string for a missing line, so a
// short record still parses.
OpenerRecord ParseRecord(const QStringList& lines)
{
    OpenerRecord record;
    record.userId = lines.value(0);
    record.groups = lines.value(1);
    record.folder = lines.value(2);
    record.address = lines.value(3);
    record.sessionLeader = lines.value(4) == "leader";
    for (const QString& line : lines.mid(5)) {
        if (line.startsWith("fd "))
            record.descriptors.insert(line.section(' ', 1, 1), line.section(' ', 2));
        else if (line.startsWith("variable "))
            record.environment << line.mid(9);
    }
    // Sorted so that tests can compare environments whatever order /proc lists them in.
    record.environment.sort();
    return record;
}

} // namespace

StandInOpener::StandInOpener(const QString& name, uid_t writer)
    : folder(HomeFile(name))
{
    // Mode 0711 lets the writer pass through the test home to her record folder without listing
    // it.
    Check(::chmod(QFile::encodeName(TestHome()).constData(), 0711) == 0, TestHome());
    Check(QDir(folder).removeRecursively() && QDir().mkpath(Folder()) && QDir().mkpath(RecordFolder()), folder);
    SetOwnerAndMode(folder, 0, 0755);
    SetOwnerAndMode(Folder(), 0, 0755);
    // Only the record folder is the writer's, so the script running as her can write and rename
    // its record, while the script and its folder stay root's.
    SetOwnerAndMode(RecordFolder(), writer, 0755);
    QFile script(Program());
    // The script sleeps 0.05 s between checks, so a wait limit of 5000 ms, for example, gives 100
    // checks: about as long as a test waits.
    const int releaseChecks = WaitLimitMilliseconds / 50;
    Check(script.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              script.write(QString(Script).arg(RecordFolder()).arg(releaseChecks).toUtf8()) > 0,
          Program());
    script.close();
    SetOwnerAndMode(Program(), 0, 0755);
}

QString StandInOpener::Folder() const
{
    return folder + "/bin";
}

QString StandInOpener::Program() const
{
    return Folder() + "/xdg-open";
}

QString StandInOpener::RecordFolder() const
{
    return folder + "/record";
}

void StandInOpener::Release() const
{
    // The script only tests that the go file exists, so an empty one releases it.
    QFile release(RecordFolder() + "/go");
    Check(release.open(QIODevice::WriteOnly), release.fileName());
}

std::optional<OpenerRecord> StandInOpener::WaitForRecord() const
{
    // The script writes record.part and renames it, so a record that exists is complete.
    if (!WaitUntil([this] { return Recorded(); }))
        return std::nullopt;
    QFile record(RecordFolder() + "/record");
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseRecord(QString::fromLocal8Bit(record.readAll()).split('\n', Qt::SkipEmptyParts));
}

bool StandInOpener::Recorded() const
{
    return QFile::exists(RecordFolder() + "/record");
}

void StandInOpener::Reset() const
{
    QFile::remove(RecordFolder() + "/record");
    QFile::remove(RecordFolder() + "/go");
}

} // namespace velarix::test
