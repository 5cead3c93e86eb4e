#pragma once
// Files and folders. Paths are UTF-8 and reach the system through its wide functions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "platform/Handles.h"
#include "platform/OsError.h"

namespace eapack {

// WriteRenamable: written, then renamed through its own handle (MoveOver).
enum class TFileAccess { Read, Write, ReadWrite, WriteRenamable };

// What others may do with the file while it is open.
enum TFileShare : unsigned {
  kShareNone = 0,
  kShareRead = 1,
  kShareWrite = 2,
  kShareDelete = 4,
  kShareAll = kShareRead | kShareWrite | kShareDelete,
};

enum class TFileCreation {
  OpenExisting,
  CreateAlways, // create, or truncate an existing file
  CreateNew,    // fail when the name exists
};

// A file opened with the access, sharing and creation the caller chooses; a stream over it.
// Failures raise EFileError naming the file.
class TWinFile : public TStream {
public:
  TWinFile(const std::string &path, TFileAccess access, unsigned share, TFileCreation creation);

  std::int64_t Read(void *buffer, std::int64_t count) override;
  std::int64_t Write(const void *buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override;

  // Creation, last-access and last-write times as FILETIMEs.
  void SetTimes(std::uint64_t created, std::uint64_t accessed, std::uint64_t modified);
  // The volume serial number and file index: equal for two handles of the same file.
  std::uint64_t FileIndex() const;
  std::uint32_t VolumeSerial() const;
  void Close();
  bool IsOpen() const;
  // Moves the open file (opened WriteRenamable) over `to` in one step, replacing a file there.
  // False, with the system's error code in `error` if given, when it cannot: a read-only or open
  // target, a folder in the way.
  bool MoveOver(const std::string &to, unsigned long *error = nullptr);
  const std::string &FileName() const { return FileName_; }
  // The HANDLE, for the few calls that need it.
  void *RawHandle() const { return Handle_.Raw(); }

private:
  std::string FileName_;
  TFileHandle Handle_;
};

// True for an existing file (not a folder); False for a folder or nothing.
bool FileExists(const std::string &path);
bool DirectoryExists(const std::string &path);
// The attributes (FILE_ATTRIBUTE_*), or nothing when the path names nothing.
std::optional<std::uint32_t> FileAttributes(const std::string &path);
constexpr std::uint32_t kAttributeReadOnly = 0x1;
constexpr std::uint32_t kAttributeHidden = 0x2;
constexpr std::uint32_t kAttributeSystem = 0x4;
constexpr std::uint32_t kAttributeDirectory = 0x10;

// The names of the folders directly in `folder` (no trailing backslash), "." and ".." left out, in
// the file system's order; those with any of the attributes `passOver` (kAttribute*) are passed
// over. None when the folder does not exist or cannot be read.
std::vector<std::string> ListSubfolders(const std::string &folder, std::uint32_t passOver = 0);

// Creates the folder and every missing parent. Raises EFileError when a folder cannot be made,
// also for an empty path.
void ForceDirectories(const std::string &path);
// Clears the read-only attribute of an existing read-only file, keeping the others. False when it
// had to and could not.
bool ClearReadOnly(const std::string &path);
// False, with the system's error code in `error` if given, when the file could not be deleted.
bool RemoveFile(const std::string &path, unsigned long *error = nullptr);
// Renames without replacing an existing target.
bool RenameFile(const std::string &from, const std::string &to);
// Moves the file over `to` in one step, replacing a file there. False, with the system's error code
// in `error` if given, when it cannot (a read-only or open target, a folder in the way).
bool ReplaceWithFile(const std::string &from, const std::string &to, unsigned long *error = nullptr);
// Removes an empty folder.
bool RemoveFolder(const std::string &path);
// The last-write time of the file as its folder's listing shows it (every attribute included), or
// nothing when no such entry exists.
std::optional<std::uint64_t> ListedLastWriteTime(const std::string &path);
// Sets the three times of a closed file. Raises EFileError.
void SetFileTimes(const std::string &path, std::uint64_t created, std::uint64_t accessed,
                  std::uint64_t modified);

// The folder part of a path without its trailing backslash ("C:\" for a file in the root), and the
// name part. Backslash, slash and the drive colon separate.
std::string ExtractFileDir(const std::string &path);
std::string ExtractFileName(const std::string &path);

} // namespace eapack
