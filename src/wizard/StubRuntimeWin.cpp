// The parts of the C++ runtime that the installer program brings along differently. Built only into
// the program eapack-stub (EAPACK_STUB_MAIN), which every installer carries: what is left out here
// is left out of every installer.
#ifdef EAPACK_STUB_MAIN

#include <cstdlib>
#include <exception>
#include <pthread.h>
#include <string>

#include "platform/Win.h"

// The runtime library defines the string's members in one object, all of them together (about
// 30 KB), and the linker cannot drop the unused ones. The program's own code instantiates what it
// uses; the two members that the runtime's own objects call are instantiated here, so that the
// library's object stays out. StubOldStringWin.cpp does the same for the old string.
namespace std {
template void string::_M_assign(const string &);
template char *string::_M_create(size_type &, size_type);
} // namespace std

namespace {

// The C++ ABI's per-thread exception state (__cxa_eh_globals): the exceptions being handled and the
// count of those thrown and not yet caught. Zeroed when created.
struct TExceptionGlobals {
  void *CaughtExceptions;
  unsigned UncaughtExceptions;
};

LONG TlsSlot = static_cast<LONG>(TLS_OUT_OF_INDEXES);

} // namespace

// The runtime keeps that state in a thread-local variable through its emulation of thread-local
// storage, which brings the POSIX threads library along (about 30 KB). A slot of the system's own
// thread-local storage holds it here, made for a thread when it first throws. A thread's state is
// never freed: the user-interface thread lives as long as the program, and the install run's worker
// thread throws only when memory runs out, leaving one small block.
extern "C" void *__cxa_get_globals() noexcept {
  const DWORD lastError = GetLastError(); // unwinding must not change what a handler reads
  auto slot = static_cast<DWORD>(TlsSlot);
  if (slot == TLS_OUT_OF_INDEXES) {
    const DWORD fresh = TlsAlloc();
    if (fresh == TLS_OUT_OF_INDEXES)
      std::abort();
    const LONG before =
        InterlockedCompareExchange(&TlsSlot, static_cast<LONG>(fresh), static_cast<LONG>(TLS_OUT_OF_INDEXES));
    if (before != static_cast<LONG>(TLS_OUT_OF_INDEXES))
      TlsFree(fresh);
    slot = static_cast<DWORD>(TlsSlot);
  }
  void *globals = TlsGetValue(slot);
  if (!globals) {
    globals = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(TExceptionGlobals));
    if (!globals || !TlsSetValue(slot, globals))
      std::abort();
  }
  SetLastError(lastError);
  return globals;
}

extern "C" void *__cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }

// The unwinder runs its one-time set-ups through pthread_once, the only call that would bring the
// POSIX threads library's thread object (with what it pulls, about 30 KB) into the program; its
// mutexes are small and come from the library. Should anything else need that object, the link
// fails with two definitions of pthread_once rather than carrying both.
extern "C" int pthread_once(pthread_once_t *once, void (*init)()) {
  static_assert(PTHREAD_ONCE_INIT == 0);
  constexpr LONG kRunning = 1;
  constexpr LONG kDone = 2;
  const LONG state = InterlockedCompareExchange(once, kRunning, PTHREAD_ONCE_INIT);
  if (state == PTHREAD_ONCE_INIT) {
    init();
    InterlockedExchange(once, kDone);
  } else {
    while (InterlockedCompareExchange(once, kDone, kDone) != kDone)
      Sleep(0); // another thread runs the set-up
  }
  return 0;
}

namespace __gnu_cxx {
// The runtime's default handler of an escaped exception prints its type, demangled, to the
// standard error, which a GUI program does not have, and brings the demangler (about 45 KB) into
// the program. Ending the program is all that remains of it here.
void __verbose_terminate_handler() { std::abort(); }
} // namespace __gnu_cxx

#endif
