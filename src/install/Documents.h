#pragma once
// Documents in the program folder, their shortcuts, and Internet shortcuts (.url files) to the
// publisher's website and contact e-mail address.
#include <string>
#include <vector>

namespace eapack {

class TPvData;
class TPvInstall;
class TRunReport;
struct TInstalledItem;

// The text as lines, each ended by CR LF: split at every CR LF pair, lone CR and lone LF; a
// break at the very end makes no empty last line. No byte-order mark, no other change.
std::string TextLines(const std::string &content);
// What a document file holds: its text as TextLines gives it when it is RTF or ASCII; otherwise the
// text as RTF, every character beyond ASCII as a Unicode escape and every line a paragraph, so that
// Windows reads it the same whatever its code page.
std::string DocumentFileText(const std::string &content);
// Leading and trailing blanks and control characters (bytes up to 32) removed.
std::string TrimBlanks(const std::string &text);
// False for an address that makes no Internet shortcut: empty, or a bare scheme.
bool IsWebLinkAddress(const std::string &address);
// The text of an Internet shortcut to the address; its bytes beyond ASCII (UTF-8) percent-encoded,
// as an address carries them.
std::string WebLinkText(const std::string &address);
// The address of the website link: the trimmed website, with "http://" in front unless it has it
// (or "https://"); empty when the website is blank.
std::string WebsiteUrl(const std::string &website);
// "mailto:" with "Name <address>", or the address alone without a name; empty when the address is
// blank. Both parts are taken as stored.
std::string ContactUrl(const std::string &contactName, const std::string &contactEmail);

// File names in the Start-menu and program folders.
inline const char *const kReadmeName = "Readme";
inline const char *const kLicenseName = "License";
inline const char *const kNewsName = "What's New";
inline const char *const kContactLinkName = "Contact Email.url";
inline const char *const kWebsiteLinkSuffix = " Website.url";

// --- Windows ---

// Writes a shell link at linkPath to targetPath, working in the target's folder; creates the link's
// folder with its parents. Records nothing and reports nothing.
void WriteShortcut(const std::string &linkPath, const std::string &targetPath);
// Writes the content as text lines to documentPath and a shortcut to it at linkPath, reporting both
// (in the texts of `texts`) and adding both to `items`; nothing at all for empty content.
void WriteDocument(const TPvData &texts, TRunReport &report, std::vector<TInstalledItem> &items,
                   const std::string &documentPath, const std::string &linkPath, const std::string &content);
// Writes an Internet shortcut to the address at linkPath, reporting it and adding it to `items`;
// nothing for an address that IsWebLinkAddress refuses.
void WriteWebLink(const TPvData &texts, TRunReport &report, std::vector<TInstalledItem> &items,
                  const std::string &linkPath, const std::string &address);
// The information, licence and what's-new documents of the package with their shortcuts, in this
// order.
void WriteDocuments(const TPvInstall &install, TRunReport &report, std::vector<TInstalledItem> &items,
                    const std::string &programFolder, const std::string &startMenuFolder);
// The website link, then the contact e-mail link.
void WriteWebLinks(const TPvInstall &install, TRunReport &report, std::vector<TInstalledItem> &items,
                   const std::string &startMenuFolder);

} // namespace eapack
