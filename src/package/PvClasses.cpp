/*
 * Reads the package appended to an installer into TPvInstall. LoadFromStream clears everything,
 * seeks to the appended data and checks the magic. It then hands each outer field either to the
 * product reader or to a per-tag helper, skipping unknown tags. Afterwards it converts ANSI
 * strings to UTF-8 unless the package named UTF-8, and checksums the stored contents when
 * integrity data were read and the list ended properly. TPvInstall::Clear runs the base Clear
 * first.
 */
#include "package/PvClasses.h"

#include <algorithm>

#include "core/AnsiText.h"
#include "core/Exceptions.h"
#include "package/EncDec.h"
#include "package/FieldReaders.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"

namespace eapack {

// --- TPvData ---

void TPvData::Clear() {
  Banner.Clear();
  Translations.Clear();
  StoredUtf8 = false;
  Theme = kThemeSystem;
  // Resets only the inherited product part by assigning a default TPvProduct; the TPvData members
  // above are reset one by one.
  static_cast<TPvProduct &>(*this) = TPvProduct{};
}

void TPvData::LoadFromFile(const std::string &path) {
  TFileStream stream(path, TFileMode::OpenRead);
  LoadFromStream(stream);
  // Set only after LoadFromStream returns, so an exception leaves the previous name.
  FileName = path;
}

// --- TPvInstall ---

void TPvInstall::Clear() {
  TPvData::Clear();
  Integrity.reset();
  Incomplete = false;
  NoPackage = false;
  Files.clear();
  Execs.clear();
  SettingsOverride.clear();
  LicenseText.clear();
  InfoText.clear();
  NewsText.clear();
  FileKey.fill(0);
  UninstallerPatch.clear();
}

// Entries are held by unique_ptr, so the returned reference stays valid when later additions grow
// the vector.
TPvInstallFile &TPvInstall::AddFile() { return *Files.emplace_back(std::make_unique<TPvInstallFile>()); }

TPvInstallExec &TPvInstall::AddExec() { return *Execs.emplace_back(std::make_unique<TPvInstallExec>()); }

namespace {

// Each setter replaces one half and keeps the other, so the low and high fields may arrive in
// either order. Going through uint32 prevents sign extension: SetHigh(0, -1) gives
// 0xFFFFFFFF00000000, and a later SetLow(t, 5) gives 0xFFFFFFFF00000005.
void SetLow(TFileTime &time, std::int32_t value) {
  time = (time & 0xFFFFFFFF00000000ull) | static_cast<std::uint32_t>(value);
}

void SetHigh(TFileTime &time, std::int32_t value) {
  time = (time & 0xFFFFFFFFull) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) << 32;
}

void ReadFileEntry(TTagStreamAdapter &adapter, TPvInstallFile &file) {
  // Reads until the group ends. A repeated tag overwrites the earlier value, and unknown tags are
  // skipped.
  while (adapter.ReadField()) {
    switch (adapter.Tag()) {
    case kFileTarget:
      ReadScrambled(adapter, file.Target);
      break;
    case kFileCreatedLow:
      SetLow(file.Created, adapter.ReadInteger());
      break;
    case kFileCreatedHigh:
      SetHigh(file.Created, adapter.ReadInteger());
      break;
    case kFileModifiedLow:
      SetLow(file.Modified, adapter.ReadInteger());
      break;
    case kFileModifiedHigh:
      SetHigh(file.Modified, adapter.ReadInteger());
      break;
    case kFileShortcut:
      ReadScrambled(adapter, file.Shortcut);
      break;
    case kFileDataSize:
      file.DataSize = adapter.ReadInteger();
      break;
    case kFileDataOffset:
      file.DataOffset = adapter.ReadInteger();
      break;
    case kFileKeepNewer:
      file.KeepNewer = adapter.ReadBool() != 0;
      break;
    case kFileKeepOnUninstall:
      file.KeepOnUninstall = adapter.ReadBool() != 0;
      break;
    default:
      adapter.SkipValue();
    }
  }
}

void ReadExecEntry(TTagStreamAdapter &adapter, TPvInstallExec &exec) {
  while (adapter.ReadField()) {
    switch (adapter.Tag()) {
    case kExecUseExisting:
      exec.UseExisting = adapter.ReadBool() != 0;
      break;
    case kExecTarget:
      ReadScrambled(adapter, exec.Target);
      break;
    case kExecCaption:
      ReadScrambled(adapter, exec.Caption);
      break;
    case kExecParameters:
      ReadScrambled(adapter, exec.Parameters);
      break;
    case kExecRunAt:
      // Only the low byte is kept: a stored 258 gives 2, kRunAfterFiles.
      exec.RunAt = static_cast<std::uint8_t>(adapter.ReadInteger());
      break;
    case kExecCreatedLow:
      SetLow(exec.Created, adapter.ReadInteger());
      break;
    case kExecCreatedHigh:
      SetHigh(exec.Created, adapter.ReadInteger());
      break;
    case kExecModifiedLow:
      SetLow(exec.Modified, adapter.ReadInteger());
      break;
    case kExecModifiedHigh:
      SetHigh(exec.Modified, adapter.ReadInteger());
      break;
    case kExecDataSize:
      exec.DataSize = adapter.ReadInteger();
      break;
    case kExecDataOffset:
      exec.DataOffset = adapter.ReadInteger();
      break;
    default:
      adapter.SkipValue();
    }
  }
}

// The key block is meant to hold 16 bytes. A shorter one sets the key bytes it has (the others stay
// 0); the bytes of a longer one after the 16th are skipped.
void ReadFileKey(TTagStreamAdapter &adapter, TCipherKey &fileKey) {
  const std::int64_t length = adapter.ReadLength();
  // A negative length reads nothing and leaves fileKey unchanged.
  if (length < 0)
    return;
  const std::int64_t used = std::min<std::int64_t>(length, static_cast<std::int64_t>(fileKey.size()));
  TCipherKey stored{};
  // With a 16-byte key, length 20 reads 16 bytes and skips 4, while length 10 reads 10 bytes and
  // skips none.
  adapter.Stream().ReadBuffer(stored.data(), used);
  adapter.Stream().Seek(length - used, TSeekOrigin::Current);
  // The whole buffer is masked, but only the `used` bytes are copied, so the tail of a short key
  // stays zero rather than holding mask bytes.
  const TCipherKey key = MaskKey(stored);
  fileKey.fill(0);
  std::copy_n(key.begin(), used, fileKey.begin());
}

// The strings that kTagCodePage covers, each once; `document` for the documents' texts.
template <class F> void ForEachString(TPvInstall &install, F f) {
  f(install.LicenseText, true);
  f(install.InfoText, true);
  f(install.NewsText, true);
  for (auto &file : install.Files) {
    f(file->Target, false);
    f(file->Shortcut, false);
  }
  for (auto &exec : install.Execs) {
    f(exec->Target, false);
    f(exec->Caption, false);
    f(exec->Parameters, false);
  }
}

} // namespace

