// TFileStream over Win32 file handles. Paths are ANSI and go to the wide API.
#include <algorithm>

#include "core/Exceptions.h"
#include "core/Streams.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {
HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::string LastError() { return SystemErrorMessage(GetLastError()); }
} // namespace

TFileStream::TFileStream(const std::string &path, TFileMode mode)
    : FileName_(path), Handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  switch (mode) {
  case TFileMode::OpenRead:
    break;
  case TFileMode::OpenReadWrite:
    access |= GENERIC_WRITE;
    share = FILE_SHARE_READ;
    break;
  case TFileMode::Create:
    access |= GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
    share = FILE_SHARE_READ;
    break;
  case TFileMode::CreateNew:
    access |= GENERIC_WRITE;
    disposition = CREATE_NEW;
    share = FILE_SHARE_READ;
    break;
  }
  HANDLE h = CreateFileW(AnsiToWide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (disposition == OPEN_EXISTING)
      throw EFOpenError("Cannot open file \"" + path + "\". " + LastError());
    throw EFCreateError("Cannot create file \"" + path + "\". " + LastError());
  }
  Handle_ = reinterpret_cast<std::intptr_t>(h);
}

TFileStream::~TFileStream() {
  if (H(Handle_) != INVALID_HANDLE_VALUE)
    CloseHandle(H(Handle_));
}

std::int64_t TFileStream::Read(void *buffer, std::int64_t count) {
  std::int64_t done = 0;
  auto *out = static_cast<char *>(buffer);
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
    DWORD got = 0;
    if (!ReadFile(H(Handle_), out + done, want, &got, nullptr))
      throw EReadError("Cannot read file \"" + FileName_ + "\". " + LastError());
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count) {
  std::int64_t done = 0;
  const auto *in = static_cast<const char *>(buffer);
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
    DWORD put = 0;
    if (!WriteFile(H(Handle_), in + done, want, &put, nullptr) || put == 0)
      throw EWriteError("Cannot write file \"" + FileName_ + "\". " + LastError());
    done += put;
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const DWORD method = origin == TSeekOrigin::Beginning ? FILE_BEGIN
                       : origin == TSeekOrigin::Current ? FILE_CURRENT
                                                        : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER result;
  if (!SetFilePointerEx(H(Handle_), distance, &result, method))
    throw EStreamError("Seek out of range");
  return result.QuadPart;
}

std::int64_t TFileStream::GetSize() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(Handle_), &size))
    throw EStreamError("Cannot get the size of \"" + FileName_ + "\". " + LastError());
  return size.QuadPart;
}

} // namespace eapack
