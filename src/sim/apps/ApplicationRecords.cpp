/*
 * Keeps one JSON file per process and hands a record back only when the folder, the file, its
 * contents and, for the live lookups, the running process all agree. Writing goes from publish
 * through the folder checks and toJson to a whole-file replacement. Reading is layered: stored
 * checks the folders and the file and parses it, live compares that record with the process table,
 * and allLive puts each file name it finds through live. The object holds nothing but the folder
 * path, so the state is on disk and every call checks it afresh.
 */
#include "sim/apps/ApplicationRecords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/FileContents.h"
#include "sim/apps/ProcessTable.h"

namespace quorvane::sim {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// No record comes near this; a bigger file is not one.
constexpr off_t largestRecord = 64 * 1024;

// A folder or file of the user's own that nobody else may change: not a link, owned by this
// user, without permissions for the group or others.
bool isPrivate(const struct stat& status) {
    // The mask covers the group and other bits: mode 0600 leaves 0 and passes, 0640 leaves 040 and
    // fails. Links are ruled out by the callers, through lstat or O_NOFOLLOW.
    return status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

bool isPrivateFolder(const fs::path& folder) {
    struct stat status {};
    // lstat looks at the link itself, so a link to a folder fails S_ISDIR even when its target
    // would pass.
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && isPrivate(status);
}

// Makes the folder (mode 0700) when it is missing; answers whether it is private.
bool ensurePrivateFolder(const fs::path& folder) {
    // An existing entry is no failure here, also when another process made it a moment ago; the
    // check below decides whether it will do. mkdir makes a single level, so the parent must exist
    // already.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return isPrivateFolder(folder);
}

// Owns one file descriptor and closes it on every way out of a function. Copying is off because
// two owners would close the same number twice. A negative value stands for a failed open and is
// not closed.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_;
};

std::optional<std::string> readPrivateFile(const fs::path& file) {
    // O_NOFOLLOW makes the open fail when the file name itself is a link. The checks that follow
    // use fstat on the open descriptor, so they concern the very file that is read, even if the
    // name is replaced meanwhile.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || !isPrivate(status) ||
        status.st_size > largestRecord) {
        return std::nullopt;
    }
    // The size is fixed here. An empty file gives an empty string, which fromJson then refuses as
    // unparsable.
    std::string contents(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < contents.size()) {
        // A read may deliver less than asked: of 300 bytes, 200 may come first and 100 on the next
        // round, written behind the first part.
        const ssize_t count = ::read(fd.get(), contents.data() + done, contents.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended before the size fstat gave, so the contents are incomplete and
        // count as unreadable.
        if (count <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(count);
    }
    return contents;
}

// A missing key and null both mean no value and leave valid alone; a value of another type clears
// it. Neither this function nor field ever sets valid back to true, so one bad field spoils the
// whole record.
std::optional<std::string> optionalText(const Json& object, const char* key, bool& valid) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        valid = false;
        return std::nullopt;
    }
    return found->get<std::string>();
}

