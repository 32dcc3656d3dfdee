/*
 * Declares the Color Film filter. Its three pipelines are members built with a pointer to the
 * filter itself, so they are created and destroyed with it.
 */
#pragma once

#include "engine/pipelines/ColorFilmRenderPipeline.h"
#include "filter/FilmKind.h"
#include "filter/VelarixFilter.h"

// The Color Film filter: 70 parameters of its own and a render pipeline per sample type.
class ColorFilm : public VelarixFilter
{
public:
    // The class name comes from the film-kind table entry for ColorFilm rather than from a literal
    // here.
    const char* GetFilterId() const override { return "Quillmark Velarix 3 Color Film"; }
    QString GetClassName() const override { return QString::fromLatin1(FilmKindOf(FilmType::ColorFilm).className); }
    const QList<FilterParameter>& GetParameterTable() const override;
    void UpgradePreviousVersionValues(ParameterMap* map) const override;
    RenderPipeline<unsigned char>& GetPipeline8Bit() override { return pipeline8Bit; }
    RenderPipeline<unsigned short>& GetPipeline16Bit() override { return pipeline16Bit; }
    RenderPipeline<float>& GetPipelineFloat() override { return pipelineFloat; }

    // Same members as the generic getters above, typed as Color Film pipelines.
    ColorFilmRenderPipeline<unsigned char>& ColorFilmPipeline8Bit() { return pipeline8Bit; }
    ColorFilmRenderPipeline<unsigned short>& ColorFilmPipeline16Bit() { return pipeline16Bit; }
    ColorFilmRenderPipeline<float>& ColorFilmPipelineFloat() { return pipelineFloat; }

private:
    ColorFilmRenderPipeline<unsigned char> pipeline8Bit {this};
    ColorFilmRenderPipeline<unsigned short> pipeline16Bit {this};
    ColorFilmRenderPipeline<float> pipelineFloat {this};
};
