#pragma once
// Move-only owners of Win32 handles. Each owner closes what it holds when it goes; the raw value is
// reached through Raw() so that every place that hands a handle to the system stands out.
#include <utility>

#include "platform/Win.h"

namespace eapack {

template <class Traits> class TUniqueHandle {
public:
  using Type = typename Traits::Type;

  TUniqueHandle() = default;
  explicit TUniqueHandle(Type value) : Value_(value) {}
  TUniqueHandle(const TUniqueHandle &) = delete;
  TUniqueHandle &operator=(const TUniqueHandle &) = delete;
  TUniqueHandle(TUniqueHandle &&other) noexcept : Value_(other.Release()) {}
  TUniqueHandle &operator=(TUniqueHandle &&other) noexcept {
    if (this != &other)
      Reset(other.Release());
    return *this;
  }
  ~TUniqueHandle() { Reset(); }

  Type Raw() const { return Value_; }
  bool Valid() const { return Value_ != Traits::Invalid(); }
  explicit operator bool() const { return Valid(); }

  // Gives the handle up without closing it.
  Type Release() { return std::exchange(Value_, Traits::Invalid()); }
  void Reset(Type value = Traits::Invalid()) {
    const Type old = std::exchange(Value_, value);
    if (old != Traits::Invalid())
      Traits::Close(old);
  }
  // For functions that return a handle through a pointer; closes the one held before.
  Type *Receive() {
    Reset();
    return &Value_;
  }

private:
  Type Value_ = Traits::Invalid();
};

struct TKernelHandleTraits { // processes, threads, events: null when there is none
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::CloseHandle(h); }
};

struct TFileHandleTraits { // CreateFile: INVALID_HANDLE_VALUE when there is none
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};

struct TFindHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::FindClose(h); }
};

struct TRegKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::RegCloseKey(h); }
};

struct TLibraryTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::FreeLibrary(h); }
};

using TKernelHandle = TUniqueHandle<TKernelHandleTraits>;
using TFileHandle = TUniqueHandle<TFileHandleTraits>;
using TFindHandle = TUniqueHandle<TFindHandleTraits>;
using TRegKeyHandle = TUniqueHandle<TRegKeyTraits>;
using TLibraryHandle = TUniqueHandle<TLibraryTraits>;

} // namespace eapack
