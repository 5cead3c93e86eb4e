#include <gtest/gtest.h>

#include "FakeCanvas.h"
#include "linklabel/UniParser.h"
#include "linklabel/UniRenderer.h"

namespace eapack {
namespace {
using test::TFakeCanvas;
using TDraw = TFakeCanvas::TDraw;

constexpr std::int32_t L = 5, T = 7, H = TFakeCanvas::kHeight;

struct TScene {
  explicit TScene(const std::u16string &caption, std::int32_t right = 1000) : Rect{L, T, right, 500} {
    ResetNodeCounters();
    Tree = TDefaultParser().Parse(caption);
    Render();
  }
  void Render() {
    Canvas.ClearLog();
    Renderer.Render(Canvas, Rect, *Tree);
  }
  TLinkNode *Link(std::size_t index) const {
    auto links = Tree->GetTopLevelEnumerator(NodeClass<TLinkNode>());
    for (std::size_t i = 0; i < index; ++i)
      links->GetNextNode();
    return static_cast<TLinkNode *>(links->GetNextNode());
  }
  TLinkNode *LinkAt(TPoint point) const {
    return static_cast<TLinkNode *>(Tree->FindAreaAt(point, NodeClass<TLinkNode>()));
  }
  TRect Rect;
  TFakeCanvas Canvas;
  TDefaultRenderer Renderer;
  std::unique_ptr<TNodeTree> Tree;
};

TEST(UniRenderer, LinksAreFoundWhereTheirTextWasDrawn) {
  TScene nested(u"ab <b><link>x</link></b>");
  EXPECT_EQ(nested.LinkAt({L + 25 + 5, T + 3}), nested.Link(0));
  EXPECT_TRUE(nested.Tree->HasAreaAt({L + 25 + 5, T + 3}, NodeClass<TLinkNode>()));
  EXPECT_EQ(nested.LinkAt({L + 5, T + 3}), nullptr);
  EXPECT_FALSE(nested.Tree->HasAreaAt({L + 5, T + 3}, NodeClass<TLinkNode>()));
  EXPECT_EQ(nested.Tree->FindAreaAt({L + 30, T + 3}, NodeClass<TStyleNode>()),
            nested.Tree->Root().Children()[1]);

  // Rectangles are inclusive: the line between two links belongs to both, and the first wins.
  TScene pair(u"<link>ab</link><link>cd</link>");
  EXPECT_EQ(pair.Tree->Root().LinkRects(), (TRectArray{{L, T, L + 20, T + H}, {L + 20, T, L + 40, T + H}}));
  EXPECT_EQ(pair.LinkAt({L + 20, T}), pair.Link(0));
  EXPECT_EQ(pair.LinkAt({L + 21, T + H}), pair.Link(1));
  EXPECT_EQ(pair.LinkAt({L + 41, T}), nullptr);

  // A link wrapped over two lines is hit on both.
  TScene wrapped(u"aaaa <link>bb cc</link>", L + 70);
  EXPECT_EQ(wrapped.Tree->Root().LinkRects(),
            (TRectArray{{L + 45, T, L + 70, T + H}, {L, T + H, L + 20, T + 2 * H}}));
  EXPECT_EQ(wrapped.LinkAt({L + 10, T + H + 1}), wrapped.Link(0));
}

// When several areas contain the point, the first link in document order is the answer, also when
// an area after it holds no link; and an area's start is its first text in document order.
TEST(UniRenderer, FirstMatchesInDocumentOrderWin) {
  TScene scene(u"<b><link>ab</link></b><i>cd</i>");
  EXPECT_EQ(scene.LinkAt({L + 20, T + 1}), scene.Link(0));

  TScene start(u"a<link><b>x</b><i></i>y</link>");
  TLinkNode *link = start.Link(0);
  EXPECT_EQ(static_cast<TStringNode *>(link->FindFirstChildOfClass(NodeClass<TStringNode>()))->Text(), u"x");
  EXPECT_EQ(link->StartPos(), (TPoint{L + 10, T}));
}

TEST(UniRenderer, AreasReportTheirTextAndRectangles) {
  TScene scene(u"<link>on<b>e</b></link> <link>a&lt;b</link>");
  EXPECT_EQ(scene.Link(0)->GetText(), u"one");
  EXPECT_EQ(scene.Link(1)->GetText(), u"a<b");
  EXPECT_EQ(scene.Tree->Root().GetText(), u"one a<b");

  auto rects = scene.Link(0)->GetRects();
  TRect rect;
  rects->GetNextRect(rect);
  EXPECT_EQ(rect, (TRect{L, T, L + 20, T + H}));
  rects->GetNextRect(rect);
  EXPECT_EQ(rect, (TRect{L + 20, T, L + 32, T + H}));
  EXPECT_FALSE(rects->HasNextRect());
  try {
    rects->GetNextRect(rect);
    FAIL();
  } catch (const ENodeError &e) {
    EXPECT_STREQ(e.what(), "No more records to return");
  }
  rects->Reset();
  EXPECT_TRUE(rects->HasNextRect());

  auto nodes = scene.Tree->GetTopLevelEnumerator(NodeClass<TLinkNode>());
  nodes->GetNextNode();
  nodes->GetNextNode();
  try {
    nodes->GetNextNode();
    FAIL();
  } catch (const ENodeError &e) {
    EXPECT_STREQ(e.what(), "No more nodes to return");
  }

  // A link inside a link counts through the outer one.
  TScene inner(u"<link>a<link>b</link></link>");
  EXPECT_EQ(inner.Tree->Root().LinkRects(), (TRectArray{{L, T, L + 10, T + H}, {L + 10, T, L + 20, T + H}}));
  EXPECT_EQ(inner.LinkAt({L + 15, T}), inner.Link(0));
}

TEST(UniRenderer, LinkStatesDrawInTheirColours) {
  TDefaultRenderer renderer;
  renderer.SetLinkColor(0x111111);
  renderer.SetLinkColorClicked(0x222222);
  renderer.SetLinkColorHot(0x333333);
  EXPECT_EQ(renderer.TranslateColor(clLinkNormal), 0x111111u);
  EXPECT_EQ(renderer.TranslateColor(clLinkClicked), 0x222222u);
  EXPECT_EQ(renderer.TranslateColor(clLinkHot), 0x333333u);
  EXPECT_EQ(renderer.TranslateColor(clWindowText), clWindowText);

  TLinkNode link;
  link.SetColor(0x444444);
  EXPECT_EQ(link.GetColor(), clLinkNormal);
  link.SetState(lsHot);
  EXPECT_EQ(link.GetColor(), clLinkHot);
  link.SetState(static_cast<TLinkState>(7));
  EXPECT_EQ(link.GetColor(), 0x444444u);
}

// A full pass draws every link in the link colour whatever its state; redrawing the link alone draws
// only its runs, at the same places, in the colour of its state, measuring nothing but the line height.
TEST(UniRenderer, LinkInsideBoldIsDrawnBoldAndRedrawnAlone) {
  TScene scene(u"<b>xx <link>yy zz</link>w</b> tail", L + 90);
  TLinkNode *link = scene.Link(0);
  link->SetState(lsHot);
  scene.Render();
  const std::vector<TDraw> full = scene.Canvas.Draws;
  const std::vector<TDraw> expected = {
      {L, T, u"xx ", fsBold, clWindowText},
      {L + 30, T, u"yy", fsBold | fsUnderline, clBlue},
      {L, T + H, u"zz", fsBold | fsUnderline, clBlue},
      {L + 24, T + H, u"w", fsBold, clWindowText},
      {L + 36, T + H, u" tail", 0, clWindowText},
  };
  EXPECT_EQ(full, expected);
  EXPECT_EQ(link->StartPos(), (TPoint{L + 30, T}));
  EXPECT_EQ(link->Style(), fsBold | fsUnderline);

  scene.Canvas.ClearLog();
  scene.Renderer.RenderArea(scene.Canvas, scene.Rect, *link);
  EXPECT_EQ(scene.Canvas.Draws, (std::vector<TDraw>{{L + 30, T, u"yy", fsBold | fsUnderline, clPurple},
                                                    {L, T + H, u"zz", fsBold | fsUnderline, clPurple}}));
  EXPECT_EQ(scene.Canvas.Measured, (std::vector<std::u16string>{u"fg"}));
  EXPECT_EQ(link->Color(), clPurple);
}

TEST(UniRenderer, LinkThatContinuesAWordIsRedrawnWhereItStarts) {
  TScene scene(u"xy ab<link>cd</link>ef gh", L + 80);
  TLinkNode *link = scene.Link(0);
  EXPECT_EQ(link->StartPos(), (TPoint{L + 20, T + H}));
  link->SetState(lsClicked);
  scene.Canvas.ClearLog();
  scene.Renderer.RenderArea(scene.Canvas, scene.Rect, *link);
  EXPECT_EQ(scene.Canvas.Draws, (std::vector<TDraw>{{L + 20, T + H, u"cd", fsUnderline, clRed}}));
}

// Text pending before a link that opens with a break is laid out first, so that the link starts where
// the pen stood before the break and a redraw repeats the break.
TEST(UniRenderer, LinkThatOpensWithABreakIsRedrawnInPlace) {
  for (const char16_t *caption : {u"a<link><br>x</link>", u"a <link><p>x</link>"}) {
    TScene scene(caption);
    const TRectArray rects = scene.Tree->Root().LinkRects();
    const TDraw drawn = scene.Canvas.Draws.back();
    scene.Canvas.ClearLog();
    scene.Renderer.RenderArea(scene.Canvas, scene.Rect, *scene.Link(0));
    EXPECT_EQ(scene.Canvas.Draws, (std::vector<TDraw>{drawn}));
    scene.Tree->Root().UpdateLinkRects();
    EXPECT_EQ(scene.Tree->Root().LinkRects(), rects);
  }
}

// The measurements live in the text nodes: a second pass measures only the line height, draws the
// same, and records the same rectangles.
TEST(UniRenderer, SecondPassMeasuresNoWordAgain) {
  std::u16string caption;
  for (int i = 0; i < 30; ++i)
    caption += u"word<b>in</b>bold <i>and</i> <link>link " + std::u16string(1, u'a' + i % 26) +
               u"</link>, x<u>y z</u> ";
  TScene scene(caption, L + 150);
  const std::vector<TDraw> first = scene.Canvas.Draws;
  const TRectArray firstLinks = scene.Tree->Root().LinkRects();
  EXPECT_GT(scene.Canvas.Measured.size(), 100u);
  scene.Render();
  EXPECT_EQ(scene.Canvas.Measured, (std::vector<std::u16string>{u"fg"}));
  EXPECT_EQ(scene.Canvas.Draws, first);
  EXPECT_EQ(scene.Tree->Root().LinkRects(), firstLinks);

  // A narrower rectangle measures at most the new line pieces; the word widths stay.
  std::vector<TWordInfoArray> words;
  std::size_t pieces = 0;
  auto snapshot = [&] {
    std::vector<TWordInfoArray> infos;
    pieces = 0;
    auto nodes = scene.Tree->GetTopLevelEnumerator(NodeClass<TStringNode>());
    while (nodes->HasNextNode()) {
      auto *node = static_cast<TStringNode *>(nodes->GetNextNode());
      infos.push_back(node->WordInfos());
      pieces += node->Rects().size();
    }
    return infos;
  };
  words = snapshot();
  scene.Rect.Right = L + 120;
  scene.Render();
  EXPECT_EQ(snapshot(), words);
  EXPECT_LE(scene.Canvas.Measured.size(), 1 + pieces);
}

TEST(UniRenderer, ReplacementNodeClassesAreRefused) {
  class TOwnArea : public TAreaNode {};
  TNodeTree tree;
  tree.Root().AddChild(std::make_unique<TOwnArea>());
  TFakeCanvas canvas;
  TDefaultRenderer renderer;
  try {
    renderer.Render(canvas, {0, 0, 100, 100}, tree);
    FAIL();
  } catch (const ENodeError &e) {
    EXPECT_STREQ(e.what(), "TNode.GetNodeType: Unknown class");
  }
  try {
    TAreaNode area;
    renderer.RenderNode(area, 0, 0);
    FAIL();
  } catch (const ETextHandlerError &) {
  }
}

// Trees of any depth are rendered, searched and freed without recursion.
TEST(UniRenderer, DeepTreesCostNoStack) {
  TNodeTree tree;
  auto *link = new TLinkNode;
  tree.Root().AddChild(link);
  TParentNode *parent = link;
  for (int i = 0; i < 200000; ++i) {
    auto *style = new TStyleNode(i % 2 ? fsItalic : fsBold);
    parent->AddChild(style);
    parent = style;
  }
  parent->AddChild(new TStringNode(u"deep"));
  TFakeCanvas canvas;
  TDefaultRenderer renderer;
  renderer.Render(canvas, {0, 0, 100, 100}, tree);
  ASSERT_EQ(canvas.Draws.size(), 1u);
  EXPECT_EQ(canvas.Draws[0].Style, fsBold | fsItalic | fsUnderline);
  EXPECT_EQ(tree.FindAreaAt({1, 1}, NodeClass<TLinkNode>()), link);
  EXPECT_EQ(tree.Root().GetText(), u"deep");
  EXPECT_EQ(tree.Root().LinkRects().size(), 1u);
  tree.Root().ClearChildren();
  EXPECT_TRUE(tree.Root().Children().empty());
}

} // namespace
} // namespace eapack
