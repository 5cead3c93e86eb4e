/*
 * Tests MulDivRounded and how TRunReport turns steps into lines. Progress adds its step count to
 * ProgressPos and, when OnProgress is set, passes the message with the percentage
 * MulDivRounded(ProgressPos, 100, ProgressMax). Warn passes a line at that same percentage without
 * moving ProgressPos. Diagnose keeps its message in Diagnostics and hands it only to OnDiagnostic.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "install/RunReport.h"

namespace eapack {
namespace {

// Each case is a * b / c rounded half away from zero: 3 * 100 / 8 = 37.5 gives 38, and -37.5 gives
// -38. A zero divisor, or a result that is INT32_MIN or outside the int32 range, gives -1.
// INT32_MAX squared over INT32_MAX still comes back exact.
TEST(RunReport, MulDivRoundsHalfAwayFromZero) {
  const struct {
    std::int32_t a, b, c, expected;
  } cases[] = {
      {1, 100, 3, 33},
      {2, 100, 3, 67},
      {3, 100, 8, 38},
      {-3, 100, 8, -38},
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {1, -1, 2, -1},
      {-1, -1, 2, 1},
      {1, 2, -3, -1},
      {-1, 2, -3, 1},
      {0, 100, 7, 0},
      {5, 100, 0, -1},
      {0, 0, 0, -1},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {INT32_MIN, 1, 1, -1},
      {INT32_MIN, 1, -1, -1},
      {INT32_MAX, 2, 1, -1},
      {-INT32_MAX, 1, 1, -INT32_MAX},
      {INT32_MIN, INT32_MIN, INT32_MIN, -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(RunReport, ProgressReportsEveryMessageWithThePercentage) {
  TRunReport report;
  std::vector<std::pair<std::string, std::int32_t>> reports;
  report.Progress("before any handler", 1); // counted, reported to nobody
  EXPECT_EQ(report.ProgressPos, 1);
  report.OnProgress = [&](const std::string &message, std::int32_t percent) {
    reports.emplace_back(message, percent);
  };
  // ProgressMax is still 0 here, so the division fails and the percentage is -1.
  report.Progress("no maximum yet", 0);
  report.ProgressPos = 0;
  report.ProgressMax = 8;
  // 3 of 8 steps is 37.5 %, rounded to 38. The warning adds no step and repeats 38, and 5 more
  // steps reach 8 of 8, which is 100.
  report.Progress("a", 3);
  report.Progress("WARNING: b", 0);
  report.Progress("c", 5);
  const std::vector<std::pair<std::string, std::int32_t>> expected = {
      {"no maximum yet", -1}, {"a", 38}, {"WARNING: b", 38}, {"c", 100}};
  EXPECT_EQ(reports, expected);
}

// A warning is a line at the current percentage that counts no step; a diagnostic is no line at
// all, only kept and passed to its own handler.
TEST(RunReport, WarningsAreCountedLinesAndDiagnosticsStayOutOfTheProgress) {
  TRunReport report;
  report.ProgressMax = 4;
  std::vector<std::pair<std::string, std::int32_t>> lines;
  std::vector<std::string> notes;
  report.OnProgress = [&](const std::string &message, std::int32_t percent) {
    lines.emplace_back(message, percent);
  };
  report.Progress("a", 1);
  report.Warn("WARNING: a");
  report.Diagnose("why a failed");
  report.Warn("WARNING: again");
  EXPECT_EQ(report.Warnings, 2);
  EXPECT_EQ(report.ProgressPos, 1);
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::int32_t>>{
                       {"a", 25}, {"WARNING: a", 25}, {"WARNING: again", 25}}));
  EXPECT_EQ(report.Diagnostics, std::vector<std::string>{"why a failed"});

  report.OnDiagnostic = [&](const std::string &message) { notes.push_back(message); };
  report.Diagnose("and another");
  EXPECT_EQ(notes, std::vector<std::string>{"and another"});
  EXPECT_EQ(report.Diagnostics.size(), 2u);
  EXPECT_EQ(lines.size(), 3u);
}

} // namespace
} // namespace eapack
