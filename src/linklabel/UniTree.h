#pragma once
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "linklabel/UniLinkTools.h"
#include "linklabel/UniUtils.h"

namespace eapack {

class ENodeError : public Exception {
  using Exception::Exception;
};

class TNode;
class TParentNode;
class TAreaNode;
class TStyleNode;
class TLinkNode;
class TDynamicNode;
class TRootNode;
class TStringNode;
class TActionNode;
class TUnknownNode;

// The node classes of the tree, one bit each, numbered as TNodeType; a node carries the bits of its
// class and of every base, so that type tests are a mask and need no run-time type lookup.
enum : std::uint32_t {
  nkNode = 1u << 0,
  nkParent = 1u << 1,
  nkArea = 1u << 2,
  nkStyle = 1u << 3,
  nkLink = 1u << 4,
  nkDynamic = 1u << 5,
  nkRoot = 1u << 6,
  nkString = 1u << 7,
  nkAction = 1u << 8,
  nkUnknown = 1u << 9,
};

// A node class as an argument: matches nodes of the class and of its descendants. Classes of the
// tree match by their bits (a set of several bits matches any of them); others by a type test.
struct TNodeClassInfo {
  std::uint32_t Kinds;
  bool (*Matches)(const TNode &node);
};
using TNodeClass = const TNodeClassInfo *;

template <class T>
constexpr bool kIsTreeClass =
    std::is_same_v<T, TNode> || std::is_same_v<T, TParentNode> || std::is_same_v<T, TAreaNode> ||
    std::is_same_v<T, TStyleNode> || std::is_same_v<T, TLinkNode> || std::is_same_v<T, TDynamicNode> ||
    std::is_same_v<T, TRootNode> || std::is_same_v<T, TStringNode> || std::is_same_v<T, TActionNode> ||
    std::is_same_v<T, TUnknownNode>;

template <class T> TNodeClass NodeClass() {
  if constexpr (kIsTreeClass<T>) {
    static const TNodeClassInfo info{T::kKind, nullptr};
    return &info;
  } else {
    static const TNodeClassInfo info{
        0, [](const TNode &node) { return dynamic_cast<const T *>(&node) != nullptr; }};
    return &info;
  }
}

enum TNodeType : std::int32_t {
  ntNode = 0,
  ntParentNode = 1,
  ntAreaNode = 2,
  ntStyleNode = 3,
  ntLinkNode = 4,
  ntDynamicNode = 5,
  ntRootNode = 6,
  ntStringNode = 7,
  ntActionNode = 8,
  ntUnknownNode = 9,
};

using TNodeList = std::vector<TNode *>;

struct TWordInfo {
  bool EndsWithSpace = false;
  std::int32_t SpaceWidth = 0;
  std::int32_t Width = 0;
  friend bool operator==(const TWordInfo &, const TWordInfo &) = default;
};
using TWordInfoArray = std::vector<TWordInfo>;

// The numbering of links and dynamic nodes, shared by the whole program.
void ResetNodeCounters();

class INodeEnumerator {
public:
  virtual ~INodeEnumerator() = default;
  virtual TNode *GetNextNode() = 0;
  virtual bool HasNextNode() const = 0;
  virtual void Reset() = 0;
};

class IRectEnumerator {
public:
  virtual ~IRectEnumerator() = default;
  virtual void GetNextRect(TRect &rect) = 0;
  virtual bool HasNextRect() const = 0;
  virtual void Reset() = 0;
};

class TNode {
public:
  static constexpr std::uint32_t kKind = nkNode;
  TNode() : Kinds_(kKind) {}
  TNode(const TNode &) = delete;
  TNode &operator=(const TNode &) = delete;
  virtual ~TNode() = default;

  TParentNode *Parent() const { return Parent_; }
  // The ordinal of the node's exact class; raises for classes that are not part of the tree's set.
  TNodeType GetNodeType() const {
    return ExactClass_ == 1 ? static_cast<TNodeType>(std::bit_width(Kinds_) - 1) : CheckNodeType();
  }
  bool IsA(TNodeClass nodeClass) const {
    return nodeClass->Kinds ? (Kinds_ & nodeClass->Kinds) != 0 : nodeClass->Matches(*this);
  }
  // The class bits of the node (nkNode, nkParent, ...).
  std::uint32_t Kinds() const { return Kinds_; }

protected:
  explicit TNode(std::uint32_t kinds) : Kinds_(kinds | kKind) {}

private:
  TNodeType CheckNodeType() const;

