#include <gtest/gtest.h>

#include "nuvcmn/Questionnaire.h"
#include "tools/app/QuestionList.h"

using namespace nuvratools;

namespace {

// Q1 closed, Q10 numeric, Q1A open, Q2 date, N0 without data, O2 open.
std::unique_ptr<CQuestionnaire> PatternSurvey() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  struct {
    const char* shortcut;
    std::int16_t type;
    int responses;
  } rows[] = {{"Q1", nuv::kTypeClosed, 2}, {"Q10", nuv::kTypeNumeric, 0},
              {"Q1A", nuv::kTypeOpen, 0},  {"Q2", nuv::kTypeDate, 0},
              {"N0", nuv::kTypeNoData, 0}, {"O2", nuv::kTypeOpen, 0}};
  int id = 1;
  for (const auto& r : rows) {
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, r.type, r.shortcut);
    e->SetCodeQuestion(id++);
    for (int k = 0; k < r.responses; ++k)
      e->AddModalite(
          std::make_unique<CModalite>(q->NewResponseId(), r.shortcut + std::to_string(k)));
    q->AddQuestion(std::move(e));
  }
  return q;
}

std::vector<std::string> Names(const CQuestionnaire& q, const std::vector<std::int32_t>& indexes) {
  std::vector<std::string> out;
  for (auto i : indexes) out.push_back(q.GetQuestion(i).GetShortcut());
  return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(QuestionList, ListsAndPrefixes) {
  const auto q = PatternSurvey();
  struct {
    const char* list;
    V expected;
  } cases[] = {
      {"Q1", {"Q1", "Q10", "Q1A"}},
      {"Q1;Q2", {"Q1", "Q2"}},
      {"Q1;", {"Q1"}},
      {"open*", {"Q1A", "O2"}},
      {"open*;Q2", {"Q1A", "O2", "Q2"}},
      {"Q1;Q1", {"Q1", "Q1"}},
      {"q1", {}},
      {"X;Y", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> indexes;
    ParseQuestionList(c.list, *q, indexes);
    EXPECT_EQ(Names(*q, indexes), c.expected) << c.list;
  }
}

TEST(QuestionList, ChoosingAndExcluding) {
  const auto q = PatternSurvey();
  struct {
    const char *questions, *exclude, *regex, *excludeRegex;
    V expected;
    std::set<std::string> set;
  } cases[] = {
      {"", "", "", "", {"Q1", "Q10", "Q1A", "Q2", "O2"}, {"O2", "Q1", "Q10", "Q1A", "Q2"}},
      {"N0;Q2", "", "", "", {"Q2"}, {"Q2"}},
      {"", "", "Q[0-9]+", "", {"Q1", "Q10", "Q2"}, {"Q1", "Q10", "Q2"}},
      {"Q2", "", "Q1.*", "", {"Q2"}, {"Q2"}},
      {"Q1;Q1;Q2", "Q1", "", "", {"Q2"}, {"Q2"}},
      {"Q1;Q1;Q2", "", "", "", {"Q1", "Q1", "Q2"}, {"Q1", "Q2"}},
      {"", "Q2", "", "Q1.*", {"Q1", "Q10", "Q1A", "O2"}, {"O2", "Q1", "Q10", "Q1A"}},
      {"", "", "", "Q1.*", {"Q2", "O2"}, {"O2", "Q2"}},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> indexes;
    std::set<std::string> set;
    std::string error;
    ASSERT_TRUE(ExpandQuestionList(*q, c.questions, c.exclude, c.regex, c.excludeRegex, indexes,
                                   set, error))
        << error;
    EXPECT_EQ(Names(*q, indexes), c.expected) << c.questions << "|" << c.exclude << "|" << c.regex;
    EXPECT_EQ(set, c.set) << c.questions << "|" << c.exclude << "|" << c.regex;
  }
  std::vector<std::int32_t> indexes;
  std::set<std::string> set;
  std::string error;
  EXPECT_FALSE(ExpandQuestionList(*q, "", "", "Q[", "", indexes, set, error));
  EXPECT_NE(error.find("regex"), std::string::npos);
}
