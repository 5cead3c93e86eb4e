/*
 * Reads a TOML manifest into a TManifest and checks it as a whole. LoadManifest parses the text,
 * then each Read function takes one section, fills its part of the manifest and reports problems
 * through one TChecker, which records the file and line of each. Problems are gathered and raised
 * together as EManifestError, while warnings are stored in the manifest. Source paths are resolved
 * against the manifest's folder and must be readable files. CheckFileName, CheckTarget and the
 * other exported checks return an empty string for a usable value and a message otherwise.
 */
#include "Manifest.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

// With exceptions on, toml::parse returns the table and throws toml::parse_error on bad syntax,
// which LoadManifest turns into a single problem.
#define TOML_EXCEPTIONS 1
#include <toml++/toml.h>

#include "Documents.h"
#include "PeResources.h"
#include "Signing.h"
#include "ToolPlatform.h"
#include "core/AnsiText.h"
#include "core/Ascii.h"
#include "core/Streams.h"
#include "package/PlaceholderNames.h"
#include "texts/Languages.h"

namespace eapack {

// A line of 0 means no line: "m.toml:12: msg" but "m.toml: msg".
std::string FormatProblem(const TProblem &problem) {
  std::string out = problem.File;
  if (problem.Line > 0)
    out += ":" + std::to_string(problem.Line);
  return out + ": " + problem.Message;
}

namespace {
std::string JoinProblems(const std::vector<TProblem> &problems) {
  std::string out;
  for (const TProblem &p : problems) {
    if (!out.empty())
      out += "\n";
    out += FormatProblem(p);
  }
  return out;
}
} // namespace

// The message is every problem joined by newlines, and the list itself is kept as well.
EManifestError::EManifestError(std::vector<TProblem> problems)
    : Exception(JoinProblems(problems)), Problems_(std::move(problems)) {}

// The list is built once, on first use; CheckTarget matches lower-cased placeholders against it.
const std::vector<std::string> &TargetPlaceholders() {
  static const std::vector<std::string> names(kPlaceholderNames.begin(), kPlaceholderNames.end());
  return names;
}

namespace {

std::string Quote(const std::string &text) { return "\"" + text + "\""; }

bool IsReservedDeviceName(const std::string &name) {
  // The part before the first dot, without trailing blanks, names a device whatever follows.
  std::string base = AsciiLower(name.substr(0, name.find('.')));
  // Trailing blanks are dropped, so "CON .txt" and "con" both reduce to "con".
  while (!base.empty() && base.back() == ' ')
    base.pop_back();
  static const std::set<std::string> fixed = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  if (fixed.count(base) != 0)
    return true;
  // COM and LPT count only with one digit from 1 to 9: "lpt3.log" matches, while "com0" and
  // "com10" do not.
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

} // namespace

// Checks one name, not a path, and returns the first reason found. The order matters: "a<b."
// reports the "<" before the trailing dot.
std::string CheckFileName(const std::string &name) {
  if (name.empty())
    return "it is empty";
  if (name == "." || name == "..")
    return Quote(name) + " is not a name";
  // Slash and backslash are among the forbidden characters, so a path can never pass as a single
  // name.
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32)
      return "it contains a control character, which Windows does not allow in a file name";
    if (std::string("<>:\"/\\|?*").find(c) != std::string::npos)
      return "it contains " + Quote(std::string(1, c)) + ", which Windows does not allow in a file name";
  }
  if (name.back() == '.' || name.back() == ' ')
    return "it ends with a " + std::string(name.back() == '.' ? "dot" : "space") +
           ", which Windows removes from file names";
  if (IsReservedDeviceName(name))
    return Quote(name) + " is a reserved device name on Windows";
  return {};
}

std::string CheckProductName(const std::string &name) {
  if (name.empty())
    return "the product name is empty";
  const std::string problem = CheckFileName(name);
  if (!problem.empty())
    return "the product name " + Quote(name) + " cannot be a Windows folder name: " + problem;
  return {};
}

