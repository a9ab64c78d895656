/*
 * Parses one line of a user script into a ScriptAction, or throws ScriptError. ScriptReader::read
 * skips blank and comment lines, has tokens() split the rest into words, and picks a parser by the
 * first word. Parsers that need a position call targetAt(), which moves an index past the words it
 * uses; the parser or motionAt() goes on from there and refuses words left over. Limits on steps,
 * durations and distances are checked here, before an action exists to be played. Nothing is kept
 * from one line to the next.
 */
#include "sim/script/ScriptReader.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "base/Text.h"

namespace quorvane::sim {
namespace {

using Kind = ScriptAction::Kind;
using Anchor = UserTarget::Anchor;

// An unquoted word keeps its edge or offset inside `text`, and its suffix stays empty: Save@left
// is one text, while "Save"@left gives Save and @left. Code that wants the parts of an unquoted
// word calls nameAndSuffix().
struct Token {
    std::string text;
    bool quoted = false;
    // What follows a closing quote up to the next space: an edge or an offset.
    std::string suffix;
};

// Shown when an action is unknown. It is kept by hand beside the comparisons in
// ScriptReader::read, so a new action has to be added in both places.
constexpr std::string_view actionList =
    "click, right-click, command-click, press, move, release, drag, command-drag, scroll, key, "
    "choose, answer, choose-file, cancel-panel, reopen, activate, grant, approve-login, quit, "
    "check-updates, install-update, dismiss-update, wait, print, screenshot, positions, crash";

// The carriage return is included so that lines ending in \r\n, split at \n, read like any others.
// The set has to match the one in ScriptReader::read, which counts on tokens() finding a word
// wherever a character outside it occurs.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string quote(std::string_view text) {
    return text::quotedExcerpt(text);
}

// Expects `at` on the opening quote and leaves it on the space after the token, or at the end of
// the line. From "Say \"hi\""@left+4,2 it makes the text Say "hi" and the suffix @left+4,2. The
// suffix is only collected here; place() checks it later.
Token quotedToken(std::string_view line, std::size_t& at) {
    Token token{{}, true, {}};
    ++at;  // the opening quote
    while (true) {
        if (at >= line.size()) {
            throw ScriptError("a quote is not closed");
        }
        const char c = line[at++];
        if (c == '"') {
            break;
        }
        if (c == '\\') {
            // The length is tested first, so a backslash that ends the line is reported without
            // reading past it.
            if (at >= line.size() || (line[at] != '"' && line[at] != '\\')) {
                throw ScriptError("inside quotes a backslash goes only before \" or \\");
            }
            token.text += line[at++];
            continue;
        }
        token.text += c;
    }
    if (at < line.size() && !isSpace(line[at])) {
        // Only the first character is judged here. It refuses "Save"d, which would otherwise carry
        // a suffix that is neither edge nor offset.
        if (line[at] != '@' && line[at] != '+' && line[at] != '-') {
            throw ScriptError(
                "a closing quote must be followed by a space, an edge (@left) or an offset "
                "(+DX,DY)");
        }
        while (at < line.size() && !isSpace(line[at])) {
            if (line[at] == '"') {
                throw ScriptError("a quote must start a word");
            }
            token.suffix += line[at++];
        }
    }
    return token;
}

std::vector<Token> tokens(std::string_view line) {
    std::vector<Token> result;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && isSpace(line[at])) {
            ++at;
        }
        if (at >= line.size()) {
            return result;
        }
        if (line[at] == '"') {
            result.push_back(quotedToken(line, at));
            continue;
        }
        Token token;
        while (at < line.size() && !isSpace(line[at])) {
            // Taken as an ordinary character, a quote in mid-word would not hold its title
            // together: Save"a b" would fall apart into Save"a and b".
            if (line[at] == '"') {
                throw ScriptError("a quote must start a word");
            }
            token.text += line[at++];
        }
        result.push_back(std::move(token));
    }
}