  friend class TParentNode;
  TParentNode *Parent_ = nullptr;
  std::uint32_t Kinds_;
  // Whether the node is exactly of the class its bits name (1) or of a descendant (2); 0 until asked.
  mutable std::uint8_t ExactClass_ = 0;
};

class TParentNode : public TNode {
public:
  static constexpr std::uint32_t kKind = nkParent;
  TParentNode() : TNode(kKind) {}
  ~TParentNode() override;

  const TNodeList &Children() const { return Children_; }
  bool OwnsChildren() const { return OwnsChildren_; }
  void SetOwnsChildren(bool value) { OwnsChildren_ = value; }

  // Appends the node and sets its parent; the node belongs to this parent when it owns its children.
  void AddChild(TNode *node);
  void AddChild(std::unique_ptr<TNode> node);
  // Appends every child to the target, which takes them over on the terms of its own OwnsChildren;
  // this parent is left empty. Either all children move or, on failure, none.
  void MoveChildrenTo(TParentNode &target);
  // Frees the children (and everything below them) when this parent owns them; never recurses, so any
  // depth of nesting is safe.
  void ClearChildren();
  // The first node of the class in document order; parents of another class are searched, nodes of
  // the class are not entered.
  TNode *FindFirstChildOfClass(TNodeClass nodeClass) const;
  // The descendants of the class in document order, without those nested inside a match.
  std::unique_ptr<INodeEnumerator> GetTopLevelEnumerator(TNodeClass nodeClass) const;

protected:
  explicit TParentNode(std::uint32_t kinds) : TNode(kinds | kKind) {}

private:
  TNodeList Children_;
  bool OwnsChildren_ = true;
};

class TAreaNode : public TParentNode {
public:
  static constexpr std::uint32_t kKind = nkArea;
  TAreaNode() : TParentNode(kKind) {}
  TPoint StartPos() const { return StartPos_; }
  void SetStartPos(const TPoint &value) { StartPos_ = value; }
  TFontStyles Style() const { return Style_; }
  void SetStyle(TFontStyles value) { Style_ = value; }
  TColor Color() const { return Color_; }
  void SetColor(TColor value) { Color_ = value; }

  virtual TFontStyles GetStyle() const { return Style_; }
  virtual TColor GetColor() const { return Color_; }
  virtual bool HasAreaAt(const TPoint &point, TNodeClass nodeClass) const;

  TAreaNode *FindAreaAt(const TPoint &point, TNodeClass nodeClass) const;
  bool ContainsPoint(const TPoint &point) const;
  std::unique_ptr<IRectEnumerator> GetRects() const;
  std::u16string GetText() const;

protected:
  explicit TAreaNode(std::uint32_t kinds) : TParentNode(kinds | kKind) {}

private:
  TPoint StartPos_;
  TFontStyles Style_ = 0;
  TColor Color_ = 0;
};

class TStyleNode : public TAreaNode {
public:
  static constexpr std::uint32_t kKind = nkStyle;
  explicit TStyleNode(TFontStyles fontStyle) : TAreaNode(kKind), FontStyle_(fontStyle) {}
  TFontStyles FontStyle() const { return FontStyle_; }

private:
  TFontStyles FontStyle_;
};

class TLinkNode : public TAreaNode {
public:
  static constexpr std::uint32_t kKind = nkLink;
  TLinkNode();
  TLinkState State() const { return State_; }
  void SetState(TLinkState value) { State_ = value; }
  std::int32_t Number() const { return Number_; }
  // The placeholder colour of the link's state; the renderer turns it into a real colour.
  TColor GetColor() const override;

private:
  TLinkState State_ = lsNormal;
  std::int32_t Number_;
};

class TDynamicNode : public TAreaNode {
public:
  static constexpr std::uint32_t kKind = nkDynamic;
  TDynamicNode();
  std::int32_t Number() const { return Number_; }

private:
  std::int32_t Number_;
};

class TRootNode : public TAreaNode {
public:
  static constexpr std::uint32_t kKind = nkRoot;
  TRootNode() : TAreaNode(kKind) {}
  const TRectArray &LinkRects() const { return LinkRects_; }
  // Hit tests for links use the cached link rectangles once a layout has filled them.
  bool HasAreaAt(const TPoint &point, TNodeClass nodeClass) const override;
  void UpdateLinkRects();

private:
  TRectArray LinkRects_;
  // The text runs of the top-level links in order, found again only when some tree has changed.
  std::vector<const TStringNode *> LinkStrings_;
  std::uint64_t LinkStringsVersion_ = UINT64_MAX;
};

class TStringNode : public TNode {
public:
  static constexpr std::uint32_t kKind = nkString;
  explicit TStringNode(std::u16string text) : TNode(kKind), Text_(std::move(text)) {}

