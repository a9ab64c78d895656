#pragma once

// A scroll view of the simulated platform. Its clip view fills it (less a legacy scroller's
// width); a stack document view is laid out at the clip view's width and its own ideal height,
// any other document view keeps the frame it is given. Scrollers follow the clip view's bounds
// whenever they are drawn, so reflecting a scrolled clip view has nothing left to do.

#include "platform/Containers.h"
#include "sim/windows/SimClipView.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimScrollView final : public SimView, public platform::ScrollView {
  public:
    static constexpr double legacyScrollerWidth = 15;

    explicit SimScrollView(const Rect& frame);

    ViewKind kind() const override { return ViewKind::scroll; }

    std::shared_ptr<platform::View> documentView() const override;
    void setDocumentView(std::shared_ptr<platform::View> view) override;
    platform::ClipView& contentView() override { return *clip_; }
    Size contentSize() const override { return clip_->frame().size(); }
    Rect documentVisibleRect() const override;
    void reflectScrolledClipView(platform::ClipView& clipView) override { (void)clipView; }
    bool hasVerticalScroller() const override { return vertical_; }
    void setHasVerticalScroller(bool has) override;
    bool hasHorizontalScroller() const override { return horizontal_; }
    void setHasHorizontalScroller(bool has) override;
    bool autohidesScrollers() const override { return autohides_; }
    void setAutohidesScrollers(bool autohides) override;
    ScrollerStyle scrollerStyle() const override { return style_; }
    void setScrollerStyle(ScrollerStyle style) override;
    bool drawsBackground() const override { return drawsBackground_; }
    void setDrawsBackground(bool draws) override { drawsBackground_ = draws; }

    SimClipView& clip() const { return *clip_; }
    // Whether each scroller shows now.
    bool showsVerticalScroller() const;
    bool showsHorizontalScroller() const;

    void layoutSubviews() override;

  protected:
    AxisRange naturalWidth() const override;
    AxisRange naturalHeight(double width) const override;
    void scrollBy(const platform::ApplicationEvent& event) override;

  private:
    // The document view when the platform lays it out.
    SimView* arrangedDocument() const;

    std::shared_ptr<SimClipView> clip_;
    bool vertical_ = false;
    bool horizontal_ = false;
    bool autohides_ = false;
    ScrollerStyle style_ = ScrollerStyle::overlay;
    bool drawsBackground_ = true;
};

}  // namespace quorvane::sim
