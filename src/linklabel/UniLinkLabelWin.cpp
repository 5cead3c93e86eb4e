/*
 * Binds the link label to a Win32 child window. The constructor registers the window class once
 * per process and creates the window with the label as its creation parameter; WindowProc finds
 * the label again through GWLP_USERDATA. HandleMessage turns paint, size, mouse, cursor, font and
 * text messages into the base class's notifications, and the base class's services are met with
 * GDI canvases over either the paint context or a GetDC context. A process-wide table maps cursor
 * numbers to handles, and GDI fonts come from a TGdiFonts that is rebuilt whenever the label's
 * font differs from the one it was made for.
 */
#include "linklabel/UniLinkLabelWin.h"

#include <map>
#include <string>

#include "platform/Unicode.h"

namespace eapack {

namespace {

std::map<TCursor, HCURSOR> &CursorTable() {
  // One table for the whole process: an entry set by any label applies to all labels.
  static std::map<TCursor, HCURSOR> table;
  return table;
}

HINSTANCE ProgramInstance() { return GetModuleHandleW(nullptr); }

void RegisterLabelClass(WNDPROC windowProc) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class already registered is reused, so only the first label registers it.
  if (GetClassInfoExW(ProgramInstance(), TUniLinkLabel::kClassName, &existing))
    return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = ProgramInstance();
  windowClass.hCursor = nullptr; // WM_SETCURSOR decides
  windowClass.lpszClassName = TUniLinkLabel::kClassName;
  if (!RegisterClassExW(&windowClass))
    throw Exception("Cannot register the link label's window class: " + SystemErrorMessage(GetLastError()));
}

TPoint MousePoint(LPARAM lParam) {
  // Casting through short makes positions left of or above the window, reported while the mouse is
  // captured, negative.
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Draws on the label outside a paint; gives the device context back when it goes.
class TWindowCanvas : public TGdiCanvas {
public:
  // Takes the context that AcquireCanvas got from GetDC and releases it when destroyed.
  TWindowCanvas(HWND window, HDC dc, TGdiFonts &fonts) : TGdiCanvas(dc, fonts), Window_(window) {}
  ~TWindowCanvas() override { ReleaseDC(Window_, Dc()); }

private:
  HWND Window_;
};

} // namespace

void SetAppCursor(TCursor number, HCURSOR cursor) { CursorTable()[number] = cursor; }

HCURSOR GetAppCursor(TCursor number) {
  const auto &table = CursorTable();
  // A number missing from the table or mapped to a null handle falls back to the standard arrow.
  if (auto found = table.find(number); found != table.end() && found->second)
    return found->second;
  return LoadCursorW(nullptr, IDC_ARROW);
}

TUniLinkLabel::TUniLinkLabel(HWND parent) {
  // WM_NCCREATE arrives inside CreateWindowExW, so WindowProc has set Handle_ before this call
  // returns.
  RegisterLabelClass(&WindowProc);
  if (!CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 160, 17, parent, nullptr,
                       ProgramInstance(), this))
    throw Exception("Cannot create the link label window: " + SystemErrorMessage(GetLastError()));

  // A LINKHAND cursor in the program's resources is preferred; without it the system's hand is
  // used. Each new label sets this entry again.
  HCURSOR hand = LoadCursorW(ProgramInstance(), L"LINKHAND");
  SetAppCursor(crLinkHand, hand ? hand : LoadCursorW(nullptr, IDC_HAND));
  // Loaded() is the owner's call, once it has set the properties: only then is its cursor known.
  Resize();
}

TUniLinkLabel::~TUniLinkLabel() {
  if (Handle_) {
    // Cleared first, so messages sent during DestroyWindow no longer reach this object.
    SetWindowLongPtrW(Handle_, GWLP_USERDATA, 0);
    DestroyWindow(Handle_);
  }
}

