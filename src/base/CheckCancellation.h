#pragma once

// Inside a task: throws CancellationError when the task was cancelled.

#include "base/Error.h"

namespace quorvane {

void checkCancellation();
bool isTaskCancelled();

}  // namespace quorvane
