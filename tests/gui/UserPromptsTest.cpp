#include "gui/UserPrompts.h"
#include "gui/ScriptedPrompts.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <string>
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

TEST(ScriptedPrompts, AnswerFromTheScriptAndLogInOrder)
{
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
