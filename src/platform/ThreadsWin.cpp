#include "platform/Threads.h"

#include "platform/OsError.h"
#include "platform/Win.h"

namespace eapack {

// A slim lock and a condition variable: under Wine they wait in the process itself, where an event
// costs a request to the server for every signal and wait.
struct TWorkerThread::TShared {
  SRWLOCK Lock = SRWLOCK_INIT;
  CONDITION_VARIABLE Changed = CONDITION_VARIABLE_INIT;
  std::function<void()> Job; // the thread's while Busy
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
  AcquireSRWLockExclusive(&Shared_->Lock);
  Shared_->Stop = true; // the thread finishes the job in hand first
  ReleaseSRWLockExclusive(&Shared_->Lock);
  WakeAllConditionVariable(&Shared_->Changed);
  WaitForSingleObject(Thread_.Raw(), INFINITE);
}

void TWorkerThread::Post(std::function<void()> job) {
  Wait();
  AcquireSRWLockExclusive(&Shared_->Lock);
  Shared_->Job = std::move(job);
  Shared_->Busy = true;
  ReleaseSRWLockExclusive(&Shared_->Lock);
  WakeAllConditionVariable(&Shared_->Changed);
  Posted_ = true;
}

void TWorkerThread::Wait() {
  if (!Posted_)
    return;
  AcquireSRWLockExclusive(&Shared_->Lock);
  while (Shared_->Busy)
    SleepConditionVariableSRW(&Shared_->Changed, &Shared_->Lock, INFINITE, 0);
  ReleaseSRWLockExclusive(&Shared_->Lock);
  Posted_ = false;
}

unsigned long __stdcall TWorkerThread::Main(void *state) {
  auto &shared = *static_cast<TShared *>(state);
  AcquireSRWLockExclusive(&shared.Lock);
  for (;;) {
    while (!shared.Busy && !shared.Stop)
      SleepConditionVariableSRW(&shared.Changed, &shared.Lock, INFINITE, 0);
    if (!shared.Busy)
      break;
    ReleaseSRWLockExclusive(&shared.Lock);
    shared.Job();
    shared.Job = nullptr;
    AcquireSRWLockExclusive(&shared.Lock);
    shared.Busy = false;
    WakeAllConditionVariable(&shared.Changed);
  }
  ReleaseSRWLockExclusive(&shared.Lock);
  return 0;
}

} // namespace eapack
