// A signature added to an installer after it is built: the certificate table that the PE security
// directory points at, after the length the integrity data record, is accepted, and anything else
// after it stays damage; inspect reports the table and extract takes the files of a signed installer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "EapackFixture.h"
#include "ProductReport.h"
#include "SignedImages.h"
#include "ToolPlatform.h"
#include "package/PackageWriter.h"
#include "package/Signature.h"
#include "package/StubImage.h"

namespace eapack::test {
namespace {

constexpr std::size_t kLfanew = 0x3C;

// The optional header of the image that PrepareStubImage leaves.
constexpr std::size_t kOptional = kStubPeOffset + 4 + 20;
constexpr std::size_t kPe32Security = SecurityDirectoryAt();

// A WIN_CERTIFICATE of this many bytes of certificate, its length leaving out the zeros that bring
// the next entry to its boundary when `lengthPadded` is false.
Bytes Certificate(std::size_t contents, bool lengthPadded = true, std::uint32_t seed = 1) {
  return CertificateEntry(RandomBytes(contents, seed), 2, lengthPadded);
}

// A stub with its PE headers at 256 and some package bytes after it, of which the integrity data
// would record the length.
Bytes Built(std::size_t packageBytes) {
  Bytes image = MakePeImage();
  PrepareStubImage(image);
  const Bytes package = RandomBytes(packageBytes, 7);
  image.insert(image.end(), package.begin(), package.end());
  return image;
}

std::optional<TCertificateTable> TableOf(const Bytes &file, std::int64_t recorded) {
  TBufferStream stream(file.data(), file.size());
  return TrailingCertificateTable(stream, static_cast<std::int64_t>(file.size()), recorded);
}

std::int64_t LengthOf(const Bytes &file, std::int64_t recorded) {
  TBufferStream stream(file.data(), file.size());
  return LengthWithoutSignature(stream, static_cast<std::int64_t>(file.size()), recorded);
}

TEST(Signature, ATableAfterThePackageThatEndsTheFileIsASignature) {
  // The PE32+ variant: the same headers with the 64-bit magic and the directories 16 bytes on.
  Bytes built64 = Built(1000);
  Put16(built64, kOptional, 0x20B);
  Put32(built64, kOptional + 108, 16);
  struct TCase {
    const char *What;
    Bytes Built;
    std::vector<Bytes> Entries;
    std::size_t Security = kPe32Security;
    std::size_t ZerosCutOff = 0; // from the end, with the directory's size
  };
  const TCase cases[] = {
      {"a package ending 5 bytes past a boundary", Built(1000), {Certificate(1500)}},
      {"a package ending on a boundary", Built(1008), {Certificate(1500)}},
      {"two entries, the first one's length without its padding",
       Built(999),
       {Certificate(1501, false), Certificate(700, true, 2)}},
      {"a last entry ending the file off a boundary",
       Built(1001),
       {Certificate(8), Certificate(3, false)},
       kPe32Security,
       5},
      {"PE32+ headers", built64, {Certificate(1500)}, kOptional + 112 + 4 * 8},
  };
  for (const TCase &c : cases) {
    Bytes file = SignImage(c.Built, c.Entries, c.Security);
    file.resize(file.size() - c.ZerosCutOff);
    Put32(file, c.Security + 4, Get32(file, c.Security + 4) - static_cast<std::uint32_t>(c.ZerosCutOff));
    const auto recorded = static_cast<std::int64_t>(c.Built.size());
    const auto table = TableOf(file, recorded);
    ASSERT_TRUE(table) << c.What;
    EXPECT_EQ(table->Offset, (recorded + 7) / 8 * 8) << c.What;
    EXPECT_EQ(table->Offset + table->Size, static_cast<std::int64_t>(file.size())) << c.What;
    EXPECT_EQ(table->Entries, static_cast<std::int64_t>(c.Entries.size())) << c.What;
    EXPECT_EQ(LengthOf(file, recorded), recorded) << c.What;
  }
  // Nothing after the recorded length: nothing to find, the file's size stands.
  const Bytes unsigned_ = Built(1000);
  EXPECT_FALSE(TableOf(unsigned_, static_cast<std::int64_t>(unsigned_.size())));
  EXPECT_EQ(LengthOf(unsigned_, static_cast<std::int64_t>(unsigned_.size())),
            static_cast<std::int64_t>(unsigned_.size()));
}

TEST(Signature, AnythingElseAfterThePackageIsDamage) {
  const Bytes built = Built(1001); // padded with 7 zeros to 1008 bytes after the stub
  const auto recorded = static_cast<std::int64_t>(built.size());
  const Bytes good = SignImage(built, {Certificate(1501, false), Certificate(600, true, 2)});
  const std::size_t table = (built.size() + 7) / 8 * 8;
  const std::size_t second = table + Certificate(1501, false).size();
  const std::size_t pe = kStubPeOffset;
  auto setSecurity = [](Bytes &b, std::uint32_t offset, std::uint32_t size) {
    Put32(b, kPe32Security, offset);
    Put32(b, kPe32Security + 4, size);
  };
  const auto tableSize = static_cast<std::uint32_t>(good.size() - table);
  const std::pair<const char *, std::function<void(Bytes &)>> cases[] = {
      {"bytes after the table", [](Bytes &b) { b.push_back(0); }},
      {"bytes after the table that the directory covers",
       [&](Bytes &b) {
         b.insert(b.end(), 8, 0);
         setSecurity(b, static_cast<std::uint32_t>(table), tableSize + 8);
       }},
      {"other bytes where the directory points",
       [&](Bytes &b) {
         b.resize(table);
         b.insert(b.end(), 16, 'x');
         setSecurity(b, static_cast<std::uint32_t>(table), 16);
       }},
      {"the directory pointing elsewhere",
       [&](Bytes &b) {
         setSecurity(b, static_cast<std::uint32_t>(second), static_cast<std::uint32_t>(good.size() - second));
       }},
      {"the directory pointing at the padding",
       [&](Bytes &b) { setSecurity(b, static_cast<std::uint32_t>(table - 8), tableSize + 8); }},
      {"a table not reaching the end of the file",
       [&](Bytes &b) { setSecurity(b, static_cast<std::uint32_t>(table), tableSize - 8); }},
      {"no security directory", [&](Bytes &b) { setSecurity(b, 0, 0); }},
      {"padding that is not zero", [&](Bytes &b) { b[table - 1] = 1; }},
      {"more padding than to the next boundary",
       [&](Bytes &b) {
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(table), 8, 0);
         setSecurity(b, static_cast<std::uint32_t>(table + 8), tableSize);
       }},
      {"an entry shorter than its header", [&](Bytes &b) { Put32(b, second, 7); }},
      {"an entry of length 0", [&](Bytes &b) { Put32(b, table, 0); }},
      {"an entry running past the table", [&](Bytes &b) { Put32(b, second, Get32(b, second) + 8); }},
      {"an entry of another revision", [&](Bytes &b) { Put16(b, second + 4, 0x0100); }},
      {"bytes other than zeros between entries", [&](Bytes &b) { b[second - 1] = 1; }},
      {"an entry's length ending inside its certificate",
       [&](Bytes &b) { Put32(b, table, Get32(b, table) - 8); }},
      {"a PE header offset past the end", [](Bytes &b) { Put32(b, kLfanew, 0xFFFFFFF0); }},
      {"no PE signature", [&](Bytes &b) { b[pe] = 'N'; }},
      {"no headers at all", [&](Bytes &b) { std::fill(b.begin(), b.begin() + 0x200, std::uint8_t{0}); }},
      {"an optional header of another kind", [](Bytes &b) { Put16(b, kOptional, 0x107); }},
      {"four data directories", [](Bytes &b) { Put32(b, kOptional + 92, 4); }},
      {"an optional header that ends before the entry",
       [&](Bytes &b) { Put16(b, pe + 4 + 16, 96 + 4 * 8 + 7); }},
  };
  ASSERT_TRUE(TableOf(good, recorded));
  for (const auto &[what, change] : cases) {
    Bytes file = good;
    change(file);
    EXPECT_FALSE(TableOf(file, recorded)) << what;
    EXPECT_EQ(LengthOf(file, recorded), static_cast<std::int64_t>(file.size())) << what;
  }
  // A recorded length that names no package end inside the file.
  for (const std::int64_t length : {std::int64_t{0}, std::int64_t{-1}, recorded - 1, recorded + 8,
                                    static_cast<std::int64_t>(good.size()), INT64_MAX}) {
    EXPECT_FALSE(TableOf(good, length)) << length;
    EXPECT_EQ(LengthOf(good, length), static_cast<std::int64_t>(good.size())) << length;
  }
}

// The tool on a signed installer: inspect reports the table, extract takes the files; junk after
// the signature is damage to both.
TEST(Signature, TheToolTakesASignedInstallerAsWhole) {
  TScratch dir;
  TPackageWriter writer;
  writer.ProductName = "Alpha";
  writer.FileKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  TPackageFile &f = writer.Files.emplace_back();
  f.Target = "{metatrader}\\experts\\alpha.ex4";
  f.Contents.Bytes = RandomBytes(333, 3);
  Bytes stub = MakePeImage();
  PrepareStubImage(stub);
  TMemoryStream built;
  writer.WriteInstaller(stub, built);
  const Bytes signedFile = SignImage(built.Data(), {Certificate(2000)});
  const std::string tableSize = std::to_string(signedFile.size() - (built.Data().size() + 7) / 8 * 8);
  const std::string path = dir / "signed.exe";
  WriteFile(path, signedFile);

  TRun run = RunCommand({"inspect", path});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_NE(run.Out.find("Signature: " + tableSize + " bytes after the package, 1 entry\n"),
            std::string::npos)
      << run.Out;
  run = RunCommand({"inspect", "--json", path});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_NE(run.Out.find("\"problem\": \"\"\n  },\n  \"signature\": {\n    \"size\": " + tableSize +
                         ",\n    \"entries\": 1\n  }\n}"),
            std::string::npos)
      << run.Out;
  run = RunCommand({"extract", path, dir / "x"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_EQ(ReadFile(dir / "x/{metatrader}/experts/alpha.ex4"),
            std::string(f.Contents.Bytes.begin(), f.Contents.Bytes.end()));

  Bytes junk = signedFile;
  junk.insert(junk.end(), {'j', 'u', 'n', 'k'});
  WriteFile(path, junk);
  const std::string problem = "it is " + std::to_string(junk.size()) + " bytes long instead of " +
                              std::to_string(built.Data().size());
  run = RunCommand({"inspect", "--json", path});
  EXPECT_EQ(run.Status, kExitInput);
  EXPECT_NE(run.Out.find("\"problem\": \"" + problem + "\"\n  },\n  \"signature\": null"), std::string::npos)
      << run.Out;
  run = RunCommand({"extract", path, dir / "y"});
  EXPECT_NE(run.Err.find(problem + "; nothing was extracted"), std::string::npos) << run.Err;
  EXPECT_FALSE(GetFileInfo(dir / "y").Exists);
}

} // namespace
} // namespace eapack::test
