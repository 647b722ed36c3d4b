/*
 * Checks that CProfil survives its trips to text and back, and that copying, extracting and blank
 * removal behave. The expected strings rest on the question numbers and response codes of the
 * small study that the fixture provides. Most tests build a profile from picked responses, write
 * it with ToString or ToQuestionString, read it into a second profile and compare the two. A table
 * of literal texts covers older and damaged input, and a seeded random loop widens the round trip.
 */
#include <gtest/gtest.h>

#include <random>

#include "analysis/study/Profil.h"
#include "analysis/study/tests/SmallStudy.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class ProfileTest : public SmallStudyTest {
 protected:
  // Builds new response objects from the question's, by zero-based position, so a test can set
  // bold or shaded on them alone.
  Responses Pick(CQuestionAna* q, std::initializer_list<int> positions) {
    Responses out;
    for (int p : positions) out.push_back(std::make_unique<CModaliteAna>(q->ResponseAt(p)));
    return out;
  }
  // The codes are joined without a separator: responses 1 and 3 give "13".
  std::string Codes(const CProfil& p, int item) {
    std::string s;
    for (const auto& r : p.m_items[static_cast<std::size_t>(item)]->m_responses)
      s += std::to_string(r->GetCode());
    return s;
  }
};

}  // namespace

TEST_F(ProfileTest, ResponseProfileTextForms) {
  CProfil p;
  Responses r = Pick(m_q1, {0, 2});
  r[0]->m_bold = true;
  r[1]->m_shaded = true;
  p.AddItem(m_q1, r);
  p.AddEmptyItem();
  // Each response is its code followed by four flags. The first is bold, as in 1:1:0:0:0, and the
  // third is shaded, as in 3:0:0:1:0; a blank item is a lone 0.
  EXPECT_EQ(p.ToString(m_study), "12@@0@1:1:0:0:0;3:0:0:1:0;|0|");

  CProfil back;
  back.FromString(m_study, p.ToString(m_study));
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetItemQuestionAt(0), m_q1);
  EXPECT_TRUE(back.m_items[0]->m_responses[0]->m_bold);
  EXPECT_TRUE(back.m_items[0]->m_responses[1]->m_shaded);
  EXPECT_TRUE(back.IsEmptyItem(1));
  EXPECT_EQ(back.ToString(m_study), p.ToString(m_study));

  // Here `items` counts what is left after reading and `firstCodes` the responses of the first
  // item. Rows that expect 0 items show that a bad item is dropped and the reading goes on.
  struct Case {
    const char* text;
    int items;
    const char* firstCodes;
  } cases[] = {
      {"", 0, ""},
      {"0|", 1, ""},
      {"12@0@3:0:0:0:0;", 1, "3"},                // older form without keys
      {"13@@0@2;7;|", 1, "3"},                    // positions; 7 is past Q2's four responses
      {"13@@0@1;4;|", 1, "2"},                    // position 4 equals the count: dropped
      {"12@@0@4:0:1:0:0", 0, ""},                 // code 4 no longer exists: the item goes
      {"12@@0@2:0:1:0:0", 1, "2"},                // last entry without ";" is read
      {"12@@0@|", 0, ""},                         // a question without responses is dropped
      {"99@@0@1:0:0:0:0;|12@@0@1:0:0;|", 0, ""},  // unknown question; three numbers skipped
      {"x@@0@1:0:0:0:0;|12@@@1:0:0:0:0;|", 0, ""},
  };
  for (const Case& c : cases) {
    CProfil q;
    q.FromString(m_study, c.text);
    // ASSERT ends the test on a wrong count, before Codes indexes an item that may not be there.
    ASSERT_EQ(q.GetCount(), c.items) << c.text;
    // A blank item has no codes to compare, so "0|" is checked by its count alone.
    if (c.items && !q.IsEmptyItem(0)) {
      EXPECT_EQ(Codes(q, 0), c.firstCodes) << c.text;
    }
  }
  CProfil italic;
  italic.FromString(m_study, "12@@0@2:0:1:0:0");
  EXPECT_TRUE(italic.m_items[0]->m_responses[0]->m_italic);
}

