#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Manifest.h"
#include "package/Cipher.h"
#include "package/PackageWriter.h"

namespace eapack {

struct TBuildOptions {
  std::string ManifestPath;
  std::string OutputPath;        // empty: "<name>-<version>-setup.exe" in the current folder
  std::string StubPath;          // empty: DefaultStubPath()
  std::optional<TCipherKey> Key; // empty: a random key
  // The sign command given on the command line or in the environment (where it is named by
  // SignSource); it replaces the manifest's; an empty one signs nothing.
  std::optional<std::string> SignCommand;
  std::string SignSource;
};

// The variable of the environment that gives the sign command when the command line gives none.
inline const char *const kSignVariable = "EAPACK_SIGN";

// A checked build, ready to be written.
struct TBuildPlan {
  TPackageWriter Writer;
  std::vector<std::uint8_t> Stub; // prepared: PE headers at 256, offset 136 free
  std::string OutputPath;
  std::int64_t InstallerSize = 0; // without signatures until WriteBuild has written it
  std::vector<TProblem> Warnings; // the manifest's
  std::string SignCommand;        // empty: nothing is signed
};

// Checks the manifest, every file it names, the stub and the size of the result. Raises
// EManifestError with every problem found; nothing is written.
TBuildPlan PrepareBuild(const TBuildOptions &options);
// Writes the installer through a temporary file in the output's folder, renamed over the output
// when complete. With a sign command, the uninstaller program is signed first (the package then
// carries what signing changed) and the complete installer before it is renamed; an installer that
// the command leaves unsigned or damaged is a failure. On failure every temporary file is removed
// and an existing output stays as it was. Sets the plan's InstallerSize to the written size.
void WriteBuild(TBuildPlan &plan);

// The stub used when none is given: eapack-stub.exe beside the running program, else the one of the
// Windows build configured with this tool (EAPACK_DEFAULT_STUB). The first that exists; the first
// candidate when none does.
std::string DefaultStubPath();
std::vector<std::string> DefaultStubCandidates();

// 32 hexadecimal digits; empty when the text is not that.
std::optional<TCipherKey> ParseKey(const std::string &hex);
TCipherKey RandomKey();

} // namespace eapack
