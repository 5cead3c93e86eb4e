#pragma once
// Moving whole files over their targets on a second thread (Windows).
#include <memory>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/Threads.h"

namespace eapack {

// Closes a file the run made and deletes it: what is left of one that cannot be finished.
void Discard(TWinFile &file) noexcept;

// True when the two paths name one file as Windows reads names: the same full path, letters
// compared without regard to their case.
bool SameFileName(const std::string &a, const std::string &b);

// A file that was handed over to the mover: its target, whether it is there now, whether it is
// listed for the uninstaller.
struct TMovedFile {
  std::string Target;
  bool Moved = false;
  bool Listed = false;
};

// Moves whole files over their targets on a second thread while the run deciphers the next file:
// under Wine a rename costs about as much as creating the file. It holds one file at a time; the
// thread touches nothing but the file in hand (its rename and its close), and the run takes each
// back, in order, so that the log and the list of installed items come out as if the run moved
// every file itself. A thread costs Wine about a megabyte, so a run of few files moves them itself,
// at once, the same way; so does a run that cannot start a thread.
class TBackgroundMover {
public:
  explicit TBackgroundMover(bool threaded);
  // Finishes the file in hand.
  ~TBackgroundMover();
  TBackgroundMover(const TBackgroundMover &) = delete;
  TBackgroundMover &operator=(const TBackgroundMover &) = delete;

  // Hands over a whole temporary file (opened WriteRenamable) to be moved over `target`; one that
  // cannot be is removed. A file still in hand is taken back first: its result, if any.
  [[nodiscard]] std::optional<TMovedFile> Start(std::unique_ptr<TWinFile> file, const std::string &target,
                                                bool listed);
  // Waits for the file in hand and gives its result; nothing when no file is in hand.
  std::optional<TMovedFile> Take();
  // True while the file in hand goes to `target` or to another name of the same file: its
  // temporary name is then still taken.
  bool Holds(const std::string &target) const;

private:
  std::unique_ptr<TWinFile> File_; // the worker's while a file is in hand
  TMovedFile Result_;              // Moved is the worker's while a file is in hand
  std::wstring HeldName_;          // the full name of the target in hand, for Holds
  bool InHand_ = false;            // handed over and not yet taken back
  std::optional<TWorkerThread> Worker_;
};

} // namespace eapack
