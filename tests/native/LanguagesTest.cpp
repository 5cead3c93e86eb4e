/*
 * Checks the mapping between language codes and Windows language ids, the choice of a translation
 * language at run time, and how a manifest's translations reach a written installer. The second
 * test fills one translation table, asks which language each user or forced setting picks, then
 * keeps one language and checks the lookups after it. The third loads a manifest with two extra
 * languages, writes and rereads an installer, and checks that a bad code is reported with its file
 * and line.
 */
#include <gtest/gtest.h>

#include "EapackFixture.h"
#include "Manifest.h"
#include "core/Streams.h"
#include "package/PackageWriter.h"
#include "package/PvClasses.h"
#include "package/StubImage.h"
#include "texts/Languages.h"
#include "texts/PvTrans.h"

namespace eapack::test {
namespace {

TEST(Languages, CodesAndTheirWindowsIds) {
  // Codes match regardless of case, and "_" is taken like "-", so "RU" and "zh_tw" resolve; a
  // trailing dash, an empty code and an unknown one give no id.
  const std::pair<const char *, std::optional<std::uint16_t>> codes[] = {
      {"de", 0x07},      {"RU", 0x19},         {"zh-CN", 0x0804},  {"zh_tw", 0x0404},
      {"pt-BR", 0x0416}, {"xx", std::nullopt}, {"", std::nullopt}, {"de-", std::nullopt},
  };
  for (const auto &[code, language] : codes)
    EXPECT_EQ(LanguageOfCode(code), language) << code;
  EXPECT_EQ(CodeOfLanguage(0x19), "ru");
  EXPECT_EQ(CodeOfLanguage(0x0804), "zh-CN");
  // An id with no known code comes back as "0x" and four hex digits instead of failing.
  EXPECT_EQ(CodeOfLanguage(0x0c1a), "0x0c1a");
}

// Translations of text 1 in the default language, German, Russian and Chinese (China).
void Fill(TPvTrans &translations) {
  for (const auto &[language, text] : std::initializer_list<std::pair<std::uint16_t, const char *>>{
           {0, "Next"},
           {0x07, "Weiter"},
           {0x19, "\xD0\x94\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xB5"},
           {0x0804, "\xE4\xB8\x8B"}}) {
    TPvTransItem &item = translations.Add();
    item.Id = 1;
    item.Text = text;
    item.Language = language;
  }
  // Left at its default language, which is why KeepLanguage(defaults, 0) below keeps it next to
  // text 1.
  TPvTransItem &only = translations.Add(); // a text only the default language translates
  only.Id = 2;
  only.Text = "Back";
}

TEST(Languages, TheForcedThenTheUsersLanguageExactlyOrByItsPrimaryLanguageElseTheDefault) {
  TPvTrans translations;
  Fill(translations);
  const struct {
    std::uint16_t User;
    std::optional<std::uint16_t> Forced;
    std::uint16_t Chosen;
  } cases[] = {
      {0x0407, std::nullopt, 0x07},   // German (Germany): German by its primary language
      {0x0419, std::nullopt, 0x19},   // Russian (Russia)
      {0x0804, std::nullopt, 0x0804}, // Chinese (China): exactly
      {0x0404, std::nullopt, 0x0804}, // Chinese (Taiwan): another Chinese rather than none
      {0x040C, std::nullopt, 0},      // French: the default
      {0x0409, 0x19, 0x19},           // /LANG=ru on an English Windows
      {0x0419, 0x040C, 0},            // /LANG=fr, which it lacks: the default, not the user's
  };
  // With no exact match the user's id is narrowed to its primary language, its low ten bits:
  // 0x0407 & 0x3FF is 0x07, which the table has; 0x0404 gives 0x04, which it lacks, yet 0x0804
  // shares that primary language and wins over the default.
  for (const auto &c : cases)
    EXPECT_EQ(ChooseLanguage(translations, c.User, c.Forced), c.Chosen) << std::hex << c.User;

  // Keeping Russian relabels every remaining item as language 0, as the loop below checks, so
  // later lookups need no language.
  KeepLanguage(translations, 0x19);
  EXPECT_EQ(translations.GetText(1), u"\u0414\u0430\u043B\u0435\u0435");
  EXPECT_EQ(translations.GetText(2), u"Back") << "a text the language lacks falls back to the default's";
  ASSERT_EQ(translations.Count(), 3);
  for (std::int32_t i = 0; i < translations.Count(); ++i)
    EXPECT_EQ(translations.Items(i).Language, 0);

  // A fresh table, because KeepLanguage changed the first one in place.
  TPvTrans defaults;
  Fill(defaults);
  KeepLanguage(defaults, 0);
  EXPECT_EQ(defaults.Count(), 2);
  EXPECT_EQ(defaults.GetText(1), u"Next");
}

TEST(Languages, TheManifestGivesThemAndThePackageKeepsThem) {
  TScratch dir;
  WriteFile(dir.Path() / "ru.txt", std::string("1=\xD0\x94\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xB5\n"));
  WriteFile(dir.Path() / "m.toml", std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n"
                                               "[translations.texts]\n1 = \"Next\"\n"
                                               "[languages.ru]\nfile = \"ru.txt\"\n"
                                               "[languages.zh-CN.texts]\n1 = \"\xE4\xB8\x8B\"\n"));
  const TManifest m = LoadManifest(dir / "m.toml");
  // Entries come in manifest order: the default texts, then ru, then zh-CN.
  ASSERT_EQ(m.Translations.size(), 3u);
  EXPECT_EQ(m.Translations[1].Language, 0x19);
  EXPECT_EQ(m.Translations[2].Language, 0x0804);

  TPackageWriter w;
  w.ProductName = "A";
  for (const TManifestTranslation &t : m.Translations)
    w.Translations.push_back({t.Id, t.Text, t.Language});
  Bytes stub = MakePeImage();
  PrepareStubImage(stub);
  TMemoryStream out;
  w.WriteInstaller(stub, out);
  TPvInstall install;
  // Rewound so the load starts at the stub's first byte instead of the stream's current position.
  out.Seek(0, TSeekOrigin::Beginning);
  install.LoadFromStream(out);
  ASSERT_EQ(install.Translations.Count(), 3);
  EXPECT_EQ(install.Translations.Items(0).Language, 0);
  EXPECT_EQ(install.Translations.Items(2).Language, 0x0804);

  WriteFile(dir.Path() / "bad.toml", std::string("[product]\nname = \"A\"\nversion = \"1.0\"\n"
                                                 "[languages.klingon]\nfile = \"ru.txt\"\n"));
  try {
    LoadManifest(dir / "bad.toml");
    ADD_FAILURE() << "an unknown language code was taken";
  } catch (const EManifestError &e) {
    EXPECT_NE(FormatProblem(e.Problems().at(0)).find("bad.toml:4: the language code \"klingon\""),
              std::string::npos)
        << FormatProblem(e.Problems().at(0));
  }
}

} // namespace
} // namespace eapack::test
