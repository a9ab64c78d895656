// Reading the position table file and the shelf's recovery record from any bytes: the answer is
// a table, a record, or the documented error, never a crash, a hang or another exception.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "items/NativeMenuError.h"
#include "layout/MenuBarPositionTable.h"

using quorvane::MenuBarPositionTable;
using quorvane::NativeMenuError;

namespace {

void expectFormatError(const NativeMenuError& error) {
    if (error.which() != NativeMenuError::Case::positionFormat) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const auto table = MenuBarPositionTable::parsePositionFile(bytes);
        if (table.empty()) {
            std::abort();
        }
        // What was read can be written back and reads the same.
        MenuBarPositionTable::Edit edit{table, table};
        if (table.size() == 1) {
            const auto record = MenuBarPositionTable::encodeShelfRecovery(edit, "/fuzz/file.plist");
            if (!(MenuBarPositionTable::decodeShelfRecovery(record, "/fuzz/file.plist") == edit)) {
                std::abort();
            }
        }
    } catch (const NativeMenuError& error) {
        expectFormatError(error);
    }
    try {
        (void)MenuBarPositionTable::decodeShelfRecovery(bytes, "/fuzz/file.plist");
    } catch (const NativeMenuError& error) {
        expectFormatError(error);
    }
    return 0;
}
