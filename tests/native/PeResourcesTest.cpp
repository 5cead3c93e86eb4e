/*
 * Tests reading and writing the resource directory of PE images, turning icon files into icon
 * groups, building version resources, and a full build that gives the installer the vendor's
 * version and icon. Each test makes its input in memory: a generated PE image, a resource tree
 * shaped like a stub's, or a manifest and files in a scratch folder. The writer is checked for
 * round trips, reuse of its own section and refusal of images it cannot extend; the reader for
 * raising on each kind of damaged directory. The build test checks that the installer still opens,
 * extracts and comes out the same twice.
 */
#include <gtest/gtest.h>

#include "Build.h"
#include "EapackFixture.h"
#include "Extract.h"
#include "PeResources.h"
#include "ProductReport.h"

namespace eapack::test {
namespace {

const TResourceKey kVersionType{{}, kRtVersion};
const TResourceKey kGroupType{{}, kRtGroupIcon};
const TResourceKey kIconType{{}, kRtIcon};

// Reads four bytes and keeps the low two, so two bytes past the field must still lie inside the
// buffer.
std::uint32_t Get16(const Bytes &b, std::size_t at) { return Get32(b, at) & 0xFFFF; }
// The 32-bit field at 0x3C holds the file offset of the PE signature.
std::size_t PeOffset(const Bytes &image) { return Get32(image, 0x3C); }
// NumberOfSections follows the 4-byte signature and the 2-byte machine field.
std::uint32_t SectionCount(const Bytes &image) { return Get16(image, PeOffset(image) + 6); }
// The optional header starts 24 bytes after the signature, and SizeOfImage sits 56 bytes into it.
std::uint32_t SizeOfImage(const Bytes &image) { return Get32(image, PeOffset(image) + 24 + 56); }

// A tree as a stub has one: an icon group of two images, a manifest and a named bitmap.
TResourceTree StubLikeTree() {
  TResourceTree tree;
  // Icon directory header of reserved 0, type 1 and count 2; each 14-byte entry then holds its
  // image's byte count at offset 8 and its icon id at offset 12.
  Bytes group = {0, 0, 1, 0, 2, 0};
  for (std::uint32_t id : {1u, 2u}) {
    Bytes entry(14, 0);
    Put32(entry, 8, 3);
    Put16(entry, 12, id);
    group.insert(group.end(), entry.begin(), entry.end());
    // Each icon image is three bytes of its own id, so the images stay tellable apart after a
    // rewrite.
    tree[kIconType][TResourceKey{{}, id}][0x0409] = Bytes(3, static_cast<std::uint8_t>(id));
  }
  tree[kGroupType][TResourceKey{{}, 7}][0x0409] = group;
  tree[TResourceKey{{}, 24}][TResourceKey{{}, 1}][0x0409] = Bytes{'<', 'x', '/', '>'};
  // A named type and name with language 0, so string keys are covered beside numeric ones.
  tree[TResourceKey{u"PNG", 0}][TResourceKey{u"Banner", 0}][0] = Bytes(11, 0xAB);
  return tree;
}

TEST(PeResources, WritesATreeThatReadsBackAndReplacesItsOwnSection) {
  Bytes image = MakePeImage(0x100, 3, 0x400);
  EXPECT_TRUE(ReadPeResources(image).empty());
  const TResourceTree tree = StubLikeTree();
  WritePeResources(image, tree);
  EXPECT_EQ(ReadPeResources(image), tree);
  EXPECT_EQ(SectionCount(image), 4u);
  EXPECT_EQ(image.size() % 0x200, 0u);
  // The resource section starts at 0x4000 and takes 0x1000 of virtual space, giving 0x5000.
  EXPECT_EQ(SizeOfImage(image), 0x5000u); // the sections at 0x1000 to 0x3000, then the resources

  // Smaller resources go where the old ones are; the image keeps its size.
  TResourceTree smaller;
  smaller[kVersionType][TResourceKey{{}, 1}][0x0409] = Bytes(5, 1);
  WritePeResources(image, smaller);
  EXPECT_EQ(ReadPeResources(image), smaller);
  EXPECT_EQ(SectionCount(image), 4u);
  // 0x400 bytes of headers plus four sections of 0x200 each: the small tree fits one 0x200 block.
  EXPECT_EQ(image.size(), 0x400u + 4 * 0x200);
  EXPECT_EQ(image.back(), 0); // nothing of the old resources stays behind them

  // Larger ones in the last section take its place instead of adding a section.
  TResourceTree larger = tree;
  larger[kVersionType][TResourceKey{{}, 1}][0x0409] = Bytes(0x900, 2);
  WritePeResources(image, larger);
  EXPECT_EQ(ReadPeResources(image), larger);
  EXPECT_EQ(SectionCount(image), 4u);
  // The resource section now spans 0xC00 bytes of the file, room for the 0x900-byte version data
  // and the directories; 0xC00 still fits in 0x1000 of virtual space, so SizeOfImage stays 0x5000.
  EXPECT_EQ(image.size(), 0x400u + 3 * 0x200 + 0xC00);
  EXPECT_EQ(SizeOfImage(image), 0x5000u);
  // Everything before the resource section is as the linker left it.
  const Bytes original = MakePeImage(0x100, 3, 0x400);
  // Compares the three original sections' data, from 0x400 to the end of the original image.
  EXPECT_TRUE(std::equal(original.begin() + 0x400, original.end(), image.begin() + 0x400));
}

TEST(PeResources, RefusesImagesItCannotExtendSafely) {
  // The section table ends 16 bytes before the first section's data: no room for a header.
  Bytes full = MakePeImage(0x80, 3, 0x200);
  EXPECT_THROW(WritePeResources(full, StubLikeTree()), EPeResourceError);
  Bytes trailing = MakePeImage();
  // One byte after the last section's data.
  trailing.push_back(1);
  EXPECT_THROW(WritePeResources(trailing, StubLikeTree()), EPeResourceError);
  Bytes signedImage = MakePeImage();
  // Assumes the PE signature at 0x80: 24 + 96 reaches the optional header's data directories,
  // entry 4 is the certificate table and +4 its size, so a nonzero size marks the image as signed.
  Put32(signedImage, 0x80 + 24 + 96 + 8 * 4 + 4, 0x100);
  EXPECT_THROW(WritePeResources(signedImage, StubLikeTree()), EPeResourceError);
}

TEST(PeResources, ReadingADamagedDirectoryRaisesInsteadOfReadingPastIt) {
  Bytes good = MakePeImage();
  WritePeResources(good, StubLikeTree());
  // Headers of 0x400 and three sections of 0x200 put the resource section at file offset 0xA00.
  const std::size_t section = 0x400 + 3 * 0x200; // the resource section's data
  // The data entry of the 11-byte bitmap: its data lies in the section, at 0x4000 on.
  std::size_t bitmapEntry = 0;
  // Scans in 4-byte steps for a data entry whose address lies in the section's first 0x200 and
  // whose size is 11, the Banner bitmap's.
  for (std::size_t at = section; at + 8 <= good.size(); at += 4)
    if (Get32(good, at) >= 0x4000 && Get32(good, at) < 0x4200 && Get32(good, at + 4) == 11)
      bitmapEntry = at;
  ASSERT_NE(bitmapEntry, 0u);
  struct TDamage {
    const char *Name;
    std::size_t At;
    std::uint32_t Value;
  };
  // The root header's last four bytes are the named and id entry counts, so 0xFFFF0000
  // little-endian claims 65535 id entries; section + 20 is the first entry's offset, whose high
  // bit marks a subdirectory: 0xFFF0 lies past the section, plain 0x10 is data, and 0 points back
  // at the root. The bitmap gets a size of 0x10000 and an address of 0x9000, beyond the image's
  // 0x5000.
  const TDamage damages[] = {
      {"root entry count", section + 12, 0xFFFF0000},
      {"subdirectory offset", section + 16 + 4, 0x8000FFF0},
      {"data where a directory belongs", section + 16 + 4, 0x10},
      {"a directory that contains itself", section + 16 + 4, 0x80000000},
      {"data past the section", bitmapEntry + 4, 0x10000},
      {"data outside every section", bitmapEntry, 0x9000},
  };
  for (const TDamage &d : damages) {
    // Each damage goes into a fresh copy, so only one field is wrong at a time.
    Bytes image = good;
    Put32(image, d.At, d.Value);
    EXPECT_THROW(ReadPeResources(image), EPeResourceError) << d.Name;
  }
}

TEST(PeResources, IconGroupKeepsItsIdAndTakesEveryImage) {
  TResourceTree tree = StubLikeTree();
  std::vector<TIconImage> images;
  ASSERT_EQ(ParseIcoFile(MakeIcoFile(), images), "");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].Width, 32);
  // The icon file's two images replace the stub's two; the group must keep id 7 and language
  // 0x0409.
  ReplaceIconGroup(tree, images);
  ASSERT_EQ(tree[kGroupType].size(), 1u);
  const Bytes &group = tree[kGroupType][TResourceKey{{}, 7}][0x0409];
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  EXPECT_EQ(Get16(group, 4), 2u);
  ASSERT_EQ(tree[kIconType].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Ids are taken from the group entries, not assumed, then matched to the icon resources they
    // name.
    const std::uint32_t id = Get16(group, 6 + 14 * i + 12);
    EXPECT_EQ(Get32(group, 6 + 14 * i + 8), images[i].Data.size());
    EXPECT_EQ((tree[kIconType][TResourceKey{{}, id}][0x0409]), images[i].Data);
  }
}