// The whole text has to be the number. from_chars stops at the first character it cannot use, so
// 12px parses as 12 but fails the `end` test. It also accepts inf and nan, which isfinite removes,
// and it takes no leading plus sign.
std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "X,Y", two finite numbers.
std::optional<Point> pair(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto x = number(text.substr(0, comma));
    const auto y = number(text.substr(comma + 1));
    return x && y ? std::optional(Point{*x, *y}) : std::nullopt;
}

// Quoting takes a word's special meaning away: "to", "in" or ">" in quotes does not match, so a
// title may be spelled like a keyword.
bool isWord(const Token& token, std::string_view word) {
    return !token.quoted && token.text == word;
}

// Splits an unquoted word into its name and what follows it: from the first "@" on, or from
// a "+" or "-" followed by DX,DY to the end of the word ("Wi-Fi" keeps its hyphen).
std::pair<std::string, std::string> nameAndSuffix(const std::string& word) {
    if (const auto at = word.find('@'); at != std::string::npos) {
        return {word.substr(0, at), word.substr(at)};
    }
    // Starts at 1, so a leading sign stays with the name, as the point -5,10 needs. In Wi-Fi+4,-2
    // the hyphen is passed over because Fi+4 is no number; the split comes at the plus sign and
    // gives Wi-Fi and +4,-2.
    for (std::size_t at = 1; at < word.size(); ++at) {
        if ((word[at] == '+' || word[at] == '-') && pair(std::string_view(word).substr(at + 1))) {
            return {word.substr(0, at), word.substr(at)};
        }
    }
    return {word, {}};
}

// "@EDGE", "+DX,DY" or "-DX,DY" (the sign is DX's), or an edge and then an offset.
void place(UserTarget& target, std::string_view suffix) {
    if (suffix.starts_with('@')) {
        const auto end = suffix.find_first_of("+-");
        // The edge ends where the offset's sign begins. In @left+5,3 `end` is 5, so the four
        // characters after the @ are the edge and +5,3 remains for the offset below.
        const std::string_view edge =
            suffix.substr(1, end == std::string_view::npos ? end : end - 1);
        if (edge == "left") {
            target.anchor = Anchor::left;
        } else if (edge == "right") {
            target.anchor = Anchor::right;
        } else if (edge == "top") {
            target.anchor = Anchor::top;
        } else if (edge == "bottom") {
            target.anchor = Anchor::bottom;
        } else {
            throw ScriptError("unknown edge " + quote("@" + std::string(edge)) +
                              " (the edges: @left, @right, @top, @bottom)");
        }
        suffix = end == std::string_view::npos ? std::string_view() : suffix.substr(end);
    }
    if (suffix.empty()) {
        return;
    }
    // The first character is a plus or a minus here. It is cut off because number() takes no plus,
    // then applied to x alone: -3,4 becomes (-3, 4) and +3,-4 becomes (3, -4).
    const auto offset = pair(suffix.substr(1));
    if (!offset) {
        throw ScriptError(quote(suffix) + " is no offset (write +DX,DY or -DX,DY, in points)");
    }
    target.offset = {suffix.front() == '-' ? -offset->x : offset->x, offset->y};
}

// "X,Y" unquoted is a point; anything else names what is shown, with its edge and offset.
UserTarget target(const Token& token) {
    auto [name, suffix] =
        token.quoted ? std::pair(token.text, token.suffix) : nameAndSuffix(token.text);
    // Only an unquoted comma makes a point, so a title with a comma in it has to be quoted. The
    // suffix is already split off, which is why 10,20+5,5 is reported as a point with an offset
    // and not as a malformed point.
    if (!token.quoted && name.find(',') != std::string::npos) {
        const auto point = pair(name);
        if (!point) {
            throw ScriptError(quote(token.text) +
                              " is no point (write X,Y, or put a name in quotes)");
        }
        if (!suffix.empty()) {
            throw ScriptError(quote(token.text) + ": a point takes no edge or offset");
        }
        return *point;
    }
    // Reached by empty quotes, and by a lone edge such as @left, whose name part is empty.
    if (name.empty()) {
        throw ScriptError("an empty name names nothing");
    }
    UserTarget named(std::move(name));
    place(named, suffix);
    return named;
}

