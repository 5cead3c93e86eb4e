/*
 * Implements the Windows file layer: every UTF-8 path is converted to a wide string for the
 * system's W functions, and names come back as UTF-8. TWinFile owns a TFileHandle and turns each
 * failed handle call into an EFileError through Checked, which reads GetLastError right after the
 * failure. Path splitting works on wide strings, through NameStart and FolderOf. MoveOver and
 * ReplaceWithFile share one pattern: they first try without replacing, and only when a target
 * already exists do they ask ReplaceRefusal whether to replace it.
 */
#include <algorithm>
#include <vector>

#include "core/FileStreamWin.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {

// Splits the 64-bit count into its two 32-bit halves; FromFileTime joins them back, so a round
// trip is exact.
FILETIME ToFileTime(std::uint64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return ft;
}

std::uint64_t FromFileTime(const FILETIME &ft) {
  return static_cast<std::uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Index just after the last separator (or drive colon), 0 when there is none.
std::size_t NameStart(const std::wstring &path) {
  // Scans from the end: "C:\a\b.txt" gives 5, "C:x" gives 2, "x" gives 0.
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1]) || path[i - 1] == L':')
      return i;
  return 0;
}

// The folder of a wide path: everything before the name, without trailing separators unless they
// follow a drive colon or make up the whole (a root).
std::wstring FolderOf(const std::wstring &path) {
  std::size_t end = NameStart(path);
  // Example: "C:\a\b" gives "C:\a", while "C:\b" gives "C:\" because that separator follows the
  // colon.
  while (end > 1 && IsSeparator(path[end - 1]) && path[end - 2] != L':' && !IsSeparator(path[end - 2]))
    --end;
  return path.substr(0, end);
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
  // "C:\a\" becomes "C:\a", but "C:\" and a lone "\" stay whole, so a root keeps its separator.
  while (path.size() > 1 && IsSeparator(path.back()) && path[path.size() - 2] != L':')
    path.pop_back();
  return path;
}

// The result of a call on a file's handle; EFileError "Cannot <failed> <file>" when it failed.
std::int64_t Checked(const std::optional<std::int64_t> &result, const char *failed, const std::string &file) {
  if (!result) {
    // Read immediately after the failure, before the message is built.
    const DWORD error = GetLastError();
    throw EFileError(std::string("Cannot ") + failed + " " + Quoted(file), error);
  }
  return *result;
}

bool WideDirectoryExists(const std::wstring &path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Also false when the path names nothing.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

// --- TWinFile ---

TWinFile::TWinFile(const std::string &path, TFileAccess access, unsigned share, TFileCreation creation)
    : FileName_(path) {
  // Write and WriteRenamable add FILE_READ_ATTRIBUTES. WriteRenamable also adds DELETE, which the
  // rename through the handle in MoveOver requires.
  const DWORD desired = access == TFileAccess::Read    ? GENERIC_READ
                        : access == TFileAccess::Write ? GENERIC_WRITE | FILE_READ_ATTRIBUTES
                        : access == TFileAccess::WriteRenamable
                            ? GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE
                            : GENERIC_READ | GENERIC_WRITE;
  // Maps the portable share bits to FILE_SHARE_* one by one; kShareNone gives exclusive access.
  DWORD shareMode = 0;
  if (share & kShareRead)
    shareMode |= FILE_SHARE_READ;
  if (share & kShareWrite)
    shareMode |= FILE_SHARE_WRITE;
  if (share & kShareDelete)
    shareMode |= FILE_SHARE_DELETE;
  const DWORD disposition = creation == TFileCreation::OpenExisting   ? OPEN_EXISTING
                            : creation == TFileCreation::CreateAlways ? CREATE_ALWAYS
                                                                      : CREATE_NEW;
  Handle_.Reset(CreateFileW(Utf8ToWide(path).c_str(), desired, shareMode, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!Handle_) {
    const DWORD error = GetLastError();
    // Says open or create according to the disposition, so the message matches what was attempted.
    throw EFileError((creation == TFileCreation::OpenExisting ? "Cannot open file " : "Cannot create file ") +
                         Quoted(path),
                     error);
  }
}

void TWinFile::Close() { Handle_.Reset(); }

bool TWinFile::IsOpen() const { return Handle_.Valid(); }

std::int64_t TWinFile::Read(void *buffer, std::int64_t count) {
  // Checked turns the helper's empty result into an EFileError naming the file.
  return Checked(ReadFileHandle(Handle_.Raw(), buffer, count), "read file", FileName_);
}

std::int64_t TWinFile::Write(const void *buffer, std::int64_t count) {
  return Checked(WriteFileHandle(Handle_.Raw(), buffer, count), "write file", FileName_);
}

std::int64_t TWinFile::Seek(std::int64_t offset, TSeekOrigin origin) {
  return Checked(SeekFileHandle(Handle_.Raw(), offset, origin), "seek in file", FileName_);
}

std::int64_t TWinFile::GetSize() {
  return Checked(FileHandleSize(Handle_.Raw()), "get the size of file", FileName_);
}

void TWinFile::SetTimes(std::uint64_t created, std::uint64_t accessed, std::uint64_t modified) {
  const FILETIME c = ToFileTime(created), a = ToFileTime(accessed), m = ToFileTime(modified);
  if (!SetFileTime(Handle_.Raw(), &c, &a, &m))
    throw EFileError("Cannot set the times of file " + Quoted(FileName_), GetLastError());
}

namespace {
BY_HANDLE_FILE_INFORMATION Information(HANDLE handle, const std::string &name) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info))
    throw EFileError("Cannot read the information of file " + Quoted(name), GetLastError());
  return info;
}
} // namespace

