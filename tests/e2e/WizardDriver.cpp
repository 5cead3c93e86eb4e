/*
 * Runs the installer on the test desktop, waits for its wizard window, and then works its controls
 * from outside the program by sending messages with a time limit. Click sends BM_CLICK with a
 * callback tagged by a running number; the callback fills a set shared by all drivers, and
 * WaitUntil keeps checking that set while PumpFor dispatches this thread's messages, which is how
 * callbacks and the test's own windows get served. Messages whose pointers the system does not
 * carry to the other process (list view, tree view, folder browser) use a TRemoteMemory block: the
 * struct and its text buffer are written into the program's memory, sent by address and read back.
 * Screenshots copy the window's rectangle from the screen into a 32-bit DIB and write it as a PNG.
 * InstallPageByPage chains Click, Showing and Screenshot through the eight pages.
 */
#include "e2e/WizardDriver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <set>
#include <stdexcept>
#include <utility>

#include "e2e/E2eSupport.h"
#include "e2e/Png.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "wizard/WizardIds.h"

namespace eapack::e2e {

namespace {

using namespace std::chrono_literals;

// Long enough for a whole install run inside one click on a loaded machine.
constexpr auto kHandleTimeout = 60s;
// Limit for each message sent through Send; a program that stays busy longer makes the test fail
// instead of blocking it.
constexpr UINT kSendTimeoutMs = 20000;

[[noreturn]] void Fail(const std::string &what) { throw std::runtime_error(what); }

std::string Utf8(const std::wstring &text) { return WideToUtf8(text); }

// The buffer starts zeroed, so a failed GetClassNameW yields an empty name that matches no class.
std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

DWORD ProcessOf(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return processId;
}

// The failure check is on SendMessageTimeoutW itself, not on the result, so a control that answers
// 0 is still a success.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result))
    Fail("The program did not answer message " + std::to_string(message) + " in time");
  return static_cast<LRESULT>(result);
}

struct TFindTopLevel {
  DWORD ProcessId;
  std::wstring ClassName;
  HWND Found = nullptr;
};

// The first visible window of the process with that class wins, and returning FALSE ends the
// enumeration; hidden windows of the same class are passed over.
BOOL CALLBACK FindTopLevelProc(HWND window, LPARAM param) {
  auto &find = *reinterpret_cast<TFindTopLevel *>(param);
  if (ProcessOf(window) == find.ProcessId && IsWindowVisible(window) && ClassOf(window) == find.ClassName) {
    find.Found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindTopLevel(DWORD processId, const std::wstring &className) {
  TFindTopLevel find{processId, className};
  EnumWindows(&FindTopLevelProc, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

struct TFindChild {
  int Id;
  HWND Found = nullptr;
};

// EnumChildWindows visits every descendant, not only direct children, so controls on page panels
// are found; if two share an id, the first one visited is returned.
BOOL CALLBACK FindChildProc(HWND window, LPARAM param) {
  auto &find = *reinterpret_cast<TFindChild *>(param);
  if (GetDlgCtrlID(window) == find.Id) {
    find.Found = window;
    return FALSE;
  }
  return TRUE;
}

struct TFindClass {
  const wchar_t *ClassName;
  HWND Found = nullptr;
};

BOOL CALLBACK FindClassProc(HWND window, LPARAM param) {
  auto &find = *reinterpret_cast<TFindClass *>(param);
  if (ClassOf(window) == find.ClassName) {
    find.Found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindDescendantOfClass(HWND window, const wchar_t *className) {
  TFindClass find{className};
  EnumChildWindows(window, &FindClassProc, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// Memory in the program's address space, for the messages of common controls whose pointers the
// system does not carry across processes.
class TRemoteMemory {
public:
  // The block is committed read-write in the target process and released in the destructor;
  // copying is deleted so only one object frees it.
  TRemoteMemory(HANDLE process, std::size_t size) : Process_(process), Size_(size) {
    Address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!Address_)
      Fail("Cannot allocate memory in the program: " + SystemErrorMessage(GetLastError()));
  }
  TRemoteMemory(const TRemoteMemory &) = delete;
  TRemoteMemory &operator=(const TRemoteMemory &) = delete;
  ~TRemoteMemory() { VirtualFreeEx(Process_, Address_, 0, MEM_RELEASE); }

  // These are addresses in the program's memory: they may only travel in messages or be used with
  // Write and Read, never be dereferenced here.
  LPARAM Param(std::size_t offset = 0) const { return reinterpret_cast<LPARAM>(At(offset)); }
  void *At(std::size_t offset) const { return static_cast<char *>(Address_) + offset; }
  // The range is checked against the requested size: for example, 8 bytes at offset 4 of a 10-byte
  // block fail, as does a partial copy.
  void Write(std::size_t offset, const void *data, std::size_t size) {
    SIZE_T done = 0;
    if (offset + size > Size_ || !WriteProcessMemory(Process_, At(offset), data, size, &done) || done != size)
      Fail("Cannot write the program's memory");
  }
  void Read(std::size_t offset, void *data, std::size_t size) const {
    SIZE_T done = 0;
    if (offset + size > Size_ || !ReadProcessMemory(Process_, At(offset), data, size, &done) || done != size)
      Fail("Cannot read the program's memory");
  }

private:
  HANDLE Process_;
  std::size_t Size_;
  void *Address_;
};

// The clicks whose handling has ended, by number. A number rather than a pointer to the waiting
// frame: the answer to a click given up on may still come later.
std::set<ULONG_PTR> &HandledClicks() {
  // Shared by every driver and every test in the process, and never cleared.
  static std::set<ULONG_PTR> handled;
  return handled;
}

// Windows calls this only while this thread retrieves messages, which is why Click waits through
// WaitUntil and its pumping.
void CALLBACK ClickHandled(HWND, UINT, ULONG_PTR click, LRESULT) { HandledClicks().insert(click); }

} // namespace

// Empties the queue, then sleeps until new input arrives or the time runs out, and repeats; even a
// zero time dispatches what is already queued once.
void PumpFor(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return;
    // With no handles this waits only for messages; QS_ALLINPUT also wakes for sent messages, so
    // callbacks arrive without delay.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
  }
}

// At the deadline the condition is checked once more, so a state reached during the last 20 ms
// pump still counts; the condition may run many times, so side effects in it repeat.
bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end)
      return condition();
    PumpFor(20ms);
  }
  return true;
}

// ---- TWizardDriver ----

TWizardDriver::TWizardDriver(const std::string &exePath, const std::string &arguments) {
  std::optional<TStartedProcess> started = StartOnTestDesktop(exePath, arguments);
  if (!started)
    Fail("Cannot start " + exePath + ": " + SystemErrorMessage(GetLastError()));
  Process_ = std::move(started->Process);
  ProcessId_ = started->Id;
  HWND dialog = nullptr;
  // The result is ignored: the three ways out (window, dialog, process ended) are told apart by
  // Window_ and dialog afterwards.
  WaitUntil(
      [&] {
        Window_ = FindTopLevel(ProcessId_, kWizardWindowClass);
        dialog = Window_ ? nullptr : FindDialog(); // a box instead of the wizard: it cannot start
        return Window_ || dialog || WaitForSingleObject(Process(), 0) == WAIT_OBJECT_0;
      },
      30s);
  if (Window_)
    return;
  // No destructor runs for a driver that is not made: the program goes here.
  std::string shown;
  if (dialog) {
    shown = Utf8(Text(dialog));
    // The static text of a message box carries id 0xFFFF; its text is added to the failure
    // message.
    if (HWND text = GetDlgItem(dialog, 0xFFFF))
      shown += ": " + Utf8(Text(text));
  }
  TerminateProcess(Process(), 99);
  Fail("The wizard window of " + exePath + " did not appear" + (shown.empty() ? "" : "; it showed " + shown));
}

TWizardDriver::~TWizardDriver() {
  // Waits up to 10 s after killing, so the process has gone before the test goes on.
  if (Process_ && WaitForSingleObject(Process(), 0) != WAIT_OBJECT_0) {
    TerminateProcess(Process(), 99);
    WaitForSingleObject(Process(), 10000);
  }
}

// Nothing is cached: every call searches the window's descendants again and raises when the id is
// missing.
HWND TWizardDriver::Control(int id) const {
  TFindChild find{id};
  EnumChildWindows(Window_, &FindChildProc, reinterpret_cast<LPARAM>(&find));
  if (!find.Found)
    Fail("The wizard has no control with id " + std::to_string(id));
  return find.Found;
}

void TWizardDriver::Click(int id) {
  HWND control = Control(id);
  // The callback comes when the program has handled the click; a dialog it opens meanwhile would
  // hold the click forever, so it is looked for while waiting.
  static ULONG_PTR lastClick = 0;
  // The numbers are unique within the process, so a late answer to a click that was given up on
  // marks only its own number and never a later click.
  const ULONG_PTR click = ++lastClick;
  if (!SendMessageCallbackW(control, BM_CLICK, 0, 0, &ClickHandled, click))
    Fail("Cannot click control " + std::to_string(id));
  const auto handled = [click] { return HandledClicks().count(click) > 0; };
  HWND dialog = nullptr;
  bool ended = false;
  WaitUntil(
      [&] {
        ended = WaitForSingleObject(Process(), 0) == WAIT_OBJECT_0;
        // The assignment keeps the dialog found, so the failure below can read and close it.
        return handled() || ended || (dialog = FindDialog()) != nullptr;
      },
      kHandleTimeout);
  if (ended && !handled())
    PumpFor(200ms); // a click that closed the wizard: its answer may still be on its way
  // Being handled comes first: a click that was answered even though a dialog was open still
  // passes.
  if (handled())
    return;
  if (dialog) {
    // The box is answered with OK before raising, so the program is not left blocked behind it.
    const TDialogText shown = AnswerMessageBox();
    Fail("The click on control " + std::to_string(id) + " opened a dialog: " + Utf8(shown.Caption) + ": " +
         Utf8(shown.Text));
  }
  Fail("The click on control " + std::to_string(id) +
       (ended ? " ended the wizard" : " was not handled in time"));
}

void TWizardDriver::PostClick(int id) {
  // Returns as soon as the click is queued; a check that follows needs Sync, WaitForDialog or a
  // wait of its own.
  if (!PostMessageW(Control(id), BM_CLICK, 0, 0))
    Fail("Cannot click control " + std::to_string(id));
}

// An empty message through Send: it returns once the wizard's thread has answered it, or raises
// after the 20 s limit.
void TWizardDriver::Sync() { Send(Window_, WM_NULL, 0, 0); }

void TWizardDriver::ToggleListItem(int id, int index) {
  HWND list = Control(id);
  const auto state = [&] {
    return Send(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK);
  };
  // The state image before the key is kept so that a tick that did not change can be detected
  // afterwards.
  const LRESULT before = state();
  // The item focused, then the space bar, as a user ticks an item from the keyboard: clicks at the
  // tick box are taken for a double click now and then when they come quickly after another.
  TRemoteMemory memory(Process(), sizeof(LVITEMW));
  LVITEMW item{};
  item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
  item.state = LVIS_FOCUSED | LVIS_SELECTED;
  memory.Write(0, &item, sizeof item);
  if (!Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), memory.Param()))
    Fail("The list has no item " + std::to_string(index));
  // These lParam values follow the WM_KEYDOWN and WM_KEYUP layout: a repeat count of 1 in the low
  // word, and on key up the top two bits, meaning the key was down and is now released.
  PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0x00390001);
  PostMessageW(list, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
  // Gives the list's thread a turn before its state is read again.
  Sync();
  if (state() == before)
    Fail("The tick of item " + std::to_string(index) + " did not change");
}

// WM_GETTEXT is carried across processes by the system, so a local buffer works here, unlike the
// common-control messages. For example, a length of 6 gives a buffer of 7, 6 characters are
// copied, and the string is cut back to 6.
std::wstring TWizardDriver::Text(HWND window) {
  const auto length = static_cast<std::size_t>(Send(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  const auto got = static_cast<std::size_t>(
      Send(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
  text.resize(got < text.size() ? got : 0);
  return text;
}

// Splits on CRLF only: "a\r\nb" gives {"a", "b"}, "a\r\n" gives {"a", ""}, and empty text gives no
// lines at all.
std::vector<std::wstring> TWizardDriver::Lines(int id) const {
  const std::wstring text = Text(id);
  std::vector<std::wstring> lines;
  if (text.empty())
    return lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

bool TWizardDriver::Enabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }

bool TWizardDriver::Showing(int id) const { return IsWindowVisible(Control(id)) != FALSE; }

bool TWizardDriver::Checked(int id) const { return Send(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::vector<TListItem> TWizardDriver::ListItems(int id) const {
  HWND list = Control(id);
  const auto count = static_cast<int>(Send(list, LVM_GETITEMCOUNT, 0, 0));
  constexpr std::size_t kTextChars = 1024;
  // One block holds the LVITEMW followed by a 1024-character buffer that pszText points into;
  // longer item texts are cut by the list view.
  TRemoteMemory memory(Process(), sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
  std::vector<TListItem> items;
  for (int i = 0; i < count; ++i) {
    LVITEMW item{};
    item.iSubItem = 0;
    item.cchTextMax = static_cast<int>(kTextChars);
    item.pszText = static_cast<wchar_t *>(memory.At(sizeof(LVITEMW)));
    memory.Write(0, &item, sizeof item);
    const auto length =
        static_cast<std::size_t>(Send(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), memory.Param()));
    std::wstring text(length, L'\0');
    memory.Read(sizeof(LVITEMW), text.data(), length * sizeof(wchar_t));
    const auto state =
        static_cast<UINT>(Send(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK));
    // With list-view check boxes, state image 2 means ticked, so any other image counts as
    // unticked.
    items.push_back({text, (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2)});
  }
  return items;
}

std::vector<std::wstring> TWizardDriver::ComboItems(int id) const {
  HWND combo = Control(id);
  const auto count = static_cast<int>(Send(combo, CB_GETCOUNT, 0, 0));
  std::vector<std::wstring> items;
  for (int i = 0; i < count; ++i) {
    const auto length = static_cast<std::size_t>(Send(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
    // One extra character for the terminator CB_GETLBTEXT writes; it is cut off again by the
    // resize.
    std::wstring text(length + 1, L'\0');
    Send(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    items.push_back(text);
  }
  return items;
}

int TWizardDriver::ComboIndex(int id) const {
  // CB_ERR (-1) when nothing is selected.
  return static_cast<int>(Send(Control(id), CB_GETCURSEL, 0, 0));
}

int TWizardDriver::ProgressPosition(int id) const {
  return static_cast<int>(Send(Control(id), PBM_GETPOS, 0, 0));
}

TRect TWizardDriver::Bounds(int id) const {
  HWND control = Control(id);
  RECT rect{};
  GetWindowRect(control, &rect);
  // Both corners are mapped from screen coordinates into the parent's client area, so a control on
  // a panel is measured from that panel.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT *>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

TRect TWizardDriver::ClientRect() const {
  RECT rect{};
  GetClientRect(Window_, &rect);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

int TWizardDriver::ParentId(int id) const {
  HWND parent = GetParent(Control(id));
  // 0 for a control placed directly on the wizard window, otherwise the parent's own control id.
  return parent == Window_ ? 0 : GetDlgCtrlID(parent);
}

// "#32770" is the system dialog class shared by message boxes and folder browsers, so this returns
// whichever visible one is found first.
HWND TWizardDriver::FindDialog() const { return FindTopLevel(ProcessId_, L"#32770"); }

HWND TWizardDriver::WaitForDialog(std::chrono::milliseconds timeout) const {
  HWND dialog = nullptr;
  if (!WaitUntil([&] { return (dialog = FindDialog()) != nullptr; }, timeout))
    Fail("No dialog of the wizard appeared");
  return dialog;
}

TDialogText TWizardDriver::AnswerMessageBox(std::chrono::milliseconds timeout) {
  HWND dialog = WaitForDialog(timeout);
  TDialogText shown;
  shown.Caption = Text(dialog);
  if (HWND text = GetDlgItem(dialog, 0xFFFF)) // a message box's text
    shown.Text = Text(text);
  // Without an OK button the dialog gets IDOK as a command; either way it is posted, and the box
  // is then waited on until it closes.
  if (HWND ok = GetDlgItem(dialog, IDOK))
    PostMessageW(ok, BM_CLICK, 0, 0);
  else
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  if (!WaitUntil([&] { return !IsWindow(dialog); }, 20s))
    Fail("The message box did not close");
  return shown;
}

std::vector<std::wstring> TWizardDriver::ControlTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  // Direct children only, in sibling order; grandchildren are not visited.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    texts.push_back(Text(child));
  return texts;
}

std::wstring TWizardDriver::FolderBrowserSelection(HWND dialog) const {
  HWND tree = FindDescendantOfClass(dialog, WC_TREEVIEWW);
  if (!tree)
    Fail("The dialog has no folder tree");
  // The handle of the selected item is only passed back to the program, never used here; no
  // selection gives an empty string.
  const auto selected = Send(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  if (!selected)
    return {};
  constexpr std::size_t kTextChars = MAX_PATH;
  TRemoteMemory memory(Process(), sizeof(TVITEMW) + kTextChars * sizeof(wchar_t));
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = reinterpret_cast<HTREEITEM>(selected);
  item.pszText = static_cast<wchar_t *>(memory.At(sizeof(TVITEMW)));
  item.cchTextMax = static_cast<int>(kTextChars);
  memory.Write(0, &item, sizeof item);
  if (!Send(tree, TVM_GETITEMW, 0, memory.Param()))
    Fail("Cannot read the folder tree's selection");
  std::wstring text(kTextChars, L'\0');
  // The whole buffer is read back and cut at the first terminator.
  memory.Read(sizeof(TVITEMW), text.data(), kTextChars * sizeof(wchar_t));
  text.resize(text.find(L'\0'));
  return text;
}

void TWizardDriver::ChooseFolder(const std::wstring &folder, std::chrono::milliseconds timeout) {
  HWND dialog = nullptr;
  const bool open = WaitUntil(
      [&] {
        dialog = FindDialog();
        // The dialog alone is not enough: its folder tree must exist before the selection is sent.
        return dialog && FindDescendantOfClass(dialog, WC_TREEVIEWW);
      },
      timeout);
  if (!open)
    Fail("No folder browser appeared");
  // The path travels as a pointer, so it goes into the program's memory first.
  const std::size_t size = (folder.size() + 1) * sizeof(wchar_t);
  TRemoteMemory memory(Process(), size);
  memory.Write(0, folder.c_str(), size);
  // With wParam TRUE, BFFM_SETSELECTIONW takes lParam as a path string rather than an item list.
  Send(dialog, BFFM_SETSELECTIONW, TRUE, memory.Param());
  HWND ok = GetDlgItem(dialog, IDOK);
  if (!ok)
    Fail("The folder browser has no OK button");
  PostMessageW(ok, BM_CLICK, 0, 0);
  if (!WaitUntil([&] { return !IsWindow(dialog); }, 20s))
    Fail("The folder browser did not close");
}

void TWizardDriver::Screenshot(const std::string &path) { Screenshot(Window_, path); }

void TWizardDriver::Screenshot(HWND window, const std::string &path) {
  // A dialog that has just opened paints (and fills its folder tree) on its first idle turns.
  Send(window, WM_NULL, 0, 0);
  PumpFor(300ms);
  Send(window, WM_NULL, 0, 0);
  // From the screen, as the user sees it: the frame that Wine draws and any box on top included.
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memoryDc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // 32 bits per pixel with BI_RGB keeps each pixel as four bytes in B, G, R, padding order, which
  // the loop below reorders.
  info.bmiHeader.biHeight = -height; // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memoryDc, bitmap);
  const bool copied = bits && BitBlt(memoryDc, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // Finishes any batched GDI work before the DIB bits are read directly.
  GdiFlush();
  TRgbImage image{width, height, {}};
  if (copied) {
    // For example, a window of 500 x 400 gives 200000 pixels and 600000 RGB bytes.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image.Pixels.resize(pixels * 3);
    const auto *source = static_cast<const std::uint8_t *>(bits);
    for (std::size_t i = 0; i < pixels; ++i) { // BGRA to RGB
      image.Pixels[i * 3] = source[i * 4 + 2];
      image.Pixels[i * 3 + 1] = source[i * 4 + 1];
      image.Pixels[i * 3 + 2] = source[i * 4];
    }
  }
  // The GDI objects are released before a possible throw, so a failed capture leaks none of them.
  SelectObject(memoryDc, old);
  DeleteObject(bitmap);
  DeleteDC(memoryDc);
  ReleaseDC(nullptr, screen);
  if (!copied)
    Fail("Cannot capture the screen for " + path);
  const std::vector<std::uint8_t> png = EncodePng(image);
  // The folder is created first; an existing file at the path is overwritten.
  ForceDirectories(ExtractFileDir(path));
  TWinFile file(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
  file.WriteBuffer(png.data(), static_cast<std::int64_t>(png.size()));
}

std::optional<DWORD> TWizardDriver::WaitForExit(std::chrono::milliseconds timeout) {
  if (!WaitUntil([&] { return WaitForSingleObject(Process(), 0) == WAIT_OBJECT_0; }, timeout))
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(Process(), &code);
  return code;
}

void InstallPageByPage(TWizardDriver &wizard, const std::string &prefix,
                       const std::function<void(int shown)> &atPage) {
  // Each pair names a control that only that page shows, and the name its screenshot gets.
  const std::pair<int, const char *> pages[] = {
      {kIdWelcomeHeading, "1-welcome"}, {kIdInfoText, "2-information"}, {kIdLicenseText, "3-licence"},
      {kIdTerminalList, "4-folders"},   {kIdReadySummary, "5-ready"},   {kIdProgressLog, "6-progress"},
      {kIdNewsText, "7-news"},          {kIdFinishHeading, "8-finish"}};
  for (const auto &[shown, name] : pages) {
    // Next is clicked for every page but the first, which is already showing.
    if (shown != kIdWelcomeHeading)
      wizard.Click(kIdNextButton);
    if (!wizard.Showing(shown))
      Fail(std::string("The page ") + name + " did not come");
    if (shown == kIdLicenseText)
      wizard.Click(kIdAcceptRadio);
    wizard.Screenshot(ShotPath(prefix + name));
    if (atPage)
      atPage(shown);
  }
  // Clicks the run-terminal check box once, then Cancel on the finish page.
  wizard.Click(kIdRunTerminalCheck);
  wizard.Click(kIdCancelButton);
  // An empty optional also compares unequal to 0, so a wizard that does not end in 30 s fails with
  // the same message.
  if (wizard.WaitForExit(std::chrono::seconds(30)) != 0)
    Fail("The wizard did not end with exit code 0");
}

} // namespace eapack::e2e
