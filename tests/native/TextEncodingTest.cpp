// The package keeps its strings in the reader's ANSI code page unless one field marks them UTF-8;
// the writer marks them only when a string is not ASCII, so plain products stay as they were.
#include <gtest/gtest.h>

#include "EapackFixture.h"
#include "PackageBuilder.h"
#include "core/Streams.h"
#include "package/PackageWriter.h"
#include "package/PvClasses.h"
#include "package/StubImage.h"

namespace eapack::test {
namespace {

// An all-ASCII product whose only byte above 0x7F sits in the RTF licence text, so its package is
// written unmarked.
TPackageWriter PlainProduct() {
  TPackageWriter w;
  w.ProductName = "Sample EA";
  w.Publisher = "Example Ltd";
  w.InfoText = "Read me.";
  w.LicenseText = "{\\rtf1\\ansi caf\xE9}"; // RTF: its own encoding, never counted
  w.Files.push_back(
      {"{metatrader}\\MQL4\\Experts\\Sample.ex4", 0, 0, "Sample", false, false, {"", {1, 2, 3}}});
  w.Execs.push_back({true, "{windir}\\notepad.exe", "Notepad", "/p", kRunAtDestroy, 0, 0, {}});
  return w;
}

// A whole installer image: a MakePeImage stub put into stub layout by PrepareStubImage, with the
// package written after it.
Bytes Installer(const TPackageWriter &w) {
  Bytes stub = MakePeImage();
  PrepareStubImage(stub);
  TMemoryStream out;
  w.WriteInstaller(stub, out);
  return out.Data();
}

// Loads an installer image back into a fresh TPvInstall.
std::unique_ptr<TPvInstall> Read(const Bytes &image) {
  auto install = std::make_unique<TPvInstall>();
  LoadImage(*install, image);
  return install;
}

TEST(TextEncoding, AnyStringBeyondAsciiMarksThePackageUtf8AndReadsBackAsWritten) {
  EXPECT_FALSE(Read(Installer(PlainProduct()))->StoredUtf8);
  const std::string polish = "Z\xC5\x82oty", cyrillic = "\xD0\x98\xD0\xBD\xD0\xB4",
                    cjk = "\xE4\xBA\xA4\xE6\x98\x93";
  const struct {
    const char *Name;
    void (*Change)(TPackageWriter &, const std::string &);
    std::string (*Get)(const TPvInstall &);
  } cases[] = {
      {"name", [](TPackageWriter &w, const std::string &s) { w.ProductName = s; },
       [](const TPvInstall &i) { return i.ProductName; }},
      {"contact", [](TPackageWriter &w, const std::string &s) { w.ContactName = s; },
       [](const TPvInstall &i) { return i.ContactName; }},
      {"info", [](TPackageWriter &w, const std::string &s) { w.InfoText = s; },
       [](const TPvInstall &i) { return i.InfoText; }},
      {"target", [](TPackageWriter &w, const std::string &s) { w.Files[0].Target = "{metatrader}\\" + s; },
       [](const TPvInstall &i) { return i.Files[0]->Target.substr(13); }},
      {"shortcut", [](TPackageWriter &w, const std::string &s) { w.Files[0].Shortcut = s; },
       [](const TPvInstall &i) { return i.Files[0]->Shortcut; }},
      {"program", [](TPackageWriter &w, const std::string &s) { w.Execs[0].Target = s; },
       [](const TPvInstall &i) { return i.Execs[0]->Target; }},
      {"caption", [](TPackageWriter &w, const std::string &s) { w.Execs[0].Caption = s; },
       [](const TPvInstall &i) { return i.Execs[0]->Caption; }},
      {"parameters", [](TPackageWriter &w, const std::string &s) { w.Execs[0].Parameters = s; },
       [](const TPvInstall &i) { return i.Execs[0]->Parameters; }},
  };
  // Eight fields times three non-ASCII strings. Each change alone, made on a fresh product, must
  // mark the package UTF-8 and read back byte-for-byte. It must also leave the licence untouched
  // and the package whole and intact.
  for (const auto &c : cases) {
    for (const std::string &text : {polish, cyrillic, cjk}) {
      TPackageWriter w = PlainProduct();
      c.Change(w, text);
      const Bytes image = Installer(w);
      const auto install = Read(image);
      EXPECT_TRUE(install->StoredUtf8) << c.Name;
      EXPECT_EQ(c.Get(*install), text) << c.Name;
      EXPECT_EQ(install->LicenseText, "{\\rtf1\\ansi caf\xE9}") << c.Name;
      EXPECT_TRUE(install->Integrity && !install->Incomplete) << c.Name;
    }
  }
}

TEST(TextEncoding, TheThemeIsWrittenOnlyWhenChosenAndAnUnknownValueIsTheSystems) {
  for (const std::int32_t theme : {0, 1, 2}) {
    TPackageWriter w = PlainProduct();
    w.Theme = theme;
    EXPECT_EQ(Read(Installer(w))->Theme, theme);
  }
  // An unchosen theme writes no field. kThemeDark adds one integer field of 9 bytes: 4 for the
  // tag, 1 for the type and 4 for the value.
  EXPECT_EQ(Installer(PlainProduct()).size() + 9, [] {
    TPackageWriter w = PlainProduct();
    w.Theme = kThemeDark;
    return Installer(w).size();
  }()) << "one field more";
  TPackageBuilder b;
  // A theme field holding 7, a value with no meaning, reads as kThemeSystem.
  b.Integer(kTagTheme, 7);
  EXPECT_EQ(Read(b.Finish())->Theme, kThemeSystem);
}

TEST(TextEncoding, UnmarkedStringsAreReadFromTheAnsiCodePageExceptRtf) {
  // Windows-1252 where there is no Windows: 0xE9 "é", 0x80 the euro sign.
  TPackageBuilder b;
  // With no code-page field, each scrambled string is taken as ANSI and converted: byte 0xE9
  // becomes C3 A9 and 0x80 becomes E2 82 AC. The RTF licence keeps its bytes as they are.
  b.Scrambled(kTagProductName, "Caf\xE9")
      .Scrambled(kTagInfoText, "Price \x80")
      .Scrambled(kTagLicenseText, "{\\rtf1 caf\\'e9 \xE9}")
      .File("{metatrader}\\caf\xE9.ex4", 16, 0);
  const auto install = Read(b.Finish());
  EXPECT_FALSE(install->StoredUtf8);
  EXPECT_EQ(install->ProductName, "Caf\xC3\xA9");
  EXPECT_EQ(install->InfoText, "Price \xE2\x82\xAC");
  EXPECT_EQ(install->LicenseText, "{\\rtf1 caf\\'e9 \xE9}");
  EXPECT_EQ(install->Files[0]->Target, "{metatrader}\\caf\xC3\xA9.ex4");

  // Marked: the same bytes are taken as UTF-8 as they stand; another code page is not UTF-8.
  for (const auto &[codePage, utf8] : {std::pair{kCodePageUtf8, true}, std::pair{1252, false}}) {
    TPackageBuilder marked;
    // With the UTF-8 code page the bytes C3 A9 stand as they are. With 1252 each byte is a
    // character of its own and is converted again, giving C3 83 C2 A9.
    marked.Integer(kTagCodePage, codePage).Scrambled(kTagProductName, "Caf\xC3\xA9");
    const auto read = Read(marked.Finish());
    EXPECT_EQ(read->StoredUtf8, utf8);
    EXPECT_EQ(read->ProductName, utf8 ? "Caf\xC3\xA9" : "Caf\xC3\x83\xC2\xA9");
  }
}

} // namespace
} // namespace eapack::test
