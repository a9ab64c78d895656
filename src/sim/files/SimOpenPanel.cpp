/*
 * Runs one panel at a time: `beginSheetModal` stores the completer in `showing_`, and choosing,
 * confirming or cancelling ends in `close`, which answers it. The listing and `choose` share the
 * test in `isEnabled`, though `choose` also refuses folders.
 */
#include "sim/files/SimOpenPanel.h"

#include <algorithm>
#include <stdexcept>

namespace quorvane::sim {

namespace fs = std::filesystem;

AsyncResult<platform::OpenPanel::Response> SimOpenPanel::beginSheetModal(
    const Configuration& configuration, platform::WindowRef window) {
    if (showing_) {
        throw std::logic_error("an open panel is already showing");
    }
    auto [result, completer] = makeAsyncResult<Response>();
    // Stored before the presenter is told, so that it can read the configuration and window at
    // once.
    showing_ = Showing{configuration, window, std::move(completer)};
    ++shown_;
    if (presenter_) {
        presenter_->panelShown(*this);
    }
    return std::move(result);
}

bool SimOpenPanel::isEnabled(const fs::path& url) const {
    if (!showing_) {
        return false;
    }
    // A folder's URL ends with a separator and so has no filename. Folders skip the
    // `canChooseFiles` test but not the delegate's.
    const bool isFolder = !url.has_filename();
    if (isFolder ? false : !showing_->configuration.canChooseFiles) {
        return false;
    }
    const auto delegate = showing_->configuration.delegate.lock();
    return !delegate || delegate->panel(*this, url);
}

std::vector<SimOpenPanel::Entry> SimOpenPanel::entries(std::optional<fs::path> folder) const {
    std::vector<Entry> result;
    if (!showing_) {
        return result;
    }
    const auto directory = folder.value_or(showing_->configuration.directoryURL);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        auto url = SimFileSystem::normal(entry.path());
        if (entry.is_directory(error)) {
            // Puts back the trailing separator that `normal` strips.
            url /= "";
        }
        result.push_back({url, isEnabled(url)});
    }
    std::sort(result.begin(), result.end(),
              [](const Entry& a, const Entry& b) { return a.url < b.url; });
    return result;
}

bool SimOpenPanel::choose(const fs::path& file) {
    if (!showing_ || !file.has_filename() || !isEnabled(file)) {
        return false;
    }
    // Granted before the answer goes out, so its receiver can start access right away.
    files_.grantScope(file);
    close(Response{ModalResponse::ok, file});
    return true;
}

void SimOpenPanel::confirmWithoutSelection() {
    if (showing_) {
        close(Response{ModalResponse::ok, std::nullopt});
    }
}

void SimOpenPanel::cancel() {
    if (showing_) {
        close(Response{ModalResponse::cancel, std::nullopt});
    }
}

void SimOpenPanel::close(Response response) {
    // Moved out and cleared before anyone is told, so `isShowing` is already false for the
    // presenter and for whoever gets the response, and a new panel may begin.
    auto showing = std::move(*showing_);
    showing_.reset();
    if (presenter_) {
        presenter_->panelClosed();
    }
    showing.completer.succeed(std::move(response));
}

}  // namespace quorvane::sim
