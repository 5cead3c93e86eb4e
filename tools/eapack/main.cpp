// eapack: builds installers from a product manifest, and inspects and extracts them.
#include <iostream>

#include "CommandLine.h"

int main(int argc, char **argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return eapack::RunEapack(args, std::cout, std::cerr);
}
