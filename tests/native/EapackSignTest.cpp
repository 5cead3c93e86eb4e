/*
 * Checks how a sign command is expanded and run during a build. ExpandSignCommand puts the
 * shell-quoted installer path in place of {file}, and SignCommandProblem rejects a command that
 * lacks it. The SignedBuild fixture writes a stub, a minimal manifest and an old out.exe, then
 * runs PrepareBuild and WriteBuild. Its Failure helper requires that a failed signing leaves
 * out.exe and the folder's listing unchanged. The command comes from the options, the manifest's
 * [build] sign key or the variable kSignVariable, which the last test sets and clears around two
 * runs of RunCommand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Build.h"
#include "EapackFixture.h"
#include "Signing.h"
#include "ToolPlatform.h"

namespace eapack::test {
namespace {

#ifdef _WIN32
// Prints a line and exits with status 3, which the failure message must report. {file} sits after
// rem or # so that it is expanded but ignored.
const char kFailing[] = "echo could not sign& exit /b 3& rem {file}";
// Succeeds without touching the file, so the build itself must notice that the uninstaller still
// has no signature.
const char kSigningNothing[] = "rem {file}";
#else
const char kFailing[] = "echo could not sign; exit 3 # {file}";
const char kSigningNothing[] = "true {file}";
#endif

TEST(SignCommand, PathsAreQuotedForTheShellWithTheQuotesTheVendorPutAroundThem) {
#ifdef _WIN32
  const std::string file = "C:\\Out Dir\\a&b.exe", quoted = "\"C:\\Out Dir\\a&b.exe\"";
  // ShellQuoted refuses a path that holds a double quote.
  EXPECT_THROW(ShellQuoted("a\"b"), Exception);
#else
  // The POSIX quoting closes the single quote, adds an escaped one and reopens it, so it's becomes
  // 'it'\''s. Inside single quotes, $HOME stays literal.
  const std::string file = "/out dir/it's $HOME.exe", quoted = "'/out dir/it'\\''s $HOME.exe'";
#endif
  // Quotes the command already puts around {file} are dropped in favour of ShellQuoted's. {out}
  // takes the quoted output name, and unknown placeholders and shell variables pass through
  // untouched.
  const std::pair<std::string, std::string> cases[] = {
      {"sign -in {file} -out {out}", "sign -in " + quoted + " -out " + ShellQuoted("o")},
      {"sign \"{file}\" '{file}'", "sign " + quoted + " " + quoted},
      {"sign {file} -pass \"${PASS}\" {unknown}", "sign " + quoted + " -pass \"${PASS}\" {unknown}"},
  };
  for (const auto &[command, expanded] : cases)
    EXPECT_EQ(ExpandSignCommand(command, file, "o"), expanded) << command;
  EXPECT_EQ(SignCommandProblem("sign {file}"), "");
  EXPECT_NE(SignCommandProblem("sign -in x.exe").find("needs {file}"), std::string::npos);
}

class SignedBuild : public ::testing::Test {
protected:
  void SetUp() override {
    WriteFile(Dir_.Path() / "stub.exe", MakePeImage());
    WriteFile(Dir_.Path() / "m.toml", std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n"));
    WriteFile(Dir_.Path() / "out.exe", std::string("old installer"));
  }
  TBuildOptions Options(std::optional<std::string> sign) const {
    // In order: manifest, output, stub, an empty member, the sign command, and the name that
    // errors about that command are reported under.
    return {Dir_ / "m.toml", Dir_ / "out.exe", Dir_ / "stub.exe", {}, std::move(sign), "--sign"};
  }
  // The build's failure message; the output and the folder are as before.
  std::string Failure(const TBuildOptions &options) {
    std::string message;
    try {
      // A build that gets through both steps is itself a test failure.
      TBuildPlan plan = PrepareBuild(options);
      WriteBuild(plan);
      ADD_FAILURE() << "the build did not fail";
    } catch (const EManifestError &e) {
      // A manifest error carries a list of problems; only the first is formatted.
      message = FormatProblem(e.Problems().at(0));
    } catch (const Exception &e) {
      message = e.what();
    }
    // The old installer must survive the failure, and no temporary or partial file may be left
    // beside it.
    EXPECT_EQ(ReadFile(Dir_ / "out.exe"), "old installer");
    std::vector<std::string> names = Dir_.List();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"m.toml", "out.exe", "stub.exe"}));
    return message;
  }
  TScratch Dir_;
};

TEST_F(SignedBuild, ACommandThatFailsOrSignsNothingLeavesNoInstaller) {
  const std::string failed = Failure(Options(kFailing));
  EXPECT_NE(failed.find("The sign command failed on the uninstaller program (exit status 3). It wrote:\n"
                        "  could not sign"),
            std::string::npos)
      << failed;
  const std::string unsigned_ = Failure(Options(kSigningNothing));
  EXPECT_NE(unsigned_.find("left the uninstaller program without a signature"), std::string::npos)
      << unsigned_;
  // Without {file} the command is refused before anything runs, and the message starts with the
  // option the command came from.
  const std::string noFile = Failure(Options("sign -in x.exe"));
  EXPECT_NE(noFile.find("--sign: the sign command names no file to sign"), std::string::npos) << noFile;
}

TEST_F(SignedBuild, TheCommandComesFromTheCommandLineTheEnvironmentOrTheManifest) {
  // The sign key is this manifest's fifth line, so the problem is reported as m.toml:5.
  WriteFile(Dir_.Path() / "m.toml", std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n[build]\n"
                                                "sign = \"sign -in x.exe\"\n"));
  const std::string manifest = Failure(Options(std::nullopt));
  EXPECT_NE(manifest.find("m.toml:5: the sign command names no file to sign"), std::string::npos) << manifest;

  // Single quotes make a literal TOML string, so the shell command's characters need no escaping.
  WriteFile(Dir_.Path() / "m.toml", std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n[build]\n"
                                                "sign = '") +
                                        kFailing + "'\n");
  EXPECT_NE(Failure(Options(std::nullopt)).find("exit status 3"), std::string::npos);
  // An empty command on the command line signs nothing: a quick local build.
  TBuildPlan plan = PrepareBuild(Options(""));
  WriteBuild(plan);
  EXPECT_NE(ReadFile(Dir_ / "out.exe"), "old installer");

  // The environment's, unless the command line gives one.
  WriteFile(Dir_.Path() / "out.exe", std::string("old installer"));
  // A manifest without a sign key, so only the environment supplies a command.
  WriteFile(Dir_.Path() / "m.toml", std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n"));
#ifdef _WIN32
  _putenv_s(kSignVariable, kFailing);
#else
  setenv(kSignVariable, kFailing, 1);
#endif
  // Through the real command line with no --sign, the environment's failing command ends the build
  // with kExitInput.
  TRun run = RunCommand({"build", Dir_ / "m.toml", "-o", Dir_ / "out.exe", "--stub", Dir_ / "stub.exe"});
  EXPECT_EQ(run.Status, kExitInput);
  EXPECT_NE(run.Err.find("could not sign"), std::string::npos) << run.Err;
  // --sign= with nothing after it overrides the environment, so the same build succeeds.
  run =
      RunCommand({"build", Dir_ / "m.toml", "-o", Dir_ / "out.exe", "--stub", Dir_ / "stub.exe", "--sign="});
  EXPECT_EQ(run.Status, kExitOk) << run.Err;
#ifdef _WIN32
  // Clears the variable so that later tests do not inherit the failing command.
  _putenv_s(kSignVariable, "");
#else
  unsetenv(kSignVariable);
#endif
}

} // namespace
} // namespace eapack::test
