// eapack inspect on uninstallers: the uninstall data read whole, as text and as JSON, and damaged
// data refused with the file's name.
#include <algorithm>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "EapackFixture.h"
#include "PackageBuilder.h"
#include "ProductReport.h"
#include "package/UninstallData.h"

namespace eapack::test {
namespace {

// An Uninstall.exe as the install run writes it: a program part, then the uninstall data.
Bytes MakeUninstaller(bool withBanner = true, bool withTranslation = true) {
  TPvInstall install;
  install.Clear();
  // The product name is not ASCII, so the strings are stored as UTF-8, which the report then
  // states.
  install.ProductName = "Alpha \xC3\xA9";
  install.VersionMajor = 2;
  install.VersionMinor = 5;
  install.Build = 17;
  install.Publisher = "Alpha Trading";
  if (withTranslation) {
    TPvTransItem &item = install.Translations.Add();
    item.Id = 405;
    item.Text = "Fertig.";
  }
  // The banner is a 4 by 2 JPEG of a single colour; leaving it out makes the report print "Banner:
  // none".
  if (withBanner)
    install.Banner.LoadFromBuffer(EncodeJpeg(4, 2, [](int, int) { return TRgb{1, 2, 3}; }));
  // Two folders and two files, which the report lists under separate headings in this order.
  const std::vector<TInstalledItem> items = {{"C:\\Program Files\\Alpha", kItemFolder},
                                             {"C:\\Start\\Alpha", kItemFolder},
                                             {"C:\\MT4\\experts\\Alpha.ex4", kItemFile},
                                             {"C:\\Start\\Alpha\\Uninstall.lnk", kItemFile}};
  // AppendUninstallData writes from the stream's current position, so the seek to the end puts the
  // data after the program part.
  TMemoryStream file(MakePeImage());
  file.Seek(0, TSeekOrigin::End);
  AppendUninstallData(install, items, {}, file);
  return file.Data();
}

TEST(UninstallDataInspect, TextAndJsonOfAnUninstaller) {
  TScratch dir;
  // The text run uses the uninstaller without a banner.
  WriteFile(dir.Path() / "Uninstall.exe", MakeUninstaller(false));
  TRun run = RunCommand({"inspect", dir / "Uninstall.exe"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_EQ(run.Out, "Uninstaller of Alpha \xC3\xA9 v2.5, build 17\n"
                     "Publisher: Alpha Trading\n"
                     "Strings: stored as UTF-8\n"
                     "Banner: none\n"
                     "Folders to remove: 2\n"
                     "  C:\\Program Files\\Alpha\n"
                     "  C:\\Start\\Alpha\n"
                     "Files to remove: 2\n"
                     "  C:\\MT4\\experts\\Alpha.ex4\n"
                     "  C:\\Start\\Alpha\\Uninstall.lnk\n"
                     "Translations: 1\n"
                     "  405=Fertig.\n"
                     "Integrity: intact; roots: 0\n");

  WriteFile(dir.Path() / "Uninstall.exe", MakeUninstaller());
  run = RunCommand({"inspect", "--json", dir / "Uninstall.exe"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  // rfind with position 0 can only match at the start, so this checks that the JSON begins with
  // the kind and the product name.
  EXPECT_EQ(run.Out.rfind(
                "{\n  \"kind\": \"uninstaller\",\n  \"product\": {\n    \"name\": \"Alpha \xC3\xA9\",", 0),
            0u)
      << run.Out;
  for (const char *part : {"\"version_major\": 2", "\"build\": 17",
                           "\"folders_to_remove\": [\n    \"C:\\\\Program Files\\\\Alpha\",\n    "
                           "\"C:\\\\Start\\\\Alpha\"\n  ]",
                           "\"files_to_remove\": [\n    \"C:\\\\MT4\\\\experts\\\\Alpha.ex4\",",
                           "\"translations\": [\n    {\n      \"id\": 405,\n      \"text\": \"Fertig.\"",
                           "\"integrity\": {\n    \"intact\": true,\n    \"roots\": []\n  }"})
    EXPECT_NE(run.Out.find(part), std::string::npos) << part << "\n" << run.Out;
  // This run has a banner, so no zero banner size may appear.
  EXPECT_EQ(run.Out.find("\"banner_size\": 0"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("\"files\""), std::string::npos) << "an uninstaller has no package files";
}

TEST(UninstallDataInspect, DamagedUninstallDataIsRefusedWithTheFilesName) {
  TScratch dir;
  const Bytes whole = MakeUninstaller();
  // Dropping the last three bytes cuts into the end marker of the translation group.
  Bytes cutGroup(whole.begin(), whole.end() - 3); // in the translation group's end marker
  const Bytes plain = MakeUninstaller(true, false);
  // In the last file path, before the integrity group (its header, checksum field and end marker).
  Bytes cutPath(plain.begin(), plain.end() - (5 + 5 + 4 + 16 + 5) - 3);
  Bytes trailing = whole;
  trailing.insert(trailing.end(), {1, 2, 3});
  Bytes marked = whole; // an end marker after the last field is read as the end
  marked.insert(marked.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0});
  Bytes changed = whole; // a letter of a path changed: only the checksum finds it
  const std::string path = ScrambleText("C:\\MT4\\experts\\Alpha.ex4");
  // The search finds the scrambled path in the data, and flipping one bit four bytes into it
  // changes the path's text while every length stays intact.
  changed[static_cast<std::size_t>(std::search(whole.begin(), whole.end(), path.begin(), path.end()) -
                                   whole.begin()) +
          4] ^= 0x20;
  // A banner field of 40 'x' bytes is appended after the data; it is read as a banner and fails as
  // a picture.
  Bytes banner = MakeUninstaller(false);
  TMemoryStream junk;
  TTagStreamAdapter(junk).WriteString(kUnTagBanner, std::string(40, 'x'));
  banner.insert(banner.end(), junk.Data().begin(), junk.Data().end());
  const std::pair<Bytes, const char *> cases[] = {
      {cutGroup, "damaged uninstaller: the uninstall data end inside a group"},
      {cutPath, "damaged uninstaller: a field of the uninstall data runs past the end of the file"},
      {trailing, "damaged uninstaller: 3 bytes after the last whole field"},
      {banner, "damaged uninstaller: The banner picture"},
      {changed, "damaged uninstaller: the checksum of its uninstall data does not match"},
  };
  // Each damaged file must exit with kExitInput and an error that names the file.
  for (const auto &[bytes, message] : cases) {
    WriteFile(dir.Path() / "Uninstall.exe", bytes);
    const TRun run = RunCommand({"inspect", dir / "Uninstall.exe"});
    EXPECT_EQ(run.Status, kExitInput) << message;
    EXPECT_NE(run.Err.find(dir / "Uninstall.exe" + ": " + message), std::string::npos) << run.Err;
  }
  // The five appended bytes are read as an end marker, so inspect still succeeds.
  WriteFile(dir.Path() / "Uninstall.exe", marked);
  EXPECT_EQ(RunCommand({"inspect", dir / "Uninstall.exe"}).Status, kExitOk);

  // Extraction wants a package of files.
  const TRun run = RunCommand({"extract", dir / "Uninstall.exe", dir / "x"});
  EXPECT_EQ(run.Status, kExitInput);
  EXPECT_NE(run.Err.find("this is an uninstaller (Uninstall.exe): it holds uninstall data, no package"),
            std::string::npos)
      << run.Err;
}

} // namespace
} // namespace eapack::test
