#include "core/Utf.h"
#include "install/Documents.h"
#include "install/InstallRun.h"
#include "install/ShellLink.h"
#include "package/PvClasses.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "texts/DefStrings.h"

namespace eapack {

namespace {

std::string LogLine(const TPvData &data, std::int32_t id, const std::string &ansiPath) {
  return Utf16ToUtf8(data.GetTextFmt(id, WideToUtf8(AnsiToWide(ansiPath))));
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
  link.WorkingDirectory = ExtractFileDir(targetPath);
  link.SaveToFile(linkPath);
}

void WriteDocument(TPvInstall &install, const std::string &documentPath, const std::string &linkPath,
                   const std::string &content) {
  if (content.empty())
    return;
  install.Progress(LogLine(install, txtLogCopy, documentPath), 1);
  install.InstalledItems.push_back({documentPath, kItemFile});
  ForceDirectories(ExtractFileDir(documentPath));
  WriteTextFile(documentPath, TextLines(content));

  install.Progress(LogLine(install, txtLogShortcut, linkPath), 1);
  install.InstalledItems.push_back({linkPath, kItemFile});
  WriteShortcut(linkPath, documentPath);
}

void WriteWebLink(TPvInstall &install, const std::string &linkPath, const std::string &address) {
  if (!IsWebLinkAddress(address))
    return;
  install.Progress(LogLine(install, txtLogShortcut, linkPath), 1);
  install.InstalledItems.push_back({linkPath, kItemFile});
  ForceDirectories(ExtractFileDir(linkPath));
  WriteTextFile(linkPath, WebLinkText(address));
}

void WriteDocuments(TPvInstall &install, const std::string &programFolder,
                    const std::string &startMenuFolder) {
  const struct {
    const char *Name;
    const std::string &Content;
  } documents[] = {
      {kReadmeName, install.InfoText}, {kLicenseName, install.LicenseText}, {kNewsName, install.NewsText}};
  for (const auto &document : documents)
    WriteDocument(install, programFolder + "\\" + document.Name + ".rtf",
                  startMenuFolder + "\\" + document.Name + ".lnk", document.Content);
}

void WriteWebLinks(TPvInstall &install, const std::string &startMenuFolder) {
  const std::string website = WebsiteUrl(install.Website);
  if (!website.empty())
    WriteWebLink(install, startMenuFolder + "\\" + install.Publisher + kWebsiteLinkSuffix, website);
  const std::string contact = ContactUrl(install.ContactName, install.ContactEmail);
  if (!contact.empty())
    WriteWebLink(install, startMenuFolder + "\\" + kContactLinkName, contact);
}

// --- the install run's steps ---

void TInstallRun::WriteFileShortcut(const std::string &linkPath, const std::string &targetPath) {
  WriteShortcut(linkPath, targetPath);
  Install_.InstalledItems.push_back({linkPath, kItemFile});
}

void TInstallRun::WriteDocumentsAndLinks() {
  WriteDocuments(Install_, ProgramFolder(), StartMenuFolder());
  WriteWebLinks(Install_, StartMenuFolder());
}

} // namespace eapack
