#pragma once
#include <string>
#include <utility>
#include <vector>

namespace eapack {

// What the self-removal batch works on. Paths are full paths in UTF-8.
struct TSelfDeleteBatch {
  std::string FilePath;     // the program to remove once its process has ended
  std::string FolderPath;   // then this folder (its own, with a trailing backslash) if empty; or none
  std::string BatchPath;    // the batch file itself
  std::string BatchFolder;  // the folder of its own that holds it, without trailing backslash
  std::string SystemFolder; // where cmd.exe and PING.EXE are taken from, without trailing backslash
  // Tries to delete the file, about one second apart, before the batch gives up.
  int Tries = 60;
};

constexpr int kSelfDeleteTries = 60;

// The security of the batch's folder (SDDL): full control for administrators and the system only,
// nothing inherited from the temporary folder, the same for the files made in it.
inline const char *const kBatchFolderSecurity = "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// The names of the environment variables that give the batch its paths.
inline const char *const kSelfDeleteFile = "EAPACK_DELETE_FILE";
inline const char *const kSelfDeleteFolder = "EAPACK_DELETE_FOLDER";
inline const char *const kSelfDeleteBatch = "EAPACK_DELETE_BATCH";
inline const char *const kSelfDeleteBatchFolder = "EAPACK_DELETE_BATCH_FOLDER";
inline const char *const kSelfDeleteCmd = "EAPACK_DELETE_CMD";
inline const char *const kSelfDeletePing = "EAPACK_DELETE_PING";

// The batch text, lines ended by CR LF, all ASCII. It deletes FilePath as soon as its process has
// released it, pausing between tries and giving up after Tries of them; then removes FolderPath if
// given and empty; then deletes itself and BatchFolder. The paths are not in the text: the
// interpreter reads a batch in the OEM code page, which holds other letters than a name may (or
// none of a name's), so it gets them from its environment, which it takes in Unicode.
std::string SelfDeleteBatchText(const TSelfDeleteBatch &batch);
// The variables the interpreter must be started with: name and path.
std::vector<std::pair<std::string, std::string>> SelfDeleteVariables(const TSelfDeleteBatch &batch);

// Writes the batch into a new folder of its own under the temporary folder (writable only by
// administrators and the system) and starts it hidden, at idle priority, through the system
// folder's cmd.exe. True when the batch was written and its process started. Windows only.
bool ScheduleSelfDelete(const std::string &filePath, bool removeFolder);

} // namespace eapack
