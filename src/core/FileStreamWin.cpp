// TFileStream on Windows, and the calls on a file handle that it shares with the platform's
// TWinFile. The core layer sits below the platform layer, so this talks to the system directly;
// paths are UTF-8 and reach the system through the wide functions.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

#include "core/Exceptions.h"
#include "core/FileStreamWin.h"
#include "core/Streams.h"

namespace eapack {

namespace {

HANDLE H(void *handle) { return static_cast<HANDLE>(handle); }

// Empty input returns at once. Otherwise the first call measures the wide length and the second
// fills the string.
std::wstring Wide(const std::string &utf8) {
  if (utf8.empty())
    return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// The system's message for the last error, without its line break.
std::string Reason() {
  // The error code is taken before FormatMessageW and the conversions below can overwrite it.
  const DWORD code = GetLastError();
  wchar_t *buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer and writes its address
  // into `buffer`. That explains the cast of &buffer and the LocalFree below. When no message is
  // found, the text stays "System error N".
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
  std::string text = "System error " + std::to_string(code);
  if (length) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    text.assign(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size, nullptr, nullptr);
  }
  LocalFree(buffer);
  // System messages end in a line break, so trailing CR, LF and spaces are trimmed.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

std::string Quoted(const std::string &path) { return "\"" + path + "\""; }

} // namespace

TFileStream::TFileStream(const std::string &path, TFileMode mode) : FileName_(path) {
  // The defaults are read-write access and sharing for reading only. Only OpenRead widens sharing,
  // so that others may write to or delete the file while it is open.
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
  case TFileMode::OpenRead:
    access = GENERIC_READ;
    share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    break;
  case TFileMode::OpenReadWrite:
    break;
  case TFileMode::Create:
    disposition = CREATE_ALWAYS;
    break;
  case TFileMode::CreateNew:
    disposition = CREATE_NEW;
    break;
  }
  HANDLE h =
      CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The exception follows the disposition: OpenRead and OpenReadWrite throw EFOpenError, and
  // Create and CreateNew throw EFCreateError.
  if (h == INVALID_HANDLE_VALUE) {
    if (disposition == OPEN_EXISTING)
      throw EFOpenError("Cannot open file " + Quoted(path) + ". " + Reason());
    throw EFCreateError("Cannot create file " + Quoted(path) + ". " + Reason());
  }
  Handle_ = h;
}

TFileStream::~TFileStream() {
  if (Handle_)
    CloseHandle(H(Handle_));
}

std::int64_t TFileStream::Read(void *buffer, std::int64_t count) {
  // An empty result means the system call failed. Reason is built at once, while the last error
  // still belongs to that call.
  const std::optional<std::int64_t> done = ReadFileHandle(Handle_, buffer, count);
  if (!done)
    throw EReadError("Cannot read file " + Quoted(FileName_) + ". " + Reason());
  return *done;
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count) {
  const std::optional<std::int64_t> done = WriteFileHandle(Handle_, buffer, count);
  if (!done)
    throw EWriteError("Cannot write file " + Quoted(FileName_) + ". " + Reason());
  return *done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::optional<std::int64_t> position = SeekFileHandle(Handle_, offset, origin);
  if (!position)
    throw EStreamError("Seek out of range");
  return *position;
}

std::int64_t TFileStream::GetSize() {
  const std::optional<std::int64_t> size = FileHandleSize(Handle_);
  if (!size)
    throw EStreamError("Cannot get the size of " + Quoted(FileName_) + ". " + Reason());
  return *size;
}

// --- the calls on a handle ---

std::optional<std::int64_t> ReadFileHandle(void *handle, void *buffer, std::int64_t count) {
  std::int64_t done = 0;
  auto *out = static_cast<char *>(buffer);
  while (done < count) {
    // ReadFile takes a DWORD count, so the request is split into pieces of at most 1 << 30 bytes.
    // For example, 3 GiB takes three reads. A read of 0 bytes means end of file and returns a
    // short count.
    const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
    DWORD got = 0;
    if (!ReadFile(H(handle), out + done, want, &got, nullptr))
      return std::nullopt;
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

std::optional<std::int64_t> WriteFileHandle(void *handle, const void *buffer, std::int64_t count) {
  std::int64_t done = 0;
  const auto *in = static_cast<const char *>(buffer);
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
    DWORD put = 0;
    // Writing 0 bytes counts as a failure, so the loop cannot spin forever.
    if (!WriteFile(H(handle), in + done, want, &put, nullptr) || put == 0)
      return std::nullopt;
    done += put;
  }
  return done;
}

std::optional<std::int64_t> SeekFileHandle(void *handle, std::int64_t offset, TSeekOrigin origin) {
  const DWORD method = origin == TSeekOrigin::Beginning ? FILE_BEGIN
                       : origin == TSeekOrigin::Current ? FILE_CURRENT
                                                        : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER result;
  // On success, `result` holds the new position counted from the start of the file.
  if (!SetFilePointerEx(H(handle), distance, &result, method))
    return std::nullopt;
  return result.QuadPart;
}

// Reads the size from the handle without moving the file position.
std::optional<std::int64_t> FileHandleSize(void *handle) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(handle), &size))
    return std::nullopt;
  return size.QuadPart;
}

} // namespace eapack
