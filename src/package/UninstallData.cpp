/*
 * Writes and reads the uninstall data: a magic, then tagged fields holding the product fields, the
 * banner, the scrambled paths of installed files and folders, the translations and a closing
 * integrity group. WriteUninstallData emits the fields in that order. It finishes with a checksum
 * over the bytes it has just written, which it computes by seeking back in the same stream.
 * AppendUninstallData places the data after a program and records where it starts.
 * ReadUninstallData walks the fields, giving product fields to ReadProductField and skipping
 * unknown tags, and hands the integrity group to ReadIntegrityGroup, which recomputes the checksum
 * from the same start. Texts stored without the UTF-8 code page are converted after reading.
 */
#include "package/UninstallData.h"

#include "core/AnsiText.h"
#include "core/Exceptions.h"
#include "core/LittleEndian.h"
#include "package/Checksum.h"
#include "package/EncDec.h"
#include "package/FieldReaders.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"

namespace eapack {

void WriteUninstallData(const TPvData &product, const std::vector<TInstalledItem> &items,
                        const std::vector<std::string> &roots, TStream &stream) {
  // The magic's position: the checksum later covers the bytes from here up to the checksum field's
  // header.
  const std::int64_t start = stream.GetPosition();
  TTagStreamAdapter adapter(stream);
  adapter.WriteMagic(kUninstallMagic);
  // One non-ASCII path or root switches the whole data to UTF-8, because the code page field is
  // written once, before any text.
  bool utf8 = ProductNeedsUtf8(product);
  for (const TInstalledItem &item : items)
    utf8 = utf8 || !IsAscii(item.Path);
  for (const std::string &root : roots)
    utf8 = utf8 || !IsAscii(root);
  WriteCodePage(adapter, utf8);
  WriteProductFields(adapter, product);
  if (product.Theme != kThemeSystem)
    adapter.WriteInteger(kTagTheme, product.Theme);
  if (!product.Banner.Empty()) {
    // The banner came from a package, whose lengths are 32-bit.
    TMemoryStream image(product.Banner.FileImage());
    adapter.WriteStream(kUnTagBanner, image, static_cast<std::int32_t>(image.GetSize()));
  }
  for (const TInstalledItem &item : items)
    WriteScrambled(adapter, item.IsFolder() ? kUnTagFolder : kUnTagFile, item.Path);
  for (std::int32_t i = 0; i < product.Translations.Count(); ++i) {
    const TPvTransItem &item = product.Translations.Items(i);
    adapter.BeginGroup(kUnTagTranslation);
    // A translation read without an id stays without one, so that it still matches no text.
    if (item.Id)
      adapter.WriteInteger(kTransId, *item.Id);
    adapter.WriteString(kTransText, item.Text);
    if (item.Language != 0)
      adapter.WriteInteger(kTransLanguage, item.Language);
    adapter.EndGroup();
  }
  adapter.BeginGroup(kUnTagIntegrity);
  for (const std::string &root : roots)
    WriteScrambled(adapter, kUnIntegrityRoot, root);
  // Over the data from the magic up to this field; written data sit in one file, so the stream
  // reads them back.
  const std::int64_t end = stream.GetPosition();
  stream.Seek(start, TSeekOrigin::Beginning);
  const TChecksum sum = ChecksumOf(stream, end - start);
  // Back to the end, so the checksum follows the roots instead of overwriting the start of the
  // data.
  stream.Seek(end, TSeekOrigin::Beginning);
  TBufferStream sumStream(sum.data(), sum.size());
  adapter.WriteStream(kUnIntegrityChecksum, sumStream, static_cast<std::int32_t>(sum.size()));
  adapter.EndGroup();
}

// Example: root "C:\App\" matches "c:\app\bin\x.exe" after trimming, but not "C:\Apps", because
// the path must end at the root or continue with a backslash.
bool IsBelowAny(const std::string &path, const std::vector<std::string> &roots) {
  // Only ASCII letters are folded; every other byte must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::string root : roots) {
    while (!root.empty() && root.back() == '\\')
      root.pop_back();
    // A root made only of backslashes becomes empty and matches nothing.
    if (root.empty() || path.size() < root.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; i < root.size() && same; ++i)
      same = lower(path[i]) == lower(root[i]);
    if (same && (path.size() == root.size() || path[root.size()] == '\\'))
      return true;
  }
  return false;
}

std::string UninstallDataPath(const std::string &programPath) {
  const std::size_t name = programPath.find_last_of("\\/:") + 1; // 0 when there is no folder
  const std::size_t dot = programPath.rfind('.');
  // A dot in a folder name is not an extension. For "C:\v1.2\Uninstall" the dot lies before
  // `name`, so ".dat" is appended to the whole path.
  const std::size_t cut = dot == std::string::npos || dot < name ? programPath.size() : dot;
  return programPath.substr(0, cut) + ".dat";
}

