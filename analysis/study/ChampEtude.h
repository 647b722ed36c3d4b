// CChampEtude: a sub-population definition (up to four conditions and a
// complex condition) as the study keeps, copies and binds it, and the texts
// of a condition. The interviews are selected in analysis/variables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/study/QuestionCalculee.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;

struct CChampCondition {
  std::int32_t GetSelectionCount() const { return static_cast<std::int32_t>(m_responses.size()); }
  // Each selected position followed by ";" ("0;2;").
  std::string GetSelectionText() const;
  // The two bounds with 15 significant digits, joined by ";".
  std::string GetBoundsText() const;
  // The condition as the user reads it; empty without a question, or for a
  // question that is neither closed nor free numeric.
  std::string GetText(const CEtude& study) const;

  CQuestionAna* m_question = nullptr;  // resolved; not owned
  std::int16_t m_kind = 0;
  double m_lower = 0;
  double m_upper = 0;
  std::vector<std::int32_t> m_responses;
  CQuestionKeys m_keys;
};

class CChampEtude {
 public:
  // Copying onto itself changes nothing.
  void CopyFrom(const CChampEtude& other);
  void Bind(CEtude& study);

  std::int32_t m_code = 0;
  std::string m_name;
  std::string m_description;
  std::array<std::int16_t, 3> m_operators{};
  std::array<CChampCondition, 4> m_conditions;
  bool m_complex = false;
  std::string m_complexText;
};

// A node of a weighting's target tree.
struct CRedressementNode {
  CQuestionAna* m_question = nullptr;  // not owned
  std::int16_t m_kind = 0;
  std::vector<double> m_targets;
  std::vector<CRedressementNode> m_children;
};

// CRedressement: a weighting definition as the study keeps and copies it.
class CRedressement {
 public:
  void CopyFrom(const CRedressement& other);
  // Rebuilds the weighting question and the target tree from the stored
  // definition ("%d@%s@%d~" then the nodes in pre-order, each ending in "#").
  void Bind(CEtude& study);

  std::int32_t m_code = 0;
  std::string m_name;
  std::string m_description;
  double m_total = 0;
  std::string m_definition;
  CQuestionAna* m_question = nullptr;  // not owned
  CRedressementNode m_root;
};

}  // namespace zizuzoz
