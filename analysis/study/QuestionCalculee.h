// CQuestionCalculee: a computed-variable definition as the study loads,
// builds and binds it. Computing the values comes with the derived variables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zizuzoz {

class CEtude;
class CProfil;
class CQuestionAna;

// A question as the analysis tables store it.
struct CQuestionKeys {
  std::int32_t m_code = 0;
  std::string m_keys;
  std::int32_t m_regroupingCode = 0;
};

class CQuestionCalculee {
 public:
  CQuestionCalculee();
  ~CQuestionCalculee();
  CQuestionCalculee(const CQuestionCalculee& other);
  CQuestionCalculee& operator=(const CQuestionCalculee& other);

  bool CanBeRecoded() const;
  // A new analysis question of the variable; the caller owns it.
  std::unique_ptr<CQuestionAna> BuildQuestion(CEtude& study) const;
  // (Re)builds the question's responses from the definition and attaches a copy of it.
  void BuildResponses(CQuestionAna& question, CEtude& study) const;
  // Kind 13: the responses of the filtered question, with "Not asked".
  void PrepareResponses(CQuestionAna& question);
  // Resolves the two source questions through the study; kinds 8 and 11
  // also read their profile from the stored text, which is then emptied.
  void Bind(CEtude& study);

  // Kinds 8 (by profile: questions and their responses) and 11 (entry
  // durations: questions only) keep a profile.
  bool HasProfile() const { return m_kind == 8 || m_kind == 11; }
  const CProfil& GetProfile() const { return *m_profile; }
  // The profile becomes a copy of `profile`.
  void SetProfile(const CProfil& profile);
  // What "Expression" stores: the profile's text for kinds 8 and 11 (the
  // stored text as it came while it has not been read), else the expression.
  std::string GetDefinitionText(const CEtude& study) const;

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

 private:
  void FilteredResponses(CQuestionAna& q, const CQuestionAna& source, CEtude& study) const;
  std::unique_ptr<CProfil> m_profile;  // never null
};

}  // namespace zizuzoz
