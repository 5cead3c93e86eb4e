/*
 * Builds package images with TPackageBuilder and loads them through LoadImage into a TPvInstall,
 * checking what the reader takes from them. A package is a run of fields, each headed as the
 * Header helper writes it: a tag, a type code, then a value. Begin and End bracket groups for
 * files, execs and translations. The tests pin down the reader's rules: scalars overwrite, groups
 * append, unknown tags and types are skipped at every depth, scrambled strings and the masked file
 * key come back in clear, and a cut or overlong length stops reading while keeping what came
 * before. Each load resets the object first, and the Incomplete and NoPackage flags record how the
 * reading ended.
 */
#include <gtest/gtest.h>

#include "PackageBuilder.h"
#include "TestUtil.h"
#include "package/Integrity.h"
#include "package/PvClasses.h"
#include "texts/DefStrings.h"

namespace eapack {
namespace {
using test::Bytes;
using test::LoadImage;
using test::TPackageBuilder;

// Writes a raw field header: the tag as four little-endian bytes, then one type byte. For example,
// tag 23 with type 2 gives 17 00 00 00 02.
Bytes Header(std::int32_t tag, std::uint8_t type) {
  const auto t = static_cast<std::uint32_t>(tag);
  return {std::uint8_t(t), std::uint8_t(t >> 8), std::uint8_t(t >> 16), std::uint8_t(t >> 24), type};
}

// Four little-endian bytes of a signed value, so -1 becomes FF FF FF FF; used to state lengths by
// hand.
Bytes Le32(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Joins byte pieces in order, so a hand-made field can be passed to Raw in one call.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A key of distinct non-zero bytes 0x30, 0x31 and onward, so that a mask left in place, a shift or
// a short copy shows up in the comparison.
TCipherKey SampleKey() {
  TCipherKey key;
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<std::uint8_t>(0x30 + i);
  return key;
}

void ExpectDefaults(const TPvInstall &install) {
  EXPECT_EQ(install.ProductName, "");
  EXPECT_EQ(install.VersionMajor, 1);
  EXPECT_EQ(install.VersionMinor, 0);
  EXPECT_EQ(install.Build, 0);
  EXPECT_EQ(install.Release, 0);
  EXPECT_EQ(
      install.Publisher + install.Website + install.Address + install.ContactName + install.ContactEmail, "");
  EXPECT_EQ(install.LicenseText + install.InfoText + install.NewsText + install.SettingsOverride, "");
  EXPECT_EQ(install.FileKey, TCipherKey{});
  EXPECT_TRUE(install.Banner.Empty());
  EXPECT_TRUE(install.Files.empty());
  EXPECT_TRUE(install.Execs.empty());
  EXPECT_EQ(install.Translations.Count(), 0);
}

// Values set before the load must not survive it, which shows that LoadImage resets the object
// before reading.
TEST(PackageReader, EmptyPackageLoadsAsDefaults) {
  TPvInstall install;
  install.ProductName = "stale";
  install.VersionMajor = 7;
  LoadImage(install, TPackageBuilder().Finish());
  ExpectDefaults(install);
  // With no translations, the default English text is returned.
  EXPECT_EQ(install.GetText(txtNext), u"Next");
}

TEST(PackageReader, ReadsEveryField) {
  // The key is stored masked, and the reader must undo the mask to give back SampleKey.
  const TCipherKey stored = MaskKey(SampleKey());
  TPackageBuilder b;
  b.Scrambled(kTagProductName, "Alpha EA")
      .Integer(kTagVersionMajor, 2)
      .Integer(kTagVersionMinor, 5)
      .Integer(kTagBuild, 17)
      .Integer(kTagRelease, 3)
      .Scrambled(kTagPublisher, "Alpha Trading")
      .Scrambled(kTagWebsite, "www.example.com")
      .Scrambled(kTagAddress, "1 Example Street")
      .Scrambled(kTagContactName, "Support")
      .Scrambled(kTagContactEmail, "support@example.com")
      .Scrambled(kTagLicenseText, "{\\rtf1 licence}")
      .Scrambled(kTagInfoText, "{\\rtf1 info}")
      .Scrambled(kTagNewsText, "{\\rtf1 news}")
      .Scrambled(kTagSettingsOverride, "1 0 1   ")
      .Block(kTagFileKey, Bytes(stored.begin(), stored.end()))
      .Begin(kTagFile)
      .Scrambled(kFileTarget, "{metatrader}\\experts\\Alpha.ex4")
      .Integer(kFileCreatedLow, -2)
      .Integer(kFileCreatedHigh, 0x01D9ABCD)
      .Integer(kFileModifiedLow, 0x12345678)
      .Integer(kFileModifiedHigh, -1)
      .Scrambled(kFileShortcut, "Alpha manual")
      .Integer(kFileDataSize, 48)
      .Integer(kFileDataOffset, 4096)
      .Bool(kFileKeepNewer, 1)
      .Bool(kFileKeepOnUninstall, 1)
      .End()
      .Begin(kTagExec)
      .Bool(kExecUseExisting, 1)
      .Scrambled(kExecTarget, "{temp}\\helper.exe")
      .Scrambled(kExecCaption, "Helper")
      .Scrambled(kExecParameters, "--quiet \"{app}\"")
      .Integer(kExecRunAt, 2)
      .Integer(kExecCreatedLow, 1)
      .Integer(kExecCreatedHigh, 2)
      .Integer(kExecModifiedLow, 3)
      .Integer(kExecModifiedHigh, 4)
      .Integer(kExecDataSize, 32)
      .Integer(kExecDataOffset, 5000)
      .End()
      .Begin(kTagTranslation)
      .Integer(kTransId, txtNext)
      .String(kTransText, "Weiter")
      .End()
      .Begin(kTagTranslation) // fields in any order; texts are plain UTF-8
      .String(kTransText, "Zur\xC3\xBC"
                          "ck|!")
      .Integer(kTransId, txtPrev)
      .End();
  // The Zur\xC3\xBC and ck|! literal above is split because a hex escape would otherwise swallow
  // the c that follows, which is a hex digit.
  TPvInstall install;
  LoadImage(install, b.Finish());

  EXPECT_EQ(install.ProductName, "Alpha EA");
  EXPECT_EQ(install.VersionMajor, 2);
  EXPECT_EQ(install.VersionMinor, 5);
  EXPECT_EQ(install.Build, 17);
  EXPECT_EQ(install.Release, 3);
  EXPECT_EQ(install.Publisher, "Alpha Trading");
  EXPECT_EQ(install.Website, "www.example.com");
  EXPECT_EQ(install.Address, "1 Example Street");
  EXPECT_EQ(install.ContactName, "Support");
  EXPECT_EQ(install.ContactEmail, "support@example.com");
  EXPECT_EQ(install.LicenseText, "{\\rtf1 licence}");
  EXPECT_EQ(install.InfoText, "{\\rtf1 info}");
  EXPECT_EQ(install.NewsText, "{\\rtf1 news}");
  EXPECT_EQ(install.SettingsOverride, "1 0 1   ");
  EXPECT_EQ(install.FileKey, SampleKey());

  ASSERT_EQ(install.Files.size(), 1u);
  const TPvInstallFile &file = *install.Files[0];
  EXPECT_EQ(file.Target, "{metatrader}\\experts\\Alpha.ex4");
  // Created is the high word shifted up 32 bits, joined with the low word. High 0x01D9ABCD and low
  // -2, that is 0xFFFFFFFE, give 0x01D9ABCDFFFFFFFE: the low half is taken unsigned, not
  // sign-extended into the high half.
  EXPECT_EQ(file.Created, 0x01D9ABCDFFFFFFFEull);
  // Here the -1 is the high half, so the upper 32 bits are all ones.
  EXPECT_EQ(file.Modified, 0xFFFFFFFF12345678ull);
  // FileTimeLow and FileTimeHigh split the 64-bit value back into the halves it was read from.
  EXPECT_EQ(FileTimeLow(file.Created), 0xFFFFFFFEu);
  EXPECT_EQ(FileTimeHigh(file.Created), 0x01D9ABCDu);
  EXPECT_EQ(file.Shortcut, "Alpha manual");
  EXPECT_EQ(file.DataSize, 48);
  EXPECT_EQ(file.DataOffset, 4096);
  EXPECT_TRUE(file.KeepNewer);
  EXPECT_TRUE(file.KeepOnUninstall);

  ASSERT_EQ(install.Execs.size(), 1u);
  const TPvInstallExec &exec = *install.Execs[0];
  EXPECT_TRUE(exec.UseExisting);
  EXPECT_EQ(exec.Target, "{temp}\\helper.exe");
  EXPECT_EQ(exec.Caption, "Helper");
  EXPECT_EQ(exec.Parameters, "--quiet \"{app}\"");
  // A run-at value of 2 reads as kRunAfterFiles.
  EXPECT_EQ(exec.RunAt, kRunAfterFiles);
  EXPECT_EQ(exec.Created, 0x0000000200000001ull);
  EXPECT_EQ(exec.Modified, 0x0000000400000003ull);
  EXPECT_EQ(exec.DataSize, 32);
  EXPECT_EQ(exec.DataOffset, 5000);

  ASSERT_EQ(install.Translations.Count(), 2);
  EXPECT_EQ(install.GetText(txtNext), u"Weiter");
  // txtPrev is not a welcome body, so the | in the stored text becomes CR LF: Zurück|! reads as
  // Zurück, then CR LF, then !.
  EXPECT_EQ(install.GetText(txtPrev), u"Zur\u00FCck\r\n!");
  // These ids have no translation, so the English defaults are filled in with the given arguments.
  EXPECT_EQ(install.GetTextFmt(txtWelcome, "Alpha EA v2.5"),
            u"Welcome to the Alpha EA v2.5 Installation Wizard");
  EXPECT_EQ(install.GetTextFmt2(txtLogSkipNewer, "a", "b"), u"Skipping a, found newer version at b ...");
}

TEST(PackageReader, LaterScalarsReplaceEarlierOnesAndEveryGroupAddsAnEntry) {
  TPackageBuilder b;
  // Two product names, two major versions and two files are interleaved: each scalar keeps the
  // last value read, and each file group adds an entry in the order written.
  b.Scrambled(kTagProductName, "First")
      .File("{metatrader}\\a", 16, 1000)
      .Scrambled(kTagProductName, "Second")
      .Integer(kTagVersionMajor, 3)
      .File("{metatrader}\\b", 32, 2000)
      .Integer(kTagVersionMajor, 4);
  TPvInstall install;
  LoadImage(install, b.Finish());
  EXPECT_EQ(install.ProductName, "Second");
  EXPECT_EQ(install.VersionMajor, 4);
  ASSERT_EQ(install.Files.size(), 2u);
  EXPECT_EQ(install.Files[0]->Target, "{metatrader}\\a");
  EXPECT_EQ(install.Files[1]->Target, "{metatrader}\\b");
  EXPECT_EQ(install.Files[1]->DataOffset, 2000);
}

TEST(PackageReader, UnknownFieldsAreSkippedAtEveryLevel) {
  // The raw run below shows that unknown fields of type codes 2, 3, 5 and 6 are skipped by 1, 2, 4
  // and 8 value bytes: here 0xFF, then 1 2, then -1, then eight 0xEE bytes.
  TPackageBuilder b;
  b.Integer(1, 99)
      .Scrambled(15, "unknown string")
      .Block(17, Bytes(40, 0xAB))
      .Raw(Concat({Header(23, 2),
                   {0xFF},
                   Header(24, 3),
                   {1, 2},
                   Header(25, 5),
                   Le32(-1),
                   Header(26, 6),
                   Bytes(8, 0xEE)}))
      // An unknown group holding nested groups, one of them with tag 2 inside.
      .Begin(30)
      .Scrambled(kTagProductName, "inner")
      .Begin(20)
      .Begin(22)
      .Integer(1, 5)
      .End()
      .End()
      .Integer(3, 77)
      .End()
      .Begin(kTagFile)
      .Scrambled(kFileTarget, "{app}\\x")
      .Raw(Concat({Header(40, kTypeString), Le32(3), {'a', 'b', 'c'}}))
      .Begin(41)
      .Begin(1)
      .End()
      .End()
      .Integer(kFileDataSize, 16)
      .End()
      .Begin(kTagExec)
      .Integer(12, 7)
      .Integer(kExecRunAt, 256) // only the low byte counts
      .End()
      .Begin(kTagExec)
      .Integer(kExecRunAt, 0x103)
      .End()
      .Begin(kTagTranslation)
      .Scrambled(3, "x")
      .Integer(kTransId, txtCancel)
      .String(kTransText, "Abbrechen")
      .End()
      // An unknown type code has no value: the next five bytes are the next header.
      .Raw(Header(50, 0x77))
      .Scrambled(kTagProductName, "Alpha");
  TPvInstall install;
  LoadImage(install, b.Finish());
  // Reaching the final ProductName of Alpha proves that every skip above landed on a field
  // boundary.
  EXPECT_EQ(install.ProductName, "Alpha");
  // Tag 1, met both at the top level and inside the unknown groups, did not set the major version,
  // which keeps its default.
  EXPECT_EQ(install.VersionMajor, 1);
  ASSERT_EQ(install.Files.size(), 1u);
  EXPECT_EQ(install.Files[0]->Target, "{app}\\x");
  EXPECT_EQ(install.Files[0]->DataSize, 16);
  ASSERT_EQ(install.Execs.size(), 2u);
  // RunAt values of 256 and 0x103 keep only their low byte, which is 0 and 3.
  EXPECT_EQ(install.Execs[0]->RunAt, 0);
  EXPECT_EQ(install.Execs[1]->RunAt, 3);
  ASSERT_EQ(install.Translations.Count(), 1);
  EXPECT_EQ(install.GetText(txtCancel), u"Abbrechen");
}

TEST(PackageReader, WrongMagicOrMissingDataLeavesDefaults) {
  // A builder given another magic makes an image that the reader does not take as a package.
  const Bytes qxrm = TPackageBuilder(MagicOf("QXRM")).Scrambled(kTagProductName, "Alpha").Finish();
  const Bytes noData = [] {
    TPackageBuilder b;
    b.Scrambled(kTagProductName, "Alpha");
    Bytes image = b.Finish();
    image[136] = 0xFF; // start offset far beyond the end
    image[137] = 0xFF;
    return image;
  }();
  // Both images load without error and leave every field at its default.
  for (const Bytes &image : {qxrm, noData}) {
    TPvInstall install;
    LoadImage(install, image);
    ExpectDefaults(install);
  }
  // Too short to hold the start offset, or a negative start offset: a read error.
  TPvInstall install;
  // 100 zero bytes end before the start offset, which the surrounding cases place at bytes 136 to
  // 139, can be read.
  EXPECT_THROW(LoadImage(install, Bytes(100, 0)), EReadError);
  Bytes negative = TPackageBuilder().Finish();
  // 0x80 in byte 139 sets the sign bit of that little-endian start offset, making it negative.
  negative[139] = 0x80;
  EXPECT_THROW(LoadImage(install, negative), EReadError);
}

TEST(PackageReader, EveryCutOfThePackageKeepsWhatWasReadBeforeIt) {
  TPackageBuilder b;
  b.Scrambled(kTagProductName, "Alpha EA");
  // The builder's size after each step marks the cut length from which that step's data must be
  // visible.
  const std::size_t afterName = b.Size();
  b.Integer(kTagVersionMajor, 2).File("{metatrader}\\experts\\Alpha.ex4", 48, 4096);
  const std::size_t afterFile = b.Size();
  b.Begin(kTagTranslation).Integer(kTransId, txtNext).String(kTransText, "Weiter").End();
  const Bytes full = b.Finish(false);
  // Loads every prefix from 256 bytes up to the whole image, one byte longer each time;
  // SCOPED_TRACE labels any failure with its cut length.
  for (std::size_t cut = 256; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    TPvInstall install;
    LoadImage(install, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    // A cut-off string is not taken at all.
    EXPECT_EQ(install.ProductName, cut >= afterName ? "Alpha EA" : "");
    if (cut >= afterFile) {
      ASSERT_EQ(install.Files.size(), 1u);
      EXPECT_EQ(install.Files[0]->Target, "{metatrader}\\experts\\Alpha.ex4");
    }
    // The text is complete before the group's end marker.
    EXPECT_EQ(install.GetText(txtNext) == u"Weiter", cut >= full.size() - 5);
  }
}

// What the installer refuses as cut short: a file that ends anywhere before the package's end
// marker, or a length that runs past the end; not a wrong magic, which loads as nothing and is
// marked as no package.
TEST(PackageReader, APackageThatEndsBeforeItsEndMarkerIsIncomplete) {
  // Any cut short of the full image, end marker included, sets Incomplete; none of these cuts
  // counts as NoPackage.
  TPackageBuilder b;
  b.Scrambled(kTagProductName, "Alpha").File("{metatrader}\\experts\\Alpha.ex4", 48, 4096);
  const Bytes full = b.Finish();
  TPvInstall install; // one object throughout: each load starts afresh
  for (std::size_t cut = 256; cut <= full.size(); ++cut) {
    LoadImage(install, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(install.Incomplete, cut < full.size()) << cut;
    EXPECT_FALSE(install.NoPackage) << cut;
  }
  // A string length of 1000 with only one byte behind it runs past the end, which also counts as
  // incomplete.
  LoadImage(
      install,
      TPackageBuilder().Raw(Concat({Header(kTagProductName, kTypeString), Le32(1000), {'A'}})).Finish());
  EXPECT_TRUE(install.Incomplete);
  // A wrong magic is not Incomplete but NoPackage: the product name stays empty, and
  // IntegrityProblem reports it as holding no package.
  LoadImage(install, TPackageBuilder(MagicOf("QXRM")).Scrambled(kTagProductName, "Alpha").Finish());
  EXPECT_FALSE(install.Incomplete);
  EXPECT_TRUE(install.NoPackage);
  EXPECT_EQ(install.ProductName, "");
  EXPECT_EQ(IntegrityProblem(install, 0), "it holds no package");
}

TEST(PackageReader, LengthsBeyondTheDataEndTheReadingWithoutTakingTheValue) {
  // Negative lengths, and lengths past the data up to INT32_MAX, each end the reading at that
  // field. The bad string is not taken, Alpha stays, and the later major version of 9 is never
  // read.
  for (std::int32_t length : {-1, -100, 1000, INT32_MAX}) {
    SCOPED_TRACE(length);
    TPackageBuilder b;
    b.Scrambled(kTagProductName, "Alpha")
        .Raw(Concat({Header(kTagProductName, kTypeString), Le32(length), {'Z', 'i', 'f', 'F'}}))
        .Integer(kTagVersionMajor, 9);
    TPvInstall install;
    LoadImage(install, b.Finish());
    EXPECT_EQ(install.ProductName, "Alpha");
    EXPECT_EQ(install.VersionMajor, 1);
  }
}

TEST(PackageReader, FileKeyBlocksOfOtherLengths) {
  // A key block shorter than 16 bytes fills a prefix of the key, and a longer one fills the key
  // and skips the rest. The product name after each block shows that the reader kept its place.
  const TCipherKey key = SampleKey();
  const TCipherKey masked = MaskKey(key);
  const Bytes stored(masked.begin(), masked.end());
  // The expected key when only the first n bytes arrive: those bytes of the clear key, then zeros.
  // This matches because unmasking a prefix gives the prefix of the clear key.
  auto prefix = [&](std::size_t n) {
    TCipherKey k{};
    std::copy_n(key.begin(), n, k.begin());
    return k;
  };
  const struct {
    const char *name;
    Bytes block;
    TCipherKey expected;
  } cases[] = {
      {"16 bytes", stored, key},
      {"empty", {}, TCipherKey{}},
      {"5 bytes: the rest stays 0", Bytes(stored.begin(), stored.begin() + 5), prefix(5)},
      {"20 bytes: the excess is skipped", Concat({stored, {1, 2, 3, 4}}), key},
  };
  for (const auto &c : cases) {
    TPackageBuilder b;
    b.Block(kTagFileKey, c.block).Scrambled(kTagProductName, "after");
    TPvInstall install;
    LoadImage(install, b.Finish());
    EXPECT_EQ(install.FileKey, c.expected) << c.name;
    EXPECT_EQ(install.ProductName, "after") << c.name;
  }

  // A block longer than the data: nothing of it is taken and the reading ends.
  for (std::int32_t length : {-16, 1000, INT32_MAX}) {
    // The 16 stored bytes are present, but the stated length disagrees with them, so neither the
    // key nor the name after it is taken.
    TPackageBuilder b;
    b.Raw(Concat({Header(kTagFileKey, kTypeBlock), Le32(length), stored})).Scrambled(kTagProductName, "x");
    TPvInstall install;
    LoadImage(install, b.Finish(false));
    EXPECT_EQ(install.FileKey, TCipherKey{}) << length;
    EXPECT_EQ(install.ProductName, "") << length;
  }
}

TEST(PackageReader, BannerIsDecodedAndKeptAsRead) {
  // A 24 by 10 JPEG of one colour; the reader must decode its size and keep the encoded bytes
  // unchanged as FileImage.
  const Bytes jpeg = test::EncodeJpeg(24, 10, [](int, int) { return test::TRgb{10, 200, 30}; });
  TPvInstall install;
  LoadImage(install, TPackageBuilder().Block(kTagBanner, jpeg).Scrambled(kTagProductName, "after").Finish());
  EXPECT_EQ(install.Banner.Width(), 24);
  EXPECT_EQ(install.Banner.Height(), 10);
  EXPECT_EQ(install.Banner.FileImage(), jpeg);
  EXPECT_EQ(install.ProductName, "after");

  // A block of length 0 is no banner; a later one replaces an earlier one.
  LoadImage(install, TPackageBuilder().Block(kTagBanner, jpeg).Block(kTagBanner, {}).Finish());
  EXPECT_TRUE(install.Banner.Empty());
  // Loading again starts from an empty banner.
  LoadImage(install, TPackageBuilder().Block(kTagBanner, jpeg).Finish());
  LoadImage(install, TPackageBuilder().Finish());
  EXPECT_TRUE(install.Banner.Empty());
}

TEST(PackageReader, BrokenBannersRaise) {
  TPvInstall install;
  // 64 bytes that are not a picture make decoding fail with EPictureError instead of being
  // skipped.
  EXPECT_THROW(LoadImage(install, TPackageBuilder().Block(kTagBanner, Bytes(64, 0x42)).Finish()),
               EPictureError);
  for (std::int32_t length : {-1, 100, INT32_MAX}) {
    // The stated length is checked before anything is taken.
    const Bytes image = TPackageBuilder()
                            .Raw(Concat({Header(kTagBanner, kTypeBlock), Le32(length), {0xFF, 0xD8}}))
                            .Finish(false);
    // Unlike the file key, a banner length that runs past the data is a read error, not a quiet
    // end of reading.
    EXPECT_THROW(LoadImage(install, image), EReadError) << length;
  }
  // When the GIF signature is refused, the EPictureError message must mention the banner.
  try {
    LoadImage(install, TPackageBuilder().Block(kTagBanner, {'G', 'I', 'F', '8', '9', 'a'}).Finish());
  } catch (const EPictureError &e) {
    EXPECT_NE(std::string(e.what()).find("banner"), std::string::npos) << e.what();
  }
}

TEST(PackageReader, LoadingAgainGivesTheSecondPackageOnly) {
  TPvInstall install;
  // The first package fills scalars, the key, and one group of each kind; the second sets only the
  // product name.
  LoadImage(install, TPackageBuilder()
                         .Scrambled(kTagProductName, "First")
                         .Integer(kTagBuild, 4)
                         .Scrambled(kTagLicenseText, "licence")
                         .Block(kTagFileKey, Bytes(16, 1))
                         .File("{app}\\a", 16, 0)
                         .Begin(kTagExec)
                         .End()
                         .Begin(kTagTranslation)
                         .Integer(kTransId, 1)
                         .End()
                         .Finish());

  LoadImage(install, TPackageBuilder().Scrambled(kTagProductName, "Second").Finish());
  // Everything the second package lacks is back at its default, so nothing from the first load
  // carries over.
  EXPECT_EQ(install.ProductName, "Second");
  EXPECT_EQ(install.Build, 0);
  EXPECT_EQ(install.LicenseText, "");
  EXPECT_EQ(install.FileKey, TCipherKey{});
  EXPECT_TRUE(install.Files.empty());
  EXPECT_TRUE(install.Execs.empty());
  EXPECT_EQ(install.Translations.Count(), 0);
}

TEST(PvData, LoadFromFileSetsTheFileNameOnlyOnSuccess) {
  const test::TScratch dir;
  const std::string good = dir / "good.exe";
  const std::string bad = dir / "bad.exe";
  // Writes a good package, and one whose 10-byte banner is no picture, into a scratch folder.
  test::WriteFile(good, TPackageBuilder().Scrambled(kTagProductName, "Alpha").Finish());
  test::WriteFile(bad, TPackageBuilder().Block(kTagBanner, Bytes(10, 1)).Finish());

  TPvInstall install;
  install.LoadFromFile(good);
  EXPECT_EQ(install.FileName, good);
  EXPECT_EQ(install.ProductName, "Alpha");
  // A failed load, whether the picture or the opening of the file fails, leaves FileName at the
  // last file that loaded.
  EXPECT_THROW(install.LoadFromFile(bad), EPictureError);
  EXPECT_THROW(install.LoadFromFile(dir / "missing.exe"), EStreamError);
  EXPECT_EQ(install.FileName, good);
}

} // namespace
} // namespace eapack
