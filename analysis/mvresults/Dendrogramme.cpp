/*
 * Turns a list of merges into a drawn tree by walking back from the last merge. The constructor
 * links each merge to the earlier merges that formed its two sides; Expand and Child follow those
 * links down, marking the kc classes on the way and stopping at kd groups. Place and the end of
 * Build then give each node its position and level. BuildTree needs an empty tree, since nodes are
 * only appended and the first one is taken as the root.
 */
#include "analysis/mvresults/Dendrogramme.h"

#include <algorithm>
#include <map>

namespace zizuzoz {

class CDendrogramBuilder {
 public:
  CDendrogramBuilder(const SMergeRecords& r, std::int32_t kc, std::int32_t kd, CDendogramme& tree)
      : m_r(r), m_kc(kc), m_kd(kd), m_tree(tree) {
    // For each merge, the latest earlier merge of each of its two elements (-1: none).
    const std::size_t m = r.merges.size();
    m_previous.assign(m, {-1, -1});
    std::map<std::int32_t, std::int32_t> last;
    for (std::size_t j = 0; j < m; ++j) {
      const auto [a, b] = r.merges[j];
      // The lookups come before the update of `last`, or a merge would point to itself. With
      // merges (0,1), (2,3), (0,2) the third entry becomes {0, 1}: element 0 was last in merge 0,
      // element 2 in merge 1.
      const auto pa = last.find(a), pb = last.find(b);
      m_previous[j] = {pa == last.end() ? -1 : pa->second, pb == last.end() ? -1 : pb->second};
      last[a] = last[b] = static_cast<std::int32_t>(j);
    }
  }

  void Build() {
    const std::int32_t n = m_r.elements;
    auto root = std::make_unique<CClassificationGroupe>();
    // Merges run from 0 to n - 2, so the last one joins everything and is the root.
    root->m_mergeIndex = n - 2;
    CClassificationGroupe* r = root.get();
    m_tree.m_nodes.push_back(std::move(root));
    if (n < 2) {
      // One element: nothing was merged; the root holds it.
      r->m_mergeIndex = -1;
      Own(0, r->m_members);
      r->m_count = static_cast<std::int32_t>(r->m_members.size());
      m_tree.m_classes.push_back(r);
      r->m_classNumber = 1;
    } else {
      Expand(*r, true);
    }
    double position = 0;
    Place(*r, position);
    // Levels are ranks among the merge indexes in use: with -1, 1, 2 and 3 present, the unmerged
    // elements (-1) are on level 0 and merge 3 is on level 3.
    std::vector<std::int32_t> indexes;
    for (const auto& node : m_tree.m_nodes) indexes.push_back(node->m_mergeIndex);
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (const auto& node : m_tree.m_nodes)
      node->m_level = static_cast<std::int32_t>(std::lower_bound(indexes.begin(), indexes.end(), node->m_mergeIndex) -
                                                indexes.begin());
    m_tree.m_levelCount = static_cast<std::int32_t>(indexes.size());
  }

 private:
  void Own(std::int32_t e, std::vector<std::int32_t>& out) const {
    if (!m_r.startGroups.empty()) {
      if (e >= 0 && e < static_cast<std::int32_t>(m_r.startGroups.size()))
        out.insert(out.end(), m_r.startGroups[static_cast<std::size_t>(e)].begin(),
                   m_r.startGroups[static_cast<std::size_t>(e)].end());
    } else {
      out.push_back(e);
    }
  }

  void Expand(CClassificationGroupe& node, bool classFlag) {
    const std::int32_t j = node.m_mergeIndex;
    // After merge j, n - j - 1 groups are left: of 5 elements, merge 1 leaves 3, and an unmerged
    // element (j = -1) gives 5. g grows on the way down, so the first node of a branch to reach kc
    // is a class, and clearing classFlag keeps its descendants from becoming classes too.
    const std::int32_t g = m_r.elements - j - 1;
    if (g >= m_kc && classFlag) {
      m_tree.m_classes.push_back(&node);
      node.m_classNumber = static_cast<std::int32_t>(m_tree.m_classes.size());
      classFlag = false;
    }
    if (j < 0) return;
    // From kd groups on the drawing stops: the node gets no children and holds the interviews of
    // both sides itself.
    if (g < m_kd) {
      node.m_left = Child(node, j, 0, classFlag);
      node.m_right = Child(node, j, 1, classFlag);
      node.m_count = node.m_left->m_count + node.m_right->m_count;
    } else {
      Collect(j, 0, node.m_members);
      Collect(j, 1, node.m_members);
      node.m_count = static_cast<std::int32_t>(node.m_members.size());
    }
  }

