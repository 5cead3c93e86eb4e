#pragma once
// Thin owners of the system's controls. Each is created visible at its bounds in a main window or a
// panel, with the given id and the parent's font.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ui/Window.h"

namespace eapack {

// Static text drawn on its parent's background. "&" shows as itself.
class TLabel : public TWindow {
public:
  TLabel(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text = {},
         bool wordWrap = false);

protected:
  HBRUSH Colours(HDC dc, const TBackground &background) override;
};

// A horizontal etched line along the top of its bounds (2 pixels high make it whole).
class TSeparator : public TWindow {
public:
  TSeparator(const TWindow &parent, int id, const TBounds &bounds);

protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What every kind of button shares: a click goes to OnClick when it has one, else up to the main
// window's OnCommand.
class TButtonBase : public TWindow {
public:
  void SetOnClick(std::function<void()> handler) { OnClick_ = std::move(handler); }

protected:
  TButtonBase() = default;
  bool Command(int code) override;

private:
  std::function<void()> OnClick_;
};

class TButton : public TButtonBase {
public:
  // The default button is the one Enter presses.
  TButton(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text,
          bool isDefault = false);

protected:
  bool IsDefaultButton() const override { return Default_; }
  // In the dark theme the button draws itself: Windows' classic buttons stay light.
  bool DrawItem(const DRAWITEMSTRUCT &item, const TBackground &background) override;

private:
  bool Default_;
};

// Check boxes and radio buttons: they tick themselves when clicked.
class TToggleButton : public TButtonBase {
public:
  bool Checked() const;
  void SetChecked(bool checked);

protected:
  TToggleButton() = default;
  HBRUSH Colours(HDC dc, const TBackground &background) override;
};

class TCheckBox : public TToggleButton {
public:
  TCheckBox(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text);
};

// Radio buttons of one parent form one group: clicking one clears the others.
class TRadioButton : public TToggleButton {
public:
  TRadioButton(const TWindow &parent, int id, const TBounds &bounds, const std::wstring &text);
};

// A drop-down list to choose one of its items from.
class TComboList : public TWindow {
public:
  // `bounds.Height` is the height with the list dropped down; `itemHeight` that of the list's items.
  TComboList(const TWindow &parent, int id, const TBounds &bounds, int itemHeight);

  void Add(const std::wstring &text);
  void Clear();
  std::size_t Count() const;
  std::wstring Item(std::size_t index) const;
  // -1 when nothing is chosen.
  int ItemIndex() const;
  void SetItemIndex(int index);
};

// A list of items with a tick box each, one column, in the order added.
class TCheckList : public TWindow {
public:
  TCheckList(const TWindow &parent, int id, const TBounds &bounds, int itemHeight = 17);

  // Returns the new item's index.
  std::size_t Add(const std::wstring &text, bool checked = true);
  void Clear();
  std::size_t Count() const;
  std::wstring Item(std::size_t index) const;
  bool Checked(std::size_t index) const;
  void SetChecked(std::size_t index, bool checked);

private:
  void SetRowHeight(int height);
  void FitColumn();
};

// A read-only multi-line text box with a vertical scroll bar; lines are not wrapped.
class TMemo : public TWindow {
public:
  // `buttonFace`: the background of buttons instead of that of windows.
  TMemo(const TWindow &parent, int id, const TBounds &bounds, bool buttonFace = false);

  // Replaces the whole text at once, painting once.
  void SetLines(const std::vector<std::wstring> &lines);
  // Adds a line at the end and scrolls to it.
  void AppendLine(const std::wstring &line);
  std::vector<std::wstring> Lines() const;

protected:
  HBRUSH Colours(HDC dc, const TBackground &background) override;

private:
  bool ButtonFace_;
};

// A progress bar from 0 to 100.
class TProgressBar : public TWindow {
public:
  TProgressBar(const TWindow &parent, int id, const TBounds &bounds);
  int Position() const;
  void SetPosition(int percent);
};

} // namespace eapack
