/*
 * Shows the system's modal message boxes and its folder browser. ShowError and ShowWarning both go
 * through ShowMessage, which gives the box one OK button and the chosen icon. BrowseForFolder
 * holds COM and a widened error mode for the whole time the dialog is open. It hands the initial
 * folder's address to BrowseCallback through lParam, so the folder can be selected once the dialog
 * reports it is initialised. It then turns the returned item list into a path, and
 * TItemIdListTraits frees the list with CoTaskMemFree.
 */
#include "ui/Dialogs.h"

#include <shlobj.h>

#include "platform/Com.h"
#include "platform/Handles.h"

namespace eapack {

namespace {

void ShowMessage(const TWindow *owner, const std::wstring &text, const std::wstring &caption, UINT icon) {
  MessageBoxW(owner ? owner->Raw() : nullptr, text.c_str(), caption.c_str(), MB_OK | icon);
}

struct TItemIdListTraits {
  using Type = PIDLIST_ABSOLUTE;
  static Type Invalid() { return nullptr; }
  static void Close(Type list) { CoTaskMemFree(list); }
};

// Sets the error mode for its lifetime, adding to the flags already set.
class TErrorModeScope {
public:
  // SetErrorMode returns the old mode but sets `add` alone, so the second call ORs the old flags
  // back in; the net effect adds flags without replacing any.
  explicit TErrorModeScope(UINT add) : Old_(SetErrorMode(add)) { SetErrorMode(Old_ | add); }
  TErrorModeScope(const TErrorModeScope &) = delete;
  TErrorModeScope &operator=(const TErrorModeScope &) = delete;
  ~TErrorModeScope() { SetErrorMode(Old_); }

private:
  UINT Old_;
};

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    const auto *folder = reinterpret_cast<const std::wstring *>(data);
    const DWORD attributes = GetFileAttributesW(folder->c_str());
    // Only an existing directory is selected; an empty, missing or non-folder path leaves the
    // browser at its own starting selection.
    if (!folder->empty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder->c_str()));
  }
  return 0;
}

} // namespace

void ShowError(const TWindow *owner, const std::wstring &text, const std::wstring &caption) {
  ShowMessage(owner, text, caption, MB_ICONERROR);
}

void ShowWarning(const TWindow *owner, const std::wstring &text, const std::wstring &caption) {
  ShowMessage(owner, text, caption, MB_ICONWARNING);
}

std::optional<std::wstring> BrowseForFolder(const TWindow &owner, const std::wstring &instruction,
                                            const std::wstring &initialFolder) {
  TComInit com;
  TErrorModeScope errorMode(SEM_FAILCRITICALERRORS);
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = owner.Raw();
  info.pidlRoot = nullptr; // the desktop
  info.pszDisplayName = displayName;
  info.lpszTitle = instruction.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &BrowseCallback;
  // The pointer stays valid because the dialog is modal and closes before this function returns.
  info.lParam = reinterpret_cast<LPARAM>(&initialFolder);
  // Null when the user cancels.
  TUniqueHandle<TItemIdListTraits> chosen(SHBrowseForFolderW(&info));
  if (!chosen)
    return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  // Fails for an item with no file-system path, which is reported like a cancel.
  if (!SHGetPathFromIDListW(chosen.Raw(), path))
    return std::nullopt;
  return std::wstring(path);
}

} // namespace eapack
