// Reading a Color Film setting whose languages list holds 2,000, 20,000 or 200,000 entries:
// - LoadSetting: the whole setting read into a parameter map;
// - ReadHeader: the name, category and description in the current language, as a setting tree
//   lists the file.
// The figure to watch is "per entry", the time per language entry: it stays flat as the file grows
// ten- and a hundredfold as long as reading grows linearly with the file.
#include "bench/BenchSupport.h"
#include "core/parameters/ParameterMap.h"
#include "filter/ProductIdentity.h"
#include "filter/SettingReader.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// Writes the setting with that many numbered languages and English last, once; its path.
QString WriteSetting(int languages)
{
    const QString path = BenchFolder().filePath(QStringLiteral("Languages%1.f1s").arg(languages));
    if (QFile::exists(path))
        return path;
    QString document = QStringLiteral("<?xml version=\"1.0\"?>\n<setting set=\"%1\" filter=\"ColorFilm\" "
                                      "qmxml_version=\"1\"><languages>")
                           .arg(ProductName());
    for (int i = 0; i < languages; ++i)
        document += QStringLiteral(R"(<lang locale="x%1" name="Name %1" category="Category %1" desc="Text %1"/>)")
                        .arg(i, 6, 10, QLatin1Char('0'));
    document += QStringLiteral(R"(<lang locale="en_US" name="Dusk" category="Travel" desc="Evening light"/>)"
                               "</languages></setting>\n");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(document.toUtf8());
    return path;
}

// The time per entry of the file, in seconds.
void CountPerEntry(benchmark::State& state, int languages)
{
    state.counters["per entry"] =
        benchmark::Counter(languages + 1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void LoadSetting(benchmark::State& state)
{
    const int languages = int(state.range(0));
    const QString path = WriteSetting(languages);
    for (auto _ : state) {
        ParameterMap map;
        if (!LoadSettingFile(path, &map))
            state.SkipWithError("the setting was not read");
        benchmark::DoNotOptimize(map);
    }
    CountPerEntry(state, languages);
}

void ReadHeader(benchmark::State& state)
{
    const int languages = int(state.range(0));
    const QString path = WriteSetting(languages);
    QString name;
    QString category;
    QString description;
    for (auto _ : state) {
        if (!ReadSettingFileHeader(path, QStringLiteral("ColorFilm"), &name, &category, &description))
            state.SkipWithError("the header was not read");
    }
    CountPerEntry(state, languages);
}

} // namespace

BENCHMARK(LoadSetting)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadHeader)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
