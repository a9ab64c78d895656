// Pictures leave font caches behind for the life of the process; a test program that draws
// includes this once, so that they are freed after the last test and the leak checker sees only
// what the tests themselves leak.

#pragma once

#include <gtest/gtest.h>

#include "sim/windows/Canvas.h"

namespace quorvane::test {

class ReleaseFontCaches final : public ::testing::Environment {
  public:
    void TearDown() override { sim::Canvas::releaseFontCaches(); }
};

// One registration per program, whichever files include this.
inline ::testing::Environment* const releaseFontCaches =
    ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

}  // namespace quorvane::test
