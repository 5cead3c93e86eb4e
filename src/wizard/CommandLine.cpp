/*
 * Parses the program's arguments into a TCommandLine, and builds the usage text and the first and
 * last lines of a run log. Each argument is split at its first '=' into a name, compared in upper
 * case, and a value. A name that is not one of the four switches, or a switch with a wrong value,
 * raises EUsageError, so no argument after it is read. The exit codes listed in the usage text are
 * the numbers of TExitCode that LogOutcome prints.
 */
#include "wizard/CommandLine.h"

#include "core/Utf.h"
#include "texts/Languages.h"

namespace eapack {

namespace {

// Only ASCII a to z are raised, so "/lang" matches "/LANG" while any other letter is left as it
// is; only the name goes through this, never the value.
std::u16string Upper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t &c : out)
    if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

std::string Quoted(std::u16string_view text) { return "\"" + Utf16ToUtf8(std::u16string(text)) + "\""; }

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::u16string> &arguments) {
  TCommandLine line;
  for (const std::u16string &argument : arguments) {
    // Without '=' find gives npos, so substr(0, npos) takes the whole argument as the name: "/s"
    // becomes "/S" with hasValue false. For "/LOG=" hasValue is true but the value is empty.
    const std::size_t equals = argument.find(u'=');
    const std::u16string name = Upper(std::u16string_view(argument).substr(0, equals));
    const bool hasValue = equals != std::u16string::npos;
    const std::u16string value = hasValue ? argument.substr(equals + 1) : std::u16string();
    if (name == u"/S") {
      // "/S=" counts as having a value even though it is empty, and is refused.
      if (hasValue)
        throw EUsageError("The switch /S takes no value: " + Quoted(argument));
      line.Silent = true;
    } else if (name == u"/TERMINAL" || name == u"/LOG") {
      // An empty value is refused both when '=' is missing and when nothing follows it.
      if (value.empty())
        throw EUsageError("The switch " + Utf16ToUtf8(name) + " needs a value, as in " + Utf16ToUtf8(name) +
                          (name == u"/LOG" ? "=C:\\setup.log" : "=\"C:\\Program Files\\MetaTrader 4\""));
      // A repeated /LOG keeps the last file, while each /TERMINAL adds its folder after those
      // before it.
      if (name == u"/LOG")
        line.LogFile = value;
      else
        line.Terminals.push_back(value);
    } else if (name == u"/LANG") {
      // The value is looked up as UTF-8, and a code for which no language id comes back is refused
      // with the whole argument quoted.
      const std::optional<std::uint16_t> language = LanguageOfCode(Utf16ToUtf8(value));
      if (!language)
        throw EUsageError("The switch /LANG needs a language code, as in /LANG=de or /LANG=zh-CN: " +
                          Quoted(argument));
      line.Language = language;
    } else {
      throw EUsageError("Unknown argument " + Quoted(argument));
    }
  }
  return line;
}

std::u16string UsageText() {
  return u"Usage: setup.exe [/S] [/TERMINAL=<folder>]... [/LOG=<file>] [/LANG=<code>]\r\n"
         u"  /S                 install (or, as Uninstall.exe, uninstall) without a window\r\n"
         u"  /TERMINAL=<folder> install into this MetaTrader 4 folder instead of the ones found; "
         u"may be repeated\r\n"
         u"  /LOG=<file>        write every step of the run to this file (UTF-8)\r\n"
         u"  /LANG=<code>       show the texts of this language (de, ru, zh-CN, ...) if the installer has "
         u"them\r\n"
         u"Exit codes: 0 done, 1 cannot load, 2 wrong usage, 3 a terminal is running, "
         u"4 done with warnings, 5 failed";
}

std::string LogHeader(const std::string &productUtf8, std::int32_t major, std::int32_t minor,
                      bool uninstall) {
  // For product "X", major 2, minor 5 and an install, this gives "X v2.5 install".
  return productUtf8 + " v" + std::to_string(major) + "." + std::to_string(minor) +
         (uninstall ? " uninstall" : " install");
}

std::string LogOutcome(TExitCode code, const std::string &detail) {
  std::string text;
  switch (code) {
  case kExitDone:
    text = "Outcome: done";
    break;
  case kExitCannotLoad:
    text = "Outcome: cannot load";
    break;
  case kExitUsage:
    text = "Outcome: wrong usage";
    break;
  case kExitTerminalRunning:
    text = "Outcome: a MetaTrader 4 terminal is running, nothing was written";
    break;
  case kExitWarnings:
    text = "Outcome: done with warnings";
    break;
  case kExitFailed:
    text = "Outcome: failed";
    break;
  }
  // For kExitWarnings this gives "Outcome: done with warnings (exit code 4)", and ": " with the
  // detail is added only when a detail is given.
  text += " (exit code " + std::to_string(static_cast<int>(code)) + ")";
  if (!detail.empty())
    text += ": " + detail;
  return text;
}

} // namespace eapack
