// Names in any script, from the manifest to the disk and back: a product whose names, targets and
// texts are Polish, Cyrillic and Chinese, packed from and started in folders of such names, installs
// into terminals of such names under the exact names, shows them in the registry, the log and the
// shortcuts, and leaves again with its uninstaller and the uninstaller's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "e2e/E2eSupport.h"
#include "e2e/WizardDriver.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "windows/ShellLinkTestSupport.h"
#include "windows/TestFiles.h"
#include "wizard/WizardIds.h"

namespace eapack::e2e {
namespace {

// "Złoty", "Терминал", "交易", "Индикатор", "下载".
const std::string kZloty = "Z\xC5\x82oty";
const std::string kTerminal = "\xD0\xA2\xD0\xB5\xD1\x80\xD0\xBC\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xBB";
const std::string kTrade = "\xE4\xBA\xA4\xE6\x98\x93";
const std::string kIndicator = "\xD0\x98\xD0\xBD\xD0\xB4\xD0\xB8\xD0\xBA\xD0\xB0\xD1\x82\xD0\xBE\xD1\x80";
const std::string kDownloads = "\xE4\xB8\x8B\xE8\xBD\xBD";

struct TProduct {
  std::string Name;
  std::string Publisher;
};

// Removes what a run of the product may have left.
void RemoveProduct(const std::string &name) {
  DeleteKeyTree(TRegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name);
  test::DeleteTree(Utf8ToWide(ProgramFiles() + "\\" + name));
  test::DeleteTree(Utf8ToWide(CommonPrograms() + "\\" + name));
}

// Packs the product, with an indicator and a data file of such names, into `folder`\下载\setup.exe;
// the manifest and the sources lie in a folder of such a name too.
std::string Pack(const TProduct &product, const std::string &folder) {
  const std::string sources = folder + "\\" + kZloty + " " + kIndicator;
  ForceDirectories(sources);
  test::WriteText(sources + "\\" + kIndicator + ".ex4", "indicator " + kIndicator);
  test::WriteText(sources + "\\" + kTrade + ".txt", "data " + kTrade);
  test::WriteText(sources + "\\eapack.toml",
                  "[product]\nname = \"" + product.Name + "\"\nversion = \"1.0\"\npublisher = \"" +
                      product.Publisher +
                      "\"\n"
                      "[[file]]\nsource = \"" +
                      kIndicator + ".ex4\"\ntarget = '{metatrader}\\MQL4\\Indicators\\" + kIndicator +
                      ".ex4'\nshortcut = \"" + kIndicator + " " + kZloty +
                      "\"\n"
                      "[[file]]\nsource = \"" +
                      kTrade + ".txt\"\ntarget = '{metatrader}\\MQL4\\Files\\" + kTrade + ".txt'\n");
  ForceDirectories(folder + "\\" + kDownloads);
  return PackProduct(sources + "\\eapack.toml", folder + "\\" + kDownloads + "\\setup.exe");
}

std::optional<std::string> UninstallValueOf(const std::string &product, const std::string &name) {
  const auto key =
      TRegKey::Open(TRegRoot::LocalMachine,
                    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product, TRegAccess::Read);
  return key ? key->ReadString(name) : std::nullopt;
}

class UnicodeNames : public ::testing::Test {
protected:
  void SetUp() override { RemoveLeftovers(); }
  void TearDown() override { RemoveLeftovers(); }
};

TEST_F(UnicodeNames, ProductsOfAnyScriptInstallUnderTheirExactNamesAndLeaveNothingBehind) {
  const TProduct products[] = {
      {"\xC3\x96l Trend Pro", "\xC3\x96l Ltd"}, // in the Western code page, not the OEM one
      {kZloty + " " + kIndicator + " " + kTrade, kTerminal + " " + kZloty}, // in neither
  };
  TTerminalFolder zloty(kZloty), terminal(kTerminal), trade(kTrade);
  const std::string terminals[] = {zloty.Path(), terminal.Path(), trade.Path()};
  for (const TProduct &product : products) {
    SCOPED_TRACE(product.Name);
    RemoveProduct(product.Name);
    TScratchFolder scratch(kZloty);
    const std::string installer = Pack(product, scratch.Path());
    const std::string log = scratch.Path() + "\\" + kTerminal + ".log";

    // No terminal given: the scan finds the three.
    ASSERT_EQ(RunAndWait(installer, "/S /LOG=\"" + log + "\""), 0) << test::ReadText(log);
    const std::string app = ProgramFiles() + "\\" + product.Name;
    const std::string menu = CommonPrograms() + "\\" + product.Name;
    for (const std::string &folder : terminals) {
      EXPECT_EQ(test::ReadText(folder + "\\MQL4\\Indicators\\" + kIndicator + ".ex4"),
                "indicator " + kIndicator)
          << folder;
      EXPECT_EQ(test::ReadText(folder + "\\MQL4\\Files\\" + kTrade + ".txt"), "data " + kTrade) << folder;
    }
    EXPECT_EQ(UninstallValueOf(product.Name, "DisplayName"), product.Name);
    EXPECT_EQ(UninstallValueOf(product.Name, "Publisher"), product.Publisher);
    EXPECT_EQ(UninstallValueOf(product.Name, "UninstallString"), "\"" + app + "\\Uninstall.exe\"");
    const auto link = test::ReadLink(menu + "\\" + kIndicator + " " + kZloty + ".lnk");
    ASSERT_TRUE(link);
    // The item the link opens (each terminal's run made it anew; the last one's stays). Its stored
    // raw path is the ANSI form, as Wine's link object keeps it.
    EXPECT_NE(std::find_if(std::begin(terminals), std::end(terminals),
                           [&](const std::string &folder) {
                             return link->Target == folder + "\\MQL4\\Indicators\\" + kIndicator + ".ex4";
                           }),
              std::end(terminals))
        << link->Target;
    const std::string logged = test::ReadText(log);
    EXPECT_EQ(logged.rfind(product.Name + " v1.0 install\r\n", 0), 0u) << logged;
    EXPECT_NE(logged.find("Copying file " + terminal.Path() + "\\MQL4\\Files\\" + kTrade + ".txt ..."),
              std::string::npos)
        << logged;

    // The uninstaller removes every file and then itself and its folder.
    // Done, with warnings for the shortcut that each terminal made again.
    const int code = RunAndWait(app + "\\Uninstall.exe", "/S");
    EXPECT_TRUE(code == 0 || code == 4) << code;
    for (const std::string &folder : terminals)
      EXPECT_FALSE(FileExists(folder + "\\MQL4\\Indicators\\" + kIndicator + ".ex4")) << folder;
    EXPECT_FALSE(UninstallValueOf(product.Name, "DisplayName"));
    EXPECT_FALSE(DirectoryExists(menu));
    EXPECT_TRUE(WaitUntil([&] { return !DirectoryExists(app); }, std::chrono::seconds(40)))
        << "the uninstaller and its folder stay";
    RemoveProduct(product.Name);
  }
}

TEST_F(UnicodeNames, TheWizardShowsEveryPageInRussianAndChinese) {
  // A terminal whose name is in the other script: the list shows it too.
  const std::pair<const char *, std::string> languages[] = {{"ru", kTrade}, {"zh-CN", kTerminal}};
  for (const auto &[language, folderName] : languages) {
    SCOPED_TRACE(language);
    const TTerminalFolder folder(folderName);
    TWizardDriver wizard(SampleInstaller(), std::string("/LANG=") + language);
    InstallPageByPage(wizard, std::string("language-") + language + "-", [&](int shown) {
      if (shown == kIdTerminalList) {
        EXPECT_EQ(wizard.ListItems(kIdTerminalList),
                  (std::vector<TListItem>{{Utf8ToWide(folder.Path()), true}}));
      }
      if (shown == kIdProgressLog) {
        EXPECT_EQ(wizard.ProgressPosition(kIdProgressBar), 100);
      }
    });
    RemoveLeftovers();
  }
}

} // namespace
} // namespace eapack::e2e
