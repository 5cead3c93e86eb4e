/*
 * Provides integer percentage arithmetic and the report's counters. Progress adds steps to
 * ProgressPos and passes the percentage of ProgressMax to OnProgress; Warn counts a warning and
 * reports it as progress of zero steps; Diagnose stores a message and forwards it.
 */
#include "install/RunReport.h"

namespace eapack {

std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0)
    return -1;
  std::int64_t numerator = static_cast<std::int64_t>(a) * b;
  std::int64_t denominator = c;
  // Moving the divisor's sign onto the numerator means the rounding below only has to look at one
  // sign. Example: 7 * 100 / -8 gives numerator -700 and denominator 8; half is 4, and (-704) / 8
  // truncates to -88, so -87.5 rounds away from zero.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const std::int64_t half = denominator / 2;
  const std::int64_t result =
      numerator >= 0 ? (numerator + half) / denominator : (numerator - half) / denominator;
  if (result > INT32_MAX || result < -INT32_MAX)
    return -1;
  return static_cast<std::int32_t>(result);
}

void TRunReport::Progress(const std::string &message, std::int32_t steps) {
  // Wraps instead of overflowing; a run never comes near it.
  ProgressPos =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(ProgressPos) + static_cast<std::uint32_t>(steps));
  if (OnProgress)
    OnProgress(message, MulDivRounded(ProgressPos, 100, ProgressMax));
}

void TRunReport::Warn(const std::string &message) {
  ++Warnings;
  Progress(message, 0);
}

void TRunReport::Diagnose(const std::string &message) {
  Diagnostics.push_back(message);
  if (OnDiagnostic)
    OnDiagnostic(message);
}

} // namespace eapack
