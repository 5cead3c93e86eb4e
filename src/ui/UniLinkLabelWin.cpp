/*
 * Binds TUniCustomLinkLabel to a child window of its own class: mouse, paint, size, cursor, font
 * and text messages become calls into the label, and its requests to redraw, change height, draw
 * outside a paint or change cursor become Win32 calls. One cursor table, shared by every label,
 * maps the label's cursor numbers to handles. GDI fonts are kept in one TGdiFonts, rebuilt
 * whenever the label's font differs from the one it was built for.
 */
#include "ui/UniLinkLabelWin.h"

#include <map>
#include <string>

#include "platform/Unicode.h"

namespace eapack {

namespace {

std::map<TCursor, HCURSOR> &CursorTable() {
  static std::map<TCursor, HCURSOR> table;
  return table;
}

HINSTANCE ProgramInstance() { return GetModuleHandleW(nullptr); }

// The button of a button-down or button-up message.
TMouseButton ButtonOf(UINT message) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
    return mbLeft;
  return message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? mbRight : mbMiddle;
}

TPoint MousePoint(LPARAM lParam) {
  // The casts to short keep negative coordinates, which arrive while the mouse is captured and
  // lies left of or above the label.
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Draws on the label outside a paint; gives the device context back when it goes.
class TWindowCanvas : public TGdiCanvas {
public:
  TWindowCanvas(HWND window, HDC dc, TGdiFonts &fonts) : TGdiCanvas(dc, fonts), Window_(window) {}
  ~TWindowCanvas() override { ReleaseDC(Window_, Dc()); }

private:
  HWND Window_;
};

} // namespace

void SetAppCursor(TCursor number, HCURSOR cursor) { CursorTable()[number] = cursor; }

HCURSOR GetAppCursor(TCursor number) {
  const auto &table = CursorTable();
  // A number that was set to a null handle falls back to the arrow just like an unknown number.
  if (auto found = table.find(number); found != table.end() && found->second)
    return found->second;
  return LoadCursorW(nullptr, IDC_ARROW);
}

TUniLinkLabel::TUniLinkLabel(const TWindow &parent, int id, const TBounds &bounds,
                             const TLinkLabelStyle &style) {
  RegisterOwnClass(kClassName, 0, nullptr, nullptr, nullptr); // no class cursor: WM_SETCURSOR decides
  CreateOwn(parent.Raw(), kClassName, WS_CHILD | WS_VISIBLE, 0, id, bounds, L"", "link label");
  // Every new label sets crLinkHand again, each time from the same resource.
  HCURSOR hand = LoadCursorW(ProgramInstance(), L"LINKHAND");
  SetAppCursor(crLinkHand, hand ? hand : LoadCursorW(nullptr, IDC_HAND));
  Resize();
  SetColor(style.Color);
  SetFont(style.Font);
  SetLinkColor(style.LinkColor);
  SetLinkColorClicked(style.LinkColorClicked);
  SetLinkColorHot(style.LinkColorHot);
  SetLinkStyle(style.LinkStyle);
  SetHotLinks(style.HotLinks);
  SetAutoHeight(style.AutoHeight);
  SetMarginWidth(style.MarginWidth);
  SetMarginHeight(style.MarginHeight);
  // Called after every style value is in place.
  Loaded();
}

TRect TUniLinkLabel::GetClientRect() const {
  RECT client{};
  if (Raw())
    ::GetClientRect(Raw(), &client);
  return {client.left, client.top, client.right, client.bottom};
}

void TUniLinkLabel::Invalidate() {
  if (Raw())
    InvalidateRect(Raw(), nullptr, FALSE);
}

void TUniLinkLabel::SetClientHeight(std::int32_t height) {
  if (!Raw())
    return;
  const TRect client = GetClientRect();
  SetWindowPos(Raw(), nullptr, 0, 0, client.Right - client.Left, height < 0 ? 0 : height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::unique_ptr<ICanvas> TUniLinkLabel::AcquireCanvas() {
  if (!Raw())
    return nullptr;
  HDC dc = GetDC(Raw());
  if (!dc)
    return nullptr;
  // Null without a window or device context; from here the canvas owns the context.
  return std::make_unique<TWindowCanvas>(Raw(), dc, Fonts());
}

void TUniLinkLabel::CursorChanged() { ::SetCursor(GetAppCursor(GetCursor())); }

TGdiFonts &TUniLinkLabel::Fonts() {
  // Rebuilt when the label's font has changed, so the GDI fonts match the current one; the old set
  // is freed with the unique_ptr.
  if (!Fonts_ || !(Fonts_->Font() == GetFont()))
    Fonts_ = std::make_unique<TGdiFonts>(GetFont());
  return *Fonts_;
}

void TUniLinkLabel::ReportException(const std::exception &error) {
  if (OnException_)
    OnException_(*this, error);
  else
    TWindow::ReportException(error);
}

bool TUniLinkLabel::MouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const TPoint point = MousePoint(lParam);
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    // Capture makes the matching button-up arrive even when the button is released outside the
    // label.
    SetCapture(Raw());
    MouseDown(ButtonOf(message), point.X, point.Y);
    return true;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  case WM_MBUTTONUP:
    // wParam holds the buttons still down after this one: with left and right both pressed,
    // releasing left keeps the capture because MK_RBUTTON is still set.
    if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == Raw())
      ReleaseCapture();
    MouseUp(ButtonOf(message), point.X, point.Y);
    return true;
  case WM_MOUSEMOVE:
    // TME_LEAVE is one-shot: it is asked for again after each WM_MOUSELEAVE, and a failed request
    // leaves the flag false so the next move retries.
    if (!TrackingLeave_) {
      TRACKMOUSEEVENT track{};
      track.cbSize = sizeof track;
      track.dwFlags = TME_LEAVE;
      track.hwndTrack = Raw();
      TrackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    MouseMove(point.X, point.Y);
    return true;
  case WM_MOUSELEAVE:
    TrackingLeave_ = false;
    MouseLeave();
    return true;
  default:
    return false;
  }
}

LRESULT TUniLinkLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (MouseMessage(message, wParam, lParam))
    return 0;
  switch (message) {
  case WM_PAINT:
    PaintWindow();
    return 0;
  case WM_ERASEBKGND:
    return 1; // the paint fills the background itself
  case WM_SIZE:
    Resize();
    Invalidate();
    return 0;
  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT) {
      ::SetCursor(GetAppCursor(GetCursor()));
      return TRUE;
    }
    break;
  case WM_SETFONT: {
    LOGFONTW logFont{};
    // A null wParam is ignored; the new face keeps the label's current colour, and the message
    // never reaches Default.
    if (wParam && GetObjectW(reinterpret_cast<HGDIOBJ>(wParam), sizeof logFont, &logFont))
      SetFont(LabelFontFromLogFont(logFont, GetFont().Color));
    return 0;
  }
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(Fonts().Get(GetFont().Style));
  case WM_SETTEXT: {
    // The text is stored first so that TextChanged reads the new one.
    const LRESULT result = Default(message, wParam, lParam);
    TextChanged();
    return result;
  }
  default:
    break;
  }
  return Default(message, wParam, lParam);
}

void TUniLinkLabel::PaintParentBackground(HDC dc) {
  HWND parent = GetParent(Raw());
  if (!parent)
    return;
  POINT origin{0, 0};
  // Shifting by the label's position in the parent makes the parent draw at its own coordinates:
  // with the label at 10, 20, the parent's point 10, 20 lands on the label's 0, 0.
  MapWindowPoints(Raw(), parent, &origin, 1);
  POINT previous{};
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  // The origin goes back before the label draws its own content.
  SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

void TUniLinkLabel::PaintWindow() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(Raw(), &paint);
  if (!dc)
    return;
  // EndPaint runs even when Paint throws, which OwnWindowProc then reports.
  struct TEnd {
    HWND Window;
    PAINTSTRUCT &Paint;
    ~TEnd() { EndPaint(Window, &Paint); }
  } end{Raw(), paint};
  if (GetTransparent())
    PaintParentBackground(dc);
  TGdiCanvas canvas(dc, Fonts());
  Paint(canvas);
}

} // namespace eapack
