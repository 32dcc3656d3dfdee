#include "core/resample/ScaleTile.h"

#include "core/support/FloatingPointMode.h"

#include <new>

namespace ImageResize {

template <typename T>
QMResult ScaleTile<T>::operator()(const std::shared_ptr<ScaleTileData<T>>& job) const
{
    PrepareWorkerFloatingPoint();
    try {
        job->destination->Resample(*job->source, job->sourceRect, job->destinationRect, job->kernel);
    } catch (const std::bad_alloc&) {
        return QMResult::FromHostCode(QMResult::OutOfMemory);
    } catch (...) {
        return QMResult::Failed;
    }
    return QMResult::Done;
}

template class ScaleTile<unsigned char>;
template class ScaleTile<unsigned short>;

} // namespace ImageResize
