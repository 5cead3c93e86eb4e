// Shell links written through the shell's link object and read back through it.
#include <gtest/gtest.h>

#include "install/ShellLink.h"
#include "platform/Files.h"
#include "windows/ShellLinkTestSupport.h"
#include "windows/TestFiles.h"

namespace eapack {
namespace {

using test::ReadLink;
using test::TTempFolder;
using test::WriteText;

TEST(ShellLink, DefaultsAndTheTwoFieldsTheInstallerSets) {
  TTempFolder temp;
  ForceDirectories(temp / "Program Files\\Alpha");
  const std::string target = temp / "Program Files\\Alpha\\Readme.rtf";
  WriteText(target, "{\\rtf1 x}");

  // A fresh link has icon index -1, show command 1 and no hotkey; only the path and the working
  // directory are set before saving.
  TShellLink link;
  EXPECT_EQ(link.IconIndex, -1);
  EXPECT_EQ(link.ShowCommand, 1);
  EXPECT_EQ(link.Hotkey, 0);
  link.Path = target;
  link.WorkingDirectory = temp / "Program Files\\Alpha";
  link.SaveToFile(temp / "Readme.lnk");

  const auto fields = ReadLink(temp / "Readme.lnk");
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->Path, target);
  EXPECT_EQ(fields->WorkingDirectory, temp / "Program Files\\Alpha");
  EXPECT_EQ(fields->Arguments, "");
  EXPECT_EQ(fields->Description, "");
  EXPECT_EQ(fields->IconPath, "");
  // The stored show command 1 reads back as SW_SHOWNORMAL; ReadLink takes it from the file header.
  EXPECT_EQ(fields->ShowCommand, SW_SHOWNORMAL);
  EXPECT_EQ(fields->Hotkey, 0);
}

TEST(ShellLink, EveryFieldIsStoredAndAnExistingLinkIsReplaced) {
  TTempFolder temp;
  const std::string linkPath = temp / "tool.lnk";
  // A file that is not a link already sits at the path, and SaveToFile overwrites it.
  WriteText(linkPath, "not a link, to be replaced");

  TShellLink link;
  link.Path = temp / "tool.exe";
  link.Arguments = "--quiet \"a b\"";
  // UTF-8 text with characters that no ANSI code page holds; reading it back unchanged shows that
  // it was stored as wide text.
  link.Description = "The \xC3\xA9tude \xE4\xBA\xA4\xE6\x98\x93 tool"; // beyond every ANSI code page
  // The low byte is the virtual key 'T' and the high byte holds the Ctrl and Alt modifier flags.
  link.Hotkey = MAKEWORD('T', HOTKEYF_CONTROL | HOTKEYF_ALT);
  link.IconPath = temp / "tool.ico";
  link.IconIndex = 2;
  link.ShowCommand = SW_SHOWMAXIMIZED;
  link.WorkingDirectory = temp.Path();
  link.SaveToFile(linkPath);

  const auto fields = ReadLink(linkPath);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->Path, temp / "tool.exe");
  EXPECT_EQ(fields->Arguments, link.Arguments);
  EXPECT_EQ(fields->Description, link.Description);
  EXPECT_EQ(fields->Hotkey, link.Hotkey);
  EXPECT_EQ(fields->IconPath, link.IconPath);
  EXPECT_EQ(fields->IconIndex, 2);
  EXPECT_EQ(fields->ShowCommand, SW_SHOWMAXIMIZED);
  EXPECT_EQ(fields->WorkingDirectory, temp.Path());
}

TEST(ShellLink, ALinkThatCannotBeSavedIsSilentlyMissing) {
  TTempFolder temp;
  TShellLink link;
  link.Path = temp / "x.txt";
  // Saving into a folder that does not exist throws nothing and leaves no file.
  EXPECT_NO_THROW(link.SaveToFile(temp / "no such folder\\x.lnk"));
  EXPECT_FALSE(FileExists(temp / "no such folder\\x.lnk"));

  // A path beyond what the conversion of old took is saved whole or not at all, never cut off.
  std::string deep = temp.Path();
  // Each step adds 27 characters, so the link path ends well past the 260 of MAX_PATH.
  while (deep.size() < 300)
    deep += "\\abcdefghijklmnopqrstuvwxyz";
  ForceDirectories(deep);
  const std::string longPath = deep + "\\link.lnk";
  EXPECT_NO_THROW(link.SaveToFile(longPath));
  // Had the path been cut to fit, a file would show up at its first 259 characters.
  EXPECT_FALSE(FileExists(longPath.substr(0, 259)));
  // Whether the full path can be saved depends on the system, so its fields are checked only when
  // the file exists.
  if (FileExists(longPath)) {
    const auto fields = ReadLink(longPath);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->Path, temp / "x.txt");
  }
}

} // namespace
} // namespace eapack
