/*
 * Puts a pending int result through scripted orders of awaiting, delivery, failure, cancellation
 * and destruction, and checks where the value ends up. Each case runs its steps on a fresh result,
 * completer and task: the coroutine stores what it receives in `taken`, while the handler appends
 * to `unclaimed`. The loop is then drained and the task and result are destroyed before the
 * comparison, so a value handed over late still counts.
 */
#include "base/AsyncResult.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "base/TaskEnvironment.h"
#include "base/TaskHandle.h"

namespace quorvane {
namespace {

class AsyncResultTest : public testing::Test {
  protected:
    TaskEnvironment env;
};

// The by-value result is moved into the coroutine's frame, while `taken` stays a reference and
// must outlive the task. An await that throws leaves `taken` empty.
Task<void> awaitInto(AsyncResult<int> awaited, std::optional<int>& taken) {
    taken = co_await std::move(awaited);
}

// Whatever way the awaiting side goes without taking a delivered value, the value reaches the
// handler, once; a value the task took, or a failure, never does.
TEST_F(AsyncResultTest, AValueNobodyTakesGoesToItsUnclaimedHandler) {
    enum class Step { await, run, deliver, fail, cancel, freeTask, drop };
    using enum Step;
    struct Case {
        const char* name;
        // With `yes`, a cancel ends the wait, though a value delivered before the cancel is still
        // taken.
        EndsOnCancel ends;
        std::vector<Step> steps;
        std::optional<int> taken;
        std::optional<int> unclaimed;
    };
    const Case cases[] = {
        {"taken by the task", EndsOnCancel::no, {await, run, deliver, run, freeTask}, 7, {}},
        {"arrives after the task was freed",
         EndsOnCancel::no,
         {await, run, freeTask, deliver},
         {},
         7},
        {"arrived, and the task was freed before it resumed",
         EndsOnCancel::no,
         {await, run, deliver, freeTask},
         {},
         7},
        {"a failure after the task was freed",
         EndsOnCancel::no,
         {await, run, freeTask, fail},
         {},
         {}},
        {"arrives after the wait ended on cancellation",
         EndsOnCancel::yes,
         {await, run, cancel, run, deliver},
         {},
         7},
        {"arrived before a cancellation, taken",
         EndsOnCancel::yes,
         {await, run, deliver, cancel, run},
         7,
         {}},
        {"arrives after a result nobody awaited was dropped",
         EndsOnCancel::no,
         {drop, deliver},
         {},
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [made, completer] = makeAsyncResult<int>(c.ends);
        std::optional<AsyncResult<int>> result(std::move(made));
        std::vector<int> unclaimed;
        // Registered before the steps, because `await` moves the result into the task.
        result->whenUnclaimed([&unclaimed](int value) { unclaimed.push_back(value); });
        std::optional<int> taken;
        TaskHandle task;
        for (const Step step : c.steps) {
            switch (step) {
                case await:
                    task = env.start(awaitInto(std::move(*result), taken));
                    // A moved-from optional still holds an object; emptying it leaves the task's
                    // result as the only one.
                    result.reset();
                    break;
                case run:
                    env.runUntilIdle();
                    break;
                case deliver:
                    completer.succeed(7);
                    break;
                case fail:
                    completer.fail(std::make_exception_ptr(std::runtime_error("failed")));
                    break;
                case cancel:
                    task.cancel();
                    break;
                case freeTask:
                    task = TaskHandle();
                    break;
                case drop:
                    result.reset();
                    break;
            }
        }
        env.runUntilIdle();
        task = TaskHandle();
        result.reset();

        EXPECT_EQ(taken, c.taken);
        // A vector, so that a second call shows: {7, 7} is not {7}.
        EXPECT_EQ(unclaimed, c.unclaimed ? std::vector<int>{*c.unclaimed} : std::vector<int>{});
    }
}

}  // namespace
}  // namespace quorvane
