#pragma once
// The system's dialogs that the wizard shows: message boxes and the folder browser.
#include <optional>
#include <string>

#include "ui/Window.h"

namespace eapack {

// Message boxes with one OK button, modal to `owner` (none when null).
void ShowError(const TWindow *owner, const std::wstring &text, const std::wstring &caption = L"Error");
void ShowWarning(const TWindow *owner, const std::wstring &text, const std::wstring &caption = L"Warning");

// The system's folder browser, modal to `owner`: it starts at the desktop, offers file-system folders
// only, shows `instruction` above the tree and has `initialFolder` selected when that folder exists.
// The system's critical-error boxes (a drive without a disk) are suppressed while it is open. Returns
// the chosen folder's full path, or nothing when the user cancels.
std::optional<std::wstring> BrowseForFolder(const TWindow &owner, const std::wstring &instruction,
                                            const std::wstring &initialFolder);

} // namespace eapack
