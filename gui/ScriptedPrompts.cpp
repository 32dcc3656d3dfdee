/*
 * Answers prompts from a script file and logs each prompt as one tab-separated line. The
 * constructor reads all script lines once. ShowBox and ChooseFolder each take the next line
 * through NextAnswer, while OpenWebAddress takes none. Every Log call opens the log anew through
 * the opener stored by SetFileOpener, appends one UTF-8 line and closes it. The opener is held
 * atomically and read on each open.
 */
#include "gui/ScriptedPrompts.h"

#include <QFile>
#include <QMetaEnum>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString Escaped(const QString& field)
{
    // The backslash is escaped too, so a field holding a backslash followed by t is written as \\t
    // and cannot be mistaken for an escaped tab.
    QString escaped;
    for (const QChar c : field) {
        if (c == '\\')
            escaped += QStringLiteral("\\\\");
        else if (c == '\t')
            escaped += QStringLiteral("\\t");
        else if (c == '\n')
            escaped += QStringLiteral("\\n");
        else if (c == '\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

// The buttons' names joined by "|" ("NoButton" for none), one name a button.
QString ButtonNames(QMessageBox::StandardButtons buttons)
{
    const QMetaEnum names = QMetaEnum::fromType<QMessageBox::StandardButtons>();
    QStringList chosen;
    // Single bits are walked from FirstButton to LastButton, so names follow the buttons' numeric
    // order, not their order in the box.
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            chosen.append(QString::fromLatin1(names.valueToKey(bit)));
    }
    return chosen.isEmpty() ? QStringLiteral("NoButton") : chosen.join('|');
}

QString IconName(QMessageBox::Icon icon)
{
    return QString::fromLatin1(QMetaEnum::fromType<QMessageBox::Icon>().valueToKey(icon));
}

// The button of the set that the answer names; the default, else the lowest button, otherwise.
QMessageBox::StandardButton ChosenButton(const QString& answer, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    bool known = false;
    // keyToValue takes one key name only, so a combined answer such as "Yes|No" is unknown and
    // falls back to the default.
    const int named = QMetaEnum::fromType<QMessageBox::StandardButtons>().keyToValue(answer.toLatin1(), &known);
    // Example: with the buttons Yes|No and the answer "Cancel", Cancel is a known name but not in
    // the set. The default is then chosen, or else Yes, the lower of the two bits.
    if (known && named != QMessageBox::NoButton && buttons.testFlag(QMessageBox::StandardButton(named)))
        return QMessageBox::StandardButton(named);
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::NoButton;
}

// Shared by all instances and read on each open, so an opener set after construction still applies
// to later log lines.
std::atomic<ScriptedPrompts::FileOpener> fileOpener {nullptr};

// Opens the script or the log with the program's opener; says on stderr why not when it cannot.
// False without a path.
bool OpenNamedFile(QFile& file, const QString& path, int flags, QIODevice::OpenMode mode)
{
    if (path.isEmpty())
        return false;
    // This reason is reported when no opener is set; an opener that fails replaces it with its
    // own.
    QString why = QStringLiteral("the program has no opener for the files its environment names");
    const ScriptedPrompts::FileOpener opener = fileOpener.load();
    const int descriptor = opener ? opener(path, flags, why) : -1;
    // On success the QFile owns the descriptor and closes it when the QFile is destroyed.
    if (descriptor >= 0 && file.open(descriptor, mode, QFileDevice::AutoCloseHandle))
        return true;
    // When QFile refused the descriptor, its error replaces the reason, and the descriptor is
    // closed here because QFile did not take it over.
    if (descriptor >= 0) {
        why = file.errorString();
        ::close(descriptor);
    }
    // Every failed open is reported, so an unusable log prints one line per prompt.
    std::fprintf(stderr, "The scripted prompts cannot use %s: %s\n", QFile::encodeName(path).constData(),
                 why.toLocal8Bit().constData());
    return false;
}

} // namespace

void ScriptedPrompts::SetFileOpener(FileOpener opener)
{
    fileOpener.store(opener);
}

ScriptedPrompts::ScriptedPrompts(const QString& scriptPath, const QString& logPath)
    : logPath(logPath)
{
    QFile script;
    // The script is read once. With no script, or when opening it fails, answers stays empty and
    // every prompt takes its default.
    if (OpenNamedFile(script, scriptPath, O_RDONLY, QIODevice::ReadOnly | QIODevice::Text))
        answers = QString::fromUtf8(script.readAll()).split('\n');
}

QMessageBox::StandardButton ScriptedPrompts::ShowBox(QWidget*, const QString& caption, const QString& text,
                                                     QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    // The default button's name also goes through ButtonNames, so no default shows as "NoButton".
    Log({QStringLiteral("box"), caption, IconName(icon), ButtonNames(buttons),
         ButtonNames(QMessageBox::StandardButtons(defaultButton)), text});
    return ChosenButton(NextAnswer(), buttons, defaultButton);
}

QString ScriptedPrompts::ChooseFolder(QWidget*, const QString& title, const QString& folder)
{
    // Folder prompts have no icon or buttons; the preselected folder fills the default column.
    Log({QStringLiteral("folder"), title, QString(), QString(), folder, QString()});
    return NextAnswer();
}

bool ScriptedPrompts::OpenWebAddress(const QUrl& address)
{
    // The address is only logged; the answer is true without anything being opened.
    Log({QStringLiteral("web"), QString(), QString(), QString(), QString(), address.toString()});
    return true;
}

QString ScriptedPrompts::NextAnswer()
{
    // Once the lines run out, every call returns an empty string, which makes a box choose its
    // default and a folder prompt cancel.
    return nextAnswer < answers.size() ? answers.at(nextAnswer++) : QString();
}

void ScriptedPrompts::Log(const QStringList& fields) const
{
    QStringList escaped;
    for (const QString& field : fields)
        escaped.append(Escaped(field));
    QFile log;
    // O_CREAT makes the log on first use, and append mode adds each line after the existing ones.
    if (OpenNamedFile(log, logPath, O_WRONLY | O_APPEND | O_CREAT, QIODevice::WriteOnly | QIODevice::Append))
        log.write((escaped.join('\t') + '\n').toUtf8());
}