// Reads a required value: a missing key or a wrong type clears valid and gives an empty T, which
// the caller must not use. The type is chosen at compile time, and a T without a branch here ends
// as invalid.
template <class T>
T field(const Json& object, const char* key, bool& valid) {
    const auto found = object.find(key);
    if (found == object.end()) {
        valid = false;
        return T{};
    }
    if constexpr (std::is_same_v<T, bool>) {
        if (found->is_boolean()) {
            return found->get<bool>();
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (found->is_string()) {
            return found->get<std::string>();
        }
    } else if constexpr (std::is_same_v<T, double>) {
        if (found->is_number()) {
            return found->get<double>();
        }
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        // The parser stores only non-negative whole numbers as unsigned, so 5 passes while -5 and
        // 5.0 are refused.
        if (found->is_number_unsigned()) {
            return found->get<std::uint64_t>();
        }
    }
    valid = false;
    return T{};
}

// The record files' names: the process identifier and ".json".
std::optional<std::int32_t> pidOfFile(const std::string& name) {
    constexpr std::string_view suffix = ".json";
    if (!name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view digits(name.data(), name.size() - suffix.size());
    std::int32_t pid = 0;
    // The number must fill the whole name before the suffix: "412.json" gives 412, "412x.json"
    // stops at the x, and "99999999999.json" is out of range for 32 bits.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc{} || end != digits.data() + digits.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

}  // namespace

// The keys and value types must match what fromJson reads. Absent optionals are written as null,
// which reads back as absent.
std::string ApplicationRecord::toJson() const {
    Json json = {
        {"pid", pid},
        {"startTicks", startTicks},
        {"program", program},
        {"bundleIdentifier", bundleIdentifier ? Json(*bundleIdentifier) : Json(nullptr)},
        {"name", name ? Json(*name) : Json(nullptr)},
        {"bundlePath", bundlePath},
        {"executablePath", executablePath},
        {"launchDate", launchDate},
        {"hidden", hidden},
        {"active", active},
        {"frontmost", frontmost},
        {"activations", activations},
        {"deactivations", deactivations},
        {"hides", hides},
        {"unhides", unhides},
    };
    return json.dump(2) + "\n";
}

std::optional<ApplicationRecord> ApplicationRecord::fromJson(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    bool valid = true;
    ApplicationRecord record;
    // Read at 64 bits and narrowed after the range check below; cast directly, 4294967297 would
    // turn into process 1.
    const auto pid = field<std::uint64_t>(json, "pid", valid);
    record.startTicks = field<std::uint64_t>(json, "startTicks", valid);
    record.program = field<std::string>(json, "program", valid);
    record.bundleIdentifier = optionalText(json, "bundleIdentifier", valid);
    record.name = optionalText(json, "name", valid);
    record.bundlePath = field<std::string>(json, "bundlePath", valid);
    record.executablePath = field<std::string>(json, "executablePath", valid);
    record.launchDate = field<double>(json, "launchDate", valid);
    record.hidden = field<bool>(json, "hidden", valid);
    record.active = field<bool>(json, "active", valid);
    record.frontmost = field<bool>(json, "frontmost", valid);
    record.activations = field<std::uint64_t>(json, "activations", valid);
    record.deactivations = field<std::uint64_t>(json, "deactivations", valid);
    record.hides = field<std::uint64_t>(json, "hides", valid);
    record.unhides = field<std::uint64_t>(json, "unhides", valid);
    if (!valid || pid == 0 ||
        pid > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    record.pid = static_cast<std::int32_t>(pid);
    return record;
}

// Works out the path without creating anything; the folders are made on the first publish. A
// runtime folder that is relative or not private is passed over for the temporary one. That one
// may be shared between users, so the user number goes into the name, as in
// /tmp/quorvane-1000/applications.
fs::path ApplicationRecords::defaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && fs::path(runtime).is_absolute() && isPrivateFolder(runtime)) {
        return fs::path(runtime) / "quorvane" / "applications";
    }
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    if (error || !temporary.is_absolute()) {
        temporary = "/tmp";
    }
    return temporary / ("quorvane-" + std::to_string(::getuid())) / "applications";
}

ApplicationRecords::ApplicationRecords(fs::path folder) : folder_(std::move(folder)) {}

fs::path ApplicationRecords::file(std::int32_t pid) const {
    return folder_ / (std::to_string(pid) + ".json");
}

bool ApplicationRecords::folderIsSafe() const {
    // Parent first, since each call makes one level only. Whoever can change the parent could swap
    // the folder inside it, so both must be private. Readers use isPrivateFolder instead and so
    // create nothing.
    return ensurePrivateFolder(folder_.parent_path()) && ensurePrivateFolder(folder_);
}

bool ApplicationRecords::publish(const ApplicationRecord& record) const {
    if (record.pid <= 0 || !folderIsSafe()) {
        return false;
    }
    const std::string json = record.toJson();
    try {
        replaceFileContents(
            file(record.pid),
            std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
    } catch (const FileReplacementError&) {
        return false;
    }
    return true;
}

void ApplicationRecords::remove(std::int32_t pid) const {
    // The result of unlink is not looked at, so removing a record that is already gone does
    // nothing.
    if (pid > 0 && isPrivateFolder(folder_)) {
        ::unlink(file(pid).c_str());
    }
}

std::optional<ApplicationRecord> ApplicationRecords::stored(std::int32_t pid) const {
    if (pid <= 0 || !isPrivateFolder(folder_.parent_path()) || !isPrivateFolder(folder_)) {
        return std::nullopt;
    }
    const auto contents = readPrivateFile(file(pid));
    if (!contents) {
        return std::nullopt;
    }
    auto record = ApplicationRecord::fromJson(*contents);
    // The identifier inside must agree with the file name, so a file copied to another name is not
    // taken for that process.
    if (!record || record->pid != pid) {
        return std::nullopt;
    }
    return record;
}

std::optional<ApplicationRecord> ApplicationRecords::live(std::int32_t pid) const {
    auto record = stored(pid);
    if (!record) {
        return std::nullopt;
    }
    const auto process = ProcessTable::process(pid);
    // If process 900 was recorded with start 5000 and a later process 900 started at 8000, the
    // ticks differ and the record is ignored. The program comparison covers a process that
    // replaced itself through exec, which keeps both identifier and start.
    if (!process || process->hasEnded() || process->startTicks != record->startTicks ||
        ProcessTable::executable(pid) != record->program) {
        return std::nullopt;
    }
    return record;
}

std::vector<ApplicationRecord> ApplicationRecords::allLive() const {
    std::vector<ApplicationRecord> result;
    std::error_code error;
    if (!isPrivateFolder(folder_)) {
        return result;
    }
    // A folder that cannot be opened sets error and gives an empty loop. Files with other names
    // and records that are no longer live are skipped, not deleted.
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        if (const auto pid = pidOfFile(entry.path().filename().string())) {
            if (auto record = live(*pid)) {
                result.push_back(std::move(*record));
            }
        }
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(result.begin(), result.end(),
              [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return result;
}

}  // namespace quorvane::sim
