#include "sim/script/ScriptReader.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "base/Text.h"

namespace quorvane::sim {
namespace {

using Kind = ScriptAction::Kind;

struct Token {
    std::string text;
    bool quoted = false;
};

constexpr std::string_view actionList =
    "click, right-click, command-click, drag, command-drag, key, choose, answer, wait, print, "
    "screenshot";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string quote(std::string_view text) {
    return text::quotedExcerpt(text);
}

Token quotedToken(std::string_view line, std::size_t& at) {
    Token token{{}, true};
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
            if (at >= line.size() || (line[at] != '"' && line[at] != '\\')) {
                throw ScriptError("inside quotes a backslash goes only before \" or \\");
            }
            token.text += line[at++];
            continue;
        }
        token.text += c;
    }
    if (at < line.size() && !isSpace(line[at])) {
        throw ScriptError("a closing quote must be followed by a space");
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
            if (line[at] == '"') {
                throw ScriptError("a quote must start a word");
            }
            token.text += line[at++];
        }
        result.push_back(std::move(token));
    }
}

std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "X,Y" unquoted is a point; anything else names what is shown.
UserTarget target(const Token& token) {
    if (!token.quoted) {
        const auto comma = token.text.find(',');
        if (comma != std::string::npos) {
            const auto x = number(std::string_view(token.text).substr(0, comma));
            const auto y = number(std::string_view(token.text).substr(comma + 1));
            if (!x || !y) {
                throw ScriptError(quote(token.text) +
                                  " is no point (write X,Y, or put a name in quotes)");
            }
            return Point{*x, *y};
        }
    }
    if (token.text.empty()) {
        throw ScriptError("an empty name names nothing");
    }
    return token.text;
}

bool isWord(const Token& token, std::string_view word) {
    return !token.quoted && token.text == word;
}

ScriptAction drag(Kind kind, const std::vector<Token>& words) {
    const std::string usage = "write: " + words[0].text + " FROM to TO [in N steps]";
    if ((words.size() != 4 && words.size() != 7) || !isWord(words[2], "to")) {
        throw ScriptError(usage);
    }
    ScriptAction action;
    action.kind = kind;
    action.target = target(words[1]);
    action.to = target(words[3]);
    if (words.size() == 7) {
        const auto steps = number(words[5].text);
        if (!isWord(words[4], "in") || !isWord(words[6], "steps") || words[5].quoted) {
            throw ScriptError(usage);
        }
        if (!steps || *steps != std::floor(*steps) || *steps < 1 ||
            *steps > ScriptReader::maximumSteps) {
            throw ScriptError("the steps of a drag are a whole number from 1 to " +
                              std::to_string(ScriptReader::maximumSteps));
        }
        action.steps = static_cast<int>(*steps);
    }
    return action;
}

ScriptAction key(const std::vector<Token>& words) {
    if (words.size() != 2) {
        throw ScriptError("write: key NAME (such as escape, return, a, command+q)");
    }
    const auto combination = Keyboard::combination(words[1].text);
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
    for (std::size_t i = 1; i < words.size(); i += 2) {
        if (isWord(words[i], ">") || words[i].text.empty() ||
            (i + 1 < words.size() && !isWord(words[i + 1], ">"))) {
            throw ScriptError("write: choose TITLE [> TITLE ...] (submenus first)");
        }
        action.titles.push_back(words[i].text);
    }
    if (action.titles.empty() || isWord(words.back(), ">")) {
        throw ScriptError("write: choose TITLE [> TITLE ...] (submenus first)");
    }
    return action;
}

ScriptAction wait(const std::vector<Token>& words) {
    const std::string usage = "write: wait DURATION (such as 2s or 500ms)";
    if (words.size() != 2 || words[1].quoted) {
        throw ScriptError(usage);
    }
    std::string_view text = words[1].text;
    double scale = 1;
    if (text.ends_with("ms")) {
        text.remove_suffix(2);
        scale = 0.001;
    } else if (text.ends_with("s")) {
        text.remove_suffix(1);
    } else {
        throw ScriptError(usage);
    }
    const auto value = number(text);
    if (!value || *value < 0 || *value * scale > ScriptReader::maximumWaitSeconds) {
        throw ScriptError("a wait lasts from 0s to " +
                          std::to_string(static_cast<int>(ScriptReader::maximumWaitSeconds)) + "s");
    }
    ScriptAction action;
    action.kind = Kind::wait;
    action.duration = seconds(*value * scale);
    return action;
}

ScriptAction single(Kind kind, const std::vector<Token>& words, std::string_view what) {
    if (words.size() != 2) {
        throw ScriptError("write: " + words[0].text + " " + std::string(what) +
                          " (in quotes when it has spaces)");
    }
    ScriptAction action;
    action.kind = kind;
    if (kind == Kind::answer) {
        action.titles.push_back(words[1].text);
    } else {
        action.target = target(words[1]);
    }
    return action;
}

ScriptAction bare(Kind kind, const std::vector<Token>& words) {
    if (words.size() != 1) {
        throw ScriptError(words[0].text + " takes nothing after it");
    }
    ScriptAction action;
    action.kind = kind;
    return action;
}

}  // namespace

std::optional<ScriptAction> ScriptReader::read(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') {
        return std::nullopt;
    }
    const std::vector<Token> words = tokens(line);
    const Token& verb = words.front();
    const std::string_view name = verb.quoted ? std::string_view() : std::string_view(verb.text);
    if (name == "click") {
        return single(Kind::click, words, "TARGET");
    }
    if (name == "right-click") {
        return single(Kind::rightClick, words, "TARGET");
    }
    if (name == "command-click") {
        return single(Kind::commandClick, words, "TARGET");
    }
    if (name == "drag") {
        return drag(Kind::drag, words);
    }
    if (name == "command-drag") {
        return drag(Kind::commandDrag, words);
    }
    if (name == "key") {
        return key(words);
    }
    if (name == "choose") {
        return choose(words);
    }
    if (name == "answer") {
        return single(Kind::answer, words, "BUTTON");
    }
    if (name == "wait") {
        return wait(words);
    }
    if (name == "print") {
        return bare(Kind::print, words);
    }
    if (name == "screenshot") {
        return bare(Kind::screenshot, words);
    }
    throw ScriptError("unknown action " + quote(verb.text) +
                      " (the actions: " + std::string(actionList) + ")");
}

}  // namespace quorvane::sim
