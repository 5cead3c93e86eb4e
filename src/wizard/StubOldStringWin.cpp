// The members of the runtime's old, reference-counted string that its exception classes call, which
// keep their messages in it; see StubRuntimeWin.cpp. Built only into the program eapack-stub
// (EAPACK_STUB_MAIN).
#ifdef EAPACK_STUB_MAIN

#define _GLIBCXX_USE_CXX11_ABI 0 // NOLINT: the old string, in this file only

#include <string>

namespace std {
template void string::swap(string &);
template string &string::assign(const string &);
template char *string::_S_construct(size_type, char, const allocator<char> &);
template void string::_Rep::_M_destroy(const allocator<char> &) throw();
template void string::_Rep::_M_dispose(const allocator<char> &);
template char *string::_Rep::_M_clone(const allocator<char> &, size_type);
template string::_Rep *string::_Rep::_S_create(size_type, size_type, const allocator<char> &);
} // namespace std

#endif
