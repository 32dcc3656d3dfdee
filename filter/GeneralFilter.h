#pragma once

#include "core/render/FinalRenderRun.h"
#include "core/support/QMColor.h"
#include "filter/Filter.h"
#include "filter/IGeneralFilter.h"

#include <QObject>

#include <cstdint>
#include <memory>

class IHostAdapter;

// One filter run: the filter, the run's current parameters and the host's adapter (not owned).
// While it lives, CurrentGeneralFilter names it.
class GeneralFilter : public QObject, public IGeneralFilter, public FinalRenderRun
{
    Q_OBJECT

public:
    // Registers the product's and the shared GUI resource sets for the run.
    explicit GeneralFilter(IHostAdapter* host);
    ~GeneralFilter() override;

    QMResult ShowDialog() override;
    QMResult Render() override;
    QMResult SetParameters(const ParameterMap& parameters) override;
    QMResult GetParameters(ParameterMap* parameters) override;
    QString GetFilterTypeName() override;
    QString GetFilterId() override;
    QString GetSharedSettingsFolder() override;
    QString GetUserSettingsFolder() override;
    int Capability1() override { return filter->Capability1(); }
    int Capability4() override { return filter->Capability4(); }
    int Capability5() override { return filter->Capability5(); }
    int Capability6() override { return filter->Capability6(); }
    std::pair<int, int> CapabilityPair() override { return filter->CapabilityPair(); }
    int Capability3() override { return filter->Capability3(); }
    int Capability2() override { return filter->Capability2(); }

    std::shared_ptr<RenderableFilter> GetRenderableFilter() override { return filter; }
    ParameterMap GetCurrentParameters() const override { return currentParameters; }

    void SetFilter(std::shared_ptr<Filter> newFilter) { filter = std::move(newFilter); }
    const std::shared_ptr<Filter>& GetFilter() const { return filter; }
    // The run's current parameters; the dialog edits them in place.
    ParameterMap& GetParameterMap() { return currentParameters; }
    IHostAdapter* GetHostAdapter() const { return host; }

    // Makes this run the current one and points the colour-model converter at its host; the end
    // of the current run gives the converter back as it was before the run.
    void MakeCurrent();

signals:
    // Emitted by SetParameters once the merged values are the current parameters.
    void newSettingLoaded();

private:
    bool LoadNamedSetting(ParameterMap& setting);

    std::shared_ptr<Filter> filter;
    ParameterMap currentParameters;
    IHostAdapter* host;
    ColorModelConversion previousConverter = nullptr;
};

// The one filter run of the process, null outside a run.
extern GeneralFilter* CurrentGeneralFilter;

// The current run, for the few objects whose constructor cannot be handed it; they exist only
// inside a run. Throws std::logic_error when no run is current.
GeneralFilter& RequireCurrentGeneralFilter();

// Makes the filter of a type number (filter/FilmKind.h); empty for a number that names no film.
using FilterFactory = std::shared_ptr<Filter> (*)(int filterType);

// Starts a run for the host with the filter that the factory makes for the type, its neutral
// values as the current parameters. Null, with no run left registered, when anything fails.
IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int filterType, FilterFactory createFilter);

// The deleter of a host's handle: deletes the run behind the interface; ignores null and
// objects that are no GeneralFilter.
void DeleteGeneralFilter(IGeneralFilter* run);

// Forwards a colour-model conversion to the current run's host adapter. Without a run the
// target is left as it is.
void ConvertColorThroughHost(int sourceModel, const std::int16_t source[4], int targetModel, std::int16_t target[4]);
