/*
 * Finds the string-table lookups in C++ sources and works out the keys each one can ask for,
 * without compiling anything. Scanner turns all files into tokens first, since a key's constants,
 * tables and error values may stand in other files than the lookup. scan() then goes through the
 * tokens; lookup() splits a key at its `+` signs, resolve() finds the texts of each part, and the
 * combinations are recorded as uses. What cannot be worked out becomes a problem with its file and
 * line. readSources() makes the map of paths and contents that scanStringKeys() takes.
 */
#include "base/StringKeyScan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace quorvane::test {
namespace {

// Strings have a kind of their own, so a bracket or a comma inside a literal cannot be taken for
// punctuation. The line is the one the token starts on; for joined literals, that of the first.
struct Token {
    enum class Kind { identifier, string, other };
    Kind kind;
    std::string text;  // a string's contents, without quotes
    int line;
};

bool isIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierPart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Splits C++ source into identifiers, string literals (adjacent ones joined) and other
// tokens. Comments, preprocessor lines and character literals are dropped.
class Tokenizer {
  public:
    explicit Tokenizer(std::string_view source) : source_(source) {}

    std::vector<Token> tokens() {
        std::vector<Token> out;
        // Stays true through leading spaces, so an indented `#` still starts a preprocessor line,
        // while a `#` after a token does not.
        bool lineStart = true;
        while (at_ < source_.size()) {
            const char c = source_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
                lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (lineStart && c == '#') {
                skipPreprocessorLine();
            } else if (source_.substr(at_, 2) == "//") {
                // Stops at the newline, not after it, so that the branch above counts the line.
                // When find() gives npos, the largest value, std::min turns it into the end of the
                // source.
                at_ = std::min(source_.find('\n', at_), source_.size());
            } else if (source_.substr(at_, 2) == "/*") {
                const auto end = std::min(source_.find("*/", at_ + 2), source_.size());
                countLines(at_, end);
                at_ = std::min(end + 2, source_.size());
            } else {
                lineStart = false;
                readToken(out);
            }
        }
        return out;
    }

  private:
    void countLines(std::size_t from, std::size_t to) {
        line_ += static_cast<int>(std::count(source_.begin() + static_cast<long>(from),
                                             source_.begin() + static_cast<long>(to), '\n'));
    }

    void skipPreprocessorLine() {
        while (at_ < source_.size() && source_[at_] != '\n') {
            if (source_[at_] == '\\' && at_ + 1 < source_.size() && source_[at_ + 1] == '\n') {
                ++line_;
                ++at_;
            }
            ++at_;
        }
    }

    void readToken(std::vector<Token>& out) {
        const char c = source_[at_];
        const int line = line_;
        if (isIdentifierStart(c)) {
            const auto start = at_;
            while (at_ < source_.size() && isIdentifierPart(source_[at_])) {
                ++at_;
            }
            const std::string word(source_.substr(start, at_ - start));
            // A prefix counts as part of the literal when the quote follows directly: `u8"x"`
            // gives the string x, while `return "x"` gives an identifier and then a string.
            if (at_ < source_.size() && source_[at_] == '"') {
                if (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR") {
                    return addString(out, rawString(), line);
                }
                if (word == "u8" || word == "u" || word == "U" || word == "L") {
                    return addString(out, quoted('"'), line);
                }
            }
            out.push_back({Token::Kind::identifier, word, line});
        } else if (c == '"') {
            addString(out, quoted('"'), line);
        } else if (c == '\'') {
            // The contents are thrown away, so '(' cannot upset the bracket count; the lone quote
            // token left behind also keeps strings on either side from being joined.
            quoted('\'');
            out.push_back({Token::Kind::other, "'", line});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            const auto start = at_;
            // Digit separators are taken in, so that the quote in 1'000 does not open a character
            // literal.
            while (at_ < source_.size() && (isIdentifierPart(source_[at_]) || source_[at_] == '.' ||
                                            source_[at_] == '\'')) {
                ++at_;
            }
            out.push_back(
                {Token::Kind::other, std::string(source_.substr(start, at_ - start)), line});
        } else {
            // These two pairs must be single tokens: a `:` by itself can then mark a range-for or
            // a base class, and `std::string` does not split a loop header.
            const auto pair = source_.substr(at_, 2);
            const bool twoChars = pair == "::" || pair == "->";
            out.push_back(
                {Token::Kind::other, std::string(source_.substr(at_, twoChars ? 2 : 1)), line});
            at_ += twoChars ? 2 : 1;
        }
    }

