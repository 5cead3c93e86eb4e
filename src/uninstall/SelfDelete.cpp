#include "uninstall/SelfDelete.h"

namespace eapack {

std::string SelfDeleteBatchText(const TSelfDeleteBatch &batch) {
  // Every path comes from the environment (see SelfDeleteVariables): "%NAME%" expands to it whole,
  // in Unicode. Windows' interpreter does not parse the value again; Wine's does, and drops a "%"
  // in it, so for a path with one the values are expanded late ("!NAME!"), which Wine leaves alone.
  const bool late =
      batch.FilePath.find('%') != std::string::npos || batch.FolderPath.find('%') != std::string::npos;
  const std::string mark = late ? "!" : "%";
  const auto var = [&mark](const char *name) { return "\"" + mark + name + mark + "\""; };
  const std::string file = var(kSelfDeleteFile);
  // Pauses a second: the interpreter has no sleep command that every Windows (and Wine) knows.
  const std::string pause = var(kSelfDeletePing) + " -n 2 127.0.0.1";

  std::string text;
  const auto line = [&text](const std::string &s) { text += s + "\r\n"; };
  line("@echo off");
  if (late)
    line("setlocal EnableDelayedExpansion");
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
    line("rmdir " + var(kSelfDeleteFolder) + " 2>nul");
  line(":finish");
  if (late)
    line("endlocal");
  // One line, read whole before it runs: the batch is gone once it has started. Its folder can go
  // only when the interpreter has let go of the batch (some keep it open to the end), so a second
  // interpreter removes it a second later; its command line gets the paths expanded.
  const auto early = [](const char *name) { return "\"%" + std::string(name) + "%\""; };
  line("del " + early(kSelfDeleteBatch) + " & start \"\" /b " + early(kSelfDeleteCmd) + " /d /c call " +
       early(kSelfDeletePing) + " -n 2 127.0.0.1 ^>nul ^& rmdir " + early(kSelfDeleteBatchFolder));
  return text;
}

std::vector<std::pair<std::string, std::string>> SelfDeleteVariables(const TSelfDeleteBatch &batch) {
  std::vector<std::pair<std::string, std::string>> variables = {
      {kSelfDeleteFile, batch.FilePath},
      {kSelfDeleteBatch, batch.BatchPath},
      {kSelfDeleteBatchFolder, batch.BatchFolder},
      {kSelfDeleteCmd, batch.SystemFolder + "\\cmd.exe"},
      {kSelfDeletePing, batch.SystemFolder + "\\PING.EXE"},
  };
  if (!batch.FolderPath.empty())
    variables.emplace_back(kSelfDeleteFolder, batch.FolderPath);
  return variables;
}

} // namespace eapack
