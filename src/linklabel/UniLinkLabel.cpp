/*
 * Implements the window-system-independent link label. A caption is parsed into a node tree, the
 * renderer lays out and draws that tree inside TextRect_, and mouse notifications move a link
 * between normal, hot and clicked states. The parser and renderer are made lazily through virtual
 * factories. ActiveLink_ points into the tree and is cleared whenever the tree is replaced. Most
 * property setters end in Invalidate so the descendant repaints the whole label, while a link's
 * state change redraws only that link's area through a canvas the descendant supplies outside
 * paint.
 */
#include "linklabel/UniLinkLabel.h"

namespace eapack {

// The tree is built at once, so painting and hit tests have a tree before any caption is set.
TUniCustomLinkLabel::TUniCustomLinkLabel() : Tree_(std::make_unique<TNodeTree>()) {}

TUniCustomLinkLabel::~TUniCustomLinkLabel() = default;

// The parser and renderer come from virtual factories, so a descendant's choice counts: they are
// made on first use, once the descendant exists, and the renderer then receives the link defaults.
IParser &TUniCustomLinkLabel::Parser() {
  if (!Parser_) {
    std::shared_ptr<IParser> parser;
    CreateParser(parser);
    // The label is the parser's dynamic-node handler, so dynamic tags in a caption reach
    // HandleDynamicNode and from there OnDynamicTagInit.
    parser->SetDynamicNodeHandler(this);
    Parser_ = std::move(parser);
  }
  return *Parser_;
}

IRenderer &TUniCustomLinkLabel::Renderer() {
  if (!Renderer_) {
    std::shared_ptr<IRenderer> renderer;
    CreateRenderer(renderer);
    renderer->SetLinkColor(clBlue);
    renderer->SetLinkColorClicked(clRed);
    renderer->SetLinkColorHot(clPurple);
    renderer->SetLinkStyle(fsUnderline);
    Renderer_ = std::move(renderer);
  }
  return *Renderer_;
}

void TUniCustomLinkLabel::CreateParser(std::shared_ptr<IParser> &parser) {
  parser = std::make_shared<TDefaultParser>();
}

void TUniCustomLinkLabel::CreateRenderer(std::shared_ptr<IRenderer> &renderer) {
  renderer = std::make_shared<TDefaultRenderer>();
}

// ---- properties

// The new tree is built before anything is replaced: when parsing fails (a dynamic-tag handler
// raises), the label keeps its caption and tree.
void TUniCustomLinkLabel::SetCaption(const std::u16string &value) {
  // An equal caption returns here, so neither a reparse nor OnCaptionChanged happens.
  if (value == Caption_)
    return;
  ResetNodeCounters();
  std::unique_ptr<TNodeTree> tree = Parser().Parse(value);
  Caption_ = value;
  Text_ = {value};
  // ActiveLink_ points into the old tree, which is freed on the next line, so it is cleared first.
  ActiveLink_ = nullptr;
  Tree_ = std::move(tree);
  // The new tree's root takes the label's current font style and colour.
  UpdateRootStyle();
  Invalidate();
  DoCaptionChanged();
}

void TUniCustomLinkLabel::SetText(const std::vector<std::u16string> &lines) {
  Text_ = lines;
  std::u16string whole;
  // Each line gets "\r\n" appended: {u"a", u"b"} becomes u"a\r\nb\r\n" before RemoveLineBreaks.
  for (const auto &line : lines) {
    whole += line;
    whole += u"\r\n";
  }
  SetCaption(TStringTools::RemoveLineBreaks(whole));
}

void TUniCustomLinkLabel::SetTransparent(bool value) {
  if (value == GetTransparent())
    return;
  // Stored inverted as Opaque_, which starts true, so a new label is not transparent.
  Opaque_ = !value;
  Invalidate();
}

// Reading any link property goes through Renderer(), so it creates the renderer when there is none
// yet.
TColor TUniCustomLinkLabel::GetLinkColor() { return Renderer().GetLinkColor(); }

void TUniCustomLinkLabel::SetLinkColor(TColor value) {
  if (value == GetLinkColor())
    return;
  Renderer().SetLinkColor(value);
  Invalidate();
}

TColor TUniCustomLinkLabel::GetLinkColorClicked() { return Renderer().GetLinkColorClicked(); }

void TUniCustomLinkLabel::SetLinkColorClicked(TColor value) {
  // Unlike SetLinkColor, this setter and SetLinkColorHot request no repaint.
  if (value != GetLinkColorClicked())
    Renderer().SetLinkColorClicked(value);
}

TColor TUniCustomLinkLabel::GetLinkColorHot() { return Renderer().GetLinkColorHot(); }

void TUniCustomLinkLabel::SetLinkColorHot(TColor value) { Renderer().SetLinkColorHot(value); }

TFontStyles TUniCustomLinkLabel::GetLinkStyle() { return Renderer().GetLinkStyle(); }

// The word widths of link text were measured in the old style (and so were the words that run into
// a link), so they are measured again.
void TUniCustomLinkLabel::SetLinkStyle(TFontStyles value) {
  if (value == GetLinkStyle())
    return;
  Renderer().SetLinkStyle(value);
  ClearWordCaches();
  Invalidate();
}

void TUniCustomLinkLabel::SetAutoHeight(bool value) {
  if (value == AutoHeight_)
    return;
  AutoHeight_ = value;
  Invalidate();
}

void TUniCustomLinkLabel::SetMarginWidth(std::int32_t value) {
  // The text rectangle is recomputed even when the margin is unchanged.
  MarginWidth_ = value;
  UpdateTextRect();
  Invalidate();
}

void TUniCustomLinkLabel::SetMarginHeight(std::int32_t value) {
  MarginHeight_ = value;
  UpdateTextRect();
  Invalidate();
}

void TUniCustomLinkLabel::SetColor(TColor value) {
  if (value == Color_)
    return;
  Color_ = value;
  Invalidate();
}

void TUniCustomLinkLabel::SetFont(const TLabelFont &value) {
  if (value == Font_)
    return;
  Font_ = value;
  FontChanged();
}

void TUniCustomLinkLabel::SetCursor(TCursor value) {
  if (value == Cursor_)
    return;
  Cursor_ = value;
  CursorChanged();
}

// ---- events

void TUniCustomLinkLabel::DoCaptionChanged() {
  if (OnCaptionChanged_)
    OnCaptionChanged_(*this);
}

void TUniCustomLinkLabel::DoLinkClick(std::int32_t linkNumber, const std::u16string &linkText) {
  if (OnLinkClick_)
    OnLinkClick_(*this, linkNumber, linkText);
}

void TUniCustomLinkLabel::DoDynamicTagInit(std::u16string &source, std::int32_t number) {
  if (OnDynamicTagInit_)
    OnDynamicTagInit_(*this, source, number);
}

void TUniCustomLinkLabel::HandleDynamicNode(std::u16string &text, TDynamicNode *node) {
  text.clear();
  if (node)
    DoDynamicTagInit(text, node->Number());
}

// ---- notifications

void TUniCustomLinkLabel::Loaded() {
  // The cursor in effect now is what MouseMove restores off a link, so the owner sets its cursor
  // before calling Loaded.
  SavedCursor_ = Cursor_;
  UpdateTextRect();
}

void TUniCustomLinkLabel::Resize() { UpdateTextRect(); }

void TUniCustomLinkLabel::Paint(ICanvas &canvas) {
  if (!Tree_)
    return;
  // An opaque label fills the whole client rectangle in Color_, margins included.
  if (!GetTransparent())
    canvas.FillRect(GetClientRect(), Color_);
  canvas.SetFontStyle(Font_.Style);
  canvas.SetFontColor(Font_.Color);
  Renderer().Render(canvas, TextRect_, *Tree_);
  // The height is adjusted only for alignments that leave it free. Example: a rendered text height
  // of 40 and MarginHeight_ 4 give 44; the client height is set only when it differs, so the paint
  // after that resize does not set it again.
  if (AutoHeight_ && (Align_ == alNone || Align_ == alTop || Align_ == alBottom)) {
    const TRect client = GetClientRect();
    const std::int32_t height = AddClamped(Renderer().GetTextHeight(), MarginHeight_);
    if (height != client.Bottom - client.Top)
      SetClientHeight(height);
  }
}

void TUniCustomLinkLabel::MouseDown(TMouseButton button, std::int32_t x, std::int32_t y) {
  if (OnMouseDown_)
    OnMouseDown_(*this, button, x, y);
  // Any button marks the link under the point clicked; SetLinkState ignores points off links.
  SetLinkState({x, y}, lsClicked);
}

void TUniCustomLinkLabel::MouseMove(std::int32_t x, std::int32_t y) {
  if (OnMouseMove_)
    OnMouseMove_(*this, x, y);
  if (IsLinkAt({x, y})) {
    SetCursor(crLinkHand);
    // A link held clicked keeps that state while the mouse moves, so it is neither made hot nor
    // reset until the button is released.
    if (HotLinks_ && !IsLinkClicked())
      SetLinkState({x, y}, lsHot);
  } else {
    SetCursor(SavedCursor_);
    if (HotLinks_ && !IsLinkClicked())
      ResetActiveLink();
  }
}

void TUniCustomLinkLabel::MouseUp(TMouseButton button, std::int32_t x, std::int32_t y) {
  try {
    if (OnMouseUp_)
      OnMouseUp_(*this, button, x, y);
    if (IsLinkAt({x, y})) {
      // The click is reported for the link under the release point, whichever button was released.
      if (auto *link = static_cast<TLinkNode *>(Tree_->FindAreaAt({x, y}, NodeClass<TLinkNode>()))) {
        // Copied first: the handler may replace the caption and with it the tree.
        const std::int32_t number = link->Number();
        const std::u16string text = link->GetText();
        DoLinkClick(number, text);
      }
    }
  } catch (...) {
    // Even when a handler throws, the active link is put back to normal before the exception is
    // rethrown.
    try {
      ResetActiveLink();
    } catch (...) {
      // The handler's failure is the one to report.
    }
    throw;
  }
  // On the normal path too, every release leaves no link active.
  ResetActiveLink();
}

void TUniCustomLinkLabel::MouseLeave() {
  // A link still held clicked stays clicked when the pointer leaves; the button release resets it.
  if (HotLinks_ && !IsLinkClicked())
    ResetActiveLink();
}

void TUniCustomLinkLabel::FontChanged() {
  UpdateRootStyle();
  // Word widths measured in the old font would be wrong, so they are measured again at the next
  // layout.
  ClearWordCaches();
  Invalidate();
}

void TUniCustomLinkLabel::TextChanged() { Invalidate(); }

// ---- helpers

void TUniCustomLinkLabel::UpdateRootStyle() {
  if (!Tree_)
    return;
  Tree_->Root().SetStyle(Font_.Style);
  Tree_->Root().SetColor(Font_.Color);
}

void TUniCustomLinkLabel::UpdateTextRect() {
  const TRect client = GetClientRect();
  // The margins move the left, top and right edges only; the bottom stays at the client edge. The
  // width margin is negated as 64 bits, so a margin of INT32_MIN does not overflow.
  TextRect_ = {AddClamped(client.Left, MarginWidth_), AddClamped(client.Top, MarginHeight_),
               AddClamped(client.Right, -std::int64_t{MarginWidth_}), client.Bottom};
}

void TUniCustomLinkLabel::ClearWordCaches() {
  if (!Tree_)
    return;
  // Word information is cleared in each string node that the top-level enumeration yields.
  auto nodes = Tree_->GetTopLevelEnumerator(NodeClass<TStringNode>());
  while (nodes->HasNextNode())
    static_cast<TStringNode *>(nodes->GetNextNode())->ClearWordInfos();
}

bool TUniCustomLinkLabel::IsLinkAt(const TPoint &point) const {
  // With no tree, no point is on a link.
  return Tree_ && Tree_->HasAreaAt(point, NodeClass<TLinkNode>());
}

void TUniCustomLinkLabel::SetLinkState(const TPoint &point, TLinkState state) {
  if (!IsLinkAt(point))
    return;
  auto *link = static_cast<TLinkNode *>(Tree_->FindAreaAt(point, NodeClass<TLinkNode>()));
  if (!link)
    return;
  // Nothing is redrawn when the same link already has this state. Otherwise the previous active
  // link is put back to normal first, so these methods keep at most one link out of the normal
  // state.
  if (link != ActiveLink_ || ActiveLink_->State() != state) {
    ResetActiveLink();
    link->SetState(state);
    ActiveLink_ = link;
    RedrawArea(*link);
  }
}

void TUniCustomLinkLabel::ResetActiveLink() {
  if (!ActiveLink_)
    return;
  TLinkNode *link = ActiveLink_;
  // ActiveLink_ is cleared before the redraw, so a call that comes back here during it finds
  // nothing to reset.
  ActiveLink_ = nullptr;
  link->SetState(lsNormal);
  RedrawArea(*link);
}

void TUniCustomLinkLabel::RedrawArea(TAreaNode &area) {
  std::unique_ptr<ICanvas> canvas = AcquireCanvas();
  // Without a canvas the new state is kept but drawn only at the next paint.
  if (!canvas)
    return;
  canvas->SetFontStyle(Font_.Style);
  canvas->SetFontColor(Font_.Color);
  Renderer().RenderArea(*canvas, TextRect_, area);
}

} // namespace eapack
