#pragma once
// The folder placeholders with which a target path of the package begins ("{app}\x.txt",
// "{metatrader}\experts\x.ex4"). The engine expands them; the authoring tool checks targets
// against them.
#include <array>

namespace eapack {

inline constexpr const char *kPhApp = "{app}";
inline constexpr const char *kPhBootDir = "{bootdir}";
inline constexpr const char *kPhWinDir = "{windir}";
inline constexpr const char *kPhWinSysDir = "{winsysdir}";
inline constexpr const char *kPhMyDocuments = "{mydocuments}";
inline constexpr const char *kPhDesktop = "{desktop}";
inline constexpr const char *kPhTemp = "{temp}";
inline constexpr const char *kPhVirtualStore = "{virtualstore}";
inline constexpr const char *kPhVirtualStoreApp = "{virtualstoreapp}";
inline constexpr const char *kPhMetaTrader = "{metatrader}";
inline constexpr const char *kPhVsMetaTrader = "{vsmetatrader}";
// The terminal's data folder, where terminals run with limited rights read MQL4 from.
inline constexpr const char *kPhMt4Data = "{mt4data}";

// Every placeholder, in lower case.
inline constexpr std::array<const char *, 12> kPlaceholderNames = {
    kPhApp,  kPhBootDir,      kPhWinDir,          kPhWinSysDir,  kPhMyDocuments,  kPhDesktop,
    kPhTemp, kPhVirtualStore, kPhVirtualStoreApp, kPhMetaTrader, kPhVsMetaTrader, kPhMt4Data,
};

} // namespace eapack