// The placeholder runs up to the first '}' and is matched case-insensitively, so
// "{MetaTrader}\a.ex4" passes.
std::string CheckTarget(const std::string &target) {
  const std::size_t close = target.find('}');
  if (target.empty() || target[0] != '{' || close == std::string::npos)
    return "the target " + Quote(target) + " does not begin with a folder placeholder such as {metatrader}";
  const std::string placeholder = AsciiLower(target.substr(0, close + 1));
  const auto &names = TargetPlaceholders();
  if (std::find(names.begin(), names.end(), placeholder) == names.end())
    return "the target " + Quote(target) + " begins with " + Quote(target.substr(0, close + 1)) +
           ", which is not a folder placeholder";
  std::string rest = target.substr(close + 1);
  // The temporary folder ends with a backslash: "{temp}name" and "{temp}\name" both work.
  if (!rest.empty() && rest[0] == '\\')
    rest.erase(0, 1);
  else if (placeholder != kPhTemp && !rest.empty())
    return "the target " + Quote(target) + " needs a backslash after " + target.substr(0, close + 1);
  // "{temp}" alone, or "{metatrader}\" with nothing after it, leaves no file name.
  if (rest.empty())
    return "the target " + Quote(target) + " has no file name after its placeholder";
  // Each backslash-separated part must be a usable name. "{metatrader}\a\\b" fails at the empty
  // part between the backslashes, and a trailing backslash fails at the empty last part.
  std::size_t start = 0;
  while (true) {
    const std::size_t end = rest.find('\\', start);
    const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty())
      return "the target " + Quote(target) +
             (end == std::string::npos ? " ends with a backslash instead of a file name"
                                       : " has an empty folder name (two backslashes)");
    const std::string problem = CheckFileName(part);
    if (!problem.empty())
      return "the target " + Quote(target) + " has an unusable part " + Quote(part) + ": " + problem;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return {};
}

// An empty value passes; each of up to 8 positions sets, clears or keeps one setting.
std::string CheckSettingsOverride(const std::string &value) {
  if (value.size() > 8)
    return "settings_override has " + std::to_string(value.size()) + " positions; at most 8 are used";
  for (char c : value)
    if (c != '0' && c != '1' && c != ' ')
      return "settings_override may hold only \"1\" (set), \"0\" (clear) and blanks (keep), not " +
             Quote(std::string(1, c));
  return {};
}

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years counted from March put the leap day at the end of the year. An era is 400 years, or
  // 146097 days, and the branch for negative years rounds the era down.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 1970-01-01: the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080. Then 4 *
  // 146097 + 135080 = 719468, so that date gives 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Accepts an optional '+' (which from_chars alone rejects) or '-'. "+7" gives 7, while "", "+", "
// 7", "7x" and values beyond int32 give nullopt.
std::optional<std::int32_t> ParseInt32(const std::string &text) {
  std::int32_t value = 0;
  const char *first = text.data();
  const char *last = text.data() + text.size();
  if (first != last && *first == '+')
    ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last)
    return std::nullopt;
  return value;
}

// Collects every problem with its file and line instead of stopping at the first one. Its getters
// report a wrong type or range and return nullopt; a missing optional key also gives nullopt, but
// without a report.
class TChecker {
public:
  // Folder_ is initialised from File_, which works only because File_ is declared first.
  explicit TChecker(std::string path) : File_(std::move(path)), Folder_(FolderOf(File_)) {}

  void Add(std::uint32_t line, const std::string &message) { Problems_.push_back({File_, line, message}); }
  void AddIn(const std::string &file, std::uint32_t line, const std::string &message) {
    Problems_.push_back({file, line, message});
  }
  std::vector<TProblem> &Problems() { return Problems_; }
  const std::string &File() const { return File_; }
  const std::string &Folder() const { return Folder_; }

