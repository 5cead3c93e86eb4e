// Whole install runs of the Windows build (under Wine), against a plain copy of the same bytes.
//
//   bench_install_win build DIR           writes the payloads and the installers empty.exe, large.exe
//                                         (4 files of 64 MiB) and small.exe (2,000 files of 1-64 KiB)
//   bench_install_win install SETUP DIR   installs SETUP into the terminal folder DIR
//   bench_install_win copy SETUP DIR      the same files, copied undeciphered from SETUP to DIR
//
// install and copy print one line "RESULT <mode> <seconds> <bytes> <peak working set> <peak
// pagefile usage>"; bench/install-bench.sh runs them in separate processes (so that each peak is
// that of one run) and compares.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "install/InstallRun.h"
#include "package/PackageWriter.h"
#include "package/SubStreams.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

#include <psapi.h>

namespace {
using namespace eapack;

// One fixed value, used as both the creation and the modification time of every packaged file.
constexpr std::uint64_t kTime = 0x01D9000000000000;

void WritePayload(const std::string &path, std::int64_t size, std::uint32_t seed) {
  TWinFile file(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
  std::vector<std::uint8_t> chunk(1 << 20);
  // Each seed gives its own start state, so every payload gets a different byte stream. A seed of
  // 0 still starts at 1, and 1 is not the zero state that xorshift would keep forever.
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::int64_t done = 0; done < size;) {
    for (auto &b : chunk) {
      // A xorshift32 step with shifts 13, 17 and 5. The low byte of the state is kept for each
      // output byte.
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      b = static_cast<std::uint8_t>(x);
    }
    // The last write is shorter. For example, a 1536 KiB file is written as 1 MiB, then 512 KiB.
    const std::int64_t n = std::min<std::int64_t>(size - done, static_cast<std::int64_t>(chunk.size()));
    file.WriteBuffer(chunk.data(), n);
    done += n;
  }
}

void WriteInstaller(const std::string &path, const std::vector<std::pair<std::string, std::string>> &files) {
  TPackageWriter writer;
  writer.ProductName = "Bench";
  writer.FileKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (const auto &[source, target] : files) {
    TPackageFile &file = writer.Files.emplace_back();
    file.Target = target;
    file.Created = file.Modified = kTime;
    file.Contents.Path = source;
  }
  // A 1024-byte stub that is zero apart from the MZ signature at its start.
  std::vector<std::uint8_t> stub(1024, 0);
  stub[0] = 'M';
  stub[1] = 'Z';
  TWinFile out(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
  writer.WriteInstaller(stub, out);
}

int Build(const std::string &dir) {
  const std::string payload = dir + "\\payload";
  ForceDirectories(payload);
  // An installer with no files, which measures the fixed cost of a run.
  WriteInstaller(dir + "\\empty.exe", {});
  std::vector<std::pair<std::string, std::string>> large;
  for (int i = 0; i < 4; ++i) {
    const std::string source = payload + "\\large" + std::to_string(i) + ".bin";
    // The large files use seeds 1 to 4 and the small ones use 100 to 2099, so no two payloads
    // share a seed.
    WritePayload(source, std::int64_t{64} << 20, static_cast<std::uint32_t>(i + 1));
    // The target starts with the {metatrader} placeholder, which PlainCopy replaces with the
    // terminal folder.
    large.emplace_back(source, "{metatrader}\\MQL4\\Files\\large" + std::to_string(i) + ".bin");
  }
  WriteInstaller(dir + "\\large.exe", large);
  std::vector<std::pair<std::string, std::string>> small;
  std::uint32_t x = 12345;
  for (int i = 0; i < 2000; ++i) {
    // A linear congruential step. Only its bits above the lowest eight choose the size.
    x = x * 1103515245u + 12345u;
    // (x >> 8) % 64513 lies in 0..64512, so the size runs from 1024 to 65536 bytes, both included.
    const std::int64_t size = 1024 + static_cast<std::int64_t>((x >> 8) % (63 * 1024 + 1)); // 1-64 KiB
    const std::string name = "small" + std::to_string(i) + ".bin";
    WritePayload(payload + "\\" + name, size, static_cast<std::uint32_t>(100 + i));
    // i % 20 spreads the 2,000 files over folders set0 to set19, with 100 files in each.
    small.emplace_back(payload + "\\" + name,
                       "{metatrader}\\MQL4\\Files\\set" + std::to_string(i % 20) + "\\" + name);
  }
  WriteInstaller(dir + "\\small.exe", small);
  return 0;
}

// The key is named after the process id, so runs in separate processes never share a scratch key.
std::wstring RegistryBase() { return L"Software\\eapack-bench\\" + std::to_wstring(GetCurrentProcessId()); }

// Registry roots of this process pointed at a scratch key, so that the run's folders and its
// uninstall entry lie in DIR and below that key.
void RedirectRegistry(const std::string &dir) {
  const std::wstring base = RegistryBase();
  HKEY user = nullptr, machine = nullptr;
  // Both scratch roots lie under HKEY_CURRENT_USER, including the one that stands for
  // HKEY_LOCAL_MACHINE.
  RegCreateKeyExW(HKEY_CURRENT_USER, (base + L"\\HKCU").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &user, nullptr);
  RegCreateKeyExW(HKEY_CURRENT_USER, (base + L"\\HKLM").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &machine, nullptr);
  auto set = [](HKEY root, const wchar_t *key, const wchar_t *name, const std::wstring &value) {
    HKEY k = nullptr;
    RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    // A REG_SZ size is given in bytes and includes the terminating null. For example, a
    // 10-character value takes 22 bytes.
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  };
  const std::wstring root = Utf8ToWide(dir);
  const wchar_t *shell = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  set(user, shell, L"Local AppData", root + L"\\LocalAppData");
  set(machine, shell, L"Common Programs", root + L"\\StartMenu");
  set(machine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir", root + L"\\ProgramFiles");
  // From here on, this process's accesses to HKCU and HKLM go to the scratch keys. The values
  // above are written through the direct handles before this happens.
  RegOverridePredefKey(HKEY_CURRENT_USER, user);
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine);
}

// The copy of the reference: the same entries, folders, files and times, the stored bytes moved
// through a 64 KiB buffer without deciphering.
void PlainCopy(TPvInstall &install, const std::string &terminal) {
  // The package is opened once for all entries, with reading and writing shared.
  TWinFile package(install.FileName, TFileAccess::Read, kShareRead | kShareWrite,
                   TFileCreation::OpenExisting);
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (const auto &entry : install.Files) {
    std::string path = entry->Target;
    // Replaces as many leading characters as the placeholder has (12). Every target written by
    // Build starts with the placeholder.
    path.replace(0, std::string("{metatrader}").size(), terminal);
    ForceDirectories(ExtractFileDir(path));
    TWinFile file(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
    // The window covers the entry's stored bytes, and its end argument is the offset of the last
    // byte. For example, 48 bytes at 4096 end at 4143.
    TSubStream window(package, false, entry->DataOffset,
                      static_cast<std::int64_t>(entry->DataOffset) + entry->DataSize - 1);
    window.Seek(0, TSeekOrigin::Beginning);
    for (;;) {
      // The bytes are written as they are stored, still enciphered. A read of 0 or less ends the
      // entry.
      const std::int64_t n = window.Read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
      if (n <= 0)
        break;
      file.WriteBuffer(buffer.data(), n);
    }
    // The times are set after the last write, so no later write changes the modification time.
    file.SetTimes(entry->Created, entry->Modified, entry->Modified);
  }
}

// Deletes the tree below a folder; not timed.
void DeleteTree(const std::wstring &path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..")
        continue;
      const std::wstring child = path + L"\\" + name;
      // The tree is deleted depth first, so a folder's contents go before the folder.
      // RemoveDirectoryW only removes empty folders.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        DeleteTree(child);
      else
        DeleteFileW(child.c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  // Failed deletes are ignored. The folder itself goes last.
  RemoveDirectoryW(path.c_str());
}

double Seconds(const std::string &mode, const std::string &setup, const std::string &terminal) {
  // In both modes the clock also covers loading the package.
  const auto start = std::chrono::steady_clock::now();
  TPvInstall install;
  install.LoadFromFile(setup);
  if (mode == "install") {
    TRunReport report;
    // The progress callback is empty, so reporting adds next to nothing to the time.
    report.OnProgress = [](const std::string &, std::int32_t) {};
    TInstallRun(install, report, {terminal}).Execute();
  } else {
    PlainCopy(install, terminal);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Copy and install by turns in this one process, the best time of each: less noise from process
// start-up than separate runs, for the timing alone.
int Alternate(const std::string &setup, const std::string &terminal, int rounds) {
  // The terminal's parent folder, which RedirectRegistry makes the home of the run's other folders
  // as well.
  const std::string root = ExtractFileDir(terminal);
  RedirectRegistry(root);
  // Both start high, so the first time of each mode becomes its best.
  double copy = 1e9, install = 1e9;
  for (int i = 0; i < rounds; ++i) {
    for (const std::string mode : {"copy", "install"}) {
      // Every run, copy and install in turn, starts from an empty tree.
      DeleteTree(Utf8ToWide(root));
      const double s = Seconds(mode, setup, terminal);
      std::printf("%s %.4f\n", mode.c_str(), s);
      (mode == "copy" ? copy : install) = std::min(mode == "copy" ? copy : install, s);
    }
  }
  DeleteTree(Utf8ToWide(root));
  // A ratio above 1 means the install took longer than the copy.
  std::printf("BEST copy %.4f install %.4f ratio %.2f\n", copy, install, install / copy);
  return 0;
}

int Run(const std::string &mode, const std::string &setup, const std::string &terminal) {
  RedirectRegistry(ExtractFileDir(terminal));
  const auto start = std::chrono::steady_clock::now();
  TPvInstall install;
  install.LoadFromFile(setup);
  std::int64_t bytes = 0;
  // The stored sizes are summed and printed as the bytes of the RESULT line.
  for (const auto &entry : install.Files)
    bytes += entry->DataSize;
  if (mode == "install") {
    std::size_t lines = 0;
    TRunReport report;
    report.OnProgress = [&lines](const std::string &, std::int32_t) { ++lines; };
    TInstallRun(install, report, {terminal}).Execute();
  } else {
    PlainCopy(install, terminal);
  }
  // Timing stops here, before the registry cleanup and the memory query.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Passing nullptr restores the default mapping of the predefined keys, so the scratch key can be
  // reached and deleted.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegDeleteTreeW(HKEY_CURRENT_USER, RegistryBase().c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, RegistryBase().c_str());
  PROCESS_MEMORY_COUNTERS counters{};
  // GetProcessMemoryInfo needs cb to hold the structure's size.
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  std::printf("RESULT %s %.4f %lld %lu %lu\n", mode.c_str(), seconds, static_cast<long long>(bytes),
              static_cast<unsigned long>(counters.PeakWorkingSetSize),
              static_cast<unsigned long>(counters.PeakPagefileUsage));
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    // Dispatch depends on both the mode and the exact argument count. Anything else prints usage
    // and returns 2, and an exception returns 1.
    if (mode == "build" && argc == 3)
      return Build(argv[2]);
    // alternate SETUP DIR ROUNDS is not in the usage text. atoi gives 0 rounds for a non-number,
    // which prints BEST with both times still at 1e9.
    if (mode == "alternate" && argc == 5)
      return Alternate(argv[2], argv[3], std::atoi(argv[4]));
    if ((mode == "install" || mode == "copy") && argc == 4)
      return Run(mode, argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_install_win build DIR | install SETUP DIR | copy SETUP DIR\n");
    return 2;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "bench_install_win: %s\n", e.what());
    return 1;
  }
}
