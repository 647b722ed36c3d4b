// CDendogramme: the tree of a hierarchical classification, cut at the class
// count of the result tables (kc) and at the larger group count of the
// drawing (kd), with each node's count, height, level and position.
// BuildTree makes it from the classification's merge records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zizuzoz {

class CSourceAnalyse;

class CClassificationGroupe {
 public:
  std::int32_t m_count = 0;
  double m_height = 0;
  std::int32_t m_mergeIndex = -1;
  std::int32_t m_classNumber = 0;  // 1-based; 0 when not a class
  std::int32_t m_level = 0;
  double m_position = 0;
  std::vector<std::int32_t> m_members;  // only where the drawing stops
  CClassificationGroupe* m_left = nullptr;
  CClassificationGroupe* m_right = nullptr;
  CClassificationGroupe* m_parent = nullptr;
};

class CDendogramme {
 public:
  CDendogramme(std::int32_t displayed, CSourceAnalyse* source) : m_displayed(displayed), m_source(source) {}

  const std::vector<std::unique_ptr<CClassificationGroupe>>& Nodes() const { return m_nodes; }
  CClassificationGroupe* Root() const { return m_nodes.empty() ? nullptr : m_nodes.front().get(); }
  int GetClassCount() const { return static_cast<int>(m_classes.size()); }
  CClassificationGroupe* GetClass(int i) const { return m_classes[static_cast<std::size_t>(i)]; }
  std::int32_t GetDisplayedCount() const { return m_displayed; }
  std::int32_t GetLevelCount() const { return m_levelCount; }

  std::string m_title;
  const void* m_owner = nullptr;

 private:
  friend class CDendrogramBuilder;
  std::vector<std::unique_ptr<CClassificationGroupe>> m_nodes;  // root first, then depth first
  std::vector<CClassificationGroupe*> m_classes;
  std::int32_t m_displayed;
  std::int32_t m_levelCount = 0;
  CSourceAnalyse* m_source;
};

// The aggregation level (explained share, percent) of each level of the
// drawing, from the left: the height its nodes share.
std::vector<double> LevelHeights(const CDendogramme& tree);

// The merge records of a classification of n elements: (survivor, absorbed)
// and the explained share after each merge; with a typology start each
// element is a starting group of interviews and startShare its share.
struct SMergeRecords {
  std::int32_t elements = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> merges;
  std::vector<double> shares;
  std::vector<std::vector<std::int32_t>> startGroups;  // empty without a typology start
  double startShare = 100;
};

// kc classes for the tables, kd > kc leaves for the drawing (at least 2).
void BuildTree(const SMergeRecords& records, std::int32_t kc, std::int32_t kd, CDendogramme& tree);

}  // namespace zizuzoz
