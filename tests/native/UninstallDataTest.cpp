/*
 * Tests how the uninstall data that an install run puts into Uninstall.exe are written and read
 * back. WriteUninstallData encodes the product fields, removal lists, banner, translations, roots
 * and a checksum as tagged fields after a magic; ReadUninstallData and
 * TPvUninstall::LoadFromStream decode them. Helpers build a product (FillInstall, RecordedItems),
 * write it to memory (Written), read it back (ReadBack) or walk its outer fields without decoding
 * them (OuterFields). TPackageBuilder hand-builds data with unknown, repeated, truncated or broken
 * fields to check that reading skips, keeps or refuses them. The last tests cover the integrity
 * group and the IsBelowAny root check.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <utility>

#include "PackageBuilder.h"
#include "TestUtil.h"
#include "core/Exceptions.h"
#include "package/EncDec.h"
#include "package/PvUninstall.h"
#include "package/SubStreams.h"
#include "package/TagStreams.h"
#include "package/UninstallData.h"

namespace eapack {
namespace {
using test::Bytes;
using test::TPackageBuilder;

// The items an install run recorded for the product of FillInstall.
std::vector<TInstalledItem> RecordedItems() {
  // Two folders and three files, in the order they are written; the expected field lists below
  // follow this order.
  return {{"C:\\Program Files\\Alpha", kItemFolder},
          {"C:\\Start\\Alpha", kItemFolder},
          {"C:\\MT4\\experts\\Alpha.ex4", kItemFile},
          {"C:\\Start\\Alpha\\Alpha manual.lnk", kItemFile},
          {"C:\\Start\\Alpha\\Uninstall.lnk", kItemFile}};
}

// An installation's product as the install run writes it: product fields and translations.
void FillInstall(TPvInstall &install) {
  install.ProductName = "Alpha \xC3\x84x"; // not ASCII: the strings are written as UTF-8, marked so
  install.VersionMajor = 2;
  install.VersionMinor = 5;
  install.Build = 17;
  install.Release = 3;
  install.Publisher = "Alpha Trading";
  install.Website = "www.example.com";
  install.Address = "1 Example Street";
  install.ContactName = "Support";
  install.ContactEmail = "support@example.com";
  TPvTransItem &next = install.Translations.Add();
  next.Id = 1;
  next.Text = "Weiter";
  install.Translations.Add().Text = "no id"; // matches no text, before and after
  // The third item has an id but no text, so its lookup yields an empty string.
  TPvTransItem &empty = install.Translations.Add();
  empty.Id = 3;
}

// Writes with no roots; the result starts with the magic and ends with the last field.
Bytes Written(const TPvInstall &install, const std::vector<TInstalledItem> &items = RecordedItems()) {
  TMemoryStream stream;
  WriteUninstallData(install, items, {}, stream);
  return stream.Data();
}

// Reads data written at position 0 of a stream.
void ReadBack(TPvUninstall &uninstall, const Bytes &data) {
  TMemoryStream stream(data);
  // Clearing first keeps nothing from an earlier read in the result.
  uninstall.Clear();
  ReadUninstallData(uninstall, stream);
}

// The (tag, type) of every field at the outer level, walking the encoding.
std::vector<std::pair<std::int32_t, int>> OuterFields(const Bytes &data) {
  TMemoryStream stream(data);
  TTagStreamAdapter adapter(stream);
  EXPECT_TRUE(adapter.CheckMagic(kUninstallMagic));
  std::vector<std::pair<std::int32_t, int>> fields;
  // Each field's header is read and its value skipped, so a nested group counts as one field here.
  while (adapter.ReadField()) {
    fields.emplace_back(adapter.Tag(), adapter.TypeCode());
    adapter.SkipValue();
  }
  EXPECT_FALSE(adapter.Corrupt());
  EXPECT_EQ(stream.GetPosition(), stream.GetSize()) << "the data end with the last field";
  return fields;
}

TEST(UninstallData, WritesTheFieldsInTheirOrderWithoutEndMarker) {
  TPvInstall install;
  install.Clear();
  FillInstall(install);
  install.Translations.Clear();
  const Bytes data = Written(install);
  // The first pair is the UTF-8 marker, present because the product name is not ASCII. Tag 13
  // appears twice and tag 14 three times, once per folder and per file of RecordedItems.
  const std::vector<std::pair<std::int32_t, int>> expected = {
      {29, 4}, {2, 7},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 7},  {8, 7}, {9, 7},
      {10, 7}, {11, 7}, {13, 7}, {13, 7}, {14, 7}, {14, 7}, {14, 7}, {31, 0}};
  EXPECT_EQ(OuterFields(data), expected);
  // "QXRM" in file order, the code page (65001), then the product name scrambled.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), (Bytes{'Q', 'X', 'R', 'M'}));
  // After the 4-byte magic comes a 5-byte field header, so the marker's 4-byte value sits at bytes
  // 9 to 13.
  EXPECT_EQ(Bytes(data.begin() + 9, data.begin() + 13), (Bytes{0xE9, 0xFD, 0, 0}));
  const std::string scrambled = ScrambleText(install.ProductName);
  // The product name field then needs another 5-byte header and a 4-byte length: 13 + 5 + 4 = 22.
  EXPECT_EQ(std::string(data.begin() + 22, data.begin() + 22 + static_cast<std::ptrdiff_t>(scrambled.size())),
            scrambled);
}

TEST(UninstallData, BannerAndTranslationsAreWrittenWhenPresent) {
  TPvInstall install;
  install.Clear();
  install.Banner.LoadFromBuffer(test::EncodeJpeg(8, 4, [](int x, int) {
    return test::TRgb{std::uint8_t(x * 30), 20, 200};
  }));
  TPvTransItem &item = install.Translations.Add();
  item.Id = 301;
  item.Text = "Kopiere %1 ...";
  // There is no marker here because every string is ASCII. The banner adds one field and the
  // translation one group, and the file precedes the folder because items are written in the order
  // given.
  const std::vector<std::pair<std::int32_t, int>> expected = {{2, 7},  {3, 4},  {4, 4},  {5, 4},  {6, 4},
                                                              {7, 7},  {8, 7},  {9, 7},  {10, 7}, {11, 7},
                                                              {12, 8}, {14, 7}, {13, 7}, {22, 0}, {31, 0}};
  EXPECT_EQ(OuterFields(Written(install, {{"C:\\f.txt", kItemFile}, {"C:\\d", kItemFolder}})), expected);
}

TEST(UninstallData, StringsAreMarkedUtf8OnlyWhenOneIsNotAsciiAndOldDataAreReadFromAnsi) {
  TPvInstall install;
  install.Clear();
  install.ProductName = "Alpha";
  // Plain names: no marker, the data as they always were.
  EXPECT_EQ(OuterFields(Written(install, {{"C:\\MT4\\a.ex4", kItemFile}})).front(),
            (std::pair<std::int32_t, int>{2, 7}));
  // One path beyond ASCII (Cyrillic) is enough, and a root too.
  const std::string terminal = "C:\\\xD0\xA2\xD0\xB5\xD1\x80\xD0\xBC";
  // Either a folder to remove or a root is enough to trigger the marker.
  for (const bool asRoot : {false, true}) {
    TMemoryStream stream;
    WriteUninstallData(install,
                       asRoot ? std::vector<TInstalledItem>{}
                              : std::vector<TInstalledItem>{{terminal, kItemFolder}},
                       asRoot ? std::vector<std::string>{terminal} : std::vector<std::string>{}, stream);
    EXPECT_EQ(OuterFields(stream.Data()).front(), (std::pair<std::int32_t, int>{29, 4})) << asRoot;
    TPvUninstall uninstall;
    ReadBack(uninstall, stream.Data());
    EXPECT_TRUE(uninstall.StoredUtf8);
    EXPECT_EQ(asRoot ? uninstall.Roots : uninstall.FoldersToRemove, std::vector<std::string>{terminal});
  }
  // Data without the marker (older ones: the field taken out) hold ANSI bytes, Windows-1252 where
  // there is no Windows: read into UTF-8.
  install.ProductName = "Caf\xE9";
  Bytes old = Written(install, {{"C:\\Caf\xE9\\\x80.txt", kItemFile}});
  ASSERT_EQ(OuterFields(old).front(), (std::pair<std::int32_t, int>{29, 4}));
  // Bytes 4 to 13 are the marker field, a 5-byte header plus a 4-byte value; without it the reader
  // treats the strings as ANSI.
  old.erase(old.begin() + 4, old.begin() + 13);
  TPvUninstall uninstall;
  ReadBack(uninstall, old);
  EXPECT_FALSE(uninstall.StoredUtf8);
  EXPECT_EQ(uninstall.ProductName, "Caf\xC3\xA9");
  EXPECT_EQ(uninstall.FilesToRemove, std::vector<std::string>{"C:\\Caf\xC3\xA9\\\xE2\x82\xAC.txt"});
}

TEST(UninstallData, TheWizardsThemeIsKeptAndOnlyWrittenWhenChosen) {
  TPvInstall install;
  install.Clear();
  install.ProductName = "Alpha";
  // The system theme is not written; light and dark each add one tag-32 field, and all three
  // themes read back.
  for (const TWizardTheme theme : {kThemeSystem, kThemeLight, kThemeDark}) {
    install.Theme = theme;
    const Bytes data = Written(install, {});
    const auto fields = OuterFields(data);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), std::pair<std::int32_t, int>{32, 4}),
              theme == kThemeSystem ? 0 : 1);
    TPvUninstall uninstall;
    ReadBack(uninstall, data);
    EXPECT_EQ(uninstall.Theme, theme);
  }
}

TEST(UninstallData, ReadsBackWhatWasWritten) {
  TPvInstall install;
  install.Clear();
  FillInstall(install);
  install.Banner.LoadFromBuffer(test::EncodeJpeg(16, 8, [](int x, int y) {
    return test::TRgb{std::uint8_t(x * 15), std::uint8_t(y * 30), 90};
  }));

  TPvUninstall uninstall;
  ReadBack(uninstall, Written(install));
  EXPECT_EQ(uninstall.ProductName, install.ProductName);
  EXPECT_EQ(uninstall.VersionMajor, 2);
  EXPECT_EQ(uninstall.VersionMinor, 5);
  EXPECT_EQ(uninstall.Build, 17);
  EXPECT_EQ(uninstall.Release, 3);
  EXPECT_EQ(uninstall.Publisher, "Alpha Trading");
  EXPECT_EQ(uninstall.Website, "www.example.com");
  EXPECT_EQ(uninstall.Address, "1 Example Street");
  EXPECT_EQ(uninstall.ContactName, "Support");
  EXPECT_EQ(uninstall.ContactEmail, "support@example.com");
  EXPECT_EQ(uninstall.FoldersToRemove,
            (std::vector<std::string>{"C:\\Program Files\\Alpha", "C:\\Start\\Alpha"}));
  EXPECT_EQ(uninstall.FilesToRemove,
            (std::vector<std::string>{"C:\\MT4\\experts\\Alpha.ex4", "C:\\Start\\Alpha\\Alpha manual.lnk",
                                      "C:\\Start\\Alpha\\Uninstall.lnk"}));
  // The banner comes back byte for byte, and its width is read from the picture.
  EXPECT_EQ(uninstall.Banner.FileImage(), install.Banner.FileImage());
  EXPECT_EQ(uninstall.Banner.Width(), 16);
  ASSERT_EQ(uninstall.Translations.Count(), 3);
  EXPECT_EQ(uninstall.Translations.Items(0).Id, 1);
  EXPECT_EQ(uninstall.Translations.Items(0).Text, "Weiter");
  // The item written without an id reads back with none.
  EXPECT_FALSE(uninstall.Translations.Items(1).Id.has_value());
  EXPECT_EQ(uninstall.Translations.Items(2).Id, 3);
  EXPECT_EQ(uninstall.Translations.Items(2).Text, "");
  // GetText returns UTF-16, and the item with id 3 gives an empty text.
  EXPECT_EQ(uninstall.GetText(1), u"Weiter");
  EXPECT_EQ(uninstall.GetText(3), u"");
}

TEST(UninstallData, AppendStoresTheStartAndLoadFindsIt) {
  TPvInstall install;
  install.Clear();
  FillInstall(install);
  // The program part is 1000 random bytes, so the data are appended at offset 1000.
  const Bytes stub = test::RandomBytes(1000, 7);
  TMemoryStream file(stub);
  file.Seek(0, TSeekOrigin::End);
  AppendUninstallData(install, RecordedItems(), {}, file);

  const Bytes &bytes = file.Data();
  // Only the four bytes at offset 136 change: they hold where the data begin, which is 1000. The
  // rest of the stub is kept.
  EXPECT_EQ(Bytes(bytes.begin() + 136, bytes.begin() + 140), (Bytes{0xE8, 0x03, 0, 0}));
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 136), Bytes(stub.begin(), stub.begin() + 136));
  EXPECT_EQ(Bytes(bytes.begin() + 140, bytes.begin() + 1000), Bytes(stub.begin() + 140, stub.end()));
  EXPECT_EQ(Bytes(bytes.begin() + 1000, bytes.end()), Written(install));

  TPvUninstall uninstall;
  TMemoryStream reader(bytes);
  // LoadFromStream is given the whole file and finds the data through that stored start.
  uninstall.LoadFromStream(reader);
  EXPECT_EQ(uninstall.ProductName, install.ProductName);
  EXPECT_EQ(uninstall.FilesToRemove.size(), 3u);
}

TEST(UninstallData, LoadingClearsAndAWrongMagicLeavesDefaults) {
  TPvUninstall uninstall;
  uninstall.ProductName = "stale";
  uninstall.FilesToRemove = {"x"};
  uninstall.FoldersToRemove = {"y"};
  uninstall.Translations.Add().Id = 1;

  // An installer's package is no uninstall data.
  TPackageBuilder package(kPackageMagic);
  package.Scrambled(kTagProductName, "Alpha").Scrambled(kUnTagFile, "C:\\a.txt");
  TMemoryStream stream(package.Finish());
  uninstall.LoadFromStream(stream);
  EXPECT_EQ(uninstall.ProductName, "");
  EXPECT_EQ(uninstall.VersionMajor, 1);
  EXPECT_TRUE(uninstall.FilesToRemove.empty());
  EXPECT_TRUE(uninstall.FoldersToRemove.empty());
  EXPECT_EQ(uninstall.Translations.Count(), 0);
  EXPECT_TRUE(uninstall.Banner.Empty());
}

TEST(UninstallData, UnknownFieldsAreSkippedAndRepeatsFollowTheirRules) {
  TPackageBuilder data(kUninstallMagic);
  // Group 40 is unknown, so it is skipped whole, with the file path, translation and banner inside
  // it; integer 99 is skipped too. A repeated product name replaces the earlier one, while files
  // and translations accumulate, and an unknown field inside a translation group is ignored.
  data.Scrambled(kTagProductName, "First")
      .Begin(40) // an unknown group with a nested group and a banner-like block
      .Scrambled(kUnTagFile, "C:\\not-a-file")
      .Begin(kUnTagTranslation)
      .Integer(1, 5)
      .End()
      .Block(kUnTagBanner, {1, 2, 3})
      .End()
      .Integer(99, 7)
      .Scrambled(kTagProductName, "Second")
      .Scrambled(kUnTagFile, "C:\\a.txt")
      .Begin(kUnTagTranslation)
      .Scrambled(3, "skipped")
      .Integer(kTransId, 2)
      .String(kTransText, "Zur\xC3\xBC"
                          "ck")
      .End()
      .Scrambled(kUnTagFile, "C:\\b.txt");
  TPvUninstall uninstall;
  TMemoryStream stream(data.Finish(false));
  uninstall.LoadFromStream(stream);
  EXPECT_EQ(uninstall.ProductName, "Second");
  EXPECT_EQ(uninstall.FilesToRemove, (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt"}));
  ASSERT_EQ(uninstall.Translations.Count(), 1);
  EXPECT_EQ(uninstall.GetText(2), u"Zur\u00FCck");
  EXPECT_TRUE(uninstall.Banner.Empty());
}

TEST(UninstallData, ALengthPastTheEndStopsReadingAndKeepsWhatCameBefore) {
  TPackageBuilder data(kUninstallMagic);
  // A string whose length runs past the end stops the reading without an error, and the fields
  // read before it stay.
  data.Scrambled(kUnTagFolder, "C:\\kept")
      .Raw({14, 0, 0, 0, 7, 0xFF, 0, 0, 0}) // a file path of 255 bytes where 3 remain
      .Raw({'a', 'b', 'c'});
  TPvUninstall uninstall;
  TMemoryStream stream(data.Finish(false));
  uninstall.LoadFromStream(stream);
  EXPECT_EQ(uninstall.FoldersToRemove, (std::vector<std::string>{"C:\\kept"}));
  EXPECT_TRUE(uninstall.FilesToRemove.empty());

  // A negative length as well, inside a translation group.
  TPackageBuilder negative(kUninstallMagic);
  negative.Scrambled(kUnTagFile, "C:\\kept.txt")
      .Begin(kUnTagTranslation)
      .Integer(kTransId, 1)
      .Raw({2, 0, 0, 0, 7, 0xFE, 0xFF, 0xFF, 0xFF})
      .End()
      .Scrambled(kUnTagFile, "C:\\lost.txt");
  TMemoryStream second(negative.Finish(false));
  // The same TPvUninstall is reused, which works because loading clears it first.
  uninstall.LoadFromStream(second);
  EXPECT_EQ(uninstall.FilesToRemove, (std::vector<std::string>{"C:\\kept.txt"}));
  // The group's item was made before its text was found broken; it keeps its id and no text.
  ASSERT_EQ(uninstall.Translations.Count(), 1);
  EXPECT_EQ(uninstall.Translations.Items(0).Text, "");
}

TEST(UninstallData, BrokenBannersRaise) {
  TPvUninstall uninstall;
  TPackageBuilder cut(kUninstallMagic);
  // A banner field whose length runs past the two bytes that follow raises EReadError, unlike a
  // string, which only stops the reading.
  cut.Raw({12, 0, 0, 0, 8, 0x00, 0x10, 0, 0, 0xFF, 0xD8});
  TMemoryStream cutStream(cut.Finish(false));
  EXPECT_THROW(uninstall.LoadFromStream(cutStream), EReadError);

  TPackageBuilder garbage(kUninstallMagic);
  // Random bytes in a complete block reach the picture decoder, whose error names the uninstall
  // data.
  garbage.Block(kUnTagBanner, test::RandomBytes(64, 3));
  TMemoryStream garbageStream(garbage.Finish(false));
  try {
    uninstall.LoadFromStream(garbageStream);
    FAIL() << "no error for a banner that is no JPEG file";
  } catch (const EPictureError &e) {
    EXPECT_NE(std::string(e.what()).find("uninstall data"), std::string::npos) << e.what();
  }
}

} // namespace
} // namespace eapack

namespace eapack {
namespace {

TEST(UninstallDataIntegrity, RootsAndChecksumReadBackAndAnyChangedByteIsFound) {
  TPvInstall install;
  install.Clear();
  install.ProductName = "Alpha";
  const std::vector<TInstalledItem> items = {{"C:\\MT4\\experts\\a.ex4", kItemFile},
                                             {"C:\\Program Files\\Alpha", kItemFolder}};
  const std::vector<std::string> roots = {"C:\\MT4", "C:\\Program Files\\Alpha"};
  TMemoryStream out;
  // Roots are passed here, so the data carry an integrity group with them and a checksum.
  WriteUninstallData(install, items, roots, out);
  const Bytes data = out.Data();
  auto read = [](const Bytes &bytes, TPvUninstall &uninstall) {
    TBufferStream stream(bytes.data(), bytes.size());
    ReadUninstallData(uninstall, stream);
  };
  TPvUninstall good;
  read(data, good);
  EXPECT_TRUE(good.HasIntegrity);
  EXPECT_TRUE(good.Intact);
  EXPECT_EQ(good.Roots, roots);
  // Every byte up to the checksum's own field, changed, is found (or ends the reading).
  for (std::size_t at = 4; at + 5 + 4 + 16 + 5 < data.size(); ++at) {
    Bytes changed = data;
    changed[at] ^= 0x01;
    TPvUninstall damaged;
    try {
      read(changed, damaged);
    } catch (const Exception &) {
      continue; // refused outright
    }
    // A change that still reads must either clear Intact or lose the integrity group altogether.
    EXPECT_TRUE(!damaged.Intact || !damaged.HasIntegrity) << "offset " << at;
  }
}

TEST(UninstallDataIntegrity, PathsBelowTheRootsOnly) {
  const std::vector<std::string> roots = {"C:\\Program Files\\MT4", "D:\\Data\\"};
  // Matching ignores case and accepts the root itself as well as a root given with a trailing
  // backslash. The path must continue with a separator, so MT45 is not below MT4.
  const std::pair<const char *, bool> cases[] = {
      {"C:\\Program Files\\MT4\\MQL4\\Experts\\a.ex4", true},
      {"c:\\program files\\mt4\\a.ex4", true},
      {"C:\\Program Files\\MT4", true},
      {"D:\\Data\\x", true},
      {"C:\\Program Files\\MT45\\a.ex4", false},
      {"C:\\Program Files\\a.ex4", false},
      {"C:\\Windows\\System32\\kernel32.dll", false},
      {"", false},
  };
  for (const auto &[path, below] : cases)
    EXPECT_EQ(IsBelowAny(path, roots), below) << path;
  // With no roots, no path counts as below.
  EXPECT_FALSE(IsBelowAny("C:\\anything", {}));
}

} // namespace
} // namespace eapack
