/*
 * Gives each backend error its identity and its user-visible text. The constructor hands the base
 * class the error domain and the case's raw value. That raw value also completes the string-table
 * key in localizedDescription(), which falls back to defaultText() and the built-in pairs when the
 * table lacks the key.
 */
#include "visibility/BackendError.h"

#include <string>

#include "base/StringTable.h"

namespace quorvane {
namespace {

struct Defaults {
    BackendError::Case which;
    std::string_view english;
    std::string_view chinese;
};

// Searched by case, so the order of rows is free. A new case needs a row here as well as in
// rawValueTable(), otherwise its default text is empty.
constexpr Defaults defaults[] = {
    {BackendError::Case::permission, "Accessibility access is required.", "需要辅助功能权限。"},
    {BackendError::Case::notPrepared, "App visibility is not ready.", "应用显隐服务尚未准备好。"},
    {BackendError::Case::takenOver, "The background Settings instance is now under user control.",
     "后台系统设置已被用户接管，已停止操作。"},
    {BackendError::Case::launch, "Could not create an independent background Settings instance.",
     "无法创建独立的后台系统设置。"},
    {BackendError::Case::structure, "Could not identify the app menu bar switches in Settings.",
     "无法识别系统设置中的应用菜单栏开关。"},
    {BackendError::Case::ambiguous, "The app label is ambiguous and cannot be changed safely.",
     "应用名称不唯一，无法安全更改。"},
    {BackendError::Case::missing, "The app menu bar switch was not found.",
     "未找到此应用的菜单栏开关。"},
    {BackendError::Case::unreadable, "The app menu bar switch could not be read.",
     "无法读取应用菜单栏开关。"},
    {BackendError::Case::unverified,
     "The switch result could not be confirmed. Restore or refresh before continuing.",
     "未能确认开关结果，请先恢复或刷新。"},
    {BackendError::Case::busy, "An app visibility operation is in progress.",
     "应用显隐服务正在操作。"},
    {BackendError::Case::cancelled, "The app visibility operation was cancelled.",
     "应用显隐操作已取消。"},
};

}  // namespace

// The `quorvane::` qualifier is needed because the member rawValue() hides the free function of
// that name.
BackendError::BackendError(Case which)
    : Error(std::string(errorDomain), std::string(quorvane::rawValue(which))), which_(which) {}

std::string_view BackendError::rawValue() const {
    return quorvane::rawValue(which_);
}

// Matches by prefix: "zh-Hans" and "zh-Hant" both get the Chinese text, while "fr" gets the
// English one.
std::string_view BackendError::defaultText(std::string_view localization) const {
    for (const Defaults& entry : defaults) {
        if (entry.which == which_) {
            return localization.starts_with("zh") ? entry.chinese : entry.english;
        }
    }
    return {};
}

std::string BackendError::localizedDescription(const StringTable& strings) const {
    if (strings.contains(std::string(keyPrefix) + std::string(rawValue()))) {
        return strings.text(std::string(keyPrefix) + std::string(rawValue()));
    }
    return std::string(defaultText(strings.localization()));
}

}  // namespace quorvane
