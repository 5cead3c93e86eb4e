/*
 * Tests the main window and the way it hosts controls: its fixed client size, style, centring and
 * font; closing through the owner's callback and the message loop; the routing of button clicks to
 * a control's own handler or, failing that, to the window's command and exception handlers; Enter
 * pressing the default button; the bounds, ids and parents of every kind of control; and the pump
 * used during a run. Most tests build panels and controls as locals on the shared window from
 * UiTestSupport.h. The close test makes a window of its own and never shows it, since destroying
 * that window is what it checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "core/Exceptions.h"
#include "ui/Controls.h"
#include "ui/Pictures.h"
#include "ui/RichViewer.h"

namespace eapack {
namespace {

using test::Pump;
using test::SharedMainWindow;

constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(UiMainWindow, HasTheFixedClientSizeCentredWithOnlyTheCloseBoxAndTheDefaultFont) {
  TMainWindow &window = SharedMainWindow();
  RECT client{};
  ASSERT_TRUE(GetClientRect(window.Raw(), &client));
  // These are kWizardClientWidth and kWizardClientHeight.
  EXPECT_EQ(client.right, 513);
  EXPECT_EQ(client.bottom, 368);

  const auto style = static_cast<DWORD>(GetWindowLongW(window.Raw(), GWL_STYLE));
  // The caption and system menu give the close box; no sizing frame and no maximise or minimise
  // boxes.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), DWORD{WS_CAPTION | WS_SYSMENU});
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0u);

  RECT frame{};
  GetWindowRect(window.Raw(), &frame);
  // Centred, left + right equals the screen width, give or take 1: on a 1024-pixel screen a
  // 519-wide frame sits at 252, ends at 771, and the pair sums to 1023.
  EXPECT_LE(std::abs(frame.left + frame.right - GetSystemMetrics(SM_CXSCREEN)), 1);
  EXPECT_LE(std::abs(frame.top + frame.bottom - GetSystemMetrics(SM_CYSCREEN)), 1);

  wchar_t className[64] = {};
  GetClassNameW(window.Raw(), className, 64);
  EXPECT_STREQ(className, L"EapackUiTestWindow");

  // Controls, also on panels, get the window's font: "MS Sans Serif" 11 pixels high.
  TPanel panel(window, 10, {0, 0, 513, 320}, kWhite);
  // The label sits on a panel, not on the window, so the font has to pass through the panel.
  TLabel label(panel, 11, {8, 8, 100, 13}, L"Label");
  const auto font = reinterpret_cast<HFONT>(SendMessageW(label.Raw(), WM_GETFONT, 0, 0));
  // The very handle of the window's font, not a copy of it.
  EXPECT_EQ(font, window.Font().Raw());
  LOGFONTW logFont{};
  ASSERT_TRUE(GetObjectW(font, sizeof logFont, &logFont));
  EXPECT_STREQ(logFont.lfFaceName, L"MS Sans Serif");
  // A negative lfHeight gives the character height in pixels, here 11.
  EXPECT_EQ(logFont.lfHeight, -11);
}

TEST(UiMainWindow, CloseAsksTheOwnerThenDestroysTheWindowAndEndsTheLoop) {
  TMainWindow window(L"EapackUiTestHidden", 200, 100); // never shown: destroyed at once
  TLabel label(window, 7, {0, 0, 50, 13}, L"x");
  // `asked` counts OnClose calls; `allow` is what each call returns.
  int asked = 0;
  bool allow = false;
  bool childAliveAtDestroy = false;
  window.SetOnClose([&] {
    ++asked;
    return allow;
  });
  // Records whether the label still exists when OnDestroy runs.
  window.SetOnDestroy([&] { childAliveAtDestroy = IsWindow(label.Raw()) != FALSE; });

  // Refused, as `allow` is false: the window must still exist after everything pending is served.
  window.Close();
  Pump();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(IsWindow(window.Raw()));

  allow = true;
  window.Close();
  // The loop ends, returning 0, once the allowed close has destroyed the window.
  EXPECT_EQ(window.RunMessageLoop(), 0);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(childAliveAtDestroy);
  // The owners know their windows are gone.
  EXPECT_EQ(window.Raw(), nullptr);
  EXPECT_EQ(label.Raw(), nullptr);
}

TEST(UiMainWindow, ClicksReachTheControlsHandlerElseTheOwnerThroughNestedPanels) {
  TMainWindow &window = SharedMainWindow();
  TPanel page(window, 10, {0, 0, 513, 320}, kWhite);
  TPanel inner(page, 11, {161, 8, 343, 305}, kWhite);
  TButton handled(inner, 12, {10, 10, 75, 25}, L"Handled");
  TButton plain(inner, 13, {90, 10, 75, 25}, L"Plain");
  TRadioButton accept(inner, 14, {10, 40, 200, 17}, L"Accept");
  TRadioButton decline(inner, 15, {10, 60, 200, 17}, L"Decline");
  int clicks = 0;
  std::vector<std::pair<int, int>> commands;
  std::vector<std::string> errors;
  // Only `handled` has a click handler; the clicks of the other buttons go to the window's
  // OnCommand as id and notification code, though they sit two panels deep.
  handled.SetOnClick([&] { ++clicks; });
  window.SetOnCommand([&](int id, int code) { commands.emplace_back(id, code); });
  window.SetOnException([&](const std::exception &error) { errors.emplace_back(error.what()); });

  // A click on a button with its own handler stops there, so `commands` stays empty.
  SendMessageW(handled.Raw(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(commands.empty());
  SendMessageW(plain.Raw(), BM_CLICK, 0, 0);
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{13, BN_CLICKED}}));

  // Clicking Accept moves the tick from Decline, and the click still reaches the owner as id 14.
  decline.SetChecked(true);
  SendMessageW(accept.Raw(), BM_CLICK, 0, 0);
  EXPECT_TRUE(accept.Checked());
  EXPECT_FALSE(decline.Checked());
  EXPECT_EQ(commands.back(), (std::pair<int, int>{14, BN_CLICKED}));

  // A handler's exception goes to the window's handler instead of through the system's frames.
  handled.SetOnClick([] { throw Exception("The handler failed"); });
  SendMessageW(handled.Raw(), BM_CLICK, 0, 0);
  EXPECT_EQ(errors, std::vector<std::string>{"The handler failed"});

  // The handlers capture this test's locals by reference; the shared window outlives them, so they
  // are taken off again.
  window.SetOnCommand(nullptr);
  window.SetOnException(nullptr);
}

TEST(UiMainWindow, EnterPressesTheDefaultButtonWhileItIsEnabled) {
  TMainWindow &window = SharedMainWindow();
  TPanel page(window, 10, {0, 0, 513, 320}, kWhite);
  TCheckBox box(page, 11, {16, 136, 305, 17}, L"Run");
  TPanel bar(window, 20, {0, 320, 513, 48}, GetSysColor(COLOR_BTNFACE));
  // The trailing true makes `next` the default button.
  TButton next(bar, 21, {335, 13, 75, 25}, L"Next >>", true);
  TButton cancel(bar, 22, {423, 13, 75, 25}, L"Cancel");
  int nextClicks = 0;
  int cancelClicks = 0;
  next.SetOnClick([&] { ++nextClicks; });
  cancel.SetOnClick([&] { ++cancelClicks; });

  SetFocus(box.Raw());
  // The Enter key goes in through ProcessMessage, as the message loop would hand it, while the
  // focus is on the check box rather than on any button.
  MSG enter{box.Raw(), WM_KEYDOWN, VK_RETURN, 0x001C0001, 0, {}};
  window.ProcessMessage(enter);
  Pump();
  EXPECT_EQ(nextClicks, 1);

  // With the default button disabled, Enter presses nothing: neither Cancel is clicked nor the
  // focused box ticked.
  next.SetEnabled(false);
  window.ProcessMessage(enter);
  Pump();
  EXPECT_EQ(nextClicks, 1);
  EXPECT_EQ(cancelClicks, 0);
  EXPECT_FALSE(box.Checked());
}

TEST(UiMainWindow, ControlsSitWhereTheyWereCreatedInTheirParent) {
  TMainWindow &window = SharedMainWindow();
  TPanel page(window, 10, {0, 0, 513, 320}, kWhite);
  const struct {
    const char *Kind;
    TBounds Bounds;
    // Make returns each kind as a TWindow, so one loop checks them all.
    std::function<std::unique_ptr<TWindow>(int id, const TBounds &)> Make;
  } cases[] = {
      {"panel",
       {161, 8, 343, 305},
       [&](int id, const TBounds &b) { return std::make_unique<TPanel>(page, id, b, kWhite); }},
      {"label",
       {24, 18, 409, 19},
       [&](int id, const TBounds &b) { return std::make_unique<TLabel>(page, id, b, L"Title"); }},
      {"wrapping label",
       {40, 80, 433, 28},
       [&](int id, const TBounds &b) { return std::make_unique<TLabel>(page, id, b, L"Intro", true); }},
      {"separator",
       {0, 66, 513, 2},
       [&](int id, const TBounds &b) { return std::make_unique<TSeparator>(page, id, b); }},
      {"button",
       {255, 13, 75, 25},
       [&](int id, const TBounds &b) { return std::make_unique<TButton>(page, id, b, L"<< Prev"); }},
      {"check box",
       {16, 136, 305, 17},
       [&](int id, const TBounds &b) { return std::make_unique<TCheckBox>(page, id, b, L"Run"); }},
      {"radio button",
       {40, 274, 273, 17},
       [&](int id, const TBounds &b) { return std::make_unique<TRadioButton>(page, id, b, L"Accept"); }},
      {"check list",
       {40, 128, 433, 145},
       [&](int id, const TBounds &b) { return std::make_unique<TCheckList>(page, id, b); }},
      {"memo",
       {40, 136, 433, 167},
       [&](int id, const TBounds &b) { return std::make_unique<TMemo>(page, id, b); }},
      {"rich viewer",
       {40, 116, 433, 149},
       [&](int id, const TBounds &b) { return std::make_unique<TRichViewer>(page, id, b); }},
      {"progress bar",
       {40, 104, 433, 17},
       [&](int id, const TBounds &b) { return std::make_unique<TProgressBar>(page, id, b); }},
      {"picture",
       {456, 9, 48, 48},
       [&](int id, const TBounds &b) { return std::make_unique<TPicture>(page, id, b, kWhite); }},
      {"flat button",
       {40, 280, 177, 28},
       [&](int id, const TBounds &b) {
         return std::make_unique<TFlatButton>(page, id, b, L" Add",
                                              TImage::FromResource(kAddFolderPictureId));
       }},
  };
  // Raised before each use, so the 13 cases get ids 101 to 113.
  int id = 100;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Kind);
    // Each control is destroyed at the end of its own loop step.
    const auto control = c.Make(++id, c.Bounds);
    EXPECT_EQ(control->Bounds(), c.Bounds);
    EXPECT_EQ(control->Id(), id);
    EXPECT_EQ(GetParent(control->Raw()), page.Raw());
    // FromHandle leads back from the raw handle to the wrapper object.
    EXPECT_EQ(TWindow::FromHandle(control->Raw()), control.get());
  }

  // A drop-down list's bounds give its height dropped down; closed it is one item high.
  TComboList combo(page, 200, {32, 168, 273, 200}, 17);
  const TBounds closed = combo.Bounds();
  EXPECT_EQ(closed.Left, 32);
  EXPECT_EQ(closed.Top, 168);
  EXPECT_EQ(closed.Width, 273);
  // Though 200 high was asked for, the closed box is about one item high.
  EXPECT_GE(closed.Height, 17);
  EXPECT_LT(closed.Height, 40);
}

// The timer callback has no user pointer, so the count is global; killing the timer at once makes
// it fire only one time.
int TimerCalls = 0;
VOID CALLBACK CountTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ++TimerCalls;
  KillTimer(nullptr, id);
}

// A run on the window's thread: its progress reports pump through PumpIgnoringInput.
class UiRunPump : public ::testing::Test {
protected:
  void SetUp() override {
    Button.SetOnClick([this] { ++Clicks; });
    // Clears out whatever making the controls queued, so the run's pump sees only what a test
    // posts.
    Pump();
  }

  TMainWindow &Window = SharedMainWindow();
  TPanel Page{Window, 10, {0, 0, 513, 368}, kWhite};
  TButton Button{Page, 11, {10, 10, 75, 25}, L"Go"};
  TPicture Picture{Page, 12, {100, 10, 48, 48}, RGB(0, 0, 0)};
  TCheckBox MouseBox{Page, 13, {10, 40, 100, 17}, L"Mouse"};
  TCheckBox KeyBox{Page, 14, {10, 60, 100, 17}, L"Key"};
  int Clicks = 0;
};

TEST_F(UiRunPump, PaintsAndServesTimersButDropsInputAndTheClose) {
  InvalidateRect(Picture.Raw(), nullptr, FALSE);
  TimerCalls = 0;
  // A 1-ms thread timer; the Sleep(20) below lets it come due before the pump runs.
  SetTimer(nullptr, 0, 1, &CountTimer);
  // Posted, not sent: a message sent to a window of this thread goes straight to its procedure and
  // would never pass through the pump being tested.
  PostMessageW(Button.Raw(), BM_CLICK, 0, 0);
  // A check box ticks itself on the mouse or the space bar, whatever its parent does with the click.
  PostMessageW(MouseBox.Raw(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(MouseBox.Raw(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PostMessageW(KeyBox.Raw(), WM_KEYDOWN, VK_SPACE, 0x00390001);
  PostMessageW(KeyBox.Raw(), WM_KEYUP, VK_SPACE, 0xC0390001);
  // Both ways of asking to close are posted, and the window has to survive both.
  PostMessageW(Window.Raw(), WM_SYSCOMMAND, SC_CLOSE, 0);
  PostMessageW(Window.Raw(), WM_CLOSE, 0, 0);
  Sleep(20);

  Window.PumpIgnoringInput();
  EXPECT_EQ(Clicks, 0);
  EXPECT_FALSE(MouseBox.Checked());
  EXPECT_FALSE(KeyBox.Checked());
  EXPECT_TRUE(IsWindow(Window.Raw()));
  // No area left to paint means the picture's paint was served; its pixel shows the black
  // background.
  EXPECT_FALSE(GetUpdateRect(Picture.Raw(), nullptr, FALSE)); // painted
  EXPECT_EQ(test::PixelOf(Picture, 24, 24), RGB(0, 0, 0));
  EXPECT_EQ(TimerCalls, 1);
  // The block on input is lifted again once the run's pump returns.
  EXPECT_FALSE(Window.InputBlocked());

  // Outside the run the same click is acted upon.
  PostMessageW(Button.Raw(), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(Clicks, 1);
}

TEST_F(UiRunPump, AnInputBlockHoldsWhoeverPumps) {
  {
    // While the block lives, even the plain Pump drops the close, and a click sent straight to the
    // button, with no pump at all, still does nothing.
    TMainWindow::TInputBlock block(Window);
    PostMessageW(Window.Raw(), WM_CLOSE, 0, 0);
    Pump(); // as the engine's wait for a started program does
    SendMessageW(Button.Raw(), BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindow(Window.Raw()));
    EXPECT_EQ(Clicks, 0);
  }
  // With the block gone at the end of its scope, the same sent click is counted.
  SendMessageW(Button.Raw(), BM_CLICK, 0, 0);
  EXPECT_EQ(Clicks, 1);
}

} // namespace
} // namespace eapack
