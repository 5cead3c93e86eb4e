// Documents, their shortcuts and Internet shortcuts, written to real files and compared byte for
// byte; the text rules themselves are portable and checked here with them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "install/Documents.h"
#include "install/RunReport.h"
#include "package/PvClasses.h"
#include "platform/Files.h"
#include "windows/ShellLinkTestSupport.h"
#include "windows/TestFiles.h"

namespace eapack {
namespace {

using test::ReadLink;
using test::ReadText;
using test::TTempFolder;

TEST(DocumentText, LinesEndWithCrLfWhateverTheyEndedWith) {
  // Each pair is input and expected output: a lone \n, a lone \r and \r\n each become \r\n, a
  // missing final break is added, and empty input stays empty. Other bytes, such as \xE9 or a NUL,
  // pass through, so "a\n\nb\r\r\n" keeps its blank line and ends in two breaks.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"one", "one\r\n"},
      {"one\n", "one\r\n"},
      {"a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
      {"a\n\nb\r\r\n", "a\r\n\r\nb\r\n\r\n"},
      {"\n", "\r\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"{\\rtf1 \xE9\\par\n}\n", "{\\rtf1 \xE9\\par\r\n}\r\n"},
      {std::string("nul\0byte", 8), std::string("nul\0byte\r\n", 10)},
  };
  for (const auto &[content, lines] : cases) {
    EXPECT_EQ(TextLines(content), lines) << content;
    // These inputs are RTF or plain ASCII, so DocumentFileText must only normalise their line
    // breaks.
    EXPECT_EQ(DocumentFileText(content), lines) << "RTF and ASCII are written as lines: " << content;
  }
}

TEST(DocumentText, PlainTextBeyondAsciiIsWrittenAsRtfWithUnicodeEscapes) {
  // "Цена {1}\n交易 📈": Cyrillic, braces, a line break, CJK and a surrogate pair.
  EXPECT_EQ(
      DocumentFileText("\xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0 {1}\\\n\xE4\xBA\xA4\xE6\x98\x93 \xF0\x9F\x93\x88"),
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n"
      "\\u1062?\\u1077?\\u1085?\\u1072? \\{1\\}\\\\\\par\r\n"
      "\\u20132?\\u26131? \\u-10179?\\u-9016?\\par\r\n}\r\n");
}

TEST(DocumentText, WebsiteAndContactAddresses) {
  const std::pair<std::string, std::string> websites[] = {
      {"www.example.com", "http://www.example.com"},
      {"  \twww.example.com \r\n", "http://www.example.com"},
      {"http://www.example.com", "http://www.example.com"},
      {"www.example.com/go?to=http://x", "www.example.com/go?to=http://x"},
      {"https://www.example.com", "https://www.example.com"}, // not http://https://...
      {"HTTPS://www.example.com", "HTTPS://www.example.com"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto &[website, url] : websites)
    EXPECT_EQ(WebsiteUrl(website), url) << website;

  EXPECT_EQ(ContactUrl("", "support@example.com"), "mailto:support@example.com");
  // With a name, the address goes in angle brackets after it.
  EXPECT_EQ(ContactUrl("Support Desk", "support@example.com"), "mailto:Support Desk <support@example.com>");
  // The address is kept as given, spaces included, once it is not blank.
  EXPECT_EQ(ContactUrl("Support", " support@example.com "), "mailto:Support < support@example.com >");
  // An address of blanks alone gives no link, whatever the name.
  EXPECT_EQ(ContactUrl("Support", " \t"), "");
  // An address beyond ASCII keeps its UTF-8 bytes, percent-encoded.
  EXPECT_EQ(WebLinkText("mailto:\xD0\x98\xD0\xBC\xD1\x8F <a@example.com>"),
            "[InternetShortcut]\r\nURL=mailto:%D0%98%D0%BC%D1%8F <a@example.com>\r\n\r\n");

  // An empty address and the bare lower-case schemes make no link.
  for (const char *address : {"", "mailto:", "http://", "https://"})
    EXPECT_FALSE(IsWebLinkAddress(address)) << address;
  EXPECT_TRUE(IsWebLinkAddress("HTTP://"));
}

struct TFixture {
  TTempFolder Temp;
  TPvInstall Install;
  TRunReport Report;
  std::vector<TInstalledItem> InstalledItems;
  std::vector<std::string> Lines;
  // App and Menu are built from Temp in their initialisers, which works only because Temp is
  // declared before them.
  std::string App = Temp / "Program Files\\Alpha";
  std::string Menu = Temp / "Start Menu\\Programs\\Alpha";

  TFixture() {
    Install.Clear();
    Install.ProductName = "Alpha";
    Report.ProgressMax = 10;
    // The callback ignores the position and keeps the message text, so Lines records the order of
    // the steps.
    Report.OnProgress = [this](const std::string &message, std::int32_t) { Lines.push_back(message); };
  }
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    for (const TInstalledItem &item : InstalledItems)
      items.push_back((item.IsFolder() ? "folder " : "") + item.Path);
    return items;
  }
};

TEST(Documents, WritesEachNonEmptyDocumentWithItsShortcutInOrder) {
  TFixture f;
  // Info's lone \n and News's lone \r both come out as CRLF lines. The empty licence makes no
  // file, no shortcut and no step.
  f.Install.InfoText = "{\\rtf1 info\n}";
  f.Install.LicenseText = "";
  f.Install.NewsText = "{\\rtf1 news\r}\r\n";
  WriteDocuments(f.Install, f.Report, f.InstalledItems, f.App, f.Menu);

  const std::string readme = f.App + "\\Readme.rtf";
  const std::string news = f.App + "\\What's New.rtf";
  EXPECT_EQ(f.Items(),
            (std::vector<std::string>{readme, f.Menu + "\\Readme.lnk", news, f.Menu + "\\What's New.lnk"}));
  EXPECT_EQ(f.Lines, (std::vector<std::string>{"Copying file " + readme + " ...",
                                               "Creating shortcut " + f.Menu + "\\Readme.lnk ...",
                                               "Copying file " + news + " ...",
                                               "Creating shortcut " + f.Menu + "\\What's New.lnk ..."}));
  // One step for each document file and one for each shortcut: two documents make four.
  EXPECT_EQ(f.Report.ProgressPos, 4);
  EXPECT_EQ(ReadText(readme), "{\\rtf1 info\r\n}\r\n");
  EXPECT_EQ(ReadText(news), "{\\rtf1 news\r\n}\r\n");
  EXPECT_FALSE(FileExists(f.App + "\\License.rtf"));
  EXPECT_FALSE(FileExists(f.Menu + "\\License.lnk"));

  for (const std::string &name : {std::string("Readme"), std::string("What's New")}) {
    const auto link = ReadLink(f.Menu + "\\" + name + ".lnk");
    ASSERT_TRUE(link) << name;
    EXPECT_EQ(link->Path, f.App + "\\" + name + ".rtf");
    EXPECT_EQ(link->WorkingDirectory, f.App);
  }
}

TEST(Documents, AnExistingDocumentIsReplacedAndAnUnwritableOneRaises) {
  TFixture f;
  ForceDirectories(f.App);
  {
    // The older text is longer than "new", so reading back exactly "new\r\n" shows the file was
    // truncated and not overwritten in place.
    TWinFile old(f.App + "\\License.rtf", TFileAccess::Write, kShareRead, TFileCreation::CreateAlways);
    const std::string text = "an older and much longer licence text";
    old.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  }
  WriteDocument(f.Install, f.Report, f.InstalledItems, f.App + "\\License.rtf", f.Menu + "\\License.lnk",
                "new");
  EXPECT_EQ(ReadText(f.App + "\\License.rtf"), "new\r\n");

  // A folder in the document's place: the file cannot be created, and the run ends there.
  ForceDirectories(f.App + "\\Readme.rtf");
  // The failure is raised as EFileError, not recorded as a warning.
  EXPECT_THROW(WriteDocument(f.Install, f.Report, f.InstalledItems, f.App + "\\Readme.rtf",
                             f.Menu + "\\Readme.lnk", "x"),
               EFileError);
}

TEST(WebLinks, WebsiteThenContactAsInternetShortcuts) {
  TFixture f;
  f.Install.Publisher = "Alpha Trading";
  f.Install.Website = " www.example.com ";
  f.Install.ContactName = "Support";
  f.Install.ContactEmail = "support@example.com";
  WriteWebLinks(f.Install, f.Report, f.InstalledItems, f.Menu);

  const std::string website = f.Menu + "\\Alpha Trading Website.url";
  const std::string contact = f.Menu + "\\Contact Email.url";
  // The website link is written before the contact link, and each counts as an installed item.
  EXPECT_EQ(f.Items(), (std::vector<std::string>{website, contact}));
  EXPECT_EQ(f.Lines, (std::vector<std::string>{"Creating shortcut " + website + " ...",
                                               "Creating shortcut " + contact + " ..."}));
  EXPECT_EQ(ReadText(website), "[InternetShortcut]\r\nURL=http://www.example.com\r\n\r\n");
  EXPECT_EQ(ReadText(contact), "[InternetShortcut]\r\nURL=mailto:Support <support@example.com>\r\n\r\n");
}

TEST(WebLinks, NothingForBlankOrBareAddressesAndABlankPublisherNamesTheFile) {
  // For every blank or bare website, with a blank contact address despite a name, nothing is
  // written or reported. The menu folder is not even created.
  for (const char *website : {"", "   ", "http://", "\t\r\n"}) {
    TFixture f;
    f.Install.Website = website;
    f.Install.ContactEmail = "  ";
    f.Install.ContactName = "Support";
    WriteWebLinks(f.Install, f.Report, f.InstalledItems, f.Menu);
    EXPECT_TRUE(f.Items().empty()) << website;
    EXPECT_TRUE(f.Lines.empty()) << website;
    EXPECT_FALSE(DirectoryExists(f.Menu)) << website;
  }

  TFixture f;
  f.Install.Website = "example.org";
  f.Install.ContactEmail = "a@example.org";
  WriteWebLinks(f.Install, f.Report, f.InstalledItems, f.Menu);
  EXPECT_EQ(ReadText(f.Menu + "\\ Website.url"), "[InternetShortcut]\r\nURL=http://example.org\r\n\r\n");
  EXPECT_EQ(ReadText(f.Menu + "\\Contact Email.url"),
            "[InternetShortcut]\r\nURL=mailto:a@example.org\r\n\r\n");
}

} // namespace
} // namespace eapack
