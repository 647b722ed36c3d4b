/*
 * Chooses the tree icon of a question and puts tree positions into display order, each parent
 * ahead of its children. SortTreePositions moves the positions into a working list, from which
 * Gather recursively takes one branch after another, with OrderSiblings linking the children of
 * one parent by their previous siblings. Branches whose parent is absent follow, and items marked
 * as outside the tree come last. Taking an item out of the list as it is placed keeps it from
 * appearing twice and ends the recursion even on circular links.
 */
#include "authoring/document/UtilArbreModel.h"

#include <algorithm>
#include <list>
#include <map>

#include "authoring/document/TreePosition.h"
#include "nuvcmn/Question.h"

namespace duvodi {

namespace {

// Coloured icons use 0 to 11, so the grey ones start at 12: a hidden chapter gets 1 + 12 = 13. A
// new coloured icon numbered 12 or more would collide with them.
constexpr int kGreyOffset = 12;

int ColouredImageIndex(const CQuestion& q) {
  switch (q.GetTypeElement()) {
    case nuv::kElementChapter:
      return 1;
    case nuv::kElementQuestion:
      switch (q.GetTypeQuestion()) {
        case nuv::kTypeClosed:
          if (q.m_closedMarker1 != 0) return 5;
          return q.m_closedMarker2 != 0 ? 4 : 3;
        case nuv::kTypeDate:
          return 7;
        case nuv::kTypeOpen:
          return 6;
        case nuv::kTypeNumeric:
          return 2;
        case nuv::kTypeClosedNumbers:
        case nuv::kTypeClosedDates:
          return 4;
        default:
          return 0;
      }
    case nuv::kElementLoop:
      switch (q.GetTypeQuestion()) {
        case 2:
          return 10;
        case 3:
          return 9;
        case 4:
          return 11;
        default:
          return 8;
      }
    default:
      return 0;
  }
}

using PositionList = std::list<CTreePosition*>;

// Takes the positions of one parent out of `left`, in array order.
PositionList TakeChildren(PositionList& left, std::int32_t parent) {
  PositionList children;
  for (auto it = left.begin(); it != left.end();) {
    if ((*it)->m_parent == parent) {
      children.push_back(*it);
      it = left.erase(it);
    } else {
      ++it;
    }
  }
  return children;
}

// Looks at the previous sibling alone, not the parent, and returns null when no item left names
// it.
CTreePosition* TakeFollower(PositionList& left, std::int32_t previous) {
  auto it = std::find_if(left.begin(), left.end(), [&](CTreePosition* p) { return p->m_previous == previous; });
  if (it == left.end()) return nullptr;
  CTreePosition* p = *it;
  left.erase(it);
  return p;
}

// Writes to the callers' positions: when items 5, 7 and 9 all have previous -1, 7 ends up after 5
// and 9 after 7, and these changed links remain after the sort.
std::vector<CTreePosition*> OrderSiblings(PositionList siblings) {
  std::vector<CTreePosition*> v(siblings.begin(), siblings.end());
  // Two items claiming the same place follow each other in array order.
  for (std::size_t i = 0; i < v.size(); ++i)
    for (std::size_t j = i + 1; j < v.size(); ++j)
      if (v[j]->m_previous == v[i]->m_previous) v[j]->m_previous = v[i]->m_item;
  auto first = std::find_if(v.begin(), v.end(), [](CTreePosition* p) { return p->m_previous == -1; });
  // Moves the first child to the front and keeps the order of the others, so that the first chain
  // starts with it.
  if (first != v.end()) std::rotate(v.begin(), first, first + 1);
  PositionList rest(v.begin(), v.end());
  // Chains by their head's key; each also known by its last item's key.
  std::map<std::int32_t, std::vector<CTreePosition*>> chains;
  std::map<std::int32_t, std::int32_t> headOfLast;
  while (!rest.empty()) {
    CTreePosition* p = rest.front();
    rest.pop_front();
    std::vector<CTreePosition*> chain;
    std::int32_t head = p->m_item;
    if (auto h = headOfLast.find(p->m_previous); h != headOfLast.end()) {
      head = h->second;
      chain = std::move(chains[head]);
      chains.erase(head);
      headOfLast.erase(h);
    }
    chain.push_back(p);
    while (CTreePosition* next = TakeFollower(rest, chain.back()->m_item)) chain.push_back(next);
    headOfLast[chain.back()->m_item] = head;
    chains[head] = std::move(chain);
  }
  std::vector<CTreePosition*> ordered;
  // Broken links leave several chains, which are joined by ascending head item, not in array
  // order.
  for (auto& [key, chain] : chains) ordered.insert(ordered.end(), chain.begin(), chain.end());
  return ordered;
}

void Gather(PositionList& left, std::int32_t key, std::vector<CTreePosition*>& out) {
  for (CTreePosition* p : OrderSiblings(TakeChildren(left, key))) {
    out.push_back(p);
    Gather(left, p->m_item, out);
  }
  // Previous -1 means a first child, so a search for a follower of -1 would pull in the first
  // child of some unrelated absent parent.
  if (key == -1) return;
  // Matters for a branch with an absent parent: its siblings were not taken as children, so they
  // are reached one by one through their previous links.
  if (CTreePosition* follower = TakeFollower(left, key)) {
    out.push_back(follower);
    Gather(left, follower->m_item, out);
  }
}

}  // namespace

int GetQuestionImageIndex(const CQuestion& question) {
  int index = ColouredImageIndex(question);
  return question.m_visible ? index : index + kGreyOffset;
}

void SortTreePositions(std::vector<CTreePosition*>& positions) {
  std::vector<CTreePosition*> outside;
  PositionList left;
  for (CTreePosition* p : positions) (p->m_parent == -2 ? outside.push_back(p) : left.push_back(p));

  std::vector<CTreePosition*> result;
  Gather(left, -1, result);

  // Branches whose parents are not among the positions, chained by their
  // previous siblings.
  std::map<std::int32_t, std::vector<CTreePosition*>> chains;
  while (!left.empty()) {
    CTreePosition* p = left.front();
    left.pop_front();
    std::vector<CTreePosition*> chain;
    // Gather takes one follower per item, so a second claimant joins here. If 21 and 22 both name
    // 20, whose parent is absent, the chain 20, 21 gets 22 added and is then filed under 22.
    if (auto it = chains.find(p->m_previous); it != chains.end()) {
      chain = std::move(it->second);
      chains.erase(it);
    }
    chain.push_back(p);
    Gather(left, p->m_item, chain);
    chains[p->m_item] = std::move(chain);
  }
  // The map puts these branches in ascending order of the item they are filed under.
  for (auto& [key, chain] : chains) result.insert(result.end(), chain.begin(), chain.end());
  result.insert(result.end(), outside.begin(), outside.end());
  positions = std::move(result);
}

}  // namespace duvodi
