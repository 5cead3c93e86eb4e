#pragma once
#include <string>

namespace eapack {

// What the self-removal batch works on. Paths are full paths in the ANSI code page.
struct TSelfDeleteBatch {
  std::string FilePath;     // the program to remove once its process has ended
  bool RemoveFolder = true; // then also its folder, if that is empty
  std::string BatchPath;    // the batch file itself, alone in a folder of its own
  std::string SystemFolder; // where cmd.exe and PING.EXE are taken from, without trailing backslash
  // Tries to delete the file, about one second apart, before the batch gives up.
  int Tries = 60;
};

constexpr int kSelfDeleteTries = 60;

// The folder part of a path with its trailing delimiter ("C:\a\b.exe" -> "C:\a\"); empty when the
// path names no folder.
std::string FolderWithDelimiter(const std::string &path);

// The batch text, lines ended by CR LF. It deletes FilePath as soon as its process has released it,
// pausing between tries and giving up after Tries of them; removes its folder if asked and empty;
// then deletes itself and its own folder.
std::string SelfDeleteBatchText(const TSelfDeleteBatch &batch);

// Writes the batch into a new folder of its own under the temporary folder (writable only by
// administrators and the system) and starts it hidden, at idle priority, through the system
// folder's cmd.exe. True when the batch was written and its process started. Windows only.
bool ScheduleSelfDelete(const std::string &filePath, bool removeFolder);

} // namespace eapack
