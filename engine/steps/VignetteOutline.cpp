/*
 * Gathers the outline's per-render constants: softness from the feather, the lightening flag and
 * strength, the superellipse exponent, and the axis scales that stretch the outline to the
 * selection's aspect.
 */
#include "engine/steps/VignetteOutline.h"

#include "engine/steps/VignetteDarkening.h"

VignetteOutline MakeVignetteOutline(const VignetteParameters& p, const PixelRect& rendered,
                                    const VignetteDarkening& darken)
{
    VignetteOutline o;
    // Never below 0.02, so Falloff's division by twice the softness never divides by 0.
    o.softness = std::max(p.feather, 1e-7f) * 0.98f + 0.02f;
    o.lighten = p.amount < 0.0f;
    o.strength = o.lighten ? std::fabs(p.amount) : darken.Strength();

    const int width = rendered.right - rendered.left;
    const int height = rendered.bottom - rendered.top;
    const float longer = static_cast<float>(std::max(width, height));
    const float shorter = static_cast<float>(std::min(width, height));
    const float q = p.squareness;
    const float corner = std::clamp(q < 0.0f ? std::fabs(q) : 0.0f, 0.0f, 1.0f);
    o.exponent = 2.0f + 6.0f * corner;
    o.inverseExponent = 1.0f / o.exponent;
    float alpha = 1.0f;
    float beta = 1.0f;
    // For example, squareness 0.5 over 200 by 100 gives alpha 0.75 and beta 1.25, so kx = 1.25
    // scaleX and ky = 0.9375 scaleY.
    if (!(q < 0.0f)) {
        alpha = (shorter / longer - 1.0f) * std::fabs(q) + 1.0f;
        beta = (longer / shorter - 1.0f) * 0.5f * q + 1.0f;
    }
    o.kx = width > height ? p.scaleX * beta : p.scaleX * alpha * beta;
    o.ky = width < height ? p.scaleY * beta : p.scaleY * alpha * beta;
    return o;
}
