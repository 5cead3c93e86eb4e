/*
 * Opens installer and uninstaller files for inspection and renders them as text or JSON.
 * OpenInstaller and OpenUninstaller first check the appended data by hand: the magic, complete
 * field lists, and contents that lie within the file. Only then do they load the data into
 * TPvInstall or TPvUninstall, and every failure becomes an EInputError prefixed with the path. The
 * Inspect functions build their reports from the loaded data. They also reopen the file named by
 * FileName to read the Windows version resource of the program part and the signers of a trailing
 * certificate table.
 */
#include "ProductReport.h"

#include <algorithm>

#include "Json.h"
#include "PeResources.h"
#include "Pkcs7.h"
#include "ToolPlatform.h"
#include "core/AnsiText.h"
#include "package/Integrity.h"
#include "package/Signature.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"
#include "package/UninstallData.h"
#include "texts/Languages.h"

namespace eapack {

namespace {

// Every message that reaches the user takes the form "<path>: <what>".
[[noreturn]] void Fail(const std::string &path, const std::string &what) {
  throw EInputError(path + ": " + what);
}

// Checks that the field list after the magic is whole: every field within the file and the list
// closed by its end marker. The fields themselves are read by TPvInstall.
void CheckFieldList(TStream &stream, const std::string &path) {
  TTagStreamAdapter adapter(stream);
  const std::int64_t size = stream.GetSize();
  // The position after the magic is the baseline, so a list holding only an end marker passes.
  std::int64_t last = stream.GetPosition();
  while (adapter.ReadField()) {
    adapter.SkipValue();
    last = stream.GetPosition();
  }
  // The end marker is accepted only as a 5-byte header directly after the last whole field,
  // carrying kEndTag; a list that simply stops fails the check below.
  if (adapter.Corrupt())
    Fail(path, "damaged installer: a field of the package runs past the end of the file");
  // ReadField returned false: at an end marker (a whole header with tag -1) or at the file's end.
  if (last > size || stream.GetPosition() - last != 5 || adapter.Tag() != kEndTag)
    Fail(path, "damaged installer: the package is cut off (it has no end marker)");
}

// Reads the start offset and the magic, leaving the stream after the magic; the kind of appended
// data.
TAppendedKind ReadAppendedKind(TStream &stream, const std::string &path) {
  // The data file of a signed uninstaller starts with its own marker and has no start offset, so
  // it is recognized before any offset is read.
  if (IsUninstallDataFile(stream))
    return TAppendedKind::Uninstaller; // the data file of a signed uninstaller
  const std::int64_t size = stream.GetSize();
  // The start offset is a 4-byte field at kStartOffsetPosition, so the file must reach past it.
  if (size < kStartOffsetPosition + 4)
    Fail(path, "not an installer: the file is too short (" + std::to_string(size) + " bytes)");
  const std::int64_t start = ReadStartOffset(stream);
  // A start offset of 0 means nothing is appended. The file counts as an uninstaller only if its
  // data file exists beside it; otherwise the check below rejects it.
  if (start == 0 && GetFileInfo(UninstallDataPath(path)).IsFile)
    return TAppendedKind::Uninstaller; // a signed uninstaller, its data in the file beside it
  // The package must begin after the offset field and leave room for its 4-byte magic: with a size
  // of 1000, a start of 996 passes and 997 fails.
  if (start <= kStartOffsetPosition + 4 || start > size - 4)
    Fail(path, "not an installer: no package is appended to it");
  stream.Seek(start, TSeekOrigin::Beginning);
  std::uint8_t magic[4];
  stream.ReadBuffer(magic, 4);
  // The two magics are told apart here; any other 4 bytes mean no package.
  if (std::string(reinterpret_cast<char *>(magic), 4) == "QXRM")
    return TAppendedKind::Uninstaller;
  if (std::string(reinterpret_cast<char *>(magic), 4) != "QXPK")
    Fail(path, "not an installer: no package is appended to it");
  return TAppendedKind::Installer;
}

// Leaves the stream just after the package magic, which is where CheckFieldList starts.
void CheckAppendedData(TStream &stream, const std::string &path) {
  if (ReadAppendedKind(stream, path) == TAppendedKind::Uninstaller)
    Fail(path, "this is an uninstaller (Uninstall.exe): it holds uninstall data, no package of files");
}

// Checks that the uninstall data after the magic are whole: every field within the file and
// nothing after the last one but, at most, an end marker.
void CheckUninstallFields(TStream &stream, const std::string &path) {
  // Works like CheckFieldList, but each group is walked to its own end marker, and the file must
  // end right after the last field or its end marker.
  TTagStreamAdapter adapter(stream);
  const std::int64_t size = stream.GetSize();
  std::int64_t last = stream.GetPosition();
  while (adapter.ReadField()) {
    if (adapter.TypeCode() == kTypeGroup) {
      // A group is whole only with its end marker: a cut-off one would swallow what follows.
      std::int64_t before = stream.GetPosition();
      while (adapter.ReadField()) {
        adapter.SkipValue();
        before = stream.GetPosition();
      }
      // A group's end marker must sit 5 bytes after its last whole field; a corrupt value inside
      // the group is left to the check after the loop.
      if (!adapter.Corrupt() && (stream.GetPosition() - before != 5 || adapter.Tag() != kEndTag))
        Fail(path, "damaged uninstaller: the uninstall data end inside a group");
    } else {
      adapter.SkipValue();
    }
    last = stream.GetPosition();
  }
  if (adapter.Corrupt() || last > size)
    Fail(path, "damaged uninstaller: a field of the uninstall data runs past the end of the file");
  // The outer end marker is optional: with it the data end 5 bytes after the last field, without
  // it at the field. For example, with a size of 500, last at 480 and a marker, end is 485 and 15
  // trailing bytes are reported.
  const bool endMarker = stream.GetPosition() - last == 5 && adapter.Tag() == kEndTag;
  const std::int64_t end = endMarker ? last + 5 : last;
  if (end != size)
    Fail(path, "damaged uninstaller: " + std::to_string(size - end) +
                   " bytes after the last whole field of the uninstall data");
}

void CheckContents(const std::string &path, std::int64_t size, const std::string &what,
                   std::int32_t dataOffset, std::int32_t dataSize) {
  // Stored contents come in 16-byte blocks, so a size of 0 or 40 is refused while 48 passes.
  if (dataSize < 16 || dataSize % 16 != 0)
    Fail(path, "damaged installer: " + what + " has contents of " + std::to_string(dataSize) +
                   " bytes (a multiple of 16 is expected)");
  // The offset is widened to 64 bits before the add, so the sum cannot overflow int32. An offset
  // of 100 and a size of 32 in a 120-byte file end at 132 and fail.
  if (dataOffset < 0 || static_cast<std::int64_t>(dataOffset) + dataSize > size)
    Fail(path, "damaged installer: the contents of " + what + " lie outside the file");
}

// The package's strings are UTF-8 once read; stored bytes that are not (a document in RTF, a damaged
// file) are shown with U+FFFD in their place.
std::string Utf8(const std::string &text) { return SanitizeUtf8(text); }

// Gives only major.minor; ProductText adds the build and release separately.
std::string Version(const TPvData &data) {
  return std::to_string(data.VersionMajor) + "." + std::to_string(data.VersionMinor);
}

} // namespace

// The checks run on a stream opened here, and LoadFromFile then reads the file again by path. The
// order matters, because CheckAppendedData leaves the stream after the magic, where CheckFieldList
// begins. Contents ranges are checked after loading, against the size taken on opening.
std::unique_ptr<TPvInstall> OpenInstaller(const std::string &path) {
  auto install = std::make_unique<TPvInstall>();
  std::int64_t size = 0;
  try {
    TFileStream stream(path, TFileMode::OpenRead);
    size = stream.GetSize();
    CheckAppendedData(stream, path);
    CheckFieldList(stream, path);
    install->LoadFromFile(path);
  } catch (const EInputError &) {
    throw;
  } catch (const EFOpenError &e) {
    throw EInputError(e.what());
  } catch (const Exception &e) {
    Fail(path, std::string("damaged installer: ") + e.what());
  }
  // Programs that use an existing file store no contents and are skipped below.
  for (std::size_t i = 0; i < install->Files.size(); ++i) {
    const TPvInstallFile &file = *install->Files[i];
    CheckContents(path, size, "file " + std::to_string(i + 1) + " (" + Utf8(file.Target) + ")",
                  file.DataOffset, file.DataSize);
  }
  for (std::size_t i = 0; i < install->Execs.size(); ++i) {
    const TPvInstallExec &exec = *install->Execs[i];
    if (!exec.UseExisting)
      CheckContents(path, size, "program " + std::to_string(i + 1) + " (" + Utf8(exec.Target) + ")",
                    exec.DataOffset, exec.DataSize);
  }
  return install;
}

// Without integrity data the whole file counts. With it, a certificate table found after the
// recorded length makes that length the installer's; otherwise the file size is used.
TInstallerLength InstallerLength(const std::string &path, const TPvInstall &install) {
  try {
    TFileStream stream(path, TFileMode::OpenRead);
    const std::int64_t size = stream.GetSize();
    if (!install.Integrity)
      return {size, std::nullopt};
    std::optional<TCertificateTable> signature =
        TrailingCertificateTable(stream, size, install.Integrity->Length);
    return {signature ? install.Integrity->Length : size, signature};
  } catch (const EFOpenError &e) {
    throw EInputError(e.what());
  } catch (const Exception &e) {
    Fail(path, e.what());
  }
}

// Only classifies the file; damaged data are not detected here.
TAppendedKind AppendedKindOf(const std::string &path) {
  try {
    TFileStream stream(path, TFileMode::OpenRead);
    return ReadAppendedKind(stream, path);
  } catch (const EInputError &) {
    throw;
  } catch (const Exception &e) {
    throw EInputError(path + ": " + e.what());
  }
}

// `path` starts as the program and switches to the data file when the data are kept beside it, so
// later errors name the file at fault.
std::unique_ptr<TPvUninstall> OpenUninstaller(const std::string &program) {
  auto uninstall = std::make_unique<TPvUninstall>();
  std::string path = program;
  try {
    TFileStream stream(program, TFileMode::OpenRead);
    if (ReadAppendedKind(stream, program) != TAppendedKind::Uninstaller)
      Fail(program, "this is an installer, not an uninstaller");
    // Remembered because the tests below move the stream; the else branch seeks back to it before
    // the fields are checked.
    const std::int64_t afterMagic = stream.GetPosition();
    // A program whose data are in the file beside it: that file is read and checked.
    std::optional<TFileStream> dataFile;
    // This is the same test as in ReadAppendedKind: a program that is not itself a data file and
    // has a start offset of 0 keeps its data in the file beside it.
    if (!IsUninstallDataFile(stream) && ReadStartOffset(stream) == 0) {
      path = UninstallDataPath(program);
      dataFile.emplace(path, TFileMode::OpenRead);
      if (!IsUninstallDataFile(*dataFile))
        Fail(path, "damaged uninstaller: the data file does not start with the uninstall data");
    } else {
      stream.Seek(afterMagic, TSeekOrigin::Beginning);
    }
    TStream &data = dataFile ? static_cast<TStream &>(*dataFile) : stream;
    CheckUninstallFields(data, path);
    uninstall->LoadFromFile(path);
    // The data are loaded from `path` but named after the program, so VersionResourceOf and the
    // reports read the program's own file.
    uninstall->FileName = program; // the program's own properties are shown
  } catch (const EInputError &) {
    throw;
  } catch (const EFOpenError &e) {
    throw EInputError(e.what());
  } catch (const Exception &e) {
    Fail(path, std::string("damaged uninstaller: ") + e.what());
  }
  return uninstall;
}

namespace {

// The product lines that installers and uninstallers share.
std::string ProductText(const char *kind, const TPvData &d) {
  // Produces, for example, "Installer of Name v1.2, build 3, release 4"; a zero build or release
  // is left out.
  std::string out = std::string(kind) + " of " + Utf8(d.ProductName) + " v" + Version(d);
  if (d.Build > 0)
    out += ", build " + std::to_string(d.Build);
  if (d.Release > 0)
    out += ", release " + std::to_string(d.Release);
  out += "\n";
  // The product name already heads the text, so it is skipped here; empty text fields and number
  // fields (those without Text) are left out.
  for (const TPvProductField &field : kProductFields)
    if (field.Text && field.Tag != kTagProductName && !(d.*field.Text).empty())
      out += std::string(field.Label) + ": " + Utf8(d.*field.Text) + "\n";
  if (d.StoredUtf8)
    out += "Strings: stored as UTF-8\n";
  return out;
}

std::string BannerText(const TJpegPicture &banner) {
  // Reports the stored JPEG's width, height and size in bytes.
  if (banner.Empty())
    return "Banner: none\n";
  return "Banner: " + std::to_string(banner.Width()) + " x " + std::to_string(banner.Height()) + " JPEG, " +
         std::to_string(banner.FileImage().size()) + " bytes\n";
}

std::string TranslationsText(const TPvTrans &translations) {
  std::string out = "Translations: " + std::to_string(translations.Count()) + "\n";
  for (std::int32_t i = 0; i < translations.Count(); ++i) {
    const TPvTransItem &item = translations.Items(i);
    // The language code is shown only when set, and an item without an id is shown as "(no id)".
    out += "  " + (item.Language ? "[" + CodeOfLanguage(item.Language) + "] " : std::string()) +
           (item.Id ? std::to_string(*item.Id) : std::string("(no id)")) + "=" + SanitizeUtf8(item.Text) +
           "\n";
  }
  return out;
}

// Every field is written, empty or not, and "version" is inserted right after the product name, so
// the key order follows kProductFields.
void ProductJson(TJsonWriter &j, const TPvData &d) {
  j.Key("product");
  j.BeginObject();
  for (const TPvProductField &field : kProductFields) {
    if (field.Text)
      j.Field(field.Key, Utf8(d.*field.Text));
    else
      j.Field(field.Key, d.*field.Number);
    if (field.Tag == kTagProductName)
      j.Field("version", Version(d));
  }
  j.EndObject();
}

void TranslationsJson(TJsonWriter &j, const TPvTrans &translations) {
  j.Key("translations");
  j.BeginArray();
  for (std::int32_t i = 0; i < translations.Count(); ++i) {
    const TPvTransItem &item = translations.Items(i);
    j.BeginObject();
    j.Key("id");
    // An item without an id gets JSON null rather than a number.
    if (item.Id)
      j.Integer(*item.Id);
    else
      j.Null();
    j.Field("text", item.Text);
    if (item.Language)
      j.Field("language", CodeOfLanguage(item.Language));
    j.EndObject();
  }
  j.EndArray();
}

void PathsJson(TJsonWriter &j, const std::string &key, const std::vector<std::string> &paths) {
  j.Key(key);
  j.BeginArray();
  for (const std::string &path : paths)
    j.String(Utf8(path));
  j.EndArray();
}

// Writes lowercase hex, two digits per byte, in the checksum's byte order.
std::string Hex(const TChecksum &sum) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t byte : sum)
    out.append({digits[byte >> 4], digits[byte & 15]});
  return out;
}

