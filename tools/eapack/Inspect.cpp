/*
 * Opens an installer package and renders it for people or as JSON. OpenInstaller checks the raw
 * file on its own stream first: the start offset, the magic, and a field list that is complete. It
 * then lets TPvInstall load the package and checks that each entry's stored contents lie inside
 * the file. Problems it recognises are raised as EInputError. InspectText and InspectJson only
 * read a loaded TPvInstall: they convert its ANSI fields with AnsiToUtf8 and take translation
 * texts as UTF-8 already.
 */
#include "Inspect.h"

#include "AnsiText.h"
#include "Json.h"
#include "ToolPlatform.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"

namespace eapack {

namespace {

// Prefixes the message with the path, so the error names the installer it came from.
[[noreturn]] void Fail(const std::string &path, const std::string &what) {
  throw EInputError(path + ": " + what);
}

// Checks that the field list after the magic is whole: every field within the file and the list
// closed by its end marker. The fields themselves are read by TPvInstall.
void CheckFieldList(TStream &stream, const std::string &path) {
  TTagStreamAdapter adapter(stream);
  const std::int64_t size = stream.GetSize();
  // `last` is the position after the last complete field, so the end marker can be measured from
  // it.
  std::int64_t last = stream.GetPosition();
  while (adapter.ReadField()) {
    adapter.SkipValue();
    last = stream.GetPosition();
  }
  // Corrupt means a value ran past the file. Otherwise the final read must have used exactly 5
  // bytes after `last` and carried the end tag, which a file cut inside a header fails.
  if (adapter.Corrupt())
    Fail(path, "damaged installer: a field of the package runs past the end of the file");
  // ReadField returned false: at an end marker (a whole header with tag -1) or at the file's end.
  if (last > size || stream.GetPosition() - last != 5 || adapter.Tag() != kEndTag)
    Fail(path, "damaged installer: the package is cut off (it has no end marker)");
}

// Reads the start offset and the magic; returns the kind of appended data.
void CheckAppendedData(TStream &stream, const std::string &path) {
  const std::int64_t size = stream.GetSize();
  // The file is too short to hold even the 4-byte start offset at kStartOffsetPosition.
  if (size < kStartOffsetPosition + 4)
    Fail(path, "not an installer: the file is too short (" + std::to_string(size) + " bytes)");
  const std::int64_t start = ReadStartOffset(stream);
  // The package must start after the offset field and leave room for its 4-byte magic: a 1000-byte
  // file accepts starts up to 996.
  if (start <= kStartOffsetPosition + 4 || start > size - 4)
    Fail(path, "not an installer: no package is appended to it");
  stream.Seek(start, TSeekOrigin::Beginning);
  std::uint8_t magic[4];
  stream.ReadBuffer(magic, 4);
  // QXRM gets its own message, and anything other than QXPK is refused.
  if (std::string(reinterpret_cast<char *>(magic), 4) == "QXRM")
    Fail(path, "this is an uninstaller (Uninstall.exe); reading uninstall data is not supported yet");
  if (std::string(reinterpret_cast<char *>(magic), 4) != "QXPK")
    Fail(path, "not an installer: no package is appended to it");
}

void CheckContents(const std::string &path, std::int64_t size, const std::string &what,
                   std::int32_t dataOffset, std::int32_t dataSize) {
  // Stored contents come in whole 16-byte blocks, at least one: 40 bytes fails and 48 passes.
  if (dataSize < 16 || dataSize % 16 != 0)
    Fail(path, "damaged installer: " + what + " has contents of " + std::to_string(dataSize) +
                   " bytes (a multiple of 16 is expected)");
  // Widening to 64 bits keeps offset plus size from overflowing int32. Offset 100 with 32 bytes in
  // a 120-byte file ends at 132 and fails.
  if (dataOffset < 0 || static_cast<std::int64_t>(dataOffset) + dataSize > size)
    Fail(path, "damaged installer: the contents of " + what + " lie outside the file");
}

std::string Utf8(const std::string &ansi) { return AnsiToUtf8(ansi); }

std::string Version(const TPvData &data) {
  return std::to_string(data.VersionMajor) + "." + std::to_string(data.VersionMinor);
}

} // namespace

// The raw checks run before LoadFromFile so that a cut-off or foreign file gets a specific
// message. The size kept here bounds the entry contents checked after loading.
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
    // A file that cannot be opened keeps the open error's own text.
    throw EInputError(e.what());
  } catch (const Exception &e) {
    // Any other library error while loading is reported as damaged data.
    Fail(path, std::string("damaged installer: ") + e.what());
  }
  for (std::size_t i = 0; i < install->Files.size(); ++i) {
    const TPvInstallFile &file = *install->Files[i];
    CheckContents(path, size, "file " + std::to_string(i + 1) + " (" + Utf8(file.Target) + ")",
                  file.DataOffset, file.DataSize);
  }
  for (std::size_t i = 0; i < install->Execs.size(); ++i) {
    const TPvInstallExec &exec = *install->Execs[i];
    // A program that runs an existing one stores no contents, so it has no offset or size to
    // check.
    if (!exec.UseExisting)
      CheckContents(path, size, "program " + std::to_string(i + 1) + " (" + Utf8(exec.Target) + ")",
                    exec.DataOffset, exec.DataSize);
  }
  return install;
}

