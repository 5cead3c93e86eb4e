// The tool's file-system operations on Windows, through the wide API.
#include "ToolPlatform.h"

#include <cstdio>

#include "core/Exceptions.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {
// Joins the two 32-bit halves into one 100-ns count, with the high half above the low.
std::uint64_t ToUint64(const FILETIME &t) {
  return static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

FILETIME ToFileTime(std::uint64_t value) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(value);
  t.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return t;
}

std::string LastError() { return SystemErrorMessage(GetLastError()); }
} // namespace

TFileInfo GetFileInfo(const std::string &path, bool followLinks) {
  TFileInfo info;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // On failure every field keeps its default, so Exists is false.
  if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data))
    return info;
  info.Exists = true;
  // A reparse point is reported as a link only when the caller asked not to follow links, as the
  // header's comment on IsLink states.
  info.IsLink = !followLinks && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  info.IsFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Device entries are counted as neither file nor folder.
  info.IsFile = !info.IsFolder && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  info.Size =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
  info.Created = ToUint64(data.ftCreationTime);
  info.Modified = ToUint64(data.ftLastWriteTime);
  return info;
}

void SetFileTimes(const std::string &path, std::uint64_t created, std::uint64_t modified) {
  // FILE_WRITE_ATTRIBUTES is the only access needed to change times. FILE_FLAG_OPEN_REPARSE_POINT
  // opens a link itself, matching AT_SYMLINK_NOFOLLOW on POSIX.
  const TFileHandle file(CreateFileW(Utf8ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const FILETIME c = ToFileTime(created);
  const FILETIME m = ToFileTime(modified);
  // SetFileTime takes the creation, last-access and last-write times in that order. The access
  // time gets the modified value, as on POSIX.
  if (!file || !SetFileTime(file.Raw(), &c, &m, &m))
    throw EStreamError("Cannot set the time of \"" + path + "\". " + LastError());
}

void CreateFolder(const std::string &path) {
  const std::wstring wide = Utf8ToWide(path);
  if (CreateDirectoryW(wide.c_str(), nullptr))
    return;
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // An existing folder that is a reparse point, such as a junction, is treated as a failure, like
  // a linked folder on POSIX.
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return;
  throw EFCreateError("Cannot create folder \"" + path + "\". " + SystemErrorMessage(error));
}

bool DeleteOutputFile(const std::string &path) { return RemoveFile(path); }

void RenameReplacing(const std::string &from, const std::string &to) {
  // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
  if (!MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw EFCreateError("Cannot rename \"" + from + "\" to \"" + to + "\". " + LastError());
}

TCommandResult RunShellCommand(const std::string &command) {
  TCommandResult result;
  std::fflush(nullptr);
  // cmd.exe /c takes the first and the last double quote off a line that holds more than two: the
  // pair around all of it keeps the command's own.
  FILE *pipe = _wpopen(Utf8ToWide("\"" + command + " 2>&1 <NUL\"").c_str(), L"rb");
  if (!pipe) {
    result.Output = "the command interpreter could not be started";
    return result;
  }
  result.Output = ReadCommandOutput(pipe);
  // _pclose gives the command's exit code, or -1 when it fails.
  result.Status = _pclose(pipe);
  return result;
}

std::string ShellQuoted(const std::string &text) {
  // cmd.exe has no escape for a double quote inside a quoted word, so such text is refused.
  // Otherwise a b becomes "a b".
  if (text.find('"') != std::string::npos)
    throw Exception("The path " + text + " holds a double quote, which cmd.exe cannot take in a word");
  return "\"" + text + "\"";
}

std::string ExecutablePath() {
  // 32768 wide characters is the longest path Windows supports.
  std::wstring buffer(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A result equal to the buffer size means the path was cut short, so it is treated as not found.
  if (n == 0 || n >= buffer.size())
    return {};
  buffer.resize(n);
  return WideToUtf8(buffer);
}

} // namespace eapack
