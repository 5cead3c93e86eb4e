// Faults that installers meet on real machines, with the real installer under Wine: cut short, a
// flipped bit, a wrong key, targets that cannot be replaced, a kill in the middle of a large file.
// Each ends with nothing written, or with every file either right or as it was before, and the
// exit code says which. (A full disk is disk-full.sh: only the shell can limit a file's size.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
#include "native/PackageReseal.h"
#include "package/Checksum.h"
#include "package/PackageWriter.h"
#include "package/PvClasses.h"
#include "package/StubImage.h"
#include "package/TagStreams.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Unicode.h"
#include "platform/Win.h"
#include "texts/DefStrings.h"
#include "windows/TestFiles.h"
#include "wizard/CommandLine.h"
#include "wizard/WizardIds.h"

namespace eapack::e2e {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

const std::string kDamaged = "The installer is damaged or incomplete. Please download it again.";
const char *const kPartialSuffix = ".eapack-partial";

std::string App() { return ProgramFiles() + "\\" + kProduct; }

std::string Backslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string Quoted(const std::string &path) { return "\"" + path + "\""; }

// An installer started on the tests' desktop; killed at the end when it still runs, so that a
// failed test leaves nothing running.
class TInstaller {
public:
  TInstaller(const std::string &program, const std::string &arguments) {
    std::optional<TStartedProcess> started = StartOnTestDesktop(program, arguments);
    if (!started)
      throw std::runtime_error("Cannot start " + program + ": " + SystemErrorMessage(GetLastError()));
    Process_ = std::move(started->Process);
    Id_ = started->Id;
  }
  ~TInstaller() { Kill(); }
  TInstaller(const TInstaller &) = delete;
  TInstaller &operator=(const TInstaller &) = delete;

