/*
 * Tests the link label control through a subclass that stands in for the window. The subclass
 * supplies a settable client rectangle, counts repaint requests, applies height changes, and hands
 * out fake canvases that log what they draw. The tests cover defaults, caption parsing and its
 * change event, and painting with margins and automatic height. They also cover link clicks, hot
 * links that follow the mouse, text supplied for dynamic tags, re-measuring after font or
 * link-style changes, and handlers that throw. Paint runs only through PaintNow. Drawing done
 * outside paint, such as redrawing a single link, lands in Redraws.
 */
#include <gtest/gtest.h>

#include "FakeCanvas.h"
#include "linklabel/UniLinkLabel.h"

namespace eapack {
namespace {
using test::TFakeCanvas;
using TDraw = TFakeCanvas::TDraw;

// Line height of the fake canvas; expected vertical positions and heights are multiples of it.
constexpr std::int32_t H = TFakeCanvas::kHeight;

// The label over a pretend window: a client rectangle, a count of repaint requests, and fake canvases
// whose drawing outside paint lands in one log.
class TTestLabel : public TUniCustomLinkLabel {
public:
  // The click handler appends every reported link number and text to Clicks, which the click tests
  // compare against.
  TTestLabel() {
    Loaded();
    SetOnLinkClick([this](TUniCustomLinkLabel &, std::int32_t number, const std::u16string &text) {
      Clicks.emplace_back(number, text);
    });
  }
  // Returning the plain Client field lets tests set the size by hand, as the alignment loop does,
  // and read back what automatic height chose.
  TRect GetClientRect() const override { return Client; }
  void PaintNow() {
    // The log is cleared first, so each check sees only the latest paint.
    Screen.ClearLog();
    Paint(Screen);
  }
  // Walks the top-level link enumerator index times, so links count in document order from zero.
  // An index past the last link makes the enumerator throw.
  TLinkNode *Link(std::size_t index) const {
    auto links = GetTree()->GetTopLevelEnumerator(NodeClass<TLinkNode>());
    for (std::size_t i = 0; i < index; ++i)
      links->GetNextNode();
    return static_cast<TLinkNode *>(links->GetNextNode());
  }
  // A point inside the link's first rectangle.
  TPoint On(std::size_t index) const {
    TRect rect;
    // The rectangles are filled in by rendering, so a paint must have happened before this is
    // called.
    Link(index)->GetRects()->GetNextRect(rect);
    // Offsetting by one keeps the point inside the rectangle rather than on its edge.
    return {rect.Left + 1, rect.Top + 1};
  }

