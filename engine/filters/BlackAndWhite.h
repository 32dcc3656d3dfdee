/*
 * Declares the Black and White filter. Its three pipelines are members built with a pointer to the
 * filter itself, so they are created and destroyed with it.
 */
#pragma once

#include "engine/pipelines/BlackAndWhiteRenderPipeline.h"
#include "filter/FilmKind.h"
#include "filter/VelarixFilter.h"

// The Black and White filter: 42 parameters of its own and a render pipeline per sample type.
class BlackAndWhite : public VelarixFilter
{
public:
    // Of the two films, only this one overrides Capability6, here to 1; ColorFilm keeps the base
    // class's answer.
    int Capability6() const override { return 1; }
    const char* GetFilterId() const override { return "Quillmark Velarix 3 Black and White"; }
    QString GetClassName() const override { return QString::fromLatin1(FilmKindOf(FilmType::BlackAndWhite).className); }
    const QList<FilterParameter>& GetParameterTable() const override;
    void UpgradePreviousVersionValues(ParameterMap* map) const override;
    RenderPipeline<unsigned char>& GetPipeline8Bit() override { return pipeline8Bit; }
    RenderPipeline<unsigned short>& GetPipeline16Bit() override { return pipeline16Bit; }
    RenderPipeline<float>& GetPipelineFloat() override { return pipelineFloat; }

    // These return the same members as the generic getters above, typed as Black and White
    // pipelines.
    BlackAndWhiteRenderPipeline<unsigned char>& BlackAndWhitePipeline8Bit() { return pipeline8Bit; }
    BlackAndWhiteRenderPipeline<unsigned short>& BlackAndWhitePipeline16Bit() { return pipeline16Bit; }
    BlackAndWhiteRenderPipeline<float>& BlackAndWhitePipelineFloat() { return pipelineFloat; }

private:
    // Each pipeline receives this filter's address while the filter is still being constructed.
    BlackAndWhiteRenderPipeline<unsigned char> pipeline8Bit {this};
    BlackAndWhiteRenderPipeline<unsigned short> pipeline16Bit {this};
    BlackAndWhiteRenderPipeline<float> pipelineFloat {this};
};