// A missing fields checksum counts as not ok, the same as a mismatch.
bool FieldsOk(const TPvIntegrity &integrity) {
  return integrity.HasFieldChecksum && integrity.ActualFieldChecksum == integrity.FieldChecksum;
}

std::string IntegrityText(const TPvInstall &d, std::int64_t fileSize) {
  if (!d.Integrity)
    return "Integrity: none (built without integrity data)\n";
  const TPvIntegrity &integrity = *d.Integrity;
  std::string out = "Integrity: ";
  // A negative length means none was recorded.
  out += integrity.Length < 0 ? std::string("no length")
                              : "length " + std::to_string(integrity.Length) + " bytes";
  out += !integrity.HasFieldChecksum ? ", no fields checksum"
         : FieldsOk(integrity)       ? ", fields checksum ok"
                                     : ", fields checksum does not match";
  out += ", " + std::to_string(integrity.EntryChecksums.size()) + " entry checksums";
  // The problem text depends on the file size passed in, which is the installer length when a
  // signature follows.
  const std::string problem = IntegrityProblem(d, fileSize);
  if (!problem.empty())
    out += "; damaged: " + problem;
  return out + "\n";
}

void IntegrityJson(TJsonWriter &j, const TPvInstall &d, std::int64_t fileSize) {
  j.Key("integrity");
  if (!d.Integrity) {
    j.Null();
    return;
  }
  const TPvIntegrity &integrity = *d.Integrity;
  j.BeginObject();
  j.Key("length");
  // Gives null for a negative length, as the text form prints "no length".
  if (integrity.Length < 0)
    j.Null();
  else
    j.Integer(integrity.Length);
  j.Field("fields_ok", FieldsOk(integrity));
  j.Field("entry_checksums", static_cast<std::int64_t>(integrity.EntryChecksums.size()));
  j.Field("problem", IntegrityProblem(d, fileSize));
  j.EndObject();
}

