// A small study for the table and recode tests: three closed questions, a
// numeric, an open and a date question, an interview level and one loop
// level, two sub-populations and a weighting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/study/tests/StudyFixture.h"

namespace zizuzoz::test {

// The study is filled in directly in memory, without opening anything, so tests get fixed codes,
// names and positions to check against. SetUp first runs the base set-up, then sets the language,
// adds the levels and only then the questions. Questions, levels and lists are owned by m_study;
// the fixture keeps plain pointers to the questions.
class SmallStudyTest : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    m_study.m_languages.push_back(std::make_unique<CLanguage>(kEnglish));
    m_study.m_questionnaireLanguage = kEnglish;
    m_study.m_currentLanguage = kEnglish;
    AddLevel(0, "Interviews");
    AddLevel(50, "Brands");
    m_q1 = AddQuestion(12, "Q1", 1, {"Yes", "No", "Maybe"});
    m_q2 = AddQuestion(13, "Q2", 1, {"Tea", "Coffee", "Water", "Milk"});
    m_n1 = AddQuestion(20, "N1", 5, {});
    m_o1 = AddQuestion(30, "O1", 4, {});
    m_d1 = AddQuestion(40, "D1", 3, {});
    m_q3 = AddQuestion(14, "Q3", 1, {"A", "B"});
    // The loop question is tied to "Brands" by the code given to AddLevel above; the two numbers
    // must stay equal.
    m_q3->m_levelCode = 50;
    for (auto [code, name] : {std::pair{3, "Women"}, std::pair{7, "Men"}}) {
      auto s = std::make_unique<CChampEtude>();
      s->m_code = code;
      s->m_name = name;
      m_study.m_subPopulations.push_back(std::move(s));
    }
    auto w = std::make_unique<CRedressement>();
    w->m_code = 9;
    w->m_name = "Census";
    m_study.m_weightings.push_back(std::move(w));
    // The lists were filled by hand, so both are marked as loaded.
    m_study.m_subPopulationsLoaded = m_study.m_weightingsLoaded = true;
  }
  void AddLevel(std::int32_t code, const std::string& name) {
    auto level = std::make_unique<CNiveau>(&m_study);
    level->SetCodeQuestion(code);
    level->SetShortcut(name);
    m_study.m_levels.push_back(std::move(level));
  }
  // Responses are numbered from 1 in caption order, so "Maybe" in Q1 gets code 3. The returned
  // pointer is borrowed and stays valid as more questions are added, because the list holds owning
  // pointers.
  CQuestionAna* AddQuestion(std::int32_t code, const std::string& name, std::int16_t type,
                            const std::vector<std::string>& captions) {
    auto q = std::make_unique<CQuestionAna>(&m_study);
    q->SetCodeQuestion(code);
    q->SetShortcut(name);
    q->m_typeQuestion = type;
    std::int32_t c = 1;
    for (const auto& text : captions) {
      auto r = std::make_unique<CModaliteAna>(&m_study);
      r->SetCode(c++);
      r->SetLocalisedShortCaption(kEnglish, text);
      q->AddResponse(std::move(r));
    }
    m_study.m_questions.push_back(std::move(q));
    return m_study.m_questions.back().get();
  }

  CQuestionAna *m_q1 = nullptr, *m_q2 = nullptr, *m_q3 = nullptr, *m_n1 = nullptr, *m_o1 = nullptr,
               *m_d1 = nullptr;
};

}  // namespace zizuzoz::test
