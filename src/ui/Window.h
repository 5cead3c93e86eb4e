#pragma once
// The user interface's windows: the owner of one window that every control builds on, the main
// window with its message loop, and panels. Ids are the caller's; they should be unique in the whole
// main window, since commands from controls on panels are passed up to it.
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Win.h"
#include "ui/Gdi.h"

namespace eapack {

// Texts cross into the user interface as UTF-16: std::u16string from the texts layer, std::wstring
// from the platform layer (wchar_t is 16 bits on Windows).
inline std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }
inline std::u16string Utf16(std::wstring_view text) { return {text.begin(), text.end()}; }

// A place and size in the parent's client area: left, top; width x height.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TBounds &) const = default;
};

// The background that a container gives to its children that draw on it.
struct TBackground {
  HBRUSH Brush;
  COLORREF Colour;
};

// Owns one window and destroys it when it goes. Neither copied nor moved: the window knows its owner
// by address. A window destroyed with its parent leaves the owner empty (Raw() null, calls ignored).
class TWindow {
public:
  TWindow(const TWindow &) = delete;
  TWindow &operator=(const TWindow &) = delete;
  virtual ~TWindow();

  HWND Raw() const { return Handle_; }
  int Id() const;
  // In the parent's client area; a top-level window's on the screen.
  TBounds Bounds() const;
  void SetBounds(const TBounds &bounds);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  std::wstring Text() const;
  void SetText(const std::wstring &text);
  // Not owned: the font must outlive the window or be replaced first.
  void SetFont(const TFont &font);
  // Puts the window above its siblings.
  void BringToFront();
  // Paints what is invalid now, without waiting for the message loop.
  void Update();

  // The owner of a window of this user interface; null for any other window.
  static TWindow *FromHandle(HWND window);

protected:
  TWindow() = default;

  // Creates a child window of a system class with the parent's font. Raises naming `what`.
  void CreateControl(const TWindow &parent, const wchar_t *className, DWORD style, DWORD exStyle, int id,
                     const TBounds &bounds, const std::wstring &text, const char *what);
  // Creates a window of a class of ours (registered with RegisterOwnClass); its messages go to
  // HandleMessage. Raises naming `what`.
  void CreateOwn(HWND parent, const wchar_t *className, DWORD style, DWORD exStyle, int id,
                 const TBounds &bounds, const std::wstring &text, const char *what);
  static void RegisterOwnClass(const wchar_t *className, UINT style, HBRUSH background, HICON icon,
                               HICON smallIcon);

  // Messages of a window of our own class.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Messages of a control of a system class, before the class sees them; true when handled.
  virtual bool InterceptMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT &result);
  // Notifications that the parent passes back to the control that sent them.
  virtual bool Command(int code);
  virtual bool DrawItem(const DRAWITEMSTRUCT &item, const TBackground &background);
  // The brush for WM_CTLCOLOR*, after setting the colours on `dc`; null for the system's.
  virtual HBRUSH Colours(HDC dc, const TBackground &background);
  // An exception that a handler of this window's messages raised: by default the main window
  // reports it.
  virtual void ReportException(const std::exception &error);
  // Enter presses the default button of the main window.
  virtual bool IsDefaultButton() const;

  // Hands a WM_COMMAND notification back to the control of ours that sent it; true when it acted.
  static bool PassCommand(HWND from, int code);
  // The enabled, visible default button among the descendants of `window`, or null.
  static HWND FindDefaultButton(HWND window);

  // What containers (the main window, panels) do alike: paint their background, give their children
  // that background and their font, and hand owner-drawing back to the child.
  LRESULT ContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, const TBackground &background);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

private:
  static LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR);
  static BOOL CALLBACK FindDefaultProc(HWND child, LPARAM found);
  static void ReportFrom(TWindow &owner, const std::exception &error) noexcept;
  void Detach();

  HWND Handle_ = nullptr;
  bool OwnClass_ = false;
  HFONT ChildFont_ = nullptr; // containers: what their children are given
};

// A child window of a solid colour that holds controls. It can be shown, hidden and brought to the
// front like any window.
class TPanel : public TWindow {
public:
  TPanel(const TWindow &parent, int id, const TBounds &bounds, COLORREF colour);
  COLORREF Colour() const { return Brush_.Colour(); }

protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  TSolidBrush Brush_;
};

// The program's one top-level window: a fixed client size, a single fixed border with only the close
// box, centred on the screen, a default font for everything in it. Destroying it ends the message loop.
class TMainWindow : public TWindow {
public:
  // Created hidden; the class is registered on first use.
  TMainWindow(const wchar_t *className, int clientWidth, int clientHeight);
  ~TMainWindow() override;

  // Asked when the user or Close() closes the window; false keeps it open. Without one it closes.
  void SetOnClose(std::function<bool()> handler) { OnClose_ = std::move(handler); }
  // The window is being destroyed; its children still exist.
  void SetOnDestroy(std::function<void()> handler) { OnDestroy_ = std::move(handler); }
  // WM_COMMAND from any control in the window that did not handle it itself (buttons with an OnClick).
  void SetOnCommand(std::function<void(int id, int code)> handler) { OnCommand_ = std::move(handler); }
  // Exceptions raised while a message was handled; without a handler they are shown in an error box.
  void SetOnException(std::function<void(const std::exception &)> handler) {
    OnException_ = std::move(handler);
  }

  const TFont &Font() const { return Font_; }
  // Makes the window's default font anew at the interface's scale; returns the one it had, which
  // must outlive the controls that still use it.
  TFont RemakeFont();
  // After WM_DPICHANGED: the interface's scale is the new one and the window has its new size.
  void SetOnDpiChanged(std::function<void()> handler) { OnDpiChanged_ = std::move(handler); }
  void Show();
  // Closes the window once the current message has been handled.
  void Close();

  // Runs until the window is destroyed; returns the exit code of the quit message. Raises when the
  // system cannot deliver messages.
  int RunMessageLoop();
  // One message as the loop handles it: keyboard navigation first (Tab, Enter for the default
  // button), then translation and dispatch.
  void ProcessMessage(MSG &message);

  // For a long run on this thread: while a block lives the window ignores its close box and WM_CLOSE,
  // and clicks of its buttons are not acted upon.
  class TInputBlock {
  public:
    explicit TInputBlock(TMainWindow &window) : Window_(window) { ++Window_.InputBlocks_; }
    TInputBlock(const TInputBlock &) = delete;
    TInputBlock &operator=(const TInputBlock &) = delete;
    ~TInputBlock() { --Window_.InputBlocks_; }

  private:
    TMainWindow &Window_;
  };
  bool InputBlocked() const { return InputBlocks_ > 0; }
  // Serves what is pending for this thread (painting, timers, system messages) and returns; keyboard
  // and mouse input to this window and its controls is dropped, and input stays blocked meanwhile.
  // A quit message is left for the message loop.
  void PumpIgnoringInput();

protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ReportException(const std::exception &error) override;

private:
  bool IsOurs(HWND window) const;

  TFont Font_;
  int ClientWidth_; // at 96 DPI
  int ClientHeight_;
  int InputBlocks_ = 0;
  std::function<bool()> OnClose_;
  std::function<void()> OnDestroy_;
  std::function<void(int, int)> OnCommand_;
  std::function<void(const std::exception &)> OnException_;
  std::function<void()> OnDpiChanged_;
};

// Gives every descendant of `root` whose font is one of the pairs' first the pair's second.
void ReplaceFonts(HWND root, const std::vector<std::pair<HFONT, HFONT>> &fonts);

} // namespace eapack