void TUniLinkLabel::SetBounds(int left, int top, int width, int height) {
  SetWindowPos(Handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect TUniLinkLabel::GetClientRect() const {
  RECT client{};
  // Without a window the client rectangle is empty.
  if (Handle_)
    ::GetClientRect(Handle_, &client);
  return {client.left, client.top, client.right, client.bottom};
}

void TUniLinkLabel::Invalidate() {
  if (Handle_)
    InvalidateRect(Handle_, nullptr, FALSE);
}

void TUniLinkLabel::SetClientHeight(std::int32_t height) {
  if (!Handle_)
    return;
  const TRect client = GetClientRect();
  // Keeps the width and position and clamps a negative height to 0; the resize sends WM_SIZE,
  // which recomputes the text rectangle.
  SetWindowPos(Handle_, nullptr, 0, 0, client.Right - client.Left, height < 0 ? 0 : height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::unique_ptr<ICanvas> TUniLinkLabel::AcquireCanvas() {
  if (!Handle_)
    return nullptr;
  HDC dc = GetDC(Handle_);
  if (!dc)
    return nullptr;
  return std::make_unique<TWindowCanvas>(Handle_, dc, Fonts());
}

void TUniLinkLabel::CursorChanged() { ::SetCursor(GetAppCursor(GetCursor())); }

TGdiFonts &TUniLinkLabel::Fonts() {
  // Any change of name, height, style or colour replaces the cache, deleting all its handles.
  if (!Fonts_ || !(Fonts_->Font() == GetFont()))
    Fonts_ = std::make_unique<TGdiFonts>(GetFont());
  return *Fonts_;
}

void TUniLinkLabel::ReportException(const std::exception &error) {
  if (OnException_) {
    // A handler takes the report when set; otherwise a message box appears over the label's
    // top-level window.
    OnException_(*this, error);
    return;
  }
  const std::wstring text = Utf8ToWide(error.what());
  MessageBoxW(GetAncestor(Handle_, GA_ROOT), text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

LRESULT CALLBACK TUniLinkLabel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // Before WM_NCCREATE the user data is 0, so earlier messages go to DefWindowProcW.
    auto *created = static_cast<TUniLinkLabel *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
    created->Handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto *label = reinterpret_cast<TUniLinkLabel *>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!label)
    return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // WM_NCDESTROY is the window's last message; clearing Handle_ lets the destructor skip
    // DestroyWindow when the window is already gone.
    label->Handle_ = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Exceptions must not cross the system's frames.
  try {
    return label->HandleMessage(message, wParam, lParam);
  } catch (const std::exception &error) {
    try {
      label->ReportException(error);
    } catch (...) {
    }
  } catch (...) {
  }
  // A message whose handling threw answers 0 and gets no default processing.
  return 0;
}

LRESULT TUniLinkLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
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
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN: {
    // The capture keeps the button release coming here when it happens outside the label.
    SetCapture(Handle_);
    const TPoint point = MousePoint(lParam);
    MouseDown(message == WM_LBUTTONDOWN   ? mbLeft
              : message == WM_RBUTTONDOWN ? mbRight
                                          : mbMiddle,
              point.X, point.Y);
    return 0;
  }
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
  case WM_MBUTTONUP: {
    // The capture is released only when no button is still down; releasing the left button while
    // the right one is held keeps it.
    if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == Handle_)
      ReleaseCapture();
    const TPoint point = MousePoint(lParam);
    MouseUp(message == WM_LBUTTONUP   ? mbLeft
            : message == WM_RBUTTONUP ? mbRight
                                      : mbMiddle,
            point.X, point.Y);
    return 0;
  }
  case WM_MOUSEMOVE: {
    // Leave tracking ends with each WM_MOUSELEAVE, so the flag is cleared there and tracking is
    // asked for again on the next move.
    if (!TrackingLeave_) {
      TRACKMOUSEEVENT track{};
      track.cbSize = sizeof track;
      track.dwFlags = TME_LEAVE;
      track.hwndTrack = Handle_;
      TrackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    const TPoint point = MousePoint(lParam);
    MouseMove(point.X, point.Y);
    return 0;
  }
  case WM_MOUSELEAVE:
    TrackingLeave_ = false;
    MouseLeave();
    return 0;
  case WM_SETCURSOR:
    // Only the client area gets the label's cursor; elsewhere default processing chooses.
    if (LOWORD(lParam) == HTCLIENT) {
      ::SetCursor(GetAppCursor(GetCursor()));
      return TRUE;
    }
    break;
  case WM_SETFONT: {
    LOGFONTW logFont{};
    // A null font or one that cannot be read leaves the font as it is; the colour is kept because
    // LOGFONTW has none.
    if (wParam && GetObjectW(reinterpret_cast<HGDIOBJ>(wParam), sizeof logFont, &logFont))
      SetFont(LabelFontFromLogFont(logFont, GetFont().Color));
    return 0;
  }
  case WM_GETFONT:
    // The handle belongs to the font cache, and the next font change deletes it.
    return reinterpret_cast<LRESULT>(Fonts().Get(GetFont().Style));
  case WM_SETTEXT: {
    // The default handler stores the window text; the label's caption is not taken from it.
    const LRESULT result = DefWindowProcW(Handle_, message, wParam, lParam);
    TextChanged();
    return result;
  }
  default:
    break;
  }
  return DefWindowProcW(Handle_, message, wParam, lParam);
}

void TUniLinkLabel::PaintParentBackground(HDC dc) {
  HWND parent = GetParent(Handle_);
  if (!parent)
    return;
  POINT origin{0, 0};
  // The label's origin in parent coordinates: for a label at (20, 30), shifting the viewport by
  // (-20, -30) makes what the parent draws at (20, 30) land at the label's (0, 0).
  MapWindowPoints(Handle_, parent, &origin, 1);
  POINT previous{};
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
  // The parent's erase and client painting are both drawn, so its background and content show
  // through.
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  // The old origin comes back before the label draws in its own coordinates.
  SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

void TUniLinkLabel::PaintWindow() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(Handle_, &paint);
  if (!dc)
    return;
  // EndPaint runs even when painting throws; a failed BeginPaint returned above, before this guard
  // exists.
  struct TEnd {
    HWND Window;
    PAINTSTRUCT &Paint;
    ~TEnd() { EndPaint(Window, &Paint); }
  } end{Handle_, paint};
  // A transparent label first draws the parent under it; Paint then skips its own fill.
  if (GetTransparent())
    PaintParentBackground(dc);
  TGdiCanvas canvas(dc, Fonts());
  Paint(canvas);
}

} // namespace eapack