std::uint64_t TWinFile::FileIndex() const {
  const BY_HANDLE_FILE_INFORMATION info = Information(Handle_.Raw(), FileName_);
  // Joins the two 32-bit halves; together with VolumeSerial it identifies the file across handles.
  return static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
}

std::uint32_t TWinFile::VolumeSerial() const {
  return Information(Handle_.Raw(), FileName_).dwVolumeSerialNumber;
}

// --- files and folders ---

std::optional<std::uint32_t> FileAttributes(const std::string &path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return std::nullopt;
  return attributes;
}

bool FileExists(const std::string &path) {
  const auto attributes = FileAttributes(path);
  return attributes && !(*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string &path) {
  const auto attributes = FileAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> ListSubfolders(const std::string &folder, std::uint32_t passOver) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  // The directory limit is only a hint to the file system, so the loop still checks
  // FILE_ATTRIBUTE_DIRECTORY on each entry.
  TFindHandle find(FindFirstFileExW(Utf8ToWide(folder + "\\*").c_str(), FindExInfoBasic, &entry,
                                    FindExSearchLimitToDirectories, nullptr, 0));
  // A missing or unreadable folder gives an empty list, not an error.
  if (!find)
    return names;
  do {
    const std::wstring name = entry.cFileName;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & passOver) &&
        name != L"." && name != L"..")
      names.push_back(WideToUtf8(name));
  } while (FindNextFileW(find.Raw(), &entry));
  return names;
}

void ForceDirectories(const std::string &path) {
  // Trailing separators go first, so "C:\a\" and "C:\a" are treated alike; only an empty input
  // stays empty and raises.
  std::wstring dir = WithoutTrailingSeparators(Utf8ToWide(path));
  if (dir.empty())
    throw EFileError("Cannot create a folder for the empty path", ERROR_BAD_PATHNAME);
  // Walk up to the first folder that exists, then create downwards.
  std::vector<std::wstring> missing;
  // Example: with only "C:\" existing, "C:\a\b" collects "C:\a\b" and "C:\a", then stops. For a
  // missing root such as "X:\", FolderOf returns the path itself and parent == dir ends the walk.
  while (!dir.empty() && !WideDirectoryExists(dir)) {
    missing.push_back(dir);
    std::wstring parent = WithoutTrailingSeparators(FolderOf(dir));
    if (parent == dir)
      break;
    dir = std::move(parent);
  }
  // Outermost missing folder first, so each parent exists before its child.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!CreateDirectoryW(it->c_str(), nullptr)) {
      const DWORD error = GetLastError();
      // A failure is ignored when the folder exists anyway, for example when it was created by
      // someone else in between.
      if (!WideDirectoryExists(*it))
        throw EFileError("Cannot create folder " + Quoted(WideToUtf8(*it)), error);
    }
  }
}

bool ClearReadOnly(const std::string &path) {
  const std::wstring wide = Utf8ToWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // Nothing at the path, or a file that is not read-only, counts as success; only a failed
  // SetFileAttributesW returns false.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
    return true;
  return SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0;
}

bool RemoveFile(const std::string &path, unsigned long *error) {
  if (DeleteFileW(Utf8ToWide(path).c_str()))
    return true;
  if (error)
    *error = GetLastError();
  return false;
}

