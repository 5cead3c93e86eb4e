#pragma once
// A machine of the test's own for install runs: the registry roots redirected to fresh keys whose
// folder values point into a temporary folder (Program Files, the all-users Start menu, Local
// AppData, documents, desktop), TMP pointing there too, and installers built by the package writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/InstallRun.h"
#include "package/PackageWriter.h"
#include "platform/Files.h"
#include "windows/PlatformTestSupport.h"

namespace eapack::test {

struct TLogLine {
  std::string Message;
  std::int32_t Percent;
  std::int32_t Pos;
};

class InstallFixture : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring shell = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    Set(HKEY_CURRENT_USER, shell, L"Local AppData", "LocalAppData");
    Set(HKEY_CURRENT_USER, shell, L"Personal", "Documents");
    Set(HKEY_CURRENT_USER, shell, L"Desktop", "Desktop");
    Set(HKEY_LOCAL_MACHINE, shell, L"Common Programs", "StartMenu");
    Set(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir",
        "ProgramFiles");
    ForceDirectories(Temp / "tmp");
    wchar_t old[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableW(L"TMP", old, MAX_PATH + 1);
    OldTmp_ = n > 0 && n <= MAX_PATH ? std::wstring(old) : std::wstring();
    SetEnvironmentVariableW(L"TMP", Utf8ToWide(Temp / "tmp").c_str());
    GetCurrentDirectoryW(MAX_PATH + 1, old);
    OldFolder_ = old;
    SetCurrentDirectoryW(Utf8ToWide(Temp.Path()).c_str());
    Writer.ProductName = "Alpha";
    Writer.FileKey = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12, 13, 14, 15, 16};
  }
  void TearDown() override {
    SetCurrentDirectoryW(OldFolder_.c_str());
    SetEnvironmentVariableW(L"TMP", OldTmp_.empty() ? nullptr : OldTmp_.c_str());
  }

  // Writes the installer and loads it into Install; runs report through Report into Log.
  void Load() {
    const std::string path = Temp / "setup.exe";
    {
      std::vector<std::uint8_t> stub(1024, 0);
      stub[0] = 'M';
      stub[1] = 'Z';
      TWinFile out(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
      Writer.WriteInstaller(stub, out);
    }
    Install.LoadFromFile(path);
    Report.OnProgress = [this](const std::string &message, std::int32_t percent) {
      Log.push_back({message, percent, Report.ProgressPos});
    };
  }

  TPackageFile &AddFile(const std::string &target, const std::string &contents) {
    TPackageFile &file = Writer.Files.emplace_back();
    file.Target = target;
    file.Created = kCreated;
    file.Modified = kModified;
    file.Contents.Bytes.assign(contents.begin(), contents.end());
    return file;
  }

  // A program entry whose contents are the recorder.
  TPackageExec &AddRecorder(const std::string &target, std::int32_t runAt, const std::string &parameters) {
    TPackageExec &exec = Writer.Execs.emplace_back();
    exec.Target = target;
    exec.Caption = "Recorder " + target;
    exec.Parameters = parameters;
    exec.RunAt = runAt;
    exec.Created = kCreated;
    exec.Modified = kModified;
    exec.Contents.Path = EAPACK_RECORDER_EXE;
    return exec;
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const auto &line : Log)
      messages.push_back(line.Message);
    return messages;
  }

  // The lines that the recorder wrote next to `program`, each "command line|folder".
  static std::vector<std::string> Recorded(const std::string &program) {
    std::vector<std::string> lines;
    if (!FileExists(program + ".log"))
      return lines;
    const std::string text = ReadText(program + ".log");
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }

  static constexpr std::uint64_t kCreated = 0x01D0000011111111;
  static constexpr std::uint64_t kModified = 0x01D1000022222222;

  TRegistryOverride Registry;
  TTempFolder Temp;
  TPackageWriter Writer;
  TPvInstall Install;
  TRunReport Report;
  std::vector<TLogLine> Log;

private:
  void Set(HKEY root, const std::wstring &key, const wchar_t *name, const std::string &folder) {
    TRegistryOverride::SetString(root, key, name, Utf8ToWide(Temp / folder));
  }

  std::wstring OldTmp_;
  std::wstring OldFolder_;
};

} // namespace eapack::test
