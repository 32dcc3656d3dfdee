#pragma once

#include "core/parameters/ParameterMap.h"
#include "core/render/RenderPipeline.h"
#include "core/render/RenderableFilter.h"
#include "core/support/PixelRect.h"

#include <QString>

#include <utility>

// A film look: its parameters and their neutral values, its setting-file class name, and the
// render pipelines that apply it. Created by CreateFilter; deleted through this base.
class Filter : public RenderableFilter
{
public:
    Filter() = default;
    ~Filter() override = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // Constant answers for hosts.
    virtual int Capability1() const { return 0; }
    virtual int Capability2() const { return 0; }
    virtual int Capability3() const { return 1; }
    virtual int Capability4() const { return 0; }
    virtual int Capability5() const { return 1; }
    virtual int Capability6() const { return 1; }
    virtual int Capability7() const { return 1; }
    virtual int Capability8() const { return 0; }
    virtual int Capability9() const { return 0; }
    virtual int Capability10() const { return 1; }
    // 3: the preview zooms to fit once the event loop runs; anything else keeps its default zoom.
    virtual int GetPreviewStartZoom() const { return 1; }
    virtual int SupportsNewLayer() const { return 0; }
    virtual bool SupportsIntensity() const { return false; }
    virtual std::pair<int, int> CapabilityPair() const { return {0, 0}; }

    // Sets the meta keys to their neutral values (SEmo, SEus false; SEca, SEna, SEde empty;
    // SEls, SElc, SEld empty maps) and leaves every other entry as it is.
    virtual void FillNeutralSettings(ParameterMap* map) const;
    // The source pixels a render of filterArea needs: the area itself.
    void GetSourceRect(const PixelRect& filterArea, const ParameterMap& parameters, PixelRect* sourceArea) override;
    // Offered to hosts unchanged.
    virtual const char* GetFilterId() const = 0;
    // Enters the filter's parameters into the ParameterRegistry.
    virtual void RegisterParameters() const = 0;
    // Names the setting sub-folders, the settings-store group and the setting files' filter.
    virtual QString GetClassName() const = 0;
    // Reads a setting of the previous version strictly: *out becomes this filter's neutral values
    // with the file's values over them; one line per problem is appended to *errorText. False
    // when the setting cannot be used.
    virtual bool ReadSetting(const QString& settingText, ParameterMap* out, QString* errorText) const;
    virtual QString GetPreviousVersionSettingsFolder() const = 0;

    // The film's type number (filter/FilmKind.h); stored by the factory.
    int GetFilterType() const { return filterType; }
    void SetFilterType(int type) { filterType = type; }

    // The parameters of the last completed final render.
    const ParameterMap& GetLastRenderParameters() const { return lastRenderParameters; }
    void StoreLastRenderParameters(const ParameterMap& parameters) override;

private:
    ParameterMap lastRenderParameters;
    int filterType = 0;
};