// The signers of the signature after the package, read from the installer's file; nothing for an
// installer not read from a file.
std::optional<TSigners> SignersOf(const TPvData &d, const TCertificateTable &table) {
  // An installer not loaded from a file has nothing to reopen.
  if (d.FileName.empty())
    return std::nullopt;
  std::vector<std::uint8_t> bytes;
  try {
    TFileStream file(d.FileName, TFileMode::OpenRead);
    // Size is compared with the room left after Offset rather than with Offset + Size, so a huge
    // Size cannot overflow; negative values are refused first.
    if (table.Offset < 0 || table.Size < 0 || table.Size > file.GetSize() - table.Offset)
      return TSigners{{}, "could not read the signature: the certificate table lies outside the file"};
    bytes.resize(static_cast<std::size_t>(table.Size));
    file.Seek(table.Offset, TSeekOrigin::Beginning);
    file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  } catch (const std::exception &e) {
    return TSigners{{}, std::string("could not read the signature: ") + e.what()};
  }
  return ReadCertificateTableSigners(bytes.data(), bytes.size());
}

// Returns an empty string when no table follows the package. The size and entry count come from
// the table record, and the signers come from reading the table's bytes again.
std::string SignatureText(const TPvData &d, const std::optional<TCertificateTable> &signature) {
  if (!signature)
    return {};
  std::string out = "Signature: " + std::to_string(signature->Size) + " bytes after the package, " +
                    std::to_string(signature->Entries) + (signature->Entries == 1 ? " entry" : " entries") +
                    "\n";
  const std::optional<TSigners> signers = SignersOf(d, *signature);
  if (!signers)
    return out;
  const std::size_t count = signers->Signers.size();
  out += "  " + std::to_string(count) + (count == 1 ? " signature" : " signatures") +
         ", not verified (the certificate chain is the signing tool's to check)\n";
  for (const TSigner &signer : signers->Signers)
    out += std::string(signer.Nested ? "  nested, signed by " : "  signed by ") +
           (signer.Subject.empty() ? std::string("(an empty subject)") : signer.Subject) + "; digest " +
           signer.Digest + "\n";
  if (!signers->Problem.empty())
    out += "  " + signers->Problem + "\n";
  return out;
}

