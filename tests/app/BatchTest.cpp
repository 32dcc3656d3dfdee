/*
 * Runs StandaloneHostAdapter::ProcessAllImages with a scripted filter in place of a real one, so
 * each render's result is chosen by the test. The tests check the progress texts and bars, the log
 * of load, process and save failures in batch order, the result the batch returns, and how a
 * cancel, confirmed or refused, holds for the rest of the batch. The script gets each render's
 * index from 0, and ScriptedFilter keeps every map it is given.
 */
#include "filter/IGeneralFilter.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/MainWindowFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace {

// A filter run whose Render runs the test's script; it records the maps it is given.
class ScriptedFilter : public IGeneralFilter
{
public:
    explicit ScriptedFilter(std::function<QMResult(int render)> script)
        : script(std::move(script))
    {
    }

    QMResult ShowDialog() override { return QMResult::Done; }
    // The script gets the index before renders is incremented, so the first render sees 0.
    QMResult Render() override { return script(renders++); }
    QMResult SetParameters(const ParameterMap& parameters) override
    {
        // Every map is kept, so a test can count how many files the batch set parameters for.
        given << parameters;
        return QMResult::Done;
    }
    QMResult GetParameters(ParameterMap*) override { return QMResult::Done; }
    QString GetFilterTypeName() override { return {}; }
    QString GetFilterId() override { return {}; }
    QString GetSharedSettingsFolder() override { return {}; }
    QString GetUserSettingsFolder() override { return {}; }
    int Capability1() override { return 0; }
    int Capability4() override { return 0; }
    int Capability5() override { return 0; }
    int Capability6() override { return 0; }
    std::pair<int, int> CapabilityPair() override { return {0, 0}; }
    int Capability3() override { return 0; }
    int Capability2() override { return 0; }

    int renders = 0;
    QList<ParameterMap> given;

private:
    std::function<QMResult(int)> script;
};

class BatchTest : public MainWindowTest
{
protected:
    // Lists count small 8-bit TIFF files named 1.tif, 2.tif, ... and gives them to the adapter.
    QStringList ListFiles(int count)
    {
        QStringList paths;
        for (int i = 1; i <= count; ++i) {
            const QString path = velarix::test::HomeFile(QString("%1.tif").arg(i));
            // 3 × 2 images whose samples start at 10 × i, so 1.tif starts at 10 and 2.tif at 20.
            WriteRgbTiff(path, 3, 2, 8, [i](int x, int y, int c) { return uint16_t(10 * i + x + y + c); });
            paths << path;
        }
        return paths;
    }

    // The files go into the window's list and the adapter's. Events are then run after the accept
    // signal, so whatever it queued has run before the batch starts.
    void StartBatch(const QStringList& paths)
    {
        for (const QString& path : paths)
            window.fileAdded(path);
        adapter.SetFiles(paths);
        emit window.filterDialogAccepted();
        QCoreApplication::processEvents();
    }
};

TEST_F(BatchTest, ProgressTextsAndFailuresOfEveryKindInBatchOrder)
{
    QStringList paths = ListFiles(4);
    const QString unreadable = UnloadableFile("unreadable.txt");
    // The unreadable file goes second, making five files; the order is 1.tif, unreadable, 2.tif,
    // 3.tif, 4.tif.
    paths.insert(1, unreadable);
    // One result per render; the unreadable file gets none, so 1.tif gets Done, 2.tif Failed,
    // 3.tif OutOfMemory and 4.tif Done.
    const QList<QMResult> results {QMResult::Done, QMResult::Failed, QMResult::OutOfMemory, QMResult::Done};
    QStringList seen;
    ScriptedFilter filter([&](int render) {
        // Records the batch label and current file at each render. The label counts files already
        // behind, so 2.tif sees "2 of 5" because 1.tif and the unreadable file came first.
        seen << Label("batchLabel")->text() + " / " + window.CurrentFileName();
        return results.at(render);
    });
    StartBatch(paths);

    const QMResult result = adapter.ProcessAllImages(&filter);

    // Done, although two renders failed, because the last render decides the result.
    EXPECT_EQ(result, QMResult::Done);
    EXPECT_EQ(seen, (QStringList {"0 of 5 files processed / 1.tif", "2 of 5 files processed / 2.tif",
                                  "3 of 5 files processed / 3.tif", "4 of 5 files processed / 4.tif"}));
    // Four maps for five files: the file that did not load gets none.
    EXPECT_EQ(filter.given.size(), 4);
    // The scripted renders put no result pixels, so a successful render's save fails.
    const QString log = "Unable to save '" + paths[0] +
                        "': Image IO Error.\n"
                        "Unable to load '" +
                        unreadable +
                        "': Unsupported image format.\n"
                        "Unable to process '" +
                        paths[2] +
                        "': The operation failed.\n"
                        "Unable to process '" +
                        paths[3] +
                        "': Ran out of memory.\n"
                        "Unable to save '" +
                        paths[4] + "': Image IO Error.\n";
    EXPECT_EQ(adapter.Log(), log);
    // The whole log is shown once, as the last prompt.
    EXPECT_EQ(prompts.events.last(), "log: " + Title + " | " + log);
    EXPECT_FALSE(Bar("batchBar")->isHidden());
    EXPECT_FALSE(Label("batchLabel")->isHidden());
    // At the end the batch bar stands at 5 of 5 and the current-file bar at 100 for the last file.
    EXPECT_EQ(Bar("batchBar")->maximum(), 5);
    EXPECT_EQ(Bar("batchBar")->value(), 5);
    EXPECT_EQ(Label("batchLabel")->text(), "5 of 5 files processed");
    EXPECT_EQ(Bar("currentFileBar")->value(), 100);
    EXPECT_EQ(Label("currentFileLabel")->text(), "100% complete processing 4.tif");
}

