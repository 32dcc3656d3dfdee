#include "platform/MonitorColorConversion.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>

namespace {

struct ProfileCloser
{
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter
{
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile OpenRgbProfile(const QByteArray& bytes)
{
    Profile profile(bytes.isEmpty() ? cmsCreate_sRGBProfile()
                                    : cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
    if (profile && cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        profile.reset();
    return profile;
}

} // namespace

bool ConvertPackedRgb8(const QByteArray& sourceProfile, const QByteArray& targetProfile, unsigned char* pixels,
                       size_t pixelCount)
{
    const Profile source = OpenRgbProfile(sourceProfile);
    const Profile target = OpenRgbProfile(targetProfile);
    if (!source || !target)
        return false;
    const Transform transform(
        cmsCreateTransform(source.get(), TYPE_RGB_8, target.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
    if (!transform)
        return false;
    // One pass per bounded run keeps the pixel count within the library's 32-bit counter.
    constexpr size_t run = 1u << 24;
    for (size_t done = 0; done < pixelCount; done += run) {
        const size_t count = std::min(run, pixelCount - done);
        cmsDoTransform(transform.get(), pixels + done * 3, pixels + done * 3, cmsUInt32Number(count));
    }
    return true;
}