// The signers, beside the "signature" object that describes the table.
void SignersJson(TJsonWriter &j, const TPvData &d, const std::optional<TCertificateTable> &signature) {
  // Gives null both when there is no table and when the installer was not read from a file.
  const std::optional<TSigners> signers = signature ? SignersOf(d, *signature) : std::nullopt;
  j.Key("signers");
  if (!signers) {
    j.Null();
    return;
  }
  j.BeginObject();
  // Always false, because the signatures are only read, never checked.
  j.Field("verified", false);
  j.Key("signatures");
  j.BeginArray();
  for (const TSigner &signer : signers->Signers) {
    j.BeginObject();
    j.Field("signer", signer.Subject);
    j.Field("digest", signer.Digest);
    j.Field("nested", signer.Nested);
    j.EndObject();
  }
  j.EndArray();
  j.Field("problem", signers->Problem);
  j.EndObject();
}

void SignatureJson(TJsonWriter &j, const std::optional<TCertificateTable> &signature) {
  j.Key("signature");
  if (!signature) {
    j.Null();
    return;
  }
  j.BeginObject();
  j.Field("size", signature->Size);
  j.Field("entries", signature->Entries);
  j.EndObject();
}

// The version resource of the program part of a file (the bytes before the appended data).
struct TVersionResource {
  // Present with an empty Problem is the normal case; when neither is set, no version resource was
  // found.
  bool Present = false;
  std::string Problem; // set: unreadable
  TVersionView View;
};