  static std::uint32_t LineOf(const toml::node &node) { return node.source().begin.line; }

  // Reports keys of `table` that are not in `known`.
  void CheckKeys(const toml::table &table, const std::string &where,
                 std::initializer_list<const char *> known) {
    CheckKeys(table, where, std::vector<std::string_view>(known.begin(), known.end()));
  }
  void CheckKeys(const toml::table &table, const std::string &where,
                 const std::vector<std::string_view> &known) {
    for (const auto &entry : table) {
      const std::string_view name = entry.first.str();
      const bool ok = std::find(known.begin(), known.end(), name) != known.end();
      if (!ok)
        Add(entry.first.source().begin.line, "unknown key " + Quote(std::string(name)) + " in " + where);
    }
  }

  // Returns nullptr both for an absent key (silently) and for a value that is not a table
  // (reported). Callers that need to tell these apart look the key up again.
  const toml::table *Table(const toml::table &parent, const char *key, const std::string &where) {
    const toml::node *node = parent.get(key);
    if (!node)
      return nullptr;
    if (!node->is_table()) {
      Add(LineOf(*node), Quote(key) + " in " + where + " must be a table");
      return nullptr;
    }
    return node->as_table();
  }

  std::optional<std::string> String(const toml::table &table, const char *key, const std::string &where,
                                    bool required) {
    const toml::node *node = table.get(key);
    if (!node) {
      // A missing required key is reported at the line of the table that lacks it.
      if (required)
        Add(LineOf(table), where + " has no " + Quote(key));
      return std::nullopt;
    }
    if (!node->is_string()) {
      Add(LineOf(*node), Quote(key) + " in " + where + " must be a string");
      return std::nullopt;
    }
    return node->as_string()->get();
  }

  std::optional<std::int64_t> Integer(const toml::table &table, const char *key, const std::string &where,
                                      std::int64_t min, std::int64_t max) {
    const toml::node *node = table.get(key);
    if (!node)
      return std::nullopt;
    if (!node->is_integer()) {
      Add(LineOf(*node), Quote(key) + " in " + where + " must be an integer");
      return std::nullopt;
    }
    const std::int64_t value = node->as_integer()->get();
    // Both bounds are inclusive.
    if (value < min || value > max) {
      Add(LineOf(*node), Quote(key) + " in " + where + " is " + std::to_string(value) + "; it must be " +
                             std::to_string(min) + " to " + std::to_string(max));
      return std::nullopt;
    }
    return value;
  }

  std::optional<bool> Bool(const toml::table &table, const char *key, const std::string &where) {
    const toml::node *node = table.get(key);
    if (!node)
      return std::nullopt;
    if (!node->is_boolean()) {
      Add(LineOf(*node), Quote(key) + " in " + where + " must be true or false");
      return std::nullopt;
    }
    return node->as_boolean()->get();
  }

  std::optional<std::uint64_t> Time(const toml::table &table, const char *key, const std::string &where) {
    const toml::node *node = table.get(key);
    if (!node)
      return std::nullopt;
    const std::string expected =
        Quote(key) + " in " + where + " must be a date and time with its zone, such as 2024-01-31T23:59:59Z";
    if (!node->is_date_time()) {
      Add(LineOf(*node), expected);
      return std::nullopt;
    }
    const toml::date_time &dt = node->as_date_time()->get();
    // Converting to UTC needs the zone offset.
    if (!dt.offset) {
      Add(LineOf(*node), expected + " (this one has no zone)");
      return std::nullopt;
    }
    // A FILETIME counts from 1601, so earlier years cannot be stored.
    if (dt.date.year < 1601 || dt.date.year > 30000) {
      Add(LineOf(*node), Quote(key) + " in " + where + " lies outside the years 1601 to 30000");
      return std::nullopt;
    }
    const std::int64_t days = DaysFromCivil(dt.date.year, dt.date.month, dt.date.day);
    // Subtracting the offset gives UTC: 2024-01-31T23:59:59+02:00 becomes 21:59:59 on the same
    // day.
    const std::int64_t seconds = days * 86400 + dt.time.hour * 3600 + dt.time.minute * 60 + dt.time.second -
                                 static_cast<std::int64_t>(dt.offset->minutes) * 60;
    return UnixToFileTime(seconds, dt.time.nanosecond);
  }

