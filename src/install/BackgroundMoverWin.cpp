#include "install/BackgroundMover.h"

#include "platform/Win.h"

namespace eapack {

namespace {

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

bool TBackgroundMover::Holds(const std::string &target) const { return InHand_ && Result_.Target == target; }

} // namespace eapack
