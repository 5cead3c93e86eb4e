#pragma once
// The languages of an installer's translations. A language is a Windows language id: the primary
// language in its low 10 bits and, for a regional variant, the sublanguage above them ("ru" is
// 0x0019, "zh-CN" 0x0804). 0 is the default language, the one of the texts given without one.
#include <cstdint>
#include <optional>
#include <string>

namespace eapack {

class TPvTrans;

// The language of a code: an ISO 639-1 code ("de", "ru", "zh"), optionally with a region ("zh-CN",
// "pt-BR"), in any letter case; nothing for a code this program does not know.
std::optional<std::uint16_t> LanguageOfCode(const std::string &code);

// The code of a language as LanguageOfCode reads it ("ru", "zh-CN"); the id in hexadecimal
// ("0x0c1a") for one without a code here.
std::string CodeOfLanguage(std::uint16_t language);

// The language to show of those the translations carry: `forced` when they carry it (or its
// primary language), else the user's interface language `user` (exactly, else by its primary
// language), else 0, the default.
std::uint16_t ChooseLanguage(const TPvTrans &translations, std::uint16_t user,
                             std::optional<std::uint16_t> forced = std::nullopt);

// Keeps the translations of `language` and, after them, those of the default language, so that a
// text the language lacks falls back to the default's translation; drops the others and sets every
// kept item's language to 0: what is left is one language, as an installation records it.
void KeepLanguage(TPvTrans &translations, std::uint16_t language);

} // namespace eapack
