/*
 * Exercises the text layout behind link captions. A caption is parsed into a node tree and
 * rendered onto a fake canvas that records each draw and measurement. The draws, per-node
 * rectangles, word measurements and text height are then compared with fixed numbers. TLayout
 * builds that pipeline once per case, while the lower tests drive TWordEnumerator and TTextHandler
 * directly: how words are split, how runs without a space between them are buffered until a word
 * ends, and how line height is measured. The expected widths imply that the fake canvas gives 10
 * per plain letter, 5 per space and 12 per bold letter.
 */
#include <gtest/gtest.h>

#include "FakeCanvas.h"
#include "linklabel/UniParser.h"
#include "linklabel/UniRenderer.h"

namespace eapack {
namespace {
using test::TFakeCanvas;
using TDraw = TFakeCanvas::TDraw;

// L and T are the rectangle's left and top edges, so every expected position is an offset from
// them; H is the fake canvas's line height.
constexpr std::int32_t L = 5, T = 7, H = TFakeCanvas::kHeight;

// A caption parsed and laid out once over the fake canvas, in a rectangle from (L, T) to `right`.
struct TLayout {
  // The bottom edge of 500 is far below every case here, so only `right` decides wrapping.
  explicit TLayout(const std::u16string &caption, std::int32_t right = 1000) : Rect{L, T, right, 500} {
    // Counters are reset before parsing so each layout starts from the same counter state,
    // whatever ran before it.
    ResetNodeCounters();
    Tree = TDefaultParser().Parse(caption);
    Renderer.Render(Canvas, Rect, *Tree);
  }
  // The text nodes in document order.
  std::vector<TStringNode *> Strings() const {
    std::vector<TStringNode *> out;
    // The wrap and continuation tests expect the bold runs in this list too, next to the plain
    // ones, in caption order.
    auto nodes = Tree->GetTopLevelEnumerator(NodeClass<TStringNode>());
    while (nodes->HasNextNode())
      out.push_back(static_cast<TStringNode *>(nodes->GetNextNode()));
    return out;
  }
  TRect Rect;
  TFakeCanvas Canvas;
  TDefaultRenderer Renderer;
  std::unique_ptr<TNodeTree> Tree;
};

TEST(UniTextHandler, WordsRunUpToAndIncludingTheNextSpace) {
  TWordEnumerator words(u"a  b");
  std::vector<std::u16string> got;
  while (words.HasNext()) {
    // Peeking twice gives the same word, so PeekNext does not advance the enumerator.
    EXPECT_EQ(words.PeekNext(), words.PeekNext());
    got.push_back(words.GetNext());
  }
  // With two spaces, the first space ends the word "a " and the second becomes a word of its own.
  EXPECT_EQ(got, (std::vector<std::u16string>{u"a ", u" ", u"b"}));
  EXPECT_EQ(words.GetCount(), 3);
  try {
    words.GetNext();
    FAIL();
  } catch (const ETextHandlerError &e) {
    EXPECT_STREQ(e.what(), "TWordEnumerator.GetNext: No more words to return");
  }
  // Reset returns to the first word; SetText with an empty string leaves no words and a count of
  // 0.
  words.Reset();
  EXPECT_EQ(words.GetNext(), u"a ");
  words.SetText(u"");
  EXPECT_FALSE(words.HasNext());
  EXPECT_EQ(words.GetCount(), 0);
}

TEST(UniTextHandler, BreaksMoveThePenDownAndSetTheTextHeight) {
  // Each <br> moves the pen down one line height H and each <p> two. The text height counts the
  // line the pen is on, so a trailing <br> still adds a line and an empty caption is one line
  // high, T + H. The bold "x" is 12 wide, so "y" starts at L + 12 on the same line.
  const struct {
    std::u16string caption;
    std::vector<TDraw> draws;
    std::int32_t height;
  } cases[] = {
      {u"a<br>b", {{L, T, u"a", 0, clWindowText}, {L, T + H, u"b", 0, clWindowText}}, T + 2 * H},
      {u"a<p>b", {{L, T, u"a", 0, clWindowText}, {L, T + 2 * H, u"b", 0, clWindowText}}, T + 3 * H},
      {u"a<br>", {{L, T, u"a", 0, clWindowText}}, T + 2 * H},
      {u"", {}, T + H},
      {u"<b>x</b>y", {{L, T, u"x", fsBold, clWindowText}, {L + 12, T, u"y", 0, clWindowText}}, T + H},
  };
  for (const auto &c : cases) {
    TLayout layout(c.caption);
    EXPECT_EQ(layout.Canvas.Draws, c.draws);
    EXPECT_EQ(layout.Renderer.GetTextHeight(), c.height);
  }
}

// Each case: the caption, the right edge, and the rectangles of each text node in document order.
TEST(UniTextHandler, WrapsWordsInsideTheRectangle) {
  using Rects = std::vector<TRectArray>;
  // Worked widths: "ab cd" is 20 + 5 + 20 = 45, so with right at L + 45 the line is exactly as
  // wide and wraps, while at L + 46 it fits. "ab cd " is 50, but its trailing space is not
  // measured against the edge, so 45 < 46 fits. In the style case "xx " takes 25, and "abcdef " is
  // measured as one word across three runs, so it moves whole to line two.
  const struct {
    const char *name;
    std::u16string caption;
    std::int32_t right;
    Rects rects;
    std::vector<TDraw> draws;
  } cases[] = {
      {"the first word of the first line overflows in place",
       u"abcdefghij",
       L + 30,
       {{{L, T, L + 100, T + H}}},
       {{L, T, u"abcdefghij", 0, clWindowText}}},
      {"a word too wide for any line wraps once more after a break",
       u"a<br>abcdefghij",
       L + 30,
       {{{L, T, L + 10, T + H}}, {{L, T + H, L, T + 2 * H}, {L, T + 2 * H, L + 100, T + 3 * H}}},
       {{L, T, u"a", 0, clWindowText}, {L, T + 2 * H, u"abcdefghij", 0, clWindowText}}},
      {"a line exactly as wide as the rectangle wraps",
       u"ab cd",
       L + 45,
       {{{L, T, L + 25, T + H}, {L, T + H, L + 20, T + 2 * H}}},
       {{L, T, u"ab", 0, clWindowText}, {L, T + H, u"cd", 0, clWindowText}}},
      {"one pixel more and it fits",
       u"ab cd",
       L + 46,
       {{{L, T, L + 45, T + H}}},
       {{L, T, u"ab cd", 0, clWindowText}}},
      {"the trailing space is left out of the test, drawn only at the end of a run",
       u"ab cd ",
       L + 46,
       {{{L, T, L + 50, T + H}}},
       {{L, T, u"ab cd ", 0, clWindowText}}},
      {"a single space never starts a line",
       u"ab  cd",
       L + 25,
       {{{L, T, L + 30, T + H}, {L, T + H, L + 20, T + 2 * H}}},
       {{L, T, u"ab", 0, clWindowText}, {L, T + H, u"cd", 0, clWindowText}}},
      {"a word that changes style wraps as a whole",
       u"xx ab<b>cd</b>ef gh",
       L + 70,
       {{{L, T, L + 25, T + H}, {L, T + H, L + 20, T + 2 * H}},
        {{L + 20, T + H, L + 44, T + 2 * H}},
        {{L + 44, T + H, L + 69, T + 2 * H}, {L, T + 2 * H, L + 20, T + 3 * H}}},
       {{L, T, u"xx", 0, clWindowText},
        {L, T + H, u"ab", 0, clWindowText},
        {L + 20, T + H, u"cd", fsBold, clWindowText},
        {L + 44, T + H, u"ef", 0, clWindowText},
        {L, T + 2 * H, u"gh", 0, clWindowText}}},
      {"a run's leading space stays at the end of the line before",
       u"ab <b>cd</b> ef",
       L + 40,
       {{{L, T, L + 25, T + H}},
        {{L + 25, T, L + 25, T + H}, {L, T + H, L + 24, T + 2 * H}},
        {{L + 24, T + H, L + 29, T + 2 * H}, {L, T + 2 * H, L + 20, T + 3 * H}}},
       {{L, T, u"ab ", 0, clWindowText},
        {L, T + H, u"cd", fsBold, clWindowText},
        {L, T + 2 * H, u"ef", 0, clWindowText}}},
  };
  for (const auto &c : cases) {
    TLayout layout(c.caption, c.right);
    Rects got;
    for (const TStringNode *node : layout.Strings())
      got.push_back(node->Rects());
    // A node that wraps has one rectangle per line it touches, including a zero-width one where it
    // starts at the very end of a line, as in the second and last cases.
    EXPECT_EQ(got, c.rects) << c.name;
    EXPECT_EQ(layout.Canvas.Draws, c.draws) << c.name;
  }
}

TEST(UniTextHandler, ContinuedRunsAreMarkedAndMeasuredWithTheirWord) {
  TLayout layout(u"ab<b>cd</b>ef gh");
  auto strings = layout.Strings();
  ASSERT_EQ(strings.size(), 3u);
  // Only the first run of the word "abcdef" is unmarked; both runs after it carry the continued
  // flag.
  EXPECT_FALSE(strings[0]->Continued());
  EXPECT_TRUE(strings[1]->Continued());
  EXPECT_TRUE(strings[2]->Continued());
  // "ab" carries the whole word "abcdef " with the space of the last run.
  EXPECT_EQ(strings[0]->WordInfos(), (TWordInfoArray{{true, 5, 20 + 24 + 25}}));
  EXPECT_EQ(strings[1]->WordInfos(), (TWordInfoArray{{false, 6, 0}}));
  // The last run ends the word and then holds "gh" of its own, whose entry carries its width of
  // 20.
  EXPECT_EQ(strings[2]->WordInfos(), (TWordInfoArray{{true, 5, 0}, {false, 5, 20}}));
  try {
    // The middle run has a single entry, so index 1 is already out of range and raises ENodeError.
    strings[1]->GetWordInfo(1);
    FAIL();
  } catch (const ENodeError &e) {
    EXPECT_STREQ(e.what(), "TStringNode.GetWordInfo: Index out of bounds");
  }
}

TEST(UniTextHandler, LineHeightIsMeasuredInThePlainFontAndTheStyleRestored) {
  TFakeCanvas canvas;
  canvas.Style = fsBold | fsItalic;
  // The constructor measures the line height with the sample "fg" in the plain font, then restores
  // the canvas's bold italic style.
  TTextHandler handler({0, 0, 100, 100}, 3, 4, canvas);
  EXPECT_EQ(canvas.Style, fsBold | fsItalic);
  EXPECT_EQ(canvas.Measured, (std::vector<std::u16string>{u"fg"}));
  EXPECT_EQ(handler.GetLineHeight(), H);
  EXPECT_EQ(handler.GetPosX(), 3);
  // The pen starts at the given x of 3 and y of 4, so the text height is 4 plus one line.
  EXPECT_EQ(handler.GetTextHeight(), 4 + H);
  EXPECT_TRUE(handler.IsBufferEmpty());

  class TOtherElement : public TParentTextElement {};
  handler.AddElement(std::make_unique<TOtherElement>());
  try {
    // EmptyBuffer accepts only the element kinds it knows, and an unknown descendant raises; the
    // buffer is still emptied, as the following check shows.
    handler.EmptyBuffer();
    FAIL();
  } catch (const ETextHandlerError &e) {
    EXPECT_STREQ(e.what(), "TTextHandler.EmptyBuffer: Unsupported TParentTextElement descendant encountered");
  }
  EXPECT_TRUE(handler.IsBufferEmpty());
}

TEST(UniTextHandler, TextRunsTouchingWithoutSpaceAreBufferedTogether) {
  TFakeCanvas canvas;
  TTextHandler handler({0, 0, 100, 100}, 0, 0, canvas);
  TStringNode a(u"a"), b(u"b "), c(u" c"), d(u"d");
  // "a" has no trailing space, so it waits in the buffer for the rest of its word.
  handler.TextOut(a, 0, clBlack);
  EXPECT_FALSE(handler.IsBufferEmpty());
  handler.TextOut(b, 0, clBlack); // ends with a space: laid out at once
  EXPECT_TRUE(handler.IsBufferEmpty());
  // Each buffered run is drawn on its own, giving two draws for "a" and "b ".
  EXPECT_EQ(canvas.Draws.size(), 2u);
  handler.TextOut(d, 0, clBlack);
  handler.TextOut(c, 0, clBlack); // begins with a space: what is pending goes first
  // Only "d" was drawn here; " c" stays buffered because it does not end with a space.
  EXPECT_EQ(canvas.Draws.size(), 3u);
  EXPECT_FALSE(handler.IsBufferEmpty());
  // A line break flushes the buffer and moves the pen to x 0 on the next line.
  handler.LineBreak();
  EXPECT_TRUE(handler.IsBufferEmpty());
  EXPECT_EQ(handler.GetPosX(), 0);
  EXPECT_EQ(handler.GetPosY(), H);
}

} // namespace
} // namespace eapack
