// CChampEtude: a sub-population definition (up to four conditions and a
// complex condition) as the study keeps, copies and binds it, and the texts
// of a condition. The interviews are selected in analysis/variables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/study/QuestionCalculee.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;

// String-table texts of a condition: the closed kinds' operators are five in a row.
enum : unsigned {
  kStrClosedOperators = 63119,
  kStrConditionText = 63124,
  kStrNumericDontKnow = 63125,
  kStrNumericNotAsked = 63126,
  kStrNumericBetween = 63127,
  kStrNumericOutside = 63128,
};

struct CChampCondition {
  std::int32_t GetSelectionCount() const { return static_cast<std::int32_t>(m_responses.size()); }
  // Each selected position followed by ";" ("0;2;").
  std::string GetSelectionText() const;
  // The two bounds with 15 significant digits, joined by ";".
  std::string GetBoundsText() const;
  // The condition as the user reads it, from the string table in the
  // program's language and the responses in the study's; empty without a
  // question, or for a question that is neither closed nor free numeric.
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

// A node of a weighting's target tree. Mode 0: a question whose children are
// one population per response; 1: a population (the root, or a response of
// the parent) whose children are questions; 2: a question alone (a margin).
struct CNoeudRedressement {
  double GetTargetSum() const;
  // The share of response i in the targets, in percent; 0 without targets.
  double GetTargetPercent(std::size_t i) const;
  // Appends this node's record and its children's, depth first ("code@keys@
  // regrouping|depth|mode|t1@t2@...#").
  void ToText(CEtude& study, std::int32_t depth, std::string& out) const;
  // Replaces the children by the records of `text` after the first (the
  // root's own); records that do not read, or whose question is not
  // closed, are dropped.
  void ParseTree(CEtude& study, const std::string& text);

  CQuestionAna* m_question = nullptr;  // not owned
  std::int16_t m_kind = 0;
  std::vector<double> m_targets;
  std::vector<CNoeudRedressement> m_children;

  // Set while the weights are computed.
  std::vector<std::int16_t> m_codes;       // a question's response per interview, -5: none
  std::vector<std::uint8_t> m_population;  // a population's flags, 0: inside
  double m_share = 0;                      // 0: an empty population
  double m_targetTotal = 0;
  std::int32_t m_withoutAnswer = 0;  // interviews of the population without an answer
  const CNoeudRedressement* m_parent = nullptr;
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
  CNoeudRedressement m_root;
};

}  // namespace zizuzoz