  // A path relative to the manifest that must name a readable file.
  std::optional<std::string> SourceFile(const toml::table &table, const char *key, const std::string &where,
                                        bool required) {
    // Returns the path joined to the manifest's folder, not the text as written in the manifest.
    const std::optional<std::string> value = String(table, key, where, required);
    if (!value)
      return std::nullopt;
    const std::uint32_t line = LineOf(*table.get(key));
    if (value->empty()) {
      Add(line, Quote(key) + " in " + where + " is empty");
      return std::nullopt;
    }
    const std::string path = JoinPath(Folder_, *value);
    const TFileInfo info = GetFileInfo(path);
    if (!info.Exists) {
      Add(line, "the file " + Quote(*value) + " does not exist (looked for " + Quote(path) + ")");
      return std::nullopt;
    }
    if (!info.IsFile) {
      Add(line, Quote(*value) + " is not a file");
      return std::nullopt;
    }
    // Opening the file and closing it at once proves it is readable; the open error's text becomes
    // the problem.
    try {
      TFileStream probe(path, TFileMode::OpenRead);
    } catch (const Exception &e) {
      Add(line, e.what());
      return std::nullopt;
    }
    return path;
  }

private:
  std::string File_;
  std::string Folder_;
  std::vector<TProblem> Problems_;
};

