#pragma once
#include <cstdint>
#include <memory>

#include "linklabel/UniCanvas.h"
#include "linklabel/UniTextHandler.h"
#include "linklabel/UniTree.h"

namespace eapack {

class IRenderer {
public:
  virtual ~IRenderer() = default;
  virtual TColor GetLinkColor() const = 0;
  virtual void SetLinkColor(TColor value) = 0;
  virtual TColor GetLinkColorClicked() const = 0;
  virtual void SetLinkColorClicked(TColor value) = 0;
  virtual TColor GetLinkColorHot() const = 0;
  virtual void SetLinkColorHot(TColor value) = 0;
  virtual TFontStyles GetLinkStyle() const = 0;
  virtual void SetLinkStyle(TFontStyles value) = 0;
  // Lays out and draws the whole tree from the rectangle's top-left corner and records the link
  // rectangles on the root.
  virtual void Render(ICanvas &canvas, const TRect &rect, TNodeTree &tree) = 0;
  // Draws one area again from where the last full pass started it, in the colour of its state.
  virtual void RenderArea(ICanvas &canvas, const TRect &rect, TAreaNode &area) = 0;
  // The bottom of the last line of the last pass.
  virtual std::int32_t GetTextHeight() const = 0;
};

class TDefaultRenderer : public IRenderer, public IStartingPosObserver {
public:
  TColor GetLinkColor() const override { return LinkColor_; }
  void SetLinkColor(TColor value) override { LinkColor_ = value; }
  TColor GetLinkColorClicked() const override { return LinkColorClicked_; }
  void SetLinkColorClicked(TColor value) override { LinkColorClicked_ = value; }
  TColor GetLinkColorHot() const override { return LinkColorHot_; }
  void SetLinkColorHot(TColor value) override { LinkColorHot_ = value; }
  TFontStyles GetLinkStyle() const override { return LinkStyle_; }
  void SetLinkStyle(TFontStyles value) override { LinkStyle_ = value; }
  void Render(ICanvas &canvas, const TRect &rect, TNodeTree &tree) override;
  void RenderArea(ICanvas &canvas, const TRect &rect, TAreaNode &area) override;
  std::int32_t GetTextHeight() const override { return TextHeight_; }

  void StartingPosFound(std::int32_t x, std::int32_t y, TAreaNode &areaNode) override;

  // Hands the area's text runs, with the styles and colours in force for them, to the layout engine
  // of the pass under way. Walks the subtree with its own stack, so nesting costs no call stack.
  virtual void RenderNode(TAreaNode &node, TFontStyles style, TColor color);
  // Turns the placeholder colours of link states into the link colours.
  virtual TColor TranslateColor(TColor color) const;

private:
  void StartArea(TAreaNode &area, TFontStyles style, TColor color);

  TColor LinkColor_ = clBlue;
  TColor LinkColorClicked_ = clRed;
  TColor LinkColorHot_ = clPurple;
  TFontStyles LinkStyle_ = fsUnderline;
  std::shared_ptr<ITextHandler> TextHandler_;
  std::int32_t TextHeight_ = 0;
};

} // namespace eapack
