// What the study tests share: a study whose application operations are test
// stand-ins and whose database sources read in-memory questionnaires, keys
// and answers; a fixture with a temporary profile and the string tables.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Etude.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/SourceQuestionnaire.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

namespace zizuzoz::test {

// A regrouping that applies to closed questions and gives them two groups.
class CTestRecodage : public CRecodage {
 public:
  using CRecodage::CRecodage;
  std::unique_ptr<CRecodage> Clone() const override { return std::make_unique<CTestRecodage>(*this); }
  std::int16_t GetKind() const override { return kModalite; }
  bool AppliesTo(const CQuestionAna& q) const override { return q.IsClosed(); }
  void PrepareDerived(CQuestionAna& derived, std::int32_t) const override;
};

class CTestEtude : public CEtude {
 public:
  void ShowQuestion(CQuestionAna* q) override { shown.push_back(q); }
  void CloseStudy() override { ++closed; }
  bool SaveAll() override { return true; }
  void InsertRecodedQuestions(CRecodage&, bool) override {}
  void UpdateRecodedQuestions(CRecodage&, CQuestionAna*) override {}
  void RemoveRecodedQuestions(CRecodage&) override {}
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override;
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool useDataFiles) override;
  bool GetProfileList(bool numeric, std::vector<std::unique_ptr<CIdName>>& out) override;
  bool ReadProfileText(bool numeric, std::int32_t id, std::string& text) override;
  bool GetStyleList(std::vector<std::unique_ptr<CIdName>>& out) override;
  bool ReadStyleText(std::int32_t id, std::string& text) override;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool DeleteStoredRecode(std::int32_t id) override {
    deletedRecodes.push_back(id);
    return true;
  }
  std::vector<std::int32_t> deletedRecodes;

  // Stored profiles (closed, numeric) and styles: id -> (name, text).
  std::map<std::int32_t, std::pair<std::string, std::string>> closedProfiles, numericProfiles, styles;
  std::vector<std::string> messages;

  // The survey database.
  CQuestionnaire questionnaire;
  bool questionnaireFails = false;
  std::vector<CQuestionCalculee> computed;
  std::vector<CTestRecodage> recodes;
  std::vector<CChampEtude> subPopulations;
  std::map<int, std::vector<CCleReponse>> levelKeys;    // by level index, in any order
  std::map<int, std::string> levelErrors;               // levels whose keys cannot be read
  std::map<std::string, std::vector<std::string>> openAnswers;  // by short name
  std::map<std::string, CMatriceReponses> closedAnswers;
  std::map<std::string, CVecteur> numericAnswers;  // at the interview level
  int keyReads = 0;
  std::size_t entryLimit = 500000;  // analysis questions a load accepts

  std::vector<CQuestionAna*> shown;
  int closed = 0;
};

// Adds an element to a questionnaire (depth 1 = root).
CQuestion* AddElement(CQuestionnaire& q, std::int32_t code, std::int16_t kind, std::int16_t type, std::int16_t depth,
                      const std::string& name);
// Adds a response with English and French captions.
void AddResponse(CQuestion& q, std::int32_t code, const std::string& english, const std::string& french = {});

inline constexpr std::uint32_t kEnglish = 2057;
inline constexpr std::uint32_t kFrench = 1036;

class StudyTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A questionnaire in English (its own language) and French.
  static void AddLanguages(CQuestionnaire& q);

  nuvtest::CTempFolder m_dir;
  CTestEtude m_study;
};

}  // namespace zizuzoz::test
