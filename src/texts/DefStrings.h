#pragma once
#include <cstdint>

namespace eapack {

// Ids of the user-interface texts. A package may translate any of them; the defaults are in
// kDefStrings.
constexpr std::int32_t txtNext = 1;
constexpr std::int32_t txtPrev = 2;
constexpr std::int32_t txtCancel = 3;
constexpr std::int32_t txtClickNext = 6;
constexpr std::int32_t txtInfoTitle = 7;
constexpr std::int32_t txtInfoSubtitle = 8;
constexpr std::int32_t txtLicenseIntro = 15;
constexpr std::int32_t txtLicenseTitle = 16;
constexpr std::int32_t txtLicenseSubtitle = 17;
constexpr std::int32_t txtAccept = 18;
constexpr std::int32_t txtDecline = 19;
constexpr std::int32_t txtFolderIntro = 20;
constexpr std::int32_t txtAddFolder = 21;
constexpr std::int32_t txtDestTitle = 22;
constexpr std::int32_t txtDestSubtitle = 23;
constexpr std::int32_t txtReadyIntro = 24;
constexpr std::int32_t txtReadyTitle = 25;
constexpr std::int32_t txtReadySubtitle = 26;
constexpr std::int32_t txtProgressStatus = 27;
constexpr std::int32_t txtProgressTitle = 28;
constexpr std::int32_t txtProgressSubtitle = 29;
constexpr std::int32_t txtFinishIntro = 30;
constexpr std::int32_t txtNewsTitle = 31;
constexpr std::int32_t txtNewsSubtitle = 32;
constexpr std::int32_t txtFinishTitle = 33;
constexpr std::int32_t txtRunAfter = 35;
constexpr std::int32_t txtTerminalRunning = 102;
constexpr std::int32_t txtFinish = 104;
constexpr std::int32_t txtNoTerminal = 105;
constexpr std::int32_t txtSelectTerminal = 106;
constexpr std::int32_t txtProgramName = 107;
constexpr std::int32_t txtBuild = 108;
constexpr std::int32_t txtRelease = 109;
constexpr std::int32_t txtTargetFolders = 111;
constexpr std::int32_t txtProgramFolder = 112;
constexpr std::int32_t txtStartMenuFolder = 113;
constexpr std::int32_t txtCannotRun = 114;
// The installer's integrity data do not match: it was cut short or damaged on its way.
constexpr std::int32_t txtDamaged = 119;
constexpr std::int32_t txtInstall = 115;
constexpr std::int32_t txtWelcome = 116;
constexpr std::int32_t txtWelcomeBody = 117;
constexpr std::int32_t txtFinishBody = 118;
constexpr std::int32_t txtUninstall = 201;
constexpr std::int32_t txtUnWelcome = 202;
constexpr std::int32_t txtUnWelcomeBody = 203;
constexpr std::int32_t txtUnFinishTitle = 204;
constexpr std::int32_t txtUnFinishBody = 205;
constexpr std::int32_t txtUnProgressTitle = 206;
constexpr std::int32_t txtUnProgressSubtitle = 207;
constexpr std::int32_t txtUnProgressStatus = 208;
constexpr std::int32_t txtUnFolderLeft = 209;
constexpr std::int32_t txtLogCopy = 301;
constexpr std::int32_t txtLogShortcut = 302;
constexpr std::int32_t txtLogCreateUninstaller = 303;
constexpr std::int32_t txtLogRegisterUninstaller = 304;
constexpr std::int32_t txtLogExecute = 305;
constexpr std::int32_t txtLogExecuteMissing = 306;
constexpr std::int32_t txtLogOverwriteFailed = 307;
constexpr std::int32_t txtLogSkipNewer = 308;
constexpr std::int32_t txtLogOverrideSettings = 309;
constexpr std::int32_t txtLogDone = 310;
constexpr std::int32_t txtLogDelete = 401;
constexpr std::int32_t txtLogDeleteFailed = 402;
constexpr std::int32_t txtLogRemoveFolder = 403;
constexpr std::int32_t txtLogUnregister = 404;
constexpr std::int32_t txtLogUnDone = 405;

// One built-in default text. "|" in Text marks a line break; a Markup text is shown in a mark-up
// label, where the break becomes "<br>" instead of CR LF.
struct TDefString {
  std::int32_t Id;
  bool Markup;
  const char *Text;
};

// The default texts in ascending order of id.
constexpr std::int32_t kDefStringCount = 66;
extern const TDefString kDefStrings[kDefStringCount];

} // namespace eapack
