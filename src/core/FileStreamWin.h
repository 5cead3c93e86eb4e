#pragma once
// The system calls under TFileStream on Windows, for every stream over a file handle: the
// platform's TWinFile reads, writes, seeks and measures through them too, each class raising its
// own errors. A handle is a HANDLE, spelled void * so that this header stays free of <windows.h>.
// Each call gives nothing when the system fails; GetLastError then tells why.
#include <cstdint>
#include <optional>

#include "core/Streams.h"

namespace eapack {

// Up to `count` bytes into `buffer`; fewer only at the end of the file.
std::optional<std::int64_t> ReadFileHandle(void *handle, void *buffer, std::int64_t count);
// All `count` bytes; nothing when the system fails or takes none.
std::optional<std::int64_t> WriteFileHandle(void *handle, const void *buffer, std::int64_t count);
// The new position.
std::optional<std::int64_t> SeekFileHandle(void *handle, std::int64_t offset, TSeekOrigin origin);
std::optional<std::int64_t> FileHandleSize(void *handle);

} // namespace eapack
