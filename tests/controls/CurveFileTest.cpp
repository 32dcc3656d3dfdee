// Saving and loading curve files through the tone-curve control's Save and Load buttons.
#include "filter/SafeFileWriter.h"
#include "gui/UserPrompts.h"
#include "system/ReplacementFile.h"
#include "tests/controls/ToneCurveFixture.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Answers the file choosers with the names set and records every prompt.
class CurveFilePrompts : public UserPrompts
{
public:
    // Installing in the constructor and clearing in the destructor ties the prompt hooks to the
    // fixture's lifetime, so each test sees only its own prompts and no later test reaches a
    // destroyed object.
    CurveFilePrompts() { UserPrompts::Install(this); }
    ~CurveFilePrompts() override { UserPrompts::Install(nullptr); }

    // Records caption, proposed name and filter as one event and returns saveAnswer; the default
    // empty answer acts as a cancelled chooser, which CancelledChoosersChangeNothing relies on.
    QString ChooseFileToSave(const QString& caption, const QString& proposedName, const QString& filter) override
    {
        events.push_back(("save: " + caption + " | " + proposedName + " | " + filter).toStdString());
        return saveAnswer;
    }
    QString ChooseFileToOpen(const QString& caption, const QString& filter) override
    {
        events.push_back(("open: " + caption + " | " + filter).toStdString());
        return openAnswer;
    }
    // Keeps the parent as well as the text so tests can check that the warning is shown over the
    // control itself.
    void Warning(QWidget* parent, const QString& title, const QString& text) override
    {
        events.push_back(("warning: " + title + " | " + text).toStdString());
        warningParent = parent;
    }

    // Events stay in call order; tests compare either the whole vector or only its last entry.
    std::vector<std::string> events;
    QString saveAnswer;
    QString openAnswer;
    QWidget* warningParent = nullptr;
};

// A writer whose write step fails after the file was opened.
class FailingWriter : public SafeFileWriter
{
protected:
    // Failing after the ReplacementFile exists lets the failed-write test check that the old file
    // keeps its bytes and no temporary file remains.
    bool Write(ReplacementFile&, const QByteArray&) override { return false; }
};

// Exact bytes expected from saving reset curves: an XML declaration, a tone_curve root and one
// channel element for each index 0 to 3, joined by CR LF with no trailing line break.
const QByteArray IdentityFile = "<?xml version=\"1.0\"?>\r\n"
                                "<tone_curve>\r\n"
                                "    <channel index=\"0\">RGBCurve: 2 0 0 0 0 0 0 1 1</channel>\r\n"
                                "    <channel index=\"1\">RedCurve: 2 0 0 0 0 0 0 1 1</channel>\r\n"
                                "    <channel index=\"2\">GreenCurve: 2 0 0 0 0 0 0 1 1</channel>\r\n"
                                "    <channel index=\"3\">BlueCurve: 2 0 0 0 0 0 0 1 1</channel>\r\n"
                                "</tone_curve>";

// Non-identity curve texts by channel; the fixture pushes them first, so a reset, a load or a
// refused load each leaves a visible result.
const QString Shaped[4] = {
    QStringLiteral("RGBCurve: 3 0.1 0 0 0 0 0 0.5 0.6 1 1"),
    QStringLiteral("RedCurve: 2 0 0.2 0 0 0 0.1 1 1"),
    QStringLiteral("GreenCurve: 2 0 0 0.3 0 0 0 1 0.9"),
    QStringLiteral("BlueCurve: 3 0 0 0 -0.4 0 0 0.25 0.2 1 1"),
};

