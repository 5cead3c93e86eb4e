#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linklabel/UniCanvas.h"
#include "linklabel/UniParser.h"
#include "linklabel/UniRenderer.h"
#include "linklabel/UniTree.h"

namespace eapack {

enum TAlign : std::int32_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TMouseButton : std::int32_t { mbLeft, mbRight, mbMiddle };

// Cursor numbers of the application's cursor table; 0 is the system's default arrow.
using TCursor = std::int32_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crLinkHand = 1;

// The label's font: typeface and height (as the system measures them: negative for the character
// height in pixels), style set and colour.
struct TLabelFont {
  std::u16string Name = u"Tahoma";
  std::int32_t Height = -11;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
  friend bool operator==(const TLabelFont &, const TLabelFont &) = default;
};

// A label that shows a caption in the link mark-up, wrapped inside its bounds, with links coloured by
// state and reported when clicked. All behaviour lives here; a window-system binding derives from it,
// supplies the services below (repaint, client area, height, a canvas outside paint, the cursor) and
// forwards paint, size, mouse and font notifications.
class TUniCustomLinkLabel : public IDynamicNodeHandler {
public:
  using TNotifyEvent = std::function<void(TUniCustomLinkLabel &sender)>;
  using TLinkClickEvent = std::function<void(TUniCustomLinkLabel &sender, std::int32_t linkNumber,
                                             const std::u16string &linkText)>;
  using TDynamicTagInitEvent =
      std::function<void(TUniCustomLinkLabel &sender, std::u16string &source, std::int32_t number)>;
  using TMouseEvent =
      std::function<void(TUniCustomLinkLabel &sender, TMouseButton button, std::int32_t x, std::int32_t y)>;
  using TMouseMoveEvent = std::function<void(TUniCustomLinkLabel &sender, std::int32_t x, std::int32_t y)>;

  TUniCustomLinkLabel();
  TUniCustomLinkLabel(const TUniCustomLinkLabel &) = delete;
  TUniCustomLinkLabel &operator=(const TUniCustomLinkLabel &) = delete;
  ~TUniCustomLinkLabel() override;

  const std::u16string &GetCaption() const { return Caption_; }
  void SetCaption(const std::u16string &value);
  const std::vector<std::u16string> &GetText() const { return Text_; }
  // The lines joined with nothing between them become the caption; line breaks are written "<br>".
  void SetText(const std::vector<std::u16string> &lines);
  bool GetTransparent() const { return !Opaque_; }
  void SetTransparent(bool value);
  TColor GetLinkColor();
  void SetLinkColor(TColor value);
  TColor GetLinkColorClicked();
  void SetLinkColorClicked(TColor value);
  TColor GetLinkColorHot();
  void SetLinkColorHot(TColor value);
  TFontStyles GetLinkStyle();
  void SetLinkStyle(TFontStyles value);
  bool GetHotLinks() const { return HotLinks_; }
  void SetHotLinks(bool value) { HotLinks_ = value; }
  bool GetAutoHeight() const { return AutoHeight_; }
  void SetAutoHeight(bool value);
  std::int32_t GetMarginWidth() const { return MarginWidth_; }
  void SetMarginWidth(std::int32_t value);
  std::int32_t GetMarginHeight() const { return MarginHeight_; }
  void SetMarginHeight(std::int32_t value);

  // Inherited control properties.
  TColor GetColor() const { return Color_; }
  void SetColor(TColor value);
  const TLabelFont &GetFont() const { return Font_; }
  void SetFont(const TLabelFont &value);
  TAlign GetAlign() const { return Align_; }
  void SetAlign(TAlign value) { Align_ = value; }
  TCursor GetCursor() const { return Cursor_; }
  void SetCursor(TCursor value);

  void SetOnCaptionChanged(TNotifyEvent handler) { OnCaptionChanged_ = std::move(handler); }
  void SetOnLinkClick(TLinkClickEvent handler) { OnLinkClick_ = std::move(handler); }
  void SetOnDynamicTagInit(TDynamicTagInitEvent handler) { OnDynamicTagInit_ = std::move(handler); }
  void SetOnMouseDown(TMouseEvent handler) { OnMouseDown_ = std::move(handler); }
  void SetOnMouseMove(TMouseMoveEvent handler) { OnMouseMove_ = std::move(handler); }
  void SetOnMouseUp(TMouseEvent handler) { OnMouseUp_ = std::move(handler); }

  // The label's own area, from the window system.
  virtual TRect GetClientRect() const = 0;
  const TRect &GetTextRect() const { return TextRect_; }
  TNodeTree *GetTree() const { return Tree_.get(); }
  TLinkNode *GetActiveLink() const { return ActiveLink_; }

  // Notifications from the window system.
  void Loaded();
  void Resize();
  void Paint(ICanvas &canvas);
  void MouseDown(TMouseButton button, std::int32_t x, std::int32_t y);
  void MouseMove(std::int32_t x, std::int32_t y);
  void MouseUp(TMouseButton button, std::int32_t x, std::int32_t y);
  void MouseLeave();
  void FontChanged();
  void TextChanged();

  void HandleDynamicNode(std::u16string &text, TDynamicNode *node) override;

protected:
  virtual void CreateParser(std::shared_ptr<IParser> &parser);
  virtual void CreateRenderer(std::shared_ptr<IRenderer> &renderer);
  virtual void DoCaptionChanged();
  virtual void DoLinkClick(std::int32_t linkNumber, const std::u16string &linkText);
  virtual void DoDynamicTagInit(std::u16string &source, std::int32_t number);

  // Services of the window system.
  virtual void Invalidate() = 0;
  virtual void SetClientHeight(std::int32_t height) = 0;
  // A canvas on the label in its font for drawing outside a paint; none when the label cannot draw.
  virtual std::unique_ptr<ICanvas> AcquireCanvas() = 0;
  virtual void CursorChanged() {}

  IParser &Parser();
  IRenderer &Renderer();

private:
  void UpdateRootStyle();
  void UpdateTextRect();
  void ClearWordCaches();
  bool IsLinkAt(const TPoint &point) const;
  void SetLinkState(const TPoint &point, TLinkState state);
  void ResetActiveLink();
  bool IsLinkClicked() const { return ActiveLink_ && ActiveLink_->State() == lsClicked; }
  void RedrawArea(TAreaNode &area);

  std::u16string Caption_;
  std::vector<std::u16string> Text_;
  std::shared_ptr<IRenderer> Renderer_;
  TLinkNode *ActiveLink_ = nullptr;
  bool HotLinks_ = false;
  TRect TextRect_;
  bool AutoHeight_ = true;
  std::int32_t MarginWidth_ = 0;
  std::int32_t MarginHeight_ = 0;
  TCursor SavedCursor_ = crDefault;
  TNotifyEvent OnCaptionChanged_;
  TLinkClickEvent OnLinkClick_;
  TDynamicTagInitEvent OnDynamicTagInit_;
  std::shared_ptr<IParser> Parser_;
  std::unique_ptr<TNodeTree> Tree_;

  bool Opaque_ = true;
  TColor Color_ = clBtnFace;
  TLabelFont Font_;
  TAlign Align_ = alNone;
  TCursor Cursor_ = crDefault;
  TMouseEvent OnMouseDown_;
  TMouseMoveEvent OnMouseMove_;
  TMouseEvent OnMouseUp_;
};

} // namespace eapack
