#pragma once
// The expert settings of a MetaTrader terminal ("config\experts.ini", a raw 292-byte record) and the
// package's eight switch positions that override them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace eapack {

constexpr std::size_t kSettingsRecordSize = 292;
using TSettingsRecord = std::array<std::uint8_t, kSettingsRecordSize>;

// The record of a terminal that has none: all zero but for the 32-bit value 400 at offset 0.
TSettingsRecord DefaultSettingsRecord();

// The offsets of the bytes that positions 1 to 8 control.
constexpr std::array<std::size_t, 8> kSettingsOffsets = {4, 8, 12, 36, 40, 20, 24, 28};

// Fills the text up with blanks to at least eight characters.
void PadSettingsOverride(std::string &settingsOverride);

// The default record overwritten by the `size` bytes read from an existing file (at most 292),
// then each position applied: "1" sets its byte to 1, a blank leaves it, any other character
// clears it. Characters after the eighth do not count.
TSettingsRecord OverriddenSettings(const std::uint8_t *existing, std::size_t size,
                                   const std::string &settingsOverride);

// --- Windows ---

// Applies the positions to the record of one terminal: pads `settingsOverride` in place, creates
// the "config" folder, reads the existing record (if any), and writes the file anew with exactly
// 292 bytes, clearing a read-only attribute first. Raises EFileError when the file cannot be read
// or written.
void OverrideSettings(std::string &settingsOverride, const std::string &terminalFolder);
// The record's path below a terminal folder.
std::string SettingsFilePath(const std::string &terminalFolder);

} // namespace eapack
