#include "install/BackgroundMover.h"

#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {

// The path made full as the system makes it before it opens a file: separators, "." and ".."
// resolved, trailing dots and blanks of names dropped. The path itself when that fails.
std::wstring FullName(const std::string &path) {
  const std::wstring wide = Utf8ToWide(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0)
      return wide;
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);
  }
}

bool SameName(const std::wstring &a, const std::wstring &b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

// Moves the file over its target, or removes it; the job of the worker.
bool MoveOrRemove(TWinFile &file, const std::string &target) noexcept {
  try {
    if (file.MoveOver(target)) {
      file.Close();
      return true;
    }
  } catch (...) {
  }
  Discard(file);
  return false;
}

} // namespace

void Discard(TWinFile &file) noexcept {
  try {
    file.Close();
    RemoveFile(file.FileName());
  } catch (...) {
  }
}

bool SameFileName(const std::string &a, const std::string &b) { return SameName(FullName(a), FullName(b)); }

TBackgroundMover::TBackgroundMover(bool threaded) {
  try {
    if (threaded)
      Worker_.emplace();
  } catch (const EOSError &) {
    // no thread to be had: the run moves its files itself
  }
}

TBackgroundMover::~TBackgroundMover() {
  try {
    Take();
  } catch (...) {
  }
}

std::optional<TMovedFile> TBackgroundMover::Start(std::unique_ptr<TWinFile> file, const std::string &target,
                                                  bool listed) {
  std::optional<TMovedFile> before = Take();
  File_ = std::move(file);
  Result_ = TMovedFile{target, false, listed};
  HeldName_ = FullName(target);
  InHand_ = true;
  const auto move = [this] {
    Result_.Moved = MoveOrRemove(*File_, Result_.Target);
    File_.reset();
  };
  if (Worker_)
    Worker_->Post(move);
  else
    move();
  return before;
}

std::optional<TMovedFile> TBackgroundMover::Take() {
  if (!InHand_)
    return std::nullopt;
  InHand_ = false;
  if (Worker_)
    Worker_->Wait();
  return std::move(Result_);
}

bool TBackgroundMover::Holds(const std::string &target) const {
  return InHand_ && SameName(HeldName_, FullName(target));
}

} // namespace eapack
