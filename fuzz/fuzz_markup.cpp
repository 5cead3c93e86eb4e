// Parses arbitrary mark-up, lays it out over a fake canvas and checks what must hold for any input:
// a second pass (from the measurement caches) lays out exactly as the first, a redraw of any area
// puts its text where the full pass did, and hit tests and queries do not fail.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/native/FakeCanvas.h"
#include "linklabel/UniParser.h"
#include "linklabel/UniRenderer.h"

namespace {
using namespace eapack;

// Dynamic tags show a piece of the input.
class TSliceSource : public IDynamicNodeHandler {
public:
  explicit TSliceSource(const std::u16string &text) : Text_(text) {}
  void HandleDynamicNode(std::u16string &text, TDynamicNode *node) override {
    const std::size_t start = static_cast<std::size_t>(node->Number()) * 7 % (Text_.size() + 1);
    text = Text_.substr(start, 12);
  }

private:
  const std::u16string &Text_;
};

std::vector<TRectArray> AllRects(const TNodeTree &tree) {
  std::vector<TRectArray> rects;
  auto nodes = tree.GetTopLevelEnumerator(NodeClass<TStringNode>());
  while (nodes->HasNextNode())
    rects.push_back(static_cast<TStringNode *>(nodes->GetNextNode())->Rects());
  return rects;
}

void Fail(int line) {
  std::fprintf(stderr, "fuzz_markup: check on line %d failed\n", line);
  std::abort();
}
#define Check(condition) ((condition) ? (void)0 : Fail(__LINE__))

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1)
    return 0;
  const std::int32_t width = data[0] * 2;
  // One byte per character, so that tags are easy to reach; 0xFF and two bytes give any UTF-16 unit.
  std::u16string text;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0xFF && i + 2 < size) {
      text.push_back(static_cast<char16_t>(data[i + 1] | data[i + 2] << 8));
      i += 2;
    } else {
      text.push_back(static_cast<char16_t>(data[i]));
    }
  }

  ResetNodeCounters();
  TSliceSource source(text);
  TDefaultParser parser;
  parser.SetDynamicNodeHandler(&source);
  std::unique_ptr<TNodeTree> tree = parser.Parse(text);

  const TRect rect{3, 2, 3 + width, 1000};
  test::TFakeCanvas canvas;
  TDefaultRenderer renderer;
  renderer.Render(canvas, rect, *tree);
  const auto firstDraws = canvas.Draws;
  const auto firstRects = AllRects(*tree);
  const auto firstLinkRects = tree->Root().LinkRects();
  const std::int32_t height = renderer.GetTextHeight();

  canvas.ClearLog();
  renderer.Render(canvas, rect, *tree);
  Check(canvas.Draws == firstDraws);
  Check(AllRects(*tree) == firstRects);
  Check(tree->Root().LinkRects() == firstLinkRects);
  Check(renderer.GetTextHeight() == height);
  Check(canvas.Measured.size() == 1);

  // Every link redrawn in each state lands where the full pass put it.
  auto links = tree->GetTopLevelEnumerator(NodeClass<TLinkNode>());
  while (links->HasNextNode()) {
    auto *link = static_cast<TLinkNode *>(links->GetNextNode());
    for (TLinkState state : {lsHot, lsClicked, lsNormal}) {
      link->SetState(state);
      renderer.RenderArea(canvas, rect, *link);
      Check(AllRects(*tree) == firstRects);
    }
    link->GetText();
  }
  for (const TRect &r : firstLinkRects) {
    Check(tree->HasAreaAt({r.Left, r.Top}, NodeClass<TLinkNode>()));
    Check(tree->FindAreaAt({r.Left, r.Top}, NodeClass<TLinkNode>()) != nullptr);
  }
  for (std::int32_t y = 0; y < 60; y += 7)
    for (std::int32_t x = 0; x < 120; x += 11)
      tree->FindAreaAt({x, y}, NodeClass<TAreaNode>());
  tree->Root().GetText();
  return 0;
}
