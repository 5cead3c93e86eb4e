#include "linklabel/UniTree.h"

#include <array>
#include <bit>
#include <typeinfo>
#include <utility>

namespace eapack {

namespace {

std::int32_t LinkCounter = 0;
// Counts changes to the children of any parent, so that caches of tree structure know when to look
// again. Trees are built once per caption and then only read.
std::uint64_t StructureVersion = 0;
std::int32_t DynamicCounter = 0;

std::int32_t TakeNumber(std::int32_t &counter) {
  const std::int32_t value = counter;
  // Wraps instead of overflowing when a program parses without ever resetting.
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
  return value;
}

// The walk's stack of parents and the index of the next child in each; the first levels live inside
// the object, so that the usual shallow walk allocates nothing.
class TWalkStack {
public:
  struct TLevel {
    const TParentNode *Parent;
    std::size_t Next;
  };
  bool Empty() const { return Size_ == 0; }
  TLevel &Top() { return Size_ <= kInline ? Inline_[Size_ - 1] : Deeper_.back(); }
  void Push(const TParentNode *parent) {
    if (Size_ < kInline)
      Inline_[Size_] = {parent, 0};
    else
      Deeper_.push_back({parent, 0});
    ++Size_;
  }
  void Pop() {
    if (Size_ > kInline)
      Deeper_.pop_back();
    --Size_;
  }

private:
  static constexpr std::size_t kInline = 32;
  std::array<TLevel, kInline> Inline_;
  std::vector<TLevel> Deeper_;
  std::size_t Size_ = 0;
};

// Calls visit(node) for each descendant of the class in document order without entering matches;
// stops when visit returns false. Walks with its own stack: nesting depth costs no call stack.
template <class F> bool ForEachTopLevel(const TParentNode &parent, TNodeClass nodeClass, F visit) {
  TWalkStack stack;
  stack.Push(&parent);
  while (!stack.Empty()) {
    TWalkStack::TLevel &top = stack.Top();
    if (top.Next == top.Parent->Children().size()) {
      stack.Pop();
      continue;
    }
    TNode *child = top.Parent->Children()[top.Next++];
    if (child->IsA(nodeClass)) {
      if (!visit(child))
        return false;
    } else if (child->Kinds() & nkParent) {
      stack.Push(static_cast<const TParentNode *>(child));
    }
  }
  return true;
}

} // namespace

void ResetNodeCounters() {
  LinkCounter = 0;
  DynamicCounter = 0;
}

// ---- TNode

// The bit of the node's own class is the highest it carries and its number is the type's ordinal;
// the run-time type tells, once per node, whether the node is exactly of that class.
TNodeType TNode::CheckNodeType() const {
  const int type = std::bit_width(Kinds_) - 1;
  if (ExactClass_ == 0) {
    static const std::type_info *const classes[] = {
        &typeid(TNode),       &typeid(TParentNode),  &typeid(TAreaNode), &typeid(TStyleNode),
        &typeid(TLinkNode),   &typeid(TDynamicNode), &typeid(TRootNode), &typeid(TStringNode),
        &typeid(TActionNode), &typeid(TUnknownNode)};
    ExactClass_ = typeid(*this) == *classes[type] ? 1 : 2;
  }
  if (ExactClass_ != 1)
    throw ENodeError("TNode.GetNodeType: Unknown class");
  return static_cast<TNodeType>(type);
}

// ---- TParentNode

TParentNode::~TParentNode() { ClearChildren(); }

void TParentNode::AddChild(TNode *node) {
  ++StructureVersion;
  Children_.push_back(node);
  node->Parent_ = this;
}

void TParentNode::AddChild(std::unique_ptr<TNode> node) {
  ++StructureVersion;
  Children_.push_back(node.get());
  node.release()->Parent_ = this;
}

void TParentNode::MoveChildrenTo(TParentNode &target) {
  ++StructureVersion;
  target.Children_.reserve(target.Children_.size() + Children_.size());
  for (TNode *child : Children_) {
    target.Children_.push_back(child);
    child->Parent_ = &target;
  }
  Children_.clear();
}

void TParentNode::ClearChildren() {
  ++StructureVersion;
  TNodeList pending;
  pending.swap(Children_);
  if (!OwnsChildren_)
    return;
  // Last child first; a parent hands its own children to the list before it goes, so that freeing a
  // deep tree never nests destructor calls.
  while (!pending.empty()) {
    TNode *node = pending.back();
    pending.pop_back();
    if (auto *parent = (node->Kinds() & nkParent) ? static_cast<TParentNode *>(node) : nullptr;
        parent && parent->OwnsChildren_) {
      pending.insert(pending.end(), parent->Children_.begin(), parent->Children_.end());
      parent->Children_.clear();
    }
    delete node;
  }
}

TNode *TParentNode::FindFirstChildOfClass(TNodeClass nodeClass) const {
  TNode *result = nullptr;
  ForEachTopLevel(*this, nodeClass, [&](TNode *node) {
    result = node;
    return false;
  });
  return result;
}

std::unique_ptr<INodeEnumerator> TParentNode::GetTopLevelEnumerator(TNodeClass nodeClass) const {
  TNodeList nodes;
  ForEachTopLevel(*this, nodeClass, [&](TNode *node) {
    nodes.push_back(node);
    return true;
  });
  return std::make_unique<TTopLevelNodeEnumerator>(std::move(nodes));
}

// ---- TAreaNode

bool TAreaNode::ContainsPoint(const TPoint &point) const {
  return !ForEachTopLevel(*this, NodeClass<TStringNode>(), [&](TNode *node) {
    return !static_cast<TStringNode *>(node)->ContainsPoint(point);
  });
}

bool TAreaNode::HasAreaAt(const TPoint &point, TNodeClass nodeClass) const {
  return !ForEachTopLevel(*this, nodeClass, [&](TNode *node) {
    return !((node->Kinds() & nkArea) && static_cast<TAreaNode *>(node)->ContainsPoint(point));
  });
}

// The first area of the class in document order among the areas that contain the point, searching
// inside every containing area of another class.
TAreaNode *TAreaNode::FindAreaAt(const TPoint &point, TNodeClass nodeClass) const {
  struct TLevel {
    TNodeList Areas;
    std::size_t Next = 0;
  };
  auto areasUnder = [](const TAreaNode &area) {
    TLevel level;
    ForEachTopLevel(area, NodeClass<TAreaNode>(), [&](TNode *node) {
      level.Areas.push_back(node);
      return true;
    });
    return level;
  };
  std::vector<TLevel> stack;
  stack.push_back(areasUnder(*this));
  while (!stack.empty()) {
    TLevel &level = stack.back();
    if (level.Next == level.Areas.size()) {
      stack.pop_back();
      continue;
    }
    auto *area = static_cast<TAreaNode *>(level.Areas[level.Next++]);
    if (!area->ContainsPoint(point))
      continue;
    if (area->IsA(nodeClass))
      return area;
    stack.push_back(areasUnder(*area));
  }
  return nullptr;
}

std::unique_ptr<IRectEnumerator> TAreaNode::GetRects() const {
  TRectList rects;
  ForEachTopLevel(*this, NodeClass<TStringNode>(), [&](TNode *node) {
    for (const TRect &rect : static_cast<TStringNode *>(node)->Rects())
      rects.Add(rect);
    return true;
  });
  return std::make_unique<TRectEnumerator>(std::move(rects));
}

std::u16string TAreaNode::GetText() const {
  std::u16string text;
  ForEachTopLevel(*this, NodeClass<TStringNode>(), [&](TNode *node) {
    text += static_cast<TStringNode *>(node)->Text();
    return true;
  });
  return text;
}

// ---- TLinkNode, TDynamicNode

TLinkNode::TLinkNode() : TAreaNode(kKind), Number_(TakeNumber(LinkCounter)) {}

TColor TLinkNode::GetColor() const {
  switch (State_) {
  case lsNormal:
    return clLinkNormal;
  case lsClicked:
    return clLinkClicked;
  case lsHot:
    return clLinkHot;
  }
  return TAreaNode::GetColor();
}

TDynamicNode::TDynamicNode() : TAreaNode(kKind), Number_(TakeNumber(DynamicCounter)) {}

// ---- TRootNode

bool TRootNode::HasAreaAt(const TPoint &point, TNodeClass nodeClass) const {
  if (nodeClass == NodeClass<TLinkNode>() && !LinkRects_.empty()) {
    for (const TRect &rect : LinkRects_)
      if (TGraphicTools::PointInRect(point, rect))
        return true;
    return false;
  }
  return TAreaNode::HasAreaAt(point, nodeClass);
}

void TRootNode::UpdateLinkRects() {
  if (LinkStringsVersion_ != StructureVersion) {
    LinkStrings_.clear();
    ForEachTopLevel(*this, NodeClass<TLinkNode>(), [&](TNode *link) {
      ForEachTopLevel(*static_cast<TLinkNode *>(link), NodeClass<TStringNode>(), [&](TNode *node) {
        LinkStrings_.push_back(static_cast<TStringNode *>(node));
        return true;
      });
      return true;
    });
    LinkStringsVersion_ = StructureVersion;
  }
  LinkRects_.clear();
  for (const TStringNode *node : LinkStrings_)
    LinkRects_.insert(LinkRects_.end(), node->Rects().begin(), node->Rects().end());
}

// ---- TStringNode

const TWordInfo &TStringNode::GetWordInfo(std::size_t index) const {
  if (index >= WordInfos_.size())
    throw ENodeError("TStringNode.GetWordInfo: Index out of bounds");
  return WordInfos_[index];
}

void TStringNode::ClearWordInfos() {
  WordInfos_.clear();
  PieceWidths_.clear();
  FirstWordWidth_ = -1;
}

bool TStringNode::FindPieceWidth(std::size_t firstWord, std::size_t lastWord, std::int32_t &width) const {
  if (firstWord == 0 && lastWord == 0) {
    width = FirstWordWidth_;
    return width >= 0;
  }
  if (firstWord >= PieceWidths_.size() || PieceWidths_[firstWord].LastWord != lastWord)
    return false;
  width = PieceWidths_[firstWord].Width;
  return true;
}

void TStringNode::SetPieceWidth(std::size_t firstWord, std::size_t lastWord, std::int32_t width) {
  if (firstWord == 0 && lastWord == 0) {
    FirstWordWidth_ = width;
    return;
  }
  if (firstWord >= PieceWidths_.size())
    PieceWidths_.resize(firstWord + 1);
  PieceWidths_[firstWord] = {lastWord, width};
}

bool TStringNode::ContainsPoint(const TPoint &point) const {
  for (const TRect &rect : Rects_)
    if (TGraphicTools::PointInRect(point, rect))
      return true;
  return false;
}

// ---- enumerators, tree

TNode *TTopLevelNodeEnumerator::GetNextNode() {
  if (Index_ >= Nodes_.size())
    throw ENodeError("No more nodes to return");
  return Nodes_[Index_++];
}

void TRectEnumerator::GetNextRect(TRect &rect) {
  if (Index_ >= Rects_.Count())
    throw ENodeError("No more records to return");
  rect = Rects_[Index_++];
}

TNodeTree::TNodeTree() : Root_(std::make_unique<TRootNode>()) {
  Root_->SetStyle(0);
  Root_->SetColor(clWindowText);
}

} // namespace eapack
