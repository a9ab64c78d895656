/*
 * Answers for the task current on the calling thread; outside a task nothing counts as cancelled.
 */
#include "base/CheckCancellation.h"

#include "base/TaskContext.h"

namespace quorvane {

void checkCancellation() {
    if (isTaskCancelled()) {
        throw CancellationError{};
    }
}

bool isTaskCancelled() {
    const TaskContext* task = TaskContext::current();
    return task && task->isCancelled();
}

}  // namespace quorvane
