#pragma once
// What a run tells its caller while it goes: progress lines with the percentage done, warnings and
// diagnostics. One report serves the install run, the uninstall run and the programs run outside
// the run.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eapack {

// Windows' MulDiv: a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when c is 0
// or the result does not fit.
std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c);

class TRunReport {
public:
  using TProgressEvent = std::function<void(const std::string &message, std::int32_t percent)>;
  using TDiagnosticEvent = std::function<void(const std::string &message)>;

  TRunReport() = default;
  // A run reports into the one object its caller watches.
  TRunReport(const TRunReport &) = delete;
  TRunReport &operator=(const TRunReport &) = delete;

  // Counts `steps` (which may be 0) and reports the message with the percentage done.
  void Progress(const std::string &message, std::int32_t steps);
  // A file that could not be written or removed: a log line that counts no step, and a warning.
  void Warn(const std::string &message);
  // A failure that the run passes over without telling the user: kept in Diagnostics and reported
  // through OnDiagnostic, for logs.
  void Diagnose(const std::string &message);

  std::int32_t ProgressPos = 0;
  std::int32_t ProgressMax = 0;
  std::int32_t Warnings = 0; // Warn() calls of the last run
  std::vector<std::string> Diagnostics;
  TProgressEvent OnProgress;
  TDiagnosticEvent OnDiagnostic;
};

} // namespace eapack