TEST_F(ProfileTest, QuestionProfileTextForms) {
  CProfil p;
  p.AddQuestionItem(m_n1);
  p.AddEmptyItem();
  p.AddQuestionItem(m_o1);
  EXPECT_EQ(p.ToQuestionString(m_study), "20@@0|0|30@@0|");
  CProfil back;
  back.FromQuestionString(m_study, p.ToQuestionString(m_study));
  ASSERT_EQ(back.GetCount(), 3);
  EXPECT_EQ(back.GetItemQuestionAt(2), m_o1);
  // The same object is read into again: its count falls from 3 to 1, so reading replaces the old
  // items instead of adding to them.
  back.FromQuestionString(m_study, "20@0|77@@0|bad|");  // older form; unknown question
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(back.GetItemQuestionAt(0), m_n1);
}

TEST_F(ProfileTest, CopiesShareNoResponseAndBlankItemsGo) {
  CProfil p;
  p.m_id = 4;
  p.m_name = "Drinks";
  p.AddEmptyItem();
  p.AddItem(m_q2, Pick(m_q2, {0, 1, 3}));
  p.AddEmptyItem();
  p.AddItem(m_q1, Pick(m_q1, {1}));
  CProfil copy(p);
  EXPECT_EQ(copy.m_id, 4);
  EXPECT_EQ(copy.m_name, "Drinks");
  // Different addresses prove a deep copy; a change of style in one profile cannot show in the
  // other.
  EXPECT_NE(copy.m_items[1]->m_responses[0].get(), p.m_items[1]->m_responses[0].get());
  // Three responses of Q2 plus one of Q1; the two blank items add nothing.
  EXPECT_EQ(copy.SumItemCounts(), 4);
  std::unique_ptr<CProfil> part = p.Extract(1, 2);
  // The extracted part does not take over id 4; it gets -1.
  EXPECT_EQ(part->m_id, -1);
  EXPECT_EQ(part->GetCount(), 2);
  // With the blanks gone, the Q2 item moves from index 1 to 0 and the Q1 item from 3 to 1, which
  // the next checks rely on.
  copy.RemoveEmptyItems();
  ASSERT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetItemResponseCount(0), 3);
  // The list starts with code 1 on purpose: afterwards it holds code 2 alone, so GetItem must
  // clear what it is given.
  Responses out = Pick(m_q1, {0});
  EXPECT_EQ(copy.GetItem(1, out), m_q1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->GetCode(), 2);
}

TEST_F(ProfileTest, SeededProfilesRoundTrip) {
  const char* env = std::getenv("NUV_SEEDS");
  // Text that is no number reads as 0 and is raised to 1, so at least one seed runs.
  const int seeds = env ? std::max(1, std::atoi(env)) : 20;
  CQuestionAna* closed[] = {m_q1, m_q2, m_q3};
  for (int seed = 1; seed <= seeds; ++seed) {
    // The generator depends on the seed alone, so the seed printed by a failure is enough to
    // repeat it.
    std::mt19937 rng(static_cast<unsigned>(seed));
    CProfil p;
    for (int i = 0, n = static_cast<int>(rng() % 8); i < n; ++i) {
      if (rng() % 4 == 0) {
        p.AddEmptyItem();
        continue;
      }
      CQuestionAna* q = closed[rng() % 3];
      Responses r;
      for (int k = 0; k < q->GetNbreModalite(); ++k)
        if (rng() % 2) {
          r.push_back(std::make_unique<CModaliteAna>(q->ResponseAt(k)));
          r.back()->m_bold = rng() % 2;
          r.back()->m_underline = rng() % 2;
        }
      // An item without responses is dropped on reading, as the "12@@0@|" case shows, and would
      // break the comparison of counts; one response is forced in.
      if (r.empty()) r.push_back(std::make_unique<CModaliteAna>(q->ResponseAt(0)));
      p.AddItem(q, r);
    }
    CProfil back;
    back.FromString(m_study, p.ToString(m_study));
    EXPECT_EQ(back.ToString(m_study), p.ToString(m_study)) << "seed " << seed;
    EXPECT_EQ(back.GetCount(), p.GetCount()) << "seed " << seed;
  }
}
