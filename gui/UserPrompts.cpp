#include "gui/UserPrompts.h"

#include "gui/BatchLogDialog.h"
#include "gui/DesktopOpener.h"
#include "gui/ScriptedPrompts.h"
#include "gui/TextMessageBox.h"
#include "gui/WindowFit.h"

#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>

namespace {

UserPrompts*& Installed()
{
    static UserPrompts* prompts = nullptr;
    return prompts;
}

// Keeps a line from ending on either side of it, and is not seen.
constexpr QChar WordJoiner = u'\u2060';
// Keeps a line from ending on either side of it, and is seen as a blank.
constexpr QChar NoBreakSpace = u'\u00a0';
// Lets a line end after it, and is not seen.
constexpr QChar ZeroWidthSpace = u'\u200b';

// The paths in a plain text. A path in single quotes runs to its closing quote (one followed by a
// blank, a mark that ends a clause or the end). Any other path is a word that holds a "/" with the
// words that its name goes on with: after a word that ends no clause (",", ";", ":", ".", "!" or
// "?"), a word that holds a "/" or begins with a capital letter or a digit, so that
// "/opt/Quillmark/Velarix 3, ..." and ".../Quillmark Velarix 3.manifest cannot be read" each name one.
QList<QRegularExpressionMatch> PathsIn(const QString& text)
{
    static const QRegularExpression path(
        QStringLiteral(R"('/.*?'(?=[\s,;:.!?]|$)|\S*/\S*(?:(?<![,;:.!?]) (?=\S*/|[\p{Lu}\p{N}])\S+)*)"));
    QList<QRegularExpressionMatch> paths;
    for (const QRegularExpressionMatch& match : path.globalMatch(text))
        paths.append(match);
    return paths;
}

// The path as a box shows it whole: a no-break space in place of each blank, a word joiner wherever
// a line could end.
QString Unbroken(QString path)
{
    path.replace(u' ', NoBreakSpace);
    QTextBoundaryFinder lineBreaks(QTextBoundaryFinder::Line, path);
    QString joined;
    qsizetype copied = 0;
    for (qsizetype at = lineBreaks.toNextBoundary(); at != -1 && at < path.size(); at = lineBreaks.toNextBoundary()) {
        joined += path.sliced(copied, at - copied) + WordJoiner;
        copied = at;
    }
    return joined + path.sliced(copied);
}

// The path as a box shows one too long for its line: a line may end wherever a line of text may
// (after a blank, after a slash), and inside a part that the room does not hold, after any of its
// characters.
QString Breakable(const QString& path, const QFontMetrics& metrics, int room)
{
    QTextBoundaryFinder lineBreaks(QTextBoundaryFinder::Line, path);
    QString broken;
    qsizetype start = 0;
    for (qsizetype end = lineBreaks.toNextBoundary(); end != -1 && start < path.size();
         end = lineBreaks.toNextBoundary()) {
        const QString part = path.sliced(start, end - start);
        start = end;
        if (metrics.horizontalAdvance(part) <= room) {
            broken += part;
            continue;
        }
        for (const QChar c : part) {
            broken += c;
            if (!c.isHighSurrogate())
                broken += ZeroWidthSpace;
        }
    }
    return broken;
}

// The text as a box shows it: no line ends inside a path (nor inside a web address) that the room
// holds, in the box's font; a longer one goes on over as many lines as it needs, all of it seen.
QString WithPathsShown(const QString& text, const QFontMetrics& metrics, int room)
{
    QString shown;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& path : PathsIn(text)) {
        shown += text.sliced(copied, path.capturedStart() - copied);
        const QString whole = Unbroken(path.captured());
        shown += metrics.horizontalAdvance(whole) <= room ? whole : Breakable(path.captured(), metrics, room);
        copied = path.capturedEnd();
    }
    return shown + text.sliced(copied);
}

// The width a path may take on one line of a box on the screen: well inside the widest label a
// message box gives its text there (the whole screen's width on one up to 1024 pixels wide, else
// 480 pixels less, at most 1000, less the box's icon and margins).
int RoomForAPath(const QScreen& screen)
{
    const int available = screen.availableGeometry().width();
    const int widestBox = available <= 1024 ? available : std::min(available - 480, 1000);
    return widestBox * 3 / 5;
}

} // namespace

QMessageBox::StandardButton UserPrompts::ShowBox(QWidget* owner, const QString& caption, const QString& text,
                                                 QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    // The text is plain, whatever the names of files in it hold; the box's label opens no link.
    TextMessageBox box(icon, caption, QString(), buttons, owner);
    box.setText(WithPathsShown(text, box.fontMetrics(), RoomForAPath(*box.screen())));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    FitWindowWhenShown(box);
    return QMessageBox::StandardButton(box.exec());
}

QString UserPrompts::ChooseFolder(QWidget* owner, const QString& title, const QString& folder)
{
    QFileDialog dialog(owner, title, QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    FitWindowWhenShown(dialog);
    // The folder is selected inside its parent, so that accepting at once chooses it.
    const QFileInfo preselected(folder);
    if (!folder.isEmpty() && preselected.isDir()) {
        dialog.setDirectory(preselected.absolutePath());
        dialog.selectFile(preselected.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool UserPrompts::OpenWebAddress(const QUrl& address)
{
    return DesktopOpener::Open(address);
}

void UserPrompts::Information(QWidget* parent, const QString& title, const QString& text)
{
    ShowBox(parent, title, text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton);
}

int UserPrompts::RunDialog(QDialog& dialog)
{
    FitWindowWhenShown(dialog);
    return dialog.exec();
}

void UserPrompts::Critical(QWidget* parent, const QString& title, const QString& text)
{
    ShowBox(parent, title, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton);
}

void UserPrompts::Warning(QWidget* parent, const QString& title, const QString& text)
{
    ShowBox(parent, title, text, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton);
}

bool UserPrompts::Confirm(QWidget* parent, const QString& title, const QString& text)
{
    return ShowBox(parent, title, text, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

void UserPrompts::ShowBatchLog(QWidget* parent, const QString& title, const QString& log, Qt::TextFormat format)
{
    auto* dialog = new BatchLogDialog(parent, title, log, format);
    FitWindowWhenShown(*dialog);
    dialog->exec();
}

QStringList UserPrompts::ChooseFilesToOpen(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter)
{
    // Qt's own dialog matches the name filter without regard to case, so camera files such as
    // DSC_0001.JPG are offered too.
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    FitWindowWhenShown(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString UserPrompts::ChooseFileToSave(const QString& caption, const QString& proposedName, const QString& filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, proposedName, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString UserPrompts::ChooseFileToOpen(const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter, nullptr, QFileDialog::DontUseNativeDialog);
}

UserPrompts& UserPrompts::Current()
{
    static UserPrompts qtPrompts;
    if (UserPrompts* installed = Installed())
        return *installed;
    if (qEnvironmentVariableIsEmpty("QUILLMARK_PROMPT_SCRIPT"))
        return qtPrompts;
    static ScriptedPrompts scriptedPrompts(qEnvironmentVariable("QUILLMARK_PROMPT_SCRIPT"),
                                           qEnvironmentVariable("QUILLMARK_PROMPT_LOG"));
    return scriptedPrompts;
}

void UserPrompts::Install(UserPrompts* prompts)
{
    Installed() = prompts;
}

QColor UserPrompts::ChooseColor(QWidget* parent, const QColor& initial)
{
    return QColorDialog::getColor(initial, parent);
}
