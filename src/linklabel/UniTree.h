#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linklabel/UniLinkTools.h"
#include "linklabel/UniUtils.h"

namespace eapack {

class ENodeError : public Exception {
  using Exception::Exception;
};

class TNode;
class TParentNode;

// A node class as an argument: matches nodes of the class and of its descendants.
struct TNodeClassInfo {
  bool (*Matches)(const TNode &node);
};
using TNodeClass = const TNodeClassInfo *;

template <class T> TNodeClass NodeClass() {
  static const TNodeClassInfo info{
      [](const TNode &node) { return dynamic_cast<const T *>(&node) != nullptr; }};
  return &info;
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
  TNode() = default;
  TNode(const TNode &) = delete;
  TNode &operator=(const TNode &) = delete;
  virtual ~TNode() = default;

  TParentNode *Parent() const { return Parent_; }
  // The ordinal of the node's exact class; raises for classes that are not part of the tree's set.
  TNodeType GetNodeType() const;
  bool IsA(TNodeClass nodeClass) const { return nodeClass->Matches(*this); }

private:
  friend class TParentNode;
  TParentNode *Parent_ = nullptr;
};

class TParentNode : public TNode {
public:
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

private:
  TNodeList Children_;
  bool OwnsChildren_ = true;
};

class TAreaNode : public TParentNode {
public:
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

private:
  TPoint StartPos_;
  TFontStyles Style_ = 0;
  TColor Color_ = 0;
};

class TStyleNode : public TAreaNode {
public:
  explicit TStyleNode(TFontStyles fontStyle) : FontStyle_(fontStyle) {}
  TFontStyles FontStyle() const { return FontStyle_; }

private:
  TFontStyles FontStyle_;
};

class TLinkNode : public TAreaNode {
public:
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
  TDynamicNode();
  std::int32_t Number() const { return Number_; }

private:
  std::int32_t Number_;
};

class TRootNode : public TAreaNode {
public:
  const TRectArray &LinkRects() const { return LinkRects_; }
  // Hit tests for links use the cached link rectangles once a layout has filled them.
  bool HasAreaAt(const TPoint &point, TNodeClass nodeClass) const override;
  void UpdateLinkRects();

private:
  TRectArray LinkRects_;
};

class TStringNode : public TNode {
public:
  explicit TStringNode(std::u16string text) : Text_(std::move(text)) {}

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
  explicit TActionNode(TActionType action) : Action_(action) {}
  TActionType Action() const { return Action_; }

private:
  TActionType Action_;
};

class TUnknownNode : public TNode {
public:
  explicit TUnknownNode(std::u16string text) : Text_(std::move(text)) {}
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