// A title, a button or a scope: a name without an edge or offset.
const std::string& plainName(const Token& token) {
    // Only quoted tokens have a suffix, so an unquoted word passes whole even with a sign in it;
    // that is how command+q reaches key() in one piece. The result refers to the token's own text
    // and is valid only as long as the token.
    if (!token.suffix.empty()) {
        throw ScriptError(quote(token.text + token.suffix) +
                          ": an edge or offset goes only right after a target's name");
    }
    return token.text;
}

// TARGET [in SCOPE] from `at`, which it moves past them. "in N steps" (or a number after "in"
// at all) is no scope.
UserTarget targetAt(const std::vector<Token>& words, std::size_t& at) {
    // The caller has to make sure that there is a word at `at`; it is not tested here.
    UserTarget found = target(words[at++]);
    // After B in "drag A to B in 5 steps", the "in" is left for motionAt(). A bare "in 5" is left
    // too, so that the caller reports how to write the line instead of looking for a scope called
    // 5. A scope that is a number has to be quoted.
    const bool scoped = at + 1 < words.size() && isWord(words[at], "in") &&
                        !(at + 2 < words.size() && isWord(words[at + 2], "steps")) &&
                        !(!words[at + 1].quoted && number(words[at + 1].text));
    if (!scoped) {
        return found;
    }
    const Token& scope = words[at + 1];
    if (found.point) {
        throw ScriptError("a point takes no scope");
    }
    const std::string& name = plainName(scope);
    // plainName() does not notice an edge in an unquoted word, so Settings@left has to be split
    // here to be refused.
    if (!scope.quoted && !nameAndSuffix(name).second.empty()) {
        throw ScriptError(quote(name) +
                          " is no scope (an edge or offset goes right after the target's name, "
                          "before in SCOPE)");
    }
    if (name.empty()) {
        throw ScriptError("an empty scope names nothing");
    }
    found.scope = name;
    at += 2;
    return found;
}

// "2s", "1.5s", "250ms", in seconds; none for anything else.
std::optional<double> secondsIn(const Token& token) {
    if (token.quoted) {
        return std::nullopt;
    }
    std::string_view text = token.text;
    double scale = 1;
    // The longer ending goes first: 250ms also ends with s, and removing only that would leave
    // 250m, which is no number. With ms removed, 250 * 0.001 gives 0.25. A negative value such as
    // -1s gets through, so callers check the range.
    if (text.ends_with("ms")) {
        text.remove_suffix(2);
        scale = 0.001;
    } else if (text.ends_with("s")) {
        text.remove_suffix(1);
    } else {
        return std::nullopt;
    }
    const auto value = number(text);
    return value ? std::optional(*value * scale) : std::nullopt;
}

// "[in N steps] [over DURATION]" from `at` to the end of the line.
void motionAt(const std::vector<Token>& words, std::size_t at, ScriptAction& action,
              const std::string& usage, std::string_view what) {
    // Both parts are optional, and a missing one leaves the action's default (8 steps, no travel
    // time). Their order is fixed: in "over 1s in 5 steps" the second part is still unread at the
    // end, and the last test throws the usage.
    if (at < words.size() && isWord(words[at], "in")) {
        if (at + 2 >= words.size() || !isWord(words[at + 2], "steps") || words[at + 1].quoted) {
            throw ScriptError(usage);
        }
        const auto steps = number(words[at + 1].text);
        // The floor test refuses 2.5, whose floor is 2, and the range test comes before the cast,
        // so the value is known to fit an int.
        if (!steps || *steps != std::floor(*steps) || *steps < 1 ||
            *steps > ScriptReader::maximumSteps) {
            throw ScriptError("the steps of a " + std::string(what) +
                              " are a whole number from 1 to " +
                              std::to_string(ScriptReader::maximumSteps));
        }
        action.steps = static_cast<int>(*steps);
        at += 3;
    }
    if (at < words.size() && isWord(words[at], "over")) {
        if (at + 1 >= words.size()) {
            throw ScriptError(usage);
        }
        const auto value = secondsIn(words[at + 1]);
        if (!value) {
            throw ScriptError("write how long a " + std::string(what) +
                              " takes as a duration (such as 0.5s or 250ms)");
        }
        if (*value < 0 || *value > ScriptReader::maximumTravelSeconds) {
            throw ScriptError("a " + std::string(what) + " lasts from 0s to " +
                              std::to_string(static_cast<int>(ScriptReader::maximumTravelSeconds)) +
                              "s");
        }
        action.travelTime = seconds(*value);
        at += 2;
    }
    // This makes motionAt() the last step of a parser: it accepts nothing after the motion, and
    // also catches a misspelled word in place of "in" or "over".
    if (at != words.size()) {
        throw ScriptError(usage);
    }
}

