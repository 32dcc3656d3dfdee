#include "gui/UserPrompts.h"
#include "gui/ScriptedPrompts.h"
#include "system/EnvironmentFile.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

std::vector<std::string> ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast();
    return {lines.begin(), lines.end()};
}

// Without the program's opener the prompts use no file: the script is not obeyed and nothing is
// logged.
TEST(ScriptedPrompts, WithoutAnOpenerUseNoFile)
{
    const QString script = velarix::test::HomeFile("answers-unopened.txt");
    const QString log = velarix::test::HomeFile("prompts-unopened.log");
    WriteText(script, "Yes\n");
    QFile::remove(log);
    ScriptedPrompts::SetFileOpener(nullptr);
    ScriptedPrompts prompts(script, log);

    EXPECT_EQ(prompts.ShowBox(nullptr, "C", "Remove?", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No),
              QMessageBox::No);
    EXPECT_FALSE(QFile::exists(log));
}

TEST(ScriptedPrompts, AnswerFromTheScriptAndLogInOrder)
{
    ScriptedPrompts::SetFileOpener(OpenEnvironmentFile);
    const QString script = velarix::test::HomeFile("answers.txt");
    const QString log = velarix::test::HomeFile("prompts.log");
    WriteText(script, "No\n\n/chosen/folder\nYes\nBogus\n");
    QFile::remove(log);
    ScriptedPrompts prompts(script, log);
    const auto question = QMessageBox::Yes | QMessageBox::No;

    EXPECT_EQ(prompts.ShowBox(nullptr, "Sortwick", "Replace 'a'?", QMessageBox::Question, question, QMessageBox::No),
              QMessageBox::No);
    EXPECT_EQ(prompts.ShowBox(nullptr, "Title", "tab\there\nback\\slash\r", QMessageBox::Warning, QMessageBox::Ok,
                              QMessageBox::NoButton),
              QMessageBox::Ok);
    EXPECT_EQ(prompts.ChooseFolder(nullptr, "Please locate:", "/remembered"), "/chosen/folder");
    EXPECT_TRUE(prompts.OpenWebAddress(QUrl("https://example.com/register")));
    EXPECT_EQ(prompts.ShowBox(nullptr, "C", "Yes answered", QMessageBox::Question, question, QMessageBox::No),
              QMessageBox::Yes);
    EXPECT_EQ(prompts.ShowBox(nullptr, "C", "unknown word", QMessageBox::Question, question, QMessageBox::No),
              QMessageBox::No);
    // The script is used up: the default button, else the first; a folder question is cancelled.
    EXPECT_EQ(prompts.ShowBox(nullptr, "C", "past the end", QMessageBox::Critical,
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel),
              QMessageBox::Cancel);
    EXPECT_EQ(prompts.ShowBox(nullptr, "C", "no default", QMessageBox::Information,
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton),
              QMessageBox::Ok);
    EXPECT_EQ(prompts.ChooseFolder(nullptr, "Again", ""), "");

    EXPECT_EQ(ReadLines(log), (std::vector<std::string> {
                                  "box\tSortwick\tQuestion\tYes|No\tNo\tReplace 'a'?",
                                  "box\tTitle\tWarning\tOk\tNoButton\ttab\\there\\nback\\\\slash\\r",
                                  "folder\tPlease locate:\t\t\t/remembered\t",
                                  "web\t\t\t\t\thttps://example.com/register",
                                  "box\tC\tQuestion\tYes|No\tNo\tYes answered",
                                  "box\tC\tQuestion\tYes|No\tNo\tunknown word",
                                  "box\tC\tCritical\tOk|Cancel\tCancel\tpast the end",
                                  "box\tC\tInformation\tOk|Cancel\tNoButton\tno default",
                                  "folder\tAgain\t\t\t\t",
                              }));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder or a link of the user nobody's, as she makes them.
void GiveToNobody(const QString& path)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0) << path.toStdString();
}

void MakeNobodysLink(const QString& target, const QString& link)
{
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
    GiveToNobody(link);
}

