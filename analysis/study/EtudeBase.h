// CQuestionSet: the questionnaire interface the study answers;
// CEtudeBase: the study's questionnaire lists, options, parameters, caches
// and stored sub-populations and weightings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Caches.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/StudyStrings.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/QuestionClass.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/Version.h"

namespace zizuzoz {

// Questions are addressed by list index through this interface, so a caller that knows a name
// looks up the index first and passes it to the other methods.
class CQuestionSet {
 public:
  virtual ~CQuestionSet() = default;
  virtual bool FindQuestionIndexByName(const std::string& name, int& index) const = 0;
  virtual bool QuestionSetFlag() const = 0;
  virtual void GetQuestionKind(int index, int& kind, int& listFlag) const = 0;
  virtual CQuestionAna* GetQuestionAt(int index) const = 0;
};

class CEtudeBase : public CQuestionSet {
 public:
  CEtudeBase();
  ~CEtudeBase() override;
  // The study owns its questions, levels and caches through unique pointers and others point into
  // them, so it is never copied.
  CEtudeBase(const CEtudeBase&) = delete;
  CEtudeBase& operator=(const CEtudeBase&) = delete;

  bool FindQuestionIndexByName(const std::string& name, int& index) const override;
  bool QuestionSetFlag() const override { return false; }
  void GetQuestionKind(int index, int& kind, int& listFlag) const override;
  // The index isn't checked: it must lie from 0 to GetQuestionCount() - 1. The list keeps
  // ownership, so the pointer dies with its entry.
  CQuestionAna* GetQuestionAt(int index) const override { return m_questions[static_cast<std::size_t>(index)].get(); }

  int GetQuestionCount() const { return static_cast<int>(m_questions.size()); }
  int GetNiveauCount() const { return static_cast<int>(m_levels.size()); }
  CNiveau& GetNiveau(int index) const { return *m_levels[static_cast<std::size_t>(index)]; }
  std::int32_t GetCurrentLanguage() const { return m_currentLanguage; }
  std::int32_t GetQuestionnaireLanguage() const { return m_questionnaireLanguage; }
  // Why the last load failed, for the window to word.
  const SMessage& GetError() const { return m_errorText; }
  // Words the stored message at the time of the call; GetError gives it unworded.
  std::string GetErrorText() const { return Tx(m_errorText); }

  bool m_completedOnly = false;
  bool m_groupSemiOpens = false;
  std::int32_t m_currentLevel = 0;
  ObArray<CLanguage> m_languages;
  // A question's index is its position here, so inserting or removing an entry shifts the index of
  // those behind it.
  ObArray<CQuestionAna> m_questions;
  ObArray<CNiveau> m_levels;
  ObArray<CVersion> m_versions;
  ObArray<CQuestionClass> m_questionClasses;
  SMessage m_errorText;
  bool m_checkInversion = false;
  bool m_dataFolderValid = false;
  std::unique_ptr<CCacheFermees> m_closedCache;
  std::unique_ptr<CCacheNumeriques> m_numericCache;
  std::unique_ptr<CCacheNiveau> m_weightCache;
  std::int32_t m_interviewCount = 0;
  std::int32_t m_fileVersion = 0;
  std::int16_t m_totalType = 0;
  std::int16_t m_captionType = 2;
  // The fallback language: CModaliteAna::GetCaption reads it when the caption in m_currentLanguage
  // is empty.
  std::int32_t m_questionnaireLanguage = 0;
  std::int32_t m_currentLanguage = 0;
  // The last id handed out. CEtude::NewId increments before it returns, so from 0 the first new id
  // is 1; lowering this value would hand out ids a second time.
  std::int32_t m_idCounter = 0;
  std::int16_t m_minSignificantCount = 5;
  std::int16_t m_significanceType = 2;
  double m_threshold3 = 2.576;
  double m_threshold2 = 1.96;
  double m_threshold1 = 1.645;
  double m_confidenceThreshold = 1.96;
  double m_minWeight = 0;
  double m_maxWeight = 5.0;
  std::int32_t m_iterationsPerQuestion = 30;
  std::int32_t m_accuracy = 10;
  bool m_weightingReport = false;
  // Tells "not read yet" from "read, and there are none", which an empty m_subPopulations can't do
  // alone; m_weightingsLoaded does the same for m_weightings.
  bool m_subPopulationsLoaded = false;
  bool m_weightingsLoaded = false;
  ObArray<CChampEtude> m_subPopulations;
  ObArray<CRedressement> m_weightings;

 protected:
  // CEtude declares a method of the same name that hides this one, so a call from there must be
  // written CEtudeBase::EmptyLists().
  void EmptyLists();
};

}  // namespace zizuzoz
