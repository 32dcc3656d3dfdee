#pragma once

#include <QString>
#include <QStringList>

// How an uninstall ended: everything removed, the product not installed, nothing removed because
// a file it goes by cannot be read, or removed in part with what could not be done. Gives the
// uninstaller's exit code and the text of its box.
class UninstallResult
{
public:
    enum class Outcome
    {
        Removed,
        NotInstalled,
        NothingRemoved,
        PartlyRemoved
    };

    // Removed until a failure is added.
    UninstallResult() = default;
    static UninstallResult NotInstalled();
    // Nothing removed, since the file cannot be read.
    static UninstallResult Unreadable(const QString& file);

    // Adds what could not be done, said as the box says it (e.g. "/etc/x could not be changed"),
    // with its code, and the file or folder, if any, that is therefore left for the next run. Says
    // it on stderr.
    void AddFailure(const QString& what, int code, const QString& left = QString());
    // Adds a file or folder that could not be removed, with its code.
    void AddUnremoved(const QString& path, int code);
    // Adds a file or folder that is left for the next run.
    void AddLeft(const QString& path);
    // Says that the uninstall entry or the uninstaller is gone, so that no next run can be started
    // as this one was: the box then names what is left, to be removed by hand.
    void SetCannotRunAgain();

    Outcome GetOutcome() const;
    // 0 when removed or not installed, 5 when nothing was removed, else the first failure's code.
    int ExitCode() const;
    // The files and folders left for the next run.
    QStringList LeftPaths() const;
    // What the box tells the user for every outcome but Removed, whose texts are the callers' own;
    // of many failures, and of many paths left, the first three.
    QString Text(const QString& productName) const;

private:
    Outcome outcome = Outcome::Removed;
    int code = 0;
    // What could not be done, each with its code; or the file that cannot be read.
    QStringList failures;
    QStringList leftPaths;
    bool canRunAgain = true;
};
