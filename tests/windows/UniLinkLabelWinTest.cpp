/*
 * Drives the link label through real window messages inside one shared, visible frame. SetUp
 * builds a fresh label for each test and records each link click in Got and each handler exception
 * in Errors. TearDown destroys the label and drains the queue before the next one is built. Tests
 * set a marked-up caption and paint it at once, find link rectangles through the label's node
 * tree, and send mouse messages at their centres. They then check link states, mouse capture,
 * cursors, pixel colours and layout height.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/UniLinkLabelWin.h"

namespace eapack {
namespace {

using Clicks = std::vector<std::pair<std::int32_t, std::u16string>>;

// Packs a client point the way mouse messages carry it: X in the low word and Y in the high word,
// each cut to 16 bits.
LPARAM At(TPoint point) { return MAKELPARAM(point.X, point.Y); }

// A visible frame window with one label in it. The frame is made once and lives until the process
// ends: under Wine without a window manager, hiding or destroying a top-level window waits two seconds
// for its withdrawal.
class UniLinkLabelWin : public ::testing::Test {
protected:
  static TMainWindow &SharedFrame() {
    // The lambda runs once, on the first call, and the frame is never deleted, so every test
    // places its label in the same window.
    static TMainWindow *frame = [] {
      auto *window = new TMainWindow(L"LinkLabelTestFrame", 440, 260);
      window->Show();
      return window;
    }();
    return *frame;
  }
  void SetUp() override {
    TLinkLabelStyle style;
    // A white fill keeps the link colours counted later apart from the background.
    style.Color = clWhite;
    Label = std::make_unique<TUniLinkLabel>(SharedFrame(), 0, TBounds{12, 12, 313, 169}, style);
    // Links are numbered from 0 in caption order, and the text joins every piece of the link, so
    // "t<b>w</b>o" arrives as "two".
    Label->SetOnLinkClick([this](TUniCustomLinkLabel &, std::int32_t number, const std::u16string &text) {
      Got.emplace_back(number, text);
    });
    Label->SetOnException(
        [this](TUniLinkLabel &, const std::exception &error) { Errors.push_back(error.what()); });
    // Handles the creation and first paint messages before the test body runs.
    Pump();
  }
  void TearDown() override {
    // The label goes first and the pump after it, so its destruction messages are handled before
    // the next SetUp builds another label in the same frame.
    Label.reset();
    Pump();
  }
  static void Pump() {
    MSG message;
    // Drains only what is queued now and returns as soon as the queue is empty; it never waits for
    // new messages.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  void Show(const std::u16string &caption) {
    Label->SetCaption(caption);
    // UpdateWindow paints synchronously, so pixel and rectangle checks made right after Show see
    // the new caption drawn.
    UpdateWindow(Label->Raw());
    Pump();
  }
  TLinkNode *Link(std::size_t index) const {
    // Only top-level link nodes are enumerated, so a link with bold text inside still counts once;
    // skipping index nodes makes index 1 the caption's second link.
    auto links = Label->GetTree()->GetTopLevelEnumerator(NodeClass<TLinkNode>());
    for (std::size_t i = 0; i < index; ++i)
      links->GetNextNode();
    return static_cast<TLinkNode *>(links->GetNextNode());
  }
  TRect LinkRect(std::size_t index) const {
    // Only the first rectangle is read, so for a link split into pieces by markup this covers just
    // its first piece.
    TRect rect;
    Link(index)->GetRects()->GetNextRect(rect);
    return rect;
  }
  TPoint On(std::size_t index) const {
    const TRect rect = LinkRect(index);
    // Integer centre of that rectangle: Left 40 and Right 71 give X 55, which lies inside the
    // link's text.
    return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
  }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(Label->Raw(), message, wParam, lParam);
  }
  // Pixels of exactly this colour on the label inside the rectangle.
  int CountPixels(const TRect &rect, TColor color) {
    // Reads back from the label's own window DC and compares exact RGB values, so blended edge
    // pixels never count; the tests only test for zero or non-zero.
    HDC dc = GetDC(Label->Raw());
    int count = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y)
      for (int x = rect.Left; x < rect.Right; ++x)
        count += GetPixel(dc, x, y) == ColorToRGB(color);
    ReleaseDC(Label->Raw(), dc);
    return count;
  }
  std::int32_t LineHeight(const TLabelFont &font) {
    HDC dc = GetDC(Label->Raw());
    // Uses the same font wrappers the label draws with and measures "fg", which reaches both above
    // and below the baseline; the canvas is scoped so that it is gone before the DC is released.
    TGdiFonts fonts(font);
    std::int32_t height;
    {
      TGdiCanvas canvas(dc, fonts);
      canvas.SetFontStyle(0);
      height = canvas.TextHeight(u"fg");
    }
    ReleaseDC(Label->Raw(), dc);
    return height;
  }

  std::unique_ptr<TUniLinkLabel> Label;
  Clicks Got;
  std::vector<std::string> Errors;
};

TEST_F(UniLinkLabelWin, MouseMessagesClickLinks) {
  Show(u"Visit <link>one</link> or <link>t<b>w</b>o</link> now");
  // One rectangle for "one" and one for each of "t", "w" and "o", which the bold span splits into
  // separate runs: 4 in all.
  ASSERT_EQ(Label->GetTree()->Root().LinkRects().size(), 4u); // "t", "w" and "o" each have one
  EXPECT_GT(LinkRect(0).Right, LinkRect(0).Left);

  for (std::size_t i : {0u, 1u}) {
    // Pressing captures the mouse to the label and marks the link clicked; releasing on the same
    // link frees the capture, returns the link to normal and fires the handler.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(On(i)));
    EXPECT_EQ(GetCapture(), Label->Raw());
    EXPECT_EQ(Link(i)->State(), lsClicked);
    Send(WM_LBUTTONUP, 0, At(On(i)));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Link(i)->State(), lsNormal);
  }
  EXPECT_EQ(Got, (Clicks{{0, u"one"}, {1, u"two"}}));

  // Pressed on a link and released off the links (even outside the label): no click.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(On(0)));
  // (2, 150) lies inside the label but off every link, and the next release at (-30, -5) lies
  // outside the label.
  Send(WM_LBUTTONUP, 0, MAKELPARAM(2, 150));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(On(0)));
  Send(WM_LBUTTONUP, 0, MAKELPARAM(-30, -5));
  EXPECT_EQ(Got.size(), 2u);
  EXPECT_EQ(Label->GetActiveLink(), nullptr);

  // Pressed off the links, released on one with the right button: a click.
  Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 150));
  Send(WM_RBUTTONUP, 0, At(On(1)));
  EXPECT_EQ(Got.back(), (std::pair<std::int32_t, std::u16string>{1, u"two"}));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(UniLinkLabelWin, HotLinksRedrawInTheirColourAndTheCursorBecomesTheHand) {
  Show(u"Look <link>here</link> and <link>there</link>.");
  // Asserting that the hand differs from the arrow keeps the later cursor checks meaningful.
  const HCURSOR hand = GetAppCursor(crLinkHand);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(hand, arrow);
  // Links that are not hot draw in blue; purple appears only once hot links are on.
  EXPECT_GT(CountPixels(LinkRect(0), clBlue), 0);
  EXPECT_EQ(CountPixels(LinkRect(0), clPurple), 0);

  // Hot links off: the cursor changes, the colours do not.
  Send(WM_MOUSEMOVE, 0, At(On(0)));
  EXPECT_EQ(Label->GetCursor(), crLinkHand);
  EXPECT_EQ(GetCursor(), hand);
  // WM_SETCURSOR over the client area applies the cursor the label chose at the last mouse move.
  Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(Label->Raw()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), hand);
  EXPECT_EQ(CountPixels(LinkRect(0), clPurple), 0);
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 100));
  EXPECT_EQ(Label->GetCursor(), crDefault);
  Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(Label->Raw()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), arrow);

  // With hot links on, the link under the mouse becomes hot and is repainted purple; moving to
  // another link or leaving the label returns it to normal.
  Label->SetHotLinks(true);
  Send(WM_MOUSEMOVE, 0, At(On(0)));
  EXPECT_EQ(Link(0)->State(), lsHot);
  EXPECT_GT(CountPixels(LinkRect(0), clPurple), 0);
  Send(WM_MOUSEMOVE, 0, At(On(1)));
  EXPECT_EQ(Link(0)->State(), lsNormal);
  EXPECT_EQ(CountPixels(LinkRect(0), clPurple), 0);
  EXPECT_GT(CountPixels(LinkRect(1), clPurple), 0);
  Send(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Link(1)->State(), lsNormal);
  EXPECT_EQ(CountPixels(LinkRect(1), clPurple), 0);

  // Pressed: red until released; moving meanwhile changes nothing else.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(On(1)));
  EXPECT_GT(CountPixels(LinkRect(1), clRed), 0);
  Send(WM_MOUSEMOVE, MK_LBUTTON, At(On(0)));
  EXPECT_EQ(Link(0)->State(), lsNormal);
  // The release lands on link 0, so the single click reported is link 0, "here", although the
  // press was on link 1.
  Send(WM_LBUTTONUP, 0, At(On(0)));
  EXPECT_EQ(CountPixels(LinkRect(1), clRed), 0);
  EXPECT_EQ(Got, (Clicks{{0, u"here"}}));
}

TEST_F(UniLinkLabelWin, OffALinkTheCursorIsTheOneTheOwnerSetBeforeLoaded) {
  constexpr TCursor kOwnersCursor = 7;
  Label->SetCursor(kOwnersCursor);
  // After SetCursor and then Loaded, the label shows this value off a link instead of crDefault.
  Label->Loaded();
  Show(u"Look <link>here</link>.");
  Send(WM_MOUSEMOVE, 0, At(On(0)));
  EXPECT_EQ(Label->GetCursor(), crLinkHand);
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 100));
  EXPECT_EQ(Label->GetCursor(), kOwnersCursor);
}

TEST_F(UniLinkLabelWin, CarriesTheHandCursorResource) {
  // The cursor is looked up in the test executable's own resources, and GetAppCursor must return
  // that very handle.
  HCURSOR resource = LoadCursorW(GetModuleHandleW(nullptr), L"LINKHAND");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(GetAppCursor(crLinkHand), resource);
  ICONINFO info{};
  // GetIconInfo hands back bitmaps that the caller deletes; with no colour bitmap, only the mask
  // is deleted at the end.
  ASSERT_TRUE(GetIconInfo(resource, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 5u);
  EXPECT_EQ(info.yHotspot, 0u);
  EXPECT_EQ(info.hbmColor, nullptr); // monochrome: the mask holds both halves
  BITMAP mask{};
  ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof mask, &mask));
  // A 32 by 64 mask holds the AND and XOR halves stacked, each 32 by 32.
  EXPECT_EQ(mask.bmWidth, 32);
  EXPECT_EQ(mask.bmHeight, 64);
  DeleteObject(info.hbmMask);
}

TEST_F(UniLinkLabelWin, HeightFollowsTheTextAndTheFont) {
  const std::int32_t line = LineHeight(Label->GetFont());
  ASSERT_GT(line, 0);
  Show(u"one<br>two<br><link>three</link>");
  // Three lines at zero margin: with a 16-pixel line the bottom is 48, and a margin of 5 at both
  // top and bottom makes it 58.
  EXPECT_EQ(Label->GetClientRect().Bottom, 3 * line);
  Label->SetMarginHeight(5);
  UpdateWindow(Label->Raw());
  EXPECT_EQ(Label->GetClientRect().Bottom, 5 + 3 * line + 5);

  const std::int32_t narrow = LinkRect(0).Right - LinkRect(0).Left;
  LOGFONTW logFont{};
  logFont.lfHeight = -24;
  logFont.lfWeight = FW_NORMAL;
  wcscpy(logFont.lfFaceName, L"Tahoma");
  HFONT big = CreateFontIndirectW(&logFont);
  // After this 24-pixel font arrives, the label's font record carries height -24, and both the
  // line height and the link width grow.
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  EXPECT_EQ(Label->GetFont().Height, -24);
  UpdateWindow(Label->Raw());
  const std::int32_t bigLine = LineHeight(Label->GetFont());
  EXPECT_GT(bigLine, line);
  EXPECT_EQ(Label->GetClientRect().Bottom, 5 + 3 * bigLine + 5);
  EXPECT_GT(LinkRect(0).Right - LinkRect(0).Left, narrow);
  DeleteObject(big);

  // With client alignment the height follows the bounds, 120, instead of the text.
  Label->SetAlign(alClient);
  Label->SetBounds({12, 12, 313, 120});
  UpdateWindow(Label->Raw());
  EXPECT_EQ(Label->GetClientRect().Bottom, 120);
}

TEST_F(UniLinkLabelWin, HandlerExceptionsAreReportedAndTheLinkReleased) {
  Show(u"<link>x</link>");
  Label->SetOnLinkClick(
      [](TUniCustomLinkLabel &, std::int32_t, const std::u16string &) { throw Exception("cannot open x"); });
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(On(0)));
  Send(WM_LBUTTONUP, 0, At(On(0)));
  // The exception stops at the label: its message reaches the exception handler, SendMessage
  // returns normally and the pressed link is released.
  EXPECT_EQ(Errors, (std::vector<std::string>{"cannot open x"}));
  EXPECT_EQ(Label->GetActiveLink(), nullptr);
}

// Saves the label as a bitmap when EAPACK_SCREENSHOT names a file; the drawing is checked by eye.
TEST_F(UniLinkLabelWin, DrawsStylesAndLinks) {
  Label->SetMarginWidth(4);
  Label->SetMarginHeight(4);
  Show(u"Welcome to the <b>Alpha</b> installer. It copies <i>experts</i>, <u>scripts</u> and "
       u"<b><i>indicators</i></b> into your terminals.<p>Read the <link>manual</link> or write to "
       u"<link>support@example.com</link>; &lt;tags&gt; show as text.<br>Second line.");
  // Each of the two links fits on one line here, so there is one rectangle for each.
  EXPECT_EQ(Label->GetTree()->Root().LinkRects().size(), 2u);
  EXPECT_GT(CountPixels(LinkRect(1), clBlue), 0);
  const char *path = std::getenv("EAPACK_SCREENSHOT");
  if (!path)
    return;
  RECT area{};
  // Captures the frame's whole client area, not only the label.
  GetClientRect(SharedFrame().Raw(), &area);
  const int width = area.right, height = area.bottom;
  HDC source = GetDC(SharedFrame().Raw());
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  // 24 bits per pixel with a positive height: rows are stored bottom-up, three bytes per pixel, as
  // the file format expects.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  // The DIB section hands back a pointer to its pixel memory, which is later written straight to
  // the file.
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  // Batched GDI drawing into the DIB must finish before its bits are read.
  GdiFlush();
  // Each row is padded to a multiple of 4 bytes: a width of 10 gives 30 bytes, and (30 + 3) & ~3
  // is 32.
  const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
  // Type field, total file size, two reserved zeros and the offset to the pixels, which follow
  // both headers.
  BITMAPFILEHEADER file{0x4D42,
                        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageBytes),
                        0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
  // If the file cannot be opened, nothing is written, but the GDI objects below are still
  // released.
  if (FILE *out = std::fopen(path, "wb")) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
    std::fwrite(bits, imageBytes, 1, out);
    std::fclose(out);
  }
  // The old object goes back into the DC first, because a bitmap still selected into a DC cannot
  // be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(SharedFrame().Raw(), source);
}

} // namespace
} // namespace eapack
