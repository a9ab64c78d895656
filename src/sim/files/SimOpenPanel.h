#pragma once

// The simulated open panel. A panel begun as a sheet stays up until the test (or a scripted
// user) chooses an entry or cancels; its presenter (the window system's sheet) shows it
// meanwhile. Entries are the folder's contents, folders with a trailing
// separator; the delegate decides which are enabled, and a disabled entry cannot be chosen.
// A chosen file's URL carries a security scope, as the real panel's does.

#include <optional>
#include <vector>

#include "platform/OpenPanel.h"
#include "sim/files/SimFileSystem.h"

namespace quorvane::sim {

class SimOpenPanel : public platform::OpenPanel {
  public:
    struct Entry {
        std::filesystem::path url;  // folders end with a separator
        bool enabled = false;
    };

    // What shows the panel on screen while it is up.
    class Presenter {
      public:
        virtual ~Presenter() = default;
        virtual void panelShown(SimOpenPanel& panel) = 0;
        virtual void panelClosed() = 0;
    };

    explicit SimOpenPanel(SimFileSystem& files) : files_(files) {}

    // None: the panel is up without being shown.
    void setPresenter(Presenter* presenter) { presenter_ = presenter; }

    AsyncResult<Response> beginSheetModal(const Configuration& configuration,
                                          platform::WindowRef window) override;

    bool isShowing() const { return showing_.has_value(); }
    // The panel that is up (its configuration and window); only while showing.
    const Configuration& configuration() const { return showing_->configuration; }
    platform::WindowRef window() const { return showing_->window; }
    std::size_t panelsShown() const { return shown_; }

    // The entries of a folder (the starting folder by default), as the delegate enables them.
    std::vector<Entry> entries(std::optional<std::filesystem::path> folder = std::nullopt) const;
    bool isEnabled(const std::filesystem::path& url) const;

    // Chooses a file and closes with OK; false (and the panel stays) when it is not enabled.
    bool choose(const std::filesystem::path& file);
    // Closes with OK but without a chosen URL, as a broken panel might.
    void confirmWithoutSelection();
    void cancel();

  private:
    // Takes the panel down, answering `response`.
    void close(Response response);

    struct Showing {
        Configuration configuration;
        platform::WindowRef window;
        AsyncCompleter<Response> completer;
    };

    SimFileSystem& files_;
    std::optional<Showing> showing_;
    Presenter* presenter_ = nullptr;
    std::size_t shown_ = 0;
};

}  // namespace quorvane::sim
