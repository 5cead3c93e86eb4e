// The real eapack program, and what only a POSIX file system lets a test set up (links, sparse
// files).
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Build.h"
#include "EapackFixture.h"
#include "Extract.h"
#include "ProductReport.h"
#include "ToolPlatform.h"
#include "package/PackageWriter.h"
#include "package/StubImage.h"

namespace eapack::test {
namespace {

// Wraps the text in single quotes without escaping, so it suits only paths that hold no single
// quote.
std::string Quote(const std::string &text) { return "'" + text + "'"; }

struct TToolRun {
  int Status;
  std::string Out;
};

// Runs the program with the arguments; stderr goes with stdout.
TToolRun RunTool(const std::string &arguments) {
  // 2>&1 merges stderr into the pipe, so error messages land in Out.
  const std::string command = Quote(EAPACK_TOOL_EXE) + " " + arguments + " 2>&1";
  FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return {-1, ""};
  std::string out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  const int status = ::pclose(pipe);
  // A program ended by a signal reports -1 instead of an exit status.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(EapackProgram, BuildsTheSampleTheSameWayTwiceAndReportsProblems) {
  TScratch dir;
  WriteFile(dir.Path() / "stub.exe", MakePeImage());
  // The same fixed key for both builds lets the two installers be compared byte for byte.
  const std::string build = "build " + Quote(SampleFolder() + "/eapack.toml") + " --stub " +
                            Quote(dir / "stub.exe") + " --key 00112233445566778899aabbccddeeff -o ";
  TToolRun run = RunTool(build + Quote(dir / "a.exe"));
  ASSERT_EQ(run.Status, 0) << run.Out;
  run = RunTool(build + Quote(dir / "b.exe"));
  ASSERT_EQ(run.Status, 0) << run.Out;
  // Identical inputs and key must give identical files.
  EXPECT_EQ(ReadFile(dir / "a.exe"), ReadFile(dir / "b.exe"));

  run = RunTool("inspect --json " + Quote(dir / "a.exe"));
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("\"name\": \"Sample EA\""), std::string::npos) << run.Out;

  std::string cut = ReadFile(dir / "a.exe");
  // Dropping the last 100 bytes must make extract report a damaged installer with status 1.
  cut.resize(cut.size() - 100);
  WriteFile(dir.Path() / "cut.exe", cut);
  run = RunTool("extract " + Quote(dir / "cut.exe") + " " + Quote(dir / "x"));
  EXPECT_EQ(run.Status, 1) << run.Out;
  EXPECT_NE(run.Out.find(dir / "cut.exe" + ": damaged installer"), std::string::npos) << run.Out;

  // inspect without a file is a usage error with status 2.
  run = RunTool("inspect");
  EXPECT_EQ(run.Status, 2) << run.Out;
}

TEST(EapackProgram, ExtractDoesNotWriteThroughLinks) {
  TScratch dir;
  TPackageWriter w;
  w.ProductName = "A";
  TPackageFile &f = w.Files.emplace_back();
  f.Target = "{metatrader}\\experts\\a.ex4";
  f.Contents.Bytes = RandomBytes(50, 1);
  Bytes stub = MakePeImage();
  PrepareStubImage(stub);
  {
    TFileStream out(dir / "in.exe", TFileMode::Create);
    w.WriteInstaller(stub, out);
  }
  std::filesystem::create_directories(dir.Path() / "outside");
  std::filesystem::create_directories(dir.Path() / "x");
  // A directory link stands where the target's first folder would go and points outside x.
  // Extraction must refuse it instead of writing through it.
  std::filesystem::create_directory_symlink(dir.Path() / "outside", dir.Path() / "x/{metatrader}");
  EXPECT_THROW(ExtractInstaller(dir / "in.exe", dir / "x"), EInputError);
  EXPECT_TRUE(dir.List("outside").empty());

  std::filesystem::remove(dir.Path() / "x/{metatrader}");
  std::filesystem::create_directories(dir.Path() / "x/{metatrader}/experts");
  // Second case: the final file itself is a link to a path outside.
  std::filesystem::create_symlink(dir.Path() / "outside/target", dir.Path() / "x/{metatrader}/experts/a.ex4");
  EXPECT_THROW(ExtractInstaller(dir / "in.exe", dir / "x"), EInputError);
  EXPECT_TRUE(dir.List("outside").empty());
}

// A sparse source file stands in for a 2 GiB product: the size check needs no real data.
TEST(EapackProgram, RefusesAnInstallerThatWouldReachTwoGiB) {
  TScratch dir;
  WriteFile(dir.Path() / "stub.exe", MakePeImage());
  WriteFile(dir.Path() / "big.bin", std::string());
  // truncate extends the empty file to just under kMaxInstallerSize without writing data. Adding
  // the stub and the package then takes the installer to the limit.
  ASSERT_EQ(::truncate((dir / "big.bin").c_str(), kMaxInstallerSize - 2000), 0);
  WriteFile(dir.Path() / "m.toml", std::string("[product]\nname = \"Big\"\nversion = \"1.0\"\n[[file]]\n"
                                               "source = \"big.bin\"\ntarget = '{app}\\big.bin'\n"));
  try {
    PrepareBuild({dir / "m.toml", dir / "out.exe", dir / "stub.exe", {}, {}, {}});
    ADD_FAILURE() << "accepted";
  } catch (const EManifestError &e) {
    ASSERT_EQ(e.Problems().size(), 1u);
    EXPECT_NE(e.Problems()[0].Message.find("it must stay below 2 GiB"), std::string::npos) << e.what();
  }
  // The refusal happens in PrepareBuild, before any output is written.
  EXPECT_FALSE(GetFileInfo(dir / "out.exe").Exists);
}

} // namespace
} // namespace eapack::test
