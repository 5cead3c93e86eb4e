/*
 * Turns a manifest and a stub into an installer in two steps. PrepareBuild loads the manifest and
 * the stub and fills a TPackageWriter. It also stamps the product's version and icon into the stub
 * and collects every problem into one EManifestError. WriteBuild then writes the prepared plan
 * through a temporary file, so it needs the stub and writer that PrepareBuild left in the plan.
 * With a sign command, it first signs a copy of the uninstaller program so the package can carry
 * what signing changed, then signs and checks the finished installer before renaming it over the
 * output.
 */
#include "Build.h"

#include <algorithm>
#include <random>

#include "Documents.h"
#include "PeResources.h"
#include "Signing.h"
#include "ToolPlatform.h"
#include "core/AnsiText.h"
#include "core/LittleEndian.h"
#include "core/ScopeGuard.h"
#include "core/Streams.h"
#include "package/PvClasses.h"
#include "package/Signature.h"
#include "package/SignedUninstaller.h"
#include "package/StubImage.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"

namespace eapack {

namespace {

// Reads the whole file in one call, with the buffer sized from the stream's length.
std::vector<std::uint8_t> ReadBytes(const std::string &path) {
  TFileStream file(path, TFileMode::OpenRead);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.GetSize()));
  file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// An empty path means the manifest names no such document; it yields empty text instead of an
// attempt to open a file.
std::string ReadDocument(const std::string &path) {
  if (path.empty())
    return {};
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return PrepareDocument(std::string(bytes.begin(), bytes.end()));
}

// Reads and prepares the stub; adds a problem and returns false when it cannot serve.
bool LoadStub(const std::string &path, std::vector<std::uint8_t> &stub, std::vector<TProblem> &problems) {
  // A missing path or a folder is reported with a hint about where a stub comes from, before any
  // attempt to read it.
  const TFileInfo info = GetFileInfo(path);
  if (!info.Exists || !info.IsFile) {
    problems.push_back({path, 0,
                        "the installer stub " +
                            std::string(info.Exists ? "is not a file" : "does not exist") +
                            "; build the Windows program eapack-stub or name one with --stub"});
    return false;
  }
  // Any Exception from reading, preparing or checking becomes one problem with its message, so
  // PrepareBuild can go on collecting others.
  try {
    stub = ReadBytes(path);
    PrepareStubImage(stub);
    CheckStubImage(stub);
  } catch (const Exception &e) {
    problems.push_back({path, 0, e.what()});
    return false;
  }
  // An installer given as the stub would carry its old package along.
  const std::uint32_t start = Le32At(stub, static_cast<std::size_t>(kStartOffsetPosition));
  // The offset is read only when it lies past its own field and leaves four bytes to read. A bare
  // stub whose field holds an out-of-range value therefore passes without a magic check.
  if (start > kStartOffsetPosition + 4 && start <= stub.size() - 4) {
    const std::uint32_t magic = Le32At(stub, start);
    if (magic == MagicOf("QXPK") || magic == MagicOf("QXRM")) {
      problems.push_back({path, 0, "this is an installer or uninstaller already, not a bare stub"});
      return false;
    }
  }
  return true;
}

// An explicit time from the manifest wins. An entry without a source gets 0. Otherwise the source
// file's creation or modification time is used, as `created` chooses.
std::uint64_t TimeOr(const std::optional<std::uint64_t> &given, const std::string &source, bool created) {
  if (given)
    return *given;
  if (source.empty())
    return 0;
  const TFileInfo info = GetFileInfo(source);
  return created ? info.Created : info.Modified;
}

void FillWriter(const TManifest &m, TPackageWriter &w) {
  // Assigns the manifest to the writer's TPvProduct part, taking over the fields the two share;
  // the remaining fields are filled by hand below.
  static_cast<TPvProduct &>(w) = m;
  w.LicenseText = ReadDocument(m.LicensePath);
  w.InfoText = ReadDocument(m.InfoPath);
  w.NewsText = ReadDocument(m.NewsPath);
  w.SettingsOverride = m.SettingsOverride;
  w.Theme = m.Theme;
  if (!m.BannerPath.empty())
    w.Banner = ReadBytes(m.BannerPath);
  for (const TManifestFile &f : m.Files) {
    TPackageFile &file = w.Files.emplace_back();
    file.Target = f.Target;
    file.Created = TimeOr(f.Created, f.Source, true);
    file.Modified = TimeOr(f.Modified, f.Source, false);
    file.Shortcut = f.Shortcut;
    file.KeepNewer = f.KeepNewer;
    file.KeepOnUninstall = f.KeepOnUninstall;
    // The writer gets the source path, not the file's bytes.
    file.Contents.Path = f.Source;
  }
  for (const TManifestProgram &p : m.Programs) {
    TPackageExec &exec = w.Execs.emplace_back();
    exec.UseExisting = p.UseExisting;
    exec.Target = p.Target;
    exec.Caption = p.Caption;
    exec.Parameters = p.Parameters;
    exec.RunAt = p.RunAt;
    exec.Created = TimeOr(p.Created, p.Source, true);
    exec.Modified = TimeOr(p.Modified, p.Source, false);
    exec.Contents.Path = p.Source;
  }
  for (const TManifestTranslation &t : m.Translations)
    w.Translations.push_back({t.Id, t.Text, t.Language});
}

// The version resource holds 16-bit parts, so values are clamped: -1 becomes 0 and 70000 becomes
// 65535.
std::uint16_t VersionPart(std::int32_t value) {
  return static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, 0xFFFF));
}