  const std::u16string &Text() const { return Text_; }
  const TRectArray &Rects() const { return Rects_; }
  void AddRect(const TRect &rect) { Rects_.push_back(rect); }
  void ClearRects() { Rects_.clear(); }

  const TWordInfoArray &WordInfos() const { return WordInfos_; }
  void AddWordInfo(const TWordInfo &info) { WordInfos_.push_back(info); }
  const TWordInfo &GetWordInfo(std::size_t index) const;
  bool HasWordInfo(std::size_t index) const { return index < WordInfos_.size(); }
  // Forgets every measurement of the text (word widths and line pieces).
  void ClearWordInfos();

  // Widths of line pieces, the words first..last drawn as one string, kept beside the word widths so
  // that a repeated layout measures nothing: one entry per first word (the latest layout's), and one
  // for the first word alone, which a continued run measures besides its first piece.
  bool FindPieceWidth(std::size_t firstWord, std::size_t lastWord, std::int32_t &width) const;
  void SetPieceWidth(std::size_t firstWord, std::size_t lastWord, std::int32_t width);

  bool Continued() const { return Continued_; }
  void SetContinued(bool value) { Continued_ = value; }
  bool ContainsPoint(const TPoint &point) const;

private:
  struct TPieceWidth {
    std::size_t LastWord = SIZE_MAX;
    std::int32_t Width = 0;
  };
  std::u16string Text_;
  TRectArray Rects_;
  TWordInfoArray WordInfos_;
  std::vector<TPieceWidth> PieceWidths_;
  std::int32_t FirstWordWidth_ = -1;
  bool Continued_ = false;
};

class TActionNode : public TNode {
public:
  static constexpr std::uint32_t kKind = nkAction;
  explicit TActionNode(TActionType action) : TNode(kKind), Action_(action) {}
  TActionType Action() const { return Action_; }

private:
  TActionType Action_;
};

class TUnknownNode : public TNode {
public:
  static constexpr std::uint32_t kKind = nkUnknown;
  explicit TUnknownNode(std::u16string text) : TNode(kKind), Text_(std::move(text)) {}
  const std::u16string &Text() const { return Text_; }

private:
  std::u16string Text_;
};

// Lists nodes collected when it was created.
class TTopLevelNodeEnumerator : public INodeEnumerator {
public:
  explicit TTopLevelNodeEnumerator(TNodeList nodes) : Nodes_(std::move(nodes)) {}
  TNode *GetNextNode() override;
  bool HasNextNode() const override { return Index_ < Nodes_.size(); }
  void Reset() override { Index_ = 0; }

private:
  TNodeList Nodes_;
  std::size_t Index_ = 0;
};

class TRectEnumerator : public IRectEnumerator {
public:
  explicit TRectEnumerator(TRectList rects) : Rects_(std::move(rects)) {}
  void GetNextRect(TRect &rect) override;
  bool HasNextRect() const override { return Index_ < Rects_.Count(); }
  void Reset() override { Index_ = 0; }

private:
  TRectList Rects_;
  std::size_t Index_ = 0;
};

class TNodeTree {
public:
  TNodeTree();
  TNodeTree(const TNodeTree &) = delete;
  TNodeTree &operator=(const TNodeTree &) = delete;

  TRootNode &Root() const { return *Root_; }
  TAreaNode *FindAreaAt(const TPoint &point, TNodeClass nodeClass) const {
    return Root_->FindAreaAt(point, nodeClass);
  }
  bool HasAreaAt(const TPoint &point, TNodeClass nodeClass) const {
    return Root_->HasAreaAt(point, nodeClass);
  }
  std::unique_ptr<INodeEnumerator> GetTopLevelEnumerator(TNodeClass nodeClass) const {
    return Root_->GetTopLevelEnumerator(nodeClass);
  }

private:
  std::unique_ptr<TRootNode> Root_;
};

} // namespace eapack