std::string ReadWholeFile(const std::string &path) {
  TFileStream file(path, TFileMode::OpenRead);
  std::string bytes(static_cast<std::size_t>(file.GetSize()), '\0');
  file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

void ReadProduct(TChecker &check, const toml::table &root, TManifest &m) {
  const toml::table *product = check.Table(root, "product", "the manifest");
  if (!product) {
    if (!root.get("product"))
      check.Add(1, "the manifest has no [product] table");
    return;
  }
  const std::string where = "[product]";
  // The version fields are written as one "major.minor" key; every other field by its own key.
  auto isVersion = [](const TPvProductField &f) {
    return f.Tag == kTagVersionMajor || f.Tag == kTagVersionMinor;
  };
  // The allowed keys come from kProductFields, with "version" standing in for both version fields.
  std::vector<std::string_view> keys = {"version", "copyright"};
  for (const TPvProductField &field : kProductFields)
    if (!isVersion(field))
      keys.emplace_back(field.Key);
  check.CheckKeys(*product, where, keys);
  if (auto name = check.String(*product, "name", where, true)) {
    m.ProductName = *name;
    const std::string problem = CheckProductName(*name);
    if (!problem.empty())
      check.Add(TChecker::LineOf(*product->get("name")), problem);
  }
  if (auto version = check.String(*product, "version", where, true)) {
    // "2.5" gives 2 and 5. "2" has no minor, and "2.5.1" fails in ParseInt32. The digit check
    // refuses signs such as "+2.5", which ParseInt32 alone would accept.
    const std::size_t dot = version->find('.');
    const auto major = ParseInt32(version->substr(0, dot));
    const auto minor = dot == std::string::npos ? std::nullopt : ParseInt32(version->substr(dot + 1));
    const bool digits = version->find_first_not_of("0123456789.") == std::string::npos;
    if (!major || !minor || !digits) {
      check.Add(TChecker::LineOf(*product->get("version")),
                "the version " + Quote(*version) + " is not of the form major.minor, such as \"2.5\"");
    } else {
      m.Version = *version;
      m.VersionMajor = *major;
      m.VersionMinor = *minor;
    }
  }
  // Only the installer's version information shows it, which holds any text.
  m.Copyright = check.String(*product, "copyright", where, false).value_or("");
  // The remaining fields are written through their member pointers. Text fields default to empty,
  // and number fields default to 0 and must lie from 0 to INT32_MAX.
  for (const TPvProductField &field : kProductFields) {
    if (isVersion(field) || field.Tag == kTagProductName)
      continue;
    if (field.Text)
      m.*field.Text = check.String(*product, field.Key, where, false).value_or("");
    else
      m.*field.Number =
          static_cast<std::int32_t>(check.Integer(*product, field.Key, where, 0, INT32_MAX).value_or(0));
  }
}

void ReadDocuments(TChecker &check, const toml::table &root, TManifest &m) {
  const toml::table *documents = check.Table(root, "documents", "the manifest");
  if (!documents)
    return;
  const std::string where = "[documents]";
  check.CheckKeys(*documents, where, {"license", "info", "news"});
  const std::pair<const char *, std::string *> entries[] = {
      {"license", &m.LicensePath}, {"info", &m.InfoPath}, {"news", &m.NewsPath}};
  for (const auto &[key, target] : entries) {
    // Each document is optional; a valid one stores the resolved path.
    if (const auto path = check.SourceFile(*documents, key, where, false))
      *target = *path;
  }
}

void ReadBuildSettings(TChecker &check, const toml::table &root, TManifest &m) {
  const toml::table *build = check.Table(root, "build", "the manifest");
  if (!build)
    return;
  const std::string where = "[build]";
  check.CheckKeys(*build, where, {"sign"});
  if (auto sign = check.String(*build, "sign", where, false)) {
    const std::string problem = SignCommandProblem(*sign);
    if (problem.empty())
      m.SignCommand = *sign;
    else
      check.Add(TChecker::LineOf(*build->get("sign")), problem);
  }
}

void ReadWizard(TChecker &check, const toml::table &root, TManifest &m) {
  const toml::table *wizard = check.Table(root, "wizard", "the manifest");
  if (!wizard)
    return;
  const std::string where = "[wizard]";
  check.CheckKeys(*wizard, where, {"banner", "icon", "settings_override", "theme"});
  if (auto banner = check.SourceFile(*wizard, "banner", where, false)) {
    m.BannerPath = *banner;
    // The banner path is kept even when CheckBanner reports a problem. The shape check runs only
    // on a banner with no problem, and its result is only a warning.
    const std::string bytes = ReadWholeFile(*banner);
    const std::string problem = CheckBanner(bytes);
    if (!problem.empty())
      check.Add(TChecker::LineOf(*wizard->get("banner")), "the banner " + Quote(*banner) + " " + problem);
    else if (const std::string shape = BannerShapeWarning(bytes); !shape.empty())
      m.Warnings.push_back({check.File(), TChecker::LineOf(*wizard->get("banner")),
                            "the banner " + Quote(*banner) + " " + shape});
  }
  if (auto icon = check.SourceFile(*wizard, "icon", where, false)) {
    const std::string bytes = ReadWholeFile(*icon);
    std::vector<TIconImage> images;
    // The icon is parsed only to validate it. The images are dropped, and the path is stored only
    // when parsing succeeds.
    const std::string problem = ParseIcoFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), images);
    if (problem.empty())
      m.IconPath = *icon;
    else
      check.Add(TChecker::LineOf(*wizard->get("icon")), "the icon " + Quote(*icon) + " " + problem);
  }
  if (auto settings = check.String(*wizard, "settings_override", where, false)) {
    const std::string problem = CheckSettingsOverride(*settings);
    if (problem.empty())
      m.SettingsOverride = *settings;
    else
      check.Add(TChecker::LineOf(*wizard->get("settings_override")), problem);
  }
  if (auto theme = check.String(*wizard, "theme", where, false)) {
    // The theme's index in this list is the stored value: system 0, light 1, dark 2.
    const char *const themes[] = {"system", "light", "dark"};
    const auto found = std::find(std::begin(themes), std::end(themes), *theme);
    if (found != std::end(themes))
      m.Theme = static_cast<std::int32_t>(found - std::begin(themes));
    else
      check.Add(TChecker::LineOf(*wizard->get("theme")),
                "theme may be \"system\" (as Windows has it), \"light\" or \"dark\", not " + Quote(*theme));
  }
}