  DWORD Id() const { return Id_; }
  bool Ended() const { return WaitForSingleObject(Process_.Raw(), 0) == WAIT_OBJECT_0; }
  // The exit code, or nothing when the process did not end in time; it is then killed.
  std::optional<DWORD> Wait(std::chrono::milliseconds timeout) {
    if (WaitForSingleObject(Process_.Raw(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
      Kill();
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(Process_.Raw(), &code);
    return code;
  }
  void Kill() {
    if (!Ended()) {
      TerminateProcess(Process_.Raw(), 99);
      WaitForSingleObject(Process_.Raw(), 10000);
    }
  }

private:
  TKernelHandle Process_;
  DWORD Id_ = 0;
};

// The exit code of a run, -1 when it did not end within a minute.
int RunInstaller(const std::string &installer, const std::string &arguments) {
  const std::optional<DWORD> code = TInstaller(installer, arguments).Wait(60s);
  return code ? static_cast<int>(*code) : -1;
}

// --- the package's layout ---

std::size_t PackageStart(const Bytes &installer) {
  return installer[136] | installer[137] << 8 | installer[138] << 16 |
         static_cast<std::size_t>(installer[139]) << 24;
}

// A field header or an end marker (tag kEndTag) of the package, nested ones included.
struct TField {
  std::size_t Offset;
  std::int32_t Tag;
  int Depth; // 0 in the package's own list
};

// Every field and end marker of the package, in file order; the last is the end marker before the
// contents.
std::vector<TField> Fields(const Bytes &installer) {
  TBufferStream stream(installer.data(), installer.size());
  stream.Seek(static_cast<std::int64_t>(PackageStart(installer)) + 4, TSeekOrigin::Beginning);
  TTagStreamAdapter adapter(stream);
  std::vector<TField> fields;
  for (int depth = 0; depth >= 0;) {
    const auto offset = static_cast<std::size_t>(stream.GetPosition());
    const bool field = adapter.ReadField();
    if (adapter.Corrupt() || stream.GetPosition() != static_cast<std::int64_t>(offset) + 5)
      throw std::runtime_error("The package's fields do not end with their end marker");
    fields.push_back({offset, field ? adapter.Tag() : kEndTag, depth});
    if (!field)
      --depth;
    else if (adapter.TypeCode() == kTypeGroup)
      ++depth;
    else
      adapter.SkipValue();
  }
  return fields;
}

// The first field of the tag at the depth, after the field `after` when given.
const TField &FieldOf(const std::vector<TField> &fields, std::int32_t tag, int depth,
                      const TField *after = nullptr) {
  const auto found = std::find_if(fields.begin(), fields.end(), [&](const TField &f) {
    return f.Tag == tag && f.Depth == depth && (!after || f.Offset > after->Offset);
  });
  if (found == fields.end())
    throw std::runtime_error("The package has no field " + std::to_string(tag));
  return *found;
}

// Where the value of a string or block field begins: after its header and its length.
std::size_t ValueOf(const TField &field) { return field.Offset + 5 + 4; }

// --- installers of our own ---

const TFileTime kTime = 133500000000000000ull; // in 2024

// Packs the product onto the installer stub.
void Pack(const TPackageWriter &writer, TStream &target) {
  Bytes stub = test::ReadBytes(Backslashes(EAPACK_STUB_EXE));
  PrepareStubImage(stub);
  writer.WriteInstaller(stub, target);
}

Bytes Packed(const TPackageWriter &writer) {
  TMemoryStream out;
  Pack(writer, out);
  return out.Data();
}

TPackageFile &AddFile(TPackageWriter &writer, const std::string &target, Bytes contents) {
  TPackageFile &file = writer.Files.emplace_back();
  file.Target = target;
  file.Created = file.Modified = kTime;
  file.Contents.Bytes = std::move(contents);
  return file;
}

// A small product with something of every kind of group: files, a program, a translation.
TPackageWriter SmallProduct() {
  TPackageWriter writer;
  writer.ProductName = kProduct;
  writer.VersionMajor = 3;
  writer.VersionMinor = 1;
  writer.Publisher = "Fault tests";
  writer.FileKey = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  AddFile(writer, "{metatrader}\\MQL4\\Experts\\Small.ex4", test::RandomBytes(700, 1)).Shortcut = "Small";
  AddFile(writer, "{app}\\Small.txt", Bytes(40, 'x'));
  TPackageExec &exec = writer.Execs.emplace_back();
  exec.UseExisting = true;
  exec.Target = "{winsysdir}\\cmd.exe";
  exec.Caption = "check";
  exec.Parameters = "/c exit";
  exec.RunAt = kRunAfterFiles;
  writer.Translations.push_back({txtLogDone, "Done, small."});
  return writer;
}

// --- what a run left ---

bool AnythingOfTheProduct() {
  return DirectoryExists(App()) || DirectoryExists(CommonPrograms() + "\\" + kProduct) ||
         UninstallValue("DisplayName").has_value();
}

// Every file below the folder, with its path.
void AllFiles(const std::string &folder, std::vector<std::string> &files) {
  for (const std::string &name : test::Entries(folder)) {
    const std::string path = folder + "\\" + name;
    if (DirectoryExists(path))
      AllFiles(path, files);
    else
      files.push_back(path);
  }
}

std::vector<std::string> PartialFiles(const std::vector<std::string> &folders) {
  std::vector<std::string> files, partial;
  for (const std::string &folder : folders)
    AllFiles(folder, files);
  const std::string suffix = kPartialSuffix;
  for (const std::string &file : files)
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
      partial.push_back(file);
  return partial;
}

// Nothing of the product anywhere, and the terminal folder as empty as it was. Cleans up what it
// finds, so that the next run is judged on its own.
void ExpectNothingWritten(const std::string &terminal, const std::string &what) {
  EXPECT_TRUE(test::Entries(terminal).empty()) << what << ": the terminal folder was written";
  EXPECT_FALSE(AnythingOfTheProduct())
      << what << ": the program folder, Start menu or uninstall entry was written";
  if (!test::Entries(terminal).empty() || AnythingOfTheProduct()) {
    RemoveLeftovers();
    test::DeleteTree(Utf8ToWide(terminal));
    ForceDirectories(terminal);
  }
}

std::vector<std::string> LogLines(const std::string &path) {
  std::vector<std::string> lines;
  const std::string text = FileExists(path) ? test::ReadText(path) : std::string();
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> Warnings(const std::vector<std::string> &lines) {
  std::vector<std::string> warnings;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(warnings),
               [](const std::string &line) { return line.rfind("WARNING:", 0) == 0; });
  return warnings;
}

std::string OverwriteWarning(const std::string &path) {
  return "WARNING: Unable to overwrite " + path + " ...";
}

// The sample's files: where a run with this terminal folder puts each, and the bytes it must hold.
struct TSampleFile {
  std::string Path;
  Bytes Contents;
  std::int64_t Offset; // of its enciphered contents in the installer
  std::int64_t Size;
};

std::vector<TSampleFile> SampleFiles(const std::string &terminal) {
  TPvInstall package;
  package.LoadFromFile(SampleInstaller());
  std::vector<TSampleFile> files;
  for (const auto &file : package.Files) {
    const std::string &target = file->Target;
    const std::size_t close = target.find("}\\");
    const std::string placeholder = target.substr(0, close + 1), rest = target.substr(close + 2);
    TSampleFile &sample = files.emplace_back();
    if (placeholder == "{mt4data}") {
      sample.Path = terminal + "\\" + rest;
      sample.Contents = test::ReadBytes(SampleFile(rest));
    } else if (placeholder == "{app}") {
      sample.Path = App() + "\\" + rest;
      sample.Contents = test::ReadBytes(SampleFile("app\\" + rest));
    } else {
      throw std::runtime_error("The sample has a target the tests do not know: " + target);
    }
    sample.Offset = file->DataOffset;
    sample.Size = file->DataSize;
  }
  return files;
}

// The indexes of the files that are missing, and of those that hold other bytes than they should.
struct TFileCheck {
  std::vector<std::size_t> Missing, Wrong;
};

TFileCheck CheckFiles(const std::vector<TSampleFile> &files) {
  TFileCheck check;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!FileExists(files[i].Path))
      check.Missing.push_back(i);
    else if (test::ReadBytes(files[i].Path) != files[i].Contents)
      check.Wrong.push_back(i);
  }
  return check;
}

// What a wizard start shows instead of its first page.
struct TWizardStart {
  bool PageShown = false;
  std::wstring BoxText;
  std::optional<DWORD> ExitCode;
};

// Starts the installer as a wizard, waits for its message box or its first page, reads and closes
// the box.
TWizardStart StartWizard(const std::string &installer, const std::string &arguments) {
  TInstaller process(installer, arguments);
  TWizardStart start;
  HWND box = nullptr;
  WaitUntil(
      [&] {
        box = VisibleWindowOf(process.Id(), L"#32770");
        start.PageShown = VisibleWindowOf(process.Id(), kWizardWindowClass) != nullptr;
        return box || start.PageShown || process.Ended();
      },
      30s);
  if (box) {
    for (const std::wstring &text : TWizardDriver::ControlTexts(box))
      start.BoxText += text + L"\n";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    start.PageShown = start.PageShown || VisibleWindowOf(process.Id(), kWizardWindowClass) != nullptr;
  }
  start.ExitCode = process.Wait(20s);
  return start;
}

class Faults : public ::testing::Test {
protected:
  void SetUp() override { RemoveLeftovers(); }
  void TearDown() override { RemoveLeftovers(); }
};

// --- cut short ---

TEST_F(Faults, AnInstallerCutShortWritesNothingAndEndsWith1) {
  TScratchFolder scratch("cut");
  const std::string terminal = scratch.Path() + "\\terminal";
  ForceDirectories(terminal);
  const std::string cutPath = scratch.Path() + "\\cut.exe";
  struct TCut {
    const Bytes *Installer;
    std::size_t Length;
    std::string What;
  };
  std::vector<TCut> cuts;

  // 20 lengths spread over the sample's package, from the stub alone to one byte short.
  const Bytes sample = test::ReadBytes(SampleInstaller());
  const std::size_t start = PackageStart(sample);
  for (std::size_t i = 0; i < 20; ++i) {
    const std::size_t length = i == 19 ? sample.size() - 1 : start + (sample.size() - start) * i / 19;
    cuts.push_back({&sample, length, "the sample cut to " + std::to_string(length) + " bytes"});
  }
  // A small package cut at every field boundary: the stub alone, after the magic, before every
  // field and end marker, and after the last end marker (the fields whole, the contents gone).
  const Bytes small = Packed(SmallProduct());
  const std::vector<TField> fields = Fields(small);
  cuts.push_back({&small, PackageStart(small), "the small package without its magic"});
  cuts.push_back({&small, PackageStart(small) + 2, "the small package cut inside its magic"});
  for (const TField &field : fields)
    cuts.push_back(
        {&small, field.Offset,
         "the small package cut before " +
             (field.Tag == kEndTag ? std::string("an end marker") : "tag " + std::to_string(field.Tag)) +
             " at depth " + std::to_string(field.Depth)});
  cuts.push_back({&small, fields.back().Offset + 5, "the small package without its contents"});

  for (const TCut &cut : cuts) {
    test::WriteBytes(cutPath, Bytes(cut.Installer->begin(),
                                    cut.Installer->begin() + static_cast<std::ptrdiff_t>(cut.Length)));
    EXPECT_EQ(RunInstaller(cutPath, "/S /TERMINAL=" + Quoted(terminal)), kExitCannotLoad) << cut.What;
    ExpectNothingWritten(terminal, cut.What);
  }

  // A wizard start shows why it ends instead of its first page: in the field data, inside a file
  // group, and in the contents.
  const TField &fileGroup = FieldOf(fields, kTagFile, 0);
  for (const TCut &cut : {TCut{&sample, start + 300, "the sample cut in its field data"},
                          TCut{&small, fileGroup.Offset + 5, "the small package cut inside a file group"},
                          TCut{&sample, sample.size() - 1000, "the sample cut in its contents"}}) {
    test::WriteBytes(cutPath, Bytes(cut.Installer->begin(),
                                    cut.Installer->begin() + static_cast<std::ptrdiff_t>(cut.Length)));
    const std::string log = scratch.Path() + "\\wizard.log";
    const TWizardStart shown = StartWizard(cutPath, "/TERMINAL=" + Quoted(terminal) + " /LOG=" + Quoted(log));
    EXPECT_FALSE(shown.PageShown) << cut.What;
    EXPECT_NE(shown.BoxText.find(Utf8ToWide(kDamaged)), std::wstring::npos)
        << cut.What << ": " << WideToUtf8(shown.BoxText);
    EXPECT_EQ(shown.ExitCode, std::optional<DWORD>(kExitCannotLoad)) << cut.What;
    ExpectNothingWritten(terminal, cut.What);
    // The wizard's log says so as the silent run's does: the run named, then the outcome.
    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(lines.size(), 2u) << cut.What;
    EXPECT_TRUE(lines[0].ends_with(" install")) << cut.What << ": " << lines[0];
    EXPECT_TRUE(lines[1].starts_with("Outcome: cannot load")) << cut.What << ": " << lines[1];
  }
}

// --- flipped bits ---

TEST_F(Faults, AFlippedBitNeverInstallsAWrongByte) {
  TScratchFolder scratch("flip");
  const std::string flippedPath = scratch.Path() + "\\flipped.exe";
  const Bytes sample = test::ReadBytes(SampleInstaller());
  const std::uint64_t firstBit = PackageStart(sample) * 8, bits = sample.size() * 8 - firstBit;
  std::mt19937 random(12345);
  int installed = 0, refused = 0, inContents = 0;
  for (int copy = 0; copy < 200; ++copy) {
    const std::uint64_t bit = firstBit + (std::uint64_t{random()} << 32 | random()) % bits;
    const std::size_t at = bit / 8;
    Bytes flipped = sample;
    flipped[at] ^= static_cast<std::uint8_t>(1u << bit % 8);
    test::WriteBytes(flippedPath, flipped);
    const std::string terminal = scratch.Path() + "\\t" + std::to_string(copy);
    ForceDirectories(terminal);
    const std::vector<TSampleFile> files = SampleFiles(terminal);
    const auto hit = std::find_if(files.begin(), files.end(), [&](const TSampleFile &f) {
      return static_cast<std::int64_t>(at) >= f.Offset && static_cast<std::int64_t>(at) < f.Offset + f.Size;
    });
    const std::string what = "copy " + std::to_string(copy) + ", byte " + std::to_string(at) + " bit " +
                             std::to_string(bit % 8) +
                             (hit == files.end() ? " (field data)" : " (contents of " + hit->Path + ")");

    const int code = RunInstaller(flippedPath, "/S /TERMINAL=" + Quoted(terminal));
    const TFileCheck check = CheckFiles(files);
    EXPECT_TRUE(check.Wrong.empty()) << what << ": a file holds a wrong byte";
    if (hit == files.end() && code == kExitDone) {
      // Bits that change nothing the installer reads (the integrity group's tag, say).
      EXPECT_TRUE(check.Missing.empty()) << what;
      ++installed;
    } else {
      // Every stored byte is checked before anything is written: a flip in a file's contents is
      // damage, never a file left out for a disk that seems to fail.
      EXPECT_EQ(code, kExitCannotLoad) << what;
      ExpectNothingWritten(terminal, what);
      refused += code == kExitCannotLoad;
      inContents += hit != files.end() && code == kExitCannotLoad;
    }
    RemoveLeftovers();
    test::DeleteTree(Utf8ToWide(terminal));
    if (HasFailure())
      break; // one copy's story is enough
  }
  std::printf("Flipped bits: %d installed right, %d refused (%d of them in a file's contents)\n", installed,
              refused, inContents);

  // A bit flipped in the package's magic leaves nothing to read: refused as damaged, not run as an
  // empty product. The wizard shows the damage before its first page, for the magic as for the last
  // byte of a file's contents.
  const std::string terminal = scratch.Path() + "\\magic";
  ForceDirectories(terminal);
  const auto files = SampleFiles(terminal);
  const auto lastContents = static_cast<std::size_t>(files.back().Offset + files.back().Size - 1);
  for (std::size_t i = 0; i < 5; ++i) {
    Bytes flipped = sample;
    flipped[i < 4 ? PackageStart(sample) + i : lastContents] ^= 0x10;
    test::WriteBytes(flippedPath, flipped);
    const std::string what =
        i < 4 ? "magic byte " + std::to_string(i) + " changed" : "last stored byte changed";
    EXPECT_EQ(RunInstaller(flippedPath, "/S /TERMINAL=" + Quoted(terminal)), kExitCannotLoad) << what;
    ExpectNothingWritten(terminal, what);
    if (i == 0 || i == 4) {
      const TWizardStart shown = StartWizard(flippedPath, "/TERMINAL=" + Quoted(terminal));
      EXPECT_FALSE(shown.PageShown) << what;
      EXPECT_NE(shown.BoxText.find(Utf8ToWide(kDamaged)), std::wstring::npos)
          << what << ": " << WideToUtf8(shown.BoxText);
      EXPECT_EQ(shown.ExitCode, std::optional<DWORD>(kExitCannotLoad)) << what;
    }
  }
  RecordProperty("installed", installed);
  RecordProperty("refused", refused);
  RecordProperty("in_contents", inContents);
}

TEST_F(Faults, FilesWhoseLastBlockIsDamagedAreLeftOutAndTheRunGoesOn) {
  // The last block holds the count of its bytes: damaged, it is mostly no count at all. With the
  // stored contents' checksum made to match, the check while deciphering is what finds it.
  TScratchFolder scratch("lastblock");
  const std::string terminal = scratch.Path() + "\\terminal", log = scratch.Path() + "\\install.log";
  ForceDirectories(terminal);
  Bytes bytes = test::ReadBytes(SampleInstaller());
  const std::vector<TSampleFile> files = SampleFiles(terminal);
  for (const TSampleFile &file : files)
    bytes[static_cast<std::size_t>(file.Offset + file.Size - 16)] ^= 0x10;
  test::Reseal(bytes);
  const std::string damaged = scratch.Path() + "\\damaged.exe";
  test::WriteBytes(damaged, bytes);
  EXPECT_EQ(RunInstaller(damaged, "/S /TERMINAL=" + Quoted(terminal) + " /LOG=" + Quoted(log)),
            kExitWarnings);
  EXPECT_EQ(CheckFiles(files).Missing.size(), files.size());
  std::vector<std::string> expected;
  for (const TSampleFile &file : files)
    expected.push_back(OverwriteWarning(file.Path));
  EXPECT_EQ(Warnings(LogLines(log)), expected);
  EXPECT_TRUE(UninstallValue("DisplayName")) << "the run did not go on to its end";
  EXPECT_EQ(PartialFiles({terminal, App()}), std::vector<std::string>{});
}

// --- a wrong key ---

TEST_F(Faults, AWrongKeyIsRefusedBeforeAnythingIsWritten) {
  TScratchFolder scratch("key");
  const std::string terminal = scratch.Path() + "\\terminal", log = scratch.Path() + "\\install.log";
  ForceDirectories(terminal);
  Bytes bytes = test::ReadBytes(SampleInstaller());
  const std::vector<TField> fields = Fields(bytes);
  const std::size_t key = ValueOf(FieldOf(fields, kTagFileKey, 0));
  for (std::size_t i = 0; i < 16; ++i)
    bytes[key + i] ^= 0x5A;
  const std::string wrongKey = scratch.Path() + "\\wrong-key.exe";
  test::WriteBytes(wrongKey, bytes);
  EXPECT_EQ(RunInstaller(wrongKey, "/S /TERMINAL=" + Quoted(terminal)), kExitCannotLoad);
  ExpectNothingWritten(terminal, "a wrong key");

  // With the fields' checksum made to match the wrong key, every file's own checksum still finds
  // its contents deciphered wrong.
  const TField &fieldSum = FieldOf(fields, kIntegrityFieldChecksum, 1, &FieldOf(fields, kTagIntegrity, 0));
  const std::size_t start = PackageStart(bytes);
  const TChecksum sum = Checksum(bytes.data() + start, fieldSum.Offset - start);
  std::copy(sum.begin(), sum.end(), bytes.begin() + static_cast<std::ptrdiff_t>(ValueOf(fieldSum)));
  test::WriteBytes(wrongKey, bytes);
  EXPECT_EQ(RunInstaller(wrongKey, "/S /TERMINAL=" + Quoted(terminal) + " /LOG=" + Quoted(log)),
            kExitWarnings);
  const std::vector<TSampleFile> files = SampleFiles(terminal);
  EXPECT_EQ(CheckFiles(files).Missing.size(), files.size());
  EXPECT_EQ(Warnings(LogLines(log)).size(), files.size());
  EXPECT_EQ(PartialFiles({terminal, App()}), std::vector<std::string>{});
}

// --- targets that cannot be replaced ---

TEST_F(Faults, TargetsThatCannotBeReplacedStayAsTheyWereAndTheRestIsInstalled) {
  TScratchFolder scratch("locked");
  const std::string terminal = scratch.Path() + "\\terminal", log = scratch.Path() + "\\install.log";
  const std::string locked = terminal + "\\MQL4\\Experts\\SampleTrend.ex4";
  const std::string readOnly = terminal + "\\MQL4\\Experts\\SampleTrend.mq4";
  const std::string folder = terminal + "\\MQL4\\Indicators\\SampleBands.ex4";
  test::WriteText(locked, "the old expert");
  test::WriteText(readOnly, "the old source");
  SetFileAttributesW(Utf8ToWide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
  test::WriteText(folder + "\\kept.txt", "a folder in the way");
  int code = 0;
  {
    // Held open by another program that lets nobody write or delete it.
    const TFileHandle held(CreateFileW(Utf8ToWide(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held) << SystemErrorMessage(GetLastError());
    code = RunInstaller(SampleInstaller(), "/S /TERMINAL=" + Quoted(terminal) + " /LOG=" + Quoted(log));
  }
  EXPECT_EQ(code, kExitWarnings);
  EXPECT_EQ(Warnings(LogLines(log)),
            (std::vector<std::string>{OverwriteWarning(locked), OverwriteWarning(readOnly),
                                      OverwriteWarning(folder)}));
  EXPECT_EQ(test::ReadText(locked), "the old expert");
  EXPECT_EQ(test::ReadText(readOnly), "the old source");
  EXPECT_EQ(test::ReadText(folder + "\\kept.txt"), "a folder in the way");
  SetFileAttributesW(Utf8ToWide(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);

  const std::vector<TSampleFile> files = SampleFiles(terminal);
  for (const TSampleFile &file : files)
    if (file.Path != locked && file.Path != readOnly && file.Path != folder) {
      EXPECT_TRUE(FileExists(file.Path) && test::ReadBytes(file.Path) == file.Contents) << file.Path;
    }
  EXPECT_EQ(PartialFiles({terminal, App()}), std::vector<std::string>{});
  EXPECT_EQ(UninstallValue("DisplayName"), kProduct);
}

// --- killed in the middle ---

TEST_F(Faults, AnInstallerKilledWhileWritingAFileLeavesTheOldFileAndTheNextRunInstallsIt) {
  TScratchFolder scratch("kill");
  const std::string terminal = scratch.Path() + "\\terminal", installer = scratch.Path() + "\\big-setup.exe";
  const std::string target = terminal + "\\MQL4\\Files\\Big.bin", partial = target + kPartialSuffix;
  constexpr std::size_t kSize = std::size_t{256} << 20;
  TPackageWriter writer;
  writer.ProductName = kProduct;
  writer.FileKey = {1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 1, 2, 3};
  {
    Bytes contents(kSize);
    std::mt19937 random(777);
    for (std::size_t i = 0; i < kSize; i += 4) {
      const std::uint32_t value = random();
      std::copy_n(reinterpret_cast<const std::uint8_t *>(&value), 4,
                  contents.begin() + static_cast<std::ptrdiff_t>(i));
    }
    AddFile(writer, "{metatrader}\\MQL4\\Files\\Big.bin", std::move(contents));
  }
  {
    TWinFile file(installer, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
    Pack(writer, file);
  }
  test::WriteText(target, "the old contents");

  {
    TInstaller run(installer, "/S /TERMINAL=" + Quoted(terminal));
    const auto partialSize = [&]() -> std::int64_t {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      if (!GetFileAttributesExW(Utf8ToWide(partial).c_str(), GetFileExInfoStandard, &data))
        return 0;
      return static_cast<std::int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    };
    // Killed once a good part of the file is written, as a power cut or the task manager would.
    bool caught = false;
    for (const auto end = std::chrono::steady_clock::now() + 60s;
         !caught && !run.Ended() && std::chrono::steady_clock::now() < end;) {
      caught = partialSize() >= std::int64_t{16} << 20;
      if (!caught)
        Sleep(1);
    }
    ASSERT_TRUE(caught) << "the run ended or stalled before it could be killed while writing";
    run.Kill();
    ASSERT_TRUE(run.Ended());
    EXPECT_LT(partialSize(), static_cast<std::int64_t>(kSize)) << "killed too late";
  }
  EXPECT_EQ(test::ReadText(target), "the old contents");

  // The next run finds its own half-written file and installs the whole file.
  ASSERT_EQ(RunInstaller(installer, "/S /TERMINAL=" + Quoted(terminal)), kExitDone);
  EXPECT_FALSE(FileExists(partial));
  TWinFile file(target, TFileAccess::Read, kShareRead, TFileCreation::OpenExisting);
  ASSERT_EQ(file.GetSize(), static_cast<std::int64_t>(kSize));
  const Bytes &contents = writer.Files[0].Contents.Bytes;
  Bytes chunk(std::size_t{1} << 20);
  for (std::size_t at = 0; at < kSize; at += chunk.size()) {
    file.ReadBuffer(chunk.data(), static_cast<std::int64_t>(chunk.size()));
    ASSERT_TRUE(std::equal(chunk.begin(), chunk.end(), contents.begin() + static_cast<std::ptrdiff_t>(at)))
        << "the installed file differs in the MiB at " << at;
  }
}

} // namespace
} // namespace eapack::e2e
