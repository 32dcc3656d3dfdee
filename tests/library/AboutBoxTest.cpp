/*
 * Tests the about box: the six labels it shows, and the credits text, which comes from
 * AboutBox/Credits.txt under the AppData search path or is a built-in image line when no file
 * exists. It also checks that a left click on the box or on any label accepts it, while right
 * clicks do not. The fixture points AppData at an emptied per-test directory and clears the search
 * path afterwards.
 */
#include "library/AboutBox.h"
#include "library/AboutBoxLabel.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString Notice = "Copyright notice of the maker.";

class AboutBoxTest : public FilterRunTest
{
protected:
    AboutBoxTest()
        : appData(velarix::test::HomeFile("about-app-data"))
    {
        QDir(appData).removeRecursively();
        QDir::setSearchPaths("AppData", {appData});
    }

    ~AboutBoxTest() override { QDir::setSearchPaths("AppData", {}); }

    void WriteCredits(const QByteArray& bytes)
    {
        QDir().mkpath(appData + "/AboutBox");
        QFile file(appData + "/AboutBox/Credits.txt");
        // Truncate so a shorter case does not keep the tail of the previous, longer file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QStringList Texts(const AboutBox& box)
    {
        QStringList texts;
        // Kept in findChildren order, and the tests read by position: 1 is the product version, 2
        // the Qt version and 5 the notice.
        for (const AboutBoxLabel* label : box.findChildren<AboutBoxLabel*>())
            texts.append(label->text());
        return texts;
    }

    // The text of the label below the Qt version line.
    static QString CreditsText(const AboutBox& box) { return Texts(box).at(3); }

    QString appData;
};

TEST_F(AboutBoxTest, VersionLines)
{
    const AboutBox box(nullptr, "3.0.6.1114", Notice);
    const QStringList texts = Texts(box);
    ASSERT_EQ(texts.size(), 6);
    EXPECT_EQ(texts[1], "Product Version: <b>3.0.6.1114 x64 Release</b>");
    EXPECT_EQ(texts[2], QString("Qt Version: <b>%1</b>").arg(qVersion()));
    EXPECT_EQ(texts[5], Notice);
    EXPECT_EQ(box.objectName(), "AboutBox");
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowTitleHint));

    // An empty version string is shown as ?.?.?.
    const AboutBox unknown(nullptr, "", Notice);
    EXPECT_EQ(Texts(unknown)[1], "Product Version: <b>?.?.? x64 Release</b>");
}

TEST_F(AboutBoxTest, CreditsFromTheFileElseBuiltIn)
{
    EXPECT_EQ(CreditsText(AboutBox(nullptr, "3", Notice)).toStdString(), "<br><img src=\":/About.png\"><br>\n");
    struct Case
    {
        QByteArray file;
        QString shown;
    };
    // An empty file gives empty text rather than the built-in line. The length 13 keeps the bytes
    // after the NUL, yet the text stops at Thanks. CRLF becomes LF, and the lone byte E9 shows as
    // é.
    for (const Case& c : {Case {"", ""}, Case {QByteArray("Thanks\0hidden", 13), "Thanks"},
                          Case {"Line one\r\nLine two\r\n", "Line one\nLine two\n"}, Case {"Caf\xE9", "Caf\u00E9"}}) {
        WriteCredits(c.file);
        EXPECT_EQ(CreditsText(AboutBox(nullptr, "3", Notice)).toStdString(), c.shown.toStdString())
            << c.file.toHex().data();
    }
}

TEST_F(AboutBoxTest, LeftClickAnywhereAccepts)
{
    AboutBox box(nullptr, "3", Notice);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(&box, Qt::RightButton);
    for (AboutBoxLabel* label : box.findChildren<AboutBoxLabel*>())
        QTest::mouseClick(label, Qt::RightButton);
    EXPECT_TRUE(box.isVisible());

    std::vector<QWidget*> targets {&box};
    for (AboutBoxLabel* label : box.findChildren<AboutBoxLabel*>())
        targets.push_back(label);
    for (QWidget* target : targets) {
        // Each target starts Rejected and shown again, so that target's own click is what turns
        // the result to Accepted and hides the box.
        box.setResult(QDialog::Rejected);
        box.show();
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_EQ(box.result(), QDialog::Accepted) << target->metaObject()->className();
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(AboutBoxTest, PressOnALabelAndReleaseElsewhereAccepts)
{
    AboutBox box(nullptr, "3", Notice);
    box.show();
    auto* label = box.findChildren<AboutBoxLabel*>().at(1);
    QTest::mousePress(label, Qt::LeftButton);
    // The release lands outside the label, yet the box is still accepted.
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

} // namespace