// Calls visit for each table of an array of tables. A key written in any other form is reported
// once and skipped.
template <typename TVisit>
void ForEachEntry(TChecker &check, const toml::table &root, const char *key, TVisit visit) {
  const toml::node *node = root.get(key);
  if (!node)
    return;
  const std::string where = std::string("[[") + key + "]]";
  if (!node->is_array_of_tables()) {
    check.Add(TChecker::LineOf(*node), Quote(key) + " must be written as " + where + " tables");
    return;
  }
  for (const toml::node &entry : *node->as_array())
    visit(*entry.as_table(), where);
}

void CheckTargetValue(TChecker &check, const toml::table &entry, const std::string &target) {
  const std::string problem = CheckTarget(target);
  if (!problem.empty())
    check.Add(TChecker::LineOf(*entry.get("target")), problem);
}

void ReadFiles(TChecker &check, const toml::table &root, TManifest &m) {
  // Targets are compared in lower case, since Windows names ignore case. "{metatrader}\A.ex4" and
  // "{MetaTrader}\a.EX4" collide, and the second is reported with the line of the first.
  std::map<std::string, std::uint32_t> targets; // lower-case target -> line
  ForEachEntry(check, root, "file", [&](const toml::table &entry, const std::string &where) {
    check.CheckKeys(
        entry, where,
        {"source", "target", "shortcut", "keep_newer", "keep_on_uninstall", "modified", "created"});
    TManifestFile file;
    file.Line = TChecker::LineOf(entry);
    file.Source = check.SourceFile(entry, "source", where, true).value_or("");
    if (auto target = check.String(entry, "target", where, true)) {
      file.Target = *target;
      CheckTargetValue(check, entry, *target);
      const std::uint32_t line = TChecker::LineOf(*entry.get("target"));
      // A target under {metatrader}\mql4\, in any letter case, is allowed but gets a warning.
      if (AsciiLower(*target).rfind(std::string(kPhMetaTrader) + "\\mql4\\", 0) == 0)
        m.Warnings.push_back({check.File(), line,
                              "the target " + Quote(*target) +
                                  " is in the terminal's installation folder, but most terminals read "
                                  "MQL4 from their data folder: use {mt4data}"});
      // Targets are recorded even when CheckTarget found a problem, so duplicates are still found.
      const auto [it, added] = targets.emplace(AsciiLower(*target), line);
      if (!added)
        check.Add(line, "the target " + Quote(*target) + " is already used by the [[file]] at line " +
                            std::to_string(it->second));
    }
    if (auto shortcut = check.String(entry, "shortcut", where, false)) {
      file.Shortcut = *shortcut;
      // An empty shortcut is accepted without a name check.
      const std::string problem = shortcut->empty() ? std::string() : CheckFileName(*shortcut);
      if (!problem.empty())
        check.Add(TChecker::LineOf(*entry.get("shortcut")),
                  "the shortcut name " + Quote(*shortcut) + " cannot be a file name: " + problem);
    }
    file.KeepNewer = check.Bool(entry, "keep_newer", where).value_or(false);
    file.KeepOnUninstall = check.Bool(entry, "keep_on_uninstall", where).value_or(false);
    // Times stay nullopt when absent.
    file.Created = check.Time(entry, "created", where);
    file.Modified = check.Time(entry, "modified", where);
    m.Files.push_back(std::move(file));
  });
}

