/*
 * Stands in for the database behind a study, so tests can open one from plain fields. CTestEtude
 * hands out a structure source and a response source; both keep a reference to it and answer from
 * the questionnaire, recodes, keys and answers a test has put there. Where no answer is stored for
 * a question, the response source passes the call to its base class. StudyTest sets settings,
 * strings and the date format for the whole process, and TearDown undoes part of that.
 */
#include "analysis/study/tests/StudyFixture.h"

#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/ValeurScript.h"
#include "nuvcmn/DayNumbers.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/strings/StringTable.h"

#include <algorithm>

namespace zizuzoz::test {

namespace {

// Reads the study's fields at the time of each call, so they can be changed until loading starts.
// It refers to the study without owning it and must not outlive it.
class CTestStructure : public CSourceQuestionnaire {
 public:
  explicit CTestStructure(CTestEtude& study) : CSourceQuestionnaire(&study), m_test(study) {
    // Copied once here; a later change of entryLimit doesn't reach this source.
    m_entryLimit = study.entryLimit;
  }
  bool LoadQuestionnaire(CQuestionnaire& q) override {
    if (m_test.questionnaireFails) {
      m_error = LayerText("Cannot open the survey database");
      return false;
    }
    q = m_test.questionnaire;
    return true;
  }
  bool HasComputedVariables() override { return !m_test.computed.empty(); }
  bool ReadComputedVariables(std::vector<std::unique_ptr<CQuestionCalculee>>& out) override {
    // The caller gets copies it owns, so binding them leaves the test's own definitions unread.
    for (const auto& d : m_test.computed) out.push_back(std::make_unique<CQuestionCalculee>(d));
    return true;
  }
  bool LoadRecodes(ObArray<CQuestionAna>& questions, ObArray<CNiveau>&) override {
    // One recode can yield several entries, as one on a question in a developed loop does; that
    // expansion is left to the base class.
    for (const auto& r : m_test.recodes) AddRecodedQuestions(r, questions);
    return true;
  }
  bool ReadSubPopulationList(ObArray<CChampEtude>& list) override {
    for (const auto& s : m_test.subPopulations) {
      list.push_back(std::make_unique<CChampEtude>());
      list.back()->CopyFrom(s);
    }
    return true;
  }

 private:
  CTestEtude& m_test;
};

// Stored answers are looked up by the question's shortcut, so a developed copy such as "DQ (Tea)"
// needs an entry under its full name.
class CTestReponses : public CSourceReponses {
 public:
  explicit CTestReponses(CTestEtude& study) : m_test(study) {}
  bool BuildKeyMap(int level, std::map<CCleReponse, std::int32_t>& keys) override {
    // Counted before the error check, so failed reads are included.
    ++m_test.keyReads;
    if (auto e = m_test.levelErrors.find(level); e != m_test.levelErrors.end()) {
      m_error = LayerText(e->second);
      return false;
    }
    // Sorted on a copy, so tests may list keys in any order.
    std::vector<CCleReponse> sorted = m_test.levelKeys[level];
    std::sort(sorted.begin(), sorted.end());
    // Numbers follow the sorted order from 0: keys {1} and {2} become 0 and 1. The size is taken
    // before the insertion, and a duplicate is neither inserted nor uses up a number. Keys of one
    // level need the same length, since {7} and {7, 1} would count as duplicates.
    for (const CCleReponse& k : sorted) keys.emplace(k, static_cast<std::int32_t>(keys.size()));
    return true;
  }
  bool ReadOpen(const CQuestionAna& q, std::vector<std::string>& answers) override {
    auto it = m_test.openAnswers.find(q.GetShortcut());
    if (it == m_test.openAnswers.end()) return CSourceReponses::ReadOpen(q, answers);
    answers = it->second;
    return true;
  }
  bool ReadClosed(const CQuestionAna& q, CMatriceReponses& answers) override {
    auto it = m_test.closedAnswers.find(q.GetShortcut());
    if (it == m_test.closedAnswers.end()) return CSourceReponses::ReadClosed(q, answers);
    answers = it->second;
    return true;
  }
  bool ReadClosedAtLevel(const CQuestionAna& q, int levelIndex,
                         CMatriceReponses& answers) override {
    // Stored answers stand for level index 0 only; other levels go to the base class even if the
    // question has an entry.
    if (levelIndex != 0 || !m_test.closedAnswers.count(q.GetShortcut()))
      return CSourceReponses::ReadClosedAtLevel(q, levelIndex, answers);
    return ReadClosed(q, answers);
  }
  bool ReadNumericAtLevel(const CQuestionAna& q, int levelIndex, CVecteur& answers) override {
    auto it = m_test.numericAnswers.find(q.GetShortcut());
    if (it == m_test.numericAnswers.end() || levelIndex != 0)
      return CSourceReponses::ReadNumericAtLevel(q, levelIndex, answers);
    answers = it->second;
    return true;
  }

