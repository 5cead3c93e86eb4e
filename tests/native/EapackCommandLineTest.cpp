/*
 * Runs the eapack command line in-process through RunCommand, which returns the exit status with
 * the standard output and error text. Wrong usage exits with kExitUsage and prints the usage; bad
 * input files exit with kExitInput, name the file and write nothing; success gives kExitOk. One
 * test chains build, inspect and extract on the sample product.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "EapackFixture.h"
#include "ToolPlatform.h"

namespace eapack::test {
namespace {

TEST(EapackCommandLine, WrongUsageExitsWithTwo) {
  // Covers missing or unknown commands, too many or too few operands, options lacking their value,
  // a key that is too short, and unknown options.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"pack"},
      {"build"},
      {"build", "a.toml", "b.toml"},
      {"build", "a.toml", "-o"},
      {"build", "a.toml", "--key", "1234"},
      {"build", "a.toml", "--colour"},
      {"inspect"},
      {"inspect", "a.exe", "b.exe"},
      {"inspect", "a.exe", "--xml"},
      {"extract", "a.exe"},
      {"extract", "a.exe", "dir", "more"},
  };
  for (const auto &args : cases) {
    const TRun run = RunCommand(args);
    EXPECT_EQ(run.Status, kExitUsage) << ::testing::PrintToString(args);
    EXPECT_NE(run.Err.find("usage: eapack build"), std::string::npos) << run.Err;
  }
  // Help is no usage error and exits with success.
  EXPECT_EQ(RunCommand({"--help"}).Status, kExitOk);
}

TEST(EapackCommandLine, BuildsInspectsAndExtracts) {
  TScratch dir;
  WriteFile(dir.Path() / "stub.exe", MakePeImage());
  const std::string out = dir / "sample.exe";
  // The stub is given as "--stub=path" and the key as a separate word, so both option forms are
  // covered.
  TRun run = RunCommand({"build", SampleFolder() + "/eapack.toml", "-o", out, "--stub=" + (dir / "stub.exe"),
                         "--key", "000102030405060708090a0b0c0d0e0f"});
  ASSERT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_NE(run.Out.find("Wrote " + out), std::string::npos) << run.Out;
  EXPECT_EQ(run.Err, "") << "the sample gives no warning";

  run = RunCommand({"inspect", out});
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  // rfind from position 0 returns 0 only when the text starts with the given header.
  EXPECT_EQ(run.Out.rfind("Installer of Sample EA v1.2, build 37\n", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("  {mt4data}\\MQL4\\Experts\\SampleTrend.ex4  ("), std::string::npos) << run.Out;
  run = RunCommand({"inspect", "--json", out});
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_EQ(run.Out.rfind("{\n  \"kind\": \"installer\",\n  \"product\": {\n    \"name\": \"Sample EA\",", 0),
            0u)
      << run.Out;
  run = RunCommand({"extract", out, dir / "x"});
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_NE(run.Out.find("Extracted 8 files"), std::string::npos) << run.Out;
}

TEST(EapackCommandLine, WarningsArePrintedAndTheBuildGoesOn) {
  TScratch dir;
  WriteFile(dir.Path() / "stub.exe", MakePeImage());
  WriteFile(dir.Path() / "a.ex4", std::string("expert"));
  WriteFile(dir.Path() / "m.toml",
            std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n[[file]]\n"
                        "source = \"a.ex4\"\ntarget = '{metatrader}\\MQL4\\Experts\\a.ex4'\n"));
  const TRun run = RunCommand({"build", dir / "m.toml", "-o", dir / "a.exe", "--stub", dir / "stub.exe"});
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
  EXPECT_NE(run.Err.find(dir / "m.toml" + ":6: warning: the target \"{metatrader}\\MQL4\\Experts\\a.ex4\""),
            std::string::npos)
      << run.Err;
  EXPECT_TRUE(GetFileInfo(dir / "a.exe").IsFile);
}

TEST(EapackCommandLine, InputProblemsExitWithOneAndNameTheFile) {
  TScratch dir;
  WriteFile(dir.Path() / "m.toml", std::string("[product]\nname = \"A|B\"\nversion = \"1.0\"\nrun = 1\n"));
  TRun run = RunCommand({"build", dir / "m.toml", "--stub", dir / "nostub.exe"});
  EXPECT_EQ(run.Status, kExitInput);
  EXPECT_NE(run.Err.find(dir / "m.toml" + ":2: the product name \"A|B\""), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find(dir / "m.toml" + ":4: unknown key \"run\""), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("3 problems; nothing was written"), std::string::npos) << run.Err;

  // A manifest given to inspect is no installer and exits with the input code.
  run = RunCommand({"inspect", dir / "m.toml"});
  EXPECT_EQ(run.Status, kExitInput);
  EXPECT_NE(run.Err.find(dir / "m.toml" + ": not an installer"), std::string::npos) << run.Err;
  run = RunCommand({"extract", dir / "none.exe", dir / "x"});
  EXPECT_EQ(run.Status, kExitInput);
  EXPECT_NE(run.Err.find("none.exe"), std::string::npos) << run.Err;
}

} // namespace
} // namespace eapack::test
