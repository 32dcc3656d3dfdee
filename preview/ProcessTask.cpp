/*
 * Runs a shared 8-bit stage task on the calling thread after setting its floating-point mode,
 * catching every exception and turning its kind into a result.
 */
#include "preview/ProcessTask.h"

#include "core/render/RenderAbortException.h"
#include "core/support/FloatingPointMode.h"

#include <new>

namespace PreviewRender {

QMResult ProcessTask::operator()(std::shared_ptr<RenderStageTask<unsigned char>> task) const
{
    // Pool threads run tasks as the final render does.
    PrepareWorkerFloatingPoint();
    QMResult result = QMResult::Done;
    try {
        task->Run();
    } catch (const std::bad_alloc&) {
        result = QMResult::OutOfMemory;
    } catch (const RenderAbortException&) {
        result = QMResult::Cancelled;
    } catch (...) {
        result = QMResult::Failed;
    }
    // Drops this call's reference before returning.
    task.reset();
    return result;
}

} // namespace PreviewRender