  // The element on `side` of merge j (0 survivor, 1 absorbed).
  std::int32_t Element(std::int32_t j, int side) const {
    const auto& m = m_r.merges[static_cast<std::size_t>(j)];
    return side == 0 ? m.first : m.second;
  }
  std::int32_t Previous(std::int32_t j, int side) const {
    const auto& p = m_previous[static_cast<std::size_t>(j)];
    return side == 0 ? p.first : p.second;
  }

  CClassificationGroupe* Child(CClassificationGroupe& parent, std::int32_t j, int side, bool classFlag) {
    auto child = std::make_unique<CClassificationGroupe>();
    CClassificationGroupe* c = child.get();
    c->m_parent = &parent;
    const std::int32_t before = Previous(j, side);
    if (before >= 0) {
      c->m_height = m_r.shares[static_cast<std::size_t>(before)];
      c->m_mergeIndex = before;
    } else {
      Own(Element(j, side), c->m_members);
      c->m_height = m_r.startGroups.empty() ? 100 : m_r.startShare;
      c->m_count = static_cast<std::int32_t>(c->m_members.size());
      c->m_mergeIndex = -1;
    }
    // Stored before Expand so that a parent precedes its children in m_nodes; c stays valid
    // because a growing vector moves only the owning pointers.
    m_tree.m_nodes.push_back(std::move(child));
    Expand(*c, classFlag);
    return c;
  }

  // The interviews of the element on `side` of merge j as of that merge;
  // a work list instead of recursion, so a long chain of merges cannot
  // exhaust the stack.
  void Collect(std::int32_t j, int side, std::vector<std::int32_t>& out) const {
    std::vector<std::pair<std::int32_t, int>> pending{{j, side}};
    while (!pending.empty()) {
      const auto [at, s] = pending.back();
      pending.pop_back();
      const std::int32_t before = Previous(at, s);
      if (before < 0) {
        Own(Element(at, s), out);
        continue;
      }
      // Survivor first: pushed last.
      pending.push_back({before, 1});
      pending.push_back({before, 0});
    }
  }

  // Returns the number of leaves under the node. Leaves stand at 0, 1, 2 and so on, a parent
  // halfway between its children: a pair at 0 and 1 sits at 0.5 and, joined to a leaf at 2, gives
  // 1.25.
  std::int32_t Place(CClassificationGroupe& node, double& position) {
    if (node.m_left && node.m_right) {
      double left = position;
      const std::int32_t leavesLeft = Place(*node.m_left, left);
      double right = position + leavesLeft;
      const std::int32_t leavesRight = Place(*node.m_right, right);
      node.m_position = (node.m_left->m_position + node.m_right->m_position) / 2;
      position += leavesLeft + leavesRight;
      return leavesLeft + leavesRight;
    }
    node.m_position = position;
    return 1;
  }

  const SMergeRecords& m_r;
  std::int32_t m_kc, m_kd;
  CDendogramme& m_tree;
  std::vector<std::pair<std::int32_t, std::int32_t>> m_previous;
};

void BuildTree(const SMergeRecords& records, std::int32_t kc, std::int32_t kd, CDendogramme& tree) {
  CDendrogramBuilder(records, kc, kd, tree).Build();
}

std::vector<double> LevelHeights(const CDendogramme& tree) {
  std::vector<double> heights(static_cast<std::size_t>(std::max(0, tree.GetLevelCount())), 0.0);
  // Several nodes share a level only when they are unmerged elements, which all have the same
  // height, so it does not matter which one writes last.
  for (const auto& node : tree.Nodes())
    if (node->m_level >= 0 && node->m_level < tree.GetLevelCount())
      heights[static_cast<std::size_t>(node->m_level)] = node->m_height;
  return heights;
}

}  // namespace zizuzoz