// Returns nullopt without a file name; otherwise any exception's text goes into Problem instead of
// propagating.
std::optional<TVersionResource> VersionResourceOf(const TPvData &d) {
  if (d.FileName.empty())
    return std::nullopt;
  TVersionResource resource;
  try {
    TFileStream file(d.FileName, TFileMode::OpenRead);
    const std::int64_t size = file.GetSize();
    std::uint8_t mz[2] = {};
    if (size >= 2)
      file.ReadBuffer(mz, 2);
    // A file shorter than two bytes keeps mz zeroed and ends here, as does one that does not start
    // with MZ.
    if (mz[0] != 'M' || mz[1] != 'Z')
      return resource; // no program, so no resources
    // A signed uninstaller has no appended data (start offset 0): all of it is the program.
    std::int64_t program = size < kStartOffsetPosition + 4 ? size : ReadStartOffset(file);
    if (program == 0)
      program = size;
    // A negative offset, or one beyond the file, cannot be where the program ends.
    if (program <= 0 || program > size)
      throw EPeResourceError("the program part ends at " + std::to_string(program) + ", outside the file");
    std::vector<std::uint8_t> image(static_cast<std::size_t>(program));
    file.Seek(0, TSeekOrigin::Beginning);
    file.ReadBuffer(image.data(), program);
    const TResourceTree tree = ReadPeResources(image);
    // The first name in the map's order (named before numbered) and its lowest language id are
    // read.
    const auto type = tree.find(TResourceKey{u"", kRtVersion});
    if (type == tree.end() || type->second.empty() || type->second.begin()->second.empty())
      return resource;
    resource.View = ReadVersionResource(type->second.begin()->second.begin()->second);
    resource.Present = true;
  } catch (const std::exception &e) {
    resource.Problem = e.what();
    // An exception with an empty message must still mark the resource as unreadable, since an
    // empty Problem would mean no resource at all.
    if (resource.Problem.empty())
      resource.Problem = "no reason given";
  }
  return resource;
}

