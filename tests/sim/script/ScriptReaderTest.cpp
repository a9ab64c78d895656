/*
 * Checks how ScriptReader turns one line of a script into an action, into nothing, or into an
 * error. Good and bad lines sit in two tables, each run by its own parameterised test. For a good
 * line the action is written back as text by describe() and compared with the text that
 * described() builds for the case; for a bad line the message of the ScriptError is compared word
 * for word. A comparison sees only the fields that describe() writes for a kind, so a new field or
 * kind has to be written there before a case can check it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "sim/script/ScriptReader.h"

namespace quorvane::sim::test {
namespace {

using Kind = ScriptAction::Kind;

// One action as a line of text, to compare whole actions at once.
std::string describe(const ScriptAction& action) {
    // A stream drops trailing zeros, so 100.5 reads back as "100.5" and 12 as "12", where
    // std::to_string would give "100.500000". It keeps six significant digits by default, which is
    // enough for the coordinates and distances in the cases.
    const auto number = [](double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    };
    // Writes a target in a fixed order: the name in angle brackets, the edge, the offset, the
    // scope. The brackets show where a name begins and ends, so the name "1,2" becomes "<1,2>" and
    // cannot be mistaken for the point "(1,2)".
    const auto named = [&number](const UserTarget& target) {
        // A point is a whole target by itself. Names, edges, offsets and scopes belong to named
        // targets only, and the bad lines further down check that the reader refuses to mix them
        // with a point.
        if (target.point) {
            return "(" + number(target.point->x) + "," + number(target.point->y) + ")";
        }
        // Indexed by the number of the anchor, so the order here must follow the enumerators: no
        // edge first, then left, right, top and bottom. An enumerator added or moved there needs
        // the same change here, or the index picks the wrong word or runs past the end.
        static const char* const anchors[] = {"", "@left", "@right", "@top", "@bottom"};
        std::string text = "<" + target.name + ">" + anchors[static_cast<int>(target.anchor)];
        // An offset of zero is left out, so cases without an offset can expect the bare name. The
        // plus is only a separator and the sign stays with the number: "-4,0" after a name is
        // written as "+(-4,0)".
        if (target.offset != Point{}) {
            text += "+(" + number(target.offset.x) + "," + number(target.offset.y) + ")";
        }
        if (target.scope) {
            text += " in <" + *target.scope + ">";
        }
        return text;
    };
    // The steps are always written, also when the line gives none: "drag Dropbox to 100.5,12" ends
    // in 8, the reader's default. The time is written only when the line gives one, which keeps
    // "over 0s" ("8 over 0") apart from no time at all ("8").
    const auto travel = [&action] {
        std::string text = std::to_string(action.steps);
        if (action.travelTime) {
            // The count is in nanoseconds, so 0.5s is written as 500000000 and 250ms as 250000000.
            text += " over " + std::to_string(action.travelTime->count());
        }
        return text;
    };
    // The number of the kind comes first, so two kinds with equal data, such as a click and a
    // press on the same name, still give different texts.
    std::string text = std::to_string(static_cast<int>(action.kind));
    switch (action.kind) {
        case Kind::click:
        case Kind::rightClick:
        case Kind::commandClick:
        case Kind::press:
            return text + " " + named(action.target);
        case Kind::move:
            return text + " " + named(action.target) + " " + travel();
        // A drag has two targets, and either may carry its own edge, offset and scope. They are
        // written in the order from, to, so swapped ends would show up.
        case Kind::drag:
        case Kind::commandDrag:
            return text + " " + named(action.target) + " " + named(action.to) + " " + travel();
        case Kind::scroll:
            return text + " " + named(action.target) + " by " + number(action.distance);
        // The key code and the modifier flags, both in decimal. "key A" gives code 0 with the flag
        // 0x20000, written "0 131072": the capital letter alone brings in shift. "shift+command+q"
        // gives code 12 with 0x100000 and 0x20000 joined, written "12 1179648".
        case Kind::key:
            return text + " " + std::to_string(action.key.key.keyCode) + " " +
                   std::to_string(action.key.flags);
        case Kind::choose:
        case Kind::answer:
            // Each title gets its own brackets, so the path Troubleshoot, then "Reset to factory
            // defaults" is two entries, and a quoted arrow is a title, written "<>>", and not a
            // separator.
            for (const std::string& title : action.titles) {
                text += " <" + title + ">";
            }
            return text;
        // In nanoseconds, like the travel time: 1.5s is 1500000000.
        case Kind::wait:
            return text + " " + std::to_string(action.duration.count());
        case Kind::chooseFile:
        case Kind::activate:
            return text + " <" + action.name + ">";
        // The service is written as the number of its enumerator, and the cases spell these
        // numbers out: accessibility is 0 and event-access is 1. Reordering that enumeration would
        // break the two grant cases.
        case Kind::grant:
            return text + " " + std::to_string(static_cast<int>(action.service));
        // These kinds carry no data, so the number says everything. They are listed one by one,
        // without a default, so that a compiler that warns about unhandled enumerators points here
        // when a kind is added.
        case Kind::print:
        case Kind::screenshot:
        case Kind::release:
        case Kind::windowScreenshot:
        case Kind::cancelPanel:
        case Kind::reopen:
        case Kind::approveLogin:
        case Kind::checkUpdates:
        case Kind::installUpdate:
        case Kind::dismissUpdate:
        case Kind::quit:
        case Kind::crash:
        case Kind::positions:
            return text;
    }
    // Reached only when the kind holds a value that matches none of the labels above. It gives the
    // function a result on that path too.
    return text;
}

// Builds the expected text with the kind's number taken from the enumeration, so the cases need no
// change when kinds are reordered. The rest must follow the format of describe() exactly. Without
// a rest there is no trailing space: described(Kind::quit) is the bare number.
std::string described(Kind kind, std::string rest = {}) {
    return std::to_string(static_cast<int>(kind)) + (rest.empty() ? "" : " " + rest);
}

// One row of either table. For a good line, expected is the described action; for a bad one it is
// the full error message.
struct LineCase {
    std::string name;
    std::string line;
    std::string expected;
    // GoogleTest finds this friend through the argument's type and uses it to show the parameter.
    // A failure then shows the short name of the case instead of the raw bytes of the struct.
    friend void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }
};

// An empty fixture that gives the good lines a suite of their own. An instantiation feeds every
// TEST_P of its suite, so good and bad lines cannot share one.
class ScriptLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLineTest, ReadsTheAction) {
    const auto action = ScriptReader::read(GetParam().line);
    // Stops here when the reader found no action, since the next line dereferences the result. A
    // ScriptError is not caught in this test, so GoogleTest reports it as a failure of the case.
    ASSERT_TRUE(action);
    EXPECT_EQ(describe(*action), GetParam().expected);
}

// Many cases come in near pairs that fix where the meaning of a word turns. "Wi-Fi" keeps its
// hyphen, while "Quorvane.zone.hidden-4,0" ends in the offset (-4,0), because numbers and a comma
// follow the sign; "C++" stays a name in the same way. "move A in 5 steps" has steps and no scope,
// while "move A in Quorvane.x in 5 steps" has both. In "click in in" and a quoted scope, the first
// "in" is the target. The case names become parts of test names, so they must be unique and made
// of letters and digits.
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
        LineCase{"drag", "drag Dropbox to 100.5,12",
                 described(Kind::drag, "<Dropbox> (100.5,12) 8")},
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
        LineCase{"screenshot", "screenshot\t", described(Kind::screenshot)},
        // Points and the names that look like them.
        LineCase{"negativePoint", "click -4,0", described(Kind::click, "(-4,0)")},
        LineCase{"pointWithANegativeY", "click 10,-5", described(Kind::click, "(10,-5)")},
        LineCase{"hyphenInAName", "click Wi-Fi", described(Kind::click, "<Wi-Fi>")},
        LineCase{"plusInAName", "click C++", described(Kind::click, "<C++>")},
        // Scopes, edges and offsets.
        LineCase{"scope", "click \"Wi-Fi\" in Quorvane.editor",
                 described(Kind::click, "<Wi-Fi> in <Quorvane.editor>")},
        LineCase{"quotedScope", "click in in \"Quorvane.a b\"",
                 described(Kind::click, "<in> in <Quorvane.a b>")},
        LineCase{"edgeOfAnUnquotedName", "click Wi-Fi@top", described(Kind::click, "<Wi-Fi>@top")},
        LineCase{"offsetOfAnUnquotedName", "press Quorvane.zone.hidden+10,0",
                 described(Kind::press, "<Quorvane.zone.hidden>+(10,0)")},
        LineCase{"minusStartsAnOffset", "press Quorvane.zone.hidden-4,0",
                 described(Kind::press, "<Quorvane.zone.hidden>+(-4,0)")},
        LineCase{"negativeOffset", "press \"Dropbox\"+-4,0.5",
                 described(Kind::press, "<Dropbox>+(-4,0.5)")},
        LineCase{"edgeAndOffset", "press \"Dropbox\"@right-2,-3",
                 described(Kind::press, "<Dropbox>@right+(-2,-3)")},
        LineCase{"dragInAScopeToAnEdge", "drag \"Wi-Fi\" in Quorvane.editor to \"Dropbox\"@left",
                 described(Kind::drag, "<Wi-Fi> in <Quorvane.editor> <Dropbox>@left 8")},
        LineCase{"dragOverADuration",
                 "drag \"Dropbox\"@left+0,5 to Quorvane.zone.hidden+10,0 in 4 steps over 0.5s",
                 described(Kind::drag,
                           "<Dropbox>@left+(0,5) <Quorvane.zone.hidden>+(10,0) 4 over 500000000")},
        LineCase{"commandDragOverADuration", "command-drag a to b over 0s",
                 described(Kind::commandDrag, "<a> <b> 8 over 0")},
        // The actions of a press held over time.
        LineCase{"press", "press Quorvane.pad", described(Kind::press, "<Quorvane.pad>")},
        LineCase{"moveInSteps", "move \"Dropbox\"@bottom in 3 steps",
                 described(Kind::move, "<Dropbox>@bottom 3")},
        LineCase{"moveOverADuration", "move 10,20 over 250ms",
                 described(Kind::move, "(10,20) 8 over 250000000")},
        LineCase{"stepsAreNoScope", "move A in 5 steps", described(Kind::move, "<A> 5")},
        LineCase{"moveInAScope", "move A in Quorvane.x in 5 steps over 1s",
                 described(Kind::move, "<A> in <Quorvane.x> 5 over 1000000000")},
        LineCase{"release", "release", described(Kind::release)},
        LineCase{"scroll", "scroll Quorvane.editor.list by 120",
                 described(Kind::scroll, "<Quorvane.editor.list> by 120")},
        LineCase{"scrollUpInAScope", "scroll \"Row 1\" in Quorvane.list by -40.5",
                 described(Kind::scroll, "<Row 1> in <Quorvane.list> by -40.5")},
        LineCase{"windowScreenshot", "screenshot window", described(Kind::windowScreenshot)},
        // What the user does around the application.
        LineCase{"chooseFile", "choose-file \"Library/My table.plist\"",
                 described(Kind::chooseFile, "<Library/My table.plist>")},
        LineCase{"cancelPanel", "cancel-panel", described(Kind::cancelPanel)},
        LineCase{"reopen", "reopen", described(Kind::reopen)},
        LineCase{"activate", "activate Finder", described(Kind::activate, "<Finder>")},
        LineCase{"activateQuoted", "activate \"System Settings\"",
                 described(Kind::activate, "<System Settings>")},
        LineCase{"grantAccessibility", "grant accessibility", described(Kind::grant, "0")},
        LineCase{"grantEventAccess", "grant event-access", described(Kind::grant, "1")},
        LineCase{"approveLogin", "approve-login", described(Kind::approveLogin)},
        LineCase{"quit", "quit", described(Kind::quit)},
        LineCase{"crash", "crash", described(Kind::crash)},
        // The software-update service.
        LineCase{"checkUpdates", "check-updates", described(Kind::checkUpdates)},
        LineCase{"installUpdate", "install-update", described(Kind::installUpdate)},
        LineCase{"dismissUpdate", "dismiss-update", described(Kind::dismissUpdate)},
        LineCase{"positions", "positions", described(Kind::positions)}),
    [](const ::testing::TestParamInfo<LineCase>& tested) { return tested.param.name; });

// A line without an action is no error: the reader returns an empty result and does not throw. An
// exception would fail this test as well.
TEST(ScriptReaderTest, BlankLinesAndCommentsAreNoActions) {
    // The carriage return in the third line stands for what is left at the end of a line from a
    // file with Windows line ends; it counts as blank. A comment may be indented.
    for (const std::string line : {"", "   ", "\t\r", "# a comment", "   # indented"}) {
        // The quotes in the message make a line of spaces or tabs visible when it fails.
        EXPECT_FALSE(ScriptReader::read(line)) << "\"" << line << "\"";
    }
}

// The suite of the lines that must be refused, with the same row type as the good ones but with
// expected holding a message.
class BadScriptLineTest : public ::testing::TestWithParam<LineCase> {};

// The list that the reader adds to its message about an unknown action. Three cases compare that
// message in full, so the words, their order and the commas must match the reader's list exactly,
// and an action added there must be added here at the same place.
const std::string actions =
    "the actions: click, right-click, command-click, press, move, release, drag, command-drag, "
    "scroll, key, choose, answer, choose-file, cancel-panel, reopen, activate, grant, "
    "approve-login, quit, check-updates, install-update, dismiss-update, wait, print, "
    "screenshot, positions, crash";

TEST_P(BadScriptLineTest, SaysWhatIsWrong) {
    // Caught by hand because the message matters as well as the type. An exception of another type
    // passes through this handler, and GoogleTest then fails the case.
    try {
        ScriptReader::read(GetParam().line);
        // Reached when the reader returned instead of throwing, whether with an action or with
        // nothing. Without this line an accepted bad line would pass unnoticed.
        ADD_FAILURE() << "read " << GetParam().line;
    } catch (const ScriptError& error) {
        // The expected side is a std::string, so this compares the characters and not the
        // addresses of two strings.
        EXPECT_EQ(error.what(), GetParam().expected);
    }
}

// Limits are checked on their wrong side: steps run from 1 to 1000, so 0, 2.5 and 1001 fail; a
// wait ends at 86400s, so 86401s fails; a drag ends at 60s, so 61s fails; a scroll ends at 100000
// points, so 100001 fails. A word quoted in a message is cut after 80 bytes: in
// longActionThatIsNoUtf8 the byte 0xff, shown as an escape of four characters, counts as one and
// leaves room for 79 of the 200 x's, and the ellipsis follows the closing quote.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptLineTest,
    ::testing::Values(
        LineCase{"unknownAction", "clik Wi-Fi", "unknown action \"clik\" (" + actions + ")"},
        // What the line gave is quoted short and printable.
        LineCase{"longActionThatIsNoUtf8", "\xff" + std::string(200, 'x') + " Wi-Fi",
                 "unknown action \"\\xff" + std::string(79, 'x') + "\"\u2026 (" + actions + ")"},
        LineCase{"quotedAction", "\"click\" Wi-Fi", "unknown action \"click\" (" + actions + ")"},
        LineCase{"clickWithoutTarget", "click",
                 "write: click TARGET [in SCOPE] (in quotes when it has spaces)"},
        LineCase{"clickTwoTargets", "click Docker Desktop",
                 "write: click TARGET [in SCOPE] (in quotes when it has spaces)"},
        LineCase{"unclosedQuote", "click \"Docker", "a quote is not closed"},
        LineCase{"quoteInsideAWord", "click Dock\"er\"", "a quote must start a word"},
        LineCase{"wordAfterQuote", "click \"Docker\"Desktop",
                 "a closing quote must be followed by a space, an edge (@left) or an offset "
                 "(+DX,DY)"},
        LineCase{"strayBackslash", R"(click "a\b")",
                 "inside quotes a backslash goes only before \" or \\"},
        LineCase{"emptyName", "click \"\"", "an empty name names nothing"},
        LineCase{"badPoint", "click 12,x",
                 "\"12,x\" is no point (write X,Y, or put a name in quotes)"},
        LineCase{"infinitePoint", "click inf,3",
                 "\"inf,3\" is no point (write X,Y, or put a name in quotes)"},
        LineCase{"dragWithoutTo", "drag a b",
                 "write: drag FROM to TO [in N steps] [over DURATION]"},
        LineCase{"dragBadSteps", "drag a to b in 0 steps",
                 "the steps of a drag are a whole number from 1 to 1000"},
        LineCase{"dragFractionalSteps", "drag a to b in 2.5 steps",
                 "the steps of a drag are a whole number from 1 to 1000"},
        LineCase{"dragTooManySteps", "drag a to b in 1001 steps",
                 "the steps of a drag are a whole number from 1 to 1000"},
        LineCase{"dragMisspelt", "drag a to b in 3 step",
                 "write: drag FROM to TO [in N steps] [over DURATION]"},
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
        LineCase{"printWithArgument", "print now", "print takes nothing after it"},
        // Edges, offsets and scopes.
        LineCase{"unknownEdge", "click \"Dropbox\"@middle",
                 "unknown edge \"@middle\" (the edges: @left, @right, @top, @bottom)"},
        LineCase{"emptyEdge", "click Dropbox@",
                 "unknown edge \"@\" (the edges: @left, @right, "
                 "@top, @bottom)"},
        LineCase{"offsetWithoutY", "click \"Dropbox\"+5",
                 "\"+5\" is no offset (write +DX,DY or -DX,DY, in points)"},
        LineCase{"offsetNoNumber", "click \"Dropbox\"@left+x,1",
                 "\"+x,1\" is no offset (write +DX,DY or -DX,DY, in points)"},
        LineCase{"edgeWithoutName", "click @left", "an empty name names nothing"},
        LineCase{"pointWithOffset", "click 10,20+1,1",
                 "\"10,20+1,1\": a point takes no edge or offset"},
        LineCase{"pointInAScope", "click 10,20 in Quorvane.editor", "a point takes no scope"},
        LineCase{"edgeAfterTheScope", "click A in Quorvane.editor@left",
                 "\"Quorvane.editor@left\" is no scope (an edge or offset goes right after the "
                 "target's name, before in SCOPE)"},
        LineCase{"stepsWithoutSteps", "drag a to b in 3",
                 "write: drag FROM to TO [in N steps] [over DURATION]"},
        LineCase{"emptyScope", "click A in \"\"", "an empty scope names nothing"},
        LineCase{"edgeOnAButton", "answer \"OK\"@left",
                 "\"OK@left\": an edge or offset goes only right after a target's name"},
        // Moves, drags over time, releases, scrolls and window screenshots.
        LineCase{"moveWithoutTarget", "move", "write: move TARGET [in N steps] [over DURATION]"},
        LineCase{"moveBadSteps", "move a in 0 steps",
                 "the steps of a move are a whole number from 1 to 1000"},
        LineCase{"moveWithoutUnit", "move a over 2",
                 "write how long a move takes as a duration (such as 0.5s or 250ms)"},
        LineCase{"dragTooLong", "drag a to b over 61s", "a drag lasts from 0s to 60s"},
        LineCase{"dragNegative", "drag a to b over -1s", "a drag lasts from 0s to 60s"},
        LineCase{"dragOverNothing", "drag a to b over",
                 "write: drag FROM to TO [in N steps] [over DURATION]"},
        LineCase{"dragDurationBeforeSteps", "drag a to b over 1s in 3 steps",
                 "write: drag FROM to TO [in N steps] [over DURATION]"},
        LineCase{"releaseSomething", "release now", "release takes nothing after it"},
        LineCase{"scrollWithoutBy", "scroll a",
                 "write: scroll TARGET by DY (in points; a positive DY shows what is further "
                 "down)"},
        LineCase{"scrollByAWord", "scroll a by x", "a scroll goes from -100000 to 100000 points"},
        LineCase{"scrollTooFar", "scroll a by 100001",
                 "a scroll goes from -100000 to 100000 points"},
        LineCase{"scrollByAQuotedNumber", "scroll a by \"5\"",
                 "write: scroll TARGET by DY (in points; a positive DY shows what is further "
                 "down)"},
        LineCase{"screenshotOfWhat", "screenshot all",
                 "write: screenshot (every display), or screenshot window (the key window)"},
        LineCase{"chooseFileWithoutPath", "choose-file",
                 "write: choose-file PATH (in quotes when it has spaces)"},
        LineCase{"chooseFileEmptyPath", "choose-file \"\"",
                 "write: choose-file PATH (in quotes when it has spaces)"},
        LineCase{"chooseFileTwoWords", "choose-file My table.plist",
                 "write: choose-file PATH (in quotes when it has spaces)"},
        LineCase{"activateWithoutName", "activate",
                 "write: activate APPLICATION (in quotes when it has spaces)"},
        LineCase{"grantWhat", "grant camera",
                 "nothing called \"camera\" can be granted (write: grant accessibility, or grant "
                 "event-access)"},
        LineCase{"grantNothing", "grant", "write: grant accessibility, or grant event-access"},
        LineCase{"approveSomething", "approve-login now", "approve-login takes nothing after it"},
        LineCase{"quitSomething", "quit now", "quit takes nothing after it"},
        LineCase{"crashSomething", "crash hard", "crash takes nothing after it"},
        LineCase{"installSomething", "install-update 1.4",
                 "install-update takes nothing after it"}),
    [](const ::testing::TestParamInfo<LineCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace quorvane::sim::test
