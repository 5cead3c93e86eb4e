// eapack: builds installers from a product manifest, and inspects and extracts them.
#include <iostream>

#include "CommandLine.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include "platform/Unicode.h"

// The arguments in UTF-8, as the tool takes every name, whatever the system's code page.
int main() {
  int count = 0;
  wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i)
    args.push_back(eapack::WideToUtf8(wide[i]));
  LocalFree(wide);
  return eapack::RunEapack(args, std::cout, std::cerr);
}
#else
int main(int argc, char **argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return eapack::RunEapack(args, std::cout, std::cerr);
}
#endif
