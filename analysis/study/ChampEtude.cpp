#include "analysis/study/ChampEtude.h"

#include "analysis/study/Etude.h"

namespace zizuzoz {

void CChampEtude::CopyFrom(const CChampEtude& other) {
  if (this == &other) return;
  m_code = other.m_code;
  m_name = other.m_name;
  m_description = other.m_description;
  m_operators = other.m_operators;
  m_conditions = other.m_conditions;
  m_complex = other.m_complex;
  m_complexText = other.m_complexText;
}

void CChampEtude::Bind(CEtude& study) {
  for (CChampCondition& c : m_conditions)
    c.m_question = study.DecodeQuestionKeys(c.m_keys.m_code, c.m_keys.m_keys, c.m_keys.m_regroupingCode);
}

void CRedressement::CopyFrom(const CRedressement& other) {
  if (this == &other) return;
  m_code = other.m_code;
  m_name = other.m_name;
  m_description = other.m_description;
  m_total = other.m_total;
  m_definition = other.m_definition;
}

void CRedressement::Bind(CEtude& study) {
  (void)study;
  m_root = CRedressementNode();
}

}  // namespace zizuzoz
