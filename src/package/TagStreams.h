#pragma once
#include <cstdint>
#include <string>

#include "core/Streams.h"

namespace eapack {

// Type codes of the tagged field encoding.
enum : std::uint8_t {
  kTypeGroup = 0,
  kTypeBool = 1,
  kTypeByte = 2,
  kTypeWord = 3,
  kTypeInteger = 4,
  kTypeDword = 5,
  kTypeQword = 6,
  kTypeString = 7,
  kTypeBlock = 8,
};

constexpr std::int32_t kEndTag = -1;

// Reads and writes the tagged field encoding on a stream it does not own.
//
// A field whose length is negative or larger than what the stream still holds marks the data
// corrupt: nothing of it is read, and from then on ReadField returns false, which ends every list.
class TTagStreamAdapter {
public:
  explicit TTagStreamAdapter(TStream &stream) : Stream_(stream) {}

  void WriteMagic(std::uint32_t value);
  bool CheckMagic(std::uint32_t expected);

  bool ReadField();
  void SkipValue();
  std::uint8_t ReadBool();
  std::int32_t ReadInteger();
  std::string ReadString();
  // Reads the 32-bit length of a string or block value and checks it against the stream: the
  // length, or -1 after marking the data corrupt.
  std::int64_t ReadLength();

  void WriteBool(std::int32_t tag, std::uint8_t value);
  void WriteInteger(std::int32_t tag, std::int32_t value);
  void WriteString(std::int32_t tag, const std::string &value);
  void WriteStream(std::int32_t tag, TStream &source, std::int32_t count);
  void BeginGroup(std::int32_t tag);
  void EndGroup();

  std::int32_t Tag() const { return Tag_; }
  std::uint8_t TypeCode() const { return TypeCode_; }
  bool Corrupt() const { return Corrupt_; }
  // True when the last header read was an end marker: a list that ended there was whole, one that
  // ended without it ran into the end of the data.
  bool EndMarkerRead() const { return EndMarkerRead_; }
  TStream &Stream() { return Stream_; }

private:
  enum class THeader { Field, End, Short };
  THeader ReadHeader();
  void WriteHeader(std::int32_t tag, std::uint8_t type);
  void SkipBytes(std::int64_t count);

  TStream &Stream_;
  std::int32_t Tag_ = 0;
  std::uint8_t TypeCode_ = 0;
  bool Corrupt_ = false;
  bool EndMarkerRead_ = false;
};

// Little-endian helpers shared by the formats.
inline std::uint32_t MagicOf(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[0])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[3])) << 24;
}

} // namespace eapack
