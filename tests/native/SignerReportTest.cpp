// eapack inspect on what a vendor ships: the version resource of installers and uninstallers, and
// who signed a signed installer (with the signatures nested in it), said to be unverified. Damaged
// signatures and resources are reported, and inspect goes on.
#include <gtest/gtest.h>

#include "EapackFixture.h"
#include "PeResources.h"
#include "ProductReport.h"
#include "SignedImages.h"
#include "package/PackageWriter.h"
#include "package/StubImage.h"
#include "package/UninstallData.h"

namespace eapack::test {
namespace {

// A stub as the build leaves it: prepared, with the vendor's version information, or with
// `resource` as its version resource when given.
Bytes Stub(const Bytes *resource = nullptr) {
  Bytes stub = MakePeImage();
  PrepareStubImage(stub);
  TVersionInfo info;
  info.Major = 1;
  info.Minor = 2;
  info.Build = 3;
  info.ProductName = "Alpha \xC3\xA9 EA";
  info.CompanyName = "Alpha Trading";
  info.FileDescription = "Alpha EA Setup";
  info.Copyright = "(c) 2026 Alpha";
  info.OriginalFilename = "alpha-setup.exe";
  TResourceTree tree;
  // A given resource replaces the one MakeVersionResource builds from info, so a case can plant a
  // broken one.
  SetVersionResource(tree, resource ? *resource : MakeVersionResource(info));
  WritePeResources(stub, tree);
  return stub;
}

Bytes Installer(const Bytes &stub) {
  TPackageWriter writer;
  writer.ProductName = "Alpha";
  writer.FileKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  TPackageFile &f = writer.Files.emplace_back();
  f.Target = "{metatrader}\\experts\\alpha.ex4";
  f.Contents.Bytes = RandomBytes(100, 3);
  TMemoryStream built;
  writer.WriteInstaller(stub, built);
  return built.Data();
}

Bytes Uninstaller(const Bytes &stub) {
  TPvInstall install;
  install.Clear();
  install.ProductName = "Alpha";
  TMemoryStream file(stub);
  // Seeking to the end makes AppendUninstallData write after the stub's bytes rather than over
  // them.
  file.Seek(0, TSeekOrigin::End);
  AppendUninstallData(install, {{"C:\\MT4\\experts\\alpha.ex4", kItemFile}}, {}, file);
  return file.Data();
}

// Signed as the signing tools sign, with one WIN_CERTIFICATE holding `der`.
Bytes Sign(const Bytes &built, const Bytes &der) { return SignImage(built, {CertificateEntry(der)}); }

// ProductVersion and FileVersion show Major.Minor.Build as set in Stub, and the file version adds
// a fourth field of 0. The product name keeps its UTF-8 bytes as given.
const char *const kVersionText = "Version resource: file version 1.2.3.0\n"
                                 "  ProductName: Alpha \xC3\xA9 EA\n"
                                 "  ProductVersion: 1.2.3\n"
                                 "  CompanyName: Alpha Trading\n"
                                 "  FileDescription: Alpha EA Setup\n"
                                 "  FileVersion: 1.2.3\n"
                                 "  LegalCopyright: (c) 2026 Alpha\n"
                                 "  OriginalFilename: alpha-setup.exe\n";

TEST(SignerReport, ASignedInstallerNamesEverySignerAndSaysNothingIsVerified) {
  TScratch dir;
  const Bytes built = Installer(Stub());
  // This PKCS#7 data carries a second signature nested in the first, and inspect lists it after
  // the first.
  const Bytes nested = ReadTestData("pkcs7/nested.der");
  const Bytes signedFile = Sign(built, nested);
  // The table begins at the built size rounded up to 8 and runs to the end of the file; 1001
  // bytes, for example, put it at 1008.
  const std::string tableSize = std::to_string(signedFile.size() - (built.size() + 7) / 8 * 8);
  WriteFile(dir / "signed.exe", signedFile);

  TRun run = RunCommand({"inspect", dir / "signed.exe"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  // The version block sits between the product line and the licence line. The product line's v1.0
  // comes from the package, not from the resource's 1.2.3.
  EXPECT_NE(run.Out.find("Installer of Alpha v1.0\n" + std::string(kVersionText) + "Licence: "),
            std::string::npos)
      << run.Out;
  // The comma inside the second signer's name is escaped with a backslash, which the JSON output
  // below doubles.
  EXPECT_NE(run.Out.find(
                "Signature: " + tableSize +
                " bytes after the package, 1 entry\n"
                "  2 signatures, not verified (the certificate chain is the signing tool's to check)\n"
                "  signed by CN=Test Vendor, O=Test Vendor Ltd, C=GB; digest sha256\n"
                "  nested, signed by emailAddress=sign@example.com, CN=Second Signer\\, Inc.; digest sha1\n"),
            std::string::npos)
      << run.Out;

  run = RunCommand({"inspect", "--json", dir / "signed.exe"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  // Each expected piece is searched for on its own, so order is checked only within a piece.
  for (const std::string &expected : std::vector<std::string>{
           "\"version_resource\": {\n    \"file_version\": \"1.2.3.0\",\n    \"strings\": {\n"
           "      \"ProductName\": \"Alpha \xC3\xA9 EA\",\n      \"ProductVersion\": \"1.2.3\",\n"
           "      \"CompanyName\": \"Alpha Trading\",\n",
           "\"signers\": {\n    \"verified\": false,\n    \"signatures\": [\n      {\n"
           "        \"signer\": \"CN=Test Vendor, O=Test Vendor Ltd, C=GB\",\n        \"digest\": "
           "\"sha256\",\n"
           "        \"nested\": false\n      },\n      {\n"
           "        \"signer\": \"emailAddress=sign@example.com, CN=Second Signer\\\\, Inc.\",\n"
           "        \"digest\": \"sha1\",\n        \"nested\": true\n      }\n    ],\n    \"problem\": "
           "\"\"\n  },\n"
           "  \"integrity\": {",
           "\"signature\": {\n    \"size\": " + tableSize + ",\n    \"entries\": 1\n  }\n}"})
    EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << "\n" << run.Out;
}

TEST(SignerReport, AnUnreadableSignatureIsReportedAndInspectGoesOn) {
  TScratch dir;
  // The data has tag 0x04 first, then zeros up to 40 bytes. The content info must begin with 0x30,
  // so reading stops there: inspect reports the problem with zero signatures but still exits OK.
  Bytes garbage = {0x04, 0x02, 1, 2};
  garbage.resize(40, 0);
  WriteFile(dir / "signed.exe", Sign(Installer(Stub()), garbage));
  TRun run = RunCommand({"inspect", dir / "signed.exe"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_NE(
      run.Out.find(" bytes after the package, 1 entry\n"
                   "  0 signatures, not verified (the certificate chain is the signing tool's to check)\n"
                   "  could not read the signature: the content info has tag 0x04 instead of 0x30\n"),
      std::string::npos)
      << run.Out;
  run = RunCommand({"inspect", "--json", dir / "signed.exe"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_NE(
      run.Out.find("\"signers\": {\n    \"verified\": false,\n    \"signatures\": [],\n    \"problem\": "
                   "\"could not read the signature: the content info has tag 0x04 instead of 0x30\"\n  }"),
      std::string::npos)
      << run.Out;

  // Unsigned: no signers at all.
  WriteFile(dir / "plain.exe", Installer(Stub()));
  run = RunCommand({"inspect", "--json", dir / "plain.exe"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  // Without a certificate table, signers is null rather than an empty list.
  EXPECT_NE(run.Out.find("\"signers\": null"), std::string::npos) << run.Out;
}

// Installers and uninstallers alike: the version resource, none, or an unreadable one reported
// without failing inspect.
TEST(SignerReport, ShowsTheVersionResourceOfInstallersAndUninstallers) {
  TScratch dir;
  const Bytes broken(6, 1);
  Bytes badDirectory = Stub(); // the resource directory's offset pointing past the image
  // The resource directory is entry 2 of the data directories, which start 96 bytes into the PE32
  // optional header. Its address, set far past the image, makes the directory unreadable.
  const std::size_t resourceEntry = kStubPeOffset + 4 + 20 + 96 + 2 * 8;
  Put32(badDirectory, resourceEntry, 0x7FFFFFF0);
  const struct {
    const char *What;
    Bytes Stub;
    std::string Text; // also for "version_resource" in JSON, after ": "
    std::string Json;
  } cases[] = {
      {"a version resource", Stub(), kVersionText,
       "{\n    \"file_version\": \"1.2.3.0\",\n    \"strings\": {"},
      {"none", MakePeImage(), "", "null"},
      {"a malformed version resource", Stub(&broken),
       "Version resource: unreadable (A version block has an unusable length)\n",
       "{\n    \"problem\": \"A version block has an unusable length\"\n  }"},
      {"a malformed resource directory", badDirectory, "Version resource: unreadable (",
       "{\n    \"problem\": \""},
  };
  // Each case is checked on an installer and an uninstaller built from the same stub.
  for (const auto &c : cases) {
    const std::pair<const char *, Bytes> files[] = {{"Installer", Installer(c.Stub)},
                                                    {"Uninstaller", Uninstaller(c.Stub)}};
    for (const auto &[kind, file] : files) {
      const std::string what = std::string(c.What) + ", " + kind;
      WriteFile(dir / "x.exe", file);
      TRun run = RunCommand({"inspect", dir / "x.exe"});
      // inspect exits OK in every case, broken resources included.
      ASSERT_EQ(run.Status, kExitOk) << what << ": " << run.Err;
      const std::string product = std::string(kind) + " of Alpha v1.0\n";
      // Position 0 means the output starts with the product line, followed at once by the version
      // block or by nothing.
      EXPECT_EQ(run.Out.find(product + c.Text), 0u) << what << "\n" << run.Out;
      if (c.Text.empty()) {
        // With no resource, the report holds no version line at all.
        EXPECT_EQ(run.Out.find("Version resource"), std::string::npos) << what << "\n" << run.Out;
      }
      run = RunCommand({"inspect", "--json", dir / "x.exe"});
      ASSERT_EQ(run.Status, kExitOk) << what << ": " << run.Err;
      // In JSON, version_resource follows the closing brace of the previous object.
      EXPECT_NE(run.Out.find("  },\n  \"version_resource\": " + c.Json), std::string::npos) << what << "\n"
                                                                                            << run.Out;
    }
  }
}

} // namespace
} // namespace eapack::test
