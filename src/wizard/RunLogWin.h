#pragma once
// The /LOG file: one UTF-8 line per progress message, CR LF ended.
#include <cstdint>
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

// Whoever shows a run's progress lines as they come.
class TRunView {
public:
  virtual void ShowLine(const std::string &utf8Line, std::int32_t percent) = 0;

protected:
  ~TRunView() = default;
};

// Wires a run's report: every progress line goes to `log` (when there is one) and then to `view`
// (when there is one) with the percentage done; the run's diagnostics go to the log as notes.
void WireReport(TRunReport &report, TRunLog *log, TRunView *view = nullptr);

} // namespace eapack