TEST(PeResources, VersionResourceReadsBack) {
  TVersionInfo info;
  info.Major = 2;
  info.Minor = 5;
  info.Build = 417;
  info.ProductName = "Caf\xC3\xA9 EA";
  info.FileDescription = "Caf\xC3\xA9 EA Setup";
  info.Copyright = "\xC2\xA9 2024 \xE2\x80\x9CP\xE2\x80\x9D";
  const TVersionView view = ReadVersionResource(MakeVersionResource(info));
  // FileVersionMs packs major and minor as 2 << 16 | 5; FileVersionLs holds the build in its high
  // half and 0 below.
  EXPECT_EQ(view.FileVersionMs, 0x00020005u);
  EXPECT_EQ(view.FileVersionLs, 417u << 16);
  const std::map<std::string, std::string> expected = {{"FileDescription", info.FileDescription},
                                                       {"FileVersion", "2.5.417"},
                                                       {"LegalCopyright", info.Copyright},
                                                       {"ProductName", info.ProductName},
                                                       {"ProductVersion", "2.5.417"}};
  EXPECT_EQ(view.Strings, expected); // no company: left out
}

class BuildIdentity : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile(Dir_.Path() / "stub.exe", MakePeImage());
    WriteFile(Dir_.Path() / "vendor.ico", MakeIcoFile());
    WriteFile(Dir_.Path() / "a.bin", RandomBytes(3000, 5));
    WriteFile(
        Dir_.Path() / "m.toml",
        std::string("[product]\nname = \"Alpha\"\nversion = \"3.14\"\nbuild = 15\npublisher = \"Beta Ltd\"\n"
                    "copyright = \"\\u00A9 2024 Beta Ltd\"\n[wizard]\nicon = \"vendor.ico\"\n"
                    "[[file]]\nsource = \"a.bin\"\ntarget = '{app}\\a.bin'\n"));
  }
  std::string Build(const std::string &name) {
    const std::string out = Dir_ / name;
    TBuildPlan plan = PrepareBuild({Dir_ / "m.toml", out, Dir_ / "stub.exe", TCipherKey{}, {}, {}});
    WriteBuild(plan);
    return out;
  }
  TScratch Dir_;
};

