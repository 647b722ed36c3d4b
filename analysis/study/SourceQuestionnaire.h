// CSourceQuestionnaire: turns the survey database's questionnaire into the
// study's analysis questions and levels: hidden elements dropped, special
// responses added, loops made levels, developed loops unrolled per response,
// table loops made profile questions, computed variables and recodes added.
// What it needs from the database are virtual operations that the survey
// database's reader supplies (tests give their own).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"
#include "nuvcmn/Types.h"

class CLanguage;
class CModalite;
class CQuestionClass;
class CQuestionnaire;
class CVersion;

namespace zizuzoz {

class CChampEtude;
class CEtude;
class CNiveau;
class CQuestionAna;
class CQuestionCalculee;
class CRecodage;
class CRedressement;

class CSourceQuestionnaire {
 public:
  explicit CSourceQuestionnaire(CEtude* study) : m_etude(study) {}
  virtual ~CSourceQuestionnaire() = default;

  // The database side. Open and the error stand for the database wrapper's own.
  virtual bool Open() { return true; }
  // Why the last call failed, for the window to word.
  const SMessage& GetError() const { return m_error; }
  std::string GetErrorText() const { return Tx(m_error); }
  virtual bool LoadQuestionnaire(CQuestionnaire& questionnaire) = 0;
  virtual bool HasComputedVariables() = 0;
  virtual bool ReadComputedVariables(std::vector<std::unique_ptr<CQuestionCalculee>>& definitions) = 0;
  // Reads the stored recodes and adds each one's entries (AddRecodedQuestions).
  virtual bool LoadRecodes(ObArray<CQuestionAna>& questions, ObArray<CNiveau>& levels) = 0;
  virtual bool ReadSubPopulationList(ObArray<CChampEtude>& list);
  virtual bool GetWeightingList(ObArray<CRedressement>& list);

  bool Load(ObArray<CLanguage>& languages, ObArray<CQuestionAna>& questions, ObArray<CNiveau>& levels,
            ObArray<CVersion>& versions, ObArray<CQuestionClass>& classes, std::int32_t& language,
            std::int32_t& fileVersion);
  bool ReadQuestionnaire(ObArray<CLanguage>& languages, ObArray<CQuestionAna>& elements, ObArray<CVersion>& versions,
                         ObArray<CQuestionClass>& classes, std::int32_t& language, std::int32_t& fileVersion);
  void AddComputedQuestions(ObArray<CQuestionAna>& questions, std::int32_t language);
  void AddRecodedQuestions(const CRecodage& recode, ObArray<CQuestionAna>& questions);
  void BindComputedQuestions(ObArray<CQuestionAna>& questions);

  // The most loops inside one another, and the most analysis questions, a load accepts.
  static constexpr int kMaxLoopDepth = 64;
  std::size_t m_entryLimit = 500000;

 protected:
  CEtude* m_etude;  // not owned
  SMessage m_error;

 private:
  struct Walk;
  void BuildAnalysisQuestions(Walk& w, int first, int last, int depth, bool single, int levelDepth, int levelIndex,
                              bool unroll, bool descend);
  void AddSpecialResponses(CQuestionAna& question);
};

}  // namespace zizuzoz
