#include "platform/MonitorColorConversion.h"

#include <lcms2.h>

#include <algorithm>
#include <memory>
#include <mutex>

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

// The transform between two profiles, null when one cannot be opened or is not RGB, or no
// transform can be made.
Transform MakeTransform(const QByteArray& sourceProfile, const QByteArray& targetProfile)
{
    const Profile source = OpenRgbProfile(sourceProfile);
    const Profile target = OpenRgbProfile(targetProfile);
    if (!source || !target)
        return nullptr;
    return Transform(cmsCreateTransform(source.get(), TYPE_RGB_8, target.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
}

// The transform of the last pair of profiles asked for. Making one costs far more than converting
// the pixels of a preview, and the pair seldom changes; the same pair always gives the same
// transform, so keeping it changes no pixel.
struct LastTransform
{
    std::mutex mutex;
    bool made = false;
    QByteArray source;
    QByteArray target;
    Transform transform;
};

LastTransform& TheLastTransform()
{
    static LastTransform last;
    return last;
}

// The transform for the pair, made when the pair differs from the last one; null as MakeTransform
// answers. The caller holds the mutex.
void* TransformFor(LastTransform& last, const QByteArray& sourceProfile, const QByteArray& targetProfile)
{
    if (!last.made || last.source != sourceProfile || last.target != targetProfile) {
        last.made = false;
        last.transform = MakeTransform(sourceProfile, targetProfile);
        last.source = sourceProfile;
        last.target = targetProfile;
        last.made = true;
    }
    return last.transform.get();
}

} // namespace

bool ConvertPackedRgb8(const QByteArray& sourceProfile, const QByteArray& targetProfile, unsigned char* pixels,
                       size_t pixelCount)
{
    LastTransform& last = TheLastTransform();
    const std::lock_guard<std::mutex> lock(last.mutex);
    void* const transform = TransformFor(last, sourceProfile, targetProfile);
    if (!transform)
        return false;
    // One pass per bounded run keeps the pixel count within the library's 32-bit counter.
    constexpr size_t run = 1u << 24;
    for (size_t done = 0; done < pixelCount; done += run) {
        const size_t count = std::min(run, pixelCount - done);
        cmsDoTransform(transform, pixels + done * 3, pixels + done * 3, cmsUInt32Number(count));
    }
    return true;
}

bool ConvertRgb8Rows(const QByteArray& sourceProfile, const QByteArray& targetProfile, unsigned char* firstRow,
                     int pixelsPerRow, int rowCount, int rowBytes)
{
    LastTransform& last = TheLastTransform();
    const std::lock_guard<std::mutex> lock(last.mutex);
    void* const transform = TransformFor(last, sourceProfile, targetProfile);
    if (!transform)
        return false;
    if (pixelsPerRow > 0 && rowCount > 0)
        cmsDoTransformLineStride(transform, firstRow, firstRow, cmsUInt32Number(pixelsPerRow),
                                 cmsUInt32Number(rowCount), cmsUInt32Number(rowBytes), cmsUInt32Number(rowBytes), 0, 0);
    return true;
}
