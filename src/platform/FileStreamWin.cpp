// TFileStream on Windows: the platform layer's file with the sharing each mode calls for.
#include "core/Exceptions.h"
#include "core/Streams.h"
#include "platform/Files.h"
#include "platform/OsError.h"

namespace eapack {

namespace {
// The system's failures of a file stream are stream errors, as they are on every platform.
template <class E, class F> auto AsStreamError(F &&operation) {
  // Only EFileError is translated: the caller picks the stream error type E and the message is
  // kept, but EFileError's system error code is not passed on.
  try {
    return operation();
  } catch (const EFileError &e) {
    throw E(e.what());
  }
}

std::unique_ptr<TStream> OpenFile(const std::string &path, TFileMode mode) {
  switch (mode) {
  case TFileMode::OpenRead:
    // Reading shares everything; the writing modes below let others only read.
    return std::make_unique<TWinFile>(path, TFileAccess::Read, kShareAll, TFileCreation::OpenExisting);
  case TFileMode::OpenReadWrite:
    return std::make_unique<TWinFile>(path, TFileAccess::ReadWrite, kShareRead, TFileCreation::OpenExisting);
  case TFileMode::Create:
    return std::make_unique<TWinFile>(path, TFileAccess::ReadWrite, kShareRead, TFileCreation::CreateAlways);
  case TFileMode::CreateNew:
    break;
  }
  // CreateNew arrives here, as would any value outside the listed cases; it fails when the name
  // already exists.
  return std::make_unique<TWinFile>(path, TFileAccess::ReadWrite, kShareRead, TFileCreation::CreateNew);
}
} // namespace

TFileStream::TFileStream(const std::string &path, TFileMode mode) : FileName_(path) {
  // Opening modes raise EFOpenError and creating modes EFCreateError, so callers can tell which
  // kind of step failed.
  if (mode == TFileMode::OpenRead || mode == TFileMode::OpenReadWrite)
    File_ = AsStreamError<EFOpenError>([&] { return OpenFile(path, mode); });
  else
    File_ = AsStreamError<EFCreateError>([&] { return OpenFile(path, mode); });
}

TFileStream::~TFileStream() = default;

std::int64_t TFileStream::Read(void *buffer, std::int64_t count) { return File_->Read(buffer, count); }

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count) {
  return File_->Write(buffer, count);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return File_->Seek(offset, origin);
}

std::int64_t TFileStream::GetSize() { return File_->GetSize(); }

} // namespace eapack
