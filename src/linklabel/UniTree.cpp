#include "linklabel/UniTree.h"

#include <typeinfo>
#include <utility>

namespace eapack {

namespace {

std::int32_t LinkCounter = 0;
std::int32_t DynamicCounter = 0;

std::int32_t TakeNumber(std::int32_t &counter) {
  const std::int32_t value = counter;
  // Wraps instead of overflowing when a program parses without ever resetting.
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
  return value;
}

// Calls visit(node) for each descendant of the class in document order without entering matches;
// stops when visit returns false. Walks with its own stack: nesting depth costs no call stack.
template <class F> bool ForEachTopLevel(const TParentNode &parent, TNodeClass nodeClass, F visit) {
  std::vector<std::pair<const TParentNode *, std::size_t>> stack{{&parent, 0}};
  while (!stack.empty()) {
    auto &top = stack.back();
    if (top.second == top.first->Children().size()) {
      stack.pop_back();
      continue;
    }
    TNode *child = top.first->Children()[top.second++];
    if (child->IsA(nodeClass)) {
      if (!visit(child))
        return false;
    } else if (auto *childParent = dynamic_cast<const TParentNode *>(child)) {
      stack.emplace_back(childParent, 0);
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

TNodeType TNode::GetNodeType() const {
  const std::type_info &type = typeid(*this);
  if (type == typeid(TStringNode))
    return ntStringNode;
  if (type == typeid(TStyleNode))
    return ntStyleNode;
  if (type == typeid(TLinkNode))
    return ntLinkNode;
  if (type == typeid(TActionNode))
    return ntActionNode;
  if (type == typeid(TRootNode))
    return ntRootNode;
  if (type == typeid(TDynamicNode))
    return ntDynamicNode;
  if (type == typeid(TUnknownNode))
    return ntUnknownNode;
  if (type == typeid(TAreaNode))
    return ntAreaNode;
  if (type == typeid(TParentNode))
    return ntParentNode;
  if (type == typeid(TNode))
    return ntNode;
  throw ENodeError("TNode.GetNodeType: Unknown class");
}

// ---- TParentNode

TParentNode::~TParentNode() { ClearChildren(); }

void TParentNode::AddChild(TNode *node) {
  Children_.push_back(node);
  node->Parent_ = this;
}

void TParentNode::AddChild(std::unique_ptr<TNode> node) {
  Children_.push_back(node.get());
  node.release()->Parent_ = this;
}

void TParentNode::MoveChildrenTo(TParentNode &target) {
  target.Children_.reserve(target.Children_.size() + Children_.size());
  for (TNode *child : Children_) {
    target.Children_.push_back(child);
    child->Parent_ = &target;
  }
  Children_.clear();
}

void TParentNode::ClearChildren() {
  TNodeList pending;
  pending.swap(Children_);
  if (!OwnsChildren_)
    return;
  // Last child first; a parent hands its own children to the list before it goes, so that freeing a
  // deep tree never nests destructor calls.
  while (!pending.empty()) {
    TNode *node = pending.back();
    pending.pop_back();
    if (auto *parent = dynamic_cast<TParentNode *>(node); parent && parent->OwnsChildren_) {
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
    auto *area = dynamic_cast<TAreaNode *>(node);
    return !(area && area->ContainsPoint(point));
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

TLinkNode::TLinkNode() : Number_(TakeNumber(LinkCounter)) {}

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

TDynamicNode::TDynamicNode() : Number_(TakeNumber(DynamicCounter)) {}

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
  LinkRects_.clear();
  ForEachTopLevel(*this, NodeClass<TLinkNode>(), [&](TNode *link) {
    ForEachTopLevel(*static_cast<TLinkNode *>(link), NodeClass<TStringNode>(), [&](TNode *node) {
      const TRectArray &rects = static_cast<TStringNode *>(node)->Rects();
      LinkRects_.insert(LinkRects_.end(), rects.begin(), rects.end());
      return true;
    });
    return true;
  });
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
