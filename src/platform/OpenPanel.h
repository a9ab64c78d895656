#pragma once

// The platform's open panel: the user chooses a file, shown as a sheet on a window. The answer
// arrives later, so it is awaited from a task. The panel asks its delegate which entries may be
// chosen; a folder is offered with a trailing separator (a directory path), so that it can
// stay enabled for navigation.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/AsyncResult.h"
#include "platform/WindowRef.h"

namespace quorvane::platform {

class OpenPanel;

class OpenPanelDelegate {
  public:
    virtual ~OpenPanelDelegate() = default;
    // Whether the entry at `url` can be chosen (or, for a folder, entered).
    virtual bool panel(const OpenPanel& sender, const std::filesystem::path& url) = 0;
};

class OpenPanel {
  public:
    enum class ModalResponse { ok, cancel };

    struct Response {
        ModalResponse response = ModalResponse::cancel;
        std::optional<std::filesystem::path> url;  // the chosen file, with `ok`
    };

    struct Configuration {
        std::weak_ptr<OpenPanelDelegate> delegate;
        std::filesystem::path directoryURL;
        std::string nameFieldStringValue;
        std::string title;
        std::string message;
        std::string prompt;
        bool canChooseFiles = true;
        bool canChooseDirectories = false;
        bool allowsMultipleSelection = false;
        bool canCreateDirectories = false;
    };

    virtual ~OpenPanel() = default;

    // Shows a new panel as a sheet on `window` and answers when the user closes it. The
    // delegate is asked on the main thread while the panel is up.
    virtual AsyncResult<Response> beginSheetModal(const Configuration& configuration,
                                                  WindowRef window) = 0;
};

}  // namespace quorvane::platform
