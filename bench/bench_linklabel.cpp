// The link label's layout over a 20 KB caption with 200 links and mixed styles: a full pass with
// empty measurement caches, a repeated full pass from the caches, and the redraw of a single link
// (a hover), in the same run.
//
// The canvas measures text the way a font engine does, character by character: the advance of each
// glyph is found through a cmap-like table of ranges (binary search) and adjusted by a kerning pair
// table. Drawing hands each string on with its position, as to a display list, without rasterising.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "linklabel/UniParser.h"
#include "linklabel/UniRenderer.h"

namespace {
using namespace eapack;

// Besides measuring, it counts measurements and draws so the benchmarks can report the work done
// in each pass.
class TFontModelCanvas : public ICanvas {
public:
  TFontModelCanvas() {
    // Ranges of code points with their first glyph; advances per glyph and style.
    const char16_t starts[] = {u' ', u'0', u'A', u'a', u'\u00c0', u'\u0100'};
    const char16_t ends[] = {u'/', u'@', u'`', u'~', u'\u00ff', u'\u017f'};
    // Glyph 0 is kept for the missing-glyph box, so the numbering starts at 1.
    std::uint16_t glyph = 1;
    for (std::size_t i = 0; i < std::size(starts); ++i) {
      Ranges_.push_back({starts[i], ends[i], glyph});
      // Each range takes as many glyph numbers as it has code points. After all six ranges, glyph
      // is 1 + 16 + 17 + 32 + 30 + 64 + 128 = 288, which is the size of Advances_.
      glyph = static_cast<std::uint16_t>(glyph + (ends[i] - starts[i] + 1));
    }
    Advances_.resize(glyph);
    for (std::size_t g = 0; g < Advances_.size(); ++g)
      Advances_[g] = static_cast<std::int32_t>(4 + g * 7 % 6);
    const char *pairs[] = {"AV", "Te", "To", "Yo", "av", "we", "ff", "r.", "y,", "LT"};
    // Each listed pair narrows the text by one unit. The pairs are stored by glyph number, so they
    // are looked up the same way TextExtent looks them up.
    for (const char *pair : pairs)
      Kerning_[Key(Glyph(static_cast<char16_t>(pair[0])), Glyph(static_cast<char16_t>(pair[1])))] = -1;
  }

  TFontStyles GetFontStyle() const override { return Style_; }
  void SetFontStyle(TFontStyles style) override { Style_ = style; }
  TColor GetFontColor() const override { return Color_; }
  void SetFontColor(TColor color) override { Color_ = color; }
  TSize TextExtent(std::u16string_view text) override {
    ++Measures;
    std::int32_t width = 0;
    std::uint16_t previous = 0;
    for (char16_t c : text) {
      const std::uint16_t glyph = Glyph(c);
      // Bold widens every glyph by one unit.
      width += Advances_[glyph] + ((Style_ & fsBold) ? 1 : 0);
      // previous is 0 before the first character, so the first character is not kerned. A missing
      // glyph is also 0, so the character after one is not kerned either.
      if (previous) {
        auto kern = Kerning_.find(Key(previous, glyph));
        if (kern != Kerning_.end())
          width += kern->second;
      }
      previous = glyph;
    }
    // For example, "AV" measures 8 + 5 - 1 = 12, or 14 in bold. The height is always 14.
    return {width, 14};
  }
  void TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) override {
    ++Draws;
    // Folds position, length and colour into a running value, so every call leaves a trace.
    DisplayList_ += static_cast<std::uint32_t>(x) * 31 + static_cast<std::uint32_t>(y) + text.size() + Color_;
  }
  void FillRect(const TRect &, TColor) override {}

