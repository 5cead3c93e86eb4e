/*
 * Wraps Win32 controls (static labels, a self-painted separator line, push, check and radio
 * buttons, a drop-down list, a list view with check boxes, a read-only multi-line edit and a
 * progress bar) in small classes whose methods send the matching control messages. Each
 * constructor creates its window through CreateControl or CreateOwn and then adjusts it. Colours
 * come from Palette: the Colours methods answer the parent's colour requests, and
 * TButton::DrawItem paints owner-drawn buttons in the dark palette. The list view and progress bar
 * classes must be registered before either is created, which InitCommonControlClasses does once
 * per process.
 */
#include "ui/Controls.h"

#include <commctrl.h>

#include "ui/Theme.h"

namespace eapack {

namespace {

// Window class registered by TSeparator and painted by its HandleMessage.
const wchar_t kSeparatorClass[] = L"EapackSeparator";

void InitCommonControlClasses() {
  // The initialiser of a function-local static runs only on the first call; later calls do
  // nothing.
  static const bool done = [] {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    return InitCommonControlsEx(&init) != FALSE;
  }();
  (void)done;
}

// Children that draw on their parent's background.
HBRUSH OnBackground(HDC dc, const TBackground &background) {
  // Transparent mode lets the text draw over the returned brush, which paints the rest of the
  // control in the parent's colour.
  SetBkColor(dc, background.Colour);
  SetTextColor(dc, Palette().Text);
  SetBkMode(dc, TRANSPARENT);
  return background.Brush;
}

} // namespace

// ---- TLabel, TSeparator ----

TLabel::TLabel(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text,
               bool wordWrap) {
  // Texts come from the package; a "&" in them is not a keyboard shortcut.
  CreateControl(parent, WC_STATICW, (wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) | SS_NOPREFIX, 0, id, bounds,
                text, "label");
}

HBRUSH TLabel::Colours(HDC dc, const TBackground &background) { return OnBackground(dc, background); }

// Drawn here: an etched static sizes itself as it likes, and the line must span exactly its bounds.
TSeparator::TSeparator(const TWindow &parent, int id, const TBounds &bounds) {
  RegisterOwnClass(kSeparatorClass, CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
  CreateOwn(parent.Raw(), kSeparatorClass, WS_CHILD | WS_VISIBLE, 0, id, bounds, L"", "separator line");
}

LRESULT TSeparator::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Every message other than WM_PAINT goes to default handling.
  if (message != WM_PAINT)
    return Default(message, wParam, lParam);
  PAINTSTRUCT paint{};
  if (HDC dc = BeginPaint(Raw(), &paint)) {
    RECT client{};
    GetClientRect(Raw(), &client);
    // The whole client area is filled with the face colour, then one etched line is drawn along
    // its top edge only.
    FillRect(dc, &client, PaletteBrush(Palette().Face));
    DrawEdge(dc, &client, EDGE_ETCHED, BF_TOP);
    EndPaint(Raw(), &paint);
  }
  return 0;
}

// ---- Buttons ----

bool TButtonBase::Command(int code) {
  // Only a click with a handler counts as handled; anything else returns false.
  if (code != BN_CLICKED || !OnClick_)
    return false;
  OnClick_();
  return true;
}

TButton::TButton(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text,
                 bool isDefault)
    : Default_(isDefault) {
  // Dark: drawn here (Enter still presses the default one: the window asks IsDefaultButton).
  const DWORD kind = Palette().Dark ? BS_OWNERDRAW : isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  CreateControl(parent, WC_BUTTONW, kind | WS_TABSTOP, 0, id, bounds, text, "button");
}

bool TButton::DrawItem(const DRAWITEMSTRUCT &item, const TBackground &background) {
  // Returning false in the light palette leaves the drawing to the system.
  if (!Palette().Dark)
    return false;
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pressed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  // The background is filled first so that the corners outside the rounded rectangle show the
  // parent's colour.
  FillRect(dc, &rect, background.Brush);
  const COLORREF face = pressed ? Palette().ButtonEdge : Palette().Button;
  // The pen is new on each paint and is deleted only after the old pen is selected back, since a
  // GDI object still selected into a device context should not be deleted.
  HPEN pen = CreatePen(PS_SOLID, 1, Default_ && !disabled ? Palette().Link : Palette().ButtonEdge);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, PaletteBrush(face));
  const int round = Scaled(4);
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, round, round);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);

  const std::wstring text = Text();
  // WM_GETFONT answers null for the system font; the font is selected only when there is one.
  auto font = reinterpret_cast<HFONT>(SendMessageW(Raw(), WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? Palette().GreyText : Palette().Text);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_SINGLELINE | DT_VCENTER | DT_CENTER | ((item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
  if (oldFont)
    SelectObject(dc, oldFont);
  if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
    RECT focus = rect;
    // The focus rectangle is inset by Scaled(3) on each side so that it stays inside the rounded
    // border.
    InflateRect(&focus, -Scaled(3), -Scaled(3));
    DrawFocusRect(dc, &focus);
  }
  return true;
}

// Only BST_CHECKED counts; an indeterminate state reads as unchecked.
bool TToggleButton::Checked() const { return SendMessageW(Raw(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TToggleButton::SetChecked(bool checked) {
  SendMessageW(Raw(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

HBRUSH TToggleButton::Colours(HDC dc, const TBackground &background) { return OnBackground(dc, background); }

TCheckBox::TCheckBox(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text) {
  CreateControl(parent, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP, 0, id, bounds, text, "check box");
  ApplyThemeToToggle(Raw());
}

TRadioButton::TRadioButton(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text) {
  CreateControl(parent, WC_BUTTONW, BS_AUTORADIOBUTTON | WS_TABSTOP, 0, id, bounds, text, "radio button");
  ApplyThemeToToggle(Raw());
}

// ---- TComboList ----

TComboList::TComboList(const TWindow &parent, int id, const TBounds &bounds, int itemHeight) {
  CreateControl(parent, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, id, bounds, L"",
                "drop-down list");
  // Set on the list itself: through the combo box it takes only for owner-drawn ones on some systems.
  COMBOBOXINFO info{};
  // cbSize must be set before GetComboBoxInfo; if the call fails, the list keeps its own item
  // height.
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(Raw(), &info))
    SendMessageW(info.hwndList, LB_SETITEMHEIGHT, 0, itemHeight);
}

void TComboList::Add(const std::wstring &text) {
  SendMessageW(Raw(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TComboList::Clear() { SendMessageW(Raw(), CB_RESETCONTENT, 0, 0); }

std::size_t TComboList::Count() const {
  const LRESULT count = SendMessageW(Raw(), CB_GETCOUNT, 0, 0);
  // A negative answer (CB_ERR) counts as no items.
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::wstring TComboList::Item(std::size_t index) const {
  // An index out of range gives CB_ERR, which returns an empty text.
  const LRESULT length = SendMessageW(Raw(), CB_GETLBTEXTLEN, index, 0);
  if (length < 0)
    return {};
  // One extra character for the terminating null; the text is then cut to the count actually
  // copied.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(Raw(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

// -1 (CB_ERR) when nothing is selected.
int TComboList::ItemIndex() const { return static_cast<int>(SendMessageW(Raw(), CB_GETCURSEL, 0, 0)); }

void TComboList::SetItemIndex(int index) { SendMessageW(Raw(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

// ---- TCheckList ----

TCheckList::TCheckList(const TWindow &parent, int id, const TBounds &bounds, int itemHeight) {
  InitCommonControlClasses();
  CreateControl(parent, WC_LISTVIEWW,
                LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
                WS_EX_CLIENTEDGE, id, bounds, L"", "check list");
  // The mask in wParam limits the change to these two extended styles and leaves the others as
  // they were.
  SendMessageW(Raw(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // Only a starting width: FitColumn sets the final one.
  column.cx = bounds.Width;
  SendMessageW(Raw(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  SetRowHeight(itemHeight);
  FitColumn();
  ApplyThemeToControl(Raw());
  if (Palette().Dark) {
    SendMessageW(Raw(), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(Palette().Window));
    SendMessageW(Raw(), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(Palette().Window));
    SendMessageW(Raw(), LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(Palette().Text));
  }
}

// A list view's rows are as high as its small images and some padding, which differs between systems:
// an empty image list sets the height, corrected by what a trial row measures. The list view owns the
// image list and destroys it with itself (or when given another).
void TCheckList::SetRowHeight(int height) {
  const auto setImageHeight = [this](int imageHeight) {
    if (HIMAGELIST rows = ImageList_Create(1, imageHeight > 1 ? imageHeight : 1, ILC_COLOR, 0, 1))
      if (auto old = SendMessageW(Raw(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rows)))
        ImageList_Destroy(reinterpret_cast<HIMAGELIST>(old));
  };
  setImageHeight(height);
  // The trial row is inserted and then everything is cleared, so calling this while the list has
  // items empties it.
  Add(L"");
  RECT row{};
  row.left = LVIR_BOUNDS;
  const bool measured = SendMessageW(Raw(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  Clear();
  // Asked for 20 and measured 24 (4 of padding): the image height becomes 2 × 20 − 24 = 16, so a
  // row is 16 + 4 = 20, on the assumption that the padding stays the same.
  if (measured && row.bottom - row.top != height)
    setImageHeight(2 * height - (row.bottom - row.top));
}

std::size_t TCheckList::Add(const std::wstring &text, bool checked) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // New items go at the end; the index the list view returns is passed on.
  item.iItem = static_cast<int>(Count());
  item.pszText = const_cast<wchar_t *>(text.c_str());
  const auto index =
      static_cast<std::size_t>(SendMessageW(Raw(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  SetChecked(index, checked);
  FitColumn();
  return index;
}

void TCheckList::Clear() {
  SendMessageW(Raw(), LVM_DELETEALLITEMS, 0, 0);
  FitColumn();
}

std::size_t TCheckList::Count() const {
  const LRESULT count = SendMessageW(Raw(), LVM_GETITEMCOUNT, 0, 0);
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::wstring TCheckList::Item(std::size_t index) const {
  // The list view tells how many characters it copied, not how many there are: grow until it fits.
  for (std::size_t size = 260;; size *= 2) {
    std::wstring text(size, L'\0');
    LVITEMW item{};
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(size);
    const auto copied = static_cast<std::size_t>(
        SendMessageW(Raw(), LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item)));
    if (copied + 1 < size) {
      text.resize(copied);
      return text;
    }
  }
}

bool TCheckList::Checked(std::size_t index) const {
  const auto state = static_cast<UINT>(SendMessageW(Raw(), LVM_GETITEMSTATE, index, LVIS_STATEIMAGEMASK));
  // LVIS_STATEIMAGEMASK holds the state image index, which INDEXTOSTATEIMAGEMASK shifts into
  // place.
  return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2); // image 1 unticked, 2 ticked
}

void TCheckList::SetChecked(std::size_t index, bool checked) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  SendMessageW(Raw(), LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

// The one column spans the list, or more when an item is wider (a horizontal scroll bar then shows it
// whole instead of cutting it short).
void TCheckList::FitColumn() {
  // Sized to the widest item first, then widened to the client width when narrower.
  SendMessageW(Raw(), LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
  RECT client{};
  GetClientRect(Raw(), &client);
  if (SendMessageW(Raw(), LVM_GETCOLUMNWIDTH, 0, 0) < client.right)
    SendMessageW(Raw(), LVM_SETCOLUMNWIDTH, 0, client.right);
}

// ---- TMemo ----

TMemo::TMemo(const TWindow &parent, int id, const TBounds &bounds, bool buttonFace)
    : ButtonFace_(buttonFace) {
  // ES_AUTOHSCROLL without a horizontal scroll bar: long lines run on instead of wrapping.
  CreateControl(parent, WC_EDITW,
                ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE, id, bounds, L"", "text box");
  // A limit of 0 lifts the cap to the largest size the edit control allows.
  SendMessageW(Raw(), EM_SETLIMITTEXT, 0, 0); // the log of a long run passes the default 32K
  ApplyThemeToControl(Raw());
}

HBRUSH TMemo::Colours(HDC dc, const TBackground &) {
  // A read-only edit asks for the colours of static text; keep those of an edit box unless told.
  const COLORREF colour = ButtonFace_ ? Palette().Face : Palette().Window;
  SetBkColor(dc, colour);
  SetTextColor(dc, Palette().Text);
  return PaletteBrush(colour);
}

void TMemo::SetLines(const std::vector<std::wstring> &lines) {
  std::wstring text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i)
      text += L"\r\n";
    text += lines[i];
  }
  if (!Visible()) { // WM_SETREDRAW would show a hidden window
    SetText(text);
    return;
  }
  // Drawing stays off while the text is replaced, and one invalidation then repaints the whole
  // control at once.
  SendMessageW(Raw(), WM_SETREDRAW, FALSE, 0);
  SetText(text);
  SendMessageW(Raw(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Raw(), nullptr, TRUE);
}

void TMemo::AppendLine(const std::wstring &line) {
  const int length = GetWindowTextLengthW(Raw());
  // The line break goes only between lines; an empty caret selection at the end makes
  // EM_REPLACESEL append, and EM_SCROLLCARET brings the new line into view.
  const std::wstring added = length ? L"\r\n" + line : line;
  SendMessageW(Raw(), EM_SETSEL, length, length);
  SendMessageW(Raw(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
  SendMessageW(Raw(), EM_SCROLLCARET, 0, 0);
}

std::vector<std::wstring> TMemo::Lines() const {
  std::vector<std::wstring> lines;
  const std::wstring text = Text();
  // An empty text gives no lines rather than one empty line; "a\r\nb" gives {"a", "b"}, and a
  // trailing "\r\n" gives a last empty line.
  if (text.empty())
    return lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// ---- TProgressBar ----

TProgressBar::TProgressBar(const TWindow &parent, int id, const TBounds &bounds) {
  InitCommonControlClasses();
  CreateControl(parent, PROGRESS_CLASSW, 0, 0, id, bounds, L"", "progress bar");
  // The range is 0 to 100, so a position is a percentage.
  SendMessageW(Raw(), PBM_SETRANGE32, 0, 100);
}

int TProgressBar::Position() const { return static_cast<int>(SendMessageW(Raw(), PBM_GETPOS, 0, 0)); }

void TProgressBar::SetPosition(int percent) {
  SendMessageW(Raw(), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

} // namespace eapack
