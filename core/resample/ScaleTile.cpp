/*
 * Runs one resize job on whatever thread takes it and turns any exception into a result code, so
 * nothing raised while resampling leaves the job.
 */
#include "core/resample/ScaleTile.h"

#include "core/support/FloatingPointMode.h"

#include <new>

namespace ImageResize {

template <typename T>
QMResult ScaleTile<T>::operator()(const std::shared_ptr<ScaleTileData<T>>& job) const
{
    PrepareWorkerFloatingPoint();
    QMResult result = QMResult::Done;
    try {
        job->destination->Resample(*job->source, job->sourceRect, job->destinationRect, job->kernel);
    } catch (const std::bad_alloc&) {
        result = QMResult::FromHostCode(QMResult::OutOfMemory);
    } catch (...) {
        result = QMResult::Failed;
    }
    return result;
}

template class ScaleTile<unsigned char>;
template class ScaleTile<unsigned short>;

} // namespace ImageResize