 private:
  CTestEtude& m_test;
};

}  // namespace

// Old responses are removed first, so that the result is exactly Low and High whatever the derived
// question held before.
void CTestRecodage::PrepareDerived(CQuestionAna& derived, std::int32_t) const {
  derived.DetruireModalites();
  for (std::int32_t code : {1, 2}) {
    auto r = std::make_unique<CModaliteAna>(m_etude);
    r->SetCode(code);
    r->SetLocalisedShortCaption(kEnglish, code == 1 ? "Low" : "High");
    derived.AddResponse(std::move(r));
  }
}

// Both sources refer back to this study, so it has to stay alive as long as they do.
std::unique_ptr<CSourceQuestionnaire> CTestEtude::CreateStructureSource() {
  return std::make_unique<CTestStructure>(*this);
}

std::unique_ptr<CSourceReponses> CTestEtude::CreateResponseSource(bool) {
  return std::make_unique<CTestReponses>(*this);
}

// The name is the shortcut, and the captions are derived from it: "Q1" gets "Q1 short" and "Q1
// long". The returned pointer is borrowed from the questionnaire.
CQuestion* AddElement(CQuestionnaire& q, std::int32_t code, std::int16_t kind, std::int16_t type, std::int16_t depth,
                      const std::string& name) {
  auto e = std::make_unique<CQuestion>(kind, type, name);
  e->SetCodeQuestion(code);
  e->SetLevel(depth);
  e->SetLocalisedShortCaption(kEnglish, name + " short");
  e->SetLocalisedLongCaption(kEnglish, name + " long");
  int i = q.AddQuestion(std::move(e));
  return q.GetAdrQuestion(i);
}

void AddResponse(CQuestion& q, std::int32_t code, const std::string& english, const std::string& french) {
  auto r = std::make_unique<CModalite>(code, english);
  r->SetLocalisedShortCaption(kEnglish, english);
  // Without a French text the French caption is left unset rather than set to an empty one.
  if (!french.empty()) r->SetLocalisedShortCaption(kFrench, french);
  q.AddModalite(std::move(r));
}

// Fixtures that override this must call it first. Settings are pointed at the test's own folder
// before anything is read or written, and the string tables are cleared before the study's strings
// are registered, since clearing afterwards would drop them.
void StudyTest::SetUp() {
  platform::profile::CProfileStore::Instance().SetFolder(m_dir.Path());
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("Zizuzoz");
  platform::strings::ClearTables();
  RegisterStudyStrings();
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  SetDateFormatter([](double day) { return nuvdate::FormatDayFirst(day); });
}

void StudyTest::TearDown() {
  // The formatter is shared by the whole process and would otherwise stay in force for tests
  // outside this fixture.
  SetDateFormatter(nullptr);
  platform::profile::CProfileStore::Instance().SetFolder(platform::profile::CProfileStore::DefaultFolder());
}

// English carries the flag; once opened, such a study has it as questionnaire and current
// language.
void StudyTest::AddLanguages(CQuestionnaire& q) {
  q.AddLanguage(std::make_unique<CLanguage>(kEnglish, true));
  q.AddLanguage(std::make_unique<CLanguage>(kFrench));
}

namespace {
using Stored = std::map<std::int32_t, std::pair<std::string, std::string>>;
// The stored pair is name, then text; only the name goes into the list. Items are appended in
// ascending id order, and nothing already in the list is removed.
bool ListOf(const Stored& stored, std::vector<std::unique_ptr<CIdName>>& out) {
  for (const auto& [id, entry] : stored) out.push_back(std::make_unique<CIdName>(id, entry.first));
  return true;
}
// An unknown id returns false and leaves the caller's text as it was.
bool TextOf(const Stored& stored, std::int32_t id, std::string& text) {
  auto it = stored.find(id);
  if (it == stored.end()) return false;
  text = it->second.second;
  return true;
}
}  // namespace

bool CTestEtude::GetProfileList(bool numeric, std::vector<std::unique_ptr<CIdName>>& out) {
  return ListOf(numeric ? numericProfiles : closedProfiles, out);
}
bool CTestEtude::ReadProfileText(bool numeric, std::int32_t id, std::string& text) {
  return TextOf(numeric ? numericProfiles : closedProfiles, id, text);
}
bool CTestEtude::GetStyleList(std::vector<std::unique_ptr<CIdName>>& out) { return ListOf(styles, out); }
bool CTestEtude::ReadStyleText(std::int32_t id, std::string& text) { return TextOf(styles, id, text); }

}  // namespace zizuzoz::test