  std::int64_t Measures = 0;
  std::int64_t Draws = 0;

private:
  struct TRange {
    char16_t First, Last;
    std::uint16_t Glyph;
  };
  static std::uint32_t Key(std::uint16_t a, std::uint16_t b) {
    return static_cast<std::uint32_t>(a) << 16 | b;
  }
  std::uint16_t Glyph(char16_t c) const {
    // Ranges_ must stay sorted by First and free of overlaps. upper_bound finds the first range
    // starting after c, and only the range before it can hold c.
    auto range = std::upper_bound(Ranges_.begin(), Ranges_.end(), c,
                                  [](char16_t value, const TRange &r) { return value < r.First; });
    // For example, U+00E9 maps to 96 + 41 = 137. U+00A0 falls between ranges, and so does a tab,
    // so both give 0.
    if (range == Ranges_.begin() || c > (range - 1)->Last)
      return 0; // the missing-glyph box
    --range;
    return static_cast<std::uint16_t>(range->Glyph + (c - range->First));
  }

  std::vector<TRange> Ranges_;
  std::vector<std::int32_t> Advances_;
  std::unordered_map<std::uint32_t, std::int32_t> Kerning_;
  TFontStyles Style_ = 0;
  TColor Color_ = 0;
  std::uint64_t DisplayList_ = 0;
};

// About 20 KB of mark-up: sentences of words of varied length in plain, bold, italic, underlined and
// nested styles, words that change style in their middle, 200 links, line and paragraph breaks.
std::u16string Caption() {
  static const char16_t *words[] = {u"the",
                                    u"expert",
                                    u"advisor",
                                    u"trades",
                                    u"on",
                                    u"every",
                                    u"terminal",
                                    u"with",
                                    u"care",
                                    u"installer",
                                    u"copies",
                                    u"files",
                                    u"into",
                                    u"folders",
                                    u"of",
                                    u"MetaTrader",
                                    u"and",
                                    u"sets",
                                    u"options",
                                    u"quickly",
                                    u"\u00e9t\u00e9",
                                    u"r\u00e9sum\u00e9"};
  std::u16string text;
  std::uint32_t seed = 12345;
  // A linear congruential generator with a fixed local seed, so every call of Caption returns the
  // same text.
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  int links = 0;
  // links grows by three per pass of the outer loop, so the loop stops after 67 passes with 201
  // links.
  while (links < 200) {
    for (int sentence = 0; sentence < 3; ++sentence) {
      for (int w = 0; w < 7; ++w) {
        const std::u16string word = words[next(std::size(words))];
        // Ten outcomes in all: cases 0 to 4 style the word, and the other five leave it plain.
        switch (next(10)) {
        case 0:
          text += u"<b>" + word + u"</b> ";
          break;
        case 1:
          text += u"<i>" + word + u"</i> ";
          break;
        case 2:
          text += u"<u>" + word + u"</u> ";
          break;
        case 3:
          // The style changes inside the word. For a two-letter word the bold part is empty.
          text += word.substr(0, 2) + u"<b>" + word.substr(2) + u"</b>s ";
          break;
        case 4:
          text += u"<b><i>" + word + u"</i></b> ";
          break;
        default:
          text += word + u" ";
        }
      }
      text +=
          u"<link>link number " + std::u16string(1, static_cast<char16_t>(u'a' + links % 26)) + u"</link>. ";
      ++links;
    }
    // About one group in three ends with a paragraph break; the rest end with a line break.
    text += next(3) == 0 ? u"<p>" : u"<br>";
  }
  return text;
}

struct TScene {
  TScene() : Tree(TDefaultParser().Parse(Caption())) {}
  void ClearCaches() {
    // Clears the cached word measurements of the top-level string nodes, so the next Render has to
    // measure again.
    auto nodes = Tree->GetTopLevelEnumerator(NodeClass<TStringNode>());
    while (nodes->HasNextNode())
      static_cast<TStringNode *>(nodes->GetNextNode())->ClearWordInfos();
  }
  // Skips index links and returns the next one, so Link(100) is the 101st link. The caption has
  // 201.
  TLinkNode *Link(int index) {
    auto links = Tree->GetTopLevelEnumerator(NodeClass<TLinkNode>());
    for (int i = 0; i < index; ++i)
      links->GetNextNode();
    return static_cast<TLinkNode *>(links->GetNextNode());
  }
  const TRect Rect{8, 8, 640, 100000};
  TFontModelCanvas Canvas;
  TDefaultRenderer Renderer;
  std::unique_ptr<TNodeTree> Tree;
};

