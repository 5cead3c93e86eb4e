#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "linklabel/UniUtils.h"

namespace eapack {

// A set of font styles in one byte.
using TFontStyles = std::uint8_t;
constexpr TFontStyles fsBold = 1 << 0;
constexpr TFontStyles fsItalic = 1 << 1;
constexpr TFontStyles fsUnderline = 1 << 2;
constexpr TFontStyles fsStrikeOut = 1 << 3;

// 0x00BBGGRR for plain colours; a high byte of 0xFF names a system colour by its index.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clPurple = 0x00800080;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBtnFace = 0xFF00000F;
// Stand for the colours of a link's states until the renderer replaces them; never drawn.
constexpr TColor clLinkNormal = 0x80000400;
constexpr TColor clLinkClicked = 0x80000401;
constexpr TColor clLinkHot = 0x80000402;

enum TLinkState : std::int32_t { lsNormal = 0, lsClicked = 1, lsHot = 2 };
enum TActionType : std::int32_t { atLineBreak = 0, atParagraph = 1 };

using TRectArray = std::vector<TRect>;

// A list that owns the blocks it holds and frees them when cleared or destroyed.
template <class T> class TOwnerPointerList {
public:
  void Add(std::unique_ptr<T> item) { Items_.push_back(std::move(item)); }
  void Delete(std::size_t index) { Items_.erase(Items_.begin() + static_cast<std::ptrdiff_t>(index)); }
  void Clear() { Items_.clear(); }
  std::size_t Count() const { return Items_.size(); }
  T &operator[](std::size_t index) const { return *Items_[index]; }

private:
  std::vector<std::unique_ptr<T>> Items_;
};

// Copies of rectangles, in the order they were added.
class TRectList {
public:
  void Add(const TRect &rect) { Items_.push_back(rect); }
  void Clear() { Items_.clear(); }
  std::size_t Count() const { return Items_.size(); }
  const TRect &operator[](std::size_t index) const { return Items_[index]; }

private:
  std::vector<TRect> Items_;
};

} // namespace eapack
