#pragma once
// A second thread for work that waits on the system while the calling thread goes on.
#include <functional>
#include <memory>

#include "platform/Handles.h"

namespace eapack {

// Runs one job at a time on a thread of its own, handed over by the one thread that owns it. What
// a job raises does not end the process: it is caught on the worker, and its message is raised again
// to the owner (as an Exception) by the Wait (or Post) that takes the job back.
class TWorkerThread {
public:
  // Starts the thread; EOSError when the system cannot.
  TWorkerThread();
  // Waits for the job in hand, then ends the thread; what that job raised is dropped.
  ~TWorkerThread();
  TWorkerThread(const TWorkerThread &) = delete;
  TWorkerThread &operator=(const TWorkerThread &) = delete;

  // Hands a job over; waits first for the one handed over before, raising what it raised (the new
  // job is then not handed over).
  void Post(std::function<void()> job);
  // Waits until the job handed over last is done (at once when there is none); raises what it
  // raised.
  void Wait();

private:
  struct TShared; // the lock and what it guards
  static unsigned long __stdcall Main(void *self);

  std::unique_ptr<TShared> Shared_;
  bool Posted_ = false; // a job was handed over and not waited for (the owner's own)
  TKernelHandle Thread_;
};

} // namespace eapack
