#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Exceptions.h"

namespace eapack {

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TPoint &, const TPoint &) = default;
};

struct TSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const TSize &, const TSize &) = default;
};

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect &, const TRect &) = default;
};

class EGenericToolsError : public Exception {
  using Exception::Exception;
};

// Sum of two pen coordinates or widths, held inside the 32-bit range: a huge caption or font must
// not make positions wrap around.
inline std::int32_t AddClamped(std::int32_t a, std::int64_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > INT32_MAX)
    return INT32_MAX;
  if (sum < INT32_MIN)
    return INT32_MIN;
  return static_cast<std::int32_t>(sum);
}

// Base of classes that offer class-level operations only.
class TStaticObject {
public:
  TStaticObject() { throw EGenericToolsError("This class cannot be instantiated"); }
};

class TStringTools : public TStaticObject {
public:
  // Deletes every CR LF pair found in one left-to-right pass; a pair that only arises from a deletion
  // stays.
  static std::u16string RemoveLineBreaks(std::u16string_view text);
  // Replaces the first occurrence of oldText as long as there is one; true when anything was replaced.
  static bool ReplaceAll(std::u16string_view oldText, std::u16string_view newText, std::u16string &text);
  static bool StartsWith(std::u16string_view text, std::u16string_view prefix);
  static bool EndsWith(std::u16string_view text, std::u16string_view suffix);
  // Drops trailing characters whose code is below 33.
  static std::u16string_view TrimRight(std::u16string_view text);
};

class TGraphicTools : public TStaticObject {
public:
  // Inclusive on all four sides.
  static bool PointInRect(const TPoint &point, const TRect &rect) {
    return rect.Left <= point.X && point.X <= rect.Right && rect.Top <= point.Y && point.Y <= rect.Bottom;
  }
};

} // namespace eapack
