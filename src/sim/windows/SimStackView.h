/*
 * Presents one object both as a node of the view tree and as a platform stack. The setters write
 * into a single StackSettings, which the measuring methods and layoutSubviews() pass on together
 * with the arranged views. Because the measuring overrides give natural sizes only, the size
 * constraints are still applied by SimView.
 */
#pragma once

// A stack of the simulated platform. Its arranged subviews are subviews too; hidden ones take
// no room. Layout is StackLayout's.

#include "platform/Containers.h"
#include "sim/windows/SimView.h"

namespace quorvane::sim {

class SimStackView final : public SimView, public platform::StackView {
  public:
    explicit SimStackView(Orientation orientation);

    ViewKind kind() const override { return ViewKind::stack; }

    Orientation orientation() const override { return settings_.orientation; }
    void setOrientation(Orientation orientation) override;
    double spacing() const override { return settings_.spacing; }
    void setSpacing(double spacing) override;
    Alignment alignment() const override { return settings_.alignment; }
    void setAlignment(Alignment alignment) override;
    platform::Padding padding() const override { return settings_.padding; }
    void setPadding(platform::Padding padding) override;
    GridColumns gridColumns() const override { return settings_.gridColumns; }
    void setGridColumns(GridColumns columns) override;
    double rowSpacing() const override { return settings_.rowSpacing; }
    void setRowSpacing(double spacing) override;
    std::vector<std::shared_ptr<platform::View>> arrangedSubviews() const override;
    void addArrangedSubview(std::shared_ptr<platform::View> view) override;
    void setArrangedSubviews(std::vector<std::shared_ptr<platform::View>> views) override;

    void layoutSubviews() override;

  protected:
    AxisRange naturalWidth() const override;
    AxisRange naturalHeight(double width) const override;
    // Called for a subview on its way out, also when it is added to another parent, which keeps
    // arranged_ from pointing at a view this stack no longer owns.
    void subviewRemoved(SimView& view) override;

  private:
    // The arranged subviews that take room, as StackLayout sees them.
    std::vector<SimView*> shownArranged() const;
    std::vector<StackChild> stackChildren() const;

    StackSettings settings_;
    // In layout order and not owning. Each entry is also a child of this view, and that list keeps
    // it alive.
    std::vector<SimView*> arranged_;
};

}  // namespace quorvane::sim