bool IsUninstallDataFile(TStream &stream) {
  std::uint8_t magic[4];
  // Seeks to 0 first, so the check reads the file's start whatever the position was.
  stream.Seek(0, TSeekOrigin::Beginning);
  return stream.Read(magic, 4) == 4 && Le32At(magic) == kUninstallMagic;
}

void AppendUninstallData(const TPvData &product, const std::vector<TInstalledItem> &items,
                         const std::vector<std::string> &roots, TStream &stream) {
  const std::int64_t start = stream.GetPosition();
  // Refused before anything is written, so a failing call leaves the stream unchanged.
  if (start > INT32_MAX)
    throw EWriteError("Cannot append the uninstall data: the program part is larger than 2 GiB");
  WriteUninstallData(product, items, roots, stream);
  // Recording `start` at offset 136 lets SeekAppendedData find the data again; the stream must be
  // the program from its first byte.
  WriteStartOffset(stream, start);
}

namespace {

// Reads the group's members until its end marker or the data's end. `start` is the magic's
// position, needed to recompute the checksum.
void ReadIntegrityGroup(TTagStreamAdapter &adapter, TPvUninstall &uninstall, std::int64_t start) {
  uninstall.HasIntegrity = true;
  uninstall.Intact = false; // until the checksum is found and matches
  TStream &stream = adapter.Stream();
  // Taken before each header, so for the checksum field it marks the position of its header, where
  // the summed range ends.
  for (std::int64_t fieldStart = stream.GetPosition(); adapter.ReadField();
       fieldStart = stream.GetPosition()) {
    switch (adapter.Tag()) {
    case kUnIntegrityRoot: {
      std::string root;
      ReadScrambled(adapter, root);
      if (!adapter.Corrupt())
        uninstall.Roots.push_back(std::move(root));
      break;
    }
    case kUnIntegrityChecksum: {
      const std::int64_t length = adapter.ReadLength();
      // Any other length leaves Intact false. A positive length is skipped so later fields stay
      // aligned; -1 means the data are already marked corrupt.
      if (length != static_cast<std::int64_t>(sizeof(TChecksum))) {
        if (length > 0)
          stream.Seek(length, TSeekOrigin::Current);
        break;
      }
      TChecksum stored;
      stream.ReadBuffer(stored.data(), length);
      const std::int64_t after = stream.GetPosition();
      stream.Seek(start, TSeekOrigin::Beginning);
      // Example: with the magic at 100 and the checksum header at 900, the 800 bytes from 100 are
      // summed and compared with the 16 stored bytes.
      uninstall.Intact = ChecksumOf(stream, fieldStart - start) == stored;
      // Resumes reading right after the stored checksum.
      stream.Seek(after, TSeekOrigin::Beginning);
      break;
    }
    default:
      adapter.SkipValue();
    }
  }
}

} // namespace

void ReadUninstallData(TPvUninstall &uninstall, TStream &stream) {
  const std::int64_t start = stream.GetPosition();
  TTagStreamAdapter adapter(stream);
  if (!adapter.CheckMagic(kUninstallMagic))
    return;
  // The top level has no end marker; the loop ends at the end of the data or on corruption.
  while (adapter.ReadField()) {
    // Product fields are consumed here first; only other tags reach the switch.
    if (ReadProductField(adapter, uninstall))
      continue;
    switch (adapter.Tag()) {
    case kTagCodePage:
      uninstall.StoredUtf8 = adapter.ReadInteger() == kCodePageUtf8;
      break;
    case kTagTheme:
      uninstall.Theme = ThemeOf(adapter.ReadInteger());
      break;
    case kUnTagBanner:
      ReadBanner(adapter, uninstall.Banner, "uninstall data");
      break;
    case kUnTagFolder: {
      std::string path;
      ReadScrambled(adapter, path);
      if (!adapter.Corrupt())
        uninstall.FoldersToRemove.push_back(std::move(path));
      break;
    }
    case kUnTagFile: {
      std::string path;
      ReadScrambled(adapter, path);
      if (!adapter.Corrupt())
        uninstall.FilesToRemove.push_back(std::move(path));
      break;
    }
    case kUnTagTranslation:
      ReadTranslation(adapter, uninstall.Translations.Add());
      break;
    case kUnTagIntegrity:
      ReadIntegrityGroup(adapter, uninstall, start);
      break;
    default:
      adapter.SkipValue();
    }
  }
  // Done after the loop, so it also covers the roots from the integrity group and does not depend
  // on where the code page field appeared.
  if (!uninstall.StoredUtf8) {
    ProductTextsFromAnsi(uninstall);
    for (auto *paths : {&uninstall.FilesToRemove, &uninstall.FoldersToRemove, &uninstall.Roots})
      for (std::string &path : *paths)
        path = AnsiToUtf8(path);
  }
}

} // namespace eapack
