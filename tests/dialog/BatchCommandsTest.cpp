// The batch buttons over real files with the program's own host: three images, the second unreadable.
#include "app/StandaloneHostAdapter.h"
#include "filter/SettingReader.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/dialog/DialogFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QPushButton>

namespace {

using velarix::test::HomeFile;

// Each test starts from a cleared settings store and three image files, the middle one unreadable.
// A run is started on the first image, and the set-up dialog's timing reads the fake clock.
class BatchCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().clear();
        paths = {HomeFile("first.tif"), HomeFile("broken.tif"), HomeFile("third.tif")};
        for (const QString& path : {paths[0], paths[2]})
            WriteRgbTiff(path, 40, 30, 8, [](int x, int y, int c) { return uint16_t((x * 5 + y * 3 + c * 50) % 256); });
        QFile broken(paths[1]);
        broken.open(QIODevice::WriteOnly);
        // A few bytes that no image reader accepts, so loading index 1 fails.
        broken.write("II*\0 not a picture");
        broken.close();
        adapter.SetFiles(paths);
        ASSERT_TRUE(adapter.LoadImageAt(0, true));
        run = StartRun(&adapter);
        dialog = std::make_unique<PageDialog>(nullptr);
        dialog->SetRedrawClock(&clock);
        dialog->SetupDialog();
        // Passes inside a batch command are recorded.
        for (auto pass : {&FilterDialog::FilterStep1, &FilterDialog::FilterStep2})
            QObject::connect(dialog.get(), pass, [this] { passesInside += insideCommand; });
    }

    QPushButton* Button(const QString& text) const
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        // Null when no button carries exactly that text; PressWithPassesDue asserts on it.
        return nullptr;
    }

    // Presses the button right after a change, while both passes are due.
    void PressWithPassesDue(const QString& text)
    {
        // A parameter change followed by 600 ms on the fake clock leaves both filter passes due
        // when the button is pressed; a command that ran them would raise passesInside.
        dialog->OnUIParameterChanged(KeyVXva, 33);
        clock.now += 600;
        QPushButton* button = Button(text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        insideCommand = true;
        button->click();
        insideCommand = false;
    }

    QStringList paths;
    RecordingPrompts prompts;
    StandaloneHostAdapter adapter;
    RunHandle run {nullptr, DeleteGeneralFilter};
    FakeClock clock;
    std::unique_ptr<PageDialog> dialog;
    // True only while PressWithPassesDue clicks, so passesInside counts just the FilterStep1 and
    // FilterStep2 signals emitted during the command itself.
    bool insideCommand = false;
    int passesInside = 0;
};

TEST_F(BatchCommandsTest, ABatchOffersApplyAndNextApplyToRestAndCancel)
{
    QStringList texts;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        texts << button->text() + " | " + button->toolTip();
    EXPECT_EQ(texts, QStringList({"Apply && Next | Applies the current setting to the current image and loads the next "
                                  "image.",
                                  "Apply to Rest | Apply the current setting to this and the rest of the images.",
                                  "Cancel | Cancels the filter and closes the preview window.  All previous work "
                                  "will be lost."}));
}

TEST_F(BatchCommandsTest, ApplyAndNextSkipsTheUnreadableImageThenApplyAndDoneAccepts)
{
    PressWithPassesDue("Apply && Next");

    EXPECT_EQ(adapter.Records()[0].parameters.value(KeyVXva), 33);
    // Index 1 cannot be read, so Apply & Next moves past it to index 2 with a single warning
    // prompt.
    EXPECT_EQ(adapter.GetImageIndex(), 2);
    ASSERT_EQ(prompts.events.size(), 1);
    EXPECT_TRUE(prompts.events[0].startsWith("warning: ")) << prompts.events[0].toStdString();
    // On the last image the button reads Apply & Done, with its own tooltip.
    EXPECT_EQ(Button("Apply && Done")->toolTip(),
              "Apply current setting to this last image and applies the filter to all images.");
    // The first command does not accept the dialog.
    EXPECT_FALSE(dialog->isVisible() && dialog->result() == QDialog::Accepted);

    PressWithPassesDue("Apply && Done");

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(adapter.Records()[2].parameters.value(KeyVXva), 33);
    // The skipped image keeps an empty map, while images 0 and 2 carry VXva 33.
    EXPECT_EQ(adapter.Records()[1].parameters, ParameterMap());
    EXPECT_EQ(passesInside, 0);
}

TEST_F(BatchCommandsTest, ApplyToRestStoresTheMapWithEveryImageAndSavesTheStateAsOkDoes)
{
    PressWithPassesDue("Apply to Rest");

    // Unlike Apply & Next, Apply to Rest accepts at once and gives the current map to every
    // record, the unreadable one included.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    for (const ImageRecord& record : adapter.Records())
        EXPECT_EQ(record.parameters, CurrentMap()) << record.path.toStdString();
    EXPECT_EQ(passesInside, 0);
    QSettings settings;
    // These are the same state keys that OK saves; last used holds the map as setting text that
    // reads back as VXva 33.
    for (const char* key : {"FilterDialog/screens", "FilterDialog/geometry", "FilterDialog/ColorFilm/last tab",
                            "FilterDialog/ColorFilm/split mode", "FilterDialog/ColorFilm/last used"})
        EXPECT_TRUE(settings.contains(key)) << key;
    ParameterMap stored;
    ParseSettingString(settings.value("FilterDialog/ColorFilm/last used").toString(), &stored);
    EXPECT_EQ(stored.value(KeyVXva), 33);
}

} // namespace
