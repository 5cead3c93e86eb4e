/*
 * Reads the tagged fields that the package and the uninstall data share, through a
 * TTagStreamAdapter. Each reader stores a value only after it has been read whole, so a failed
 * read leaves the target as it was. ReadBanner adds the field's offset and the name of the data to
 * any error it raises.
 */
#include "package/FieldReaders.h"

#include "core/Exceptions.h"
#include "package/EncDec.h"
#include "package/PvClasses.h"

namespace eapack {

void ReadPlain(TTagStreamAdapter &adapter, std::string &target) {
  std::string value = adapter.ReadString();
  // When the string runs past the data, the old target value stays.
  if (!adapter.Corrupt())
    target = std::move(value);
}

void ReadScrambled(TTagStreamAdapter &adapter, std::string &target) {
  const std::string value = adapter.ReadString();
  if (!adapter.Corrupt())
    target = UnscrambleText(value);
}

void WriteScrambled(TTagStreamAdapter &adapter, std::int32_t tag, const std::string &text) {
  adapter.WriteString(tag, ScrambleText(text));
}

void ReadTranslation(TTagStreamAdapter &adapter, TPvTransItem &item) {
  while (adapter.ReadField()) {
    switch (adapter.Tag()) {
    case kTransId:
      item.Id = adapter.ReadInteger();
      break;
    case kTransText:
      ReadPlain(adapter, item.Text);
      break;
    case kTransLanguage:
      // A language stored as any other type is skipped, and the item keeps its previous language.
      // An integer value is cut to 16 bits.
      if (adapter.TypeCode() == kTypeInteger)
        item.Language = static_cast<std::uint16_t>(adapter.ReadInteger());
      else
        adapter.SkipValue();
      break;
    default:
      adapter.SkipValue();
    }
  }
}

void ReadBlock(TTagStreamAdapter &adapter, std::vector<std::uint8_t> &target) {
  const std::int64_t length = adapter.ReadLength();
  // A negative length means the block runs past the data, and the target is left as it was.
  if (length < 0)
    return;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  adapter.Stream().ReadBuffer(bytes.data(), length);
  target = std::move(bytes);
}

void ReadBanner(TTagStreamAdapter &adapter, TJpegPicture &banner, const char *where) {
  TStream &stream = adapter.Stream();
  // The position is taken before the length, so messages give the offset where the banner's value
  // begins.
  const std::int64_t position = stream.GetPosition();
  const std::int64_t length = adapter.ReadLength();
  if (length < 0)
    throw EReadError("Stream read error: the banner picture at offset " + std::to_string(position) +
                     " of the " + where + " states a length that runs past the end of the data");
  try {
    banner.LoadFromStream(stream, length);
  } catch (const EPictureError &e) {
    throw EPictureError("The banner picture at offset " + std::to_string(position) + " of the " + where +
                        " is not valid: " + e.what());
  }
}

} // namespace eapack
