#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linklabel/UniCanvas.h"
#include "linklabel/UniTree.h"

namespace eapack {

class ETextHandlerError : public Exception {
  using Exception::Exception;
};

class IStartingPosObserver {
public:
  virtual ~IStartingPosObserver() = default;
  virtual void StartingPosFound(std::int32_t x, std::int32_t y, TAreaNode &areaNode) = 0;
};

class IWordEnumerator {
public:
  virtual ~IWordEnumerator() = default;
  virtual void SetText(const std::u16string &text) = 0;
  virtual const std::u16string &GetText() const = 0;
  virtual std::int32_t GetCount() const = 0;
  virtual std::u16string GetNext() = 0;
  virtual std::u16string PeekNext() const = 0;
  virtual bool HasNext() const = 0;
  virtual void Reset() = 0;
};

// A word runs up to and including the next space, or to the end of the text: "a  b" is "a ", " ", "b".
class TWordEnumerator : public IWordEnumerator {
public:
  explicit TWordEnumerator(std::u16string text = {}) : Text_(std::move(text)) {}
  void SetText(const std::u16string &text) override;
  const std::u16string &GetText() const override { return Text_; }
  std::int32_t GetCount() const override { return Count_; }
  std::u16string GetNext() override;
  std::u16string PeekNext() const override;
  bool HasNext() const override { return Pos_ < Text_.size(); }
  void Reset() override;

  // Where the word that starts at pos ends (one past its last character).
  static std::size_t WordEnd(std::u16string_view text, std::size_t pos);

private:
  std::u16string Text_;
  std::size_t Pos_ = 0; // 0-based
  std::int32_t Count_ = 0;
};

class ITextHandler {
public:
  virtual ~ITextHandler() = default;
  virtual std::int32_t GetPosX() const = 0;
  virtual std::int32_t GetPosY() const = 0;
  virtual std::int32_t GetLineHeight() const = 0;
  virtual ICanvas &GetCanvas() const = 0;
  virtual void TextOut(TStringNode &node, TFontStyles style, TColor color) = 0;
  virtual void ParagraphBreak() = 0;
  virtual void LineBreak() = 0;
  virtual void EmptyBuffer() = 0;
  virtual std::int32_t GetTextHeight() const = 0;
  virtual bool IsBufferEmpty() const = 0;
  // Asks for the position where the area's first text run will be drawn. The observer is not owned.
  virtual void AddStartingPosObserver(IStartingPosObserver *observer, TAreaNode &areaNode) = 0;
};

class TStringElement;
class TActionElement;

class TParentTextElement {
public:
  virtual ~TParentTextElement() = default;
  // The element as one of the two kinds the layout engine knows, or none.
  virtual TStringElement *AsStringElement() { return nullptr; }
  virtual TActionElement *AsActionElement() { return nullptr; }
};

class TStringElement : public TParentTextElement {
public:
  TStringElement *AsStringElement() override { return this; }
  TStringElement(TStringNode &node, TFontStyles style, TColor color)
      : Node(&node), Style(style), Color(color) {}
  TStringNode *Node;
  TFontStyles Style;
  TColor Color;
};

class TActionElement : public TParentTextElement {
public:
  TActionElement *AsActionElement() override { return this; }
  explicit TActionElement(TActionType actionType) : ActionType(actionType) {}
  TActionType ActionType;
};

using TTextElementList = std::vector<std::unique_ptr<TParentTextElement>>;

struct TNodeObserver {
  IStartingPosObserver *Observer = nullptr;
  TAreaNode *AreaNode = nullptr;
  TStringNode *StringNode = nullptr;
};

class TNodeObserverList {
public:
  void Add(const TNodeObserver &observer) { Items_.push_back(observer); }
  std::ptrdiff_t IndexOfNode(const TStringNode *node) const;
  void Delete(std::size_t index) { Items_.erase(Items_.begin() + static_cast<std::ptrdiff_t>(index)); }
  std::size_t Count() const { return Items_.size(); }
  const TNodeObserver &operator[](std::size_t index) const { return Items_[index]; }

private:
  std::vector<TNodeObserver> Items_;
};

// Lays out text runs inside a rectangle with word wrapping and draws them. Runs that touch without a
// space between them are buffered together so that a word that changes style in its middle is
// measured and wrapped as one. Records on each text node the rectangle of every line piece.
class TTextHandler : public ITextHandler {
public:
  // Only Left, Top and Right of the rectangle are used.
  TTextHandler(const TRect &rect, std::int32_t startX, std::int32_t startY, ICanvas &canvas);

  std::int32_t GetPosX() const override { return PosX_; }
  std::int32_t GetPosY() const override { return PosY_; }
  std::int32_t GetLineHeight() const override { return LineHeight_; }
  ICanvas &GetCanvas() const override { return Canvas_; }
  void TextOut(TStringNode &node, TFontStyles style, TColor color) override;
  void ParagraphBreak() override;
  void LineBreak() override;
  void EmptyBuffer() override;
  std::int32_t GetTextHeight() const override { return AddClamped(PosY_, LineHeight_); }
  bool IsBufferEmpty() const override { return Buffer_.empty(); }
  void AddStartingPosObserver(IStartingPosObserver *observer, TAreaNode &areaNode) override;

  // Appends an element as it stands, for descendants that add their own kinds.
  void AddElement(std::unique_ptr<TParentTextElement> element) { Buffer_.push_back(std::move(element)); }

private:
  void LayOut(std::size_t index, const TStringElement &element);
  TWordInfo MeasureWord(std::u16string_view word, std::size_t ordinal, bool moreWords,
                        const TStringElement &element, std::size_t index);
  std::int32_t SpaceWidth(TFontStyles style);
  std::int32_t PieceWidth(TStringNode &node, std::size_t firstWord, std::size_t lastWord,
                          std::u16string_view piece);
  void DrawPiece(std::u16string_view piece);

  TRect Rect_;
  std::int32_t PosX_;
  std::int32_t PosY_;
  ICanvas &Canvas_;
  std::int32_t LineHeight_ = 0;
  TTextElementList Buffer_;
  // Text elements laid out already, kept to be filled again: a pass appends thousands.
  std::vector<std::unique_ptr<TStringElement>> Spare_;
  TNodeObserverList Observers_;
  // Width of " " per style for this pass, -1 until measured.
  std::array<std::int32_t, 256> SpaceWidths_;
};

} // namespace eapack
