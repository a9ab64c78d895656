#pragma once

// The platform's Accessibility interface: reading and driving other applications' user
// interface through their element trees.
//
// Elements are cheap handles that may be copied and compared from any thread; two handles are
// equal when they denote the same interface object, however they were obtained. Every request
// goes to the process that owns the element and blocks the calling thread until it answers or
// the element's messaging timeout runs out (`AXError::cannotComplete`). Thread-safe: the menu
// bar reader calls in from several background threads at once.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/Geometry.h"

namespace quorvane::platform {

// The platform's result codes.
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204,  // the other application did not answer in time
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
    parameterizedAttributeUnsupported = -25213,
    notEnoughPrecision = -25214,
};

constexpr std::int32_t rawValue(AXError error) {
    return static_cast<std::int32_t>(error);
}

// A handle on one element of some application's interface (or the system-wide element).
// Copies share the handle, including its messaging timeout, as retained references do.
class AXElement {
  public:
    // What a provider puts behind a handle.
    class Reference {
      public:
        virtual ~Reference() = default;
        virtual bool equals(const Reference& other) const = 0;
        virtual std::size_t hash() const = 0;
    };

    AXElement() = default;
    explicit AXElement(std::shared_ptr<Reference> reference) : reference_(std::move(reference)) {}

    bool isNull() const { return !reference_; }
    explicit operator bool() const { return !isNull(); }
    const std::shared_ptr<Reference>& reference() const { return reference_; }

    friend bool operator==(const AXElement& a, const AXElement& b) {
        if (!a.reference_ || !b.reference_) {
            return !a.reference_ && !b.reference_;
        }
        return a.reference_ == b.reference_ || a.reference_->equals(*b.reference_);
    }

  private:
    std::shared_ptr<Reference> reference_;
};

struct AXElementHash {
    std::size_t operator()(const AXElement& element) const {
        return element.reference() ? element.reference()->hash() : 0;
    }
};

// A value of a kind callers do not interpret (a range, a URL, an error value...).
struct AXOpaqueValue {
    std::string typeName;
    friend bool operator==(const AXOpaqueValue&, const AXOpaqueValue&) = default;
};

// An attribute value: an element, a list of elements, a text, a number, a Boolean, a point or a
// size (global coordinates, top-left origin), or something else.
using AXValue = std::variant<AXElement, std::vector<AXElement>, std::string, double, bool, Point,
                             Size, AXOpaqueValue>;

template <class T>
const T* valueAs(const AXValue& value) {
    return std::get_if<T>(&value);
}

// The answer to one request: a value, or the code it failed with.
using AXResult = std::expected<AXValue, AXError>;

namespace ax {

// Attributes.
inline constexpr std::string_view extrasMenuBar = "AXExtrasMenuBar";
inline constexpr std::string_view menuBar = "AXMenuBar";
inline constexpr std::string_view children = "AXChildren";
inline constexpr std::string_view role = "AXRole";
inline constexpr std::string_view subrole = "AXSubrole";
inline constexpr std::string_view parent = "AXParent";
inline constexpr std::string_view identifier = "AXIdentifier";
inline constexpr std::string_view position = "AXPosition";
inline constexpr std::string_view size = "AXSize";
inline constexpr std::string_view title = "AXTitle";
inline constexpr std::string_view description = "AXDescription";
inline constexpr std::string_view help = "AXHelp";
inline constexpr std::string_view enabled = "AXEnabled";
inline constexpr std::string_view value = "AXValue";
inline constexpr std::string_view windows = "AXWindows";
inline constexpr std::string_view titleUIElement = "AXTitleUIElement";
inline constexpr std::string_view servesAsTitleForUIElements = "AXServesAsTitleForUIElements";
inline constexpr std::string_view menuItemMarkChar = "AXMenuItemMarkChar";

// Roles.
inline constexpr std::string_view applicationRole = "AXApplication";
inline constexpr std::string_view systemWideRole = "AXSystemWide";
inline constexpr std::string_view menuBarRole = "AXMenuBar";
inline constexpr std::string_view menuBarItemRole = "AXMenuBarItem";
inline constexpr std::string_view menuRole = "AXMenu";
inline constexpr std::string_view menuItemRole = "AXMenuItem";
inline constexpr std::string_view windowRole = "AXWindow";
inline constexpr std::string_view scrollAreaRole = "AXScrollArea";
inline constexpr std::string_view headingRole = "AXHeading";
inline constexpr std::string_view groupRole = "AXGroup";
inline constexpr std::string_view staticTextRole = "AXStaticText";
inline constexpr std::string_view imageRole = "AXImage";
inline constexpr std::string_view buttonRole = "AXButton";
inline constexpr std::string_view checkBoxRole = "AXCheckBox";
inline constexpr std::string_view switchRole = "AXSwitch";

// Actions.
inline constexpr std::string_view press = "AXPress";

}  // namespace ax

class Accessibility {
  public:
    virtual ~Accessibility() = default;

    // Whether the user has granted this process Accessibility access.
    virtual bool isProcessTrusted() = 0;
    // The same, and with `prompt` the system shows its access prompt when access is missing.
    virtual bool isProcessTrustedWithOptions(bool prompt) = 0;

    virtual AXElement createApplication(std::int32_t processIdentifier) = 0;
    // The element used for hit tests; setting its messaging timeout sets the timeout of every
    // element that has none of its own.
    virtual AXElement createSystemWide() = 0;

    // Every later request to `element` (through this handle and its copies) gives up after
    // `seconds`; 0 goes back to the global timeout.
    virtual AXError setMessagingTimeout(const AXElement& element, float seconds) = 0;

    virtual AXResult copyAttributeValue(const AXElement& element, std::string_view attribute) = 0;
    // Without options: one answer per name, in the order asked; a value that cannot be read
    // stands as its error in the list. The request as a whole may fail too.
    virtual std::expected<std::vector<AXResult>, AXError> copyMultipleAttributeValues(
        const AXElement& element, std::span<const std::string_view> attributes) = 0;
    // The element under a global point (top-left origin). Asked of the system-wide element it
    // answers for the whole screen; asked of an application element, within that application.
    virtual std::expected<AXElement, AXError> copyElementAtPosition(const AXElement& element,
                                                                    float x, float y) = 0;
    virtual std::expected<std::vector<std::string>, AXError> copyActionNames(
        const AXElement& element) = 0;
    virtual AXError performAction(const AXElement& element, std::string_view action) = 0;
};

}  // namespace quorvane::platform
