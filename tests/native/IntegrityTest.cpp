// The integrity group: written by the package writer, read by the package reader, and the check
// that finds an installer cut short, with a wrong byte, or with entries outside the file.
#include <gtest/gtest.h>

#include "native/EapackFixture.h"
#include "native/PackageBuilder.h"
#include "native/TestUtil.h"
#include "package/Integrity.h"
#include "package/PackageWriter.h"
#include "package/PvClasses.h"
#include "package/StubImage.h"
#include "package/SubStreams.h"

namespace eapack::test {
namespace {

class Integrity : public ::testing::Test {
protected:
  void SetUp() override {
    Writer.ProductName = "Alpha";
    Writer.FileKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int i = 0; i < 3; ++i) {
      TPackageFile &f = Writer.Files.emplace_back();
      f.Target = "{metatrader}\\experts\\f" + std::to_string(i) + ".ex4";
      f.Contents.Bytes = RandomBytes(static_cast<std::size_t>(40 + 700 * i), static_cast<std::uint32_t>(i));
    }
    TPackageExec &exec = Writer.Execs.emplace_back();
    exec.UseExisting = true;
    exec.Target = "{winsysdir}\\cmd.exe";
    Bytes stub = MakePeImage();
    PrepareStubImage(stub);
    TMemoryStream out;
    Writer.WriteInstaller(stub, out);
    Installer = out.Data();
  }

  // The problem the check finds in these bytes; "" when there is none. A reader error counts too.
  static std::string ProblemOf(const Bytes &bytes) {
    TPvInstall install;
    try {
      TBufferStream stream(bytes.data(), bytes.size());
      install.LoadFromStream(stream);
    } catch (const std::exception &e) {
      return std::string("load: ") + e.what();
    }
    if (!install.Integrity)
      return "no integrity data";
    return IntegrityProblem(install, static_cast<std::int64_t>(bytes.size()));
  }

  TPackageWriter Writer;
  Bytes Installer;
};

TEST_F(Integrity, TheWriterVouchesForTheLengthTheFieldsAndEveryEntrysPlainContents) {
  TPvInstall install;
  TBufferStream stream(Installer.data(), Installer.size());
  install.LoadFromStream(stream);
  ASSERT_TRUE(install.Integrity);
  EXPECT_EQ(install.Integrity->Length, static_cast<std::int64_t>(Installer.size()));
  EXPECT_EQ(IntegrityProblem(install, static_cast<std::int64_t>(Installer.size())), "");
  ASSERT_EQ(install.Integrity->EntryChecksums.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Bytes &plain = Writer.Files[i].Contents.Bytes;
    EXPECT_EQ(*EntryChecksum(install, i), Checksum(plain.data(), plain.size())) << i;
  }
  EXPECT_EQ(*EntryChecksum(install, 3), Checksum(nullptr, 0)); // a program that is not stored
  EXPECT_EQ(EntryChecksum(install, 4), nullptr);
  // Everything else reads as without the group.
  EXPECT_EQ(install.ProductName, "Alpha");
  EXPECT_EQ(install.Files.size(), 3u);
}

TEST_F(Integrity, EveryCutAndEveryChangedFieldOrStoredByteIsFound) {
  TBufferStream view(Installer.data(), Installer.size());
  const auto start = static_cast<std::size_t>(ReadStartOffset(view));
  std::size_t found = 0, cuts = 0;
  for (std::size_t length = start; length < Installer.size(); length += 37, ++cuts) {
    const Bytes cut(Installer.begin(), Installer.begin() + static_cast<std::ptrdiff_t>(length));
    found += !ProblemOf(cut).empty();
  }
  EXPECT_EQ(found, cuts);

  // A byte of the field data (the magic excepted, which makes it no package).
  TPvInstall install;
  TBufferStream stream(Installer.data(), Installer.size());
  install.LoadFromStream(stream);
  // Up to the checksum's own 16 bytes and the two end markers after them.
  const std::size_t fieldsEnd = static_cast<std::size_t>(install.Files[0]->DataOffset);
  for (std::size_t at = start + 4; at < fieldsEnd - 16 - 2 * 5; at += 7) {
    Bytes changed = Installer;
    changed[at] ^= 0x20;
    EXPECT_NE(ProblemOf(changed), "") << "offset " << at;
  }
  // Every byte of the stored contents, found before anything is deciphered.
  for (std::size_t at = fieldsEnd; at < Installer.size(); ++at) {
    Bytes changed = Installer;
    changed[at] ^= 0x01;
    EXPECT_EQ(ProblemOf(changed), "the checksum of its stored contents does not match") << "offset " << at;
  }
}

TEST_F(Integrity, ContentsOutsideTheFileAndMissingPiecesAreReported) {
  TPvInstall install;
  TBufferStream stream(Installer.data(), Installer.size());
  install.LoadFromStream(stream);
  const auto size = static_cast<std::int64_t>(Installer.size());
  install.Files[2]->DataSize += 16;
  EXPECT_NE(IntegrityProblem(install, size).find("lie outside the file"), std::string::npos);
  install.Files[2]->DataSize -= 16;
  install.Integrity->EntryChecksums.pop_back();
  EXPECT_NE(IntegrityProblem(install, size).find("entries"), std::string::npos);
  install.Integrity->HasFieldChecksum = false;
  EXPECT_EQ(IntegrityProblem(install, size), "its integrity data are incomplete");
}

TEST_F(Integrity, APackageWithoutTheGroupIsCheckedAsBefore) {
  TPackageBuilder builder;
  builder.Scrambled(kTagProductName, "Old");
  const Bytes old = builder.Finish();
  TPvInstall install;
  TBufferStream stream(old.data(), old.size());
  install.LoadFromStream(stream);
  EXPECT_FALSE(install.Integrity);
  EXPECT_EQ(IntegrityProblem(install, static_cast<std::int64_t>(old.size())), "");
  // Cut short it is damaged, though it has no integrity data: the cut may have taken the group.
  const Bytes cut(old.begin(), old.end() - 3);
  TBufferStream cutStream(cut.data(), cut.size());
  install.LoadFromStream(cutStream);
  EXPECT_EQ(IntegrityProblem(install, static_cast<std::int64_t>(cut.size())), "it ends before its fields do");
}

} // namespace
} // namespace eapack::test