// click, right-click, command-click, press: TARGET [in SCOPE].
ScriptAction pointAt(Kind kind, const std::vector<Token>& words) {
    const std::string usage =
        "write: " + words[0].text + " TARGET [in SCOPE] (in quotes when it has spaces)";
    if (words.size() < 2) {
        throw ScriptError(usage);
    }
    ScriptAction action;
    action.kind = kind;
    std::size_t at = 1;
    action.target = targetAt(words, at);
    // Whatever targetAt() did not take as a scope is an error here, such as a second name or the
    // "in 5" of "click Save in 5".
    if (at != words.size()) {
        throw ScriptError(usage);
    }
    return action;
}

ScriptAction drag(Kind kind, const std::vector<Token>& words) {
    const std::string usage =
        "write: " + words[0].text + " FROM to TO [in N steps] [over DURATION]";
    // The shortest drag has four words: the action, FROM, to and TO. The test also guarantees the
    // word that the first targetAt() reads.
    if (words.size() < 4) {
        throw ScriptError(usage);
    }
    ScriptAction action;
    action.kind = kind;
    std::size_t at = 1;
    action.target = targetAt(words, at);
    // The count is tested again because FROM may have taken a scope with it: "drag A in Settings"
    // has four words, but `at` is then 4 and no "to" is left. It also guarantees the word for the
    // second targetAt().
    if (at + 1 >= words.size() || !isWord(words[at], "to")) {
        throw ScriptError(usage);
    }
    ++at;
    action.to = targetAt(words, at);
    motionAt(words, at, action, usage, "drag");
    return action;
}

ScriptAction move(const std::vector<Token>& words) {
    const std::string usage = "write: move TARGET [in N steps] [over DURATION]";
    if (words.size() < 2) {
        throw ScriptError(usage);
    }
    ScriptAction action;
    action.kind = Kind::move;
    std::size_t at = 1;
    action.target = targetAt(words, at);
    motionAt(words, at, action, usage, "move");
    return action;
}

ScriptAction scroll(const std::vector<Token>& words) {
    const std::string usage =
        "write: scroll TARGET by DY (in points; a positive DY shows what is further down)";
    if (words.size() < 2) {
        throw ScriptError(usage);
    }
    ScriptAction action;
    action.kind = Kind::scroll;
    std::size_t at = 1;
    action.target = targetAt(words, at);
    // Exactly "by" and the distance have to remain. In "scroll List in Settings by -40" the target
    // takes words 1 to 3, so `at` is 4 and the line has 6 words.
    if (at + 2 != words.size() || !isWord(words[at], "by") || words[at + 1].quoted) {
        throw ScriptError(usage);
    }
    const auto distance = number(words[at + 1].text);
    // The limit holds in both directions, hence the absolute value; a distance of 0 is accepted.
    if (!distance || std::abs(*distance) > ScriptReader::maximumScrollPoints) {
        const std::string limit =
            std::to_string(static_cast<int>(ScriptReader::maximumScrollPoints));
        throw ScriptError("a scroll goes from -" + limit + " to " + limit + " points");
    }
    action.distance = *distance;
    return action;
}

