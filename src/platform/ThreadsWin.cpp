#include "platform/Threads.h"

#include "platform/OsError.h"
#include "platform/Win.h"

namespace eapack {

namespace {

// Holds a slim lock exclusively for its lifetime.
class TExclusiveLock {
public:
  explicit TExclusiveLock(SRWLOCK &lock) : Lock_(lock) { AcquireSRWLockExclusive(&Lock_); }
  ~TExclusiveLock() { ReleaseSRWLockExclusive(&Lock_); }
  TExclusiveLock(const TExclusiveLock &) = delete;
  TExclusiveLock &operator=(const TExclusiveLock &) = delete;

  // Releases the lock until the condition is signalled, and holds it again.
  void WaitOn(CONDITION_VARIABLE &condition) { SleepConditionVariableSRW(&condition, &Lock_, INFINITE, 0); }

private:
  SRWLOCK &Lock_;
};

} // namespace

// A slim lock and a condition variable: under Wine they wait in the process itself, where an event
// costs a request to the server for every signal and wait.
struct TWorkerThread::TShared {
  SRWLOCK Lock = SRWLOCK_INIT;
  CONDITION_VARIABLE Changed = CONDITION_VARIABLE_INIT;
  std::function<void()> Job;  // the thread's while Busy
  std::exception_ptr Failure; // what the last job raised
  bool Busy = false;
  bool Stop = false;
};

TWorkerThread::TWorkerThread() : Shared_(std::make_unique<TShared>()) {
  Thread_.Reset(CreateThread(nullptr, 64 * 1024, &TWorkerThread::Main, Shared_.get(),
                             STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!Thread_)
    throw EOSError("Cannot start a worker thread", GetLastError());
}

TWorkerThread::~TWorkerThread() {
  {
    TExclusiveLock lock(Shared_->Lock);
    Shared_->Stop = true; // the thread finishes the job in hand first
  }
  WakeAllConditionVariable(&Shared_->Changed);
  WaitForSingleObject(Thread_.Raw(), INFINITE);
}

void TWorkerThread::Post(std::function<void()> job) {
  Wait();
  {
    TExclusiveLock lock(Shared_->Lock);
    Shared_->Job = std::move(job);
    Shared_->Busy = true;
  }
  WakeAllConditionVariable(&Shared_->Changed);
  Posted_ = true;
}

void TWorkerThread::Wait() {
  if (!Posted_)
    return;
  std::exception_ptr failure;
  {
    TExclusiveLock lock(Shared_->Lock);
    while (Shared_->Busy)
      lock.WaitOn(Shared_->Changed);
    failure = std::move(Shared_->Failure);
    Shared_->Failure = nullptr;
  }
  Posted_ = false;
  if (failure)
    std::rethrow_exception(failure);
}

unsigned long __stdcall TWorkerThread::Main(void *state) {
  auto &shared = *static_cast<TShared *>(state);
  for (;;) {
    std::function<void()> job;
    {
      TExclusiveLock lock(shared.Lock);
      while (!shared.Busy && !shared.Stop)
        lock.WaitOn(shared.Changed);
      if (!shared.Busy)
        return 0;
      job = std::move(shared.Job);
      shared.Job = nullptr;
    }
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    job = nullptr; // what the job holds goes before the owner takes the job back
    TExclusiveLock lock(shared.Lock);
    shared.Failure = std::move(failure);
    shared.Busy = false;
    WakeAllConditionVariable(&shared.Changed);
  }
}

} // namespace eapack
