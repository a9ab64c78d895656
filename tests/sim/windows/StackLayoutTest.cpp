/*
 * Checks stack layout first as plain arithmetic and then in live windows. The arithmetic tests
 * describe each child by a width range and a function that gives its height range for a width,
 * because wrapped text grows taller as it narrows; they compare the resulting ranges and frames
 * exactly. The window tests build real stack views, let a layout pass run and then read frames or
 * frame reports. Frames are read only after such a pass, since changing a view does not by itself
 * promise a new frame.
 */
#include "sim/windows/StackLayout.h"

#include <gtest/gtest.h>

#include "sim/WindowServerFixture.h"
#include "sim/windows/SimLabel.h"
#include "sim/windows/SimStackView.h"
#include "sim/windows/TextMetrics.h"

namespace quorvane::sim::test {
namespace {

using Orientation = platform::StackView::Orientation;
using Alignment = platform::StackView::Alignment;

constexpr double unlimited = platform::unlimited;

// The height function ignores the width it is given, so this child neither wraps nor stretches
// along the stack.
StackChild fixed(double width, double height) {
    return {AxisRange::fixed(width), [height](double) { return AxisRange::fixed(height); }};
}

// Grows along both axes from nothing.
StackChild spacer() {
    // A range holds minimum, ideal and maximum in that order: nothing is needed, nothing is asked
    // for, and any amount is accepted.
    return {{0, 0, unlimited}, [](double) { return AxisRange{0, 0, unlimited}; }};
}

// Text-like: may shrink to nothing across, and is as tall as the lines its width gives.
StackChild wrapping(double naturalWidth, double lineHeight) {
    return {{0, naturalWidth, naturalWidth}, [naturalWidth, lineHeight](double width) {
                const double lines = width > 0 ? std::ceil(naturalWidth / width) : 1;
                return AxisRange::fixed(lines * lineHeight);
            }};
}

StackSettings settings(Orientation orientation, Alignment alignment, double spacing,
                       platform::Padding padding = {}) {
    StackSettings made;
    made.orientation = orientation;
    made.alignment = alignment;
    made.spacing = spacing;
    made.padding = padding;
    return made;
}

// One call of arrange and its expected outcome. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores. Frames are listed in the order of
// the children.
struct ArrangeCase {
    const char* name;
    StackSettings settings;
    std::vector<StackChild> children;
    Size size;
    std::vector<Rect> frames;
};

class StackArrangeTest : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(StackArrangeTest, PlacesEveryChild) {
    const ArrangeCase& test = GetParam();
    // Compares doubles exactly, which works because the cases are chosen to come out at whole
    // numbers.
    EXPECT_EQ(StackLayout::arrange(test.settings, test.children, test.size), test.frames);
}

// Columns are between 74 and 88 wide, 4 apart, with rows 6 apart. In a width of 200 a third column
// would need 3 * 74 + 2 * 4 = 230, so there are two, each held at 88 with 20 points left over. The
// third child starts the next row at 58 + 6 = 64.
StackSettings gridSettings() {
    StackSettings made = settings(Orientation::grid, Alignment::fill, 4);
    made.gridColumns = {74, 88};
    made.rowSpacing = 6;
    return made;
}

// The spacer case leaves 300 - 60 - 40 - 2 * 8 = 184 for the spacer. In the shrinking case, the
// two texts want 300 but only 150 remains beside the fixed child, so each gives up in proportion
// to what it can: 200 becomes 100 and 100 becomes 50. Both then need two lines, 30 high. In the
// padded case the second child starts at 16 + 20 + 10 = 46.
INSTANTIATE_TEST_SUITE_P(
    Cases, StackArrangeTest,
    ::testing::Values(
        ArrangeCase{"verticalLeadingWithPadding",
                    settings(Orientation::vertical, Alignment::leading, 10, {16, 22, 16, 22}),
                    {fixed(100, 20), fixed(50, 30)},
                    {300, 200},
                    {Rect(22, 16, 100, 20), Rect(22, 46, 50, 30)}},
        ArrangeCase{"verticalCentred",
                    settings(Orientation::vertical, Alignment::center, 0),
                    {fixed(100, 20)},
                    {300, 200},
                    {Rect(100, 0, 100, 20)}},
        ArrangeCase{"verticalFillStretchesAcross",
                    settings(Orientation::vertical, Alignment::fill, 0),
                    {fixed(100, 20)},
                    {300, 200},
                    {Rect(0, 0, 300, 20)}},
        ArrangeCase{"horizontalSpacerTakesTheRest",
                    settings(Orientation::horizontal, Alignment::center, 8),
                    {fixed(60, 22), spacer(), fixed(40, 22)},
                    {300, 40},
                    {Rect(0, 9, 60, 22), Rect(68, 0, 184, 40), Rect(260, 9, 40, 22)}},
        ArrangeCase{"horizontalShrinksWhatMayShrink",
                    settings(Orientation::horizontal, Alignment::leading, 0),
                    {fixed(100, 20), wrapping(200, 15), wrapping(100, 15)},
                    {250, 100},
                    {Rect(0, 0, 100, 20), Rect(100, 0, 100, 30), Rect(200, 0, 50, 30)}},
        ArrangeCase{"verticalWrapsTextToTheWidth",
                    settings(Orientation::vertical, Alignment::leading, 4),
                    {wrapping(250, 15), fixed(80, 22)},
                    {100, 200},
                    {Rect(0, 0, 100, 45), Rect(0, 49, 80, 22)}},
        ArrangeCase{"overlayPlacesEachOverTheWhole",
                    settings(Orientation::overlay, Alignment::center, 0),
                    {spacer(), fixed(20, 10)},
                    {100, 50},
                    {Rect(0, 0, 100, 50), Rect(40, 20, 20, 10)}},
        ArrangeCase{"gridAdaptiveColumnsInRows",
                    gridSettings(),
                    {fixed(10, 58), fixed(10, 58), fixed(10, 40)},
                    {200, 300},
                    {Rect(0, 0, 88, 58), Rect(92, 0, 88, 58), Rect(0, 64, 88, 40)}}),
    [](const ::testing::TestParamInfo<ArrangeCase>& test) { return test.param.name; });

TEST(StackRangeTest, AStackIsAsLargeAsItsChildrenAndGrowsWhenOneMay) {
    const auto vertical = settings(Orientation::vertical, Alignment::leading, 10, {5, 5, 5, 5});
    // Across the stack the widest child counts, plus padding: 100 + 5 + 5. Neither child may grow,
    // so the maximum is 110 too.
    EXPECT_EQ(StackLayout::widthRange(vertical, {fixed(100, 20), fixed(60, 30)}),
              (AxisRange{110, 110, 110}));
    // Along the stack the heights add up with one gap and the padding: 20 + 10 + 30 + 10 = 70.
    EXPECT_EQ(StackLayout::heightRange(vertical, {fixed(100, 20), fixed(60, 30)}, 110),
              AxisRange::fixed(70));
    const auto horizontal = settings(Orientation::horizontal, Alignment::center, 8);
    // Both gaps count although the spacer's ideal is zero: 60 + 40 + 2 * 8 = 116. Its open maximum
    // makes the whole row's maximum open.
    EXPECT_EQ(StackLayout::widthRange(horizontal, {fixed(60, 22), spacer(), fixed(40, 22)}),
              (AxisRange{116, 116, unlimited}));
    // Text wraps into the width the stack gets, so the stack grows taller as it narrows.
    EXPECT_EQ(StackLayout::heightRange(vertical, {wrapping(250, 15)}, 135).ideal, 40);
    EXPECT_EQ(StackLayout::heightRange(vertical, {wrapping(250, 15)}, 260).ideal, 25);
}

// The second argument is the minimum and the last the maximum; an absent one leaves the content's
// bound as it is. A maximum above the content's widens the range but leaves the ideal alone, as
// the last case shows with 40.
TEST(StackRangeTest, ConstraintsWinOverContent) {
    // A maximum below what the content wants caps it (a scroll view at most 80 high).
    EXPECT_EQ(constrained({0, 200, 200}, std::nullopt, std::nullopt, 80), (AxisRange{0, 80, 80}));
    // A minimum above it raises it (an empty text at least 66 high).
    EXPECT_EQ(constrained({15, 15, 15}, 66, std::nullopt, std::nullopt), AxisRange::fixed(66));
    EXPECT_EQ(constrained({0, 40, 40}, std::nullopt, std::nullopt, unlimited),
              (AxisRange{0, 40, unlimited}));
}

// The platform lays a window's stacks out on its own and reports frames back after each pass,
// also after the tree is rebuilt from new state.
class StackViewTest : public WindowServerTest {};

TEST_F(StackViewTest, LaysOutLabelsAndReportsFramesAfterRebuilds) {
    auto window =
        ui().makeWindow(Rect(100, 100, 200, 300), platform::windowStyle::titled,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    auto stack = ui().makeStackView(Orientation::vertical);
    stack->setAlignment(Alignment::leading);
    stack->setSpacing(6);
    stack->setPadding(platform::Padding::all(10));
    window->setContentView(stack);
    window->orderFront();

    std::vector<Rect> reports;
    // Replaces both arranged views with new ones, as a rebuild from changed state would. The
    // button's frame is reported relative to the stack, so its y tells how much room the label
    // above it took.
    const auto build = [&](const std::string& text) {
        auto label = ui().makeLabel(text);
        auto button = ui().makeButton("Done");
        button->setFrameReport(stack, [&reports](const Rect& frame) { reports.push_back(frame); });
        stack->setArrangedSubviews({label, button});
        return label;
    };
    const std::string longText = "A label that needs more than one line in a narrow window";
    auto label = build(longText);
    env.runUntilIdle();

    // 180 is the window's width of 200 less 10 of padding on each side. The text must need more
    // than one line there, or the test would not cover wrapping.
    const auto lines = TextMetrics::wrap(longText, platform::Font::body(), 180);
    ASSERT_GT(lines.size(), 1u);
    const double lineHeight = TextMetrics::lineHeight(platform::Font::body());
    const double labelHeight = lineHeight * static_cast<double>(lines.size());
    EXPECT_EQ(label->frame().height, labelHeight);
    EXPECT_EQ(label->frame().y, 10) << "stacks are flipped: the first view is at the top";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back().y, 10 + labelHeight + 6);
    EXPECT_EQ(reports.back().height, 22) << "a regular push button";

    build("Short");
    env.runUntilIdle();
    ASSERT_EQ(reports.size(), 2u) << "the rebuilt tree reports its new frame";
    EXPECT_EQ(reports.back().y, 10 + lineHeight + 6);
    // Another idle run without a change guards against layout passes that report the same frame
    // again.
    env.runUntilIdle();
    EXPECT_EQ(reports.size(), 2u) << "nothing changed, nothing reported";
}

// Sizes are measured once and kept until something in the subtree changes: a change deep in
// the tree must reach every stack around it, and a change beside it none.
TEST_F(StackViewTest, AChangeDeepInTheTreeReachesEveryStackAroundIt) {
    auto window =
        ui().makeWindow(Rect(100, 100, 400, 300), platform::windowStyle::titled,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    // The nesting is outer, row, inner, label, with the button below the row. Without spacing or
    // padding in the outer stack, the button's y equals the row's height and so shows whether a
    // change far down was measured again.
    auto outer = ui().makeStackView(Orientation::vertical);
    outer->setAlignment(Alignment::leading);
    outer->setSpacing(0);
    auto row = ui().makeStackView(Orientation::horizontal);
    auto inner = ui().makeStackView(Orientation::vertical);
    inner->setAlignment(Alignment::leading);
    inner->setSpacing(0);
    auto label = ui().makeLabel("Short");
    auto hidden = ui().makeLabel("Shown later");
    hidden->setHidden(true);
    auto below = ui().makeButton("Below");
    inner->setArrangedSubviews({label, hidden});
    row->setArrangedSubviews({inner});
    outer->setArrangedSubviews({row, below});
    window->setContentView(outer);
    window->orderFront();
    env.runUntilIdle();
    window->contentView()->layoutSubtreeIfNeeded();
    // The hidden label takes no room yet, so this is the height of the short label alone.
    const double first = below->frame().y;
    ASSERT_GT(first, 0);

    // The longer text must still fit on one line, as the later checks add to the height measured
    // with the short one.
    label->setText("A much longer text than before");
    window->contentView()->layoutSubtreeIfNeeded();
    EXPECT_GE(row->frame().width,
              TextMetrics::width("A much longer text than before", platform::Font::body()))
        << "the row measured the label's new text";

    hidden->setHidden(false);
    window->contentView()->layoutSubtreeIfNeeded();
    const double shown = hidden->frame().height;
    ASSERT_GT(shown, 0);
    EXPECT_EQ(below->frame().y, first + shown) << "the outer stack measured the shown label";

    // Two labels are visible by now, so the spacing adds exactly one gap of 10.
    inner->setSpacing(10);
    window->contentView()->layoutSubtreeIfNeeded();
    EXPECT_EQ(below->frame().y, first + shown + 10) << "a stack's own setting counts too";
}

}  // namespace
}  // namespace quorvane::sim::test
