#pragma once
// Move-only owners of Win32 handles. Each owner closes what it holds when it goes; the raw value is
// reached through Raw() so that every place that hands a handle to the system stands out.
//
// The Windows headers stay out, so that the platform layer's classes hold their handles by value
// and their headers stay free of <windows.h>: the types are spelled as the Windows headers define
// them (HANDLE is void *, HKEY and HMODULE point to the structs declared below), and HandlesWin.cpp,
// which checks that they match, defines how each kind is closed.
#include <utility>

struct HKEY__;
struct HINSTANCE__;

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
  using Type = void *;
  static Type Invalid() { return nullptr; }
  static void Close(Type h);
};

struct TFileHandleTraits { // CreateFile: INVALID_HANDLE_VALUE when there is none
  using Type = void *;
  static Type Invalid();
  static void Close(Type h);
};

struct TFindHandleTraits { // FindFirstFile: INVALID_HANDLE_VALUE when there is none
  using Type = void *;
  static Type Invalid();
  static void Close(Type h);
};

struct TRegKeyTraits {
  using Type = HKEY__ *;
  static Type Invalid() { return nullptr; }
  static void Close(Type h);
};

struct TLibraryTraits {
  using Type = HINSTANCE__ *;
  static Type Invalid() { return nullptr; }
  static void Close(Type h);
};

using TKernelHandle = TUniqueHandle<TKernelHandleTraits>;
using TFileHandle = TUniqueHandle<TFileHandleTraits>;
using TFindHandle = TUniqueHandle<TFindHandleTraits>;
using TRegKeyHandle = TUniqueHandle<TRegKeyTraits>;
using TLibraryHandle = TUniqueHandle<TLibraryTraits>;

} // namespace eapack
