#include "linklabel/UniRenderer.h"

#include <vector>

namespace eapack {

void TDefaultRenderer::StartingPosFound(std::int32_t x, std::int32_t y, TAreaNode &areaNode) {
  areaNode.SetStartPos({x, y});
}

TColor TDefaultRenderer::TranslateColor(TColor color) const {
  switch (color) {
  case clLinkNormal:
    return LinkColor_;
  case clLinkClicked:
    return LinkColorClicked_;
  case clLinkHot:
    return LinkColorHot_;
  default:
    return color;
  }
}

namespace {

// Nodes that the layout engine places: text runs and breaks.
const TNodeClassInfo kPlacedNode{nkString | nkAction, nullptr};

} // namespace

// Where the area's text begins: the pen position when nothing is pending, otherwise the layout engine
// answers once it reaches the area's first text run. An area that opens with a break would flush what
// is pending anyway; flushing it now keeps the layout and makes the pen position before the break
// the area's start, so that a redraw of the area repeats the break.
void TDefaultRenderer::StartArea(TAreaNode &area, TFontStyles style, TColor color) {
  if (!TextHandler_->IsBufferEmpty()) {
    const TNode *first = area.FindFirstChildOfClass(&kPlacedNode);
    if (first && (first->Kinds() & nkAction))
      TextHandler_->EmptyBuffer();
  }
  if (TextHandler_->IsBufferEmpty())
    area.SetStartPos({TextHandler_->GetPosX(), TextHandler_->GetPosY()});
  else
    TextHandler_->AddStartingPosObserver(this, area);
  area.SetStyle(style);
  area.SetColor(TranslateColor(color));
}

void TDefaultRenderer::RenderNode(TAreaNode &node, TFontStyles style, TColor color) {
  if (!TextHandler_)
    throw ETextHandlerError("TDefaultRenderer.RenderNode: no rendering pass under way");
  // ChildColor: the colour the area's children start from, translated once for all of them.
  struct TFrame {
    TAreaNode *Area;
    TFontStyles Style;
    TColor ChildColor;
    std::size_t Next;
  };
  std::vector<TFrame> stack;
  StartArea(node, style, color);
  stack.push_back({&node, style, TranslateColor(color), 0});
  while (!stack.empty()) {
    TFrame &frame = stack.back();
    if (frame.Next == frame.Area->Children().size()) {
      stack.pop_back();
      continue;
    }
    TNode *child = frame.Area->Children()[frame.Next++];
    TFontStyles childStyle = frame.Style;
    TColor childColor = frame.ChildColor;
    switch (child->GetNodeType()) {
    case ntStyleNode:
      childStyle |= static_cast<TStyleNode *>(child)->FontStyle();
      break;
    case ntLinkNode:
      childStyle |= LinkStyle_;
      childColor = LinkColor_;
      break;
    case ntStringNode:
      TextHandler_->TextOut(*static_cast<TStringNode *>(child), childStyle, childColor);
      break;
    case ntActionNode:
      if (static_cast<TActionNode *>(child)->Action() == atLineBreak)
        TextHandler_->LineBreak();
      else if (static_cast<TActionNode *>(child)->Action() == atParagraph)
        TextHandler_->ParagraphBreak();
      break;
    default:
      break;
    }
    if (child->Kinds() & nkArea) {
      auto *area = static_cast<TAreaNode *>(child);
      StartArea(*area, childStyle, childColor);
      stack.push_back({area, childStyle, TranslateColor(childColor), 0});
    }
  }
}

void TDefaultRenderer::RenderArea(ICanvas &canvas, const TRect &rect, TAreaNode &area) {
  struct TRelease {
    std::shared_ptr<ITextHandler> &Handler;
    ~TRelease() { Handler.reset(); }
  } release{TextHandler_};
  TextHandler_ = std::make_shared<TTextHandler>(rect, area.StartPos().X, area.StartPos().Y, canvas);
  RenderNode(area, area.GetStyle(), area.GetColor());
  TextHandler_->EmptyBuffer();
  TextHeight_ = TextHandler_->GetTextHeight();
}

void TDefaultRenderer::Render(ICanvas &canvas, const TRect &rect, TNodeTree &tree) {
  tree.Root().SetStartPos({rect.Left, rect.Top});
  RenderArea(canvas, rect, tree.Root());
  tree.Root().UpdateLinkRects();
}

} // namespace eapack
