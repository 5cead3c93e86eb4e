/*
 * Parses the tool's command line and dispatches to build, inspect or extract; RunEapack turns
 * every error into a message on `err` and an exit status. EUsage can be thrown anywhere in parsing
 * and ends with the usage text and kExitUsage. A manifest's problems are listed one per line with
 * a count, and any other std::exception gives kExitInput.
 */
#include "CommandLine.h"

#include "Build.h"

#include <cstdlib>

#include "Extract.h"
#include "ProductReport.h"
#include "package/Integrity.h"

namespace eapack {

namespace {

const char kUsage[] = "usage: eapack build MANIFEST.toml [-o OUT.exe] [--stub STUB.exe] [--key HEX32]\n"
                      "                    [--sign \"COMMAND with {file} [and {out}]\"]\n"
                      "       eapack inspect FILE [--json]\n"
                      "       eapack extract FILE DIR\n";

// Thrown for a wrong command line; RunEapack prints its message followed by kUsage.
struct EUsage {
  std::string Message;
};

// Options of the form "--name value" or "--name=value".
class TArgs {
public:
  // Keeps only a reference, so the argument vector must outlive the parser.
  explicit TArgs(const std::vector<std::string> &args) : Args_(args) {}
  bool Done() const { return Index_ >= Args_.size(); }
  const std::string &Next() { return Args_[Index_++]; }
  // A lone "-" is not an option and is taken as a positional argument.
  bool IsOption(const std::string &arg) const { return arg.size() > 1 && arg[0] == '-'; }
  // The value of an option `arg` named `name` (with or without "=value"); false if arg is not it.
  bool Value(const std::string &arg, const std::string &name, std::string &value) {
    // Accepts both "-o out.exe" and "-o=out.exe"; "-oout.exe" matches neither form.
    if (arg == name) {
      if (Done())
        throw EUsage{name + " needs a value"};
      value = Next();
      return true;
    }
    // Compares the first name.size() + 1 characters with "name=", so "--stub=x" gives "x" while
    // "--stubx" is no match.
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
      value = arg.substr(name.size() + 1);
      return true;
    }
    return false;
  }

private:
  const std::vector<std::string> &Args_;
  std::size_t Index_ = 0;
};

int Build(TArgs &args, std::ostream &out, std::ostream &err) {
  TBuildOptions options;
  while (!args.Done()) {
    const std::string arg = args.Next();
    std::string value;
    // These options write straight into the options, so a repeated option keeps its last value.
    if (args.Value(arg, "-o", options.OutputPath) || args.Value(arg, "--stub", options.StubPath)) {
      continue;
    } else if (args.Value(arg, "--sign", value)) {
      options.SignCommand = value;
      options.SignSource = "--sign";
    } else if (args.Value(arg, "--key", value)) {
      options.Key = ParseKey(value);
      if (!options.Key)
        throw EUsage{"--key needs 32 hexadecimal digits (16 bytes)"};
    } else if (args.IsOption(arg)) {
      throw EUsage{"unknown option " + arg};
    } else if (options.ManifestPath.empty()) {
      options.ManifestPath = arg;
    } else {
      throw EUsage{"more than one manifest given"};
    }
  }
  if (options.ManifestPath.empty())
    throw EUsage{"build needs a manifest"};
  // The environment is read only after parsing and only when no --sign was given, so --sign ""
  // overrides the variable and turns signing off.
  if (const char *sign = std::getenv(kSignVariable); !options.SignCommand && sign) {
    options.SignCommand = sign;
    options.SignSource = kSignVariable;
  }
  TBuildPlan plan = PrepareBuild(options);
  // Each warning is copied so the added prefix leaves the plan's warnings unchanged.
  for (TProblem warning : plan.Warnings) {
    warning.Message = "warning: " + warning.Message;
    err << FormatProblem(warning) << "\n";
  }
  WriteBuild(plan);
  out << "Wrote " << plan.OutputPath << " (" << plan.InstallerSize << " bytes: " << plan.Writer.Files.size()
      << " files, " << plan.Writer.Execs.size() << " programs" << (plan.SignCommand.empty() ? "" : ", signed")
      << ")\n";
  return kExitOk;
}

int Inspect(TArgs &args, std::ostream &out) {
  std::string file;
  bool json = false;
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (arg == "--json")
      json = true;
    else if (args.IsOption(arg))
      throw EUsage{"unknown option " + arg};
    else if (file.empty())
      file = arg;
    else
      throw EUsage{"inspect takes one file"};
  }
  if (file.empty())
    throw EUsage{"inspect needs a file"};
  // Data that their integrity data find damaged are still shown, with the problem, but fail.
  if (AppendedKindOf(file) == TAppendedKind::Uninstaller) {
    // Chosen by the file's appended data; anything not recognized as an uninstaller is opened as
    // an installer.
    const auto uninstall = OpenUninstaller(file);
    // The report is written before the damage check, so a damaged file is still shown before the
    // command fails.
    out << (json ? InspectJson(*uninstall) : InspectText(*uninstall));
    if (!uninstall->Intact)
      throw EInputError(file + ": damaged uninstaller: the checksum of its uninstall data does not match");
  } else {
    const auto install = OpenInstaller(file);
    const TInstallerLength length = InstallerLength(file, *install);
    out << (json ? InspectJson(*install, length.Checked, length.Signature)
                 : InspectText(*install, length.Checked, length.Signature));
    const std::string problem = IntegrityProblem(*install, length.Checked);
    if (!problem.empty())
      throw EInputError(file + ": damaged installer: " + problem);
  }
  return kExitOk;
}

int Extract(TArgs &args, std::ostream &out) {
  std::vector<std::string> positional;
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (args.IsOption(arg))
      throw EUsage{"unknown option " + arg};
    positional.push_back(arg);
  }
  // Options are refused, and exactly two positional arguments are required: the installer, then
  // the folder.
  if (positional.size() != 2)
    throw EUsage{"extract needs a file and a folder"};
  const std::vector<std::string> written = ExtractInstaller(positional[0], positional[1]);
  for (const std::string &path : written)
    out << path << "\n";
  out << "Extracted " << written.size() << " files into " << positional[1] << "\n";
  return kExitOk;
}

} // namespace

int RunEapack(const std::vector<std::string> &args, std::ostream &out, std::ostream &err) {
  try {
    if (args.empty())
      throw EUsage{"no command given"};
    const std::string &command = args[0];
    // Help is recognized only as the command itself, not after another command.
    if (command == "-h" || command == "--help" || command == "help") {
      out << kUsage;
      return kExitOk;
    }
    // The command name is dropped; `rest` lives until the command returns, as TArgs's reference
    // requires.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    TArgs parsed(rest);
    if (command == "build")
      return Build(parsed, out, err);
    if (command == "inspect")
      return Inspect(parsed, out);
    if (command == "extract")
      return Extract(parsed, out);
    throw EUsage{"unknown command " + command};
  } catch (const EUsage &e) {
    err << "eapack: " << e.Message << "\n" << kUsage;
    return kExitUsage;
  } catch (const EManifestError &e) {
    // PrepareBuild throws before WriteBuild runs, so every collected problem is printed and the
    // run is reported as having written nothing.
    for (const TProblem &problem : e.Problems())
      err << FormatProblem(problem) << "\n";
    err << "eapack: " << e.Problems().size() << (e.Problems().size() == 1 ? " problem" : " problems")
        << "; nothing was written\n";
    return kExitInput;
  } catch (const std::exception &e) {
    err << "eapack: " << e.what() << "\n";
    return kExitInput;
  }
}

} // namespace eapack