// As root, the script and the log are taken where the kernel finds them, from a folder that no
// other user controls, when each is opened: another user's script is not obeyed, and nothing is
// written through her link, also not below the working folder nor in a folder she makes later.
TEST(ScriptedPrompts, AsRootTakeTheirFilesOnlyFromFoldersNoOtherUserControls)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    ScriptedPrompts::SetFileOpener(OpenEnvironmentFile);
    const QString bait = velarix::test::HomeFile("prompts-bait");
    ASSERT_TRUE(QDir().mkpath(bait));
    ASSERT_EQ(::chmod(QFile::encodeName(bait).constData(), 0700), 0);
    const QString users = velarix::test::HomeFile("prompts-of-nobody");
    ASSERT_TRUE(QDir().mkpath(users + "/a/b"));
    for (const QString& folder : {users, users + "/a", users + "/a/b"})
        GiveToNobody(folder);
    MakeNobodysLink(bait + "/secret", users + "/prompt.log");
    const QString sticky = velarix::test::HomeFile("prompts-sticky");
    ASSERT_TRUE(QDir().mkpath(sticky));
    ASSERT_EQ(::chmod(QFile::encodeName(sticky).constData(), 01777), 0);
    WriteText(sticky + "/script", "Ok\n");
    GiveToNobody(sticky + "/script");
    MakeNobodysLink(bait + "/secret", sticky + "/log");
    const QString roots = velarix::test::HomeFile("prompts-of-root");
    ASSERT_TRUE(QDir().mkpath(roots));
    WriteText(roots + "/script", "Ok\n");
    const QString workingFolder = QDir::currentPath();

    const struct
    {
        const char* name;
        QString script;
        QString log;
        QString workingFolder;
        // What the user does once the prompts have started.
        std::function<void()> later;
        QMessageBox::StandardButton answer;
        // The log that holds the box's line, if any.
        QString written;
    } cases[] = {
        {"her script in a sticky folder",
         sticky + "/script",
         roots + "/log",
         {},
         {},
         QMessageBox::Cancel,
         roots + "/log"},
        {"her link as the log in a sticky folder", roots + "/script", sticky + "/log", {}, {}, QMessageBox::Ok, {}},
        {"the log through the working folder in her folder",
         roots + "/script",
         "/proc/self/cwd/../../prompt.log",
         users + "/a/b",
         {},
         QMessageBox::Ok,
         {}},
        {"the log in a folder she makes in a sticky folder later",
         roots + "/script",
         sticky + "/later/log",
         {},
         [&] {
             ASSERT_TRUE(QDir().mkpath(sticky + "/later"));
             GiveToNobody(sticky + "/later");
             MakeNobodysLink(bait + "/secret", sticky + "/later/log");
         },
         QMessageBox::Ok,
         {}},
        {"root's own files through its working folder",
         "/proc/self/cwd/script",
         "/proc/self/cwd/log",
         roots,
         {},
         QMessageBox::Ok,
         roots + "/log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(bait + "/secret", "root's own\n");
        QFile::remove(roots + "/log");
        if (!c.workingFolder.isEmpty()) {
            ASSERT_TRUE(QDir::setCurrent(c.workingFolder));
        }
        ScriptedPrompts prompts(c.script, c.log);
        if (c.later)
            c.later();
        EXPECT_EQ(prompts.ShowBox(nullptr, "C", "Go on?", QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel,
                                  QMessageBox::Cancel),
                  c.answer);
        ASSERT_TRUE(QDir::setCurrent(workingFolder));
        EXPECT_EQ(ReadAll(bait + "/secret"), "root's own\n");
        if (!c.written.isEmpty()) {
            EXPECT_EQ(ReadLines(c.written), std::vector<std::string> {"box\tC\tQuestion\tOk|Cancel\tCancel\tGo on?"});
        }
    }
}

// Runs check on the modal dialog once it is shown, then lets the caller's call return.
void WhenModal(std::function<void(QWidget*)> check)
{
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        check(modal);
    });
}

