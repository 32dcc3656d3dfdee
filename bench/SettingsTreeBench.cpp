// The setting trees over 500 user settings in 20 categories of 25, each a typical Color Film look:
// - Populate: the user tree emptied and its folder listed again, every file's header read;
// - NextSetting: one "." step, the next setting read and applied to the run (no preview).
// Times are per iteration in milliseconds; the aggregates give the median of five repetitions.
#include "bench/BenchSupport.h"
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterMap.h"
#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "filter/SettingWriter.h"
#include "library/SettingsTreeWidget.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int CategoryCount = 20;
constexpr int SettingsPerCategory = 25;

// A Color Film run whose user settings folder holds the settings, and its user tree.
class TreeSetUp
{
public:
    TreeSetUp()
        : run(CreateGeneralFilter(&host, 1, CreateFilter), DeleteGeneralFilter)
    {
        const QString folder = run->GetUserSettingsFolder() + "/ColorFilm";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ParameterMap look = TypicalColorFilmLook();
        for (int category = 0; category < CategoryCount; ++category) {
            for (int setting = 0; setting < SettingsPerCategory; ++setting) {
                const QString categoryName = QStringLiteral("Category %1").arg(category, 2, 10, QLatin1Char('0'));
                const QString name = QStringLiteral("Setting %1").arg(setting, 2, 10, QLatin1Char('0'));
                look.insert(KeySEls, QVariantMap {{"en_US", name}});
                look.insert(KeySElc, QVariantMap {{"en_US", categoryName}});
                look.insert(KeySEld, QVariantMap {{"en_US", "A look for the benchmark"}});
                WriteSettingFile(folder + "/" + categoryName + "__" + name + ".f1s", look, "ColorFilm");
            }
        }
        tree = std::make_unique<SettingsTreeWidget>(1);
    }

    TestHostAdapter host {4, 4, 1, 3};
    std::shared_ptr<IGeneralFilter> run;
    std::unique_ptr<SettingsTreeWidget> tree;
};

void Populate(benchmark::State& state)
{
    TreeSetUp setUp;
    for (auto _ : state)
        setUp.tree->PopulateList();
    if (setUp.tree->topLevelItemCount() != CategoryCount)
        state.SkipWithError("the settings were not listed");
}

void NextSetting(benchmark::State& state)
{
    TreeSetUp setUp;
    QTreeWidgetItem* first = setUp.tree->topLevelItem(0)->child(0);
    QTreeWidgetItem* last = setUp.tree->topLevelItem(CategoryCount - 1)->child(SettingsPerCategory - 1);
    setUp.tree->setCurrentItem(first);
    for (auto _ : state) {
        if (setUp.tree->currentItem() == last)
            setUp.tree->setCurrentItem(first);
        else
            setUp.tree->movetoNextSetting();
    }
}

} // namespace

BENCHMARK(Populate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(NextSetting)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarks<QApplication>(argc, argv);
}
