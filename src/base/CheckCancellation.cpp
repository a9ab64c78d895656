#include "base/CheckCancellation.h"

#include "base/TaskContext.h"

namespace quorvane {

void checkCancellation() {
    const TaskContext* task = TaskContext::current();
    if (task && task->isCancelled()) {
        throw CancellationError{};
    }
}

}  // namespace quorvane