namespace {

// Renames the file of the handle; one call to the system, without opening it again by name.
bool RenameHandle(HANDLE handle, const std::wstring &to, bool replace) {
  // The structure already holds one wchar_t of FileName, leaving a spare character that the
  // vector's zero fill sets to 0. FileNameLength gives the name's size in bytes.
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
  auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
  info->ReplaceIfExists = replace;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::copy(to.begin(), to.end(), info->FileName);
  return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// Why Windows would refuse to replace the file at `target` (a read-only file, a folder, a file that
// someone holds open without letting it be deleted); ERROR_SUCCESS when it would not. Some systems
// that emulate Windows replace such files anyway, so they are refused here first.
DWORD ReplaceRefusal(const std::wstring &target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return ERROR_SUCCESS;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
    return ERROR_ACCESS_DENIED;
  // Opening for DELETE with full sharing fails when another handle denies delete sharing.
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not its target. The probe closes when the
  // function returns.
  const TFileHandle probe(CreateFileW(target.c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return probe ? ERROR_SUCCESS : GetLastError();
}

} // namespace

bool TWinFile::MoveOver(const std::string &to, unsigned long *error) {
  const std::wstring target = Utf8ToWide(to);
  // Nothing there, as in a first installation: one call.
  if (RenameHandle(Handle_.Raw(), target, false))
    return true;
  DWORD code = GetLastError();
  // Only these codes suggest something is already there; other failures, such as a missing folder,
  // are returned unchanged.
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS || code == ERROR_ACCESS_DENIED) {
    code = ReplaceRefusal(target);
    // Replaces only when ReplaceRefusal finds no reason to refuse; otherwise its code becomes the
    // result.
    if (code == ERROR_SUCCESS && !RenameHandle(Handle_.Raw(), target, true))
      code = GetLastError();
  }
  if (code != ERROR_SUCCESS && error)
    *error = code;
  return code == ERROR_SUCCESS;
}

bool ReplaceWithFile(const std::string &from, const std::string &to, unsigned long *error) {
  const std::wstring source = Utf8ToWide(from);
  const std::wstring target = Utf8ToWide(to);
  // Flags 0 never replace, so this first try succeeds only when no target exists, as in MoveOver.
  if (MoveFileExW(source.c_str(), target.c_str(), 0))
    return true;
  DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS || code == ERROR_ACCESS_DENIED) {
    code = ReplaceRefusal(target);
    if (code == ERROR_SUCCESS && !MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
      code = GetLastError();
  }
  if (code != ERROR_SUCCESS && error)
    *error = code;
  return code == ERROR_SUCCESS;
}

bool RenameFile(const std::string &from, const std::string &to) {
  return MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), 0) != 0;
}

bool RemoveFolder(const std::string &path) { return RemoveDirectoryW(Utf8ToWide(path).c_str()) != 0; }

std::optional<std::uint64_t> ListedLastWriteTime(const std::string &path) {
  WIN32_FIND_DATAW data;
  // Reads the time from the folder listing, without opening a handle to the file.
  TFindHandle find(FindFirstFileW(Utf8ToWide(path).c_str(), &data));
  if (!find)
    return std::nullopt;
  return FromFileTime(data.ftLastWriteTime);
}

void SetFileTimes(const std::string &path, std::uint64_t created, std::uint64_t accessed,
                  std::uint64_t modified) {
  // FILE_FLAG_BACKUP_SEMANTICS lets this open a folder too. Only FILE_WRITE_ATTRIBUTES is
  // requested, with full sharing, so the call itself blocks no other user.
  TFileHandle file(CreateFileW(Utf8ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file)
    throw EFileError("Cannot open file " + Quoted(path) + " to set its times", GetLastError());
  const FILETIME c = ToFileTime(created), a = ToFileTime(accessed), m = ToFileTime(modified);
  if (!SetFileTime(file.Raw(), &c, &a, &m))
    throw EFileError("Cannot set the times of file " + Quoted(path), GetLastError());
}

std::string ExtractFileDir(const std::string &path) { return WideToUtf8(FolderOf(Utf8ToWide(path))); }

std::string ExtractFileName(const std::string &path) {
  const std::wstring wide = Utf8ToWide(path);
  // The name is cut on the wide string, so a multibyte UTF-8 character is never split.
  return WideToUtf8(wide.substr(NameStart(wide)));
}

} // namespace eapack
