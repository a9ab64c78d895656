#pragma once

// A launcher that holds every request until the test lets it go on to the desktop's launcher,
// so that a test can act while a launch is under way. It keeps what the launches answered.

#include <optional>
#include <string>
#include <vector>

#include "base/AsyncResult.h"
#include "base/RunLoop.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "platform/ApplicationLauncher.h"

namespace quorvane::test {

class HeldLauncher final : public platform::ApplicationLauncher {
  public:
    using Answer = std::optional<platform::RunningApplication>;

    HeldLauncher(RunLoop& loop, platform::ApplicationLauncher& inner)
        : loop_(loop), inner_(inner) {}

    AsyncResult<Answer> openURLs(std::vector<std::string> urls, std::string applicationPath,
                                 platform::OpenConfiguration configuration) override {
        auto [result, completer] = makeAsyncResult<Answer>();
        held_.push_back({std::move(urls), std::move(applicationPath), configuration, completer});
        return std::move(result);
    }

    AsyncResult<Answer> openApplication(std::string applicationPath,
                                        platform::OpenConfiguration configuration) override {
        return inner_.openApplication(std::move(applicationPath), std::move(configuration));
    }

    bool holds() const { return !held_.empty(); }
    // Lets the held requests go on; each answer is passed back when it comes.
    void release() {
        for (Request& request : std::exchange(held_, {})) {
            forwarding_.push_back(startTask(loop_, forward(*this, std::move(request))));
        }
    }
    const std::vector<Answer>& answers() const { return answers_; }

  private:
    struct Request {
        std::vector<std::string> urls;
        std::string applicationPath;
        platform::OpenConfiguration configuration;
        AsyncCompleter<Answer> completer;
    };

    static Task<void> forward(HeldLauncher& launcher, Request request) {
        Answer answer = co_await launcher.inner_.openURLs(
            std::move(request.urls), std::move(request.applicationPath), request.configuration);
        launcher.answers_.push_back(answer);
        request.completer.succeed(std::move(answer));
    }

    RunLoop& loop_;
    platform::ApplicationLauncher& inner_;
    std::vector<Request> held_;
    std::vector<TaskHandle> forwarding_;
    std::vector<Answer> answers_;
};

}  // namespace quorvane::test
