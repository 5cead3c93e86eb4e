#pragma once
// COM for the few places that need it (shell links): the apartment of the calling thread and
// move-only interface owners.
#include <objbase.h>
#include <string>
#include <utility>

#include "core/Exceptions.h"
#include "platform/Win.h"

namespace eapack {

class EComError : public Exception {
public:
  EComError(const std::string &message, HRESULT result) : Exception(message), Result_(result) {}
  HRESULT Result() const { return Result_; }

private:
  HRESULT Result_;
};

// Enters a single-threaded apartment for its lifetime. A thread already in COM (in either model)
// is left as it is.
class TComInit {
public:
  TComInit() {
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    Initialized_ = SUCCEEDED(hr); // S_FALSE too: it must be balanced
  }
  TComInit(const TComInit &) = delete;
  TComInit &operator=(const TComInit &) = delete;
  ~TComInit() {
    if (Initialized_)
      ::CoUninitialize();
  }

private:
  bool Initialized_ = false;
};

// Owns one reference to an interface.
template <class I> class TComPtr {
public:
  TComPtr() = default;
  TComPtr(const TComPtr &) = delete;
  TComPtr &operator=(const TComPtr &) = delete;
  TComPtr(TComPtr &&other) noexcept : Ptr_(std::exchange(other.Ptr_, nullptr)) {}
  TComPtr &operator=(TComPtr &&other) noexcept {
    if (this != &other) {
      Reset();
      Ptr_ = std::exchange(other.Ptr_, nullptr);
    }
    return *this;
  }
  ~TComPtr() { Reset(); }

  I *Raw() const { return Ptr_; }
  I *operator->() const { return Ptr_; }
  explicit operator bool() const { return Ptr_ != nullptr; }
  void Reset() {
    if (Ptr_)
      std::exchange(Ptr_, nullptr)->Release();
  }
  // For functions that return an interface through void**; releases the one held before.
  void **ReceiveVoid() {
    Reset();
    return reinterpret_cast<void **>(&Ptr_);
  }
  // Another interface of the same object; empty when the object does not have it.
  template <class J> TComPtr<J> Query() const {
    TComPtr<J> result;
    if (Ptr_)
      Ptr_->QueryInterface(__uuidof(J), result.ReceiveVoid());
    return result;
  }

private:
  I *Ptr_ = nullptr;
};

inline std::string HResultText(HRESULT hr) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "HRESULT 0x00000000";
  auto value = static_cast<unsigned long>(hr);
  for (std::size_t i = text.size(); i-- > text.size() - 8; value >>= 4)
    text[i] = digits[value & 15];
  return text;
}

// Creates an in-process object; raises EComError naming `what` when it cannot.
template <class I> TComPtr<I> CreateComObject(REFCLSID clsid, const std::string &what) {
  TComPtr<I> result;
  const HRESULT hr =
      ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(I), result.ReceiveVoid());
  if (FAILED(hr) || !result)
    throw EComError("Cannot create " + what + " (" + HResultText(hr) + ")", hr);
  return result;
}

} // namespace eapack
