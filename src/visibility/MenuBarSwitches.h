#pragma once

// The "Allow in the Menu Bar" switches of one Settings instance, found through Accessibility:
// in a scroll area, the group that follows a heading with one of the known heading texts holds
// pairs of a static text (the application's label) and its switch. The walk is bounded (depth
// 24, 3500 elements, 4 seconds) and gives up with `structure` rather than guess: no pair, two
// pairs, a switch without its own title before it.
//
// A label that names more than one switch is left out of the rows and kept among the ambiguous
// labels, so that nothing is ever pressed for it. What was found is kept and reused as long as
// the heading and the group still stand where they stood with the same children.
//
// Loop thread. Every Accessibility call goes to Settings and may block for its messaging timeout.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "platform/Accessibility.h"

namespace quorvane {

class MenuBarSwitches {
  public:
    struct Row {
        platform::AXElement title;
        platform::AXElement control;
    };

    static constexpr int depthLimit = 24;
    static constexpr int elementLimit = 3500;
    static constexpr Duration timeLimit = seconds(4);
    static constexpr float messagingTimeout = 0.1f;

    MenuBarSwitches(platform::Accessibility& accessibility, Clock& clock,
                    std::set<std::string, std::less<>> headings);

    // Walks the instance's windows afresh. Throws BackendError `structure`.
    void refreshRows(std::int32_t pid);
    // Keeps what was found when it still stands, else refreshes.
    void ensureRows(std::int32_t pid);
    // The row of a label, checked against the pane (one refresh when it does not match).
    // Throws BackendError `ambiguous`, `missing` or `structure`.
    Row currentRow(std::int32_t pid, const std::string& label);
    Row row(const std::string& label) const;

    // The switch's state. Throws BackendError `unreadable`.
    bool read(const platform::AXElement& control);
    // Whether the control's enabled attribute says it takes presses.
    bool isEnabled(const platform::AXElement& control);

    // Forgets the rows (and the ambiguous labels), or everything.
    void forgetRows();
    void forget();

    const std::map<std::string, Row, std::less<>>& rows() const { return rows_; }
    const std::set<std::string>& ambiguousLabels() const { return ambiguousLabels_; }
    const std::set<std::string, std::less<>>& headings() const { return headings_; }

    // The element's text: the first of its value, title and description that is text with
    // something besides white space, trimmed; "" otherwise.
    std::string text(const platform::AXElement& element);

  private:
    struct Walk {
        int budget = elementLimit;
        TimePoint deadline;
        std::vector<std::pair<platform::AXElement, platform::AXElement>> candidates;
    };

    void visit(Walk& walk, const platform::AXElement& element, int depth);
    bool isTitle(const platform::AXElement& title, const platform::AXElement& control);
    void readRows(const platform::AXElement& heading, const platform::AXElement& group);
    std::vector<platform::AXElement> elements(const platform::AXElement& element,
                                              std::string_view attribute);
    std::string string(const platform::AXElement& element, std::string_view attribute);
    bool stillStands();

    platform::Accessibility& accessibility_;
    Clock& clock_;
    std::set<std::string, std::less<>> headings_;
    std::map<std::string, Row, std::less<>> rows_;
    std::optional<platform::AXElement> section_;
    std::optional<platform::AXElement> heading_;
    std::vector<platform::AXElement> sectionChildren_;
    std::set<std::string> ambiguousLabels_;
};

}  // namespace quorvane
