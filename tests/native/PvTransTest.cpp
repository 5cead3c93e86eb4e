/*
 * Checks TPvTrans, the table of translations that override default English texts by id. GetRawText
 * takes the first item with a matching id, or else the default text. It turns each | into CR LF,
 * or into <br> for the two welcome bodies and for items flagged as Markup. GetText decodes the
 * result from UTF-8 to UTF-16, putting U+FFFD in place of invalid bytes. GetTextFmt and
 * GetTextFmt2 insert their arguments for %1 and %2 after the conversion.
 */
#include <gtest/gtest.h>

#include "core/Exceptions.h"
#include "texts/DefStrings.h"
#include "texts/PvTrans.h"

namespace eapack {
namespace {

// Adds one item per pair, in the given order, which is the order in which a lookup meets them.
TPvTrans WithTranslations(std::initializer_list<std::pair<std::int32_t, std::string>> items) {
  TPvTrans trans;
  for (const auto &[id, text] : items) {
    TPvTransItem &item = trans.Add();
    item.Id = id;
    item.Text = text;
  }
  return trans;
}

TEST(PvTrans, DefaultsConvertLineBreaksByMarkup) {
  TPvTrans trans;
  // Defaults that are not mark-up come back with CR LF line breaks.
  EXPECT_EQ(trans.GetText(txtNext), u"Next");
  EXPECT_EQ(trans.GetText(txtTerminalRunning),
            u"The wizard detect a MetaTrader program currently running.\r\nPlease close the program and then "
            u"click OK to continue.");
  EXPECT_EQ(
      trans.GetRawText(txtUnFinishBody),
      "The wizard has finished uninstalling %1 from your computer. You can re-install the program anytime "
      "using the installer we provided.\r\n\r\nClick Finish to continue.");
  // The welcome bodies are mark-up: no "|" in them to convert, and none becomes CR LF.
  const std::u16string body = trans.GetText(txtWelcomeBody);
  EXPECT_NE(body.find(u"installation.<br><br>Click Next"), std::u16string::npos);
  EXPECT_EQ(body.find(u'\r'), std::u16string::npos);
  EXPECT_EQ(trans.GetText(txtLogCreateUninstaller), u"Creating unistaller ...");
  EXPECT_EQ(trans.GetText(txtUnFolderLeft), u"Unable to uninstall. Please delete folder \"%1\" manually.");
}

TEST(PvTrans, TranslationsOfTheWelcomeBodiesBreakWithBrAndAllOthersWithCrLf) {
  const TPvTrans trans = WithTranslations({{txtWelcomeBody, "a|b"},
                                           {txtUnWelcomeBody, "c||d"},
                                           {txtNext, "e|f"},
                                           {txtLogCopy, "g|%1"},
                                           {999, "h|i"}});
  EXPECT_EQ(trans.GetRawText(txtWelcomeBody), "a<br>b");
  EXPECT_EQ(trans.GetRawText(txtUnWelcomeBody), "c<br><br>d");
  EXPECT_EQ(trans.GetRawText(txtNext), "e\r\nf");
  EXPECT_EQ(trans.GetTextFmt(txtLogCopy, "x|y"), u"g\r\nx|y"); // arguments are inserted after conversion
  // An id with no default is still converted like any other text that is not a welcome body.
  EXPECT_EQ(trans.GetText(999), u"h\r\ni");

  TPvTrans flagged;
  TPvTransItem &item = flagged.Add();
  item.Id = txtNext;
  item.Text = "a|b";
  // The Markup flag gives any id the <br> conversion.
  item.Markup = true;
  EXPECT_EQ(flagged.GetRawText(txtNext), "a<br>b");
}

TEST(PvTrans, FirstTranslationWinsAndAnEmptyOneStillWins) {
  const TPvTrans trans = WithTranslations({{txtPrev, "Zurueck"}, {txtPrev, "Back"}, {txtNext, ""}});
  // Lookup stops at the first matching item, so the later Back is never used.
  EXPECT_EQ(trans.GetText(txtPrev), u"Zurueck");
  EXPECT_EQ(trans.GetText(txtNext), u""); // the Next button then shows only " >>"
  EXPECT_EQ(trans.GetText(txtCancel), u"&Cancel");
  ASSERT_NE(trans.Find(txtPrev), nullptr);
  // Find returns the stored item itself, which is the first one added.
  EXPECT_EQ(trans.Find(txtPrev), &trans.Items(0));
  EXPECT_EQ(trans.Find(txtCancel), nullptr);
}

TEST(PvTrans, ItemWithoutIdMatchesNothing) {
  TPvTrans trans;
  trans.Add().Text = "orphan";
  // An item whose Id was never set is found under none of 0, -1 or a real id.
  for (std::int32_t id : {0, -1, txtNext})
    EXPECT_EQ(trans.Find(id), nullptr) << id;
  EXPECT_EQ(trans.GetText(txtNext), u"Next");
  // Id 0 has no default either, so it gives an empty text.
  EXPECT_EQ(trans.GetText(0), u"");
}

TEST(PvTrans, FormatsReplaceEveryPlaceholder) {
  TPvTrans trans;
  EXPECT_EQ(trans.GetTextFmt(txtFinishBody, "Alpha"),
            u"The wizard has finished installing Alpha to your computer. You can now launch the MetaTrader "
            u"application to see Alpha in action.");
  EXPECT_EQ(trans.GetTextFmt(txtNext, "Alpha"), u"Next");
  // An id with neither a translation nor a default gives an empty text, even when arguments are
  // passed.
  EXPECT_EQ(trans.GetTextFmt(12345, "Alpha"), u"");
  EXPECT_EQ(trans.GetTextFmt2(12345, "a", "b"), u"");
  EXPECT_EQ(trans.GetTextFmt2(txtLogSkipNewer, "a.ex4", "C:\\mt4\\a.ex4"),
            u"Skipping a.ex4, found newer version at C:\\mt4\\a.ex4 ...");
  // "%2" brought in by argument 1 is replaced as well; "%1" brought in by argument 1 is not searched again.
  EXPECT_EQ(trans.GetTextFmt2(txtLogSkipNewer, "x%2", "y"), u"Skipping xy, found newer version at y ...");
  EXPECT_EQ(trans.GetTextFmt(txtLogCopy, "%1%1"), u"Copying file %1%1 ...");
}

TEST(PvTrans, DecodesUtf8AndReplacesInvalidBytes) {
  // The Zur\xFC and ck literal is split so the hex escape does not take the c as another digit; a
  // lone 0xFC is not valid UTF-8.
  const TPvTrans trans = WithTranslations({{txtNext, "Weiter \xC3\xA4"},
                                           {txtPrev, "Zur\xFC"
                                                     "ck"}});
  EXPECT_EQ(trans.GetText(txtNext), u"Weiter \u00E4");
  EXPECT_EQ(trans.GetText(txtPrev), u"Zur\uFFFDck");
  // Arguments are decoded together with the text.
  EXPECT_EQ(trans.GetTextFmt(txtLogCopy, "\xE2\x82\xAC\x80"), u"Copying file \u20AC\uFFFD ...");
}

TEST(PvTrans, DefaultIndexAndItems) {
  // DefaultIndex gives the position of an id in the default table, or -1 for ids not in it; the
  // last id maps to kDefStringCount - 1.
  EXPECT_EQ(TPvTrans::DefaultIndex(txtNext), 0);
  EXPECT_EQ(TPvTrans::DefaultIndex(txtCancel), 2);
  EXPECT_EQ(TPvTrans::DefaultIndex(txtLogUnDone), kDefStringCount - 1);
  for (std::int32_t id : {0, 4, 34, 103, 110, 406, -1, INT32_MIN, INT32_MAX})
    EXPECT_EQ(TPvTrans::DefaultIndex(id), -1) << id;

  TPvTrans trans = WithTranslations({{1, "a"}, {2, "b"}});
  EXPECT_EQ(trans.Count(), 2);
  EXPECT_EQ(trans.Items(1).Text, "b");
  // Items throws Exception for any index outside 0 to Count() - 1.
  EXPECT_THROW(trans.Items(2), Exception);
  EXPECT_THROW(trans.Items(-1), Exception);
  trans.Clear();
  EXPECT_EQ(trans.Count(), 0);
  // After Clear, id 1 falls back to its default text.
  EXPECT_EQ(trans.GetText(1), u"Next");
}

} // namespace
} // namespace eapack
