#include "base/FileContents.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorvane {

std::optional<std::string> readFileContents(const std::filesystem::path& path,
                                            std::error_code& error) {
    error.clear();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    std::string contents;
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = std::error_code(errno, std::generic_category());
            ::close(descriptor);
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return contents;
}

}  // namespace quorvane