void TPvInstall::LoadFromStream(TStream &stream) {
  // Clearing first means nothing from an earlier load survives, even when the magic check returns
  // early.
  Clear();
  SeekAppendedData(stream);
  const std::int64_t packageStart = stream.GetPosition();
  TTagStreamAdapter adapter(stream);
  if (!adapter.CheckMagic(kPackageMagic)) {
    // A wrong magic loads nothing, silently; a file that ends before four bytes of it was cut short.
    Incomplete = stream.GetPosition() - packageStart < 4;
    NoPackage = !Incomplete;
    return;
  }
  while (adapter.ReadField()) {
    // Product tags are claimed first, so the switch sees only the rest.
    if (ReadProductField(adapter, *this))
      continue;
    switch (adapter.Tag()) {
    case kTagCodePage:
      StoredUtf8 = adapter.ReadInteger() == kCodePageUtf8;
      break;
    case kTagTheme:
      Theme = ThemeOf(adapter.ReadInteger());
      break;
    case kTagIntegrity:
      // A repeated integrity group replaces the earlier one.
      ReadIntegrity(adapter, Integrity.emplace(), packageStart);
      break;
    case kTagLicenseText:
      ReadScrambled(adapter, LicenseText);
      break;
    case kTagInfoText:
      ReadScrambled(adapter, InfoText);
      break;
    case kTagNewsText:
      ReadScrambled(adapter, NewsText);
      break;
    case kTagSettingsOverride:
      ReadScrambled(adapter, SettingsOverride);
      break;
    case kTagFileKey:
      ReadFileKey(adapter, FileKey);
      break;
    case kTagBanner:
      ReadBanner(adapter, Banner, "package");
      break;
    case kTagFile:
      ReadFileEntry(adapter, AddFile());
      break;
    case kTagExec:
      ReadExecEntry(adapter, AddExec());
      break;
    case kTagTranslation:
      ReadTranslation(adapter, Translations.Add());
      break;
    case kTagUninstallerPatch:
      ReadBlock(adapter, UninstallerPatch);
      break;
    default:
      adapter.SkipValue();
    }
  }
  // The loop can stop without the end marker when the data end or a length runs past the end.
  Incomplete = !adapter.EndMarkerRead();
  // Conversion waits until the whole list is read, since kTagCodePage may come after the strings
  // it governs.
  if (!StoredUtf8) {
    ProductTextsFromAnsi(*this);
    ForEachString(*this, [](std::string &text, bool document) {
      if (!(document && IsRichText(text)))
        text = AnsiToUtf8(text);
    });
  }
  // This runs last and only for a complete list, because it reads the stored contents from the
  // same stream.
  if (Integrity && !Incomplete)
    ChecksumStoredContents(stream, *Integrity);
}

} // namespace eapack
