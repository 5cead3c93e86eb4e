/*
 * Ties Win32 windows to TWindow objects and routes their messages to virtual methods. Windows of
 * the program's own classes get their object from the create parameters in WM_NCCREATE and run
 * through OwnWindowProc into HandleMessage; system controls are subclassed after creation and see
 * each message first through InterceptMessage in ControlProc. Both kinds carry their object under
 * one window property, which FromHandle reads and Detach removes. Containers paint their
 * background, keep the font children take, and pass colour and owner-draw requests to the child's
 * object; the main window also runs the message loop, honours blocked input and follows DPI
 * changes.
 */
#include "ui/Window.h"

#include "ui/Theme.h"

#include <commctrl.h>

#include "platform/OsError.h"
#include "platform/Unicode.h"
#include "ui/UiResources.h"

namespace eapack {

namespace {

// Every window of ours carries its owner under this property: system controls have no other slot
// that is sure to be free.
const wchar_t kOwnerProperty[] = L"EapackWindow";
const wchar_t kPanelClass[] = L"EapackPanel";
constexpr UINT_PTR kSubclassId = 1;

HINSTANCE ProgramInstance() { return GetModuleHandleW(nullptr); }

bool IsInputMessage(UINT message) {
  // Keyboard, client and non-client mouse, hover, leave and raw input: what PumpIgnoringInput
  // drops for the program's own windows.
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_NCMOUSEHOVER ||
         message == WM_NCMOUSELEAVE || message == WM_MOUSEHOVER || message == WM_MOUSELEAVE ||
         message == WM_INPUT;
}

void FillClient(HWND window, HDC dc, HBRUSH brush) {
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, brush);
}

} // namespace

// ---- TWindow ----

TWindow::~TWindow() {
  // Only when still attached: after WM_NCDESTROY Detach has cleared Handle_, so the window is not
  // destroyed twice.
  if (HWND window = Handle_) {
    Detach(); // first, so that the destruction calls nothing of this half-destroyed object
    DestroyWindow(window);
  }
}

void TWindow::Detach() {
  RemovePropW(Handle_, kOwnerProperty);
  if (!OwnClass_)
    RemoveWindowSubclass(Handle_, &ControlProc, kSubclassId);
  Handle_ = nullptr;
}

TWindow *TWindow::FromHandle(HWND window) {
  // Null for any window without the property, that is, one with no object of ours.
  return window ? static_cast<TWindow *>(GetPropW(window, kOwnerProperty)) : nullptr;
}

int TWindow::Id() const { return GetDlgCtrlID(Handle_); }