    // Joins neighbouring literals as the compiler does: "menu." "open" becomes menu.open. Comments
    // and preprocessor lines leave no token, so literals with one between them are joined too.
    static void addString(std::vector<Token>& out, std::string text, int line) {
        if (!out.empty() && out.back().kind == Token::Kind::string) {
            out.back().text += text;
        } else {
            out.push_back({Token::Kind::string, std::move(text), line});
        }
    }

    // Reads a quoted literal at at_, keeping escapes as written except \" and \\.
    std::string quoted(char quote) {
        std::string text;
        ++at_;
        while (at_ < source_.size() && source_[at_] != quote && source_[at_] != '\n') {
            // Both characters of an escape are taken at once, so an escaped quote does not end the
            // literal. In a string, `\"` gives a quote and `\\` one backslash, while `\n` stays a
            // backslash and an n.
            if (source_[at_] == '\\' && at_ + 1 < source_.size()) {
                const char next = source_[at_ + 1];
                if (next != quote && next != '\\') {
                    text.push_back('\\');
                }
                text.push_back(next);
                at_ += 2;
            } else {
                text.push_back(source_[at_++]);
            }
        }
        ++at_;
        return text;
    }

    std::string rawString() {
        // at_ is on the opening quote. For `R"x(a)x"` the delimiter becomes `)x"` and the text a;
        // nothing inside is treated as an escape, and line breaks inside are counted before at_
        // moves on.
        const auto open = source_.find('(', at_);
        const std::string delimiter =
            ")" + std::string(source_.substr(at_ + 1, open - at_ - 1)) + "\"";
        const auto close = std::min(source_.find(delimiter, open), source_.size());
        std::string text(source_.substr(open + 1, close - open - 1));
        countLines(at_, close);
        at_ = std::min(close + delimiter.size(), source_.size());
        return text;
    }

    std::string_view source_;
    std::size_t at_ = 0;
    int line_ = 1;
};

using Tokens = std::vector<Token>;
using Range = std::pair<std::size_t, std::size_t>;  // [first, last) of a file's tokens

// False past the end, so callers can look ahead without checking bounds, and false for a string
// literal even when its text matches.
bool is(const Tokens& tokens, std::size_t at, std::string_view text) {
    return at < tokens.size() && tokens[at].kind != Token::Kind::string && tokens[at].text == text;
}

// The index of the bracket closing the one at `open`, or tokens.size().
std::size_t closing(const Tokens& tokens, std::size_t open) {
    // The three kinds of bracket share one depth, without a check that they pair up. Callers may
    // get tokens.size() and must treat it as an end, not as an index to read.
    int depth = 0;
    for (std::size_t at = open; at < tokens.size(); ++at) {
        if (tokens[at].kind == Token::Kind::string) {
            continue;
        }
        const auto& t = tokens[at].text;
        if (t == "(" || t == "{" || t == "[") {
            ++depth;
        } else if ((t == ")" || t == "}" || t == "]") && --depth == 0) {
            return at;
        }
    }
    return tokens.size();
}

// Splits [first, last) at top-level occurrences of `separator`; a trailing one ends nothing.
std::vector<Range> splitAt(const Tokens& tokens, Range range, std::string_view separator) {
    std::vector<Range> parts;
    std::size_t start = range.first;
    for (std::size_t at = range.first; at < range.second; ++at) {
        if (is(tokens, at, "(") || is(tokens, at, "{") || is(tokens, at, "[")) {
            // Jumps over the whole nested group, so that `a, f(b, c)` gives two parts. An empty
            // range gives no parts, which is how lookup() sees a call without arguments.
            at = closing(tokens, at);
        } else if (is(tokens, at, separator)) {
            parts.emplace_back(start, at);
            start = at + 1;
        }
    }
    if (start < range.second) {  // not after a trailing comma
        parts.emplace_back(start, range.second);
    }
    return parts;
}

// The items of the braced list opening at `open`.
std::vector<Range> bracedItems(const Tokens& tokens, std::size_t open) {
    return splitAt(tokens, {open + 1, closing(tokens, open)}, ",");
}

// The stem ties files to a type: base/Foo.h and base/Foo.cpp both have the stem Foo, so they count
// as the files of a type Foo.
struct SourceFile {
    std::string path;
    std::string stem;
    Tokens tokens;
};

// Good for one scan: the constructor fills files_, and scan() moves the result out. files_ follows
// the order of the map's keys, so uses and problems come out in the same order on each run over
// the same sources.
class Scanner {
  public:
    explicit Scanner(const std::map<std::string, std::string>& sources) {
        for (const auto& [path, contents] : sources) {
            files_.push_back(
                {path, std::filesystem::path(path).stem().string(), Tokenizer(contents).tokens()});
        }
    }

