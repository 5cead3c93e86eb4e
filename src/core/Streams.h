#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eapack {

enum class TSeekOrigin { Beginning, Current, End };

// The byte stream of the system: read, write, 64-bit seek, size and position.
// Read and Write return the number of bytes moved; a short count is not an error at this level.
class TStream {
public:
  TStream() = default;
  TStream(const TStream &) = delete;
  TStream &operator=(const TStream &) = delete;
  virtual ~TStream() = default;

  virtual std::int64_t Read(void *buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void *buffer, std::int64_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual std::int64_t GetSize();

  std::int64_t GetPosition() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::Beginning); }
  // Bytes from the position to the end; 0 when the position lies past the end.
  std::int64_t Remaining();

  // Whole transfers: raise EReadError / EWriteError on a short count.
  void ReadBuffer(void *buffer, std::int64_t count);
  void WriteBuffer(const void *buffer, std::int64_t count);
  // Copies count bytes from source's position; raises on a short read or write.
  void CopyFrom(TStream &source, std::int64_t count);
};

// A growable stream in memory.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> data) : Data_(std::move(data)) {}
  TMemoryStream(const void *data, std::size_t size);

  std::int64_t Read(void *buffer, std::int64_t count) override;
  std::int64_t Write(const void *buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override { return static_cast<std::int64_t>(Data_.size()); }

  const std::vector<std::uint8_t> &Data() const { return Data_; }
  std::vector<std::uint8_t> &Data() { return Data_; }
  void Clear() {
    Data_.clear();
    Position_ = 0;
  }

private:
  std::vector<std::uint8_t> Data_;
  std::int64_t Position_ = 0;
};

// A read-only view of bytes that someone else owns (fuzzers, parsing of buffers).
class TBufferStream : public TStream {
public:
  TBufferStream(const void *data, std::size_t size)
      : Data_(static_cast<const std::uint8_t *>(data)), Size_(static_cast<std::int64_t>(size)) {}
  std::int64_t Read(void *buffer, std::int64_t count) override;
  std::int64_t Write(const void *buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override { return Size_; }

private:
  const std::uint8_t *Data_;
  std::int64_t Size_;
  std::int64_t Position_ = 0;
};

enum class TFileMode {
  OpenRead,      // existing file, read only, others may read, write and delete
  OpenReadWrite, // existing file
  Create,        // create or truncate
  CreateNew,     // fail if the file exists
};

// A file on disk. Paths are UTF-8.
class TFileStream : public TStream {
public:
  TFileStream(const std::string &path, TFileMode mode);
  ~TFileStream() override;

  std::int64_t Read(void *buffer, std::int64_t count) override;
  std::int64_t Write(const void *buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t GetSize() override;
  const std::string &FileName() const { return FileName_; }

private:
  std::string FileName_;
#ifdef _WIN32
  void *Handle_ = nullptr; // a HANDLE
#else
  int Handle_ = -1;
#endif
};

} // namespace eapack