ScriptAction key(const std::vector<Token>& words) {
    if (words.size() != 2) {
        throw ScriptError("write: key NAME (such as escape, return, a, command+q)");
    }
    const auto combination = Keyboard::combination(plainName(words[1]));
    if (!combination) {
        throw ScriptError("unknown key " + quote(words[1].text) +
                          " (keys: a letter or digit, escape, return, enter, tab, space, delete, "
                          "left, right, up, down; modifiers command, shift, option, control "
                          "joined with +)");
    }
    ScriptAction action;
    action.kind = Kind::key;
    action.key = *combination;
    return action;
}

ScriptAction choose(const std::vector<Token>& words) {
    ScriptAction action;
    action.kind = Kind::choose;
    // Titles stand at odd positions and > between them, so the loop moves two words at a time and
    // looks one ahead. "choose File > Open" yields words 1 and 3. A quoted ">" counts as a title.
    for (std::size_t i = 1; i < words.size(); i += 2) {
        if (isWord(words[i], ">") || words[i].text.empty() ||
            (i + 1 < words.size() && !isWord(words[i + 1], ">"))) {
            throw ScriptError("write: choose TITLE [> TITLE ...] (submenus first)");
        }
        action.titles.push_back(plainName(words[i]));
    }
    // The loop lets a trailing > through: for "choose File >" it accepts File and stops at i = 3.
    // That case is caught here, together with a line that has no title at all.
    if (action.titles.empty() || isWord(words.back(), ">")) {
        throw ScriptError("write: choose TITLE [> TITLE ...] (submenus first)");
    }
    return action;
}

ScriptAction wait(const std::vector<Token>& words) {
    const std::string usage = "write: wait DURATION (such as 2s or 500ms)";
    if (words.size() != 2) {
        throw ScriptError(usage);
    }
    const auto value = secondsIn(words[1]);
    if (!value) {
        throw ScriptError(usage);
    }
    // secondsIn() does not limit its result, so a negative or overlong wait is refused here. 0s is
    // allowed.
    if (*value < 0 || *value > ScriptReader::maximumWaitSeconds) {
        throw ScriptError("a wait lasts from 0s to " +
                          std::to_string(static_cast<int>(ScriptReader::maximumWaitSeconds)) + "s");
    }
    ScriptAction action;
    action.kind = Kind::wait;
    action.duration = seconds(*value);
    return action;
}

ScriptAction answer(const std::vector<Token>& words) {
    if (words.size() != 2) {
        throw ScriptError("write: answer BUTTON (in quotes when it has spaces)");
    }
    ScriptAction action;
    action.kind = Kind::answer;
    action.titles.push_back(plainName(words[1]));
    return action;
}

ScriptAction bare(Kind kind, const std::vector<Token>& words) {
    // Words after such an action are an error and not ignored, so a line that expects more than
    // the action does is noticed.
    if (words.size() != 1) {
        throw ScriptError(words[0].text + " takes nothing after it");
    }
    ScriptAction action;
    action.kind = kind;
    return action;
}

// An action with one name after it: `usage` says how to write it.
ScriptAction named(Kind kind, const std::vector<Token>& words, std::string_view usage) {
    // Only empty quotes can give an empty text here. An unquoted name is taken whole, so a path
    // such as a+1,2 is not split into a name and an offset.
    if (words.size() != 2 || words[1].text.empty()) {
        throw ScriptError("write: " + std::string(usage));
    }
    ScriptAction action;
    action.kind = kind;
    action.name = plainName(words[1]);
    return action;
}

