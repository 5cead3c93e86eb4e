#pragma once
// The wizard's pages as objects: each makes its controls from the layout table and holds what the
// form needs of them. The form decides what is shown; a page only shows and reads its controls.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Pictures.h"
#include "ui/RichViewer.h"
#include "ui/UniLinkLabelWin.h"
#include "ui/Window.h"
#include "wizard/WizardIds.h"

namespace eapack {

class TJpegPicture;

// The place of a control of the layout table, for the ui layer.
TBounds LayoutBounds(int id);

// The user-interface text of an id, from the translations of the data loaded.
using TTextOf = std::function<std::wstring(std::int32_t id)>;

// A part of the window that carries texts: every page and the button bar.
class TWizardPart {
public:
  virtual ~TWizardPart() = default;
  // Sets the captions the installer and the uninstaller share.
  virtual void ApplyTexts(const TTextOf &text) = 0;
};

// The fonts of the wizard's texts; they outlive the controls that use them.
struct TWizardFonts {
  TFont Heading = TFont::Heading();
  TFont Title = TFont::HeaderTitle();
};

// Prev, Next and Cancel along the bottom of the window.
class TButtonBar : public TWizardPart {
public:
  explicit TButtonBar(const TWindow &window);
  void ApplyTexts(const TTextOf &text) override;

  TPanel Panel;
  TSeparator Line;
  TButton Next, Cancel, Prev;
};

// The welcome page, shown again as the finish page: the banner strip and, beside it, the welcome or
// the finish contents.
class TStartPage : public TWizardPart {
public:
  TStartPage(const TWindow &window, const TWizardFonts &fonts);
  void ApplyTexts(const TTextOf &text) override;

  void ShowBanner(const TJpegPicture &banner);
  // Brings the finish contents to the front, or the welcome contents.
  void ShowFinish(bool finish);
  // The terminals that can be started when the wizard closes, the first chosen; none hides the choice.
  void OfferTerminals(std::vector<std::wstring> folders);
  void HideTerminalChoice();
  // The terminal folder ticked to be started at the end, or nothing.
  std::wstring ChosenTerminal() const;

  TPanel Panel;
  TPicture Banner;
  TPanel Welcome, Finish;
  TLabel WelcomeHeading;
  TUniLinkLabel WelcomeBody;
  TLabel FinishHeading, FinishBody;
  TCheckBox RunTerminal;
  TComboList TerminalChoice;

private:
  std::vector<std::wstring> Terminals_; // one per item of TerminalChoice, in its order
};

// The white strip at the top of every other page: title, subtitle and picture over an etched line.
class TPageHeader {
public:
  TPageHeader(const TWindow &page, int pageId, int titleId, int subtitleId, const TWizardFonts &fonts);
  void SetTexts(const std::wstring &title, const std::wstring &subtitle);
  // The picture at the interface's scale.
  void ShowPicture();

  TPanel Strip;
  TLabel Title, Subtitle;
  TPicture Picture;
  TSeparator Line;
};

// The ids of a page with a header: its panel, title and subtitle, and the texts of these two.
struct THeaderIds {
  int Page, Title, Subtitle;
  std::int32_t TitleText, SubtitleText;
};

// What the pages with a header share: the panel that is shown and hidden, and the header.
class THeaderPage : public TWizardPart {
public:
  TPanel Panel;
  TPageHeader Header;

  void ApplyTexts(const TTextOf &text) override;

protected:
  THeaderPage(const TWindow &window, const THeaderIds &ids, const TWizardFonts &fonts);

private:
  THeaderIds Ids_;
};

// The ids of a page that shows a document: those of its header, its introduction and the document,
// and the introduction's text.
struct TDocumentPageIds {
  THeaderIds Header;
  int Intro, Document;
  std::int32_t IntroText;
};
extern const TDocumentPageIds kInfoPageIds;
extern const TDocumentPageIds kNewsPageIds;

// The information and what's-new pages: an introduction over a document.
class TDocumentPage : public THeaderPage {
public:
  TDocumentPage(const TWindow &window, const TDocumentPageIds &ids, const TWizardFonts &fonts);
  void ApplyTexts(const TTextOf &text) override;

  TLabel Intro;
  TRichViewer Document;

private:
  std::int32_t IntroText_;
};

// The licence: an introduction, the document, and accepting or declining it.
class TLicensePage : public THeaderPage {
public:
  TLicensePage(const TWindow &window, const TWizardFonts &fonts);
  void ApplyTexts(const TTextOf &text) override;
  bool Accepted() const { return Accept.Checked(); }

  TLabel Intro;
  TRichViewer Document;
  TRadioButton Accept, Decline;
};

// The terminal folders to install into: each row ticked or not, with the folder it stands for.
class TFolderPage : public THeaderPage {
public:
  TFolderPage(const TWindow &window, const TWizardFonts &fonts);
  void ApplyTexts(const TTextOf &text) override;

  // The folders as the engine takes them (UTF-8) and as the list shows them.
  void SetFolders(const std::vector<std::string> &folders);
  void AddFolder(const std::string &folder, const std::wstring &shown);
  std::vector<std::string> TickedFolders() const;

  TLabel Intro;
  TCheckList List;
  TFlatButton Add;

private:
  std::vector<std::string> Folders_; // one per row of List, in its order
};

// What will be done, before it is done.
class TReadyPage : public THeaderPage {
public:
  TReadyPage(const TWindow &window, const TWizardFonts &fonts);
  void ApplyTexts(const TTextOf &text) override;

  TLabel Intro;
  TMemo Summary;
};

// The run: a status line, the bar, and every line the run reports.
class TProgressPage : public THeaderPage {
public:
  TProgressPage(const TWindow &window, const TWizardFonts &fonts);
  void ApplyTexts(const TTextOf &text) override;
  void Report(const std::string &utf8Line, std::int32_t percent);

  TLabel Status;
  TProgressBar Bar;
  TMemo Log;
};

} // namespace eapack
