/*
 * Maps between language codes and Windows language ids, picks which carried language an installer
 * shows, and narrows a translation set to one language. LanguageOfCode and CodeOfLanguage both
 * scan kLanguages from the top, so the first entry with a code or an id wins: 0x14 turns back into
 * "nb", never "no". ChooseLanguage passes its choice to Match, which asks Carries about the
 * TPvTrans items in three passes: the exact id, the primary language alone, then any regional
 * variant of that primary. KeepLanguage rebuilds the TPvTrans in place, so references taken
 * earlier from Items or Add no longer point into it.
 */
#include "texts/Languages.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Ascii.h"
#include "texts/PvTrans.h"

namespace eapack {

namespace {

// Code is lower case with a hyphen before the region, the form LanguageOfCode normalises its input
// to before comparing.
struct TLanguageCode {
  const char *Code;
  std::uint16_t Language;
};

// Primary languages, then the regional variants vendors ask for.
constexpr TLanguageCode kLanguages[] = {
    {"ar", 0x01},      {"bg", 0x02},      {"ca", 0x03},      {"zh", 0x04},      {"cs", 0x05},
    {"da", 0x06},      {"de", 0x07},      {"el", 0x08},      {"en", 0x09},      {"es", 0x0A},
    {"fi", 0x0B},      {"fr", 0x0C},      {"he", 0x0D},      {"hu", 0x0E},      {"is", 0x0F},
    {"it", 0x10},      {"ja", 0x11},      {"ko", 0x12},      {"nl", 0x13},      {"nb", 0x14},
    {"no", 0x14},      {"pl", 0x15},      {"pt", 0x16},      {"ro", 0x18},      {"ru", 0x19},
    {"hr", 0x1A},      {"sk", 0x1B},      {"sq", 0x1C},      {"sv", 0x1D},      {"th", 0x1E},
    {"tr", 0x1F},      {"ur", 0x20},      {"id", 0x21},      {"uk", 0x22},      {"be", 0x23},
    {"sl", 0x24},      {"et", 0x25},      {"lv", 0x26},      {"lt", 0x27},      {"fa", 0x29},
    {"vi", 0x2A},      {"hy", 0x2B},      {"az", 0x2C},      {"eu", 0x2D},      {"mk", 0x2F},
    {"ka", 0x37},      {"hi", 0x39},      {"ms", 0x3E},      {"kk", 0x3F},      {"uz", 0x43},
    {"zh-tw", 0x0404}, {"zh-cn", 0x0804}, {"zh-hk", 0x0C04}, {"zh-sg", 0x1004}, {"pt-br", 0x0416},
    {"pt-pt", 0x0816}, {"en-us", 0x0409}, {"en-gb", 0x0809}, {"es-es", 0x0C0A}, {"es-mx", 0x080A},
    {"fr-fr", 0x040C}, {"fr-ca", 0x0C0C}, {"de-de", 0x0407}, {"de-at", 0x0C07}, {"de-ch", 0x0807},
};

// Keeps the low 10 bits: 0x0804 ("zh-CN") gives 0x0004 ("zh"), and a primary id such as 0x0019
// passes unchanged.
constexpr std::uint16_t Primary(std::uint16_t language) { return language & 0x3FF; }

bool Carries(const TPvTrans &translations, std::uint16_t language) {
  for (std::int32_t i = 0; i < translations.Count(); ++i)
    if (translations.Items(i).Language == language)
      return true;
  return false;
}

// The carried language that is `wanted` exactly, else one of its primary language (the primary
// language alone first); 0 when none is.
std::uint16_t Match(const TPvTrans &translations, std::uint16_t wanted) {
  // A wanted 0 means no language was asked for, and the answer is 0, the default, without
  // scanning.
  if (wanted == 0)
    return 0;
  if (Carries(translations, wanted))
    return wanted;
  if (Carries(translations, Primary(wanted)))
    return Primary(wanted);
  // Third pass: the first carried variant of the same primary in item order. Wanted 0x0C0A with
  // only 0x080A carried: neither 0x0C0A nor 0x000A is found, 0x080A & 0x3FF is 0x0A, so 0x080A is
  // returned. Default items are skipped because Primary(0) is 0.
  for (std::int32_t i = 0; i < translations.Count(); ++i) {
    const std::uint16_t language = translations.Items(i).Language;
    if (language != 0 && Primary(language) == Primary(wanted))
      return language;
  }
  return 0;
}

} // namespace

std::optional<std::uint16_t> LanguageOfCode(const std::string &code) {
  // "PT_br" becomes "pt-br" before comparing, so case and separator do not matter.
  std::string lower = AsciiLower(code);
  std::replace(lower.begin(), lower.end(), '_', '-');
  for (const TLanguageCode &entry : kLanguages)
    if (lower == entry.Code)
      return entry.Language;
  return std::nullopt;
}

std::string CodeOfLanguage(std::uint16_t language) {
  for (const TLanguageCode &entry : kLanguages)
    if (entry.Language == language) {
      std::string code = entry.Code;
      // Five characters means "xx-yy"; the table holds only lower-case ASCII there, so subtracting
      // 'a' and adding 'A' upper-cases it: "zh-cn" becomes "zh-CN".
      if (code.size() == 5) // the region in capitals, as it is usually written
        code = code.substr(0, 3) + static_cast<char>(code[3] - 'a' + 'A') +
               static_cast<char>(code[4] - 'a' + 'A');
      return code;
    }
  // Unknown ids: four lower-case hex digits, highest nibble first, so 0x0C1A gives "0x0c1a".
  static const char hex[] = "0123456789abcdef";
  std::string out = "0x";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += hex[(language >> shift) & 15];
  return out;
}

std::uint16_t ChooseLanguage(const TPvTrans &translations, std::uint16_t user,
                             std::optional<std::uint16_t> forced) {
  if (forced)
    return Match(translations, *forced);
  return Match(translations, user);
}

void KeepLanguage(TPvTrans &translations, std::uint16_t language) {
  std::vector<TPvTransItem> kept;
  // First the items of `language`, then those of 0, so that Find, which returns the first item
  // with an id, prefers the chosen language. When `language` is 0, the break after the first pass
  // keeps the default items from being taken twice.
  for (const std::uint16_t wanted : {language, std::uint16_t{0}}) {
    for (std::int32_t i = 0; i < translations.Count(); ++i) {
      const TPvTransItem &item = translations.Items(i);
      if (item.Language == wanted && (wanted == 0 || language != 0))
        kept.push_back(item);
    }
    if (language == 0)
      break;
  }
  // The items were copied into `kept`, so clearing the originals loses nothing.
  translations.Clear();
  for (TPvTransItem &item : kept) {
    item.Language = 0;
    translations.Add() = std::move(item);
  }
}

} // namespace eapack
