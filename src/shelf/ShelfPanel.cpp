/*
 * Makes the panel with an empty frame and its window creation deferred, so it needs a size before
 * use; `cancelOperation` does nothing while `dismiss` is unset.
 */
#include "shelf/ShelfPanel.h"

namespace quorvane {

ShelfPanel::ShelfPanel(platform::UserInterface& ui)
    : window_(ui.makePanel(Rect(), platform::windowStyle::nonactivatingPanel,
                           platform::BackingStore::buffered, platform::WindowCreation::deferred)) {
    window_->setCanBecomeKeyWindow(true);
    window_->setCanBecomeMainWindow(false);
}

void ShelfPanel::cancelOperation() const {
    if (dismiss) {
        dismiss();
    }
}

}  // namespace quorvane
