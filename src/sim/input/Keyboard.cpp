/*
 * Looks up keys by name in a fixed table and builds combinations on top of that lookup. A
 * combination is read from the left: each part before a plus sign must be a modifier, and what
 * remains after the last one is the key. Shift and capitals are then made to agree, so "shift+a"
 * and "A" give the same result. Text that does not fit yields none, never a partial combination.
 */
#include "sim/input/Keyboard.h"

#include <string>

#include "base/Text.h"

namespace quorvane::sim {
namespace {

struct NamedKey {
    std::string_view name;
    std::uint16_t code;
    std::string_view characters;
};

// Letters and digits type themselves; the others type what the platform reports for them
// (the arrows as their function-key characters).
constexpr NamedKey keys[] = {
    {"a", 0, "a"},
    {"s", 1, "s"},
    {"d", 2, "d"},
    {"f", 3, "f"},
    {"h", 4, "h"},
    {"g", 5, "g"},
    {"z", 6, "z"},
    {"x", 7, "x"},
    {"c", 8, "c"},
    {"v", 9, "v"},
    {"b", 11, "b"},
    {"q", 12, "q"},
    {"w", 13, "w"},
    {"e", 14, "e"},
    {"r", 15, "r"},
    {"y", 16, "y"},
    {"t", 17, "t"},
    {"1", 18, "1"},
    {"2", 19, "2"},
    {"3", 20, "3"},
    {"4", 21, "4"},
    {"6", 22, "6"},
    {"5", 23, "5"},
    {"9", 25, "9"},
    {"7", 26, "7"},
    {"8", 28, "8"},
    {"0", 29, "0"},
    {"o", 31, "o"},
    {"u", 32, "u"},
    {"i", 34, "i"},
    {"p", 35, "p"},
    {"return", 36, "\r"},
    {"l", 37, "l"},
    {"j", 38, "j"},
    {"k", 40, "k"},
    {"n", 45, "n"},
    {"m", 46, "m"},
    {"tab", 48, "\t"},
    {"space", 49, " "},
    {"delete", 51, "\x7f"},
    {"escape", 53, "\x1b"},
    {"left", 123, "\xef\x9c\x82"},
    {"right", 124, "\xef\x9c\x83"},
    {"down", 125, "\xef\x9c\x81"},
    {"up", 126, "\xef\x9c\x80"},
    {"enter", 76, "\x03"},
};

struct Modifier {
    std::string_view name;
    platform::EventFlags flag;
};

constexpr Modifier modifiers[] = {
    {"command", platform::eventFlags::command},
    {"shift", platform::eventFlags::shift},
    {"option", platform::eventFlags::option},
    {"control", platform::eventFlags::control},
};

bool isCapitalLetter(std::string_view name) {
    return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
}

// Looks at what the key types, not at its name: "return" types a single character too, but one
// outside a to z.
bool isLetter(const KeyStroke& key) {
    return key.characters.size() == 1 && key.characters[0] >= 'a' && key.characters[0] <= 'z';
}

}  // namespace

// The match is exact and case-sensitive, so "A" is unknown here; combination() lowers a capital
// before it asks.
std::optional<KeyStroke> Keyboard::key(std::string_view name) {
    for (const NamedKey& key : keys) {
        if (key.name == name) {
            return KeyStroke{key.code, std::string(key.characters)};
        }
    }
    return std::nullopt;
}

std::optional<Keyboard::Combination> Keyboard::combination(std::string_view text) {
    Combination combination;
    while (true) {
        const auto plus = text.find('+');
        if (plus == std::string_view::npos) {
            break;
        }
        const std::string_view part = text.substr(0, plus);
        text.remove_prefix(plus + 1);
        bool known = false;
        for (const Modifier& modifier : modifiers) {
            // A repeated modifier fails the flag test, so `known` stays false and "shift+shift+a"
            // is refused like an unknown name. An empty part, as in "+a", matches no modifier
            // either.
            if (modifier.name == part && !(combination.flags & modifier.flag)) {
                combination.flags |= modifier.flag;
                known = true;
            }
        }
        if (!known) {
            return std::nullopt;
        }
    }
    // A capital letter is its key with shift, as the user types it.
    const bool capital = isCapitalLetter(text);
    // For "command+Q" the rest is "Q": it is looked up as "q" (code 12), gains shift below and
    // ends up typing "Q". After "command+" the rest is empty and no key matches. The call is
    // qualified because the local `key` hides the method.
    const auto key = Keyboard::key(capital ? text::lowercased(text) : std::string(text));
    if (!key) {
        return std::nullopt;
    }
    combination.key = *key;
    if (capital) {
        combination.flags |= platform::eventFlags::shift;
    }
    // A letter typed with shift is its capital.
    if (isLetter(combination.key) && (combination.flags & platform::eventFlags::shift)) {
        combination.key.characters[0] =
            static_cast<char>(combination.key.characters[0] - 'a' + 'A');
    }
    return combination;
}

}  // namespace quorvane::sim
