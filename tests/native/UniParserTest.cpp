/*
 * Drives the caption parser and its helpers. Captions are parsed into node trees and printed by
 * Dump as compact strings, so each case compares a single line. The tests cover tag and entity
 * handling, line breaks, dynamic tags filled by a handler, link and dynamic numbering across
 * parses, bounded nesting depth, parsers that add their own tags, the element scanner, and the
 * string and rectangle utilities.
 */
#include <gtest/gtest.h>

#include "linklabel/UniParser.h"

namespace eapack {
namespace {

// ASCII view of a wide string for messages; other characters as \uXXXX, CR and LF as \r and \n.
std::string Ascii(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    // CR and LF are spelled out so that line-break handling is visible in failure messages and in
    // expected trees.
    if (c == u'\r')
      out += "\\r";
    else if (c == u'\n')
      out += "\\n";
    else if (c >= 32 && c < 127)
      out += static_cast<char>(c);
    else {
      char buf[8];
      // Eight bytes are enough, because a char16_t never exceeds four hex digits: six characters
      // plus the terminator.
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// Declared ahead because Dump and DumpChildren call each other.
std::string Dump(const TNode &node);

std::string DumpChildren(const TParentNode &parent) {
  std::string out;
  for (const TNode *child : parent.Children()) {
    if (!out.empty())
      out += ' ';
    out += Dump(*child);
  }
  return out;
}

// 'text', B[..], I[..], U[..], L<number>[..], D<number>[..], BR, P, ?'tag'
std::string Dump(const TNode &node) {
  switch (node.GetNodeType()) {
  case ntStringNode:
    return "'" + Ascii(static_cast<const TStringNode &>(node).Text()) + "'";
  case ntStyleNode: {
    const auto &style = static_cast<const TStyleNode &>(node);
    // Any style other than bold or italic prints as U, so a strike-out node also shows up as U.
    const char *name = style.FontStyle() == fsBold ? "B" : style.FontStyle() == fsItalic ? "I" : "U";
    return std::string(name) + "[" + DumpChildren(style) + "]";
  }
  case ntLinkNode: {
    const auto &link = static_cast<const TLinkNode &>(node);
    return "L" + std::to_string(link.Number()) + "[" + DumpChildren(link) + "]";
  }
  case ntDynamicNode: {
    const auto &dynamic = static_cast<const TDynamicNode &>(node);
    return "D" + std::to_string(dynamic.Number()) + "[" + DumpChildren(dynamic) + "]";
  }
  case ntActionNode:
    // Any action other than a line break prints as P.
    return static_cast<const TActionNode &>(node).Action() == atLineBreak ? "BR" : "P";
  case ntUnknownNode:
    return "?'" + Ascii(static_cast<const TUnknownNode &>(node).Text()) + "'";
  default:
    return "#";
  }
}

// Resetting the counters first makes link and dynamic numbers start at 0 in every case. Without a
// handler, dynamic tags stay empty.
std::string ParseAndDump(const std::u16string &caption, IDynamicNodeHandler *handler = nullptr) {
  ResetNodeCounters();
  TDefaultParser parser;
  parser.SetDynamicNodeHandler(handler);
  return DumpChildren(parser.Parse(caption)->Root());
}

TEST(UniParser, BuildsTheTreeOfEachCaption) {
  // The cases pin these parsing rules: tag names ignore case; any closing tag closes the innermost
  // element; an unclosed element runs to the end; unknown or malformed tags become unknown nodes
  // holding their text; only lowercase lt and gt entities are decoded, while amp is not; CR LF
  // pairs are dropped while lone CR and LF stay; and a tag cut off at the end loses its last
  // character.
  const struct {
    std::u16string caption;
    std::string tree;
  } cases[] = {
      {u"Hello <b>big</b> world", "'Hello ' B['big'] ' world'"},
      {u"<B>x</b>", "B['x']"},
      {u"<b>x</i>", "B['x']"},
      {u"<b>bold and on", "B['bold and on']"},
      {u"<b><i>x</i>y</b>z", "B[I['x'] 'y'] 'z'"},
      {u"a<u>b</u>", "'a' U['b']"},
      {u"a<br>b", "'a' BR 'b'"},
      {u"a<P>b", "'a' P 'b'"},
      // A closing tag after a tag without content closes the enclosing element or ends the parse.
      {u"a<br></br>b", "'a' BR"},
      {u"<b>a<br></br>b</b>", "B['a' BR] 'b'"},
      {u"a</b>c", "'a'"},
      {u"<font color=red>x</font>", "?'font color=red' 'x'"},
      {u"<Link>x</LINK>", "L0['x']"},
      {u"<br/><br ><link href=x>", "?'br/' ?'br ' ?'link href=x'"},
      {u"< b>", "?' b'"},
      {u"2 &lt; 3 &amp;&gt; 1", "'2 < 3 &amp;> 1'"},
      {u"&LT;&lt;b&gt;", "'&LT;<b>'"},
      {u"&&lt;lt;", "'&<lt;'"},
      {u"line1\r\nline2", "'line1line2'"},
      {u"a\r\r\n\nb", "'a\\r\\nb'"},
      {u"a\rb\nc\td  e", "'a\\rb\\nc\\u0009d  e'"},
      {u"<b>\r\n</b>x", "B[] 'x'"},
      {u"abc<b", "'abc' ?''"},
      {u"abc<bb", "'abc' B[]"},
      {u"a<", "'a' ?''"},
      {u"a</", "'a'"},
      {u"a>b", "'a>b'"},
      {u"<>x", "?'' 'x'"},
      {u"", ""},
      {u"<b>x<dynamic>y</b>", "B['x' D0[] 'y']"},
      {u"<link>a</link> and <link>b</link>", "L0['a'] ' and ' L1['b']"},
      {u"\u00e4<i>\u4e2d</i>", "'\\u00E4' I['\\u4E2D']"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ParseAndDump(c.caption), c.tree) << Ascii(c.caption);
}

TEST(UniParser, ParseStringsJoinsTheLinesWithNothingBetween) {
  TDefaultParser parser;
  // Because the lines are joined before parsing, a tag opened on one line can be closed on the
  // next.
  EXPECT_EQ(DumpChildren(parser.ParseStrings({u"a<b>", u"c</b>", u"d"})->Root()), "'a' B['c'] 'd'");
}

class TDynamicSource : public IDynamicNodeHandler {
public:
  // The handler checks that the text arrives empty and records each number asked for. It gives the
  // source with that number if there is one, so tag 1 gets an empty string.
  void HandleDynamicNode(std::u16string &text, TDynamicNode *node) override {
    EXPECT_TRUE(text.empty());
    Numbers.push_back(node->Number());
    if (node->Number() < static_cast<std::int32_t>(Sources.size()))
      text = Sources[static_cast<std::size_t>(node->Number())];
  }
  std::vector<std::u16string> Sources;
  std::vector<std::int32_t> Numbers;
};

TEST(UniParser, DynamicTagsTakeTheirContentFromTheHandler) {
  TDynamicSource source;
  source.Sources = {u"<link>d</link> &lt;<b>x", u"", u"never"};
  // Dynamic text is parsed in place, and the link counter runs through it: the link inside the
  // dynamic text takes 1, so the next top-level link is 2. The third source is never asked for
  // because only two dynamic tags appear.
  EXPECT_EQ(ParseAndDump(u"<link>a</link><dynamic><link>b</link><DYNAMIC>", &source),
            "L0['a'] D0[L1['d'] ' <' B['x']] L2['b'] D1[]");
  EXPECT_EQ(source.Numbers, (std::vector<std::int32_t>{0, 1}));

  // Dynamic tags inside dynamic text stay empty: the inner parser has no handler.
  TDynamicSource nested;
  nested.Sources = {u"a<dynamic>b"};
  EXPECT_EQ(ParseAndDump(u"<dynamic>c", &nested), "D0['a' D1[] 'b'] 'c'");
  EXPECT_EQ(nested.Numbers, (std::vector<std::int32_t>{0}));

  EXPECT_EQ(ParseAndDump(u"<dynamic>x"), "D0[] 'x'");
}

TEST(UniParser, CountersNumberLinksAcrossParsesUntilReset) {
  ResetNodeCounters();
  TDefaultParser parser;
  auto first = parser.Parse(u"<link>a</link>");
  // Counters carry over from the first parse, so this link is 1. The dynamic counter is separate
  // and still starts at 0.
  auto second = parser.Parse(u"<link>b</link><dynamic>");
  EXPECT_EQ(DumpChildren(second->Root()), "L1['b'] D0[]");
  ResetNodeCounters();
  EXPECT_EQ(DumpChildren(parser.Parse(u"<link>c</link>")->Root()), "L0['c']");
}

// Nesting beyond the limit keeps its content in the deepest element and still matches the closing
// tags, so what follows the nest lands where it belongs.
TEST(UniParser, DeepNestingIsBoundedAndCostsNoStack) {
  // Alternating link and bold tags, all closed with b, which works because any closing tag closes
  // the innermost element.
  const std::size_t nesting = 100000;
  std::u16string caption;
  for (std::size_t i = 0; i < nesting; ++i)
    caption += i % 2 ? u"<b>" : u"<link>";
  caption += u"x";
  for (std::size_t i = 0; i < nesting; ++i)
    caption += u"</b>";
  caption += u"tail";

  TDefaultParser parser;
  auto tree = parser.Parse(caption);
  auto *x = static_cast<TStringNode *>(tree->Root().FindFirstChildOfClass(NodeClass<TStringNode>()));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Text(), u"x");
  std::size_t depth = 0;
  for (const TNode *n = x; n->Parent(); n = n->Parent())
    ++depth;
  // The string's ancestors are the elements up to the limit, plus the root.
  EXPECT_EQ(depth, kMaxNestingDepth + 1);
  // Exactly the outermost element and the tail: the surplus closing tags were matched rather than
  // ending the parse early.
  ASSERT_EQ(tree->Root().Children().size(), 2u);
  EXPECT_EQ(Dump(*tree->Root().Children()[1]), "'tail'");
  EXPECT_EQ(tree->Root().GetText(), u"xtail");

  // Up to the limit the tree follows the mark-up exactly.
  std::u16string sane;
  for (std::size_t i = 0; i < kMaxNestingDepth; ++i)
    sane += u"<i>";
  sane += u"y";
  auto saneTree = parser.Parse(sane);
  const TNode *leaf = &saneTree->Root();
  // From the root, walk kMaxNestingDepth + 1 single-child steps through the italic elements to
  // reach the text.
  for (std::size_t i = 0; i <= kMaxNestingDepth; ++i) {
    ASSERT_EQ(static_cast<const TParentNode *>(leaf)->Children().size(), 1u);
    leaf = static_cast<const TParentNode *>(leaf)->Children().front();
  }
  EXPECT_EQ(Dump(*leaf), "'y'");
}

TEST(UniParser, CreateNodeCanBeExtendedByADescendant) {
  class TSmallCapsNode : public TStyleNode {
  public:
    TSmallCapsNode() : TStyleNode(fsStrikeOut) {}
  };
  class TExtendedParser : public TDefaultParser {
  public:
    // The override receives the tag text without angle brackets. It handles "s" itself and passes
    // every other tag to the default parser.
    std::unique_ptr<TNode> CreateNode(const std::u16string &tagText) override {
      if (tagText == u"s")
        return std::make_unique<TSmallCapsNode>();
      return TDefaultParser::CreateNode(tagText);
    }
  };
  TExtendedParser parser;
  auto tree = parser.Parse(u"<s>a</s><b>c</b>");
  ASSERT_EQ(tree->Root().Children().size(), 2u);
  EXPECT_TRUE(tree->Root().Children()[0]->IsA(NodeClass<TStyleNode>()));
  EXPECT_EQ(static_cast<TParentNode *>(tree->Root().Children()[0])->Children().size(), 1u);
  // The custom node is accepted into the tree, but asking for its node type fails, because only
  // the known node classes have a type.
  try {
    tree->Root().Children()[0]->GetNodeType();
    FAIL();
  } catch (const ENodeError &e) {
    EXPECT_STREQ(e.what(), "TNode.GetNodeType: Unknown class");
  }
}

TEST(UniParser, ElementScannerPeeksPopsAndEnds) {
  TElementEnumerator scanner(u"ab</x><y");
  TElement element;
  // Peeking leaves the element in place, so the following pop returns the same text.
  scanner.PeekNextElement(element);
  EXPECT_EQ(element.Kind, ekText);
  EXPECT_EQ(element.Text, u"ab");
  scanner.PopNextElement(element);
  EXPECT_EQ(element.Text, u"ab");
  scanner.PopNextElement(element);
  EXPECT_EQ(element.Kind, ekCloseTag);
  EXPECT_EQ(element.Text, u"x");
  scanner.PopNextElement(element);
  EXPECT_EQ(element.Kind, ekOpenTag);
  EXPECT_EQ(element.Text, u""); // the unterminated tag loses its last character
  EXPECT_TRUE(scanner.IsEndReached());
  // Once the end is reached, peeking and popping both throw the same error.
  for (auto op : {&TElementEnumerator::PeekNextElement, &TElementEnumerator::PopNextElement}) {
    try {
      (scanner.*op)(element);
      FAIL();
    } catch (const EParserError &e) {
      EXPECT_STREQ(e.what(), "TElementEnumerator.GetNextElement: No more elements to return");
    }
  }
}

TEST(UniUtils, StringToolsAndStaticObjects) {
  // Only CR LF pairs are removed: "a", the pair, then "b", a lone CR, a second pair, LF, LF and a
  // final lone CR, which leaves "ab\r\n\n\r".
  EXPECT_EQ(TStringTools::RemoveLineBreaks(u"a\r\nb\r\r\n\n\n\r"), u"ab\r\n\n\r");
  std::u16string text = u"x&lt;&lt;y";
  // The return value says whether any replacement was made, so a second call with nothing left to
  // replace returns false.
  EXPECT_TRUE(TStringTools::ReplaceAll(u"&lt;", u"<", text));
  EXPECT_EQ(text, u"x<<y");
  EXPECT_FALSE(TStringTools::ReplaceAll(u"&lt;", u"<", text));
  // A replacement that forms a new occurrence is replaced again, as a search from the start would.
  text = u"aabb";
  EXPECT_TRUE(TStringTools::ReplaceAll(u"ab", u"a", text)); // aabb, aab, aa
  EXPECT_EQ(text, u"aa");
  text = u"aa";
  EXPECT_TRUE(TStringTools::ReplaceAll(u"a", u"aa", text)); // terminates
  EXPECT_EQ(text, u"aaaa");
  EXPECT_TRUE(TStringTools::StartsWith(u"abc", u"ab"));
  EXPECT_FALSE(TStringTools::StartsWith(u"abc", u"AB"));
  EXPECT_TRUE(TStringTools::EndsWith(u"abc", u"bc"));
  EXPECT_FALSE(TStringTools::EndsWith(u"c", u"bc"));
  // Trailing spaces, tabs, line breaks and control characters such as \x01 are trimmed;
  // punctuation such as "!" is kept.
  EXPECT_EQ(TStringTools::TrimRight(u" a\t\r\n \x01"), u" a");
  EXPECT_EQ(TStringTools::TrimRight(u"a!"), u"a!");
  // The edges are inclusive: x 10 equals Left and y 20 equals Bottom, yet the point is inside,
  // while x 16 lies past Right 15.
  EXPECT_TRUE(TGraphicTools::PointInRect({10, 20}, {10, 5, 15, 20}));
  EXPECT_FALSE(TGraphicTools::PointInRect({16, 20}, {10, 5, 15, 20}));
  try {
    // TStringTools offers only static helpers; constructing it throws.
    TStringTools tools;
    FAIL();
  } catch (const EGenericToolsError &e) {
    EXPECT_STREQ(e.what(), "This class cannot be instantiated");
  }
}

} // namespace
} // namespace eapack
