#pragma once

// How a task ended, for tests that start one and let the loop run it.

#include <exception>
#include <optional>

#include "base/Error.h"
#include "base/Task.h"

namespace quorvane::test {

struct Outcome {
    bool done = false;
    std::exception_ptr failure;

    bool succeeded() const { return done && !failure; }
    bool wasCancelled() const {
        if (!failure) {
            return false;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const CancellationError&) {
            return true;
        } catch (...) {
            return false;
        }
    }
    // The error of the given type the task failed with, if it did.
    template <class E>
    std::optional<E> error() const {
        if (!failure) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const E& error) {
            return error;
        } catch (...) {
            return std::nullopt;
        }
    }
};

inline Task<void> recording(Task<void> inner, Outcome& outcome) {
    try {
        co_await std::move(inner);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcome.done = true;
}

}  // namespace quorvane::test
