#pragma once
// The windows of a program that a test started.
#include <initializer_list>
#include <string_view>

#include "platform/Win.h"

namespace eapack::test {

namespace detail {

struct TWindowSearch {
  DWORD ProcessId;
  std::initializer_list<std::wstring_view> ClassNames;
  HWND Found = nullptr;
};

inline BOOL CALLBACK FindWindowOf(HWND window, LPARAM param) {
  auto *search = reinterpret_cast<TWindowSearch *>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->ProcessId || !IsWindowVisible(window))
    return TRUE;
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  for (const std::wstring_view className : search->ClassNames)
    if (className == name) {
      search->Found = window;
      return FALSE;
    }
  return TRUE;
}

} // namespace detail

// The first visible top-level window that the process owns whose class is one of `classNames`, or
// null.
inline HWND VisibleWindowOf(DWORD processId, std::initializer_list<std::wstring_view> classNames) {
  detail::TWindowSearch search{processId, classNames};
  EnumDesktopWindows(nullptr, detail::FindWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

} // namespace eapack::test