TEST_F(BuildIdentity, InstallerCarriesTheVendorsVersionAndIconAndStillOpens) {
  const std::string out = Build("one.exe");
  const std::string installerText = ReadFile(out);
  const Bytes installer(installerText.begin(), installerText.end());
  // The 32-bit value at offset 136 gives where the package data begins, so the bytes before it are
  // the stub with its new resources.
  const std::uint32_t start = Get32(installer, 136);
  const Bytes stubPart(installer.begin(), installer.begin() + start);
  TResourceTree tree = ReadPeResources(stubPart);

  TVersionView view = ReadVersionResource(tree[kVersionType][TResourceKey{{}, 1}][0x0409]);
  // Version 3.14 with build 15 gives 3 << 16 | 14, that is 0x0003000E, and 15 << 16.
  EXPECT_EQ(view.FileVersionMs, 0x0003000Eu);
  EXPECT_EQ(view.FileVersionLs, 15u << 16);
  EXPECT_EQ(view.Strings["ProductName"], "Alpha");
  EXPECT_EQ(view.Strings["CompanyName"], "Beta Ltd");
  EXPECT_EQ(view.Strings["FileDescription"], "Alpha Setup");
  EXPECT_EQ(view.Strings["LegalCopyright"], "\xC2\xA9 2024 Beta Ltd");
  EXPECT_EQ(view.Strings["FileVersion"], "3.14.15");

  std::vector<TIconImage> images;
  ASSERT_EQ(ParseIcoFile(MakeIcoFile(), images), "");
  ASSERT_EQ(tree[kGroupType].size(), 1u);
  ASSERT_EQ(tree[kIconType].size(), 2u);
  // The icon with the highest id, through its first language entry, must hold the icon file's
  // second image.
  EXPECT_EQ(tree[kIconType].rbegin()->second.begin()->second, images[1].Data);

  // The package follows the grown stub and reads as before; the same build gives the same bytes.
  const auto installed = OpenInstaller(out);
  EXPECT_EQ(installed->ProductName, "Alpha");
  EXPECT_EQ(ExtractInstaller(out, Dir_ / "x").size(), 1u);
  // A second build to another path must give byte-identical output.
  EXPECT_EQ(ReadFile(Build("two.exe")), installerText);
}

} // namespace
} // namespace eapack::test