void SetCounters(benchmark::State &state, const TFontModelCanvas &canvas) {
  const double passes = static_cast<double>(state.iterations());
  state.counters["measures/pass"] = static_cast<double>(canvas.Measures) / passes;
  state.counters["draws/pass"] = static_cast<double>(canvas.Draws) / passes;
}

void BM_FullPass(benchmark::State &state) {
  TScene scene;
  // Caption() is deterministic, so this size is that of the scene's own text.
  state.counters["caption KB"] = static_cast<double>(Caption().size()) / 1024.0;
  for (auto _ : state) {
    scene.ClearCaches();
    scene.Renderer.Render(scene.Canvas, scene.Rect, *scene.Tree);
  }
  SetCounters(state, scene.Canvas);
}
BENCHMARK(BM_FullPass)->Unit(benchmark::kMicrosecond);

void BM_RepeatedFullPass(benchmark::State &state) {
  TScene scene;
  // This first pass fills the caches. The counters are then reset, so only passes made from the
  // caches are counted.
  scene.Renderer.Render(scene.Canvas, scene.Rect, *scene.Tree);
  scene.Canvas.Measures = scene.Canvas.Draws = 0;
  for (auto _ : state)
    scene.Renderer.Render(scene.Canvas, scene.Rect, *scene.Tree);
  SetCounters(state, scene.Canvas);
}
BENCHMARK(BM_RepeatedFullPass)->Unit(benchmark::kMicrosecond);

void BM_SingleLinkRedraw(benchmark::State &state) {
  TScene scene;
  scene.Renderer.Render(scene.Canvas, scene.Rect, *scene.Tree);
  scene.Canvas.Measures = scene.Canvas.Draws = 0;
  TLinkNode *link = scene.Link(100);
  bool hot = false;
  for (auto _ : state) {
    // The state is toggled each iteration, so every redraw changes how the link looks.
    hot = !hot;
    link->SetState(hot ? lsHot : lsNormal);
    scene.Renderer.RenderArea(scene.Canvas, scene.Rect, *link);
  }
  SetCounters(state, scene.Canvas);
}
BENCHMARK(BM_SingleLinkRedraw)->Unit(benchmark::kMicrosecond);

// The three measured in turn within each iteration, so that a busy machine slows all of them alike;
// reports the ratios of their processor times.
void BM_Ratios(benchmark::State &state) {
  TScene scene;
  TLinkNode *link = scene.Link(100);
  auto now = [] {
    timespec time{};
    // Processor time of this thread only, so time spent waiting on other processes is not counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e9 + static_cast<double>(time.tv_nsec);
  };
  constexpr int kRedraws = 100;
  double full = 0, repeated = 0, redraw = 0;
  for (auto _ : state) {
    const double t0 = now();
    scene.ClearCaches();
    scene.Renderer.Render(scene.Canvas, scene.Rect, *scene.Tree);
    const double t1 = now();
    scene.Renderer.Render(scene.Canvas, scene.Rect, *scene.Tree);
    const double t2 = now();
    // Even values of i make the link hot and odd values make it normal, so each of the 100 redraws
    // changes its state.
    for (int i = 0; i < kRedraws; ++i) {
      link->SetState(i % 2 ? lsNormal : lsHot);
      scene.Renderer.RenderArea(scene.Canvas, scene.Rect, *link);
    }
    const double t3 = now();
    full += t1 - t0;
    repeated += t2 - t1;
    // The average time of one redraw, summed over the iterations.
    redraw += (t3 - t2) / kRedraws;
  }
  // Each ratio divides summed times, so uneven iterations weigh by their length.
  state.counters["repeated/full"] = repeated / full;
  state.counters["redraw/full"] = redraw / full;
  state.counters["redraw/repeated"] = redraw / repeated;
}
BENCHMARK(BM_Ratios)->Unit(benchmark::kMicrosecond);

} // namespace
