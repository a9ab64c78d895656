#include <gtest/gtest.h>

#include "sim/windows/Canvas.h"

namespace quorvane::sim::test {
namespace {

// Pictures leave font caches behind for the life of the process; freed after the last test so
// that the leak checker sees only what the tests themselves leak.
class ReleaseFontCaches final : public ::testing::Environment {
  public:
    void TearDown() override { Canvas::releaseFontCaches(); }
};

[[maybe_unused]] ::testing::Environment* const releaseFontCaches =
    ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

}  // namespace
}  // namespace quorvane::sim::test