    StringKeyScan scan() {
        for (const auto& file : files_) {
            for (std::size_t at = 0; at + 3 < file.tokens.size(); ++at) {
                if (isLookup(file.tokens, at)) {
                    lookup(file, at);
                }
            }
        }
        return std::move(result_);
    }

  private:
    // `<name ending in "strings">` `.`/`->` `text`/`format` `(`
    static bool isLookup(const Tokens& tokens, std::size_t at) {
        if (tokens[at].kind != Token::Kind::identifier) {
            return false;
        }
        // Case and trailing underscores are ignored, so `strings`, `uiStrings` and `uiStrings_`
        // all match.
        std::string name = tokens[at].text;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        while (!name.empty() && name.back() == '_') {
            name.pop_back();
        }
        return name.ends_with("strings") && (is(tokens, at + 1, ".") || is(tokens, at + 1, "->")) &&
               (is(tokens, at + 2, "text") || is(tokens, at + 2, "format")) &&
               is(tokens, at + 3, "(");
    }

    void lookup(const SourceFile& file, std::size_t at) {
        const auto& tokens = file.tokens;
        const auto lookupKind = tokens[at + 2].text == "text" ? StringKeyUse::Lookup::text
                                                              : StringKeyUse::Lookup::format;
        const auto arguments = splitAt(tokens, {at + 4, closing(tokens, at + 3)}, ",");
        const std::string place = file.path + ":" + std::to_string(tokens[at].line);
        if (arguments.empty()) {
            return problem(place, "a lookup without a key");
        }
        std::optional<std::size_t> argumentCount;
        // The count is known when a braced list makes up the whole second argument: `{a, b}` gives
        // 2 and `{}` gives 0. For anything else, or without a second argument, it stays empty.
        if (arguments.size() == 2 && is(tokens, arguments[1].first, "{") &&
            closing(tokens, arguments[1].first) + 1 == arguments[1].second) {
            argumentCount = bracedItems(tokens, arguments[1].first).size();
        }
        // Starts from one empty key, so that the first part has something to be added to. With
        // "menu." + name, where name may be open or close, the list goes from {""} to {"menu."} to
        // {"menu.open", "menu.close"}.
        std::vector<std::string> keys{""};
        int variableParts = 0;
        for (const auto& part : splitAt(tokens, arguments[0], "+")) {
            const auto values = resolve(file, at, part, place);
            if (!values) {
                return;
            }
            // An empty list counts as variable too. Combined with the keys so far it leaves none,
            // so the lookup records no use.
            if (values->size() != 1 && ++variableParts > 1) {
                return problem(place, "a key with two variable parts");
            }
            std::vector<std::string> combined;
            for (const auto& key : keys) {
                for (const auto& value : *values) {
                    combined.push_back(key + value);
                }
            }
            keys = std::move(combined);
        }
        for (auto& key : keys) {
            result_.uses.push_back({std::move(key), place, lookupKind, argumentCount});
        }
    }

