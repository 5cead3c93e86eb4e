#include "platform/Threads.h"

#include <string>
#include <utility>

#include "core/Exceptions.h"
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
  std::function<void()> Job; // the thread's while Busy
  std::string Failure;       // what the last job raised, when Failed
  bool Failed = false;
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
  bool failed = false;
  std::string failure;
  {
    TExclusiveLock lock(Shared_->Lock);
    while (Shared_->Busy)
      lock.WaitOn(Shared_->Changed);
    failed = std::exchange(Shared_->Failed, false);
    failure = std::move(Shared_->Failure);
  }
  Posted_ = false;
  if (failed)
    throw Exception(failure);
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
    // Only the message comes back: carrying the exception itself across threads costs the program
    // more than its failures, which only a fault of ours can raise, are worth.
    bool failed = true;
    std::string failure = "A job of the worker thread failed";
    try {
      job();
      failed = false;
    } catch (const std::exception &e) {
      failure = e.what();
    } catch (...) {
    }
    job = nullptr; // what the job holds goes before the owner takes the job back
    TExclusiveLock lock(shared.Lock);
    shared.Failed = failed;
    shared.Failure = std::move(failure);
    shared.Busy = false;
    WakeAllConditionVariable(&shared.Changed);
  }
}

} // namespace eapack
