#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// The few file-system operations of the tool that the byte streams do not cover. Paths are UTF-8,
// as for TFileStream.
namespace eapack {

struct TFileInfo {
  bool Exists = false;
  bool IsFile = false;
  bool IsFolder = false;
  bool IsLink = false; // only reported when links are not followed
  std::int64_t Size = 0;
  std::uint64_t Created = 0; // Windows FILETIME; the modification time where the system keeps none
  std::uint64_t Modified = 0;
};

TFileInfo GetFileInfo(const std::string &path, bool followLinks = true);
// Sets the last-write (and, where the system allows, the creation) time. Raises EStreamError.
void SetFileTimes(const std::string &path, std::uint64_t created, std::uint64_t modified);
// Creates one folder; an existing folder is fine. Raises EFCreateError.
void CreateFolder(const std::string &path);
// Deletes a file the tool wrote (an output left incomplete); false when it could not be deleted.
bool DeleteOutputFile(const std::string &path);
// Renames `from` to `to`, replacing `to` in one step. Raises EFCreateError.
void RenameReplacing(const std::string &from, const std::string &to);
// Eight random hexadecimal digits, for the names of temporary files.
std::string RandomSuffix();
// The full path of the running program; empty when it cannot be found.
std::string ExecutablePath();

// What a command run through the shell gave: its exit status (-1 when it could not be started or
// did not exit normally) and what it wrote to its standard output and error, the last 64 KiB.
constexpr std::size_t kCommandOutputKept = 64 * 1024;
struct TCommandResult {
  int Status = -1;
  std::string Output;
};
// What a command's pipe gives up to its end: the last kCommandOutputKept bytes.
std::string ReadCommandOutput(std::FILE *pipe);
// Runs `command` through the system's shell (/bin/sh; cmd.exe on Windows) and waits for it.
TCommandResult RunShellCommand(const std::string &command);
// `text` as one word of that shell's command line, quoted so that nothing in it is interpreted.
// Raises Exception for a text that cannot be quoted so (a double quote, for cmd.exe).
std::string ShellQuoted(const std::string &text);

// Path helpers shared by both systems.
bool IsAbsolutePath(const std::string &path);
std::string JoinPath(const std::string &folder, const std::string &path);
std::string FolderOf(const std::string &path); // "." for a bare name
std::string FileNameOf(const std::string &path);

// FILETIME (100-ns units since 1601-01-01 UTC) and Unix time.
constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000; // 1970-01-01 as a FILETIME
inline std::uint64_t UnixToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  return static_cast<std::uint64_t>(kFileTimeUnixEpoch + seconds * 10000000 + nanoseconds / 100);
}
// ISO 8601 UTC, e.g. 2024-01-31T23:59:59Z, with a fraction of seven digits at most when there is one.
std::string FileTimeToIso(std::uint64_t fileTime);

} // namespace eapack