    // The texts one part of a key can take; nothing (and a problem) when unknown.
    std::optional<std::vector<std::string>> resolve(const SourceFile& file, std::size_t lookupAt,
                                                    Range part, const std::string& place) {
        const auto& tokens = file.tokens;
        auto [first, last] = part;
        // std::string(x), std::string_view(x), std::string{x}
        if (last - first >= 5 && is(tokens, first, "std") && is(tokens, first + 1, "::") &&
            (is(tokens, first + 2, "string") || is(tokens, first + 2, "string_view")) &&
            closing(tokens, first + 3) + 1 == last) {
            return resolve(file, lookupAt, {first + 4, last - 1}, place);
        }
        if (last - first == 1 && tokens[first].kind == Token::Kind::string) {
            return std::vector{tokens[first].text};
        }
        if (last - first == 1 && tokens[first].kind == Token::Kind::identifier) {
            const auto& name = tokens[first].text;
            // The loop variable goes first, as it hides a constant of the same name. Without a
            // table or a constant the name falls through to the error values below.
            if (auto entries = rangeForValues(file, lookupAt, name, place)) {
                return entries;
            }
            const auto constants = constantValues(file, name);
            if (constants.size() == 1) {
                return std::vector{*constants.begin()};
            }
            if (constants.size() > 1) {
                problem(place, "the constant " + name + " has several values in other files");
                return std::nullopt;
            }
        }
        // Reached by any expression not settled above. In the files of an error type it is taken
        // to stand for that type's raw value, so all the codes found for the type become possible
        // texts.
        if (auto codes = errorCodes(file.stem, place)) {
            return codes;
        }
        problem(place,
                "cannot tell the key's values; build it from literals, constants, a "
                "range-for over a table, or an error's raw value");
        return std::nullopt;
    }

    // The values of constants defined as `name = "text"` or `name{"text"}`: those in the files
    // of the lookup's own type when there are any, else those of every file.
    std::set<std::string> constantValues(const SourceFile& lookupFile,
                                         const std::string& name) const {
        // Sets drop repeats, so one text defined in several places still counts as one value. If
        // Foo.cpp and Bar.cpp each define kKey with a different text, a lookup in Foo.cpp gets its
        // own, while one in Baz.cpp gets both and is reported by resolve().
        std::set<std::string> own;
        std::set<std::string> all;
        for (const auto& file : files_) {
            const auto& tokens = file.tokens;
            for (std::size_t at = 0; at + 3 < tokens.size(); ++at) {
                if (tokens[at].kind != Token::Kind::identifier || tokens[at].text != name ||
                    tokens[at + 2].kind != Token::Kind::string) {
                    continue;
                }
                const bool assigned =
                    is(tokens, at + 1, "=") && (is(tokens, at + 3, ";") || is(tokens, at + 3, ","));
                const bool braced = is(tokens, at + 1, "{") && is(tokens, at + 3, "}");
                if (assigned || braced) {
                    all.insert(tokens[at + 2].text);
                    if (file.stem == lookupFile.stem) {
                        own.insert(tokens[at + 2].text);
                    }
                }
            }
        }
        return own.empty() ? all : own;
    }

    // When `name` is the variable of the nearest range-for before the lookup, the texts at its
    // place in the entries of the table it runs over.
    std::optional<std::vector<std::string>> rangeForValues(const SourceFile& file,
                                                           std::size_t lookupAt,
                                                           const std::string& name,
                                                           const std::string& place) {
        const auto& tokens = file.tokens;
        for (std::size_t at = lookupAt; at-- > 0;) {
            if (!is(tokens, at, "for") || !is(tokens, at + 1, "(")) {
                continue;
            }
            const auto end = closing(tokens, at + 1);
            const auto header = splitAt(tokens, {at + 2, end}, ":");
            // Passed over are a header that does not split into two at one `:`, a range that is
            // more than a single token, and a loop whose body ends before the lookup. The search
            // then goes on to earlier loops.
            if (header.size() != 2 || header[1].second - header[1].first != 1 ||
                bodyEnd(tokens, end + 1) < lookupAt) {
                continue;
            }
            const auto index = bindingIndex(tokens, header[0], name);
            if (!index) {
                continue;
            }
            return tableColumn(tokens[header[1].first].text, *index, place);
        }
        return std::nullopt;
    }

