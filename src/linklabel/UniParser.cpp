/*
 * Turns label mark-up into a node tree. TElementEnumerator cuts the text into opening tags,
 * closing tags and text runs; it scans each element once and caches it, so a peek followed by a
 * pop costs one scan. TDefaultParser::Parse hands that scanner to ParseNode, which makes a node
 * for each tag through CreateNode and a string node for each text run, with its entities replaced,
 * and nests them under the elements still open. A dynamic tag gets its content from a separate
 * parser that reads the handler's mark-up, so the scan under way is left alone.
 */
#include "linklabel/UniParser.h"

namespace eapack {

namespace {

// The name must already be upper case, because only ASCII a to z in the text are raised: "link",
// "Link" and "LINK" all match u"LINK", and every other character must match exactly.
bool EqualsUpperAscii(std::u16string_view text, std::u16string_view upperName) {
  if (text.size() != upperName.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != upperName[i])
      return false;
  }
  return true;
}

// Runs only on text runs, after the tags are cut, so "&lt;b&gt;" becomes the text "<b>" and not a
// bold tag.
std::u16string ReplaceEntities(std::u16string text) {
  for (const TEntity &entity : kEntities)
    TStringTools::ReplaceAll(entity.Entity, entity.Replacement, text);
  return text;
}

} // namespace

// ---- TElementEnumerator

const TElement &TElementEnumerator::GetNextElement(std::size_t &next) {
  if (IsEndReached())
    throw EParserError("TElementEnumerator.GetNextElement: No more elements to return");
  if (!Cached_) {
    const std::size_t length = Text_.size();
    TElement element;
    // For "<b>x</b>" at position 0 the tag text is "b" and the next element starts at 3; at 4 the
    // closing tag's text is "b" and the next element starts at 8.
    if (Text_[Pos_] == u'<') {
      const bool closing = Pos_ + 1 < length && Text_[Pos_ + 1] == u'/';
      element.Kind = closing ? ekCloseTag : ekOpenTag;
      const std::size_t start = Pos_ + (closing ? 2 : 1);
      // Without a ">" before the last character, the last character is taken as the tag's end.
      std::size_t q = start;
      while (q + 1 < length && Text_[q] != u'>')
        ++q;
      element.Text = Text_.substr(start, q - start);
      // A lone "<" as the last character gives an empty tag and a next position one past the end,
      // which IsEndReached still counts as the end.
      CachedNext_ = q + 1;
    } else {
      element.Kind = ekText;
      std::size_t q = Pos_;
      while (q < length && Text_[q] != u'<')
        ++q;
      element.Text = Text_.substr(Pos_, q - Pos_);
      CachedNext_ = q;
    }
    CachedElement_ = std::move(element);
    Cached_ = true;
  }
  next = CachedNext_;
  return CachedElement_;
}

void TElementEnumerator::PeekNextElement(TElement &element) {
  std::size_t next;
  element = GetNextElement(next);
}

void TElementEnumerator::PopNextElement(TElement &element) {
  std::size_t next;
  element = GetNextElement(next);
  Pos_ = next;
  Cached_ = false;
}

// ---- TDefaultParser

std::unique_ptr<TNodeTree> TDefaultParser::Parse(const std::u16string &text) {
  auto tree = std::make_unique<TNodeTree>();
  Scanner_ = std::make_unique<TElementEnumerator>(TStringTools::RemoveLineBreaks(text));
  // Drops the scanner when the parse ends, also when it throws, so the parser does not keep the
  // text between calls.
  struct TRelease {
    std::unique_ptr<IElementEnumerator> &Scanner;
    ~TRelease() { Scanner.reset(); }
  } release{Scanner_};
  ParseNode(tree->Root());
  return tree;
}

std::unique_ptr<TNodeTree> TDefaultParser::ParseStrings(const std::vector<std::u16string> &lines) {
  std::u16string text;
  for (const auto &line : lines) {
    text += line;
    text += u"\r\n";
  }
  return Parse(text);
}

