// CQuestionAna: the question as every analysis sees it: a questionnaire
// question with the loop keys that tell its developed instances apart, the
// level it belongs to, the recode that produced it, an attached recode and
// computed-variable definition, and analysis responses (CModaliteAna).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Question.h"

namespace zizuzoz {

class CEtude;
class CModaliteAna;
class CQuestionCalculee;
class CRecodage;

class CQuestionAna : public CQuestion {
 public:
  explicit CQuestionAna(CEtude* study = nullptr);
  // From a questionnaire element: its properties, its responses as analysis responses.
  CQuestionAna(CEtude* study, const CQuestion& question);
  // The recode, computed definition and source question are not copied.
  CQuestionAna(const CQuestionAna& other);
  CQuestionAna& operator=(const CQuestionAna&) = delete;
  ~CQuestionAna() override;
  std::unique_ptr<CQuestion> Clone() const override { return std::make_unique<CQuestionAna>(*this); }

  CEtude* GetEtude() const { return m_etude; }
  void SetEtude(CEtude* study) { m_etude = study; }

  bool IsClosed() const;
  bool IsProbability() const { return m_typeQuestion == 8; }
  std::string GetDisplayCaption() const;
  std::string GetCaptionForMode(int mode) const;

  void AddValue(std::int32_t value) { m_keys.push_back(value); }
  int GetValueCount() const { return static_cast<int>(m_keys.size()); }
  std::int32_t GetValueAt(int i) const { return m_keys[static_cast<std::size_t>(i)]; }
  const std::vector<std::int32_t>& GetValues() const { return m_keys; }

  CModaliteAna& ResponseAt(int i);
  const CModaliteAna& ResponseAt(int i) const;
  // Appends the responses as analysis responses bound to the study.
  int AddResponse(std::unique_ptr<CModaliteAna> response);
  // Appends a copy of every response; with `withCounts` the study counts the answers first.
  void BuildResponseList(std::vector<std::unique_ptr<CModaliteAna>>& list, bool withCounts);
  std::int32_t GetResponseCode(std::int16_t index) const;
  int FindResponseByCode(std::int32_t code) const;
  int FindNotAskedResponse() const;
  void AssignResponseValues();
  static bool ParseRangeCaption(const std::string& text, double& low, double& high);
  // Writes the response's caption in place of the placeholder, language by language.
  void ReplaceInCaptions(const std::string& placeholder, const CModalite& response, std::uint32_t fallbackLanguage);

  // A recode's entry named from its source: the short name and the captions
  // in every language are the source's followed by the recode's caption when
  // the source has response keys, else that caption alone.
  void NameAsRecodeOf(const CQuestionAna& source, const std::string& recodeCaption);
  CRecodage* GetRecodage() const { return m_recode.get(); }
  void SetRecodage(const CRecodage* recode);
  CQuestionCalculee* GetQuestionCalculee() const { return m_computed.get(); }
  void SetQuestionCalculee(std::unique_ptr<CQuestionCalculee> definition);
  CQuestionAna* GetSourceQuestion() const { return m_source.get(); }
  void SetSourceQuestion(std::unique_ptr<CQuestionAna> source);
  bool IsRecodageModalite() const;
  bool IsRecodageIntervalle() const;
  bool IsRecodageDiscrete() const;
  bool IsRecodageLevelModalite() const;
  bool IsRecodageLevelNumerique() const;
  bool IsRecodageLevelOpen() const;
  bool CanBeRecoded() const;

  bool m_countsLoaded = false;
  bool m_groupCountsLoaded = false;
  // The code of the level the question belongs to (a loop's code; 0 the interview level).
  std::int32_t m_levelCode = 0;
  // The identifier of the recode that produced the entry (0: a questionnaire question).
  std::int32_t m_regroupingCode = 0;
  bool m_levelLinkFlag = false;
  // The question of a loop's own level, or a profile question.
  bool m_loopFlag = false;

 private:
  CEtude* m_etude;  // not owned
  std::vector<std::int32_t> m_keys;
  std::unique_ptr<CRecodage> m_recode;
  std::unique_ptr<CQuestionCalculee> m_computed;
  std::unique_ptr<CQuestionAna> m_source;
};

// Response i of a question, read-only and writable.
inline const CModaliteAna& QuestionModaliteAt(const CQuestionAna& question, int i) { return question.ResponseAt(i); }
inline CModaliteAna* QuestionModaliteAddressAt(CQuestionAna& question, int i) { return &question.ResponseAt(i); }

}  // namespace zizuzoz