// The installer's file properties name the vendor's product, and Explorer shows the vendor's icon.
void AddIdentity(const TManifest &m, std::vector<std::uint8_t> &stub) {
  // Works on the stub's whole resource tree. The version resource is replaced, and the icon group
  // too when an icon is given. The tree is then written back into the stub, which can change the
  // stub's size.
  TResourceTree tree = ReadPeResources(stub);
  TVersionInfo info;
  info.Major = VersionPart(m.VersionMajor);
  info.Minor = VersionPart(m.VersionMinor);
  info.Build = VersionPart(m.Build);
  info.ProductName = m.ProductName;
  info.CompanyName = m.Publisher;
  info.FileDescription = m.ProductName + " Setup";
  info.Copyright = m.Copyright;
  info.OriginalFilename = "setup.exe";
  SetVersionResource(tree, MakeVersionResource(info));
  if (!m.IconPath.empty()) {
    std::vector<TIconImage> images;
    // An icon file the parser rejects is thrown with the icon's path and the parser's message.
    const std::string problem = ParseIcoFile(ReadBytes(m.IconPath), images);
    if (!problem.empty())
      throw EPeResourceError("The icon " + m.IconPath + " " + problem);
    ReplaceIconGroup(tree, images);
  }
  WritePeResources(stub, tree);
}

// The uninstaller program (the program part as the installer will hold it, normalized), signed by
// the command in a file beside the output; what signing changed in it.
std::vector<std::uint8_t> SignedUninstallerPatch(const TBuildPlan &plan, const std::string &suffix) {
  // The copy is normalized before signing, so the patch is taken against the normalized program
  // part.
  std::vector<std::uint8_t> program = plan.Stub;
  NormalizeProgramPart(program);
  // The random suffix gives each build its own file beside the output.
  const std::string path = plan.OutputPath + ".uninstall-" + suffix + ".exe";
  // The guard is never released, so the signed copy is deleted after success as well as after
  // failure; only the patch leaves this function.
  TScopeGuard remove([&] { DeleteOutputFile(path); });
  {
    TFileStream file(path, TFileMode::CreateNew);
    file.WriteBuffer(program.data(), static_cast<std::int64_t>(program.size()));
  }
  SignFile(plan.SignCommand, path, "the uninstaller program");
  const std::vector<std::uint8_t> signedProgram = ReadBytes(path);
  TBufferStream stream(signedProgram.data(), signedProgram.size());
  // Signing must have added a certificate table after the unsigned program's length; otherwise the
  // command is taken to have failed.
  if (!TrailingCertificateTable(stream, static_cast<std::int64_t>(signedProgram.size()),
                                static_cast<std::int64_t>(program.size())))
    throw ESignError("The sign command left the uninstaller program without a signature at its end");
  return MakeProgramPatch(program, signedProgram);
}