void TDefaultParser::ParseInto(TParentNode &parent, const std::u16string &text) {
  // A new parser has its own scanner, so a call from within CreateNode leaves the outer parse's
  // position alone. It has no dynamic node handler, so DYNAMIC tags in the inserted text stay
  // empty.
  TDefaultParser parser;
  std::unique_ptr<TNodeTree> tree = parser.Parse(text);
  tree->Root().MoveChildrenTo(parent);
}

std::unique_ptr<TNode> TDefaultParser::CreateNode(const std::u16string &tagText) {
  if (EqualsUpperAscii(tagText, u"B"))
    return std::make_unique<TStyleNode>(fsBold);
  if (EqualsUpperAscii(tagText, u"I"))
    return std::make_unique<TStyleNode>(fsItalic);
  if (EqualsUpperAscii(tagText, u"U"))
    return std::make_unique<TStyleNode>(fsUnderline);
  if (EqualsUpperAscii(tagText, u"LINK"))
    return std::make_unique<TLinkNode>();
  if (EqualsUpperAscii(tagText, u"BR"))
    return std::make_unique<TActionNode>(atLineBreak);
  if (EqualsUpperAscii(tagText, u"P"))
    return std::make_unique<TActionNode>(atParagraph);
  if (EqualsUpperAscii(tagText, u"DYNAMIC")) {
    auto node = std::make_unique<TDynamicNode>();
    InitDynamicNode(*node);
    return node;
  }
  return std::make_unique<TUnknownNode>(tagText);
}

void TDefaultParser::InitDynamicNode(TDynamicNode &node) {
  if (!DynamicNodeHandler_)
    return;
  std::u16string text;
  DynamicNodeHandler_->HandleDynamicNode(text, &node);
  if (!text.empty())
    ParseInto(node, text);
}

// An opening tag's content runs to the next closing tag of any name; a closing tag at the top level
// ends the parse. The open elements are kept on a list rather than the call stack, so that the depth
// of the mark-up costs no stack; content nested deeper than kMaxNestingDepth stays in the deepest
// element, and the tags that opened those levels still take their closing tags.
void TDefaultParser::ParseNode(TParentNode &parent) {
  std::vector<TParentNode *> open{&parent};
  std::size_t levelsBeyondLimit = 0;
  TElement element;
  while (!Scanner_->IsEndReached()) {
    Scanner_->PeekNextElement(element);
    // The closing tag's name is never checked: "<b>x</i>y" closes the bold element and puts "y" in
    // its parent.
    if (element.Kind == ekCloseTag) {
      Scanner_->PopNextElement(element);
      if (levelsBeyondLimit > 0) {
        --levelsBeyondLimit;
        continue;
      }
      open.pop_back();
      // Everything after a closing tag at the top level is ignored, so "a</b>c" yields only "a".
      if (open.empty())
        return;
      continue;
    }
    Scanner_->PopNextElement(element);
    std::unique_ptr<TNode> node;
    if (element.Kind == ekOpenTag)
      node = CreateNode(element.Text);
    else if (element.Kind == ekText)
      node = std::make_unique<TStringNode>(ReplaceEntities(std::move(element.Text)));
    else
      throw EParserError("TDefaultParser.ParseNode: Unsupported state");
    TNode *added = node.get();
    open.back()->AddChild(std::move(node));
    // Only parent nodes made from opening tags take the elements that follow; a dynamic node gets
    // its content from the handler instead.
    if (element.Kind == ekOpenTag && (added->Kinds() & nkParent) && !(added->Kinds() & nkDynamic)) {
      // open holds at most kMaxNestingDepth + 1 entries, the root and 256 elements. Each deeper
      // opening tag only adds to the count, and a closing tag takes from the count before it
      // closes a real element.
      if (open.size() <= kMaxNestingDepth)
        open.push_back(static_cast<TParentNode *>(added));
      else
        ++levelsBeyondLimit;
    }
  }
}

} // namespace eapack
