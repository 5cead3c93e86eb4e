#pragma once
// Loading the wizard's data from its own executable.
#include <memory>
#include <string>

#include "platform/Files.h"
#include "wizard/WizardTexts.h"

namespace eapack {

class TPvData;
class TPvInstall;

// What is wrong with the loaded installer: a package cut short in its fields, or what its integrity
// data find (see IntegrityProblem) measured against the file it was read from; empty when nothing is.
std::string DamageOf(const TPvInstall &install);

// The program's own full path (ANSI).
std::string ProgramFilePath();

// Copies `source` into `folder` (with its trailing backslash) under a name from the local clock,
// "yyyymmddhhnnsszzz.dat"; a name that exists is never reused (a suffix makes another). The copy is
// created new, the data are loaded through the handle that wrote it, and FileName names the copy.
// The returned file keeps the copy open, denying writes and deletion to others, while it lives.
// Raises when the copy cannot be made or read.
std::unique_ptr<TWinFile> LoadFromTemporaryCopy(TPvData &data, const std::string &source,
                                                const std::string &folder);
// The same with the clock's time given.
std::unique_ptr<TWinFile> LoadFromTemporaryCopy(TPvData &data, const std::string &source,
                                                const std::string &folder, const TDateTimeParts &now);

} // namespace eapack