// The signed installer must still pass its own checks, and carry the signature.
void CheckSignedInstaller(const std::string &path) {
  // Loading the signed file shows the package can still be read. Without integrity data the whole
  // file size is treated as the recorded length, and the trailing signature and the integrity
  // check are both judged against that length.
  TPvInstall install;
  install.LoadFromFile(path);
  TFileStream file(path, TFileMode::OpenRead);
  const std::int64_t size = file.GetSize();
  const std::int64_t recorded = install.Integrity ? install.Integrity->Length : size;
  if (!TrailingCertificateTable(file, size, recorded))
    throw ESignError("The sign command left the installer without a signature after its package");
  const std::string problem = IntegrityProblem(install, recorded);
  if (!problem.empty())
    throw ESignError("The sign command damaged the installer: " + problem);
}

} // namespace

// The program beside the running tool comes first, then the compiled-in path when
// EAPACK_DEFAULT_STUB is defined.
std::vector<std::string> DefaultStubCandidates() {
  std::vector<std::string> candidates;
  const std::string self = ExecutablePath();
  if (!self.empty())
    candidates.push_back(JoinPath(FolderOf(self), "eapack-stub.exe"));
#ifdef EAPACK_DEFAULT_STUB
  candidates.emplace_back(EAPACK_DEFAULT_STUB);
#endif
  return candidates;
}

std::string DefaultStubPath() {
  const std::vector<std::string> candidates = DefaultStubCandidates();
  for (const std::string &path : candidates)
    if (GetFileInfo(path).IsFile)
      return path;
  // When no candidate exists the first is still returned, so LoadStub reports a missing file under
  // a real path; with no candidates at all, the bare name is used.
  return candidates.empty() ? std::string("eapack-stub.exe") : candidates.front();
}

std::optional<TCipherKey> ParseKey(const std::string &hex) {
  if (hex.size() != 32)
    return std::nullopt;
  TCipherKey key{};
  // Two digits make one byte, high digit first: "0a" gives 0x0a. Any other character rejects the
  // whole key.
  for (std::size_t i = 0; i < 32; ++i) {
    const char c = hex[i];
    const int v = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (v < 0)
      return std::nullopt;
    // For "3c" the byte becomes 0x03, then 0x03 << 4 | 12 = 0x3c.
    key[i / 2] = static_cast<std::uint8_t>(key[i / 2] << 4 | v);
  }
  return key;
}

