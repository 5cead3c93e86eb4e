/*
 * Lays out and draws the text runs of one rendering pass. Runs that touch without a space wait
 * together in a buffer that is flushed at spaces and breaks, so a word spread over several runs is
 * measured as one word before any of it wraps. EmptyBuffer lays out the buffered runs in order
 * through LayOut, which cuts each run into words that keep their trailing space, wraps at the
 * rectangle's right edge, draws each line piece and records its rectangle on the node. Word
 * widths, piece widths and the continued flag are kept on the string nodes for later passes, and
 * waiting area start positions are answered when the area's first run is laid out.
 */
#include "linklabel/UniTextHandler.h"

namespace eapack {

namespace {

// Restores the canvas font style when it goes, also when an exception passes.
class TStyleRestorer {
public:
  TStyleRestorer(ICanvas &canvas, TFontStyles style) : Canvas_(canvas), Style_(style) {}
  TStyleRestorer(const TStyleRestorer &) = delete;
  TStyleRestorer &operator=(const TStyleRestorer &) = delete;
  ~TStyleRestorer() { Canvas_.SetFontStyle(Style_); }

private:
  ICanvas &Canvas_;
  TFontStyles Style_;
};

// Spare_ is reserved to this size, so returning an element to it never allocates.
constexpr std::size_t kMaxSpare = 64;

bool EndsWithSpace(std::u16string_view text) { return !text.empty() && text.back() == u' '; }
bool BeginsWithSpace(std::u16string_view text) { return !text.empty() && text.front() == u' '; }

} // namespace

// ---- TWordEnumerator

std::size_t TWordEnumerator::WordEnd(std::u16string_view text, std::size_t pos) {
  // A word ends after its first space, so "ab  cd" gives "ab ", " " and "cd"; the last word ends
  // at the end of the text.
  const std::size_t space = text.find(u' ', pos);
  return space == std::u16string_view::npos ? text.size() : space + 1;
}

void TWordEnumerator::SetText(const std::u16string &text) {
  Text_ = text;
  Reset();
}

std::u16string TWordEnumerator::PeekNext() const {
  if (!HasNext())
    throw ETextHandlerError("TWordEnumerator.GetNext: No more words to return");
  return Text_.substr(Pos_, WordEnd(Text_, Pos_) - Pos_);
}

std::u16string TWordEnumerator::GetNext() {
  std::u16string word = PeekNext();
  Pos_ += word.size();
  ++Count_;
  return word;
}

void TWordEnumerator::Reset() {
  Pos_ = 0;
  Count_ = 0;
}

// ---- TNodeObserverList

std::ptrdiff_t TNodeObserverList::IndexOfNode(const TStringNode *node) const {
  for (std::size_t i = 0; i < Items_.size(); ++i)
    if (Items_[i].StringNode == node)
      return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// ---- TTextHandler

TTextHandler::TTextHandler(const TRect &rect, std::int32_t startX, std::int32_t startY, ICanvas &canvas)
    : Rect_(rect), PosX_(startX), PosY_(startY), Canvas_(canvas) {
  SpaceWidths_.fill(-1);
  Spare_.reserve(kMaxSpare);
  // Every line of the pass has the height of the plain font, whatever the styles in it.
  TStyleRestorer restore(Canvas_, Canvas_.GetFontStyle());
  Canvas_.SetFontStyle(0);
  LineHeight_ = Canvas_.TextHeight(u"fg");
}

void TTextHandler::TextOut(TStringNode &node, TFontStyles style, TColor color) {
  // A leading space starts a new word, so the runs gathered so far end at a word boundary and can
  // be laid out now; a trailing space does the same for this run.
  if (BeginsWithSpace(node.Text()))
    EmptyBuffer();
  if (Spare_.empty()) {
    Buffer_.push_back(std::make_unique<TStringElement>(node, style, color));
  } else {
    std::unique_ptr<TStringElement> element = std::move(Spare_.back());
    Spare_.pop_back();
    element->Node = &node;
    element->Style = style;
    element->Color = color;
    Buffer_.push_back(std::move(element));
  }
  if (EndsWithSpace(node.Text()))
    EmptyBuffer();
}

void TTextHandler::ParagraphBreak() {
  // The flush lays out the runs before the break before the pen moves.
  Buffer_.push_back(std::make_unique<TActionElement>(atParagraph));
  EmptyBuffer();
}

void TTextHandler::LineBreak() {
  Buffer_.push_back(std::make_unique<TActionElement>(atLineBreak));
  EmptyBuffer();
}

void TTextHandler::AddStartingPosObserver(IStartingPosObserver *observer, TAreaNode &areaNode) {
  // Only a text run is looked for, because requests are answered only when LayOut handles a text
  // run.
  auto *stringNode = static_cast<TStringNode *>(areaNode.FindFirstChildOfClass(NodeClass<TStringNode>()));
  // An area without text is never reached by the layout; its request would never be answered.
  if (stringNode)
    Observers_.Add({observer, &areaNode, stringNode});
}

void TTextHandler::EmptyBuffer() {
  struct TClear {
    TTextHandler &Handler;
    // Runs on return and when layout throws: string elements go back to Spare_ up to kMaxSpare,
    // the others are freed, and the buffer is left empty either way.
    ~TClear() {
      for (auto &element : Handler.Buffer_)
        if (Handler.Spare_.size() < kMaxSpare)
          if (element->AsStringElement())
            Handler.Spare_.emplace_back(
                static_cast<TStringElement *>(element.release())); // reserved: no throw
      Handler.Buffer_.clear();
    }
  } clear{*this};
  // Indexed so that LayOut can pass the run's place to MeasureWord, which looks at the runs after
  // it.
  for (std::size_t i = 0; i < Buffer_.size(); ++i) {
    TParentTextElement *element = Buffer_[i].get();
    if (auto *text = element->AsStringElement()) {
      LayOut(i, *text);
    } else if (auto *action = element->AsActionElement()) {
      PosX_ = Rect_.Left;
      // A line break moves down one line height and a paragraph two, and both return to the left
      // edge.
      PosY_ = AddClamped(PosY_, (action->ActionType == atParagraph ? 2 : 1) * std::int64_t{LineHeight_});
    } else {
      throw ETextHandlerError(
          "TTextHandler.EmptyBuffer: Unsupported TParentTextElement descendant encountered");
    }
  }
}

void TTextHandler::LayOut(std::size_t index, const TStringElement &element) {
  TStringNode &node = *element.Node;
  // Several nested areas can begin at the same run. Each waiting request for the run is answered
  // with the pen position from before the run is drawn, and it is removed so that it is answered
  // only once.
  for (std::ptrdiff_t at; (at = Observers_.IndexOfNode(&node)) >= 0;) {
    const TNodeObserver request = Observers_[static_cast<std::size_t>(at)];
    Observers_.Delete(static_cast<std::size_t>(at));
    if (request.Observer)
      request.Observer->StartingPosFound(PosX_, PosY_, *request.AreaNode);
  }

  Canvas_.SetFontStyle(element.Style);
  Canvas_.SetFontColor(element.Color);
  node.ClearRects();
  const std::u16string_view text = node.Text();
  std::int32_t lineWidth = 0;
  std::size_t pieceStart = 0; // the line text is text[pieceStart, pos)
  std::size_t pieceFirstWord = 0;
  std::size_t pos = 0;
  std::size_t k = 0; // 0-based ordinal of the word
  while (pos < text.size()) {
    const std::size_t end = TWordEnumerator::WordEnd(text, pos);
    const std::u16string_view word = text.substr(pos, end - pos);
    const bool moreWords = end < text.size();
    const bool firstWord = k == 0;
    TWordInfo info;
    // Word infos from an earlier pass are reused by ordinal, and only new words are measured.
    if (k < node.WordInfos().size()) {
      info = node.WordInfos()[k];
    } else {
      info = MeasureWord(word, k + 1, moreWords, element, index);
      node.AddWordInfo(info);
    }
    lineWidth = AddClamped(lineWidth, info.Width);
    const std::int32_t effectiveWidth =
        info.EndsWithSpace ? AddClamped(lineWidth, -info.SpaceWidth) : lineWidth;
    // No wrap for a lone space word, for the first word at the rectangle's top-left (it would wrap
    // to an empty line), or for the first word of a continued run, which belongs to the last word
    // of the run before it.
    const bool wraps = AddClamped(PosX_, effectiveWidth) >= Rect_.Right && word != u" " &&
                       !(PosX_ == Rect_.Left && PosY_ == Rect_.Top && firstWord) &&
                       !(node.Continued() && firstWord);
    // Example: a rectangle from 0 to 100, the pen at 0, "hello " 40 wide and "world" 70 wide.
    // "world" brings the line width to 110 ≥ 100, so "hello" is drawn at 0 with a rectangle 40
    // wide, the pen moves to the next line and the line width restarts at 70.
    if (wraps) {
      const std::u16string_view piece = text.substr(pieceStart, pos - pieceStart);
      const std::int32_t width = PieceWidth(node, pieceFirstWord, k - 1, piece);
      // Only the drawn text is trimmed; the rectangle keeps the width with the trailing space.
      DrawPiece(TStringTools::TrimRight(piece));
      node.AddRect({PosX_, PosY_, AddClamped(PosX_, width), AddClamped(PosY_, LineHeight_)});
      pieceStart = pos;
      pieceFirstWord = k;
      PosX_ = Rect_.Left;
      lineWidth = info.Width;
      PosY_ = AddClamped(PosY_, LineHeight_);
    } else if (node.Continued() && firstWord && moreWords) {
      // The word's width went to the run it continues; the rest of this line starts after it.
      lineWidth = AddClamped(lineWidth, PieceWidth(node, 0, 0, word));
    }
    pos = end;
    ++k;
  }
  const std::u16string_view piece = text.substr(pieceStart);
  const std::int32_t width = PieceWidth(node, pieceFirstWord, k - 1, piece);
  // The last piece keeps its trailing space, so the pen ends after it and the next run starts a
  // new word there.
  DrawPiece(piece);
  node.AddRect({PosX_, PosY_, AddClamped(PosX_, width), AddClamped(PosY_, LineHeight_)});
  PosX_ = AddClamped(PosX_, width);
}

TWordInfo TTextHandler::MeasureWord(std::u16string_view word, std::size_t ordinal, bool moreWords,
                                    const TStringElement &element, std::size_t index) {
  TStringNode &node = *element.Node;
  // The first word of a continued run was already counted in the last word of the run before it,
  // so it adds no width.
  const bool continuation = node.Continued() && ordinal == 1;
  TWordInfo info;
  info.Width = continuation ? 0 : Canvas_.TextWidth(word);
  info.EndsWithSpace = EndsWithSpace(word);
  info.SpaceWidth = SpaceWidth(element.Style);
  if (moreWords || continuation)
    return info;

  // The last word of the run: the runs after it that touch it without a space belong to the word.
  TStyleRestorer restore(Canvas_, element.Style);
  // Example: the runs "bo" in bold and "ld more" in plain touch, so "bo" is measured as its bold
  // width plus the plain width of "ld ", and the second run is marked continued. The loop stops
  // there because that word ends inside the second run.
  for (std::size_t j = index + 1; j < Buffer_.size(); ++j) {
    auto *previous = Buffer_[j - 1]->AsStringElement();
    auto *next = Buffer_[j]->AsStringElement();
    if (!previous || !next || EndsWithSpace(previous->Node->Text()) || BeginsWithSpace(next->Node->Text()))
      break;
    Canvas_.SetFontStyle(next->Style);
    const std::u16string_view nextText = next->Node->Text();
    const std::size_t end = TWordEnumerator::WordEnd(nextText, 0);
    const std::u16string_view nextWord = nextText.substr(0, end);
    info.Width = AddClamped(info.Width, nextWord.empty() ? 0 : Canvas_.TextWidth(nextWord));
    next->Node->SetContinued(true);
    // The trailing-space data comes from the joined word only when that run is the last one
    // buffered.
    if (j == Buffer_.size() - 1) {
      info.EndsWithSpace = EndsWithSpace(nextWord);
      info.SpaceWidth = SpaceWidth(next->Style);
    }
    if (end < nextText.size())
      break;
  }
  return info;
}

// The canvas is set to the style already; within one pass only the style of the font changes.
std::int32_t TTextHandler::SpaceWidth(TFontStyles style) {
  std::int32_t &width = SpaceWidths_[style];
  if (width < 0)
    width = Canvas_.TextWidth(u" ");
  return width;
}

std::int32_t TTextHandler::PieceWidth(TStringNode &node, std::size_t firstWord, std::size_t lastWord,
                                      std::u16string_view piece) {
  // An empty piece, as when the first word wraps, returns 0 before the word range is used.
  if (piece.empty())
    return 0;
  std::int32_t width;
  // Widths are cached on the node by word range, so a later pass over the same layout skips the
  // measuring.
  if (!node.FindPieceWidth(firstWord, lastWord, width)) {
    width = Canvas_.TextWidth(piece);
    node.SetPieceWidth(firstWord, lastWord, width);
  }
  return width;
}

void TTextHandler::DrawPiece(std::u16string_view piece) {
  if (!piece.empty())
    Canvas_.TextOut(PosX_, PosY_, piece);
}

} // namespace eapack
