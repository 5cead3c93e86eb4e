#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linklabel/UniTree.h"

namespace eapack {

class EParserError : public Exception {
  using Exception::Exception;
};

enum TElementKind : std::int32_t { ekOpenTag = 0, ekCloseTag = 1, ekText = 2 };

struct TElement {
  TElementKind Kind = ekText;
  std::u16string Text;
};

struct TEntity {
  std::u16string_view Entity;
  std::u16string_view Replacement;
};

// Replaced in text runs, in this order, each everywhere it occurs.
inline constexpr TEntity kEntities[] = {{u"&lt;", u"<"}, {u"&gt;", u">"}};

// Nesting of elements with content deeper than this keeps the content of further levels in the
// deepest element: trees stay shallow enough for every walk over them to be cheap.
inline constexpr std::size_t kMaxNestingDepth = 256;

class IElementEnumerator {
public:
  virtual ~IElementEnumerator() = default;
  virtual void PopNextElement(TElement &element) = 0;
  virtual void PeekNextElement(TElement &element) = 0;
  virtual bool IsEndReached() const = 0;
};

// Cuts one text into tags and text runs.
class TElementEnumerator : public IElementEnumerator {
public:
  explicit TElementEnumerator(std::u16string text) : Text_(std::move(text)) {}
  void PopNextElement(TElement &element) override;
  void PeekNextElement(TElement &element) override;
  bool IsEndReached() const override { return Pos_ >= Text_.size(); }

private:
  // The element at the position and where the next one starts; scanned once, then cached.
  const TElement &GetNextElement(std::size_t &next);

  std::u16string Text_;
  std::size_t Pos_ = 0; // 0-based
  bool Cached_ = false;
  TElement CachedElement_;
  std::size_t CachedNext_ = 0;
};

class IDynamicNodeHandler {
public:
  virtual ~IDynamicNodeHandler() = default;
  // Supplies the mark-up shown in place of a dynamic tag; empty for nothing.
  virtual void HandleDynamicNode(std::u16string &text, TDynamicNode *node) = 0;
};

class IParser {
public:
  virtual ~IParser() = default;
  virtual std::unique_ptr<TNodeTree> Parse(const std::u16string &text) = 0;
  // Parses the lines joined by CR LF, which Parse then deletes.
  virtual std::unique_ptr<TNodeTree> ParseStrings(const std::vector<std::u16string> &lines) = 0;
  // The handler is not owned; none by default.
  virtual void SetDynamicNodeHandler(IDynamicNodeHandler *handler) = 0;
  // Parses the text and appends its top-level nodes to the parent.
  virtual void ParseInto(TParentNode &parent, const std::u16string &text) = 0;
};

class TDefaultParser : public IParser {
public:
  std::unique_ptr<TNodeTree> Parse(const std::u16string &text) override;
  std::unique_ptr<TNodeTree> ParseStrings(const std::vector<std::u16string> &lines) override;
  void SetDynamicNodeHandler(IDynamicNodeHandler *handler) override { DynamicNodeHandler_ = handler; }
  void ParseInto(TParentNode &parent, const std::u16string &text) override;

  // The node for an opening tag's text; a descendant may recognise more tags.
  virtual std::unique_ptr<TNode> CreateNode(const std::u16string &tagText);

private:
  void ParseNode(TParentNode &parent);
  void InitDynamicNode(TDynamicNode &node);

  IDynamicNodeHandler *DynamicNodeHandler_ = nullptr;
  std::unique_ptr<IElementEnumerator> Scanner_;
};

} // namespace eapack
