// TFileStream over POSIX file descriptors (the native build; Windows has its own in platform/).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Exceptions.h"
#include "core/Streams.h"

namespace eapack {

namespace {
// Turns the errno left by the failed system call into text.
std::string Reason() { return std::strerror(errno); }
} // namespace

TFileStream::TFileStream(const std::string &path, TFileMode mode) : FileName_(path) {
  // O_CLOEXEC keeps the descriptor from passing to programs started with exec.
  int flags = O_CLOEXEC;
  switch (mode) {
  case TFileMode::OpenRead:
    flags |= O_RDONLY;
    break;
  case TFileMode::OpenReadWrite:
    flags |= O_RDWR;
    break;
  case TFileMode::Create:
    // Create truncates an existing file, while CreateNew fails when the file already exists
    // (O_EXCL).
    flags |= O_RDWR | O_CREAT | O_TRUNC;
    break;
  case TFileMode::CreateNew:
    flags |= O_RDWR | O_CREAT | O_EXCL;
    break;
  }
  // The mode 0644 only takes effect when the file is created.
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    if (mode == TFileMode::Create || mode == TFileMode::CreateNew)
      throw EFCreateError("Cannot create file \"" + path + "\". " + Reason());
    throw EFOpenError("Cannot open file \"" + path + "\". " + Reason());
  }
  struct stat st {};
  // Opening a folder read-only can succeed, so fstat rejects it here. The descriptor is closed
  // first, because a throwing constructor never runs the destructor.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw EFOpenError("Cannot open file \"" + path + "\". It is a folder");
  }
  Handle_ = fd;
}

TFileStream::~TFileStream() {
  if (Handle_ >= 0)
    ::close(Handle_);
}

std::int64_t TFileStream::Read(void *buffer, std::int64_t count) {
  std::int64_t done = 0;
  auto *out = static_cast<char *>(buffer);
  // A read may return fewer bytes than asked, so the loop continues until count. It returns short
  // only at end of file (n == 0), and it retries on EINTR.
  while (done < count) {
    const ssize_t n = ::read(Handle_, out + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      throw EReadError("Cannot read file \"" + FileName_ + "\". " + Reason());
    if (n == 0)
      break;
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count) {
  std::int64_t done = 0;
  const auto *in = static_cast<const char *>(buffer);
  while (done < count) {
    const ssize_t n = ::write(Handle_, in + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR)
      continue;
    // A write that returns 0 counts as a failure, so the loop cannot spin forever.
    if (n <= 0)
      throw EWriteError("Cannot write file \"" + FileName_ + "\". " + Reason());
    done += n;
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                     : origin == TSeekOrigin::Current ? SEEK_CUR
                                                      : SEEK_END;
  // lseek returns the new position counted from the start of the file.
  const off_t result = ::lseek(Handle_, static_cast<off_t>(offset), whence);
  if (result < 0)
    throw EStreamError("Seek out of range");
  return result;
}

// Takes the size from fstat, which leaves the file position unchanged.
std::int64_t TFileStream::GetSize() {
  struct stat st {};
  if (::fstat(Handle_, &st) != 0)
    throw EStreamError("Cannot get the size of \"" + FileName_ + "\". " + Reason());
  return st.st_size;
}

} // namespace eapack
