/*
 * Reads key combinations written as text, such as "command+w", and checks the key code, the
 * characters typed and the modifier flags that come out. Each text is one case of a single
 * parameterised test, and text that cannot be read must give no combination at all.
 */
#include <gtest/gtest.h>

#include "sim/input/Keyboard.h"

namespace quorvane::sim::test {
namespace {

namespace flags = platform::eventFlags;

struct KeyCase {
    std::string text;
    // Empty when the text must be refused. Zero could not mark that, because it is the code of the
    // "A" key.
    std::optional<std::uint16_t> code;
    std::string characters;
    platform::EventFlags flags;
};

class KeyboardTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardTest, ReadsKeyCombinations) {
    const KeyCase& c = GetParam();
    const auto combination = Keyboard::combination(c.text);
    // Stops on a mismatch either way, so the code is read below only when one is expected.
    ASSERT_EQ(combination.has_value(), c.code.has_value()) << c.text;
    if (combination) {
        EXPECT_EQ(combination->key.keyCode, *c.code);
        EXPECT_EQ(combination->key.characters, c.characters);
        EXPECT_EQ(combination->flags, c.flags);
    }
}

// The refused texts show the rules: no part may be empty, names are lower case, a modifier may
// appear once and must be known, and a single key comes last.
INSTANTIATE_TEST_SUITE_P(
    Texts, KeyboardTest,
    ::testing::Values(KeyCase{"escape", 53, "\x1b", 0}, KeyCase{"return", 36, "\r", 0},
                      KeyCase{"q", 12, "q", 0}, KeyCase{"0", 29, "0", 0},
                      KeyCase{"up", 126, "\xef\x9c\x80", 0},
                      KeyCase{"command+w", 13, "w", flags::command},
                      KeyCase{"option+shift+tab", 48, "\t", flags::option | flags::shift},
                      KeyCase{"control+command+space", 49, " ", flags::control | flags::command},
                      KeyCase{"", std::nullopt, "", 0}, KeyCase{"command+", std::nullopt, "", 0},
                      KeyCase{"+q", std::nullopt, "", 0}, KeyCase{"Escape", std::nullopt, "", 0},
                      KeyCase{"shift+shift+a", std::nullopt, "", 0},
                      KeyCase{"hyper+a", std::nullopt, "", 0},
                      KeyCase{"command+q+w", std::nullopt, "", 0}));

// A capital is its letter with shift, and a letter typed with shift is its capital.
INSTANTIATE_TEST_SUITE_P(
    Capitals, KeyboardTest,
    ::testing::Values(KeyCase{"A", 0, "A", flags::shift},
                      KeyCase{"command+Q", 12, "Q", flags::command | flags::shift},
                      KeyCase{"shift+z", 6, "Z", flags::shift},
                      KeyCase{"shift+Z", 6, "Z", flags::shift},
                      KeyCase{"shift+1", 18, "1", flags::shift}, KeyCase{"AB", std::nullopt, "", 0},
                      KeyCase{"\xc3\x84", std::nullopt, "", 0}));

}  // namespace
}  // namespace quorvane::sim::test
