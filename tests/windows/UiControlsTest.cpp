/*
 * Tests the wizard's controls (check list, memo, combo list, rich viewer and pictures) on a white
 * panel laid over the shared main window. Each test makes its controls as locals on the fixture's
 * page, so they are destroyed at the test's end, while the window itself lives on for the whole
 * process. The controls are driven through their own methods and, where a wrapper has no reader
 * for what is checked, through raw messages sent to Raw(). Colours are read back from the screen
 * with PixelOf, so every control is Update()d first to paint it before a pixel is read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "native/TestUtil.h"
#include "package/JpegPicture.h"
#include "ui/Controls.h"
#include "ui/Pictures.h"
#include "ui/RichViewer.h"

// After the Windows headers.
#include <commctrl.h>
#include <richedit.h>

namespace eapack {
namespace {

using test::PixelOf;
using test::Pump;
using Lines = std::vector<std::wstring>;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A white page on the shared main window, as the wizard's pages are.
class UiControls : public ::testing::Test {
protected:
  // Serves whatever the test left queued, so that none of it reaches the next test's controls on
  // the same window.
  void TearDown() override { Pump(); }

  // Members are initialised in declaration order, so Window must stay above Page, whose
  // initialiser uses it.
  TMainWindow &Window = test::SharedMainWindow();
  TPanel Page{Window, 10, {0, 0, 513, 320}, kWhite};
};

TEST_F(UiControls, CheckListAddsTickedItemsAndReadsBackTicksAndTexts) {
  TCheckList list(Page, 11, {40, 128, 433, 145});
  // The 17-character prefix and 300 x's make 317 characters, past MAX_PATH, to show that Item
  // reads back a long text whole.
  const std::wstring longPath = L"C:\\Program Files\\" + std::wstring(300, L'x');
  // Add returns the new item's index and ticks it unless its second argument is false.
  EXPECT_EQ(list.Add(L"C:\\Program Files\\MetaTrader 4"), 0u);
  EXPECT_EQ(list.Add(longPath), 1u);
  EXPECT_EQ(list.Add(L"D:\\", false), 2u);
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Item(0), L"C:\\Program Files\\MetaTrader 4");
  EXPECT_EQ(list.Item(1), longPath);
  EXPECT_EQ(list.Item(2), L"D:\\");
  EXPECT_TRUE(list.Checked(0));
  EXPECT_TRUE(list.Checked(1));
  EXPECT_FALSE(list.Checked(2));

  list.SetChecked(0, false);
  EXPECT_FALSE(list.Checked(0));
  EXPECT_TRUE(list.Checked(1));

  // The user ticks the focused item with the space bar.
  LVITEMW focus{};
  // Focus and selection go to item 2, so the space bar below acts on it; stateMask equals state,
  // so both bits are set.
  focus.stateMask = focus.state = LVIS_FOCUSED | LVIS_SELECTED;
  SendMessageW(list.Raw(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&focus));
  // Sent, not posted, so the keys reach the list view's procedure at once, without a pump.
  SendMessageW(list.Raw(), WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(list.Raw(), WM_KEYUP, VK_SPACE, 0);
  EXPECT_TRUE(list.Checked(2));

  RECT row{};
  // LVM_GETITEMRECT takes the part to measure in `left`; LVIR_BOUNDS asks for the whole row.
  row.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageW(list.Raw(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
  EXPECT_EQ(row.bottom - row.top, 17);

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST_F(UiControls, MemoSetsAllLinesAndAppendsPastTheEditBoxDefaultLimit) {
  TMemo log(Page, 11, {40, 136, 433, 167});
  log.AppendLine(L"first");
  EXPECT_EQ(log.Lines(), Lines{L"first"});
  log.SetLines({L"Destination:", L"    C:\\MT4", L"", L"Start menu"});
  EXPECT_EQ(log.Lines(), (Lines{L"Destination:", L"    C:\\MT4", L"", L"Start menu"}));
  log.AppendLine(L"Done");
  EXPECT_EQ(log.Lines().back(), L"Done");
  // An empty list leaves no lines at all, not a single empty one.
  log.SetLines({});
  EXPECT_TRUE(log.Lines().empty());

  log.SetVisible(false); // spares a paint per line
  const std::wstring line(160, L'#');
  for (int i = 0; i < 250; ++i) // 40,500 characters
    log.AppendLine(line);
  // Each line is 160 characters plus a line break, so all 250 coming back means none was cut at
  // the edit box's default limit.
  EXPECT_EQ(log.Lines().size(), 250u);
  EXPECT_EQ(log.Lines().back(), line);
}

TEST_F(UiControls, ReadOnlyMemosShowAWindowOrAButtonFaceBackground) {
  // A memo made with ButtonFace true paints the button-face colour, any other the window colour.
  const struct {
    bool ButtonFace;
    int Colour;
  } cases[] = {{false, COLOR_WINDOW}, {true, COLOR_BTNFACE}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ButtonFace);
    TMemo memo(Page, 11, {40, 116, 433, 187}, c.ButtonFace);
    memo.SetLines({L"x"});
    memo.Update();
    // The point (400, 170) is far right of the single "x", so it shows the background.
    EXPECT_EQ(PixelOf(memo, 400, 170), GetSysColor(c.Colour));
  }
}

TEST_F(UiControls, ComboListHoldsItemsAndTheChoice) {
  // The last argument is the item height, read back through CB_GETITEMHEIGHT below.
  TComboList combo(Page, 11, {32, 168, 273, 200}, 17);
  EXPECT_EQ(combo.ItemIndex(), -1);
  combo.Add(L"C:\\Program Files\\MetaTrader 4");
  combo.Add(L"C:\\Program Files\\Broker MT4");
  ASSERT_EQ(combo.Count(), 2u);
  EXPECT_EQ(combo.Item(1), L"C:\\Program Files\\Broker MT4");
  EXPECT_EQ(SendMessageW(combo.Raw(), CB_GETITEMHEIGHT, 0, 0), 17);
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(combo.Text(), L"C:\\Program Files\\Broker MT4");
  combo.Clear();
  EXPECT_EQ(combo.Count(), 0u);
  // Clear drops the choice as well as the items.
  EXPECT_EQ(combo.ItemIndex(), -1);
}

// With SCF_SELECTION the control leaves CFM_BOLD in dwMask only when the whole selection agrees,
// so both the mask and the effect must hold for "bold throughout".
bool BoldAt(const TRichViewer &viewer, int start, int end) {
  SendMessageW(viewer.Raw(), EM_SETSEL, start, end);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD;
  SendMessageW(viewer.Raw(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return (format.dwMask & CFM_BOLD) && (format.dwEffects & CFE_BOLD);
}

TEST_F(UiControls, RichViewerShowsRtfFormattedAndOtherTextAsItIs) {
  TRichViewer viewer(Page, 11, {40, 116, 433, 149});
  viewer.Load("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 {\\b Bold} plain}");
  EXPECT_EQ(viewer.Text().substr(0, 10), L"Bold plain");
  // Characters 0 to 4 are "Bold"; 5 to 10 are "plain".
  EXPECT_TRUE(BoldAt(viewer, 0, 4));
  EXPECT_FALSE(BoldAt(viewer, 5, 10));

  // Not RTF, although it looks like it further on: shown as it is, without the bold of before.
  viewer.Load("Plain {\\rtf1 \\b x}");
  EXPECT_EQ(viewer.Text(), L"Plain {\\rtf1 \\b x}");
  EXPECT_FALSE(BoldAt(viewer, 0, 5));

  // A document longer than a rich-edit box takes by default.
  std::string longText = "{\\rtf1\\ansi ";
  for (int i = 0; i < 2000; ++i)
    longText += std::string(48, 'a') + "\\par ";
  viewer.Load(longText + "}");
  // GTL_NUMCHARS counts characters; 1200 is the UTF-16 code page.
  GETTEXTLENGTHEX length{GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS, 1200};
  // 2000 paragraphs of 48 characters make 96,000, so the whole document has to have been taken in.
  EXPECT_GT(SendMessageW(viewer.Raw(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0), 2000 * 48);

  viewer.Load("");
  EXPECT_EQ(viewer.Text(), L"");
}

TEST_F(UiControls, BannerShowsTheJpegCentredOnBlack) {
  const std::string file = test::ReadFile(test::TestData("jpeg/cmyk.jpg")); // 16 x 8, red | blue
  TJpegPicture jpeg;
  jpeg.LoadFromBuffer({file.begin(), file.end()});
  // The 16 x 8 picture is centred in 160 x 320: x 72 to 87, y 156 to 163, so (74, 160) is red,
  // (85, 158) blue, and (71, 160), (88, 160), (80, 151), (80, 164) lie just outside it.
  TPicture banner(Page, 11, {0, 0, 160, 320}, kBlack);
  banner.SetImage(TImage::FromJpeg(jpeg));
  banner.Update();

  // JPEG is lossy, so each channel may be up to 24 off.
  const auto close = [](COLORREF got, COLORREF want) {
    return std::abs(GetRValue(got) - GetRValue(want)) <= 24 &&
           std::abs(GetGValue(got) - GetGValue(want)) <= 24 &&
           std::abs(GetBValue(got) - GetBValue(want)) <= 24;
  };
  EXPECT_TRUE(close(PixelOf(banner, 80 - 6, 160), RGB(255, 0, 0)));
  EXPECT_TRUE(close(PixelOf(banner, 80 + 5, 158), RGB(0, 0, 255)));
  for (const POINT p :
       {POINT{0, 0}, POINT{71, 160}, POINT{88, 160}, POINT{80, 151}, POINT{80, 164}, POINT{159, 319}})
    EXPECT_EQ(PixelOf(banner, p.x, p.y), kBlack) << p.x << "," << p.y;
}

TEST_F(UiControls, OwnPicturesAreBlendedOntoTheirBackground) {
  const TImage header = TImage::FromResource(kHeaderPictureId);
  ASSERT_EQ(header.Width(), 48);
  ASSERT_EQ(header.Height(), 48);
  // Pixel holds alpha in the top byte, then red, green and blue, as the last line of this test
  // also relies on.
  EXPECT_EQ(header.Pixel(0, 0) >> 24, 0u);     // a transparent corner
  EXPECT_EQ(header.Pixel(24, 24) >> 24, 255u); // an opaque middle
  const TImage add = TImage::FromResource(kAddFolderPictureId);
  EXPECT_EQ(add.Width(), 16);
  EXPECT_EQ(add.Height(), 16);
  // An unknown resource id raises Exception.
  EXPECT_THROW(TImage::FromResource(999), Exception);

  TPicture picture(Page, 11, {456, 9, 48, 48}, kWhite);
  picture.SetImage(header);
  picture.Update();
  // The transparent corner shows the picture's white background; the opaque middle shows the
  // image's own colour.
  EXPECT_EQ(PixelOf(picture, 0, 0), kWhite);
  const std::uint32_t middle = header.Pixel(24, 24);
  EXPECT_EQ(PixelOf(picture, 24, 24), RGB(middle >> 16 & 0xFF, middle >> 8 & 0xFF, middle & 0xFF));
}

} // namespace
} // namespace eapack
