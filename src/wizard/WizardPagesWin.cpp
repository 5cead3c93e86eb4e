/*
 * Builds each wizard page's controls from the layout table, with LayoutBounds scaling each
 * rectangle, and fills their captions through ApplyTexts with the translated text of each id.
 * Every page but the start page derives from THeaderPage, whose constructor makes the page panel
 * and its header first, so a derived page's own controls can be created on Panel afterwards. Each
 * derived ApplyTexts calls the base first for the title and subtitle, then sets its own captions.
 * The start page and the folder page each keep a private vector that runs parallel to their list
 * control, so that an item index maps back to the string the caller gave.
 */
#include "wizard/WizardPagesWin.h"

#include <algorithm>

#include "package/JpegPicture.h"
#include "platform/Unicode.h"
#include "texts/DefStrings.h"
#include "ui/Theme.h"
#include "wizard/WizardLayout.h"
#include "wizard/WizardTexts.h"

namespace eapack {

namespace {

// The banner strip's background, seen wherever the fitted picture leaves the strip uncovered.
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The page panels and the button bar use the face colour; the white parts lie on top of them.
COLORREF PageColour() { return Palette().Face; }
// The welcome and finish panels and the headers: white, or the theme's window colour.
COLORREF PanelColour() { return Palette().Window; }

// In a dark theme both the normal and the hot link colour are the palette's link colour, so links
// keep one colour under the mouse. The text colour follows the theme's text in a dark theme, else
// the system window-text colour.
TLinkLabelStyle WelcomeBodyStyle() {
  TLinkLabelStyle style;
  style.Color = PanelColour();
  if (Palette().Dark) {
    style.LinkColor = Palette().Link;
    style.LinkColorHot = Palette().Link;
  }
  // The face name is copied unit by unit into UTF-16, which keeps it because wchar_t and char16_t
  // are both 16 bits on Windows.
  const std::wstring face = WindowFontFace();
  style.Font = TLabelFont{std::u16string(face.begin(), face.end()), -Scaled(kWindowFontHeight), 0,
                          Palette().Dark ? Palette().Text : clWindowText};
  return style;
}

// A caption decorated around its text (the arrows of Next and Prev, the add button's blank).
std::wstring Decorated(std::u16string (*decorate)(std::u16string_view), const std::wstring &text) {
  // Same unit-by-unit copy both ways, so the decorate functions can work on UTF-16 while the
  // controls take wide strings.
  const std::u16string decorated = decorate(std::u16string(text.begin(), text.end()));
  return {decorated.begin(), decorated.end()};
}

} // namespace

// The info and what's-new pages differ only in these ids and texts, so one class, TDocumentPage,
// builds both.
const TDocumentPageIds kInfoPageIds{
    {kIdInfoPage, kIdInfoTitle, kIdInfoSubtitle, txtInfoTitle, txtInfoSubtitle},
    kIdInfoIntro,
    kIdInfoText,
    txtClickNext};
const TDocumentPageIds kNewsPageIds{
    {kIdNewsPage, kIdNewsTitle, kIdNewsSubtitle, txtNewsTitle, txtNewsSubtitle},
    kIdNewsIntro,
    kIdNewsText,
    txtFinishIntro};

// Converts a table row to bounds in the parent's client area, scaling left, top, width and height
// one by one. LayoutOf throws for an id the table lacks, so a wrong id fails when the control is
// constructed.
TBounds LayoutBounds(int id) {
  const TLayoutPlace &place = LayoutOf(id);
  return {Scaled(place.Left), Scaled(place.Top), Scaled(place.Width), Scaled(place.Height)};
}

// --- the button bar ---

TButtonBar::TButtonBar(const TWindow &window)
    : Panel(window, kIdButtonBar, LayoutBounds(kIdButtonBar), PageColour()),
      Line(Panel, kIdButtonBarLine, LayoutBounds(kIdButtonBarLine)),
      Next(Panel, kIdNextButton, LayoutBounds(kIdNextButton), L"Next >>", true),
      Cancel(Panel, kIdCancelButton, LayoutBounds(kIdCancelButton), L"&Cancel"),
      Prev(Panel, kIdPrevButton, LayoutBounds(kIdPrevButton), L"<< Prev") {}

// Next and Prev get their arrows around the translation, e.g. "Next" becomes "Next >>". Cancel's
// text is used as given, replacing the constructor's "&Cancel", so any accelerator must come from
// the translation.
void TButtonBar::ApplyTexts(const TTextOf &text) {
  Next.SetText(Decorated(NextCaption, text(txtNext)));
  Prev.SetText(Decorated(PrevCaption, text(txtPrev)));
  Cancel.SetText(text(txtCancel));
}

// --- the start page ---

TStartPage::TStartPage(const TWindow &window, const TWizardFonts &fonts)
    : Panel(window, kIdStartPage, LayoutBounds(kIdStartPage), PanelColour()),
      Banner(Panel, kIdBanner, LayoutBounds(kIdBanner), kBlack),
      Welcome(Panel, kIdWelcomePanel, LayoutBounds(kIdWelcomePanel), PanelColour()),
      Finish(Panel, kIdFinishPanel, LayoutBounds(kIdFinishPanel), PanelColour()),
      WelcomeHeading(Welcome, kIdWelcomeHeading, LayoutBounds(kIdWelcomeHeading), L"", true),
      WelcomeBody(Welcome, kIdWelcomeBody, LayoutBounds(kIdWelcomeBody), WelcomeBodyStyle()),
      FinishHeading(Finish, kIdFinishHeading, LayoutBounds(kIdFinishHeading), L"", true),
      FinishBody(Finish, kIdFinishBody, LayoutBounds(kIdFinishBody), L"", true),
      RunTerminal(Finish, kIdRunTerminalCheck, LayoutBounds(kIdRunTerminalCheck), L""),
      TerminalChoice(Finish, kIdRunTerminalChoice, LayoutBounds(kIdRunTerminalChoice), Scaled(17)) {
  // Only the two headings get the large font; the bodies keep the default.
  WelcomeHeading.SetFont(fonts.Heading);
  FinishHeading.SetFont(fonts.Heading);
}

// Only the finish heading and the run-terminal check get shared captions here. The welcome texts
// and the finish body stay as constructed, empty.
void TStartPage::ApplyTexts(const TTextOf &text) {
  FinishHeading.SetText(text(txtFinishTitle));
  RunTerminal.SetText(text(txtRunAfter));
}

// An empty picture is skipped, leaving the strip black.
void TStartPage::ShowBanner(const TJpegPicture &banner) {
  // The whole picture, as large as the strip takes it.
  if (!banner.Empty())
    Banner.SetImage(TImage::FromJpeg(banner).FittedInto(Banner.Bounds().Width, Banner.Bounds().Height));
}

// Both panels share one rectangle (161, 8, 343 x 305), so the shown one is also brought to the
// front to keep it on top of the hidden one.
void TStartPage::ShowFinish(bool finish) {
  Finish.SetVisible(finish);
  Welcome.SetVisible(!finish);
  (finish ? Finish : Welcome).BringToFront();
}

// The combo is cleared first, so a second call replaces the list instead of appending to it. With
// no folders the check is cleared and both controls are hidden. Otherwise the check is ticked and
// item 0 selected, which makes ChosenTerminal return the first folder.
void TStartPage::OfferTerminals(std::vector<std::wstring> folders) {
  Terminals_ = std::move(folders);
  TerminalChoice.Clear();
  for (const std::wstring &folder : Terminals_)
    TerminalChoice.Add(folder);
  if (Terminals_.empty()) {
    RunTerminal.SetChecked(false);
    HideTerminalChoice();
    return;
  }
  RunTerminal.SetChecked(true);
  TerminalChoice.SetItemIndex(0);
}

void TStartPage::HideTerminalChoice() {
  RunTerminal.SetVisible(false);
  TerminalChoice.SetVisible(false);
}

// An empty string means no terminal: unticked, nothing selected (index -1) or an index past
// Terminals_. For example, with two folders and item 1 selected, it returns the second folder.
std::wstring TStartPage::ChosenTerminal() const {
  const int chosen = TerminalChoice.ItemIndex();
  if (!RunTerminal.Checked() || chosen < 0 || static_cast<std::size_t>(chosen) >= Terminals_.size())
    return {};
  return Terminals_[static_cast<std::size_t>(chosen)];
}

// --- pages with a header ---

TPageHeader::TPageHeader(const TWindow &page, int pageId, int titleId, int subtitleId,
                         const TWizardFonts &fonts)
    : Strip(page, HeaderId(pageId), LayoutBounds(HeaderId(pageId)), PanelColour()),
      Title(Strip, titleId, LayoutBounds(titleId)), Subtitle(Strip, subtitleId, LayoutBounds(subtitleId)),
      Picture(Strip, HeaderPictureId(pageId), LayoutBounds(HeaderPictureId(pageId)), PanelColour()),
      Line(page, HeaderLineId(pageId), LayoutBounds(HeaderLineId(pageId))) {
  // Line is a child of the page, not of the strip: the table puts it at top 66, just below the
  // 66-pixel white strip.
  Title.SetFont(fonts.Title);
  ShowPicture();
}

void TPageHeader::ShowPicture() { Picture.SetImage(TImage::AtScale(kHeaderPictureId, kHeaderPicture2xId)); }

void TPageHeader::SetTexts(const std::wstring &title, const std::wstring &subtitle) {
  Title.SetText(title);
  Subtitle.SetText(subtitle);
}

// Panel is declared before Header, so it exists when the header is built on it; swapping the two
// members would hand the header an unmade parent. Ids_ is kept so that ApplyTexts can look up both
// texts later.
THeaderPage::THeaderPage(const TWindow &window, const THeaderIds &ids, const TWizardFonts &fonts)
    : Panel(window, ids.Page, LayoutBounds(ids.Page), PageColour()),
      Header(Panel, ids.Page, ids.Title, ids.Subtitle, fonts), Ids_(ids) {}

void THeaderPage::ApplyTexts(const TTextOf &text) {
  Header.SetTexts(text(Ids_.TitleText), text(Ids_.SubtitleText));
}

// The base constructor has already made Panel, so Intro and Document can be placed on it.
TDocumentPage::TDocumentPage(const TWindow &window, const TDocumentPageIds &ids, const TWizardFonts &fonts)
    : THeaderPage(window, ids.Header, fonts), Intro(Panel, ids.Intro, LayoutBounds(ids.Intro)),
      Document(Panel, ids.Document, LayoutBounds(ids.Document)), IntroText_(ids.IntroText) {}

// The document itself is not a translated caption and is not set here.
void TDocumentPage::ApplyTexts(const TTextOf &text) {
  THeaderPage::ApplyTexts(text);
  Intro.SetText(text(IntroText_));
}

TLicensePage::TLicensePage(const TWindow &window, const TWizardFonts &fonts)
    : THeaderPage(window,
                  {kIdLicensePage, kIdLicenseTitle, kIdLicenseSubtitle, txtLicenseTitle, txtLicenseSubtitle},
                  fonts),
      Intro(Panel, kIdLicenseIntro, LayoutBounds(kIdLicenseIntro), L"", true),
      Document(Panel, kIdLicenseText, LayoutBounds(kIdLicenseText)),
      Accept(Panel, kIdAcceptRadio, LayoutBounds(kIdAcceptRadio), L""),
      Decline(Panel, kIdDeclineRadio, LayoutBounds(kIdDeclineRadio), L"") {
  // Decline starts checked, so Accepted() is false until the user picks Accept.
  Decline.SetChecked(true);
}

void TLicensePage::ApplyTexts(const TTextOf &text) {
  THeaderPage::ApplyTexts(text);
  Intro.SetText(text(txtLicenseIntro));
  Accept.SetText(text(txtAccept));
  Decline.SetText(text(txtDecline));
}

TFolderPage::TFolderPage(const TWindow &window, const TWizardFonts &fonts)
    : THeaderPage(window, {kIdFolderPage, kIdFolderTitle, kIdFolderSubtitle, txtDestTitle, txtDestSubtitle},
                  fonts),
      Intro(Panel, kIdFolderIntro, LayoutBounds(kIdFolderIntro), L"", true),
      List(Panel, kIdTerminalList, LayoutBounds(kIdTerminalList), 17),
      Add(Panel, kIdAddTerminalButton, LayoutBounds(kIdAddTerminalButton), L"",
          TImage::AtScale(kAddFolderPictureId, kAddFolderPicture2xId)) {}

void TFolderPage::ApplyTexts(const TTextOf &text) {
  THeaderPage::ApplyTexts(text);
  Intro.SetText(text(txtFolderIntro));
  // The caption gets a leading blank, e.g. "Add folder" becomes " Add folder".
  Add.SetText(Decorated(AddFolderCaption, text(txtAddFolder)));
}

// Replaces every row: List and Folders_ are cleared together, and each folder is kept as UTF-8
// while the list shows it widened.
void TFolderPage::SetFolders(const std::vector<std::string> &folders) {
  List.Clear();
  Folders_.clear();
  for (const std::string &folder : folders)
    AddFolder(folder, Utf8ToWide(folder));
}

// The folder and its row are added together, so row i of List stands for Folders_[i]. Adding to
// only one of them would shift the result of TickedFolders.
void TFolderPage::AddFolder(const std::string &folder, const std::wstring &shown) {
  Folders_.push_back(folder);
  List.Add(shown, true);
}

// Walks the rows by index and keeps the folder of each ticked row: rows A, B, C with B unticked
// give {A, C}.
std::vector<std::string> TFolderPage::TickedFolders() const {
  std::vector<std::string> ticked;
  for (std::size_t i = 0; i < Folders_.size(); ++i)
    if (List.Checked(i))
      ticked.push_back(Folders_[i]);
  return ticked;
}

TReadyPage::TReadyPage(const TWindow &window, const TWizardFonts &fonts)
    : THeaderPage(window, {kIdReadyPage, kIdReadyTitle, kIdReadySubtitle, txtReadyTitle, txtReadySubtitle},
                  fonts),
      Intro(Panel, kIdReadyIntro, LayoutBounds(kIdReadyIntro), L"", true),
      Summary(Panel, kIdReadySummary, LayoutBounds(kIdReadySummary), true) {}

void TReadyPage::ApplyTexts(const TTextOf &text) {
  THeaderPage::ApplyTexts(text);
  Intro.SetText(text(txtReadyIntro));
}

TProgressPage::TProgressPage(const TWindow &window, const TWizardFonts &fonts)
    : THeaderPage(
          window,
          {kIdProgressPage, kIdProgressTitle, kIdProgressSubtitle, txtProgressTitle, txtProgressSubtitle},
          fonts),
      Status(Panel, kIdProgressStatus, LayoutBounds(kIdProgressStatus)),
      Bar(Panel, kIdProgressBar, LayoutBounds(kIdProgressBar)),
      Log(Panel, kIdProgressLog, LayoutBounds(kIdProgressLog)) {}

void TProgressPage::ApplyTexts(const TTextOf &text) {
  THeaderPage::ApplyTexts(text);
  Status.SetText(text(txtProgressStatus));
}

// Each report appends one log line and moves the bar. The percent is clamped, so -5 shows 0 and
// 130 shows 100.
void TProgressPage::Report(const std::string &utf8Line, std::int32_t percent) {
  Log.AppendLine(Utf8ToWide(utf8Line));
  Bar.SetPosition(std::clamp(percent, 0, 100));
}

} // namespace eapack