// Optional contact fields are left out when empty, and documents are given by size only.
std::string InspectText(const TPvInstall &d) {
  std::string out;
  auto line = [&](const std::string &label, const std::string &value) {
    if (!value.empty())
      out += label + ": " + value + "\n";
  };
  out += "Installer of " + Utf8(d.ProductName) + " v" + Version(d);
  // Build and release appear only when positive, as in "Installer of X v2.5, build 7".
  if (d.Build > 0)
    out += ", build " + std::to_string(d.Build);
  if (d.Release > 0)
    out += ", release " + std::to_string(d.Release);
  out += "\n";
  line("Publisher", Utf8(d.Publisher));
  line("Website", Utf8(d.Website));
  line("Address", Utf8(d.Address));
  line("Contact", Utf8(d.ContactName));
  line("E-mail", Utf8(d.ContactEmail));
  auto document = [](const std::string &text) {
    return text.empty() ? std::string("none") : std::to_string(text.size()) + " bytes";
  };
  out += "Licence: " + document(d.LicenseText) + "; information: " + document(d.InfoText) +
         "; what's new: " + document(d.NewsText) + "\n";
  if (d.Banner.Empty())
    out += "Banner: none\n";
  else
    out += "Banner: " + std::to_string(d.Banner.Width()) + " x " + std::to_string(d.Banner.Height()) +
           " JPEG, " + std::to_string(d.Banner.FileImage().size()) + " bytes\n";
  if (!d.SettingsOverride.empty())
    out += "Settings override: \"" + Utf8(d.SettingsOverride) + "\"\n";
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
    out +=
        e->UseExisting ? "  (existing program)\n" : "  (" + std::to_string(e->DataSize) + " bytes stored)\n";
  }
  out += "Translations: " + std::to_string(d.Translations.Count()) + "\n";
  // An entry without an id prints "(no id)"; its text is sanitised as UTF-8 rather than converted
  // from ANSI.
  for (std::int32_t i = 0; i < d.Translations.Count(); ++i) {
    const TPvTransItem &item = d.Translations.Items(i);
    out += "  " + (item.Id ? std::to_string(*item.Id) : std::string("(no id)")) + "=" +
           SanitizeUtf8(item.Text) + "\n";
  }
  return out;
}

// Unlike the text form, each key is written even when its value is empty or zero.
std::string InspectJson(const TPvInstall &d) {
  TJsonWriter j;
  j.BeginObject();
  // A string literal picks the const char * overload of Field; without it, the pointer would
  // convert to bool and select the bool overload.
  j.Field("kind", "installer");
  j.Key("product");
  j.BeginObject();
  j.Field("name", Utf8(d.ProductName));
  j.Field("version", Version(d));
  j.Field("version_major", d.VersionMajor);
  j.Field("version_minor", d.VersionMinor);
  j.Field("build", d.Build);
  j.Field("release", d.Release);
  j.Field("publisher", Utf8(d.Publisher));
  j.Field("website", Utf8(d.Website));
  j.Field("address", Utf8(d.Address));
  j.Field("contact_name", Utf8(d.ContactName));
  j.Field("contact_email", Utf8(d.ContactEmail));
  j.EndObject();
  j.Field("license_text", Utf8(d.LicenseText));
  j.Field("info_text", Utf8(d.InfoText));
  j.Field("news_text", Utf8(d.NewsText));
  j.Field("settings_override", Utf8(d.SettingsOverride));
  j.Field("banner_size", static_cast<std::int64_t>(d.Banner.FileImage().size()));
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
    // The cast selects the int32 overload of Field.
    j.Field("run_at", static_cast<std::int32_t>(e->RunAt));
    j.Field("created", FileTimeToIso(e->Created));
    j.Field("modified", FileTimeToIso(e->Modified));
    j.Field("data_offset", e->DataOffset);
    j.Field("data_size", e->DataSize);
    j.EndObject();
  }
  j.EndArray();
  j.Key("translations");
  j.BeginArray();
  for (std::int32_t i = 0; i < d.Translations.Count(); ++i) {
    const TPvTransItem &item = d.Translations.Items(i);
    j.BeginObject();
    j.Key("id");
    // A missing id is written as JSON null rather than as a number.
    if (item.Id)
      j.Integer(*item.Id);
    else
      j.Null();
    j.Field("text", item.Text);
    j.EndObject();
  }
  j.EndArray();
  j.EndObject();
  return j.Text();
}

} // namespace eapack