std::string FileVersion(const TVersionView &v) {
  return std::to_string(v.FileVersionMs >> 16) + "." + std::to_string(v.FileVersionMs & 0xFFFF) + "." +
         std::to_string(v.FileVersionLs >> 16) + "." + std::to_string(v.FileVersionLs & 0xFFFF);
}

// The strings in the order Explorer's properties show the common ones, then the others by name.
std::vector<std::pair<std::string, std::string>> VersionStrings(const TVersionView &v) {
  static const char *const first[] = {"ProductName", "ProductVersion", "CompanyName",     "FileDescription",
                                      "FileVersion", "LegalCopyright", "OriginalFilename"};
  std::vector<std::pair<std::string, std::string>> out;
  for (const char *key : first)
    if (const auto it = v.Strings.find(key); it != v.Strings.end())
      out.emplace_back(*it);
  // Strings is a std::map, so the remaining keys come sorted, each once.
  for (const auto &entry : v.Strings)
    if (std::find(std::begin(first), std::end(first), entry.first) == std::end(first))
      out.emplace_back(entry);
  return out;
}

// UTF-8 for a terminal: control characters shown as U+FFFD.
std::string Printable(const std::string &text) {
  std::string out;
  // Runs after SanitizeUtf8, where bytes of multi-byte sequences are all 0x80 or above, so only
  // control characters are replaced; a tab becomes U+FFFD.
  for (const char c : SanitizeUtf8(text))
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      out += "\xEF\xBF\xBD";
    else
      out += c;
  return out;
}

// Nothing when the image has no version resource, or the file was not read.
std::string VersionResourceText(const TPvData &d) {
  const std::optional<TVersionResource> resource = VersionResourceOf(d);
  // A missing file name and a missing resource both print nothing; only a Problem without Present
  // prints the unreadable line.
  if (!resource || (!resource->Present && resource->Problem.empty()))
    return {};
  if (!resource->Present)
    return "Version resource: unreadable (" + Printable(resource->Problem) + ")\n";
  std::string out = "Version resource: file version " + FileVersion(resource->View) + "\n";
  for (const auto &[key, value] : VersionStrings(resource->View))
    out += "  " + Printable(key) + ": " + Printable(value) + "\n";
  return out;
}

