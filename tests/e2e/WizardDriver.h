#pragma once
// Drives the installer program through its windows from another process, as a user would: starts
// it, finds its controls by id, clicks, reads texts, lists and states, answers its message boxes and
// folder browser, and takes screenshots. Every wait has a timeout; a failure raises std::runtime_error
// (gtest reports it as the test's failure), and the process is killed when its driver goes.
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack::e2e {

// A place and size in the parent's client area.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TRect &) const = default;
};

struct TListItem {
  std::wstring Text;
  bool Checked = false;
  bool operator==(const TListItem &) const = default;
};

// For the messages of failed checks.
inline void PrintTo(const TRect &rect, std::ostream *out) {
  *out << rect.Left << ", " << rect.Top << "; " << rect.Width << " x " << rect.Height;
}
inline void PrintTo(const TListItem &item, std::ostream *out) {
  *out << (item.Checked ? "[x] " : "[ ] ") << WideToUtf8(item.Text);
}

// A message box or other dialog of the program: its caption and, for a message box, its text.
struct TDialogText {
  std::wstring Caption;
  std::wstring Text;
};

// Serves this thread's messages while waiting, so that windows of the test's own (a stand-in
// terminal window) answer the program's broadcasts.
void PumpFor(std::chrono::milliseconds time);
// Checks `condition` until it holds or `timeout` has passed; true when it held.
bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

class TWizardDriver {
public:
  // Starts the program (`exePath` ANSI, as the package paths are) and waits for its wizard window.
  explicit TWizardDriver(const std::string &exePath, const std::string &arguments = {});
  // Kills the program if it still runs: a failed test leaves nothing running.
  ~TWizardDriver();
  TWizardDriver(const TWizardDriver &) = delete;
  TWizardDriver &operator=(const TWizardDriver &) = delete;

  HWND Window() const { return Window_; }
  HANDLE Process() const { return Process_.Raw(); }
  // The control of this id among all descendants of the window.
  HWND Control(int id) const;

  // Clicks and waits until the program has handled the click. Raises when a message box opened
  // (its text in the message) or the click is not handled in time.
  void Click(int id);
  // Clicks without waiting, for a click that opens a modal window.
  void PostClick(int id);
  // Waits until the program has handled everything sent and posted to it so far.
  void Sync();
  // Ticks or unticks a check-list item as a user does from the keyboard (the item focused, then
  // the space bar); raises when its tick does not change.
  void ToggleListItem(int id, int index);

  std::wstring Caption() const { return Text(Window_); }
  std::wstring Text(int id) const { return Text(Control(id)); }
  std::vector<std::wstring> Lines(int id) const;
  bool Enabled(int id) const;
  // Shown, with every ancestor shown: on the page in front.
  bool Showing(int id) const;
  bool Checked(int id) const;
  std::vector<TListItem> ListItems(int id) const;
  std::vector<std::wstring> ComboItems(int id) const;
  int ComboIndex(int id) const;
  int ProgressPosition(int id) const;
  TRect Bounds(int id) const;
  TRect ClientRect() const;
  // The id of the control's parent, 0 for the main window.
  int ParentId(int id) const;

  // The open dialog of the program (message box or folder browser), if any.
  HWND FindDialog() const;
  // Waits for a dialog of the program to open.
  HWND WaitForDialog(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // The program's message box, answered with OK: waits for it, reads it, presses OK and waits for
  // it to go.
  TDialogText AnswerMessageBox(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The texts of a dialog's controls, in window order.
  static std::vector<std::wstring> ControlTexts(HWND dialog);
  // The item selected in the tree of the open folder browser.
  std::wstring FolderBrowserSelection(HWND dialog) const;
  // In the open folder browser: selects `folder` and presses OK.
  void ChooseFolder(const std::wstring &folder, std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Writes a PNG of the wizard window (frame included, with what lies on top of it) to `path`.
  void Screenshot(const std::string &path);
  // The same of any window on the screen.
  static void Screenshot(HWND window, const std::string &path);

  // Waits for the program to end; its exit code, or nothing when it did not end in time.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout);

  static std::wstring Text(HWND window);

private:
  TKernelHandle Process_;
  DWORD ProcessId_ = 0;
  HWND Window_ = nullptr;
};

// From the welcome page through an installation to the finish page, as a user clicks Next (the
// licence accepted): each page shot as `prefix` + "1-welcome" ... "8-finish" (ShotPath), then handed
// to `atPage` with the id of a control that only that page shows; at the end the wizard is finished
// without starting a terminal. Raises when a page does not come.
void InstallPageByPage(TWizardDriver &wizard, const std::string &prefix,
                       const std::function<void(int shown)> &atPage = {});

} // namespace eapack::e2e
