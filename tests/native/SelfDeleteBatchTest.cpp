#include <gtest/gtest.h>

#include "uninstall/SelfDelete.h"

namespace eapack {
namespace {

TSelfDeleteBatch ProgramFilesBatch() {
  TSelfDeleteBatch batch;
  batch.FilePath = "C:\\Program Files\\Alpha\\Uninstall.exe";
  batch.FolderPath = "C:\\Program Files\\Alpha\\";
  batch.BatchPath = "C:\\Users\\A B\\Temp\\20240131235959123\\20240131235959123.bat";
  batch.BatchFolder = "C:\\Users\\A B\\Temp\\20240131235959123";
  batch.SystemFolder = "C:\\Windows\\system32";
  return batch;
}

TEST(SelfDeleteBatch, WholeTextForAnUninstallerUnderProgramFiles) {
  EXPECT_EQ(
      SelfDeleteBatchText(ProgramFilesBatch()),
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
  TSelfDeleteBatch batch = ProgramFilesBatch();
  batch.FolderPath.clear();
  batch.Tries = 3;
  const std::string text = SelfDeleteBatchText(batch);
  EXPECT_EQ(text.find("rmdir \"C:\\Program Files"), std::string::npos);
  EXPECT_NE(text.find(":removed\r\n:finish\r\n"), std::string::npos);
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
  TSelfDeleteBatch batch = ProgramFilesBatch();
  batch.FilePath = "C:\\100%PATH%\\Uninstall.exe";
  batch.FolderPath = "C:\\100%PATH%\\";
  batch.BatchPath = "C:\\T%\\x\\x.bat";
  const std::string text = SelfDeleteBatchText(batch);
  EXPECT_NE(text.find("del \"C:\\100%%PATH%%\\Uninstall.exe\" 2>nul\r\n"), std::string::npos);
  EXPECT_NE(text.find("if not exist \"C:\\100%%PATH%%\\Uninstall.exe\" goto"), std::string::npos);
  EXPECT_NE(text.find("rmdir \"C:\\100%%PATH%%\\\" 2>nul\r\n"), std::string::npos);
  EXPECT_NE(text.find("del \"C:\\T%%\\x\\x.bat\" & "), std::string::npos);
}

} // namespace
} // namespace eapack
