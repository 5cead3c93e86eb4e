#pragma once
// The mark-up link label as a control of this user interface.
#include <exception>
#include <functional>
#include <memory>

#include "linklabel/UniCanvasWin.h"
#include "linklabel/UniLinkLabel.h"
#include "ui/Window.h"

namespace eapack {

// The application's cursor table: number 0 is the system arrow, crLinkHand the link hand.
void SetAppCursor(TCursor number, HCURSOR cursor);
HCURSOR GetAppCursor(TCursor number);

// What a link label looks like and does, set before it lays out its text for the first time.
struct TLinkLabelStyle {
  TColor Color = clBtnFace;
  TLabelFont Font;
  TColor LinkColor = clBlue;
  TColor LinkColorClicked = clRed;
  TColor LinkColorHot = clPurple;
  TFontStyles LinkStyle = fsUnderline;
  bool HotLinks = false;
  bool AutoHeight = true;
  std::int32_t MarginWidth = 0;
  std::int32_t MarginHeight = 0;
};

// The link label as a light child window of its own class: it paints itself, hit-tests its links,
// captures the mouse while a button is down and shows the application cursor of its Cursor. Every
// behaviour of the label is TUniCustomLinkLabel's; this binds it to the window.
class TUniLinkLabel : public TWindow, public TUniCustomLinkLabel {
public:
  static constexpr const wchar_t *kClassName = L"TUniLinkLabel";

  // Created visible at `bounds` with `style`, its layout done. Loads the "LINKHAND" cursor from the
  // program's resources (the system hand when the program carries none) as cursor number crLinkHand.
  TUniLinkLabel(const TWindow &parent, int id, const TBounds &bounds, const TLinkLabelStyle &style = {});

  // The window's text and the label's mark-up lines; the window's font and the label's.
  using TUniCustomLinkLabel::SetFont;
  using TUniCustomLinkLabel::SetText;
  using TWindow::SetFont;
  using TWindow::SetText;

  TRect GetClientRect() const override;

  // Receives exceptions raised while a message was handled (event handlers included); without one
  // they go to the main window like those of every other control.
  using TExceptionEvent = std::function<void(TUniLinkLabel &sender, const std::exception &error)>;
  void SetOnException(TExceptionEvent handler) { OnException_ = std::move(handler); }

protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ReportException(const std::exception &error) override;
  void Invalidate() override;
  void SetClientHeight(std::int32_t height) override;
  std::unique_ptr<ICanvas> AcquireCanvas() override;
  void CursorChanged() override;

private:
  bool MouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void PaintWindow();
  void PaintParentBackground(HDC dc);
  TGdiFonts &Fonts();

  std::unique_ptr<TGdiFonts> Fonts_;
  bool TrackingLeave_ = false;
  TExceptionEvent OnException_;
};

} // namespace eapack