ScriptAction grant(const std::vector<Token>& words) {
    constexpr std::string_view usage = "write: grant accessibility, or grant event-access";
    if (words.size() != 2) {
        throw ScriptError(std::string(usage));
    }
    ScriptAction action;
    action.kind = Kind::grant;
    // The services are keywords, so they match only without quotes; "accessibility" in quotes ends
    // in the error below.
    if (isWord(words[1], "accessibility")) {
        action.service = PrivacyService::accessibility;
    } else if (isWord(words[1], "event-access")) {
        action.service = PrivacyService::postEvent;
    } else {
        throw ScriptError("nothing called " + quote(words[1].text + words[1].suffix) +
                          " can be granted (" + std::string(usage) + ")");
    }
    return action;
}

ScriptAction screenshot(const std::vector<Token>& words) {
    // The window form has a kind of its own because the player takes it by another route. A quoted
    // "window" does not match and gets the usage message.
    if (words.size() == 2 && isWord(words[1], "window")) {
        ScriptAction action;
        action.kind = Kind::windowScreenshot;
        return action;
    }
    if (words.size() != 1) {
        throw ScriptError(
            "write: screenshot (every display), or screenshot window (the key window)");
    }
    return bare(Kind::screenshot, words);
}

}  // namespace

std::optional<ScriptAction> ScriptReader::read(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    // A # starts a comment only as the first character after leading spaces; further on in a line
    // it is part of a word. Returning nothing means there is no action to perform, which is not an
    // error.
    if (first == std::string_view::npos || line[first] == '#') {
        return std::nullopt;
    }
    const std::vector<Token> words = tokens(line);
    // There is at least one word, because the search above found a character that tokens() does
    // not skip.
    const Token& verb = words.front();
    // A quoted first word, with or without a suffix, becomes an empty name. That matches no
    // action, so "click" in quotes falls through to the error at the end, which still shows the
    // word as `verb` holds it.
    const std::string_view name =
        verb.quoted || !verb.suffix.empty() ? std::string_view() : std::string_view(verb.text);
    if (name == "click") {
        return pointAt(Kind::click, words);
    }
    if (name == "right-click") {
        return pointAt(Kind::rightClick, words);
    }
    if (name == "command-click") {
        return pointAt(Kind::commandClick, words);
    }
    if (name == "press") {
        return pointAt(Kind::press, words);
    }
    if (name == "move") {
        return move(words);
    }
    if (name == "release") {
        return bare(Kind::release, words);
    }
    if (name == "drag") {
        return drag(Kind::drag, words);
    }
    if (name == "command-drag") {
        return drag(Kind::commandDrag, words);
    }
    if (name == "scroll") {
        return scroll(words);
    }
    if (name == "key") {
        return key(words);
    }
    if (name == "choose") {
        return choose(words);
    }
    if (name == "answer") {
        return answer(words);
    }
    if (name == "choose-file") {
        return named(Kind::chooseFile, words, "choose-file PATH (in quotes when it has spaces)");
    }
    if (name == "cancel-panel") {
        return bare(Kind::cancelPanel, words);
    }
    if (name == "reopen") {
        return bare(Kind::reopen, words);
    }
    if (name == "activate") {
        return named(Kind::activate, words, "activate APPLICATION (in quotes when it has spaces)");
    }
    if (name == "grant") {
        return grant(words);
    }
    if (name == "approve-login") {
        return bare(Kind::approveLogin, words);
    }
    if (name == "quit") {
        return bare(Kind::quit, words);
    }
    if (name == "crash") {
        return bare(Kind::crash, words);
    }
    if (name == "check-updates") {
        return bare(Kind::checkUpdates, words);
    }
    if (name == "install-update") {
        return bare(Kind::installUpdate, words);
    }
    if (name == "dismiss-update") {
        return bare(Kind::dismissUpdate, words);
    }
    if (name == "positions") {
        return bare(Kind::positions, words);
    }
    if (name == "wait") {
        return wait(words);
    }
    if (name == "print") {
        return bare(Kind::print, words);
    }
    if (name == "screenshot") {
        return screenshot(words);
    }
    throw ScriptError("unknown action " + quote(verb.text + verb.suffix) +
                      " (the actions: " + std::string(actionList) + ")");
}

}  // namespace quorvane::sim
