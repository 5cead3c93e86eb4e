/*
 * Checks how ParseCommandLine reads installer arguments: /S, repeated /TERMINAL= and /LOG=, in any
 * case. Each malformed argument in the table raises EUsageError naming it. Also checks the header
 * and outcome lines of the install log.
 */
#include <gtest/gtest.h>

#include "wizard/CommandLine.h"

namespace eapack {
namespace {

TEST(InstallerCommandLine, SwitchesInAnyCaseAndRepeatedTerminalsInOrder) {
  const TCommandLine line = ParseCommandLine(
      {u"/s", u"/Terminal=C:\\MT4 one", u"/TERMINAL=D:\\Brokers\\MT4", u"/log=C:\\setup log.txt"});
  EXPECT_TRUE(line.Silent);
  EXPECT_EQ(line.Terminals, (std::vector<std::u16string>{u"C:\\MT4 one", u"D:\\Brokers\\MT4"}));
  EXPECT_EQ(line.LogFile, u"C:\\setup log.txt");

  const TCommandLine none = ParseCommandLine({});
  EXPECT_FALSE(none.Silent);
  EXPECT_TRUE(none.Terminals.empty());
  // LogFile tests false when no /LOG is given.
  EXPECT_FALSE(none.LogFile);
}

TEST(InstallerCommandLine, WrongUsageNamesTheArgumentAndNeverMeansSilent) {
  // Each bad line must throw, so none of them can fall back to a silent install; /S followed by an
  // empty argument is refused too.
  const struct {
    std::vector<std::u16string> Arguments;
    const char *Named;
  } cases[] = {
      {{u"/S", u"/Q"}, "\"/Q\""},
      {{u"/SILENT"}, "\"/SILENT\""},
      {{u"-S"}, "\"-S\""},
      {{u"S"}, "\"S\""},
      {{u"/S=1"}, "/S takes no value"},
      {{u"/TERMINAL"}, "/TERMINAL needs a value"},
      {{u"/TERMINAL="}, "/TERMINAL needs a value"},
      {{u"/LOG="}, "/LOG needs a value"},
      {{u"/S", u""}, "\"\""},
  };
  for (const auto &c : cases) {
    try {
      ParseCommandLine(c.Arguments);
      ADD_FAILURE() << c.Named << ": accepted";
    } catch (const EUsageError &e) {
      EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << e.what();
    }
  }
}

TEST(InstallerCommandLine, LogLinesNameTheRunAndItsOutcome) {
  EXPECT_EQ(LogHeader("Sample EA", 1, 2, false), "Sample EA v1.2 install");
  EXPECT_EQ(LogHeader("Sample EA", 1, 2, true), "Sample EA v1.2 uninstall");
  // The line shows the exit code's number: kExitWarnings as 4.
  EXPECT_EQ(LogOutcome(kExitWarnings), "Outcome: done with warnings (exit code 4)");
  EXPECT_EQ(LogOutcome(kExitFailed, "Disk full"), "Outcome: failed (exit code 5): Disk full");
}

} // namespace
} // namespace eapack
