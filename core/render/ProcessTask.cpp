#include "core/render/ProcessTask.h"

#include "core/render/RenderAbortException.h"
#include "core/support/FloatingPointMode.h"

template <typename T>
QMResult ProcessTask<T>::operator()(std::shared_ptr<RenderStageTask<T>> task) const
{
    // Tasks run with denormals and clean vector registers, whatever thread created the pool thread.
    PrepareWorkerFloatingPoint();
    QMResult result = QMResult::Done;
    try {
        task->Run();
    } catch (const RenderAbortException&) {
        result = QMResult::Cancelled;
    } catch (...) {
        result = QMResult::Failed;
    }
    task.reset();
    return result;
}

template class ProcessTask<unsigned char>;
template class ProcessTask<unsigned short>;
