// Where the installer program takes its DLLs from. It is often started from a Downloads folder, so
// its import table names only DLLs that Windows always takes from the system folder, and a DLL
// planted beside it is never loaded, neither at start-up nor later (the rich-text viewers, the
// themes that common controls 6 pull in).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/ScopeGuard.h"
#include "package/PackageWriter.h"
#include "package/StubImage.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "windows/TestFiles.h"
#include "wizard/WizardIds.h"

namespace eapack::test {
namespace {

// The DLLs named by a PE32 image's import and delay-load import directories, in lower case.
std::vector<std::string> ImportedDlls(const std::string &image) {
  const auto u16 = [&](std::size_t at) -> std::uint32_t {
    if (at + 2 > image.size())
      throw std::runtime_error("the headers run past the end of the file");
    return static_cast<std::uint8_t>(image[at]) | static_cast<std::uint8_t>(image[at + 1]) << 8;
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  const std::size_t pe = u32(0x3C);
  if (image.compare(0, 2, "MZ") != 0 || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
    throw std::runtime_error("not a PE image");
  const std::uint32_t sectionCount = u16(pe + 6);
  const std::size_t optional = pe + 24;
  if (u16(optional) != 0x10B)
    throw std::runtime_error("not a PE32 image");
  const std::size_t sections = optional + u16(pe + 20);
  const std::uint32_t directoryCount = u32(optional + 92);
  const auto offsetOf = [&](std::uint32_t rva) -> std::size_t {
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
      const std::size_t section = sections + 40 * i;
      const std::uint32_t start = u32(section + 12);
      const std::uint32_t size = std::max(u32(section + 8), u32(section + 16));
      if (rva >= start && rva - start < size)
        return u32(section + 20) + (rva - start);
    }
    throw std::runtime_error("an address outside every section");
  };

  std::vector<std::string> dlls;
  // Directory 1: 20-byte descriptors with the name's address at 12; directory 13 (delay-load):
  // 32-byte ones with it at 4. Each list ends with a descriptor without a name.
  for (const auto &[index, entrySize, nameAt] : {std::tuple{1u, 20u, 12u}, std::tuple{13u, 32u, 4u}}) {
    if (index >= directoryCount || u32(optional + 96 + 8 * index) == 0)
      continue;
    for (std::size_t entry = offsetOf(u32(optional + 96 + 8 * index));; entry += entrySize) {
      const std::uint32_t nameRva = u32(entry + nameAt);
      if (nameRva == 0)
        break;
      const std::size_t start = offsetOf(nameRva);
      const std::size_t end = image.find('\0', start);
      if (end == std::string::npos)
        throw std::runtime_error("a DLL name runs past the end of the file");
      std::string name = image.substr(start, end - start);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
      dlls.push_back(name);
    }
  }
  return dlls;
}

TEST(StubSafety, ImportsOnlyDllsThatComeFromTheSystemFolder) {
  // Known DLLs, which Windows maps from the system folder whatever the search order, and what they
  // import with them. comctl32 is none: the program loads it when it first calls it.
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll",    "advapi32.dll",
                                         "shell32.dll",  "ole32.dll",  "oleaut32.dll", "shlwapi.dll",
                                         "comdlg32.dll", "msvcrt.dll"};
  const std::vector<std::string> dlls = ImportedDlls(ReadText(EAPACK_STUB_EXE));
  EXPECT_NE(std::find(dlls.begin(), dlls.end(), "kernel32.dll"), dlls.end())
      << "the import table was not read";
  for (const std::string &dll : dlls)
    EXPECT_TRUE(allowed.count(dll)) << dll << " may be taken from the installer's folder";

  // ... from the side-by-side common controls 6 that the manifest names.
  const TLibraryHandle stub(
      LoadLibraryExW(Utf8ToWide(EAPACK_STUB_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  ASSERT_TRUE(stub);
  const HRSRC found = FindResourceW(stub.Raw(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const char *manifest = static_cast<const char *>(LockResource(LoadResource(stub.Raw(), found)));
  ASSERT_NE(manifest, nullptr);
  const std::string text(manifest, SizeofResource(stub.Raw(), found));
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
  EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
}

// Wine takes its own builtin DLLs before DLLs of the same names in a program's folder. For programs
// of one file name it is told here to prefer those (native, then builtin), as Windows would: through
// the registry, since the WINEDLLOVERRIDES of an environment block given to CreateProcessW does not
// reach the new process's loader. Harmless on Windows, which never reads the key.
class TPreferPlantedDlls {
public:
  TPreferPlantedDlls(const std::wstring &programName, const std::vector<std::wstring> &dlls)
      : Key_(L"Software\\Wine\\AppDefaults\\" + programName) {
    TRegKeyHandle key;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (Key_ + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, key.Receive(), nullptr),
              ERROR_SUCCESS);
    const std::wstring order = L"native,builtin";
    for (const std::wstring &dll : dlls)
      RegSetValueExW(key.Raw(), dll.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(order.c_str()),
                     static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t)));
  }
  TPreferPlantedDlls(const TPreferPlantedDlls &) = delete;
  TPreferPlantedDlls &operator=(const TPreferPlantedDlls &) = delete;
  ~TPreferPlantedDlls() { RegDeleteTreeW(HKEY_CURRENT_USER, Key_.c_str()); }

private:
  std::wstring Key_;
};

struct TFound {
  DWORD ProcessId;
  HWND Wizard;
  int RichViewers;
};

BOOL CALLBACK CountRichViewer(HWND window, LPARAM param) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (lstrcmpiW(name, L"RICHEDIT50W") == 0 || lstrcmpiW(name, L"RichEdit20W") == 0) // names know no case
    ++reinterpret_cast<TFound *>(param)->RichViewers;
  return TRUE;
}

BOOL CALLBACK FindWizard(HWND window, LPARAM param) {
  auto &found = *reinterpret_cast<TFound *>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (processId != found.ProcessId || !IsWindowVisible(window) || std::wstring(name) != kWizardWindowClass)
    return TRUE;
  found.Wizard = window;
  found.RichViewers = 0;
  EnumChildWindows(window, CountRichViewer, param);
  return FALSE;
}

TEST(StubSafety, NeverLoadsDllsPlantedBesideTheInstaller) {
  TTempFolder temp;
  const std::string markers = temp / "markers";
  ForceDirectories(markers);
  // The installer inherits the marker folder with this process's environment.
  SetEnvironmentVariableW(L"EAPACK_PLANTED_MARKERS", Utf8ToWide(markers).c_str());
  const TScopeGuard unset([] { SetEnvironmentVariableW(L"EAPACK_PLANTED_MARKERS", nullptr); });

  // The planted DLL leaves its mark when it is loaded.
  {
    const TLibraryHandle planted(LoadLibraryW(Utf8ToWide(EAPACK_PLANTED_DLL).c_str()));
    ASSERT_TRUE(planted);
  }
  ASSERT_EQ(Entries(markers).size(), 1u);
  RemoveFile(markers + "\\" + Entries(markers)[0]);

  // Planted beside the installer: the DLLs it loads while it runs (the rich-text viewers', the
  // themes of common controls 6, the compositor's), and version, which Wine's own system DLLs import
  // as the process starts, before any code of the installer runs; Windows takes the dependencies
  // of its known DLLs from the system folder, so under Wine it is left to Wine's own order.
  const std::string folder = temp / "Downloads";
  ForceDirectories(folder);
  const std::vector<std::wstring> loadedLater = {L"uxtheme", L"riched20", L"msftedit", L"dwmapi", L"usp10"};
  for (const wchar_t *name : {L"uxtheme", L"riched20", L"msftedit", L"dwmapi", L"usp10", L"version"})
    ASSERT_TRUE(CopyFileW(Utf8ToWide(EAPACK_PLANTED_DLL).c_str(),
                          (Utf8ToWide(folder) + L"\\" + name + L".dll").c_str(), FALSE));
  const std::wstring program = L"eapack-setup-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  const TPreferPlantedDlls prefer(program, loadedLater);

  // An installer with the documents that the rich-text viewers show.
  const std::string installer = folder + "\\" + WideToUtf8(program);
  {
    std::vector<std::uint8_t> stub = ReadBytes(EAPACK_STUB_EXE);
    PrepareStubImage(stub);
    TPackageWriter writer;
    writer.ProductName = "Alpha";
    writer.LicenseText = "{\\rtf1\\ansi Licence {\\b terms}.\\par}";
    writer.InfoText = "{\\rtf1\\ansi Read {\\i me}.\\par}";
    writer.NewsText = "What is new.";
    TWinFile out(installer, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
    writer.WriteInstaller(stub, out);
  }

  std::wstring commandLine = L"\"" + Utf8ToWide(installer) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             Utf8ToWide(folder).c_str(), &startup, &info))
      << SystemErrorMessage(GetLastError());
  const TKernelHandle process(info.hProcess);
  const TKernelHandle thread(info.hThread);
  TFound found{info.dwProcessId, nullptr, 0};
  WaitFor(
      [&] {
        found.Wizard = nullptr;
        EnumWindows(FindWizard, reinterpret_cast<LPARAM>(&found));
        return found.Wizard && found.RichViewers >= 3;
      },
      30);
  EXPECT_TRUE(found.Wizard) << "the wizard did not come up";
  EXPECT_GE(found.RichViewers, 3) << "the rich-text viewers were not created";
  if (found.Wizard)
    PostMessageW(found.Wizard, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.Raw(), 30000) != WAIT_OBJECT_0)
    TerminateProcess(process.Raw(), 99);

  EXPECT_EQ(Entries(markers), std::vector<std::string>{}) << "planted DLLs were loaded";
}

} // namespace
} // namespace eapack::test
