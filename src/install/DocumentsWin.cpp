/*
 * Writes the documents, shell links and Internet shortcuts to disk. Each writer reports a progress
 * step and appends to the items list before it creates the file, then makes any missing folders
 * and writes the file whole, replacing an existing one.
 */
#include "core/Utf.h"
#include "install/Documents.h"
#include "install/RunReport.h"
#include "install/ShellLink.h"
#include "package/PvClasses.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "texts/DefStrings.h"

namespace eapack {

namespace {

// Formats the message with the path and converts it to UTF-8 for the report.
std::string LogLine(const TPvData &texts, std::int32_t id, const std::string &path) {
  return Utf16ToUtf8(texts.GetTextFmt(id, path));
}

// Writes the bytes as the whole new content of the file, replacing one of that name.
void WriteTextFile(const std::string &path, const std::string &text) {
  TWinFile file(path, TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
  file.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

} // namespace

void WriteShortcut(const std::string &linkPath, const std::string &targetPath) {
  ForceDirectories(ExtractFileDir(linkPath));
  TShellLink link;
  link.Path = targetPath;
  // The target runs with its own folder as working directory.
  link.WorkingDirectory = ExtractFileDir(targetPath);
  link.SaveToFile(linkPath);
}

void WriteDocument(const TPvData &texts, TRunReport &report, std::vector<TInstalledItem> &items,
                   const std::string &documentPath, const std::string &linkPath, const std::string &content) {
  // Empty content gives neither a document nor a shortcut, and no progress step.
  if (content.empty())
    return;
  report.Progress(LogLine(texts, txtLogCopy, documentPath), 1);
  // Listed before writing, so a write that throws still leaves the path among the items.
  items.push_back({documentPath, kItemFile});
  ForceDirectories(ExtractFileDir(documentPath));
  WriteTextFile(documentPath, DocumentFileText(content));

  report.Progress(LogLine(texts, txtLogShortcut, linkPath), 1);
  items.push_back({linkPath, kItemFile});
  WriteShortcut(linkPath, documentPath);
}

void WriteWebLink(const TPvData &texts, TRunReport &report, std::vector<TInstalledItem> &items,
                  const std::string &linkPath, const std::string &address) {
  if (!IsWebLinkAddress(address))
    return;
  report.Progress(LogLine(texts, txtLogShortcut, linkPath), 1);
  items.push_back({linkPath, kItemFile});
  ForceDirectories(ExtractFileDir(linkPath));
  WriteTextFile(linkPath, WebLinkText(address));
}

void WriteDocuments(const TPvInstall &install, TRunReport &report, std::vector<TInstalledItem> &items,
                    const std::string &programFolder, const std::string &startMenuFolder) {
  // The entries refer to the install's strings. A name becomes name.rtf in the program folder and
  // name.lnk in the Start menu, e.g. Readme.rtf, whatever format DocumentFileText picks.
  const struct {
    const char *Name;
    const std::string &Content;
  } documents[] = {
      {kReadmeName, install.InfoText}, {kLicenseName, install.LicenseText}, {kNewsName, install.NewsText}};
  for (const auto &document : documents)
    WriteDocument(install, report, items, programFolder + "\\" + document.Name + ".rtf",
                  startMenuFolder + "\\" + document.Name + ".lnk", document.Content);
}

void WriteWebLinks(const TPvInstall &install, TRunReport &report, std::vector<TInstalledItem> &items,
                   const std::string &startMenuFolder) {
  // Blank input gives an empty address, and then WriteWebLink is not called. The link is named by
  // the publisher, e.g. publisher P gives "P Website.url".
  const std::string website = WebsiteUrl(install.Website);
  if (!website.empty())
    WriteWebLink(install, report, items, startMenuFolder + "\\" + install.Publisher + kWebsiteLinkSuffix,
                 website);
  const std::string contact = ContactUrl(install.ContactName, install.ContactEmail);
  if (!contact.empty())
    WriteWebLink(install, report, items, startMenuFolder + "\\" + kContactLinkName, contact);
}

} // namespace eapack
