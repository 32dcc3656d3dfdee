#pragma once

#include "core/render/RenderPipeline.h"
#include "filter/CommonParameterTable.h"
#include "filter/Filter.h"
#include "filter/FilterParameter.h"

#include <QList>

// The product's filter class: the capability answers of both films, their parameter tables in the
// registry and in neutral maps, the parameters every filter of the product shares, and the folder
// of the previous version's settings.
class VelarixFilter : public Filter
{
public:
    int Capability3() const override { return 0; }
    int Capability6() const override { return 0; }
    int GetPreviewStartZoom() const override { return 3; }
    int SupportsNewLayer() const override { return 3; }
    bool SupportsIntensity() const override { return true; }

    // Emptied, the meta keys, the common parameters' neutral values (NLnl false, Intn 100) and every
    // row of the table.
    void FillNeutralSettings(ParameterMap* map) const override;
    // Every row of the table in order, then the common parameters.
    void RegisterParameters() const override;

    // The strict reading, then UpgradePreviousVersionValues, whatever the reading answered.
    bool ReadSetting(const QString& settingText, ParameterMap* out, QString* errorText) const override;
    // Maps the values whose codes changed since the previous version to this version's codes,
    // adding no key. The films upgrade their film format and colour system; the base changes nothing.
    virtual void UpgradePreviousVersionValues(ParameterMap* map) const { }
    // <user data folder>/Quillmark/Velarix 2/<class name>/; empty when the user data folder
    // cannot be had.
    QString GetPreviousVersionSettingsFolder() const override;

    virtual RenderPipeline<float>& GetPipelineFloat() = 0;
    // The filter's own parameters in registration order.
    virtual const QList<FilterParameter>& GetParameterTable() const = 0;

protected:
    // NLnl and Intn (when the filter supports a new layer, and intensity), then the eight meta keys.
    void RegisterCommonParameters() const;
};
