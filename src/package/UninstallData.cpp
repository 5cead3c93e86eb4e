#include "package/UninstallData.h"

#include "core/Exceptions.h"
#include "package/EncDec.h"
#include "package/FieldReaders.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"

namespace eapack {

void WriteUninstallData(const TPvInstall &install, TStream &stream) {
  TTagStreamAdapter adapter(stream);
  adapter.WriteMagic(kUninstallMagic);
  WriteProductFields(adapter, install);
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
  if (start > INT32_MAX)
    throw EWriteError("Cannot append the uninstall data: the program part is larger than 2 GiB");
  WriteUninstallData(install, stream);
  WriteStartOffset(stream, start);
}

void ReadUninstallData(TPvUninstall &uninstall, TStream &stream) {
  TTagStreamAdapter adapter(stream);
  if (!adapter.CheckMagic(kUninstallMagic))
    return;
  while (adapter.ReadField()) {
    if (ReadProductField(adapter, uninstall))
      continue;
    switch (adapter.Tag()) {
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
    default:
      adapter.SkipValue();
    }
  }
}

} // namespace eapack