QByteArray Read(const QString& path)
{
    QFile file(path);
    // A marker instead of an empty array keeps a missing file from comparing equal to expected
    // empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE inside a void helper returns only from the helper, so the calling test carries
    // on after a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class CurveFiles : public ToneCurveTest
{
protected:
    CurveFiles()
    {
        AddToneCurve();
        // Every test starts from the four Shaped texts pushed under the tone-curve keys.
        for (int channel = 0; channel < 4; ++channel)
            Push(ToneCurveKeys[channel], Shaped[channel]);
    }

    // The four curve texts the control holds, logged as the dialog logs them.
    Log Texts() const
    {
        // Reads back through CurveSetData and formats each channel as "key=QString:text", so the
        // result compares directly with ShapedLog or a dialog log.
        CurveSetData data;
        control->Curves().GetData(data);
        Log texts;
        for (int channel = 0; channel < 4; ++channel)
            texts.push_back(KeyText(ToneCurveKeys[channel]) + "=QString:" + data.ChannelToText(channel).toStdString());
        return texts;
    }

    static Log ShapedLog()
    {
        Log texts;
        for (int channel = 0; channel < 4; ++channel)
            texts.push_back(KeyText(ToneCurveKeys[channel]) + "=QString:" + Shaped[channel].toStdString());
        return texts;
    }

    // Each test gets a fresh temporary folder; QDir::count includes "." and "..", which is why
    // folder counts below start from 2.
    QString Path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    CurveFilePrompts prompts;
    QTemporaryDir folder;
};

TEST_F(CurveFiles, IdentityCurvesAreSavedAsSevenLinesJoinedByCrLf)
{
    control->Reset();
    // Taking the log here discards the reset's entries, so the last check shows that Save alone
    // logs nothing to the dialog.
    dialog.TakeLog();
    prompts.saveAnswer = Path(QStringLiteral("identity.f1c"));
    control->Save();
    EXPECT_EQ(Read(prompts.saveAnswer), IdentityFile);
    // The proposed name and filter come from the control, and the save chooser is asked exactly
    // once.
    EXPECT_EQ(prompts.events, std::vector<std::string> {"save: Save As | curve.f1c | Curve (*.f1c)"});
    EXPECT_EQ(dialog.TakeLog(), Log {});
}

TEST_F(CurveFiles, ASavedFileLoadsBackToTheSameTextsWithOneUndoStep)
{
    prompts.saveAnswer = Path(QStringLiteral("shaped.f1c"));
    control->Save();
    control->Reset();
    dialog.TakeLog();
    // Loads the file just saved from the shaped texts, after a reset made the control differ from
    // it.
    prompts.openAnswer = prompts.saveAnswer;
    control->Load();
    Log expected = ShapedLog();
    // Four texts followed by a single "undo" show that loading writes every channel as one
    // undoable step.
    expected.push_back("undo");
    EXPECT_EQ(dialog.TakeLog(), expected);
    // A load clears the selected point of every channel to -1 and disables the input field.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(control->Curves().selectedX[channel], -1.0f);
    EXPECT_FALSE(inputField->isEnabled());
    EXPECT_EQ(prompts.events.back(), "open: Open | Curve (*.f1c)");
}

TEST_F(CurveFiles, TheExtensionIsAppendedUnlessTheNameEndsInItExactly)
{
    // Only an exact, case-sensitive ".f1c" suffix is kept: "x.F1C" becomes "x.F1C.f1c" and
    // "z.f1c.txt" becomes "z.f1c.txt.f1c".
    const std::pair<const char*, const char*> names[] = {
        {"x", "x.f1c"}, {"x.F1C", "x.F1C.f1c"}, {"y.f1c", "y.f1c"}, {"z.f1c.txt", "z.f1c.txt.f1c"}};
    for (const auto& [given, written] : names) {
        prompts.saveAnswer = Path(QString::fromLatin1(given));
        control->Save();
        EXPECT_TRUE(QFile::exists(Path(QString::fromLatin1(written)))) << given;
    }
    // Four written files plus "." and "..".
    EXPECT_EQ(QDir(folder.path()).count(), 2u + 4u);
}

TEST_F(CurveFiles, CancelledChoosersChangeNothing)
{
    // Both answers are still empty, so both choosers count as cancelled.
    control->Save();
    control->Load();
    EXPECT_EQ(QDir(folder.path()).count(), 2u);
    // Each chooser is still asked once before the cancel takes effect.
    EXPECT_EQ(prompts.events.size(), 2u);
    EXPECT_EQ(dialog.TakeLog(), Log {});
    EXPECT_EQ(Texts(), ShapedLog());
}

TEST_F(CurveFiles, LoadAcceptsOnlyOneRootAndFourRecognisedChannels)
{
    const QByteArray channels[4] = {
        "<channel index=\"0\">RGBCurve: 2 0 0 0 0 0 0 1 0.5</channel>",
        "<channel index=\"1\">RedCurve: 2 0 0 0 0 0 0 1 0.6</channel>",
        "<channel index=\"2\">GreenCurve: 2 0 0 0 0 0 0 1 0.7</channel>",
        "<channel index=\"3\">BlueCurve: 2 0 0 0 0 0 0 1 0.8</channel>",
    };
    const QByteArray all = channels[0] + channels[1] + channels[2] + channels[3];
    // Keys come out in channel order whatever order the elements have in the file.
    const Log loaded = {
        "CErg=QString:RGBCurve: 2 0 0 0 0 0 0 1 0.5",
        "CEre=QString:RedCurve: 2 0 0 0 0 0 0 1 0.6",
        "CEgr=QString:GreenCurve: 2 0 0 0 0 0 0 1 0.7",
        "CEbl=QString:BlueCurve: 2 0 0 0 0 0 0 1 0.8",
    };
    // A channel whose text names another curve keeps its old Shaped text while the others load,
    // and the load still counts as accepted.
    Log greenKept = loaded;
    greenKept[2] = ShapedLog()[2];
    struct Case
    {
        const char* name;
        QByteArray document;
        Log texts; // empty: refused
    };
    // Accepted: a tone_curve or characteristic_curve root, with or without declaration, channels
    // in any order, extra attributes and any whitespace. Refused: three or five channels, a nested
    // root, a truncated document, an index with a blank or leading zero, no root, or plain text.
    const Case cases[] = {
        {"tone_curve", "<tone_curve>" + all + "</tone_curve>", loaded},
        {"characteristic_curve", "<?xml version=\"1.0\"?><characteristic_curve>" + all + "</characteristic_curve>",
         loaded},
        {"order 3 2 1 0, other attributes, any layout",
         "<tone_curve kind=\"film\">\n\t" + channels[3] + "\n" + channels[2] + "  " + channels[1] +
             "\n\n        <channel name=\"master\" index=\"0\">RGBCurve: 2 0 0 0 0 0 0 1 0.5</channel></tone_curve>\n",
         loaded},
        {"a channel whose text is another channel's",
         "<tone_curve>" + channels[0] + channels[1] + "<channel index=\"2\">RedCurve: 2 0 0 0 0 0 0 1 0.1</channel>" +
             channels[3] + "</tone_curve>",
         greenKept},
        {"three channels", "<tone_curve>" + channels[0] + channels[1] + channels[2] + "</tone_curve>", {}},
        {"five channels", "<tone_curve>" + all + channels[3] + "</tone_curve>", {}},
        {"nested root", "<tone_curve><tone_curve>" + all + "</tone_curve></tone_curve>", {}},
        {"truncated", "<tone_curve>" + all + "</tone_cu", {}},
        {"index with a blank",
         "<tone_curve>" + channels[0] + "<channel index=\" 1\">RedCurve: 2 0 0 0 0 0 0 1 0.6</channel>" + channels[2] +
             channels[3] + "</tone_curve>",
         {}},
        {"index with a leading zero",
         "<tone_curve>" + channels[0] + "<channel index=\"01\">RedCurve: 2 0 0 0 0 0 0 1 0.6</channel>" + channels[2] +
             channels[3] + "</tone_curve>",
         {}},
        {"no root", all, {}},
        {"not XML", "RGBCurve: 2 0 0 0 0 0 0 1 1", {}},
    };
    // One path is rewritten for every case.
    prompts.openAnswer = Path(QStringLiteral("loaded.f1c"));
    for (const Case& c : cases) {
        // Pushing the shaped texts again before each case means an accepted load always changes
        // them and a refused one can be checked to leave them.
        for (int channel = 0; channel < 4; ++channel)
            Push(ToneCurveKeys[channel], Shaped[channel]);
        Write(prompts.openAnswer, c.document);
        // Clearing keeps each case's prompts apart from the previous case.
        prompts.events.clear();
        control->Load();
        Log expected = c.texts;
        if (!c.texts.empty())
            expected.push_back("undo");
        EXPECT_EQ(dialog.TakeLog(), expected) << c.name;
        const std::vector<std::string> refusal = {"open: Open | Curve (*.f1c)",
                                                  "warning: Velarix 3 | Error while parsing XML"};
        // A refusal adds the parse warning after the open chooser; an accepted load shows the
        // chooser alone.
        EXPECT_EQ(prompts.events, c.texts.empty() ? refusal : std::vector<std::string>(1, refusal[0])) << c.name;
        EXPECT_EQ(Texts(), c.texts.empty() ? ShapedLog() : c.texts) << c.name;
    }
    // Checked after the loop, so this is the parent of the last refusal's warning.
    EXPECT_EQ(prompts.warningParent, control);
}

TEST_F(CurveFiles, AFileThatCannotBeOpenedIsReported)
{
    // Nothing is written at this path, so opening fails.
    prompts.openAnswer = Path(QStringLiteral("missing.f1c"));
    control->Load();
    EXPECT_EQ(prompts.events.back(), "warning: Velarix 3 | The file could not be opened");
    EXPECT_EQ(dialog.TakeLog(), Log {});
    EXPECT_EQ(Texts(), ShapedLog());
}

TEST_F(CurveFiles, AFailedWriteIsReportedAndLeavesTheOldFileAsItWas)
{
    prompts.saveAnswer = Path(QStringLiteral("old.f1c"));
    Write(prompts.saveAnswer, "old bytes");
    // Replaces the control's writer with one that opens a replacement file and then fails to write
    // it.
    control->UseFileWriter(std::make_unique<FailingWriter>());
    control->Save();
    EXPECT_EQ(prompts.events.back(), "warning: Velarix 3 | The file could not be written");
    EXPECT_EQ(prompts.warningParent, control);
    EXPECT_EQ(Read(prompts.saveAnswer), QByteArray("old bytes"));
    // ".", ".." and old.f1c only.
    EXPECT_EQ(QDir(folder.path()).count(), 3u); // no temporary file left behind
}

TEST_F(CurveFiles, ASaveIntoAReadOnlyFolderIsReported)
{
    // Permission bits do not bind a privileged user, so the read-only folder is made and written
    // to inside RunUnprivileged.
    velarix::test::RunUnprivileged([this](const QString& userFolder) {
        const QString readOnly = QDir(userFolder).filePath(QStringLiteral("read-only"));
        ASSERT_TRUE(QDir().mkpath(readOnly));
        // Owner read and execute only, so no file can be created inside.
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        prompts.saveAnswer = QDir(readOnly).filePath(QStringLiteral("x"));
        control->Save();
        EXPECT_EQ(prompts.events.back(), "warning: Velarix 3 | The file could not be written");
        // The name with the appended extension is checked, since that is the one Save would
        // create.
        EXPECT_FALSE(QFile::exists(prompts.saveAnswer + QStringLiteral(".f1c")));
    });
}

} // namespace