    // The end of the statement starting at `start`: its closing brace, or its semicolon.
    static std::size_t bodyEnd(const Tokens& tokens, std::size_t start) {
        if (is(tokens, start, "{")) {
            return closing(tokens, start);
        }
        // Groups are jumped over, so a semicolon inside a lambda or a nested block does not end
        // the statement.
        for (auto at = start; at < tokens.size(); ++at) {
            if (is(tokens, at, "(") || is(tokens, at, "{") || is(tokens, at, "[")) {
                at = closing(tokens, at);
            } else if (is(tokens, at, ";")) {
                return at;
            }
        }
        return tokens.size();
    }

    // Where `name` stands among the names a range-for declares (0 for a plain variable).
    static std::optional<std::size_t> bindingIndex(const Tokens& tokens, Range declaration,
                                                   const std::string& name) {
        // For `const auto& [id, key]` the name key gives 1, the column tableColumn() then reads.
        // Without brackets the variable is the last token of the declaration.
        for (std::size_t at = declaration.first; at < declaration.second; ++at) {
            if (is(tokens, at, "[")) {
                const auto names = splitAt(tokens, {at + 1, closing(tokens, at)}, ",");
                for (std::size_t i = 0; i < names.size(); ++i) {
                    if (names[i].second - names[i].first == 1 &&
                        tokens[names[i].first].text == name) {
                        return i;
                    }
                }
                return std::nullopt;
            }
        }
        const auto& last = tokens[declaration.second - 1];
        return last.kind == Token::Kind::identifier && last.text == name
                   ? std::optional<std::size_t>(0)
                   : std::nullopt;
    }

    // The texts at `index` in each braced entry of the table `table` (defined anywhere).
    std::optional<std::vector<std::string>> tableColumn(const std::string& table, std::size_t index,
                                                        const std::string& place) {
        for (const auto& file : files_) {
            const auto& tokens = file.tokens;
            for (std::size_t at = 0; at + 1 < tokens.size(); ++at) {
                if (tokens[at].kind != Token::Kind::identifier || tokens[at].text != table) {
                    continue;
                }
                // Only a name followed directly by `{` or `= {` is taken as the definition, so
                // uses such as the loop header are passed over. The first one found in the order
                // of files_ wins.
                std::size_t open = at + 1 + (is(tokens, at + 1, "=") ? 1 : 0);
                if (!is(tokens, open, "{")) {
                    continue;
                }
                // For `{{{"a", "b"}, {"c", "d"}}}` the outer list has a single item that starts
                // with two braces, so the step inside gives the two real entries. A plain table
                // with one entry, `{{"a", "b"}}`, has a string after the second brace and stays as
                // it is.
                auto entries = bracedItems(tokens, open);
                // std::array's double braces
                if (entries.size() == 1 && is(tokens, entries[0].first, "{") &&
                    is(tokens, entries[0].first + 1, "{")) {
                    entries = bracedItems(tokens, entries[0].first);
                }
                std::vector<std::string> values;
                for (const auto& entry : entries) {
                    const auto items = is(tokens, entry.first, "{")
                                           ? bracedItems(tokens, entry.first)
                                           : std::vector<Range>{entry};
                    if (index >= items.size() || items[index].second - items[index].first != 1 ||
                        tokens[items[index].first].kind != Token::Kind::string) {
                        problem(place, "an entry of " + table + " has no text in that place");
                        // An empty list, not nullopt: resolve() then stops here instead of trying
                        // constants and reporting the same key again, and lookup() records no use.
                        return std::vector<std::string>{};
                    }
                    values.push_back(tokens[items[index].first].text);
                }
                return values;
            }
        }
        return std::nullopt;
    }

    bool isErrorType(const std::string& type) const {
        for (const auto& file : files_) {
            const auto& tokens = file.tokens;
            for (std::size_t at = 0; at + 4 < tokens.size(); ++at) {
                if ((is(tokens, at, "class") || is(tokens, at, "struct")) &&
                    tokens[at + 1].text == type && is(tokens, at + 2, ":") &&
                    is(tokens, at + 3, "public") && tokens[at + 4].text == "Error") {
                    return true;
                }
            }
        }
        return false;
    }

