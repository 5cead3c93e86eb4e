#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "package/PvProduct.h"

namespace eapack {

// One problem found in a manifest or in a file it names. Line 0: the problem has no line.
struct TProblem {
  std::string File;
  std::uint32_t Line = 0;
  std::string Message;
};

std::string FormatProblem(const TProblem &problem); // "file:line: message"

// Raised with every problem found, not only the first.
class EManifestError : public Exception {
public:
  explicit EManifestError(std::vector<TProblem> problems);
  const std::vector<TProblem> &Problems() const { return Problems_; }

private:
  std::vector<TProblem> Problems_;
};

// Texts are UTF-8 as written in the manifest; paths are the manifest's paths joined to its folder.
struct TManifestFile {
  std::string Source;
  std::string Target;
  std::string Shortcut;
  bool KeepNewer = false;
  bool KeepOnUninstall = false;
  std::optional<std::uint64_t> Created; // Windows FILETIME
  std::optional<std::uint64_t> Modified;
  std::uint32_t Line = 0;
};

struct TManifestProgram {
  std::string Source; // empty with UseExisting
  bool UseExisting = false;
  std::string Target;
  std::string Caption;
  std::string Parameters;
  std::int32_t RunAt = 0;
  std::optional<std::uint64_t> Created;
  std::optional<std::uint64_t> Modified;
  std::uint32_t Line = 0;
};

struct TManifestTranslation {
  std::int32_t Id = 0;
  std::string Text;
  std::uint16_t Language = 0; // 0: the default language, [translations]; else one of [languages]
};

// The product fields hold the manifest's UTF-8 texts.
struct TManifest : TPvProduct {
  std::string Path;
  std::string Version;     // "major.minor"
  std::string LicensePath; // empty: none
  std::string InfoPath;
  std::string NewsPath;
  std::string BannerPath;
  std::string IconPath;  // empty: the stub's icon
  std::string Copyright; // the installer's file properties only; not in the package
  std::string SettingsOverride;
  std::int32_t Theme = 0;  // [wizard] theme: 0 as Windows has it ("system"), 1 "light", 2 "dark"
  std::string SignCommand; // [build] sign; empty: none
  std::vector<TManifestFile> Files;
  std::vector<TManifestProgram> Programs;
  std::vector<TManifestTranslation> Translations; // the translation file's lines, then the inline ones
  std::vector<TProblem> Warnings;                 // what works but is likely not meant
};

// Reads a manifest and checks it with every file it names (sources present, banner a JPEG,
// translation file well formed, names and targets usable on Windows). Raises EManifestError with
// all problems found. Targets that work but are likely not meant (a file for the MQL4 tree in the
// terminal's installation folder) go into Warnings.
TManifest LoadManifest(const std::string &path);

// The checks of names and targets, shared with the tool's other commands. Each returns an empty
// string when the value is fine, otherwise what is wrong with it.
std::string CheckFileName(const std::string &name); // one Windows file or folder name
std::string CheckTarget(const std::string &target); // a placeholder, then a relative path
std::string CheckProductName(const std::string &name);
std::string CheckSettingsOverride(const std::string &value);

// Folder placeholders that a target may begin with, in lower case.
const std::vector<std::string> &TargetPlaceholders();

} // namespace eapack
