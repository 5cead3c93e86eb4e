/*
 * Builds the 292-byte settings record in memory. It starts from the default, lays any existing
 * bytes over it, then applies each of the eight switch characters at its offset from
 * kSettingsOffsets.
 */
#include "install/SettingsOverride.h"

#include <algorithm>

namespace eapack {

TSettingsRecord DefaultSettingsRecord() {
  TSettingsRecord record{};
  record[0] = 0x90; // 400, little-endian
  record[1] = 0x01;
  return record;
}

void PadSettingsOverride(std::string &settingsOverride) {
  if (settingsOverride.size() < kSettingsOffsets.size())
    settingsOverride.resize(kSettingsOffsets.size(), ' ');
}

TSettingsRecord OverriddenSettings(const std::uint8_t *existing, std::size_t size,
                                   const std::string &settingsOverride) {
  TSettingsRecord record = DefaultSettingsRecord();
  // A read shorter than 292 bytes keeps the default values in the rest of the record, and a null
  // pointer keeps the whole default.
  if (existing)
    std::copy_n(existing, std::min(size, kSettingsRecordSize), record.begin());
  for (std::size_t i = 0; i < kSettingsOffsets.size(); ++i) {
    // Example: "1 0" sets the byte at offset 4 to 1, leaves offset 8 alone and clears offset 12;
    // positions past the end of the text act as blanks.
    const char c = i < settingsOverride.size() ? settingsOverride[i] : ' ';
    if (c == '1')
      record[kSettingsOffsets[i]] = 1;
    else if (c != ' ')
      record[kSettingsOffsets[i]] = 0;
  }
  return record;
}

} // namespace eapack
