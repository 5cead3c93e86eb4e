/*
 * Builds a fixed-width digit stamp by appending each field zero-padded: 17 digits when the fields
 * fit their widths, so stamps sort by time as text. A wider field just adds digits.
 */
#include "core/DateTimeStamp.h"

#include "core/Decimal.h"

namespace eapack {

std::string DateTimeStamp(const TDateTimeParts &time) {
  std::string text;
  AppendDecimal(text, time.Year, 4);
  AppendDecimal(text, time.Month, 2);
  AppendDecimal(text, time.Day, 2);
  AppendDecimal(text, time.Hour, 2);
  AppendDecimal(text, time.Minute, 2);
  AppendDecimal(text, time.Second, 2);
  AppendDecimal(text, time.Millisecond, 3);
  return text;
}

} // namespace eapack
