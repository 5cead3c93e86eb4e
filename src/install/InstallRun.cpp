/*
 * Platform-free rules of the install run: the progress total, which targets repeat per terminal,
 * and when a file overwrites.
 */
#include "install/InstallRun.h"

#include <limits>

namespace eapack {

std::int32_t InstallProgressMax(const TPvInstall &install, std::size_t terminals) {
  const auto count = static_cast<std::int64_t>(terminals);
  // Summed in 64 bits before clamping: 2 terminals, an override, 3 files and 1 program give
  // 2+6+1+10 = 19.
  const std::int64_t total = (install.SettingsOverride.empty() ? 0 : count) +
                             count * static_cast<std::int64_t>(install.Files.size()) +
                             static_cast<std::int64_t>(install.Execs.size()) + 10;
  return total > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(total);
}

bool TargetFollowsTerminal(const std::string &target) {
  const std::string lower = AsciiLower(target);
  // Matches anywhere in the lowercased target, not only at its start.
  return lower.find(kPhMetaTrader) != std::string::npos || lower.find(kPhVsMetaTrader) != std::string::npos ||
         lower.find(kPhMt4Data) != std::string::npos;
}

bool ShouldWriteFile(bool keepNewer, const std::uint64_t *existingLastWrite, std::uint64_t modified) {
  // Equal times keep the existing file.
  return !keepNewer || !existingLastWrite || *existingLastWrite < modified;
}

} // namespace eapack
