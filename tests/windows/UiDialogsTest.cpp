#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PlatformTestSupport.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "ui/Dialogs.h"

#include <commctrl.h> // after the Windows headers it needs

namespace eapack {
namespace {

// What the timer saw of the open folder browser, and which of its buttons it pressed.
struct TBrowserVisit {
  int PressButton = IDOK;
  HWND Owner = nullptr;
  std::wstring Instruction;
  std::wstring Selection; // the name the tree's selection must show before a button is pressed
  bool Found = false;
  bool OwnerDisabled = false;
  bool CriticalErrorsOff = false;
  bool InstructionShown = false;
  bool SelectionMissed = false; // Wine's tree never reached the initial folder: cancelled, to try again
  int TicksShown = 0;
};
TBrowserVisit *Visit = nullptr;

BOOL CALLBACK FindInstruction(HWND child, LPARAM) {
  wchar_t text[256] = {};
  GetWindowTextW(child, text, 256);
  if (Visit->Instruction == text)
    Visit->InstructionShown = true;
  return TRUE;
}

BOOL CALLBACK FindBrowser(HWND window, LPARAM found) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (IsWindowVisible(window) && std::wstring(className) == L"#32770") {
    *reinterpret_cast<HWND *>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The text of the item selected in the dialog's folder tree.
std::wstring SelectedFolderName(HWND dialog) {
  HWND tree = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  wchar_t text[MAX_PATH] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = MAX_PATH;
  if (!tree || !item || !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data)))
    return {};
  return text;
}

// Runs inside the browser's modal loop: looks at the dialog, then presses a button.
VOID CALLBACK DriveBrowser(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindBrowser, reinterpret_cast<LPARAM>(&dialog));
  // Not open yet, or still setting itself up (its initial selection comes in with its first
  // messages): acted upon only once it has been on show for a few ticks.
  if (!dialog || !IsWindowVisible(dialog) || ++Visit->TicksShown < 4)
    return;
  // Under load the tree may take a while to reach the initial folder; 10 s at most.
  if (SelectedFolderName(dialog) != Visit->Selection && Visit->TicksShown < 200)
    return;
  KillTimer(nullptr, timer);
  Visit->Found = true;
  Visit->SelectionMissed = SelectedFolderName(dialog) != Visit->Selection;
  Visit->OwnerDisabled = !IsWindowEnabled(Visit->Owner);
  Visit->CriticalErrorsOff = (GetErrorMode() & SEM_FAILCRITICALERRORS) != 0;
  EnumChildWindows(dialog, &FindInstruction, 0);
  HWND button = GetDlgItem(dialog, Visit->SelectionMissed ? IDCANCEL : Visit->PressButton);
  if (!IsWindowEnabled(button))
    button = GetDlgItem(dialog, IDCANCEL);
  SendMessageW(button, BM_CLICK, 0, 0);
}

std::optional<std::wstring> Browse(TBrowserVisit &visit, const std::wstring &initialFolder) {
  static TMainWindow owner(L"EapackUiTestOwner", 200,
                           100); // hidden, and never destroyed: see UiTestSupport.h
  visit.Owner = owner.Raw();
  visit.Instruction = L"Select MetaTrader Folder";
  Visit = &visit;
  SetTimer(nullptr, 0, 50, &DriveBrowser);
  return BrowseForFolder(owner, visit.Instruction, initialFolder);
}

TEST(UiFolderBrowser, ReturnsTheSelectedInitialFolderOnOkAndNothingOnCancel) {
  test::TTempFolder folder;
  const std::wstring path = Utf8ToWide(folder.Path());
  const UINT errorModeBefore = GetErrorMode();

  // Under load Wine's tree now and then never reaches the initial folder (it stays on the desktop
  // while a drive answers slowly): such a visit is cancelled and made again.
  TBrowserVisit chosen;
  std::optional<std::wstring> result;
  for (int attempt = 0; attempt < 3; ++attempt) {
    chosen = TBrowserVisit{};
    chosen.Selection = path.substr(path.find_last_of(L'\\') + 1);
    result = Browse(chosen, path);
    if (!chosen.SelectionMissed)
      break;
  }
  EXPECT_EQ(result, path);
  EXPECT_TRUE(chosen.Found);
  EXPECT_TRUE(chosen.OwnerDisabled);
  EXPECT_TRUE(chosen.CriticalErrorsOff);
  EXPECT_TRUE(chosen.InstructionShown);
  EXPECT_EQ(GetErrorMode(), errorModeBefore);

  TBrowserVisit cancelled;
  cancelled.PressButton = IDCANCEL;
  cancelled.Selection = chosen.Selection;
  EXPECT_EQ(Browse(cancelled, path), std::nullopt);
  EXPECT_TRUE(cancelled.Found);
}

} // namespace
} // namespace eapack
