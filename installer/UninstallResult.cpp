/*
 * Collects the outcome of an uninstall and turns it into the message shown to the user. The named
 * constructors cover the two stops that happen before anything is removed. During removal,
 * AddFailure and AddUnremoved set the outcome to partly removed and gather failure lines and paths
 * left behind. Text later condenses them, naming at most three of each.
 */
#include "installer/UninstallResult.h"

#include "system/ErrorCodes.h"

#include <cstdio>

namespace {

// How many failures, and how many paths left, the box names.
constexpr qsizetype MostShown = 3;

// The first few, so that the box keeps to the screen, joined by the separator.
QString FirstFew(const QStringList& items, const QString& separator)
{
    // With five items, three are kept and "and 2 more" is appended.
    QStringList shown = items.mid(0, MostShown);
    if (items.size() > MostShown)
        shown.append(QStringLiteral("and %1 more").arg(items.size() - MostShown));
    return shown.join(separator);
}

} // namespace

UninstallResult UninstallResult::NotInstalled()
{
    UninstallResult result;
    result.outcome = Outcome::NotInstalled;
    return result;
}

UninstallResult UninstallResult::Unreadable(const QString& file)
{
    UninstallResult result;
    result.outcome = Outcome::NothingRemoved;
    result.code = ErrorAccessDenied;
    result.failures = {file};
    return result;
}

void UninstallResult::AddFailure(const QString& what, int failureCode, const QString& left)
{
    // The code of the first failure is kept; later failures leave it, so a run failing with 5 and
    // then 2 exits with 5.
    if (outcome != Outcome::PartlyRemoved)
        code = failureCode;
    outcome = Outcome::PartlyRemoved;
    failures.append(QStringLiteral("%1 (error %2)").arg(what).arg(failureCode));
    // Each failure is written to stderr at once, since the box names only a few.
    std::fprintf(stderr, "Uninstall: %s\n", failures.constLast().toLocal8Bit().constData());
    if (!left.isEmpty())
        AddLeft(left);
}

void UninstallResult::AddUnremoved(const QString& path, int failureCode)
{
    AddFailure(path + QStringLiteral(" could not be removed"), failureCode, path);
}

void UninstallResult::AddLeft(const QString& path)
{
    leftPaths.append(path);
}

void UninstallResult::SetCannotRunAgain()
{
    canRunAgain = false;
}

UninstallResult::Outcome UninstallResult::GetOutcome() const
{
    return outcome;
}

int UninstallResult::ExitCode() const
{
    return code;
}

QStringList UninstallResult::LeftPaths() const
{
    return leftPaths;
}

QString UninstallResult::Text(const QString& productName) const
{
    switch (outcome) {
    case Outcome::NotInstalled:
        return QStringLiteral("%1 is not installed, so nothing was removed.").arg(productName);
    case Outcome::NothingRemoved:
        return QStringLiteral("%1 was not uninstalled: %2 cannot be read (error %3), so nothing was removed.")
            .arg(productName, failures.value(0))
            .arg(code);
    case Outcome::PartlyRemoved: {
        // Every failure is said on stderr.
        const QString failed = FirstFew(failures, QStringLiteral("; "));
        if (canRunAgain)
            return QStringLiteral("%1 was not uninstalled completely: %2. Run the uninstall again to finish it.")
                .arg(productName, failed);
        QStringList left = leftPaths;
        // The same path can arrive twice, through AddUnremoved and through a separate AddLeft, and
        // is named once.
        left.removeDuplicates();
        return QStringLiteral("%1 was not uninstalled completely: %2. The uninstall entry or the uninstaller is "
                              "already removed, so remove what is left by hand: %3.")
            .arg(productName, failed, FirstFew(left, QStringLiteral(", ")));
    }
    case Outcome::Removed:
        break;
    }
    // Removed has no text, so an empty string is returned.
    return QString();
}
