/*
 * Reads a whole file into a string, or replaces one by way of a temporary file and a rename. Both
 * paths hold the open file in a Descriptor, which closes it on every way out. Reading hands
 * failures back as an error code, while replacing throws through fail. The order of the
 * replacement's steps matters: mode, bytes, sync and close all come before the rename, and the
 * folder is synced last.
 */
#include "base/FileContents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorvane {

namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    // Forgets the number before closing, so a second call, such as the destructor's, does nothing
    // and returns true instead of closing a number reused elsewhere.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take only part: if 4 of 10 bytes went out, the next round offers the
        // remaining 6.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int error) {
    throw FileReplacementError("cannot " + std::string(what) + " " + path.string() + ": " +
                               std::strerror(error));
}

// The directory's entry for the rename reaches the disk too; a file system that cannot sync a
// directory has nothing more to do.
void syncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const Descriptor fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

}  // namespace

std::optional<std::string> readFileContents(const std::filesystem::path& path,
                                            std::error_code& error) {
    error.clear();
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    std::string contents;
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A folder opens for reading without complaint and is reported here, when the read fails.
        if (count < 0) {
            error = std::error_code(errno, std::generic_category());
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    return contents;
}

void replaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         mode_t mode) {
    // A name nobody can know in advance, created only if nothing has it.
    std::string name = path.string() + ".XXXXXX";
    // mkostemp overwrites the six X's in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    Descriptor fd(::mkostemp(buffer.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        fail(path, "create a file beside", errno);
    }
    const std::filesystem::path temporary(buffer.data());
    auto discard = [&](const char* what) {
        // Saved first, because close and unlink may change errno. fail throws, so no step after a
        // discard runs.
        const int error = errno;
        fd.close();
        ::unlink(temporary.c_str());
        fail(path, what, error);
    };
    // Set explicitly, since mkostemp chooses its own mode; unlike a mode given to open, this one
    // is not cut down by the umask.
    if (::fchmod(fd.get(), mode) != 0) {
        discard("set the mode of");
    }
    if (!writeAll(fd.get(), bytes)) {
        discard("write");
    }
    // Without this, a crash could leave the new name on a file whose bytes never reached the disk.
    if (::fsync(fd.get()) != 0) {
        discard("sync");
    }
    if (!fd.close()) {
        discard("close");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(path, "replace", error);
    }
    syncFolder(path.parent_path());
}

}  // namespace quorvane