  // Starts 200 wide and 17 tall; automatic height moves Bottom after a paint.
  TRect Client{0, 0, 200, 17};
  int Invalidations = 0;
  int HeightChanges = 0;
  // When false, AcquireCanvas returns null, so the label must change link states without drawing
  // anything.
  bool CanDraw = true;
  TFakeCanvas Screen;
  // Filled only when a logging canvas is destroyed, that is, when the label releases the canvas it
  // acquired.
  std::vector<TDraw> Redraws;
  std::vector<std::pair<std::int32_t, std::u16string>> Clicks;

protected:
  void Invalidate() override { ++Invalidations; }
  // Acts like a real window: moving Bottom is followed by Resize and a repaint request.
  // HeightChanges and Invalidations count these calls.
  void SetClientHeight(std::int32_t height) override {
    Client.Bottom = Client.Top + height;
    ++HeightChanges;
    Resize();
    Invalidate();
  }
  std::unique_ptr<ICanvas> AcquireCanvas() override {
    if (!CanDraw)
      return nullptr;
    // Records its drawing into the label's log when it goes.
    class TLoggingCanvas : public TFakeCanvas {
    public:
      explicit TLoggingCanvas(std::vector<TDraw> &log) : Log(log) {}
      // Copying on destruction means a redraw shows up in the log only once the label has let go
      // of the canvas.
      ~TLoggingCanvas() override { Log.insert(Log.end(), Draws.begin(), Draws.end()); }
      std::vector<TDraw> &Log;
    };
    return std::make_unique<TLoggingCanvas>(Redraws);
  }
};

TEST(UniLinkLabel, StartsWithItsDefaults) {
  TTestLabel label;
  EXPECT_EQ(label.GetCaption(), u"");
  EXPECT_TRUE(label.GetText().empty());
  EXPECT_FALSE(label.GetTransparent());
  EXPECT_EQ(label.GetLinkColor(), clBlue);
  EXPECT_EQ(label.GetLinkColorClicked(), clRed);
  EXPECT_EQ(label.GetLinkColorHot(), clPurple);
  EXPECT_EQ(label.GetLinkStyle(), fsUnderline);
  EXPECT_FALSE(label.GetHotLinks());
  EXPECT_TRUE(label.GetAutoHeight());
  EXPECT_EQ(label.GetMarginWidth(), 0);
  EXPECT_EQ(label.GetMarginHeight(), 0);
  ASSERT_NE(label.GetTree(), nullptr);
  // A tree exists even before any caption is set; it just has no children.
  EXPECT_TRUE(label.GetTree()->Root().Children().empty());
}

TEST(UniLinkLabel, CaptionIsParsedOnceAndAnnounced) {
  TTestLabel label;
  int changes = 0;
  label.SetOnCaptionChanged([&](TUniCustomLinkLabel &sender) {
    EXPECT_EQ(&sender, &label);
    ++changes;
  });
  label.SetCaption(u"a <b>b</b>");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(label.GetText(), (std::vector<std::u16string>{u"a <b>b</b>"}));
  const TNodeTree *tree = label.GetTree();
  const int invalidations = label.Invalidations;
  // Setting the same caption again does nothing: no event, the same tree object and no repaint
  // request.
  label.SetCaption(u"a <b>b</b>");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(label.GetTree(), tree);
  EXPECT_EQ(label.Invalidations, invalidations);

  // The lines are joined with nothing between them, and the change is announced once more.
  label.SetText({u"a", u"b"});
  EXPECT_EQ(label.GetCaption(), u"ab");
  EXPECT_EQ(changes, 2);
}

TEST(UniLinkLabel, PaintFillsDrawsInTheFontAndFitsTheHeight) {
  TTestLabel label;
  label.SetFont({u"Tahoma", -11, fsItalic, 0x123456});
  label.SetColor(0x00FFFFFF);
  label.SetCaption(u"one<br>two<br>three");
  label.PaintNow();
  ASSERT_EQ(label.Screen.Fills.size(), 1u);
  // The fill covers the client rectangle as it was when paint began; the height is fitted
  // afterwards.
  EXPECT_EQ(label.Screen.Fills[0], (std::pair<TRect, TColor>{{0, 0, 200, 17}, 0x00FFFFFF}));
  ASSERT_EQ(label.Screen.Draws.size(), 3u);
  EXPECT_EQ(label.Screen.Draws[2], (TDraw{0, 2 * H, u"three", fsItalic, 0x123456}));
  // Three lines from the two breaks, and automatic height sets the client height to three line
  // heights.
  EXPECT_EQ(label.GetClientRect().Bottom, 3 * H);

  label.SetMarginHeight(4);
  label.SetMarginWidth(6);
  // Left and right are inset by the width margin of 6, and the top by the height margin of 4.
  EXPECT_EQ(label.GetTextRect(), (TRect{6, 4, 194, 3 * H}));
  label.PaintNow();
  EXPECT_EQ(label.Screen.Draws[0], (TDraw{6, 4, u"one", fsItalic, 0x123456}));
  // The fitted height includes both height margins: 4 above, three lines, then 4 below.
  EXPECT_EQ(label.GetClientRect().Bottom, 4 + 3 * H + 4);

  label.SetTransparent(true);
  label.PaintNow();
  // A transparent label skips the background fill but still draws its text.
  EXPECT_TRUE(label.Screen.Fills.empty());

  // Aligned to fill its parent or a side, the label keeps its height.
  for (TAlign align : {alClient, alLeft, alRight, alCustom}) {
    label.SetAlign(align);
    label.Client.Bottom = 30;
    label.PaintNow();
    EXPECT_EQ(label.GetClientRect().Bottom, 30);
  }
  // Aligned to the bottom, the label fits its height again.
  label.SetAlign(alBottom);
  label.PaintNow();
  EXPECT_EQ(label.GetClientRect().Bottom, 4 + 3 * H + 4);
  // With automatic height off, a shorter caption keeps the previous height.
  label.SetAutoHeight(false);
  label.SetCaption(u"one");
  label.PaintNow();
  EXPECT_EQ(label.GetClientRect().Bottom, 4 + 3 * H + 4);
}

TEST(UniLinkLabel, ClicksReportTheLinkNumberAndText) {
  TTestLabel label;
  label.SetCaption(u"Visit <link>one</link> or <link>t<b>w</b>o</link>");
  label.PaintNow();
  // Each press marks the link clicked and active. Releasing on the same link restores it to
  // normal, clears the active link and reports the number and full text; "two" is gathered across
  // the nested bold part.
  for (std::size_t i : {0u, 1u}) {
    label.MouseDown(mbLeft, label.On(i).X, label.On(i).Y);
    EXPECT_EQ(label.Link(i)->State(), lsClicked);
    EXPECT_EQ(label.GetActiveLink(), label.Link(i));
    label.MouseUp(mbLeft, label.On(i).X, label.On(i).Y);
    EXPECT_EQ(label.Link(i)->State(), lsNormal);
    EXPECT_EQ(label.GetActiveLink(), nullptr);
  }
  using Clicks = std::vector<std::pair<std::int32_t, std::u16string>>;
  EXPECT_EQ(label.Clicks, (Clicks{{0, u"one"}, {1, u"two"}}));

  // Press on a link, release off every link: no click, the link drawn normal again.
  label.Redraws.clear();
  label.MouseDown(mbLeft, label.On(0).X, label.On(0).Y);
  label.MouseUp(mbLeft, 1, 1);
  EXPECT_EQ(label.Clicks.size(), 2u);
  // One redraw in the clicked colour when pressed, then one in the normal colour when released
  // away from the link.
  ASSERT_EQ(label.Redraws.size(), 2u);
  EXPECT_EQ(label.Redraws[0].Color, clRed);
  EXPECT_EQ(label.Redraws[1].Color, clBlue);
  EXPECT_EQ(label.Redraws[1].Text, u"one");

  // Press off the links, release on one with any button: the click fires.
  label.MouseDown(mbLeft, 1, 1);
  // The release alone decides: the press was off every link and a different button is used, yet
  // the click is reported for the link under the release.
  label.MouseUp(mbRight, label.On(1).X, label.On(1).Y);
  EXPECT_EQ(label.Clicks.back(), (std::pair<std::int32_t, std::u16string>{1, u"two"}));
}

TEST(UniLinkLabel, HotLinksFollowTheMouseAndRedrawOnlyTheirRuns) {
  TTestLabel label;
  label.SetCaption(u"a <link>one</link> b <link>two</link> c");
  label.PaintNow();

  // Without hot links only the cursor changes.
  label.MouseMove(label.On(0).X, label.On(0).Y);
  EXPECT_EQ(label.GetCursor(), crLinkHand);
  EXPECT_TRUE(label.Redraws.empty());
  EXPECT_EQ(label.Link(0)->State(), lsNormal);
  label.MouseMove(0, 0);
  EXPECT_EQ(label.GetCursor(), crDefault);

  label.SetHotLinks(true);
  label.MouseMove(label.On(0).X, label.On(0).Y);
  EXPECT_EQ(label.Link(0)->State(), lsHot);
  // Only the run of the hot link is redrawn, at the place where the paint drew it, in the hot
  // colour.
  EXPECT_EQ(label.Redraws, (std::vector<TDraw>{{15, 0, u"one", fsUnderline, clPurple}}));
  label.Redraws.clear();
  label.MouseMove(label.On(0).X + 1, label.On(0).Y); // same link, same state: nothing drawn
  EXPECT_TRUE(label.Redraws.empty());

  label.MouseMove(label.On(1).X, label.On(1).Y);
  EXPECT_EQ(label.Link(0)->State(), lsNormal);
  EXPECT_EQ(label.Link(1)->State(), lsHot);
  // Moving straight from one link to another redraws the old link in the normal colour before
  // drawing the new one hot.
  EXPECT_EQ(label.Redraws, (std::vector<TDraw>{{15, 0, u"one", fsUnderline, clBlue},
                                               {65, 0, u"two", fsUnderline, clPurple}}));
  label.Redraws.clear();
  label.MouseMove(0, 0);
  EXPECT_EQ(label.Link(1)->State(), lsNormal);
  EXPECT_EQ(label.Redraws, (std::vector<TDraw>{{65, 0, u"two", fsUnderline, clBlue}}));

  label.MouseMove(label.On(1).X, label.On(1).Y);
  label.MouseLeave();
  EXPECT_EQ(label.GetActiveLink(), nullptr);
  EXPECT_EQ(label.GetCursor(), crLinkHand); // leaving does not touch the cursor

  // While a link is pressed, moving changes only the cursor.
  label.MouseDown(mbLeft, label.On(0).X, label.On(0).Y);
  label.Redraws.clear();
  label.MouseMove(label.On(1).X, label.On(1).Y);
  label.MouseMove(0, 0);
  label.MouseLeave();
  EXPECT_TRUE(label.Redraws.empty());
  EXPECT_EQ(label.Link(0)->State(), lsClicked);
  EXPECT_EQ(label.GetCursor(), crDefault);
}

TEST(UniLinkLabel, DynamicTagsShowTheHandlersMarkup) {
  TTestLabel label;
  label.SetCaption(u"[<dynamic>]");
  label.PaintNow();
  // Without a handler a dynamic tag adds nothing, leaving just the two bracket runs.
  EXPECT_EQ(label.Screen.Draws.size(), 2u);

  std::vector<std::int32_t> asked;
  // The handler is asked once per dynamic tag, in order, with an empty source. Numbering starts at
  // 0 for this caption even though an earlier caption also held a dynamic tag. Tag 1 is left
  // empty.
  label.SetOnDynamicTagInit([&](TUniCustomLinkLabel &, std::u16string &source, std::int32_t number) {
    asked.push_back(number);
    EXPECT_TRUE(source.empty());
    if (number == 0)
      source = u"<b>x</b>";
  });
  label.SetCaption(u"[<dynamic>]<dynamic>");
  label.PaintNow();
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(label.Screen.Draws, (std::vector<TDraw>{{0, 0, u"[", 0, clWindowText},
                                                    {10, 0, u"x", fsBold, clWindowText},
                                                    {22, 0, u"]", 0, clWindowText}}));

  // A handler that fails leaves the label as it was.
  label.SetOnDynamicTagInit(
      [](TUniCustomLinkLabel &, std::u16string &, std::int32_t) { throw Exception("no source"); });
  // Saved so the test can show that a throwing handler leaves the old tree in place.
  const TNodeTree *tree = label.GetTree();
  EXPECT_THROW(label.SetCaption(u"<dynamic>"), Exception);
  EXPECT_EQ(label.GetCaption(), u"[<dynamic>]<dynamic>");
  EXPECT_EQ(label.GetTree(), tree);
}

TEST(UniLinkLabel, FontAndLinkStyleChangesMeasureTheWordsAgain) {
  TTestLabel label;
  label.SetCaption(u"aa <link>bb</link> cc");
  label.PaintNow();
  label.PaintNow();
  // The second paint finds the word widths already stored, so it measures only the line-height
  // sample.
  EXPECT_EQ(label.Screen.Measured, (std::vector<std::u16string>{u"fg"}));

  TLabelFont bold = label.GetFont();
  bold.Style = fsBold;
  const int invalidations = label.Invalidations;
  label.SetFont(bold);
  // A font change requests exactly one repaint and carries the new style into the root node.
  EXPECT_EQ(label.Invalidations, invalidations + 1);
  EXPECT_EQ(label.GetTree()->Root().Style(), fsBold);
  label.PaintNow();
  // The words are measured again in bold, which moves the tail text and the link rectangle.
  EXPECT_EQ(label.Screen.Draws.back(), (TDraw{30 + 24, 0, u" cc", fsBold, clWindowText}));
  EXPECT_EQ(label.GetTree()->Root().LinkRects(), (TRectArray{{30, 0, 54, H}}));

  label.SetLinkStyle(fsItalic);
  label.PaintNow();
  // Changing the link style also forces new measurements, and the link draws with both the font
  // style and the link style.
  EXPECT_GT(label.Screen.Measured.size(), 1u);
  EXPECT_EQ(label.Screen.Draws[1].Style, fsBold | fsItalic);
}

TEST(UniLinkLabel, FailingClickHandlerStillReleasesTheLink) {
  TTestLabel label;
  label.SetCaption(u"<link>x</link>");
  label.PaintNow();
  label.SetOnLinkClick(
      [](TUniCustomLinkLabel &, std::int32_t, const std::u16string &) { throw Exception("x"); });
  label.MouseDown(mbLeft, label.On(0).X, label.On(0).Y);
  // The exception from the handler passes out of MouseUp, but the link has already been released
  // by then.
  EXPECT_THROW(label.MouseUp(mbLeft, label.On(0).X, label.On(0).Y), Exception);
  EXPECT_EQ(label.GetActiveLink(), nullptr);
  EXPECT_EQ(label.Link(0)->State(), lsNormal);

  // A click handler that replaces the caption leaves no active link behind.
  label.SetOnLinkClick([](TUniCustomLinkLabel &sender, std::int32_t, const std::u16string &) {
    // Replacing the caption inside the handler destroys the clicked link; the label must not keep
    // pointing at it.
    sender.SetCaption(u"<link>new</link>");
  });
  label.MouseDown(mbLeft, label.On(0).X, label.On(0).Y);
  label.MouseUp(mbLeft, label.On(0).X, label.On(0).Y);
  EXPECT_EQ(label.GetActiveLink(), nullptr);
  EXPECT_EQ(label.GetCaption(), u"<link>new</link>");

  // Without a canvas nothing is redrawn, but the states still change.
  label.PaintNow();
  label.CanDraw = false;
  label.MouseDown(mbLeft, label.On(0).X, label.On(0).Y);
  EXPECT_EQ(label.Link(0)->State(), lsClicked);
}

} // namespace
} // namespace eapack
