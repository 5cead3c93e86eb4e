/*
 * Checks that TScopeGuard runs its callback once when its scope ends, whether normally or through
 * an exception, and not at all after Release.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ScopeGuard.h"

namespace eapack {
namespace {

TEST(ScopeGuard, UndoesOnEarlyExitAndOnExceptionsButNotOnceReleased) {
  int undone = 0;
  {
    TScopeGuard guard([&] { ++undone; });
  }
  EXPECT_EQ(undone, 1);

  {
    TScopeGuard guard([&] { ++undone; });
    guard.Release();
  }
  EXPECT_EQ(undone, 1);

  EXPECT_THROW(
      {
        TScopeGuard guard([&] { ++undone; });
        throw std::runtime_error("failed half-way");
      },
      std::runtime_error);
  EXPECT_EQ(undone, 2);
}

} // namespace
} // namespace eapack