TBounds TWindow::Bounds() const {
  RECT rect{};
  GetWindowRect(Handle_, &rect);
  // A child's screen rectangle is mapped into its parent's client coordinates, the ones SetBounds
  // takes; a top-level window stays in screen coordinates.
  if (GetWindowLongW(Handle_, GWL_STYLE) & WS_CHILD)
    MapWindowPoints(nullptr, GetParent(Handle_), reinterpret_cast<POINT *>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void TWindow::SetBounds(const TBounds &bounds) {
  SetWindowPos(Handle_, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TWindow::Visible() const { return Handle_ && (GetWindowLongW(Handle_, GWL_STYLE) & WS_VISIBLE) != 0; }

void TWindow::SetVisible(bool visible) { ShowWindow(Handle_, visible ? SW_SHOWNA : SW_HIDE); }

bool TWindow::Enabled() const { return Handle_ && IsWindowEnabled(Handle_); }

void TWindow::SetEnabled(bool enabled) { EnableWindow(Handle_, enabled); }

std::wstring TWindow::Text() const {
  // One extra character for the terminator; the string is then cut to the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(Handle_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(Handle_, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TWindow::SetText(const std::wstring &text) { SetWindowTextW(Handle_, text.c_str()); }

void TWindow::SetFont(const TFont &font) {
  SendMessageW(Handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Raw()), TRUE);
}

void TWindow::BringToFront() {
  SetWindowPos(Handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWindow::Update() { RedrawWindow(Handle_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

void TWindow::CreateControl(const TWindow &parent, const wchar_t *className, DWORD style, DWORD exStyle,
                            int id, const TBounds &bounds, const std::wstring &text, const char *what) {
  HWND window =
      CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD | WS_VISIBLE, bounds.Left,
                      bounds.Top, bounds.Width, bounds.Height, parent.Raw(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ProgramInstance(), nullptr);
  if (!window)
    throw EOSError(std::string("Cannot create the ") + what, GetLastError());
  Handle_ = window;
  // Property and subclass come after creation, so messages sent during CreateWindowExW reach only
  // the control's own procedure.
  SetPropW(window, kOwnerProperty, this);
  // The reference data carries this object, which ControlProc reads back.
  SetWindowSubclass(window, &ControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  // The control takes the parent's font when the parent reports one; no redraw is asked since it
  // has just been created.
  if (auto font = SendMessageW(parent.Raw(), WM_GETFONT, 0, 0))
    SendMessageW(window, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
}

void TWindow::CreateOwn(HWND parent, const wchar_t *className, DWORD style, DWORD exStyle, int id,
                        const TBounds &bounds, const std::wstring &text, const char *what) {
  // Set before creation so that any Detach, from WM_NCDESTROY onward, skips subclass removal.
  OwnClass_ = true;
  // A top-level window gets no id: for it this argument would be a menu handle.
  HMENU menu = parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr;
  if (!CreateWindowExW(exStyle, className, text.c_str(), style, bounds.Left, bounds.Top, bounds.Width,
                       bounds.Height, parent, menu, ProgramInstance(), this))
    throw EOSError(std::string("Cannot create the ") + what, GetLastError());
}

void TWindow::RegisterOwnClass(const wchar_t *className, UINT style, HBRUSH background, HICON icon,
                               HICON smallIcon) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // An already registered class is kept as it is, so the first caller's background, icons and
  // style hold for every later window of that class.
  if (GetClassInfoExW(ProgramInstance(), className, &windowClass))
    return;
  windowClass.style = style;
  windowClass.lpfnWndProc = &OwnWindowProc;
  windowClass.hInstance = ProgramInstance();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.hIcon = icon;
  windowClass.hIconSm = smallIcon;
  windowClass.lpszClassName = className;
  if (!RegisterClassExW(&windowClass))
    throw EOSError("Cannot register the window class " + Quoted(WideToUtf8(className)), GetLastError());
}

LRESULT TWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return Default(message, wParam, lParam);
}

bool TWindow::InterceptMessage(UINT, WPARAM, LPARAM, LRESULT &) { return false; }
bool TWindow::Command(int) { return false; }
bool TWindow::DrawItem(const DRAWITEMSTRUCT &, const TBackground &) { return false; }
HBRUSH TWindow::Colours(HDC, const TBackground &) { return nullptr; }
bool TWindow::IsDefaultButton() const { return false; }

void TWindow::ReportException(const std::exception &error) {
  // Reports go up to the root window's object, which may override ReportException; when the root
  // has none, or is this window, a message box owned by the root shows the text.
  HWND root = GetAncestor(Handle_, GA_ROOT);
  TWindow *top = FromHandle(root);
  if (top && top != this) {
    top->ReportException(error);
    return;
  }
  const std::wstring text = ExceptionText(error);
  MessageBoxW(root, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

void TWindow::ReportFrom(TWindow &owner, const std::exception &error) noexcept {
  // It runs inside window procedures, so anything the report itself throws is swallowed.
  try {
    owner.ReportException(error);
  } catch (...) {
  }
}

bool TWindow::PassCommand(HWND from, int code) {
  TWindow *control = FromHandle(from);
  return control && control->Command(code);
}

BOOL CALLBACK TWindow::FindDefaultProc(HWND child, LPARAM found) {
  TWindow *owner = FromHandle(child);
  // The first enabled, visible child whose object says it is the default button ends the walk;
  // EnumChildWindows also visits children of panels.
  if (owner && owner->IsDefaultButton() && IsWindowEnabled(child) && IsWindowVisible(child)) {
    *reinterpret_cast<HWND *>(found) = child;
    return FALSE;
  }
  return TRUE;
}

HWND TWindow::FindDefaultButton(HWND window) {
  HWND found = nullptr;
  EnumChildWindows(window, &FindDefaultProc, reinterpret_cast<LPARAM>(&found));
  return found;
}

LRESULT TWindow::ContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, const TBackground &background) {
  switch (message) {
  case WM_ERASEBKGND:
    // Returning 1 tells Windows the background is done.
    FillClient(Handle_, reinterpret_cast<HDC>(wParam), background.Brush);
    return 1;
  case WM_PRINTCLIENT: // themed controls draw their parent's background through it
    FillClient(Handle_, reinterpret_cast<HDC>(wParam), background.Brush);
    return 0;
  case WM_SETFONT:
    // The font is only stored for children to ask for with WM_GETFONT; nothing is redrawn.
    ChildFont_ = reinterpret_cast<HFONT>(wParam);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(ChildFont_);
  case WM_CTLCOLORSTATIC:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
    // Only a child with an object and a non-null brush decides the colours; others get the default
    // handling.
    if (TWindow *child = FromHandle(reinterpret_cast<HWND>(lParam)))
      if (HBRUSH brush = child->Colours(reinterpret_cast<HDC>(wParam), background))
        return reinterpret_cast<LRESULT>(brush);
    break;
  case WM_DRAWITEM: {
    const auto &item = *reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    TWindow *child = FromHandle(item.hwndItem);
    if (child && child->DrawItem(item, background))
      return TRUE;
    break;
  }
  default:
    break;
  }
  return Default(message, wParam, lParam);
}

LRESULT TWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(Handle_, message, wParam, lParam);
}

LRESULT CALLBACK TWindow::OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The create parameter is the object CreateOwn passed; messages before WM_NCCREATE find no
    // property and go to DefWindowProcW.
    auto *created = static_cast<TWindow *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
    created->Handle_ = window;
    SetPropW(window, kOwnerProperty, created);
  }
  TWindow *owner = FromHandle(window);
  if (!owner)
    return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // Detaching clears the property and Handle_, so the destructor later skips DestroyWindow.
    owner->Detach();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Exceptions must not cross the system's frames.
  try {
    return owner->HandleMessage(message, wParam, lParam);
  } catch (const std::exception &error) {
    ReportFrom(*owner, error);
  } catch (...) {
  }
  return 0;
}

LRESULT CALLBACK TWindow::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) {
  auto *owner = reinterpret_cast<TWindow *>(data);
  if (message == WM_NCDESTROY) {
    owner->Detach();
    return DefSubclassProc(window, message, wParam, lParam);
  }
  try {
    LRESULT result = 0;
    // The control's own procedure handles the message unless InterceptMessage claims it; after an
    // exception the message returns 0 without reaching the control.
    if (owner->InterceptMessage(message, wParam, lParam, result))
      return result;
  } catch (const std::exception &error) {
    ReportFrom(*owner, error);
    return 0;
  } catch (...) {
    return 0;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// ---- TPanel ----

TPanel::TPanel(const TWindow &parent, int id, const TBounds &bounds, COLORREF colour) : Brush_(colour) {
  RegisterOwnClass(kPanelClass, 0, nullptr, nullptr, nullptr);
  CreateOwn(parent.Raw(), kPanelClass, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
            WS_EX_CONTROLPARENT, id, bounds, L"", "panel");
  // The panel stores the parent's font as its own child font, so controls made on it inherit the
  // same face.
  SendMessageW(Raw(), WM_SETFONT, static_cast<WPARAM>(SendMessageW(parent.Raw(), WM_GETFONT, 0, 0)), FALSE);
}

LRESULT TPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) // up to the main window, which hands it to the control or its owner
    return SendMessageW(GetParent(Raw()), message, wParam, lParam);
  return ContainerMessage(message, wParam, lParam, {Brush_.Raw(), Brush_.Colour()});
}

// ---- TMainWindow ----

TMainWindow::TMainWindow(const wchar_t *className, int clientWidth, int clientHeight)
    : Font_(TFont::WindowDefault()), ClientWidth_(clientWidth), ClientHeight_(clientHeight) {
  const auto icon = [](int size) {
    return static_cast<HICON>(
        LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(EAPACK_IDI_APP), IMAGE_ICON, size, size, LR_SHARED));
  };
  HICON large = icon(GetSystemMetrics(SM_CXICON));
  // Without the program's large icon the system application icon stands in; the small one may stay
  // null.
  RegisterOwnClass(className, 0, PaletteBrush(Palette().Face),
                   large ? large : LoadIconW(nullptr, IDI_APPLICATION), icon(GetSystemMetrics(SM_CXSMICON)));

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // The client size is given at 96 DPI and scaled first, then grown by the frame and caption: a
  // 500 x 400 client at 150 % becomes 750 x 600 before the frame is added.
  RECT frame{0, 0, Scaled(clientWidth), Scaled(clientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  CreateOwn(nullptr, className, style, 0, 0,
            {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width,
             height},
            L"", "main window");
  // Stored as the child font through ContainerMessage, so controls created later inherit it.
  SendMessageW(Raw(), WM_SETFONT, reinterpret_cast<WPARAM>(Font_.Raw()), FALSE);
  ApplyThemeToFrame(Raw());
}

TMainWindow::~TMainWindow() = default;

TFont TMainWindow::RemakeFont() {
  // The old font is returned rather than destroyed, so its handle stays valid for windows still
  // using it.
  TFont old = std::move(Font_);
  Font_ = TFont::WindowDefault();
  SendMessageW(Raw(), WM_SETFONT, reinterpret_cast<WPARAM>(Font_.Raw()), FALSE);
  return old;
}

void ReplaceFonts(HWND root, const std::vector<std::pair<HFONT, HFONT>> &fonts) {
  struct TWalk {
    const std::vector<std::pair<HFONT, HFONT>> &Fonts;
    static BOOL CALLBACK Visit(HWND window, LPARAM walk) {
      const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
      // Visits every descendant, panels' children included; a window whose font matches a from
      // handle gets the paired to font and is redrawn, first match only; others are left alone.
      for (const auto &[from, to] : reinterpret_cast<TWalk *>(walk)->Fonts)
        if (font == from) {
          SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(to), TRUE);
          break;
        }
      return TRUE;
    }
  } walk{fonts};
  EnumChildWindows(root, &TWalk::Visit, reinterpret_cast<LPARAM>(&walk));
}

void TMainWindow::Show() {
  ShowWindow(Raw(), SW_SHOW);
  UpdateWindow(Raw());
}

void TMainWindow::Close() { PostMessageW(Raw(), WM_CLOSE, 0, 0); }

int TMainWindow::RunMessageLoop() {
  MSG message{};
  for (;;) {
    // 0 means WM_QUIT, whose wParam is the exit code given to PostQuitMessage; -1 is an error.
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0)
      return static_cast<int>(message.wParam);
    if (got < 0)
      throw EOSError("Cannot read the window messages", GetLastError());
    ProcessMessage(message);
  }
}

void TMainWindow::ProcessMessage(MSG &message) {
  // Dialog handling gives Tab, arrow and Enter navigation; a message it takes is not dispatched
  // again.
  if (Raw() && IsDialogMessageW(Raw(), &message))
    return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool TMainWindow::IsOurs(HWND window) const { return window && (window == Raw() || IsChild(Raw(), window)); }

void TMainWindow::PumpIgnoringInput() {
  TInputBlock block(*this);
  MSG message;
  // Drains what is queued now and returns when the queue is empty, without waiting.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam)); // left for the message loop
      return;
    }
    // User input for the program's own windows is dropped; paint, timers and input for other
    // windows still go through.
    if (IsInputMessage(message.message) && IsOurs(message.hwnd))
      continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TMainWindow::ReportException(const std::exception &error) {
  if (OnException_)
    OnException_(error);
  else
    TWindow::ReportException(error);
}

LRESULT TMainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CLOSE:
    // Closes only when input is not blocked and no OnClose_ handler refuses.
    if (!InputBlocked() && (!OnClose_ || OnClose_()))
      DestroyWindow(Raw());
    return 0;
  case WM_SYSCOMMAND:
    // The low four bits of the command are used by the system, hence the mask; closing from the
    // system menu is ignored while input is blocked.
    if ((wParam & 0xFFF0) == SC_CLOSE && InputBlocked())
      return 0;
    break;
  case WM_DESTROY:
    if (OnDestroy_)
      OnDestroy_();
    PostQuitMessage(0);
    return 0;
  case WM_DPICHANGED: {
    SetInterfaceDpi(HIWORD(wParam));
    // The size Windows suggests for the new scale; without one, the window's own at the same place.
    RECT frame{};
    if (const auto *suggested = reinterpret_cast<const RECT *>(lParam)) {
      frame = *suggested;
    } else {
      GetWindowRect(Raw(), &frame);
      // The window's client size at the new scale, grown by the frame, kept at its current
      // top-left corner.
      RECT client{0, 0, Scaled(ClientWidth_), Scaled(ClientHeight_)};
      AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongW(Raw(), GWL_STYLE)), FALSE, 0);
      frame.right = frame.left + client.right - client.left;
      frame.bottom = frame.top + client.bottom - client.top;
    }
    SetWindowPos(Raw(), nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (OnDpiChanged_)
      OnDpiChanged_();
    // Everything, children included, is redrawn with erasing after OnDpiChanged_ has run.
    RedrawWindow(Raw(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
  }
  case DM_GETDEFID:
    // IsDialogMessageW asks for this to know which button Enter presses; DC_HASDEFID marks the id
    // as valid.
    if (HWND button = FindDefaultButton(Raw()))
      return MAKELRESULT(GetDlgCtrlID(button), DC_HASDEFID);
    return 0;
  case WM_COMMAND: {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Only clicks are dropped while input is blocked; other notifications still pass.
    if (InputBlocked() && (code == BN_CLICKED || code == BN_DOUBLECLICKED))
      return 0;
    auto from = reinterpret_cast<HWND>(lParam);
    // The control's own Command gets the notification first; when it does not take it, OnCommand_
    // receives id and code.
    if (PassCommand(from, code))
      return 0;
    if (OnCommand_)
      OnCommand_(id, code);
    return 0;
  }
  default:
    break;
  }
  // Everything else, painting and font included, goes through the container handling on the face
  // colour.
  return ContainerMessage(message, wParam, lParam, {PaletteBrush(Palette().Face), Palette().Face});
}

} // namespace eapack
