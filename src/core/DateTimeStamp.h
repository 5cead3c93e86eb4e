#pragma once
// Local dates and times as the digits that name files: the wizard's temporary copy of the
// executable, the uninstaller's self-removal batch.
#include <cstdint>
#include <string>

namespace eapack {

// A local date and time, as the system clock gives it.
struct TDateTimeParts {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint16_t Millisecond = 0;
};

// "yyyymmddhhnnsszzz": every field zero-padded (year 4, millisecond 3, the others 2 digits).
std::string DateTimeStamp(const TDateTimeParts &time);

} // namespace eapack
