#pragma once

// The shelf's scrolled document view: a plain view whose y grows downwards from its top edge,
// so that row 0 of the grid sits at the top however tall the grid is.
//
// Main thread only.

#include <memory>

#include "base/Geometry.h"
#include "platform/UserInterface.h"
#include "platform/View.h"

namespace quorvane {

class FlippedShelfView {
  public:
    FlippedShelfView() = delete;

    static std::shared_ptr<platform::View> make(platform::UserInterface& ui, const Rect& frame) {
        auto view = ui.makeView(frame);
        view->setFlipped(true);
        return view;
    }
};

}  // namespace quorvane