void ReadPrograms(TChecker &check, const toml::table &root, TManifest &m) {
  ForEachEntry(check, root, "program", [&](const toml::table &entry, const std::string &where) {
    check.CheckKeys(
        entry, where,
        {"source", "use_existing", "target", "caption", "parameters", "run_at", "modified", "created"});
    TManifestProgram program;
    program.Line = TChecker::LineOf(entry);
    program.UseExisting = check.Bool(entry, "use_existing", where).value_or(false);
    // Exactly one of use_existing = true and a source is needed. With use_existing the program has
    // no source path.
    if (program.UseExisting && entry.get("source"))
      check.Add(
          TChecker::LineOf(*entry.get("source")),
          "a [[program]] with use_existing = true runs a program that is already there: it takes no source");
    else if (!program.UseExisting && !entry.get("source"))
      check.Add(program.Line, "the [[program]] has no \"source\" (or set use_existing = true)");
    else if (!program.UseExisting)
      program.Source = check.SourceFile(entry, "source", where, true).value_or("");
    if (auto target = check.String(entry, "target", where, true)) {
      program.Target = *target;
      CheckTargetValue(check, entry, *target);
    }
    program.Caption = check.String(entry, "caption", where, true).value_or("");
    program.Parameters = check.String(entry, "parameters", where, false).value_or("");
    const toml::node *runAt = entry.get("run_at");
    // Integer does not report a missing key, so a missing run_at is reported here; RunAt still
    // falls back to 0.
    if (!runAt)
      check.Add(program.Line, "the [[program]] has no \"run_at\" (0 to 3)");
    program.RunAt = static_cast<std::int32_t>(check.Integer(entry, "run_at", where, 0, 3).value_or(0));
    program.Created = check.Time(entry, "created", where);
    program.Modified = check.Time(entry, "modified", where);
    m.Programs.push_back(std::move(program));
  });
}

struct TTranslationSeen {
  std::string File;
  std::uint32_t Line;
};

void AddTranslation(TChecker &check, std::map<std::int32_t, TTranslationSeen> &seen, TManifest &m,
                    const std::string &file, std::uint32_t line, std::int32_t id, std::string text,
                    std::uint16_t language = 0) {
  // The id is recorded before it is validated, so a repeated invalid id is reported as a duplicate
  // rather than as invalid a second time.
  const auto [it, added] = seen.emplace(id, TTranslationSeen{file, line});
  if (!added) {
    check.AddIn(file, line,
                "text id " + std::to_string(id) + " is translated twice (also at " + it->second.File + ":" +
                    std::to_string(it->second.Line) + ")");
    return;
  }
  const std::string problem = CheckTextId(id);
  if (!problem.empty()) {
    check.AddIn(file, line, problem);
    return;
  }
  m.Translations.push_back({id, std::move(text), language});
}

void ReadTranslationFile(TChecker &check, std::map<std::int32_t, TTranslationSeen> &seen, TManifest &m,
                         const std::string &path, std::uint16_t language = 0) {
  const std::string bytes = ReadWholeFile(path);
  // A UTF-8 byte order mark at the start is skipped.
  std::size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::uint32_t line = 0;
  while (start < bytes.size()) {
    ++line;
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos)
      end = bytes.size();
    std::string text = bytes.substr(start, end - start);
    start = end + 1;
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    // Blank lines and lines whose first non-blank character is '#' are skipped. The first test
    // short-circuits, so the index is never npos.
    if (text.find_first_not_of(" \t") == std::string::npos || text[text.find_first_not_of(" \t")] == '#')
      continue;
    if (!IsValidUtf8(text)) {
      check.AddIn(path, line, "the line is not valid UTF-8");
      continue;
    }
    // Only the first '=' splits the line, so the text may contain more of them. Blanks around the
    // id are trimmed, but the text is kept as written: " 12 = Next" gives id 12 and text " Next".
    const std::size_t equals = text.find('=');
    std::string idText = text.substr(0, equals);
    idText.erase(0, idText.find_first_not_of(" \t"));
    idText.erase(idText.find_last_not_of(" \t") + 1);
    const auto id = equals == std::string::npos ? std::nullopt : ParseInt32(idText);
    if (!id) {
      check.AddIn(path, line, "expected a line of the form id=text, such as 1=Weiter");
      continue;
    }
    AddTranslation(check, seen, m, path, line, *id, text.substr(equals + 1), language);
  }
}

