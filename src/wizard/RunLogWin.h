#pragma once
// The /LOG file: one UTF-8 line per progress message, CR LF ended.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Files.h"

namespace eapack {

class TRunLog {
public:
  // Creates the file new. An existing regular file is replaced; a folder, a link or any other
  // reparse point at the path is refused (EFileError), never followed.
  explicit TRunLog(const std::string &path);
  void Line(const std::string &utf8);

private:
  TWinFile File_;
};

class TRunReport;

// Wires a run's report: every progress line goes to `log` (when there is one) and then to `show`
// (when there is one) with the percentage done; the run's diagnostics go to the log as notes.
void WireReport(TRunReport &report, TRunLog *log,
                std::function<void(const std::string &utf8Line, std::int32_t percent)> show = {});

} // namespace eapack
