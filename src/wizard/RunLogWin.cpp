#include "wizard/RunLogWin.h"

#include "install/RunReport.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {

// Creates the file new, replacing only a plain file that stands at the path.
TWinFile CreateLogFile(const std::string &path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
      throw EFileError("The log " + Quoted(path) + " is not a plain file; it is left alone",
                       ERROR_ACCESS_DENIED);
    unsigned long error = 0;
    if (!RemoveFile(path, &error))
      throw EFileError("Cannot replace the log " + Quoted(path), error);
  }
  // Created new: a link put there meanwhile makes this fail instead of being followed.
  return TWinFile(path, TFileAccess::Write, kShareRead, TFileCreation::CreateNew);
}

} // namespace

TRunLog::TRunLog(const std::string &path) : File_(CreateLogFile(path)) {}

void TRunLog::Line(const std::string &utf8) {
  const std::string line = utf8 + "\r\n";
  File_.Write(line.data(), static_cast<std::int64_t>(line.size()));
}

void WireReport(TRunReport &report, TRunLog *log, TRunView *view) {
  report.OnProgress = [log, view](const std::string &message, std::int32_t percent) {
    if (log)
      log->Line(message);
    if (view)
      view->ShowLine(message, percent);
  };
  report.OnDiagnostic = [log](const std::string &message) {
    if (log)
      log->Line("Note: " + message);
  };
}

} // namespace eapack
