// What belongs to the loop thread stops a debug build when another thread uses it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/CancellationState.h"
#include "base/Published.h"
#include "base/Sleep.h"
#include "base/Task.h"
#include "base/TaskContext.h"
#include "base/TaskEnvironment.h"
#include "base/TaskHandle.h"

namespace quorvane {
namespace {

// Suspends in its first step and stays suspended once the loop goes idle, so a context that has
// started it holds an unfinished frame. The destroyFrames test needs such a frame.
Task<void> sleepAWhile() {
    co_await sleep(seconds(1));
}

// Everything a case may touch, made on the loop thread.
struct LoopObjects {
    // Comes first because context is built from its loop; members are destroyed in reverse order,
    // so it also outlives the rest.
    TaskEnvironment env;
    std::shared_ptr<TaskContext> context = std::make_shared<TaskContext>(env.loop());
    std::shared_ptr<CancellationState> cancellation = std::make_shared<CancellationState>();
    // Must follow cancellation, whose onCancel makes it. Holding it gives the "unregister" case
    // something to reset.
    CancellationState::Registration registration = cancellation->onCancel([] {});
    Published<int> published{0};
};

struct OffThreadCase {
    const char* name;
    const char* checked;  // as the message names it
    // Runs on the second thread, while the objects it gets were built on the thread that started
    // that one.
    std::function<void(LoopObjects&)> use;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OffThreadCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const OffThreadCase& tested, std::ostream* out) {
    *out << tested.name;
}

class OffThreadDeathTest : public testing::TestWithParam<OffThreadCase> {};

TEST_P(OffThreadDeathTest, StopsTheProgram) {
#ifdef NDEBUG
    // Skipping returns from the test, so a release build compiles the statements below without
    // running them.
    GTEST_SKIP() << "only debug builds check threads";
#endif
    // The child process starts the test binary afresh instead of only forking, which suits code
    // that uses threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OffThreadCase& tested = GetParam();
    // The objects are made inside the statement, so they belong to the child's main thread, and
    // join() keeps them alive while the other thread uses them. If no check stops the child, the
    // statement runs to its end and the expectation fails.
    EXPECT_DEATH(
        {
            LoopObjects objects;
            std::thread([&] { tested.use(objects); }).join();
        },
        std::string(tested.checked) + " used off its thread");
}

INSTANTIATE_TEST_SUITE_P(
    LoopThreadObjects, OffThreadDeathTest,
    testing::Values(
        OffThreadCase{"postDelayed", "RunLoop::postDelayed",
                      [](LoopObjects& o) { o.env.loop().postDelayed(seconds(1), [] {}); }},
        OffThreadCase{"nextTimerTime", "RunLoop::nextTimerTime",
                      [](LoopObjects& o) { (void)o.env.loop().nextTimerTime(); }},
        OffThreadCase{"pendingTimerCount", "RunLoop::pendingTimerCount",
                      [](LoopObjects& o) { (void)o.env.loop().pendingTimerCount(); }},
        OffThreadCase{"runUntilIdle", "RunLoop::runUntilIdle",
                      [](LoopObjects& o) { o.env.loop().runUntilIdle(); }},
        OffThreadCase{"startTask", "TaskContext::start",
                      [](LoopObjects& o) { auto handle = startTask(o.env.loop(), sleepAWhile()); }},
        OffThreadCase{"resumeNow", "TaskContext::resumeNow",
                      [](LoopObjects& o) { o.context->resumeNow(std::noop_coroutine()); }},
        OffThreadCase{"keepAliveUntilFinished", "TaskContext::keepAliveUntilFinished",
                      [](LoopObjects& o) { o.context->keepAliveUntilFinished(); }},
        OffThreadCase{"cancel", "CancellationState::cancel",
                      [](LoopObjects& o) { o.cancellation->cancel(); }},
        OffThreadCase{"onCancel", "CancellationState::onCancel",
                      [](LoopObjects& o) { auto late = o.cancellation->onCancel([] {}); }},
        OffThreadCase{"unregister", "CancellationState::Registration::reset",
                      [](LoopObjects& o) { o.registration.reset(); }},
        OffThreadCase{"set", "Published::set", [](LoopObjects& o) { o.published.set(1); }},
        OffThreadCase{"observe", "Published::observe",
                      [](LoopObjects& o) { auto seen = o.published.observe([](const int&) {}); }}),
    [](const testing::TestParamInfo<OffThreadCase>& tested) {
        // Becomes the suffix of the test's name, so names must be unique and made of letters,
        // digits or underscores.
        return std::string(tested.param.name);
    });

// Stands apart from the table of cases because a task has to be started and run on the loop thread
// first.
TEST(TaskFramesDeathTest, DestroyingThemOffTheLoopThreadStopsTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "only debug builds check threads";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            LoopObjects objects;
            objects.context->start(sleepAWhile());
            objects.env.runUntilIdle();  // Asleep in its first step.
            std::thread([&] { objects.context->destroyFrames(); }).join();
        },
        "TaskContext::destroyFrames used off its thread");
}

}  // namespace
}  // namespace quorvane