TCipherKey RandomKey() {
  std::random_device device;
  TCipherKey key{};
  // Each 32-bit draw fills four bytes, lowest byte first.
  for (std::size_t i = 0; i < key.size(); i += 4) {
    const std::uint32_t r = device();
    for (std::size_t k = 0; k < 4; ++k)
      key[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }
  return key;
}

// Problems are gathered rather than thrown one by one, so a run reports every fault at once. The
// stub is still checked when the manifest fails to load.
TBuildPlan PrepareBuild(const TBuildOptions &options) {
  std::vector<TProblem> problems;
  TBuildPlan plan;
  std::optional<TManifest> manifest;
  try {
    manifest = LoadManifest(options.ManifestPath);
  } catch (const EManifestError &e) {
    problems = e.Problems();
  }
  const std::string stubPath = options.StubPath.empty() ? DefaultStubPath() : options.StubPath;
  bool stubOk = LoadStub(stubPath, plan.Stub, problems);

  if (manifest) {
    // Without -o the name comes from the product name and version and lands in the current folder,
    // e.g. "Tool-1.2-setup.exe".
    plan.OutputPath = options.OutputPath.empty()
                          ? manifest->ProductName + "-" + manifest->Version + "-setup.exe"
                          : options.OutputPath;
    const TFileInfo folder = GetFileInfo(FolderOf(plan.OutputPath));
    if (!folder.IsFolder)
      problems.push_back({plan.OutputPath, 0, "the output's folder does not exist"});
    if (GetFileInfo(plan.OutputPath).IsFolder)
      problems.push_back({plan.OutputPath, 0, "the output is a folder"});
    plan.Warnings = manifest->Warnings;
    // A command from the command line or the environment replaces the manifest's, even an empty
    // one; only such a given command is checked here.
    plan.SignCommand = options.SignCommand.value_or(manifest->SignCommand);
    if (options.SignCommand) {
      const std::string problem = SignCommandProblem(*options.SignCommand);
      // An empty given command means no signing, so it is not reported.
      if (!options.SignCommand->empty() && !problem.empty())
        problems.push_back({options.SignSource, 0, problem});
    }
    FillWriter(*manifest, plan.Writer);
    // Without --key, each build enciphers its files with a fresh random key.
    plan.Writer.FileKey = options.Key ? *options.Key : RandomKey();
    // Before the package's size and offsets are reckoned: they follow the stub.
    if (stubOk) {
      try {
        AddIdentity(*manifest, plan.Stub);
      } catch (const Exception &e) {
        problems.push_back({stubPath, 0, e.what()});
        stubOk = false;
      }
    }
    if (stubOk) {
      // Reckoned from the final stub size; signatures added later are not included.
      plan.InstallerSize = plan.Writer.InstallerSize(static_cast<std::int64_t>(plan.Stub.size()));
      if (plan.InstallerSize >= kMaxInstallerSize)
        problems.push_back({options.ManifestPath, 0,
                            "the installer would be " + std::to_string(plan.InstallerSize) +
                                " bytes long; it must stay below 2 GiB (2147483648 bytes)"});
    }
  }
  // Nothing has been written yet, so a failure here leaves the disk untouched.
  if (!problems.empty())
    throw EManifestError(std::move(problems));
  return plan;
}

void WriteBuild(TBuildPlan &plan) {
  // The patch must be in the writer before WriteInstaller, because the package carries it.
  if (!plan.SignCommand.empty())
    plan.Writer.UninstallerPatch = SignedUninstallerPatch(plan, RandomSuffix());
  std::string temp;
  std::unique_ptr<TFileStream> file;
  // A new random name is tried only when creation failed and a file of that name exists, for at
  // most nine names in all. Any other failure is passed on at once.
  for (int attempt = 0; !file; ++attempt) {
    // Named .exe for signing tools that go by the name.
    temp = plan.OutputPath + ".tmp-" + RandomSuffix() + ".exe";
    try {
      file = std::make_unique<TFileStream>(temp, TFileMode::CreateNew);
    } catch (const EFCreateError &) {
      if (attempt >= 8 || GetFileInfo(temp).Exists == false)
        throw;
    }
  }
  // Until it is renamed over the output, a failure takes the temporary file away again.
  TScopeGuard removeTemp([&] {
    // Closes the stream first, since the file may still be open when a write fails.
    file.reset();
    DeleteOutputFile(temp);
  });
  plan.Writer.WriteInstaller(plan.Stub, *file);
  // The file is closed before the sign command opens it and before its size is read.
  file.reset();
  if (!plan.SignCommand.empty()) {
    SignFile(plan.SignCommand, temp, "the installer");
    CheckSignedInstaller(temp);
  }
  // Taken after signing, so the reported size includes any signature.
  plan.InstallerSize = GetFileInfo(temp).Size;
  RenameReplacing(temp, plan.OutputPath);
  // Released only after the rename; if the rename throws, the temporary file is deleted and an
  // existing output stays as it was.
  removeTemp.Release();
}

} // namespace eapack
