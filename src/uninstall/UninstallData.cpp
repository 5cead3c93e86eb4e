/*
 * Writes and reads the uninstall data as a tag stream: a magic value, then tagged fields for the
 * product's details, an optional banner picture, one field per installed file or folder, and one
 * group per translation. The product, publisher, contact and path texts go through ScrambleText on
 * writing and UnscrambleText on reading; translation texts are stored as they are.
 * AppendUninstallData writes the data where the stream stands, then stores that starting offset in
 * four bytes at kStartOffsetPosition. ReadUninstallData takes fields in any order, skips tags it
 * does not know, and keeps a field's earlier value when its new value reads corrupt.
 */
#include "uninstall/UninstallData.h"

#include "core/Exceptions.h"
#include "package/EncDec.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"

namespace eapack {

namespace {

void WriteScrambled(TTagStreamAdapter &adapter, std::int32_t tag, const std::string &text) {
  adapter.WriteString(tag, ScrambleText(text));
}

// Assigns only an intact value: after a corrupt read `target` keeps what it held, so a default
// survives.
void ReadScrambled(TTagStreamAdapter &adapter, std::string &target) {
  const std::string value = adapter.ReadString();
  if (!adapter.Corrupt())
    target = UnscrambleText(value);
}

// Reads the fields of one translation group until ReadField reports its end; unknown tags are
// skipped, and a group without a kTransId field leaves the item's Id untouched.
void ReadTranslation(TTagStreamAdapter &adapter, TPvTransItem &item) {
  while (adapter.ReadField()) {
    switch (adapter.Tag()) {
    case kTransId:
      item.Id = adapter.ReadInteger();
      break;
    case kTransText: {
      std::string text = adapter.ReadString();
      if (!adapter.Corrupt())
        item.Text = std::move(text);
      break;
    }
    default:
      adapter.SkipValue();
    }
  }
}

// The offset is taken before the length is read, so both errors below name the same place in the
// stream; a picture error is raised again with that offset and its own message appended.
void ReadBanner(TTagStreamAdapter &adapter, TJpegPicture &banner) {
  TStream &stream = adapter.Stream();
  const std::int64_t position = stream.GetPosition();
  const std::int64_t length = adapter.ReadLength();
  if (length < 0)
    throw EReadError("Stream read error: the banner picture at offset " + std::to_string(position) +
                     " of the uninstall data states a length that runs past the end of the file");
  try {
    banner.LoadFromStream(stream, length);
  } catch (const EPictureError &e) {
    throw EPictureError("The banner picture at offset " + std::to_string(position) +
                        " of the uninstall data is not valid: " + e.what());
  }
}

} // namespace

void WriteUninstallData(const TPvInstall &install, TStream &stream) {
  TTagStreamAdapter adapter(stream);
  adapter.WriteMagic(kUninstallMagic);
  WriteScrambled(adapter, kTagProductName, install.ProductName);
  adapter.WriteInteger(kTagVersionMajor, install.VersionMajor);
  adapter.WriteInteger(kTagVersionMinor, install.VersionMinor);
  adapter.WriteInteger(kTagBuild, install.Build);
  adapter.WriteInteger(kTagRelease, install.Release);
  WriteScrambled(adapter, kTagPublisher, install.Publisher);
  WriteScrambled(adapter, kTagWebsite, install.Website);
  WriteScrambled(adapter, kTagAddress, install.Address);
  WriteScrambled(adapter, kTagContactName, install.ContactName);
  WriteScrambled(adapter, kTagContactEmail, install.ContactEmail);
  if (!install.Banner.Empty()) {
    // The banner came from a package, whose lengths are 32-bit.
    TMemoryStream image(install.Banner.FileImage());
    adapter.WriteStream(kUnTagBanner, image, static_cast<std::int32_t>(image.GetSize()));
  }
  for (const TInstalledItem &item : install.InstalledItems)
    WriteScrambled(adapter, item.IsFolder() ? kUnTagFolder : kUnTagFile, item.Path);
  for (std::int32_t i = 0; i < install.Translations.Count(); ++i) {
    const TPvTransItem &item = install.Translations.Items(i);
    adapter.BeginGroup(kUnTagTranslation);
    // A translation read without an id stays without one, so that it still matches no text.
    if (item.Id)
      adapter.WriteInteger(kTransId, *item.Id);
    adapter.WriteString(kTransText, item.Text);
    adapter.EndGroup();
  }
}

void AppendUninstallData(const TPvInstall &install, TStream &stream) {
  const std::int64_t start = stream.GetPosition();
  // The offset is stored in four bytes, so a start beyond INT32_MAX is refused before anything is
  // written.
  if (start > INT32_MAX)
    throw EWriteError("Cannot append the uninstall data: the program part is larger than 2 GiB");
  WriteUninstallData(install, stream);
  // Example: data appended at offset 0x00012345 leaves the bytes 45 23 01 00 at
  // kStartOffsetPosition, least significant first. The stream is left just after those four bytes,
  // not at its end.
  stream.Seek(kStartOffsetPosition, TSeekOrigin::Beginning);
  const auto value = static_cast<std::uint32_t>(start);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 24)};
  stream.WriteBuffer(bytes, 4);
}

void ReadUninstallData(TPvUninstall &uninstall, TStream &stream) {
  TTagStreamAdapter adapter(stream);
  // Without the magic nothing is read and `uninstall` stays as it was.
  if (!adapter.CheckMagic(kUninstallMagic))
    return;
  while (adapter.ReadField()) {
    switch (adapter.Tag()) {
    case kTagProductName:
      ReadScrambled(adapter, uninstall.ProductName);
      break;
    case kTagVersionMajor:
      uninstall.VersionMajor = adapter.ReadInteger();
      break;
    case kTagVersionMinor:
      uninstall.VersionMinor = adapter.ReadInteger();
      break;
    case kTagBuild:
      uninstall.Build = adapter.ReadInteger();
      break;
    case kTagRelease:
      uninstall.Release = adapter.ReadInteger();
      break;
    case kTagPublisher:
      ReadScrambled(adapter, uninstall.Publisher);
      break;
    case kTagWebsite:
      ReadScrambled(adapter, uninstall.Website);
      break;
    case kTagAddress:
      ReadScrambled(adapter, uninstall.Address);
      break;
    case kTagContactName:
      ReadScrambled(adapter, uninstall.ContactName);
      break;
    case kTagContactEmail:
      ReadScrambled(adapter, uninstall.ContactEmail);
      break;
    case kUnTagBanner:
      ReadBanner(adapter, uninstall.Banner);
      break;
    case kUnTagFolder: {
      std::string path;
      ReadScrambled(adapter, path);
      // A path is recorded only when read intact, so a corrupt value adds no entry to the list.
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
      // Every translation group adds a new item, even when its fields then read corrupt.
      ReadTranslation(adapter, uninstall.Translations.Add());
      break;
    default:
      adapter.SkipValue();
    }
  }
}

} // namespace eapack
