/*
 * Defines how each handle kind is closed and what marks a file or find handle as absent, and
 * checks at compile time that the types spelled in the header are the very Windows types.
 */
#include "platform/Handles.h"

#include <type_traits>

#include "platform/Win.h"

namespace eapack {

static_assert(std::is_same_v<TKernelHandleTraits::Type, HANDLE>);
static_assert(std::is_same_v<TFileHandleTraits::Type, HANDLE>);
static_assert(std::is_same_v<TFindHandleTraits::Type, HANDLE>);
static_assert(std::is_same_v<TRegKeyTraits::Type, HKEY>);
static_assert(std::is_same_v<TLibraryTraits::Type, HMODULE>);

void TKernelHandleTraits::Close(Type h) { ::CloseHandle(h); }

TFileHandleTraits::Type TFileHandleTraits::Invalid() { return INVALID_HANDLE_VALUE; }
void TFileHandleTraits::Close(Type h) { ::CloseHandle(h); }

TFindHandleTraits::Type TFindHandleTraits::Invalid() { return INVALID_HANDLE_VALUE; }
// Find handles must go through FindClose rather than CloseHandle, which is why they have traits of
// their own although they share INVALID_HANDLE_VALUE with file handles.
void TFindHandleTraits::Close(Type h) { ::FindClose(h); }

void TRegKeyTraits::Close(Type h) { ::RegCloseKey(h); }

void TLibraryTraits::Close(Type h) { ::FreeLibrary(h); }

} // namespace eapack
