/*
 * Rewrites a terminal's config\experts.ini from OverriddenSettings on Windows. The steps run in
 * order: pad the switches, make the folder, read any existing record, compute the new one, clear
 * the read-only attribute, then write. The reading handle closes at the end of its block, before
 * the file is opened again for writing.
 */
#include "install/SettingsOverride.h"
#include "install/SysFolders.h"
#include "platform/Files.h"

namespace eapack {

std::string SettingsFilePath(const std::string &terminalFolder) {
  return IncludeTrailingBackslash(terminalFolder) + "config\\experts.ini";
}

void OverrideSettings(std::string &settingsOverride, const std::string &terminalFolder) {
  PadSettingsOverride(settingsOverride);
  const std::string path = SettingsFilePath(terminalFolder);
  ForceDirectories(ExtractFileDir(path));
  TSettingsRecord existing{};
  std::size_t size = 0;
  const bool exists = FileExists(path);
  if (exists) {
    TWinFile file(path, TFileAccess::Read, kShareRead, TFileCreation::OpenExisting);
    // At most 292 bytes are read; a shorter file fills only its own length, and the rest comes
    // from the default.
    size = static_cast<std::size_t>(file.Read(existing.data(), kSettingsRecordSize));
  }
  const TSettingsRecord record = OverriddenSettings(existing.data(), size, settingsOverride);
  // The read-only attribute is cleared before the file is created anew; a file that did not exist
  // has none to clear.
  if (exists)
    ClearReadOnly(path);
  TWinFile file(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
  file.WriteBuffer(record.data(), kSettingsRecordSize);
}

} // namespace eapack