void VersionResourceJson(TJsonWriter &j, const TPvData &d) {
  const std::optional<TVersionResource> resource = VersionResourceOf(d);
  j.Key("version_resource");
  if (!resource || (!resource->Present && resource->Problem.empty())) {
    j.Null();
    return;
  }
  j.BeginObject();
  if (resource->Present) {
    j.Field("file_version", FileVersion(resource->View));
    j.Key("strings");
    j.BeginObject();
    for (const auto &[key, value] : VersionStrings(resource->View))
      j.Field(key, value);
    j.EndObject();
  } else {
    j.Field("problem", resource->Problem);
  }
  j.EndObject();
}

// Files take indexes 0 to Files.size()-1 and programs follow them; the callers compute the index
// that way.
void EntryChecksumJson(TJsonWriter &j, const TPvInstall &d, std::size_t index) {
  j.Key("checksum");
  if (const TChecksum *sum = EntryChecksum(d, index))
    j.String(Hex(*sum));
  else
    j.Null();
}

} // namespace

std::string InspectText(const TPvUninstall &d) {
  std::string out = ProductText("Uninstaller", d);
  out += VersionResourceText(d);
  out += BannerText(d.Banner);
  out += "Folders to remove: " + std::to_string(d.FoldersToRemove.size()) + "\n";
  for (const std::string &folder : d.FoldersToRemove)
    out += "  " + Utf8(folder) + "\n";
  out += "Files to remove: " + std::to_string(d.FilesToRemove.size()) + "\n";
  for (const std::string &file : d.FilesToRemove)
    out += "  " + Utf8(file) + "\n";
  out += TranslationsText(d.Translations);
  // Without integrity data the report ends here, so the roots are not listed.
  if (!d.HasIntegrity)
    return out + "Integrity: none (written without integrity data)\n";
  out += std::string("Integrity: ") + (d.Intact ? "intact" : "damaged (the checksum does not match)") +
         "; roots: " + std::to_string(d.Roots.size()) + "\n";
  for (const std::string &root : d.Roots)
    out += "  " + Utf8(root) + "\n";
  return out;
}

// Lists and texts are written even when empty; integrity is null when the uninstaller has none.
std::string InspectJson(const TPvUninstall &d) {
  TJsonWriter j;
  j.BeginObject();
  j.Field("kind", "uninstaller");
  ProductJson(j, d);
  VersionResourceJson(j, d);
  j.Field("banner_size", static_cast<std::int64_t>(d.Banner.FileImage().size()));
  TranslationsJson(j, d.Translations);
  PathsJson(j, "folders_to_remove", d.FoldersToRemove);
  PathsJson(j, "files_to_remove", d.FilesToRemove);
  j.Key("integrity");
  if (d.HasIntegrity) {
    j.BeginObject();
    j.Field("intact", d.Intact);
    PathsJson(j, "roots", d.Roots);
    j.EndObject();
  } else {
    j.Null();
  }
  j.EndObject();
  return j.Text();
}

