// CQuestionCalculee: a computed-variable definition as the study loads,
// builds and binds it. Computing the values comes with the derived variables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zizuzoz {

class CEtude;
class CQuestionAna;

// A question as the analysis tables store it.
struct CQuestionKeys {
  std::int32_t m_code = 0;
  std::string m_keys;
  std::int32_t m_regroupingCode = 0;
};

class CQuestionCalculee {
 public:
  CQuestionCalculee() = default;
  CQuestionCalculee(const CQuestionCalculee&) = default;

  bool CanBeRecoded() const;
  // A new analysis question of the variable; the caller owns it.
  std::unique_ptr<CQuestionAna> BuildQuestion(CEtude& study) const;
  // (Re)builds the question's responses from the definition and attaches a copy of it.
  void BuildResponses(CQuestionAna& question, CEtude& study) const;
  // Kind 13: the responses of the filtered question, with "Not asked".
  void PrepareResponses(CQuestionAna& question);
  // Resolves the two source questions through the study.
  void Bind(CEtude& study);

  std::int32_t m_code = 0;
  std::string m_caption;
  std::int16_t m_kind = 0;
  std::string m_expression;
  std::string m_themes;
  std::int32_t m_maxResponses = 0;
  std::int32_t m_responseTable = 0;
  CQuestionAna* m_question1 = nullptr;  // not owned
  CQuestionAna* m_question2 = nullptr;  // not owned
  CQuestionKeys m_keys1;
  CQuestionKeys m_keys2;
};

}  // namespace zizuzoz