TEST(QtPrompts, BoxCarriesItsIconButtonsAndDefault)
{
    UserPrompts prompts;
    WhenModal([](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Sortwick");
        EXPECT_EQ(box->text(), "Replace it?");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box->defaultButton(), static_cast<QAbstractButton*>(box->button(QMessageBox::No)));
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(prompts.ShowBox(nullptr, "Sortwick", "Replace it?", QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
              QMessageBox::No);

    WhenModal([](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->parentWidget(), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(
        prompts.ShowBox(nullptr, "Sortwick", "Imported.", QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton),
        QMessageBox::Ok);
}

// The first and the last position of the path in the text a box shows, in which a no-break space
// may stand for a blank and word joiners may stand between the path's characters; -1 for both
// when the path is not there.
std::pair<int, int> PlaceOfPath(const QString& shown, const QString& path)
{
    QString seen;
    std::vector<int> positions;
    for (int at = 0; at < shown.size(); ++at) {
        if (shown.at(at) == u'\u2060')
            continue;
        seen += shown.at(at) == u'\u00a0' ? u' ' : shown.at(at);
        positions.push_back(at);
    }
    const qsizetype start = seen.indexOf(path);
    if (start < 0)
        return {-1, -1};
    return {positions.at(start), positions.at(start + path.size() - 1)};
}

// The widths at which the box's label, laid out as the label lays it out, ends a line inside the
// path: every width from the path's own up to the label's.
std::vector<int> WidthsThatBreakThePath(const QWidget& box, const QString& path)
{
    const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    auto* document = label ? label->findChild<QTextDocument*>() : nullptr;
    if (!document) {
        ADD_FAILURE() << "the box's label lays out no document";
        return {};
    }
    const QString shown = document->toRawText();
    const auto [first, last] = PlaceOfPath(shown, path);
    if (first < 0) {
        ADD_FAILURE() << "the box does not show the path";
        return {};
    }
    const qreal pathWidth =
        QFontMetricsF(document->defaultFont()).horizontalAdvance(shown.mid(first, last - first + 1));
    const int narrowest = int(pathWidth + 2 * document->documentMargin()) + 1;
    const int widest = label->contentsRect().width();
    EXPECT_LT(narrowest, widest);
    std::vector<int> breaking;
    for (int width = narrowest; width <= widest; ++width) {
        document->setTextWidth(width);
        document->size();
        const QTextLayout* layout = document->begin().layout();
        if (layout->lineForTextPosition(first).lineNumber() != layout->lineForTextPosition(last).lineNumber())
            breaking.push_back(width);
    }
    return breaking;
}

// A box never ends a line inside a path, at a blank of it neither, nor inside a web address,
// whatever width the screen leaves it. At scale 2 on a screen 1024 pixels wide the box once showed
// "/usr/" and "local/share" on two lines; the router's box once showed ".../ColorFilm/My" and
// "Look.f1s'.", and the uninstaller's ".../Quillmark" and "Velarix 3.manifest".
TEST(QtPrompts, BoxKeepsEachPathOnOneLine)
{
    struct Row
    {
        QString text;
        QString path;
    };
    UserPrompts prompts;
    for (const Row& row : {
             Row {"Nothing was changed: /usr/local/share may be written by every user. Only root and the system's "
                  "group may write the system's folders; once that holds again, try again.",
                  "/usr/local/share"},
             Row {"The list of files to hand over, /run/user/1000/quillmark-velarix3/hand-over.list, could not be "
                  "read.",
                  "/run/user/1000/quillmark-velarix3/hand-over.list"},
             Row {"Register the product at https://example.com/register?product=velarix-3 today.",
                  "https://example.com/register?product=velarix-3"},
             Row {"The setting was successfully imported to '/root/.local/share/Quillmark/Velarix "
                  "3/ColorFilm/My Look.f1s'.",
                  "/root/.local/share/Quillmark/Velarix 3/ColorFilm/My Look.f1s"},
             Row {"The setting was successfully imported to '/root/.local/share/Quillmark/Velarix "
                  "3/BlackAndWhite/old print, warm.f1s'.",
                  "/root/.local/share/Quillmark/Velarix 3/BlackAndWhite/old print, warm.f1s"},
             Row {"Velarix 3 was not uninstalled: /etc/xdg/Quillmark/Quillmark Velarix 3.manifest cannot be read "
                  "(error 5), so nothing was removed.",
                  "/etc/xdg/Quillmark/Quillmark Velarix 3.manifest"},
         }) {
        SCOPED_TRACE(row.text.toStdString());
        std::vector<int> breaking;
        WhenModal([&breaking, &row](QWidget* box) {
            breaking = WidthsThatBreakThePath(*box, row.path);
            qobject_cast<QDialog*>(box)->accept();
        });
        prompts.ShowBox(nullptr, "Quillmark Velarix 3", row.text, QMessageBox::Critical, QMessageBox::Ok,
                        QMessageBox::NoButton);
        EXPECT_EQ(breaking, std::vector<int> {});
    }

    // A text that holds tags is shown as it stands, its tags as written: a box's text is plain.
    const QString tagged = QStringLiteral("<p>Nothing was changed: <b>x<b> may be written.<br>");
    QString shown;
    WhenModal([&shown](QWidget* box) {
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        auto* document = label ? label->findChild<QTextDocument*>() : nullptr;
        shown = document ? document->toPlainText() : label->text();
        qobject_cast<QDialog*>(box)->accept();
    });
    prompts.ShowBox(nullptr, "Quillmark Velarix 3", tagged, QMessageBox::Critical, QMessageBox::Ok,
                    QMessageBox::NoButton);
    EXPECT_EQ(shown.toStdString(), tagged.toStdString());
}

// A path too long for one line of the widest box the screen holds is shown whole all the same: it
// goes on over as many lines as it needs, each within the box, and the box within the screen. The
// router's box once cut the path of a setting of a long name at the screen's edge.
TEST(QtPrompts, BoxShowsAllOfAPathTooLongForOneLine)
{
    const QString path = "/home/photographer/.local/share/Quillmark/Velarix 3/ColorFilm/" +
                         QString("Warm evening light over the harbour ").repeated(7) + "v2.f1s";
    UserPrompts prompts;
    for (const QString& screenName : {"A", "B"}) {
        SCOPED_TRACE(screenName.toStdString());
        QScreen* screen = nullptr;
        for (QScreen* candidate : QGuiApplication::screens())
            if (candidate->name() == screenName)
                screen = candidate;
        ASSERT_NE(screen, nullptr);
        QWidget owner;
        owner.setGeometry(QRect(screen->availableGeometry().topLeft() + QPoint(10, 10), QSize(200, 100)));
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QRect box;
        QRect available;
        int labelWidth = 0;
        qreal widestLine = 0;
        QString shown;
        WhenModal([&](QWidget* widget) {
            box = widget->frameGeometry();
            available = widget->screen()->availableGeometry();
            const auto* label = widget->findChild<QLabel*>("qt_msgbox_label");
            auto* document = label->findChild<QTextDocument*>();
            ASSERT_NE(document, nullptr);
            labelWidth = label->contentsRect().width();
            // Laid out as the label lays it out.
            document->setTextWidth(labelWidth);
            document->size();
            const QTextLayout* layout = document->begin().layout();
            for (int line = 0; line < layout->lineCount(); ++line)
                widestLine = std::max(widestLine, layout->lineAt(line).naturalTextWidth());
            shown = document->toPlainText();
            qobject_cast<QDialog*>(widget)->accept();
        });
        prompts.ShowBox(&owner, "Sortwick", "The setting was successfully imported to '" + path + "'.",
                        QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton);
        EXPECT_TRUE(available.contains(box)) << box.width() << " wide";
        EXPECT_LE(widestLine, labelWidth);
        shown.remove(QChar(0x2060)).replace(QChar(0x00a0), u' ').remove(QChar(0x200b));
        EXPECT_TRUE(shown.contains(path)) << shown.toStdString();
    }
}

TEST(QtPrompts, FolderChooserPreselectsTheFolderAndCancelsEmpty)
{
    UserPrompts prompts;
    const QString folder = velarix::test::HomeFile("Chosen Before");
    ASSERT_TRUE(QDir().mkpath(folder));
    WhenModal([folder](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Please locate your folder:");
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_EQ(dialog->directory().absolutePath(), velarix::test::TestHome());
        EXPECT_EQ(dialog->selectedFiles(), QStringList {folder});
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(prompts.ChooseFolder(nullptr, "Please locate your folder:", folder), folder);

    WhenModal([](QWidget* widget) { qobject_cast<QDialog*>(widget)->reject(); });
    EXPECT_EQ(prompts.ChooseFolder(nullptr, "Please locate your folder:", folder), "");
}

} // namespace