TEST_F(BatchTest, LastRenderDecidesTheResultAndACleanBatchShowsNoLog)
{
    struct Case
    {
        QList<QMResult> results;
        QMResult expected;
    };
    // The last render's result wins whatever came before: Failed then Done gives Done, and Done
    // then OutOfMemory gives OutOfMemory.
    for (const Case& c : {Case {{QMResult::Failed, QMResult::Done}, QMResult::Done},
                          Case {{QMResult::Done, QMResult::OutOfMemory}, QMResult::OutOfMemory},
                          Case {{QMResult::Cancelled, QMResult::Cancelled}, QMResult::Cancelled}}) {
        AdapterWithWindow<> other;
        other.adapter.SetFiles(ListFiles(2));
        ScriptedFilter filter([&](int render) { return c.results.at(render); });
        EXPECT_EQ(other.adapter.ProcessAllImages(&filter), c.expected);
    }
    AdapterWithWindow<> unloadable;
    unloadable.adapter.SetFiles({UnloadableFile("none.txt")});
    prompts.events.clear();
    ScriptedFilter filter([](int) { return QMResult::Done; });
    // A batch of only an unloadable file renders nothing and still returns Done; its log is the
    // one prompt.
    EXPECT_EQ(unloadable.adapter.ProcessAllImages(&filter), QMResult::Done);
    EXPECT_EQ(filter.renders, 0);
    ASSERT_EQ(prompts.events.size(), 1);
    EXPECT_TRUE(prompts.events.first().startsWith("log: "));

    AdapterWithWindow<> clean;
    clean.adapter.SetFiles(ListFiles(1));
    prompts.events.clear();
    ScriptedFilter cancelled([](int) { return QMResult::Cancelled; });
    EXPECT_EQ(clean.adapter.ProcessAllImages(&cancelled), QMResult::Cancelled);
    // A lone cancelled render leaves no log, and a one-file batch asks for no confirmation, so no
    // prompt appears.
    EXPECT_TRUE(prompts.events.isEmpty());
}

TEST_F(BatchTest, CancelDuringTheSecondFileHoldsForTheRestOfTheBatch)
{
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        AdapterWithWindow<> other;
        other.adapter.SetFiles(ListFiles(5));
        prompts.events.clear();
        prompts.confirmAnswer = answer;
        QList<bool> abortSeen;
        ScriptedFilter filter([&](int render) {
            // The cancel comes during the second render; abortSeen records the abort flag each
            // render sees.
            if (render == 1)
                other.window.cancelRender();
            abortSeen << other.adapter.IsAbortRequested();
            return abortSeen.last() ? QMResult::Cancelled : QMResult::Done;
        });

        const QMResult result = other.adapter.ProcessAllImages(&filter);

        EXPECT_EQ(prompts.events.first(), "confirm: " + Title + " | Are you sure you want to cancel?");
        EXPECT_EQ(filter.given.size(), 5);
        // With Yes every render from the second one on sees the abort, yet all five files still
        // got their maps; with No no render sees it.
        EXPECT_EQ(abortSeen, answer ? (QList<bool> {false, true, true, true, true}) : QList<bool>(5, false));
        EXPECT_EQ(result, answer ? QMResult::Cancelled : QMResult::Done);
    }
}

TEST_F(BatchTest, OneFileBatchHidesTheBatchBarAndCancelsWithoutAsking)
{
    const QStringList paths = ListFiles(1);
    ScriptedFilter filter([this](int) {
        // With one file, cancelRender aborts without asking, so this same render already sees the
        // abort and returns Cancelled.
        window.cancelRender();
        return adapter.IsAbortRequested() ? QMResult::Cancelled : QMResult::Done;
    });
    StartBatch(paths);

    EXPECT_EQ(adapter.ProcessAllImages(&filter), QMResult::Cancelled);

    // A one-file batch keeps the batch bar and its label hidden.
    EXPECT_TRUE(Bar("batchBar")->isHidden());
    EXPECT_TRUE(Label("batchLabel")->isHidden());
    EXPECT_FALSE(prompts.events.join('\n').contains("confirm:"));
}

} // namespace
