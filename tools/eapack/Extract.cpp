/*
 * Writes an installer's files and programs into a folder. ExtractInstaller checks the installer's
 * integrity and turns every target into relative path parts with ExtractionPath before anything is
 * written. It then deciphers each entry from its window in the installer file, compares a recorded
 * checksum and sets the file times. Targets that leave the folder or name a drive or stream are
 * refused, and so are paths that pass through links.
 */
#include "Extract.h"

#include "Manifest.h"
#include "ProductReport.h"
#include "ToolPlatform.h"
#include "core/AnsiText.h"
#include "core/Ascii.h"
#include "core/Streams.h"
#include "package/Checksum.h"
#include "package/Cipher.h"
#include "package/Integrity.h"
#include "package/SubStreams.h"

namespace eapack {

namespace {

struct TEntry {
  std::string What; // for messages
  std::vector<std::string> Parts;
  // Where the enciphered contents start in the installer file, and how many bytes they take.
  std::int32_t DataOffset = 0;
  std::int32_t DataSize = 0;
  std::uint64_t Created = 0;
  std::uint64_t Modified = 0;
  const TChecksum *Expected = nullptr; // the checksum of the plain contents, when the installer has one
};

// Creates the folders of `parts` (all but the last) below `folder`, refusing links and files in the
// way; returns the full path of the last part.
std::string PrepareFolders(const std::string &folder, const std::vector<std::string> &parts) {
  std::string path = folder;
  // Walks the parts one folder at a time and creates what is missing, so each folder on the way is
  // checked before the file is written.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    path = JoinPath(path, parts[i]);
    const TFileInfo info = GetFileInfo(path, false);
    if (info.IsLink)
      throw EInputError(path + ": is a link; extract does not write through links");
    if (!info.Exists)
      CreateFolder(path);
    else if (!info.IsFolder)
      throw EInputError(path + ": is in the way of a folder to extract into");
  }
  path = JoinPath(path, parts.back());
  const TFileInfo info = GetFileInfo(path, false);
  if (info.IsLink)
    throw EInputError(path + ": is a link; extract does not write through links");
  // An existing file is allowed and will be overwritten; anything else in its place is refused.
  if (info.Exists && !info.IsFile)
    throw EInputError(path + ": is in the way of a file to extract");
  return path;
}

void CreateFolderWithParents(const std::string &folder) {
  const TFileInfo info = GetFileInfo(folder);
  if (info.IsFolder)
    return;
  if (info.Exists)
    throw EInputError(folder + ": is not a folder");
  const std::string parent = FolderOf(folder);
  // Recursion stops at a root whose parent is itself, or at "." or an empty parent of a relative
  // path.
  if (parent != folder && parent != "." && !parent.empty())
    CreateFolderWithParents(parent);
  CreateFolder(folder);
}

} // namespace

std::optional<std::vector<std::string>> ExtractionPath(const std::string &target, std::string *problem) {
  auto fail = [&](const std::string &what) -> std::optional<std::vector<std::string>> {
    if (problem)
      *problem = "the target \"" + SanitizeUtf8(target) + "\" " + what;
    return std::nullopt;
  };
  auto unusable = [&](const std::string &part) -> std::string {
    if (part == "..")
      return "leads out of its folder (\"..\")";
    if (part.find(':') != std::string::npos)
      return "names a drive or a stream (\":\")";
    if (!IsValidUtf8(part))
      return "has a part that is not valid UTF-8";
    const std::string why = CheckFileName(part);
    return why.empty() ? why : "has an unusable part \"" + SanitizeUtf8(part) + "\": " + why;
  };
  std::vector<std::string> parts;
  std::string rest = target;
  const std::size_t close = target.find('}');
  // A leading placeholder becomes the first part, lowered and checked like the others:
  // "{App}\bin\x.dll" gives "{app}", "bin", "x.dll".
  if (!target.empty() && target[0] == '{' && close != std::string::npos) {
    parts.push_back(AsciiLower(target.substr(0, close + 1)));
    const std::string why = unusable(parts.back());
    if (!why.empty())
      return fail(why);
    rest = target.substr(close + 1);
  } else if (!target.empty() && (target[0] == '\\' || target[0] == '/')) {
    // Without a placeholder, a leading slash or backslash makes the target absolute.
    return fail("is an absolute path");
  }
  const std::size_t placeholders = parts.size();
  std::size_t start = 0;
  // Running up to start == size takes the part after the last separator. Empty parts from doubled
  // or trailing separators are skipped, so "a//b\" gives "a" and "b".
  while (start <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", start);
    if (end == std::string::npos)
      end = rest.size();
    const std::string part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty())
      continue;
    const std::string why = unusable(part);
    if (!why.empty())
      return fail(why);
    parts.push_back(part);
  }
  // A target of only a placeholder or only separators leaves no file name.
  if (parts.size() == placeholders)
    return fail("names no file");
  return parts;
}

