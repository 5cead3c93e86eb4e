#include <gtest/gtest.h>

#include "uninstall/SelfDelete.h"

namespace eapack {
namespace {

TEST(SelfDeleteBatch, WholeTextForAnUninstallerUnderProgramFiles) {
  TSelfDeleteBatch batch;
  batch.FilePath = "C:\\Program Files\\Alpha\\Uninstall.exe";
  batch.BatchPath = "C:\\Users\\A B\\Temp\\20240131235959123\\20240131235959123.bat";
  batch.SystemFolder = "C:\\Windows\\system32";
  EXPECT_EQ(
      SelfDeleteBatchText(batch),
      "@echo off\r\n"
      "set tries=0\r\n"
      ":repeat\r\n"
      "del \"C:\\Program Files\\Alpha\\Uninstall.exe\" 2>nul\r\n"
      "if not exist \"C:\\Program Files\\Alpha\\Uninstall.exe\" goto removed\r\n"
      "set /a tries+=1\r\n"
      "if %tries% geq 60 goto finish\r\n"
      "\"C:\\Windows\\system32\\PING.EXE\" -n 2 127.0.0.1 >nul\r\n"
      "goto repeat\r\n"
      ":removed\r\n"
      "rmdir \"C:\\Program Files\\Alpha\\\" 2>nul\r\n"
      ":finish\r\n"
      "del \"C:\\Users\\A B\\Temp\\20240131235959123\\20240131235959123.bat\" & start \"\" /b "
      "\"C:\\Windows\\system32\\cmd.exe\" /d /c call \"C:\\Windows\\system32\\PING.EXE\" -n 2 127.0.0.1 "
      "^>nul ^& rmdir \"C:\\Users\\A B\\Temp\\20240131235959123\"\r\n");
}

TEST(SelfDeleteBatch, FolderLineOnlyWhenAskedAndTriesAsGiven) {
  TSelfDeleteBatch batch;
  batch.FilePath = "D:\\x\\Uninstall.exe";
  batch.BatchPath = "T:\\b\\b.bat";
  batch.SystemFolder = "S:";
  batch.RemoveFolder = false;
  batch.Tries = 3;
  const std::string text = SelfDeleteBatchText(batch);
  EXPECT_EQ(text.find("rmdir \"D:"), std::string::npos);
  EXPECT_NE(text.find("if %tries% geq 3 goto finish\r\n"), std::string::npos);
  // Every line ends with CR LF and there is no lone LF.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at " << i;
    }
  }
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(SelfDeleteBatch, PercentSignsInPathsAreNotExpanded) {
  TSelfDeleteBatch batch;
  batch.FilePath = "C:\\100%PATH%\\Uninstall.exe";
  batch.BatchPath = "C:\\T%\\x\\x.bat";
  batch.SystemFolder = "C:\\W";
  const std::string text = SelfDeleteBatchText(batch);
  EXPECT_NE(text.find("del \"C:\\100%%PATH%%\\Uninstall.exe\" 2>nul\r\n"), std::string::npos);
  EXPECT_NE(text.find("rmdir \"C:\\100%%PATH%%\\\" 2>nul\r\n"), std::string::npos);
  EXPECT_NE(text.find("del \"C:\\T%%\\x\\x.bat\" & "), std::string::npos);
}

TEST(SelfDeleteBatch, FolderWithDelimiter) {
  const std::pair<const char *, const char *> cases[] = {
      {"C:\\Program Files\\Alpha\\Uninstall.exe", "C:\\Program Files\\Alpha\\"},
      {"C:\\Uninstall.exe", "C:\\"},
      {"C:Uninstall.exe", "C:"},
      {"\\\\server\\share\\u.exe", "\\\\server\\share\\"},
      {"Uninstall.exe", ""},
  };
  for (const auto &[path, folder] : cases)
    EXPECT_EQ(FolderWithDelimiter(path), folder) << path;
}

TEST(SelfDeleteBatch, NoFolderLineForAPathWithoutFolder) {
  TSelfDeleteBatch batch;
  batch.FilePath = "Uninstall.exe";
  batch.BatchPath = "C:\\t\\t.bat";
  batch.SystemFolder = "C:\\W";
  EXPECT_EQ(SelfDeleteBatchText(batch).find("rmdir \"\""), std::string::npos);
}

} // namespace
} // namespace eapack
