// Stays for the milliseconds given as its argument, then ends: a running program whose file the
// self-removal tests wait to delete.
#include <cstdlib>

#include <windows.h>

int main(int argc, char **argv) {
  Sleep(argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 1000);
  return 0;
}
