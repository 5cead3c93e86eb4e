#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "package/Cipher.h"
#include "package/Integrity.h"
#include "package/JpegPicture.h"
#include "package/PvProduct.h"
#include "texts/PvTrans.h"

namespace eapack {

// "QXPK": the magic of the package appended to an installer.
constexpr std::uint32_t kPackageMagic = 0x4B505851;

// Tags of the package's outermost field list; 2 to 11 are the product fields (PvProduct.h).
enum : std::int32_t {
  kTagLicenseText = 12,
  kTagInfoText = 13,
  kTagNewsText = 14,
  kTagSettingsOverride = 16,
  kTagFileKey = 18,
  kTagBanner = 19,
  kTagFile = 20,
  kTagExec = 21,
  kTagTranslation = 22,
  // Block: what makes the signed uninstaller of the installer's program part (SignedUninstaller.h).
  kTagUninstallerPatch = 28,
  // Integer, the wizard's colours (TWizardTheme); none: as Windows has them. Also in the uninstall data.
  kTagTheme = 32,
};

// The wizard's colours: as the user's Windows apps (light or dark), or always light or dark.
enum TWizardTheme : std::int32_t {
  kThemeSystem = 0,
  kThemeLight = 1,
  kThemeDark = 2,
};
inline TWizardTheme ThemeOf(std::int32_t stored) {
  return stored == kThemeLight || stored == kThemeDark ? static_cast<TWizardTheme>(stored) : kThemeSystem;
}

// Tags inside a file group (tag 20).
enum : std::int32_t {
  kFileTarget = 1,
  kFileCreatedLow = 2,
  kFileCreatedHigh = 3,
  kFileModifiedLow = 4,
  kFileModifiedHigh = 5,
  kFileShortcut = 6,
  kFileDataSize = 7,
  kFileDataOffset = 8,
  kFileKeepNewer = 9,
  kFileKeepOnUninstall = 10,
};

// Tags inside a program group (tag 21).
enum : std::int32_t {
  kExecUseExisting = 1,
  kExecTarget = 2,
  kExecCaption = 3,
  kExecParameters = 4,
  kExecRunAt = 5,
  kExecCreatedLow = 6,
  kExecCreatedHigh = 7,
  kExecModifiedLow = 8,
  kExecModifiedHigh = 9,
  kExecDataSize = 10,
  kExecDataOffset = 11,
};

// Tags inside a translation group (tag 22).
enum : std::int32_t {
  kTransId = 1,
  kTransText = 2,
  kTransLanguage = 9, // integer, a Windows language id; none: the default language
};

// A Windows FILETIME (100-nanosecond units since 1 January 1601, UTC) as one 64-bit value: the low
// half first in memory on the little-endian machines the installer runs on.
using TFileTime = std::uint64_t;

inline std::uint32_t FileTimeLow(TFileTime t) { return static_cast<std::uint32_t>(t); }
inline std::uint32_t FileTimeHigh(TFileTime t) { return static_cast<std::uint32_t>(t >> 32); }

// One file to install (a tag 20 group).
struct TPvInstallFile {
  std::string Target; // with folder placeholders such as "{metatrader}"
  TFileTime Created = 0;
  TFileTime Modified = 0;
  std::string Shortcut; // name of a Start-menu shortcut to the file, or empty
  std::int32_t DataSize = 0;
  std::int32_t DataOffset = 0; // absolute file offset of the enciphered contents
  bool KeepNewer = false;
  bool KeepOnUninstall = false;
};

// When a program of the package runs.
enum : std::uint8_t {
  kRunAtSetUp = 0,     // once the installer is set up, before its first page
  kRunBeforeFiles = 1, // in the run, before the files are copied
  kRunAfterFiles = 2,  // in the run, after the files are copied
  kRunAtDestroy = 3,   // when the installer's window is destroyed
};

// One program to run (a tag 21 group).
struct TPvInstallExec {
  bool UseExisting = false; // nothing is extracted; the program at Target already exists
  std::string Target;
  std::string Caption;
  std::string Parameters;
  std::uint8_t RunAt = 0; // only the low byte of the stored value
  TFileTime Created = 0;
  TFileTime Modified = 0;
  std::int32_t DataSize = 0;
  std::int32_t DataOffset = 0;
};

// Kinds of the lines of the uninstall data's list of installed items.
enum : std::int32_t {
  kItemFile = 0, // a file or a link
  kItemFolder = 1,
};

// One installed item: something the installation made and the uninstaller removes.
struct TInstalledItem {
  std::string Path;
  std::int32_t Flag = kItemFile;
  bool IsFolder() const { return Flag == kItemFolder; }
  bool operator==(const TInstalledItem &) const = default;
};

// The product data of the installer and of the uninstaller. The install and uninstall runs that
// use it, and what they report, belong to the engine (TInstallRun, TUninstallRun, TRunReport).
class TPvData : public TPvProduct {
public:
  TPvData() = default;
  TPvData(const TPvData &) = delete;
  TPvData &operator=(const TPvData &) = delete;
  virtual ~TPvData() = default;

  virtual void Clear();
  // Reads the data appended to the stream (see SeekAppendedData).
  virtual void LoadFromStream(TStream &stream) = 0;

  // Loads from a file; FileName is set only when loading succeeded.
  void LoadFromFile(const std::string &path);

  std::u16string GetText(std::int32_t id) const { return Translations.GetText(id); }
  std::u16string GetTextFmt(std::int32_t id, const std::string &a1) const {
    return Translations.GetTextFmt(id, a1);
  }
  std::u16string GetTextFmt2(std::int32_t id, const std::string &a1, const std::string &a2) const {
    return Translations.GetTextFmt2(id, a1, a2);
  }

  std::string FileName;
  TJpegPicture Banner;
  TPvTrans Translations;
  // The data named UTF-8 as the code page of their strings (kTagCodePage); those without it were
  // converted from the ANSI code page as they were read.
  bool StoredUtf8 = false;
  // kThemeSystem for a value that is none of the three.
  TWizardTheme Theme = kThemeSystem;
};

// The installer's data object: the package.
class TPvInstall : public TPvData {
public:
  TPvInstall() = default;
  ~TPvInstall() override = default;

  void Clear() override;
  // The package reader.
  void LoadFromStream(TStream &stream) override;

  TPvInstallFile &AddFile();
  TPvInstallExec &AddExec();

  std::vector<std::unique_ptr<TPvInstallFile>> Files;
  std::vector<std::unique_ptr<TPvInstallExec>> Execs;
  std::string SettingsOverride;
  std::string LicenseText;
  std::string InfoText;
  std::string NewsText;
  TCipherKey FileKey{}; // unmasked
  // Empty unless the installer was built with a signed uninstaller.
  std::vector<std::uint8_t> UninstallerPatch;
  // Read from the integrity group; none in a package built without one.
  std::optional<TPvIntegrity> Integrity;
  // The file ends before the package's magic, or the package's field list ends without its end
  // marker (the file ends in it, or a length runs past the end): the installer was cut short or
  // is damaged, whether or not it has integrity data.
  bool Incomplete = false;
  // The appended data do not start with the package's magic: the reader loads nothing (an empty
  // product), and the installer takes it for a damaged file.
  bool NoPackage = false;
};

} // namespace eapack