std::vector<std::string> ExtractInstaller(const std::string &path, const std::string &folder) {
  const std::unique_ptr<TPvInstall> install = OpenInstaller(path);
  // Damaged fields could name other targets and contents than were packed.
  const std::string problem = IntegrityProblem(*install, InstallerLength(path, *install).Checked);
  if (!problem.empty())
    throw EInputError(path + ": damaged installer: " + problem + "; nothing was extracted");
  std::vector<TEntry> entries;
  // Validates and queues one entry. Any bad target or time throws here, before writing starts, so
  // such an installer extracts nothing.
  auto add = [&](const std::string &what, const std::string &target, std::int32_t offset, std::int32_t size,
                 std::uint64_t created, std::uint64_t modified, std::size_t index) {
    std::string problem;
    auto parts = ExtractionPath(target, &problem);
    if (!parts)
      throw EInputError(path + ": " + what + ": " + problem + "; nothing was extracted");
    // Windows takes FILETIMEs below 2^63 only.
    if ((created | modified) >> 63 != 0)
      throw EInputError(path + ": damaged installer: " + what +
                        " has a time that is not valid; nothing was extracted");
    entries.push_back({what + " " + SanitizeUtf8(target), std::move(*parts), offset, size, created, modified,
                       EntryChecksum(*install, index)});
  };
  for (std::size_t i = 0; i < install->Files.size(); ++i) {
    const TPvInstallFile &f = *install->Files[i];
    add("file " + std::to_string(i + 1), f.Target, f.DataOffset, f.DataSize, f.Created, f.Modified, i);
  }
  for (std::size_t i = 0; i < install->Execs.size(); ++i) {
    const TPvInstallExec &e = *install->Execs[i];
    // Programs that use an existing file have no contents to extract; program checksums are
    // indexed after all the files.
    if (!e.UseExisting)
      add("program " + std::to_string(i + 1), e.Target, e.DataOffset, e.DataSize, e.Created, e.Modified,
          install->Files.size() + i);
  }

  // The folder is created only after every entry has passed.
  CreateFolderWithParents(folder);
  std::vector<std::string> written;
  TFileStream source(path, TFileMode::OpenRead);
  for (const TEntry &entry : entries) {
    const std::string target = PrepareFolders(folder, entry.Parts);
    bool matches = true;
    try {
      {
        // The window's end is inclusive: offset 1000 and size 10 give bytes 1000 to 1009. The sum
        // is widened to 64 bits before the addition.
        TSubStream window(source, false, entry.DataOffset,
                          static_cast<std::int64_t>(entry.DataOffset) + entry.DataSize - 1);
        window.Seek(0, TSeekOrigin::Beginning);
        TFileStream out(target, TFileMode::Create);
        DecipherContents(window, out, install->FileKey);
      }
      if (entry.Expected) {
        TFileStream written(target, TFileMode::OpenRead);
        matches = ChecksumOf(written, written.GetSize()) == *entry.Expected;
      }
      // Times are set only on contents that matched their checksum or had none recorded.
      if (matches)
        SetFileTimes(target, entry.Created, entry.Modified);
    } catch (const ECipherException &e) {
      DeleteOutputFile(target);
      throw EInputError(path + ": damaged installer: the contents of " + entry.What +
                        " cannot be deciphered (" + e.what() + ")");
    } catch (...) {
      // Any other failure removes the partial file and passes the error on; files from earlier
      // entries stay in place.
      DeleteOutputFile(target);
      throw;
    }
    // A mismatch removes only this file; files from earlier entries stay in place.
    if (!matches) {
      DeleteOutputFile(target);
      throw EInputError(path + ": damaged installer: the contents of " + entry.What +
                        " do not match their checksum; the file was removed");
    }
    written.push_back(target);
  }
  return written;
}

} // namespace eapack