    // The raw values of the error type `type`: the texts of its raw-value table, or else the
    // first argument of each construction. Nothing when `type` is no error type.
    std::optional<std::vector<std::string>> errorCodes(const std::string& type,
                                                       const std::string& place) {
        if (!isErrorType(type)) {
            return std::nullopt;
        }
        std::set<std::string> codes;
        for (const auto& file : files_) {
            const auto& tokens = file.tokens;
            for (std::size_t at = 0; at + 3 < tokens.size(); ++at) {
                if (is(tokens, at, "rawValueTable") && is(tokens, at + 1, "(") &&
                    tokens[at + 2].text == type && is(tokens, at + 3, "::")) {
                    // The body is the first `{` after the match. Each string in it, at any depth,
                    // is taken as a code, and the set sorts them and drops repeats. This first
                    // table settles the answer, so constructions are not looked at.
                    auto body = at;
                    while (body < tokens.size() && !is(tokens, body, "{")) {
                        ++body;
                    }
                    for (auto inside = body; inside < closing(tokens, body); ++inside) {
                        if (tokens[inside].kind == Token::Kind::string) {
                            codes.insert(tokens[inside].text);
                        }
                    }
                    return std::vector<std::string>(codes.begin(), codes.end());
                }
            }
        }
        for (const auto& file : files_) {
            constructionCodes(file, type, codes);
        }
        if (codes.empty()) {
            problem(place, "no raw values of " + type + " found");
        }
        return std::vector<std::string>(codes.begin(), codes.end());
    }

    // Adds the literal first argument of each construction of `type` in `file`: `type(...)`,
    // `type{...}` or `type name(...)`. Declarations (`type(std::string key)`, `const type&`)
    // are passed over; a construction from anything but a literal is a problem.
    void constructionCodes(const SourceFile& file, const std::string& type,
                           std::set<std::string>& codes) {
        const auto& tokens = file.tokens;
        // Starts at 1 because the token before is looked at. The checks on it leave out
        // destructors, the type's own definition and out-of-class members such as `Foo::Foo(`.
        for (std::size_t at = 1; at + 1 < tokens.size(); ++at) {
            if (tokens[at].kind != Token::Kind::identifier || tokens[at].text != type ||
                is(tokens, at - 1, "::") || is(tokens, at - 1, "~") ||
                is(tokens, at - 1, "class") || is(tokens, at - 1, "struct")) {
                continue;
            }
            // Steps over a variable's name, so `Foo error("x")` is read like `Foo("x")`.
            auto open = at + 1;
            if (tokens[open].kind == Token::Kind::identifier) {
                ++open;
            }
            if (!is(tokens, open, "(") && !is(tokens, open, "{")) {
                continue;
            }
            const auto arguments = bracedItems(tokens, open);
            if (arguments.empty()) {
                continue;
            }
            const auto [first, last] = arguments[0];
            if (last - first == 1 && tokens[first].kind == Token::Kind::string) {
                codes.insert(tokens[first].text);
                continue;
            }
            // Two identifiers in a row mean a parameter with its type: in `std::string key` they
            // are string and key. A trailing `&` covers an unnamed parameter such as `Foo&&`.
            bool declaration = false;
            for (auto i = first; i + 1 < last; ++i) {
                declaration = declaration || (tokens[i].kind == Token::Kind::identifier &&
                                              tokens[i + 1].kind == Token::Kind::identifier);
            }
            declaration = declaration || is(tokens, last - 1, "&") || is(tokens, last - 1, "&&");
            if (!declaration) {
                problem(file.path + ":" + std::to_string(tokens[at].line),
                        type + " is built from a raw value that is not a literal");
            }
        }
    }

    void problem(const std::string& place, const std::string& what) {
        result_.problems.push_back(place + ": " + what);
    }

    std::vector<SourceFile> files_;
    StringKeyScan result_;
};

}  // namespace

StringKeyScan scanStringKeys(const std::map<std::string, std::string>& sources) {
    return Scanner(sources).scan();
}

std::map<std::string, std::string> readSources(const std::string& folder) {
    std::map<std::string, std::string> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        // Paths are relative to the folder and use forward slashes on each platform, so the places
        // reported do not depend on where the folder is.
        sources[std::filesystem::relative(entry.path(), folder).generic_string()] = contents.str();
    }
    return sources;
}

}  // namespace quorvane::test
