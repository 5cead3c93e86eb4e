#include "uninstall/SelfDelete.h"

namespace eapack {

namespace {

// A path as a batch line quotes it. Inside quotes only "%" keeps a meaning to the command
// interpreter (variable expansion), so it is doubled; Windows paths hold no quote characters.
std::string Quoted(const std::string &path) {
  std::string out = "\"";
  for (char c : path) {
    out += c;
    if (c == '%')
      out += '%';
  }
  out += '"';
  return out;
}

std::string WithoutTrailingDelimiter(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
    path.pop_back();
  return path;
}

} // namespace

std::string FolderWithDelimiter(const std::string &path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string SelfDeleteBatchText(const TSelfDeleteBatch &batch) {
  const std::string file = Quoted(batch.FilePath);
  const std::string cmd = Quoted(batch.SystemFolder + "\\cmd.exe");
  const std::string ping = Quoted(batch.SystemFolder + "\\PING.EXE");
  // Pauses a second: the interpreter has no sleep command that every Windows (and Wine) knows.
  const std::string pause = ping + " -n 2 127.0.0.1";
  const std::string folder = FolderWithDelimiter(batch.FilePath);
  const std::string batchFolder = WithoutTrailingDelimiter(FolderWithDelimiter(batch.BatchPath));

  std::string text;
  const auto line = [&text](const std::string &s) { text += s + "\r\n"; };
  line("@echo off");
  line("set tries=0");
  // The delete fails while the program still runs, because its file is locked.
  line(":repeat");
  line("del " + file + " 2>nul");
  line("if not exist " + file + " goto removed");
  line("set /a tries+=1");
  line("if %tries% geq " + std::to_string(batch.Tries) + " goto finish");
  line(pause + " >nul");
  line("goto repeat");
  line(":removed");
  if (batch.RemoveFolder && !folder.empty())
    line("rmdir " + Quoted(folder) + " 2>nul");
  line(":finish");
  // One line, read whole before it runs: the batch is gone once it has started. Its folder can go
  // only when the interpreter has let go of the batch (some keep it open to the end), so a second
  // interpreter removes it a second later.
  line("del " + Quoted(batch.BatchPath) + " & start \"\" /b " + cmd + " /d /c call " + pause +
       " ^>nul ^& rmdir " + Quoted(batchFolder));
  return text;
}

} // namespace eapack
