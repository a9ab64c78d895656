#include <gtest/gtest.h>

#include "sim/script/ScriptReader.h"

namespace quorvane::sim::test {
namespace {

using Kind = ScriptAction::Kind;

// One action as a line of text, to compare whole actions at once.
std::string describe(const ScriptAction& action) {
    const auto named = [](const UserTarget& target) {
        return target.point ? "(" + std::to_string(static_cast<int>(target.point->x)) + "," +
                                  std::to_string(static_cast<int>(target.point->y)) + ")"
                            : "<" + target.name + ">";
    };
    std::string text = std::to_string(static_cast<int>(action.kind));
    switch (action.kind) {
        case Kind::click:
        case Kind::rightClick:
        case Kind::commandClick:
            return text + " " + named(action.target);
        case Kind::drag:
        case Kind::commandDrag:
            return text + " " + named(action.target) + " " + named(action.to) + " " +
                   std::to_string(action.steps);
        case Kind::key:
            return text + " " + std::to_string(action.key.key.keyCode) + " " +
                   std::to_string(action.key.flags);
        case Kind::choose:
        case Kind::answer:
            for (const std::string& title : action.titles) {
                text += " <" + title + ">";
            }
            return text;
        case Kind::wait:
            return text + " " + std::to_string(action.duration.count());
        case Kind::print:
        case Kind::screenshot:
            return text;
    }
    return text;
}

std::string described(Kind kind, std::string rest = {}) {
    return std::to_string(static_cast<int>(kind)) + (rest.empty() ? "" : " " + rest);
}

struct LineCase {
    std::string name;
    std::string line;
    std::string expected;
};

class ScriptLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLineTest, ReadsTheAction) {
    const auto action = ScriptReader::read(GetParam().line);
    ASSERT_TRUE(action);
    EXPECT_EQ(describe(*action), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptLineTest,
    ::testing::Values(
        LineCase{"clickByName", "click Quorvane.toggle",
                 described(Kind::click, "<Quorvane.toggle>")},
        LineCase{"quotedNameWithSpaces", "  click \"Docker Desktop\"  ",
                 described(Kind::click, "<Docker Desktop>")},
        LineCase{"escapesInQuotes", R"(click "say \"hi\" \\ there")",
                 described(Kind::click, R"(<say "hi" \ there>)")},
        LineCase{"point", "right-click 1500,12", described(Kind::rightClick, "(1500,12)")},
        LineCase{"quotedCommaIsAName", "command-click \"1,2\"",
                 described(Kind::commandClick, "<1,2>")},
        LineCase{"drag", "drag Dropbox to 100.5,12", described(Kind::drag, "<Dropbox> (100,12) 8")},
        LineCase{"dragInSteps", "command-drag 10,12 to \"Wi-Fi\" in 20 steps",
                 described(Kind::commandDrag, "(10,12) <Wi-Fi> 20")},
        LineCase{"key", "key escape", described(Kind::key, "53 0")},
        LineCase{"capitalKey", "key A", described(Kind::key, "0 " + std::to_string(0x20000))},
        LineCase{"keyWithModifiers", "key shift+command+q",
                 described(Kind::key, "12 " + std::to_string(0x120000))},
        LineCase{"choose", "choose Troubleshoot > \"Reset to factory defaults\"",
                 described(Kind::choose, "<Troubleshoot> <Reset to factory defaults>")},
        LineCase{"chooseAQuotedArrow", "choose \">\"", described(Kind::choose, "<>>")},
        LineCase{"answer", "answer \"Don't Quit\"", described(Kind::answer, "<Don't Quit>")},
        LineCase{"waitSeconds", "wait 1.5s", described(Kind::wait, "1500000000")},
        LineCase{"waitMilliseconds", "wait 250ms", described(Kind::wait, "250000000")},
        LineCase{"print", "print", described(Kind::print)},
        LineCase{"screenshot", "screenshot\t", described(Kind::screenshot)}),
    [](const ::testing::TestParamInfo<LineCase>& tested) { return tested.param.name; });

TEST(ScriptReaderTest, BlankLinesAndCommentsAreNoActions) {
    for (const std::string line : {"", "   ", "\t\r", "# a comment", "   # indented"}) {
        EXPECT_FALSE(ScriptReader::read(line)) << "\"" << line << "\"";
    }
}

class BadScriptLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(BadScriptLineTest, SaysWhatIsWrong) {
    try {
        ScriptReader::read(GetParam().line);
        ADD_FAILURE() << "read " << GetParam().line;
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.what(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptLineTest,
    ::testing::Values(
        LineCase{"unknownAction", "clik Wi-Fi",
                 "unknown action \"clik\" (the actions: click, right-click, command-click, drag, "
                 "command-drag, key, choose, answer, wait, print, screenshot)"},
        // What the line gave is quoted short and printable.
        LineCase{"longActionThatIsNoUtf8", "\xff" + std::string(200, 'x') + " Wi-Fi",
                 "unknown action \"\\xff" + std::string(79, 'x') +
                     "\"\u2026 (the actions: click, right-click, command-click, drag, "
                     "command-drag, key, choose, answer, wait, print, screenshot)"},
        LineCase{"quotedAction", "\"click\" Wi-Fi",
                 "unknown action \"click\" (the actions: click, right-click, command-click, drag, "
                 "command-drag, key, choose, answer, wait, print, screenshot)"},
        LineCase{"clickWithoutTarget", "click",
                 "write: click TARGET (in quotes when it has spaces)"},
        LineCase{"clickTwoTargets", "click Docker Desktop",
                 "write: click TARGET (in quotes when it has spaces)"},
        LineCase{"unclosedQuote", "click \"Docker", "a quote is not closed"},
        LineCase{"quoteInsideAWord", "click Dock\"er\"", "a quote must start a word"},
        LineCase{"wordAfterQuote", "click \"Docker\"Desktop",
                 "a closing quote must be followed by a space"},
        LineCase{"strayBackslash", R"(click "a\b")",
                 "inside quotes a backslash goes only before \" or \\"},
        LineCase{"emptyName", "click \"\"", "an empty name names nothing"},
        LineCase{"badPoint", "click 12,x",
                 "\"12,x\" is no point (write X,Y, or put a name in quotes)"},
        LineCase{"infinitePoint", "click inf,3",
                 "\"inf,3\" is no point (write X,Y, or put a name in quotes)"},
        LineCase{"dragWithoutTo", "drag a b", "write: drag FROM to TO [in N steps]"},
        LineCase{"dragBadSteps", "drag a to b in 0 steps",
                 "the steps of a drag are a whole number from 1 to 1000"},
        LineCase{"dragFractionalSteps", "drag a to b in 2.5 steps",
                 "the steps of a drag are a whole number from 1 to 1000"},
        LineCase{"dragTooManySteps", "drag a to b in 1001 steps",
                 "the steps of a drag are a whole number from 1 to 1000"},
        LineCase{"dragMisspelt", "drag a to b in 3 step", "write: drag FROM to TO [in N steps]"},
        LineCase{"unknownKey", "key command+esc",
                 "unknown key \"command+esc\" (keys: a letter or digit, escape, return, enter, "
                 "tab, space, delete, left, right, up, down; modifiers command, shift, option, "
                 "control joined with +)"},
        LineCase{"repeatedModifier", "key command+command+q",
                 "unknown key \"command+command+q\" (keys: a letter or digit, escape, return, "
                 "enter, tab, space, delete, left, right, up, down; modifiers command, shift, "
                 "option, control joined with +)"},
        LineCase{"chooseNothing", "choose", "write: choose TITLE [> TITLE ...] (submenus first)"},
        LineCase{"chooseWithoutArrow", "choose More Deep",
                 "write: choose TITLE [> TITLE ...] (submenus first)"},
        LineCase{"chooseTrailingArrow", "choose More >",
                 "write: choose TITLE [> TITLE ...] (submenus first)"},
        LineCase{"waitWithoutUnit", "wait 2", "write: wait DURATION (such as 2s or 500ms)"},
        LineCase{"waitNegative", "wait -1s", "a wait lasts from 0s to 86400s"},
        LineCase{"waitTooLong", "wait 86401s", "a wait lasts from 0s to 86400s"},
        LineCase{"printWithArgument", "print now", "print takes nothing after it"}),
    [](const ::testing::TestParamInfo<LineCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace quorvane::sim::test
