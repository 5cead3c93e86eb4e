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

} // namespace

std::string SelfDeleteBatchText(const TSelfDeleteBatch &batch) {
  const std::string file = Quoted(batch.FilePath);
  const std::string cmd = Quoted(batch.SystemFolder + "\\cmd.exe");
  const std::string ping = Quoted(batch.SystemFolder + "\\PING.EXE");
  // Pauses a second: the interpreter has no sleep command that every Windows (and Wine) knows.
  const std::string pause = ping + " -n 2 127.0.0.1";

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
  if (!batch.FolderPath.empty())
    line("rmdir " + Quoted(batch.FolderPath) + " 2>nul");
  line(":finish");
  // One line, read whole before it runs: the batch is gone once it has started. Its folder can go
  // only when the interpreter has let go of the batch (some keep it open to the end), so a second
  // interpreter removes it a second later.
  line("del " + Quoted(batch.BatchPath) + " & start \"\" /b " + cmd + " /d /c call " + pause +
       " ^>nul ^& rmdir " + Quoted(batch.BatchFolder));
  return text;
}

} // namespace eapack
