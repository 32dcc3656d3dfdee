#pragma once

#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "filter/SettingReader.h"
#include "preview/TileRenderer.h"
#include "tests/preview/ValueFilter.h"
#include "tests/support/Waiting.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

// A filter run over an in-memory host whose pixels follow a fixed pattern.
struct PreviewRun
{
    // filterType: a filter type number (filter/FilmKind.h); a value filter when valueFilter is set.
    PreviewRun(int width, int height, int filterType, bool valueFilter = false, int samplesPerPixel = 3)
        : host(width, height, 1, samplesPerPixel)
    {
        host.FillSource([](int x, int y, int k) { return (x * 7 + y * 13 + k * 101) % 256; });
        run.reset(CreateGeneralFilter(&host, filterType, valueFilter ? MakeValueFilter : CreateFilter),
                  DeleteGeneralFilter);
    }

    ParameterMap& Parameters() { return CurrentGeneralFilter->GetParameterMap(); }
    void Set(int key, const QVariant& value) { Parameters()[key] = value; }
    // Loads a setting stored beside the benchmarks into the run.
    bool LoadBenchSetting(const char* file)
    {
        ParameterMap setting;
        LoadSettingFile(QStringLiteral(VELARIX_BENCH_SETTINGS "/") + file, &setting);
        return !setting.isEmpty() && run->SetParameters(setting) == QMResult::Done;
    }

    TestHostAdapter host;
    std::shared_ptr<IGeneralFilter> run;
};

using velarix::test::WaitUntil;

// Sets "Use Progressive Preview" of the current filter.
inline void SetProgressivePreference(bool on)
{
    QSettings settings;
    settings.setValue(QStringLiteral("FilterDialog/") + CurrentGeneralFilter->GetFilter()->GetClassName() +
                          QStringLiteral("/Use Progressive Preview"),
                      on);
}
