#pragma once
#include <exception>
#include <functional>
#include <memory>

#include "linklabel/UniCanvasWin.h"
#include "linklabel/UniLinkLabel.h"
#include "platform/Win.h"

namespace eapack {

// The application's cursor table: number 0 is the system arrow, crLinkHand the link hand.
void SetAppCursor(TCursor number, HCURSOR cursor);
HCURSOR GetAppCursor(TCursor number);

// The link label as a light child window of its own class: it paints itself, hit-tests its links,
// captures the mouse while a button is down and shows the application cursor of its Cursor.
class TUniLinkLabel : public TUniCustomLinkLabel {
public:
  static constexpr const wchar_t *kClassName = L"TUniLinkLabel";

  // Created 160 x 17 at the parent's top-left corner. Loads the "LINKHAND" cursor from the program's
  // resources (the system hand when the program carries none) as cursor number crLinkHand. The
  // owner sets the properties, then calls Loaded().
  explicit TUniLinkLabel(HWND parent);
  ~TUniLinkLabel() override;

  HWND Handle() const { return Handle_; }
  void SetBounds(int left, int top, int width, int height);
  TRect GetClientRect() const override;

  // Receives exceptions raised while a message was handled (event handlers included); without one
  // they are shown in an error box.
  using TExceptionEvent = std::function<void(TUniLinkLabel &sender, const std::exception &error)>;
  void SetOnException(TExceptionEvent handler) { OnException_ = std::move(handler); }

protected:
  void Invalidate() override;
  void SetClientHeight(std::int32_t height) override;
  std::unique_ptr<ICanvas> AcquireCanvas() override;
  void CursorChanged() override;

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void PaintWindow();
  void PaintParentBackground(HDC dc);
  void ReportException(const std::exception &error);
  TGdiFonts &Fonts();

  HWND Handle_ = nullptr;
  std::unique_ptr<TGdiFonts> Fonts_;
  bool TrackingLeave_ = false;
  TExceptionEvent OnException_;
};

} // namespace eapack
