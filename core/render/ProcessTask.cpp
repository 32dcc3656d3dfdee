#include "core/render/ProcessTask.h"

#include "core/render/RenderAbortException.h"
#include "core/support/FloatingPointMode.h"

template <typename T>
QMResult ProcessTask<T>::operator()(std::shared_ptr<RenderStageTask<T>> task) const
{
    // A pool thread inherits the mode of the thread that created it; tasks run with denormals.
    KeepDenormals();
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
