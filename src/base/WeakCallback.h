#pragma once

// Callbacks that hold their target weakly: once the target is gone they do nothing and, when
// they answer something, answer a default value.

#include <memory>
#include <type_traits>
#include <utility>

namespace quorvane {

// weakly(target, [](Target& t, Args... args) { ... }) → a callable taking Args....
template <class T, class F>
auto weakly(const std::shared_ptr<T>& target, F body) {
    return [weak = std::weak_ptr<T>(target), body = std::move(body)](auto&&... args) {
        using Result = decltype(body(std::declval<T&>(), std::forward<decltype(args)>(args)...));
        if (auto strong = weak.lock()) {
            return body(*strong, std::forward<decltype(args)>(args)...);
        }
        if constexpr (!std::is_void_v<Result>) {
            return Result{};
        }
    };
}

}  // namespace quorvane
