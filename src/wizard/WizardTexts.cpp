/*
 * Composes the wizard's UTF-16 texts from plain pieces: Concat joins string views into one string,
 * and Decimal widens std::to_string's ASCII digits unit by unit. ReadySummary gathers the ready
 * page's lines, headings from the data's texts and values indented under them, and JoinLines turns
 * these into one CR LF text.
 */
#include "wizard/WizardTexts.h"

#include <initializer_list>
#include <utility>

#include "core/Ascii.h"
#include "package/PvClasses.h"
#include "texts/DefStrings.h"

namespace eapack {

namespace {

// Decimal digits (and a minus sign) widened to UTF-16.
std::u16string Decimal(std::int32_t value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

std::u16string Concat(std::initializer_list<std::u16string_view> parts) {
  std::u16string text;
  for (const auto part : parts)
    text += part;
  return text;
}

} // namespace

std::u16string_view FileNamePart(std::u16string_view path) {
  // Cuts after the last of any of the three separators: "C:\dir/x.exe" and "C:x.exe" both give
  // "x.exe". With no separator the whole path is returned; with a trailing separator the result is
  // empty.
  const std::size_t at = path.find_last_of(u"\\/:");
  return at == std::u16string_view::npos ? path : path.substr(at + 1);
}

// The length check keeps the loop in range. Only the input is lowered, since the constant is
// already lower case, so "UNINSTALL.EXE" matches.
bool IsUninstallerName(std::u16string_view fileName) {
  constexpr std::u16string_view name = u"uninstall.exe";
  if (fileName.size() != name.size())
    return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (AsciiLower(fileName[i]) != name[i])
      return false;
  return true;
}

std::u16string VersionLabel(std::u16string_view productName, std::int32_t major, std::int32_t minor) {
  return Concat({productName, u" v", Decimal(major), u".", Decimal(minor)});
}

std::u16string NextCaption(std::u16string_view text) { return Concat({text, u" >>"}); }
std::u16string PrevCaption(std::u16string_view text) { return Concat({u"<< ", text}); }
std::u16string AddFolderCaption(std::u16string_view text) { return Concat({u" ", text}); }

std::vector<std::u16string> ReadySummary(const TPvData &data, std::u16string_view productName,
                                         const std::vector<std::u16string> &tickedFolders,
                                         std::u16string_view programFilesFolder,
                                         const std::vector<std::u16string> &dataFolders) {
  std::vector<std::u16string> lines;
  lines.push_back(data.GetText(txtProgramName));
  std::u16string program =
      Concat({kSummaryIndent, VersionLabel(productName, data.VersionMajor, data.VersionMinor)});
  // Build and release are added only when above 0, e.g. Build 1234 appends a blank, the translated
  // build word, a blank and "1234".
  if (data.Build > 0)
    program += Concat({u" ", data.GetText(txtBuild), u" ", Decimal(data.Build)});
  if (data.Release > 0)
    program += Concat({u" ", data.GetText(txtRelease), u" ", Decimal(data.Release)});
  lines.push_back(std::move(program));
  lines.emplace_back();
  lines.push_back(data.GetText(txtTargetFolders));
  // dataFolders may be shorter than tickedFolders, so index i is checked first. For a ticked
  // "C:\T1" with data folder "C:\D1" two lines result; an equal or empty data folder gives only
  // one.
  for (std::size_t i = 0; i < tickedFolders.size(); ++i) {
    lines.push_back(Concat({kSummaryIndent, tickedFolders[i]}));
    if (i < dataFolders.size() && !dataFolders[i].empty() && dataFolders[i] != tickedFolders[i])
      lines.push_back(Concat({kSummaryIndent, kDataFolderMark, dataFolders[i]}));
  }
  lines.emplace_back();
  lines.push_back(data.GetText(txtProgramFolder));
  // programFilesFolder ends in a backslash, so plain concatenation gives the program's folder.
  lines.push_back(Concat({kSummaryIndent, programFilesFolder, productName})); // the value of {app}
  lines.emplace_back();
  lines.push_back(data.GetText(txtStartMenuFolder));
  lines.push_back(Concat({kSummaryIndent, productName}));
  return lines;
}

// {"a", "", "b"} gives "a\r\n\r\nb"; an empty vector gives an empty text.
std::u16string JoinLines(const std::vector<std::u16string> &lines) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      text += u"\r\n";
    text += lines[i];
  }
  return text;
}

std::string TempCopyName(const TDateTimeParts &time) { return DateTimeStamp(time) + ".dat"; }

std::u16string LinkTarget(std::u16string_view linkText) {
  if (linkText.find(u'@') != std::u16string_view::npos)
    return Concat({u"mailto:", linkText});
  return std::u16string(linkText);
}

} // namespace eapack
