#pragma once

// The simulated keyboard (ANSI layout): the keys the user can name, with their virtual key
// codes and the text they type, and key combinations written as the user writes them:
// "escape", "return", "a", "command+q", "shift+command+tab".

#include <optional>
#include <string_view>

#include "platform/InputEvents.h"
#include "sim/input/ApplicationPort.h"

namespace quorvane::sim {

class Keyboard {
  public:
    struct Combination {
        KeyStroke key;
        platform::EventFlags flags = 0;
    };

    // The key with that name (a letter, a digit, or "escape", "return", "tab", "space",
    // "delete", "left", "right", "down", "up"); none for a name it does not know.
    static std::optional<KeyStroke> key(std::string_view name);
    // Modifier names ("command", "shift", "option", "control") joined to a key by "+", in any
    // order, each at most once; none when a part is unknown, repeated, or the key is missing.
    // A capital letter ("A", "command+Q") is its letter's key with shift; a letter with shift
    // types its capital.
    static std::optional<Combination> combination(std::string_view text);
};

}  // namespace quorvane::sim
