/*
 * Tests the batch script that deletes an uninstaller after it exits. SelfDeleteBatchText writes an
 * ASCII script that names every path only through EAPACK_DELETE_* environment variables, and
 * SelfDeleteVariables gives their values. The script retries the delete up to Tries times with a
 * ping pause between tries. Once the file is gone it removes the folder, then deletes itself and
 * starts a detached cmd that waits and removes the batch folder.
 */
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
  // On the last line the carets keep > and & away from this interpreter, so the redirection and
  // the rmdir run in the started cmd after its pause, once this batch file is gone.
  EXPECT_EQ(SelfDeleteBatchText(ProgramFilesBatch()),
            "@echo off\r\n"
            "set tries=0\r\n"
            ":repeat\r\n"
            "del \"%EAPACK_DELETE_FILE%\" 2>nul\r\n"
            "if not exist \"%EAPACK_DELETE_FILE%\" goto removed\r\n"
            "set /a tries+=1\r\n"
            "if %tries% geq 60 goto finish\r\n"
            "\"%EAPACK_DELETE_PING%\" -n 2 127.0.0.1 >nul\r\n"
            "goto repeat\r\n"
            ":removed\r\n"
            "rmdir \"%EAPACK_DELETE_FOLDER%\" 2>nul\r\n"
            ":finish\r\n"
            "del \"%EAPACK_DELETE_BATCH%\" & start \"\" /b \"%EAPACK_DELETE_CMD%\" /d /c call "
            "\"%EAPACK_DELETE_PING%\" -n 2 127.0.0.1 ^>nul ^& rmdir \"%EAPACK_DELETE_BATCH_FOLDER%\"\r\n");
  // The interpreter and ping paths are SystemFolder joined with cmd.exe and PING.EXE; the folder
  // variable comes last.
  EXPECT_EQ(SelfDeleteVariables(ProgramFilesBatch()),
            (std::vector<std::pair<std::string, std::string>>{
                {"EAPACK_DELETE_FILE", "C:\\Program Files\\Alpha\\Uninstall.exe"},
                {"EAPACK_DELETE_BATCH", "C:\\Users\\A B\\Temp\\20240131235959123\\20240131235959123.bat"},
                {"EAPACK_DELETE_BATCH_FOLDER", "C:\\Users\\A B\\Temp\\20240131235959123"},
                {"EAPACK_DELETE_CMD", "C:\\Windows\\system32\\cmd.exe"},
                {"EAPACK_DELETE_PING", "C:\\Windows\\system32\\PING.EXE"},
                {"EAPACK_DELETE_FOLDER", "C:\\Program Files\\Alpha\\"}}));
}

TEST(SelfDeleteBatch, FolderLineOnlyWhenAskedAndTriesAsGiven) {
  TSelfDeleteBatch batch = ProgramFilesBatch();
  // An empty FolderPath drops both the rmdir line and its variable, so :removed runs straight into
  // :finish and five variables remain.
  batch.FolderPath.clear();
  batch.Tries = 3;
  const std::string text = SelfDeleteBatchText(batch);
  EXPECT_EQ(text.find("EAPACK_DELETE_FOLDER"), std::string::npos);
  EXPECT_EQ(SelfDeleteVariables(batch).size(), 5u);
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

TEST(SelfDeleteBatch, NoPathIsInTheTextWhateverItHolds) {
  // Letters outside the OEM code page, per cent signs, ampersands: all stay out of the text, which
  // is plain ASCII, and reach the interpreter through the variables exactly.
  TSelfDeleteBatch batch = ProgramFilesBatch();
  batch.FilePath = "C:\\\xD6l 100%PATH% & Co\\Uninstall.exe";
  batch.FolderPath = "C:\\\xD6l 100%PATH% & Co\\";
  const std::string text = SelfDeleteBatchText(batch);
  for (const char c : text)
    EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_EQ(text.find("PATH"), std::string::npos);
  EXPECT_EQ(text.find("Program"), std::string::npos);
  EXPECT_EQ(SelfDeleteVariables(batch).front().second, batch.FilePath);
  // With a per cent sign in a path its values are expanded late, which no interpreter parses again.
  EXPECT_NE(text.find("setlocal EnableDelayedExpansion\r\n"), std::string::npos);
  EXPECT_NE(text.find("del \"!EAPACK_DELETE_FILE!\" 2>nul\r\n"), std::string::npos);
  EXPECT_NE(
      text.find(
          "rmdir \"!EAPACK_DELETE_FOLDER!\" 2>nul\r\n:finish\r\nendlocal\r\ndel \"%EAPACK_DELETE_BATCH%\""),
      std::string::npos);
  // Paths without a per cent sign keep the plain %-form with no setlocal, so the text holds no
  // exclamation mark.
  EXPECT_EQ(SelfDeleteBatchText(ProgramFilesBatch()).find('!'), std::string::npos);
}

} // namespace
} // namespace eapack
