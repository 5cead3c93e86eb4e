/*
 * Tests how a signed uninstaller is rebuilt from an installer. NormalizeProgramPart resets a PE
 * program part to one form. MakeProgramPatch records how a signed copy differs from that form, and
 * ApplyProgramPatch replays the patch onto a normalized part. Also covers the name of the separate
 * uninstall data file and reading it back.
 */
#include <gtest/gtest.h>

#include "EapackFixture.h"
#include "SignedImages.h"
#include "core/LittleEndian.h"
#include "core/Streams.h"
#include "package/PvUninstall.h"
#include "package/SignedUninstaller.h"
#include "package/StubImage.h"
#include "package/SubStreams.h"
#include "package/UninstallData.h"

namespace eapack::test {
namespace {

constexpr std::size_t kPeOffset = 0x80; // of MakePeImage's headers

// What a signing tool does to a program: the PE checksum, zero padding to 8 bytes, a certificate
// table at the end and the security directory pointing at it.
Bytes Signed(const Bytes &program, std::size_t tableSize, std::uint32_t checksum) {
  Bytes result = SignImage(program, {RandomBytes(tableSize, 3)}, SecurityDirectoryAt(kPeOffset));
  PutLe32(result, ChecksumAt(kPeOffset), checksum);
  return result;
}

TEST(SignedUninstaller, TheInstallersProgramPartGivesBackTheSignedProgram) {
  Bytes built = MakePeImage();
  built.resize(built.size() + 5); // not a multiple of 8: signing pads it
  Bytes uninstaller = built;
  NormalizeProgramPart(uninstaller);
  const Bytes signedProgram = Signed(uninstaller, 1500, 0x1234567);
  const Bytes patch = MakeProgramPatch(uninstaller, signedProgram);
  EXPECT_LT(patch.size(), 1500u + 64u) << "the patch holds what signing wrote, and little else";

  // The installer's program part: its start offset set, and signed afterwards itself.
  Bytes installerPart = Signed(built, 2000, 0x7654321);
  // Cutting back to the built size drops the padding and the certificate table. The headers still
  // carry this signature's checksum and security directory, which normalizing must undo for the
  // equality below to hold.
  installerPart.resize(built.size());
  // This start offset differs from the uninstaller's, so normalizing has to reset it as well.
  PutLe32(installerPart, kStartOffsetPosition, static_cast<std::uint32_t>(installerPart.size()));
  NormalizeProgramPart(installerPart);
  EXPECT_EQ(installerPart, uninstaller);
  EXPECT_EQ(ApplyProgramPatch(installerPart, patch), signedProgram);

  // Whatever else a tool changes, the patch carries it; a shorter result too.
  Bytes rewritten = signedProgram;
  rewritten[600] ^= 0xFF;
  rewritten[601] ^= 0xFF;
  EXPECT_EQ(ApplyProgramPatch(uninstaller, MakeProgramPatch(uninstaller, rewritten)), rewritten);
  const Bytes shorter(uninstaller.begin(), uninstaller.end() - 100);
  EXPECT_EQ(ApplyProgramPatch(uninstaller, MakeProgramPatch(uninstaller, shorter)), shorter);
  EXPECT_EQ(ApplyProgramPatch(uninstaller, MakeProgramPatch(uninstaller, uninstaller)), uninstaller);
}

TEST(SignedUninstaller, MalformedPatchesAndProgramsAreRefused) {
  Bytes base = MakePeImage();
  NormalizeProgramPart(base);
  const Bytes good = MakeProgramPatch(base, Signed(base, 64, 1));
  // Builds a patch from little-endian 32-bit words followed by raw bytes. In these cases the first
  // word is the result length and the rest are pairs of offset and length.
  auto with = [](std::vector<std::uint32_t> words, Bytes tail = {}) {
    Bytes patch(words.size() * 4);
    for (std::size_t i = 0; i < words.size(); ++i)
      PutLe32(patch, i * 4, words[i]);
    patch.insert(patch.end(), tail.begin(), tail.end());
    return patch;
  };
  const auto size = static_cast<std::uint32_t>(base.size());
  // With size as the base's length, these cases are: a gap from size to size + 2 that no run
  // fills, a run at 10 after one at 20, and a run ending at size + 2, past the stated length.
  const std::pair<const char *, Bytes> bad[] = {
      {"empty", {}},
      {"cut in a run's header", Bytes(good.begin(), good.begin() + 10)},
      {"cut in a run's bytes", Bytes(good.begin(), good.end() - 1)},
      {"a length it cannot fill", with({size + 100})},
      {"a gap past the program part", with({size + 4, size + 2, 2}, {1, 2})},
      {"runs out of order", with({size, 20, 2, 10, 2}, {1, 2, 3, 4})},
      {"a run past the length", with({size, size - 2, 4}, {1, 2, 3, 4})},
  };
  for (const auto &[what, patch] : bad)
    EXPECT_THROW(ApplyProgramPatch(base, patch), EProgramPatchError) << what;

  Bytes notPe(400, 0);
  EXPECT_THROW(NormalizeProgramPart(notPe), EProgramPatchError);
}

TEST(SignedUninstaller, TheDataFileIsNamedAfterTheProgramAndReadLikeAppendedData) {
  // Only the file name's extension is swapped for .dat, whatever its case. A name without one gets
  // .dat appended, even when a folder in the path has a dot.
  const std::pair<const char *, const char *> names[] = {
      {"C:\\Program Files\\Alpha\\Uninstall.exe", "C:\\Program Files\\Alpha\\Uninstall.dat"},
      {"C:\\Alpha 1.2\\Uninstall", "C:\\Alpha 1.2\\Uninstall.dat"},
      {"Uninstall.EXE", "Uninstall.dat"},
  };
  for (const auto &[program, data] : names)
    EXPECT_EQ(UninstallDataPath(program), data);

  TPvInstall install;
  install.ProductName = "Alpha";
  const std::vector<TInstalledItem> items = {{"C:\\MT4\\experts\\Alpha.ex4", kItemFile}};
  TMemoryStream dataFile;
  // The data goes to its own stream, yet TPvUninstall reads it as it reads appended data,
  // integrity check included.
  WriteUninstallData(install, items, {"C:\\MT4"}, dataFile);
  TPvUninstall uninstall;
  uninstall.LoadFromStream(dataFile);
  EXPECT_EQ(uninstall.ProductName, "Alpha");
  EXPECT_EQ(uninstall.FilesToRemove, std::vector<std::string>{"C:\\MT4\\experts\\Alpha.ex4"});
  EXPECT_TRUE(uninstall.HasIntegrity && uninstall.Intact);
}

} // namespace
} // namespace eapack::test