// One language's texts: a translation file and/or inline texts, in the table `table` named `where`.
void ReadTranslationTable(TChecker &check, const toml::table &table, const std::string &where, TManifest &m,
                          std::uint16_t language) {
  check.CheckKeys(table, where, {"file", "texts"});
  // There is one seen-map per table, so a language's file and inline texts may not share an id,
  // while other languages may reuse it.
  std::map<std::int32_t, TTranslationSeen> seen;
  if (auto path = check.SourceFile(table, "file", where, false))
    ReadTranslationFile(check, seen, m, *path, language);
  const toml::table *texts = check.Table(table, "texts", where);
  if (!texts)
    return;
  for (auto &&[key, value] : *texts) {
    const std::uint32_t line = key.source().begin.line;
    const auto id = ParseInt32(std::string(key.str()));
    if (!id) {
      check.Add(line, "the key " + Quote(std::string(key.str())) + " in " + where +
                          ".texts is not a text id (a number such as 1)");
      continue;
    }
    if (!value.is_string()) {
      check.Add(line, "the translation of text id " + std::to_string(*id) + " must be a string");
      continue;
    }
    // Inline texts are reported against the manifest itself.
    AddTranslation(check, seen, m, check.File(), line, *id, value.as_string()->get(), language);
  }
}

void ReadTranslations(TChecker &check, const toml::table &root, TManifest &m) {
  if (const toml::table *translations = check.Table(root, "translations", "the manifest"))
    ReadTranslationTable(check, *translations, "[translations]", m, 0);
  const toml::table *languages = check.Table(root, "languages", "the manifest");
  if (!languages)
    return;
  for (auto &&[key, value] : *languages) {
    const std::string code(key.str());
    const std::string where = "[languages." + code + "]";
    // Each [languages.<code>] table uses the number LanguageOfCode gives for its code.
    const std::optional<std::uint16_t> language = LanguageOfCode(code);
    if (!language) {
      check.Add(key.source().begin.line, "the language code " + Quote(code) +
                                             " is not one this installer knows (a code such as de, ru, "
                                             "zh-CN)");
      continue;
    }
    if (!value.is_table()) {
      check.Add(key.source().begin.line, where + " must be a table");
      continue;
    }
    ReadTranslationTable(check, *value.as_table(), where, m, *language);
  }
}

} // namespace

// A read or parse failure stops loading at once with one problem. After that, every section is
// read even when problems were found, and all problems are thrown together, so warnings come back
// only with a manifest that has no problems.
TManifest LoadManifest(const std::string &path) {
  TManifest m;
  m.Path = path;
  std::string text;
  try {
    text = ReadWholeFile(path);
  } catch (const Exception &e) {
    throw EManifestError({{path, 0, e.what()}});
  }
  toml::table root;
  try {
    root = toml::parse(text, path);
  } catch (const toml::parse_error &e) {
    throw EManifestError({{path, e.source().begin.line, std::string(e.description())}});
  }
  TChecker check(path);
  check.CheckKeys(
      root, "the manifest",
      {"product", "documents", "wizard", "file", "program", "translations", "languages", "build"});
  // The order of these calls sets the order of the reported problems.
  ReadProduct(check, root, m);
  ReadDocuments(check, root, m);
  ReadWizard(check, root, m);
  ReadBuildSettings(check, root, m);
  ReadFiles(check, root, m);
  ReadPrograms(check, root, m);
  ReadTranslations(check, root, m);
  if (!check.Problems().empty())
    throw EManifestError(std::move(check.Problems()));
  return m;
}

} // namespace eapack