std::string InspectText(const TPvInstall &d, std::int64_t length,
                        const std::optional<TCertificateTable> &signature) {
  std::string out = ProductText("Installer", d);
  out += VersionResourceText(d);
  // A document shows as "none" or as its size in bytes, never as its text.
  auto document = [](const std::string &text) {
    return text.empty() ? std::string("none") : std::to_string(text.size()) + " bytes";
  };
  out += "Licence: " + document(d.LicenseText) + "; information: " + document(d.InfoText) +
         "; what's new: " + document(d.NewsText) + "\n";
  out += BannerText(d.Banner);
  if (!d.SettingsOverride.empty())
    out += "Settings override: \"" + Utf8(d.SettingsOverride) + "\"\n";
  // The theme appears only when it differs from kThemeSystem; any value other than kThemeDark is
  // shown as light.
  if (d.Theme != kThemeSystem)
    out += std::string("Wizard theme: ") + (d.Theme == kThemeDark ? "dark" : "light") + "\n";
  // A non-empty patch means the uninstaller was signed at the build; only its size is shown.
  if (!d.UninstallerPatch.empty())
    out += "Uninstaller: signed at the build (" + std::to_string(d.UninstallerPatch.size()) +
           " bytes of what signing changed)\n";
  out += "Files: " + std::to_string(d.Files.size()) + "\n";
  for (const auto &f : d.Files) {
    out += "  " + Utf8(f->Target) + "  (" + std::to_string(f->DataSize) + " bytes stored, modified " +
           FileTimeToIso(f->Modified);
    if (f->KeepNewer)
      out += ", keep newer";
    if (f->KeepOnUninstall)
      out += ", kept on uninstall";
    if (!f->Shortcut.empty())
      out += ", shortcut \"" + Utf8(f->Shortcut) + "\"";
    out += ")\n";
  }
  out += "Programs: " + std::to_string(d.Execs.size()) + "\n";
  for (const auto &e : d.Execs) {
    out += "  at " + std::to_string(e->RunAt) + ": " + Utf8(e->Caption) + " = " + Utf8(e->Target);
    if (!e->Parameters.empty())
      out.append(" ").append(Utf8(e->Parameters));
    // A program that uses an existing file stores no data, so no size is shown.
    out +=
        e->UseExisting ? "  (existing program)\n" : "  (" + std::to_string(e->DataSize) + " bytes stored)\n";
  }
  out += TranslationsText(d.Translations);
  out += IntegrityText(d, length);
  out += SignatureText(d, signature);
  return out;
}

std::string InspectJson(const TPvInstall &d, std::int64_t length,
                        const std::optional<TCertificateTable> &signature) {
  TJsonWriter j;
  j.BeginObject();
  j.Field("kind", "installer");
  ProductJson(j, d);
  VersionResourceJson(j, d);
  j.Field("license_text", Utf8(d.LicenseText));
  j.Field("info_text", Utf8(d.InfoText));
  j.Field("news_text", Utf8(d.NewsText));
  j.Field("settings_override", Utf8(d.SettingsOverride));
  j.Field("banner_size", static_cast<std::int64_t>(d.Banner.FileImage().size()));
  j.Field("signed_uninstaller_patch", static_cast<std::int64_t>(d.UninstallerPatch.size()));
  j.Key("files");
  j.BeginArray();
  for (const auto &f : d.Files) {
    j.BeginObject();
    j.Field("target", Utf8(f->Target));
    j.Field("shortcut", Utf8(f->Shortcut));
    j.Field("keep_newer", f->KeepNewer);
    j.Field("keep_on_uninstall", f->KeepOnUninstall);
    j.Field("created", FileTimeToIso(f->Created));
    j.Field("modified", FileTimeToIso(f->Modified));
    j.Field("data_offset", f->DataOffset);
    j.Field("data_size", f->DataSize);
    // The index comes from the element's address in Files, because the range-for has no counter.
    EntryChecksumJson(j, d, static_cast<std::size_t>(&f - d.Files.data()));
    j.EndObject();
  }
  j.EndArray();
  j.Key("programs");
  j.BeginArray();
  for (const auto &e : d.Execs) {
    j.BeginObject();
    j.Field("use_existing", e->UseExisting);
    j.Field("target", Utf8(e->Target));
    j.Field("caption", Utf8(e->Caption));
    j.Field("parameters", Utf8(e->Parameters));
    j.Field("run_at", static_cast<std::int32_t>(e->RunAt));
    j.Field("created", FileTimeToIso(e->Created));
    j.Field("modified", FileTimeToIso(e->Modified));
    j.Field("data_offset", e->DataOffset);
    j.Field("data_size", e->DataSize);
    // Program checksums follow the file checksums, hence the offset of Files.size().
    EntryChecksumJson(j, d, d.Files.size() + static_cast<std::size_t>(&e - d.Execs.data()));
    j.EndObject();
  }
  j.EndArray();
  TranslationsJson(j, d.Translations);
  SignersJson(j, d, signature);
  IntegrityJson(j, d, length);
  SignatureJson(j, signature);
  j.EndObject();
  return j.Text();
}

} // namespace eapack
