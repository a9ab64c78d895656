/*
 * Keeps one property list's table of menu bar weights, read from the file itself and changed
 * through the preferences domain named by the file's path. A change runs as read, compute, read
 * again, write, read back, and the resulting Edit holds both old and new values so that restore()
 * can undo it key by key. A write that fails to synchronise stays in unsettled_ until positions()
 * settles it. The shelf's temporary change also stores its Edit in the defaults first, and a
 * further edit is refused while that record exists. Access to the file comes from a stored
 * bookmark or, failing that, from an open panel.
 */
#include "layout/MenuBarPositionTable.h"

#include <cmath>

#include "base/StringTable.h"
#include "items/NativeMenuError.h"
#include "layout/PlanSupport.h"

namespace quorvane {

using plan::fail;
namespace fs = std::filesystem;

namespace {

using Numbers = MenuBarPositionTable::Numbers;
using Edit = MenuBarPositionTable::Edit;

constexpr std::string_view plistExtension = ".plist";

// NaN and the infinities are refused as well as values of other types.
bool isValidNumber(const PropertyList& value) {
    return value.isNumber() && std::isfinite(value.numberValue());
}

// Same keys, and equal numbers under each.
bool sameTable(const Numbers& a, const Numbers& b) {
    return a == b;
}

// An empty dictionary passes here; checkedTable() is the one that refuses it.
Numbers checkedNumbers(const PropertyList* value) {
    if (!value || !value->isDictionary()) {
        fail(NativeMenuError::Case::positionFormat);
    }
    Numbers numbers;
    for (const auto& [name, number] : value->dictionary()) {
        // A Boolean would read as a number on the platform; it is refused.
        if (!isValidNumber(number)) {
            fail(NativeMenuError::Case::positionFormat);
        }
        numbers.emplace(name, number);
    }
    return numbers;
}

// The original values of the keys that still hold what the edit wrote; a key someone else
// changed since is theirs now. Only keys in the table: never add one.
Numbers restorableEntries(const Edit& edit, const Numbers& current) {
    // With original A=100 and written A=250, a table still holding A=250 yields A=100. If A now
    // holds 300, or is gone from the table, the result is empty and A is left alone.
    Numbers restorable;
    for (const auto& [name, original] : edit.original) {
        const auto now = current.find(name);
        const auto written = edit.written.find(name);
        if (now != current.end() && written != edit.written.end() &&
            now->second == written->second) {
            restorable.emplace(name, original);
        }
    }
    return restorable;
}

// Works on its own copy of the table, so the caller's stays available for comparison. An absent
// name would be added, which is why callers pass only names already found in the table.
Numbers withValues(Numbers table, const Numbers& values) {
    for (const auto& [name, number] : values) {
        table.insert_or_assign(name, number);
    }
    return table;
}

}  // namespace

fs::path MenuBarPositionTable::systemFile(const fs::path& home) {
    return home /
           "Library/Group Containers/com.apple.MenuBar/Library/Preferences/"
           "com.apple.MenuBar.plist";
}

// Purely lexical, so symbolic links are not followed. Both sides of a path comparison must go
// through this.
fs::path MenuBarPositionTable::standardized(const fs::path& url) {
    auto path = fs::absolute(url).lexically_normal();
    // A trailing slash leaves an empty filename: "/a/b/" becomes "/a/b". The root has no filename
    // either, and is kept as it is.
    if (!path.has_filename() && path != path.root_path()) {
        path = path.parent_path();
    }
    return path;
}

MenuBarPositionTable::MenuBarPositionTable(fs::path file, Services services)
    : defaults_(services.defaults),
      preferences_(services.preferences),
      bookmarks_(services.bookmarks),
      files_(services.files),
      openPanel_(services.openPanel),
      strings_(services.strings),
      file_(std::move(file)) {}

// The preferences calls take the path without its extension: "/a/table.plist" gives "/a/table".
std::string MenuBarPositionTable::domain() const {
    auto path = fs::absolute(file_).string();
    if (path.ends_with(plistExtension)) {
        path.resize(path.size() - plistExtension.size());
    }
    return path;
}

// A missing table and an empty one both fail with positionFormat, so no edit starts from a table
// without entries.
MenuBarPositionTable::Numbers MenuBarPositionTable::checkedTable(const PropertyList* value) {
    auto numbers = checkedNumbers(value);
    if (numbers.empty()) {
        fail(NativeMenuError::Case::positionFormat);
    }
    return numbers;
}

MenuBarPositionTable::Numbers MenuBarPositionTable::parsePositionFile(
    std::span<const std::uint8_t> bytes) {
    PropertyList contents;
    // Translated because the recovery paths in edit() and revealForShelf() catch NativeMenuError
    // only.
    try {
        contents = PropertyList::parse(bytes);
    } catch (const PropertyListError&) {
        fail(NativeMenuError::Case::positionFormat);
    }
    return checkedTable(contents.find(key));
}

// The doubles are for planning and display. Writes start from the Numbers instead, so entries an
// edit doesn't touch go back as the values that were read.
PositionTable MenuBarPositionTable::doubles(const Numbers& numbers) {
    PositionTable result;
    for (const auto& [name, number] : numbers) {
        result.emplace(name, number.numberValue());
    }
    return result;
}

MenuBarPositionTable::Edit MenuBarPositionTable::decodeShelfRecovery(
    std::span<const std::uint8_t> bytes, const fs::path& standardFile) {
    PropertyList record;
    try {
        record = PropertyList::parse(bytes);
    } catch (const PropertyListError&) {
        fail(NativeMenuError::Case::positionFormat);
    }
    const auto* path = record.find("file");
    // A record made for another file is refused, since its weights mean nothing in this table. The
    // comparison is exact, so encoding and decoding must both be given the standardised path.
    if (!record.isDictionary() || !path || path->type() != PropertyList::Type::string ||
        path->string() != standardFile.string()) {
        fail(NativeMenuError::Case::positionFormat);
    }
    Edit edit{checkedNumbers(record.find("original")), checkedNumbers(record.find("written"))};
    // The sizes are compared first because this form of std::equal doesn't check where the second
    // range ends.
    const bool sameKeys =
        edit.original.size() == edit.written.size() &&
        std::equal(edit.original.begin(), edit.original.end(), edit.written.begin(),
                   [](const auto& a, const auto& b) { return a.first == b.first; });
    // Exactly one entry is accepted, under the same name on both sides: original A=100 with
    // written A=250 passes, while an empty pair or two names fail.
    if (edit.original.size() != 1 || !sameKeys) {
        fail(NativeMenuError::Case::positionFormat);
    }
    return edit;
}

PropertyList::Data MenuBarPositionTable::encodeShelfRecovery(const Edit& edit,
                                                             const fs::path& standardFile) {
    PropertyList::Dictionary original(edit.original.begin(), edit.original.end());
    PropertyList::Dictionary written(edit.written.begin(), edit.written.end());
    return PropertyList(PropertyList::Dictionary{
                            {"file", PropertyList(standardFile.string())},
                            {"original", PropertyList(std::move(original))},
                            {"written", PropertyList(std::move(written))},
                        })
        .serialize(PropertyList::Format::binary);
}

void MenuBarPositionTable::takeScope(const fs::path& url) {
    // The previous scope is given up before the next is taken. As scopedFile_ is set only after a
    // successful start, each stop here answers one start.
    if (scopedFile_) {
        bookmarks_.stopAccessingSecurityScopedResource(*scopedFile_);
    }
    if (bookmarks_.startAccessingSecurityScopedResource(url)) {
        scopedFile_ = url;
    } else {
        // Not a failure in itself: callers ask isAccessible() whether the file can be opened.
        scopedFile_.reset();
    }
}

bool MenuBarPositionTable::isAccessible() {
    return files_.canOpenForUpdating(file_);
}

// Gives up silently when there is no bookmark, when it doesn't resolve, or when it leads to a
// different file; callers find out from their own access to the file.
void MenuBarPositionTable::resolveBookmark(StaleBookmark stale) {
    const auto data = defaults_.data(bookmarkKey);
    if (!data) {
        return;
    }
    auto resolved = bookmarks_.resolve(*data, {.securityScope = true, .withoutUI = true});
    // Bookmarks may have been stored in plain form, as authorize() does when a scoped one can't be
    // made, so resolving is tried both ways.
    if (!resolved) {
        resolved = bookmarks_.resolve(*data, {.securityScope = false, .withoutUI = true});
    }
    if (!resolved || standardized(resolved->url) != standardized(file_)) {
        return;
    }
    takeScope(resolved->url);
    // A stale bookmark is renewed only on request and once the file really opens. readPositions()
    // passes `keep`, so a mere reading doesn't rewrite the stored bookmark.
    if (stale == StaleBookmark::refresh && resolved->isStale && isAccessible()) {
        auto fresh =
            bookmarks_.bookmarkData(resolved->url, platform::BookmarkCreation::securityScope);
        if (!fresh) {
            fresh = bookmarks_.bookmarkData(resolved->url, platform::BookmarkCreation::plain);
        }
        if (fresh) {
            defaults_.set(bookmarkKey, PropertyList(std::move(*fresh)));
        }
    }
}

// Goes past the preferences service to the bytes on disk, which lets settle() see the table
// without synchronising a pending value.
MenuBarPositionTable::Numbers MenuBarPositionTable::fileTable() {
    const auto bytes = files_.contents(file_);
    if (!bytes) {
        fail(NativeMenuError::Case::positionAccess);
    }
    return parsePositionFile(*bytes);
}

PositionTable MenuBarPositionTable::readPositions() {
    thread_.check("MenuBarPositionTable");
    if (!scopedFile_) {
        resolveBookmark(StaleBookmark::keep);
    }
    const auto numbers = fileTable();
    auto result = doubles(numbers);

    // While a reveal for the shelf is in force, show the table as it will be after its undo.
    if (const auto record = shelfRecovery()) {
        // With a record of original A=100 and written A=250, a file holding A=250 is reported as
        // A=100. If the file holds A=300, someone has moved the item since, and 300 is reported.
        const bool inForce =
            std::all_of(record->written.begin(), record->written.end(), [&](const auto& entry) {
                const auto found = numbers.find(entry.first);
                return found != numbers.end() && found->second == entry.second;
            });
        if (inForce) {
            for (const auto& [name, number] : record->original) {
                result[name] = number.numberValue();
            }
        }
    }
    return result;
}

MenuBarPositionTable::Numbers MenuBarPositionTable::positions() {
    // Must come before the synchronisation below, which could otherwise send a failed write's
    // pending value to the file. If settling fails, unsettled_ stays set and the next call tries
    // again.
    if (unsettled_) {
        settle();
    }
    const auto name = domain();
    if (!preferences_.synchronize(name)) {
        fail(NativeMenuError::Case::positionFormat);
    }
    const auto value = preferences_.copyValue(key, name);
    return checkedTable(value ? &*value : nullptr);
}

void MenuBarPositionTable::write(const Numbers& table, const Numbers& expected, const Edit& undo) {
    const auto name = domain();
    // Set before the value is handed over, so a failed synchronisation leaves behind what settle()
    // needs to undo it.
    unsettled_ = undo;
    preferences_.setValue(key, PropertyList(PropertyList::Dictionary(table.begin(), table.end())),
                          name);
    if (!preferences_.synchronize(name)) {
        fail(NativeMenuError::Case::positionAccess);
    }
    // Cleared before the read-back, because positions() would otherwise call settle(), which calls
    // write() again.
    unsettled_.reset();
    const auto back = positions();
    // Only the entries just written are compared; a change to another entry in the meantime
    // doesn't fail the write.
    for (const auto& [entry, number] : expected) {
        const auto found = back.find(entry);
        if (found == back.end() || !(found->second == number)) {
            fail(NativeMenuError::Case::positionChanged);
        }
    }
}

// Replaces what a failed write may have left pending with the file's own table, the failed
// edit undone in it key by key, before anything else synchronises the domain.
void MenuBarPositionTable::settle() {
    // A copy, since write() assigns to unsettled_ and then clears it while holding its `undo`
    // argument by reference.
    const auto undo = *unsettled_;
    const auto current = fileTable();
    const auto restorable = restorableEntries(undo, current);
    if (!sameTable(fileTable(), current)) {
        fail(NativeMenuError::Case::positionChanged);
    }
    // Written even when nothing is restorable, unlike in restore(): setting the file's own table
    // is what replaces the pending value.
    write(withValues(current, restorable), restorable, undo);
}

MenuBarPositionTable::Edit MenuBarPositionTable::edit(const Transform& transform) {
    thread_.check("MenuBarPositionTable");
    if (shelfRecovery()) {
        fail(NativeMenuError::Case::positionChanged);
    }
    const auto current = positions();
    const auto updates = transform(doubles(current));
    Numbers written;
    for (const auto& [name, weight] : updates) {
        written.emplace(name, PropertyList(weight));
    }
    for (const auto& [name, number] : written) {
        if (!current.contains(name)) {
            fail(NativeMenuError::Case::unverified);
        }
    }
    // Catches a change made while the transform ran; writing the whole table from the older
    // reading would overwrite it.
    if (!sameTable(positions(), current)) {
        fail(NativeMenuError::Case::positionChanged);
    }
    Edit result;
    for (const auto& [name, number] : written) {
        result.original.emplace(name, current.at(name));
    }
    result.written = written;
    if (written.empty()) {
        return result;
    }
    // Suppose A goes from 100 to 250 and the synchronisation fails. restore() first calls
    // positions(), which settles: a 250 that reached the file is set back to 100. restore() then
    // finds nothing left to undo.
    try {
        write(withValues(current, written), written, result);
    } catch (const NativeMenuError&) {
        // Undo what reached the file; a failing undo is the more urgent news.
        restore(result);
        throw;
    }
    return result;
}

void MenuBarPositionTable::restore(const Edit& edit) {
    thread_.check("MenuBarPositionTable");
    const auto current = positions();
    const auto restorable = restorableEntries(edit, current);
    // Reached when other changes have replaced the written values, or when they are already
    // undone, so a repeated restore does no harm.
    if (restorable.empty()) {
        return;
    }
    if (!sameTable(positions(), current)) {
        fail(NativeMenuError::Case::positionChanged);
    }
    write(withValues(current, restorable), restorable, edit);
}

bool MenuBarPositionTable::panel(const platform::OpenPanel&, const fs::path& url) {
    thread_.check("MenuBarPositionTable");
    // A path ending in a slash, such as "/Library/", has no filename and is accepted; one with a
    // filename must be the table's own file.
    if (!url.has_filename()) {
        return true;
    }
    return standardized(url) == standardized(file_);
}

// Returns false only when the panel is dismissed; a wrong or unopenable choice fails with
// positionAccess. Members are used after the sheet closes, so the table must outlive the wait.
Task<bool> MenuBarPositionTable::authorize(platform::WindowRef window) {
    thread_.check("MenuBarPositionTable");
    if (!scopedFile_) {
        resolveBookmark(StaleBookmark::refresh);
    }
    if (isAccessible()) {
        co_return true;
    }
    platform::OpenPanel::Configuration configuration;
    configuration.delegate = weak_from_this();
    configuration.directoryURL = file_.parent_path();
    configuration.nameFieldStringValue = file_.filename().string();
    configuration.title = strings_.text("editor.layoutAccess.title");
    configuration.message = strings_.text("editor.layoutAccess.detail");
    configuration.prompt = strings_.text("editor.layoutAccess.choose");
    configuration.canChooseDirectories = false;
    configuration.allowsMultipleSelection = false;
    configuration.canCreateDirectories = false;
    const auto response = co_await openPanel_.beginSheetModal(configuration, window);
    if (response.response != platform::OpenPanel::ModalResponse::ok) {
        co_return false;
    }
    if (!response.url || standardized(*response.url) != standardized(file_)) {
        fail(NativeMenuError::Case::positionAccess);
    }
    // The scope has to be taken before the check below, as it may be what makes the file
    // accessible.
    takeScope(*response.url);
    if (!isAccessible()) {
        fail(NativeMenuError::Case::positionAccess);
    }
    auto data = bookmarks_.bookmarkData(*response.url, platform::BookmarkCreation::securityScope);
    if (!data) {
        data = bookmarks_.bookmarkData(*response.url, platform::BookmarkCreation::plain);
    }
    // Without a bookmark the call still succeeds, because access has just been confirmed; the
    // defaults then keep what they held.
    if (data) {
        defaults_.set(bookmarkKey, PropertyList(std::move(*data)));
    }
    co_return true;
}

// None means no record. One that can't be decoded throws, and so also stops readPositions(),
// edit() and revealForShelf().
std::optional<MenuBarPositionTable::Edit> MenuBarPositionTable::shelfRecovery() {
    thread_.check("MenuBarPositionTable");
    const auto data = defaults_.data(shelfRecoveryKey);
    if (!data) {
        return std::nullopt;
    }
    return decodeShelfRecovery(*data, standardized(file_));
}

// Looks only for presence, so it can answer true where shelfRecovery() would throw.
bool MenuBarPositionTable::hasShelfRecoveryRecord() {
    thread_.check("MenuBarPositionTable");
    return defaults_.object(shelfRecoveryKey).has_value();
}

void MenuBarPositionTable::revealForShelf(const NativeMenuItem& item,
                                          const std::vector<NativeMenuItem>& inventory,
                                          const std::set<std::string>& ownerNames,
                                          const std::optional<std::string>& bundleIdentifier) {
    thread_.check("MenuBarPositionTable");
    if (shelfRecovery()) {
        fail(NativeMenuError::Case::positionChanged);
    }
    (void)readPositions();
    // The reading above proves only that the file can be read; the change needs it to open for
    // updating.
    if (!isAccessible()) {
        fail(NativeMenuError::Case::positionAccess);
    }
    const auto current = positions();
    const auto updates =
        PositionPlan::shelfReveal(doubles(current), item, inventory, ownerNames, bundleIdentifier);
    Edit change;
    for (const auto& [name, weight] : updates) {
        change.written.emplace(name, PropertyList(weight));
        change.original.emplace(name, current.at(name));
    }

    // The record goes to disk before the table changes, so an interruption can be undone.
    const auto record = encodeShelfRecovery(change, standardized(file_));
    defaults_.set(shelfRecoveryKey, PropertyList(record));
    // Read back as well as synchronised, because the table may change only once its undo record is
    // known to be stored.
    if (!defaults_.synchronize() || defaults_.data(shelfRecoveryKey) != record) {
        fail(NativeMenuError::Case::positionAccess);
    }
    try {
        if (!sameTable(positions(), current)) {
            fail(NativeMenuError::Case::positionChanged);
        }
        write(withValues(current, change.written), change.written, change);
    } catch (const NativeMenuError&) {
        // Also right when the table was not yet changed: restore() finds no written value to undo,
        // and the record is removed.
        restoreShelfItem();
        throw;
    }
}

void MenuBarPositionTable::restoreShelfItem() {
    thread_.check("MenuBarPositionTable");
    const auto record = shelfRecovery();
    if (!record) {
        return;
    }
    (void)readPositions();
    // Comes before the record's removal: if it throws, the record survives and the undo can be
    // tried again.
    restore(*record);
    const auto bytes = defaults_.data(shelfRecoveryKey);
    defaults_.remove(shelfRecoveryKey);
    if (!defaults_.synchronize()) {
        // The removal didn't reach the disk, so the record is put back and a later call can find
        // it.
        if (bytes) {
            defaults_.set(shelfRecoveryKey, PropertyList(*bytes));
        }
        fail(NativeMenuError::Case::positionAccess);
    }
}

}  // namespace quorvane
