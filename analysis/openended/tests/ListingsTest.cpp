// Answer listings, the presence table and the group count check.
#include <gtest/gtest.h>

#include "analysis/openended/Listings.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/openended/tests/Helpers.h"

using namespace zizuzoz;
using namespace zizuzoz::ouvtest;

// Empty answers give no row but still count in the base, hence 4 rows for a base of 5. The row
// value is the interview number counted from 1, so "cher" keeps 3 although it is the second row.
// By question, rows follow the order of the responses, which puts Homme (code 0) before Femme
// (code 1).
TEST(OuvListings, AllAnswersAndAnswersByQuestion) {
  std::vector<std::string> answers{"bon", "", "cher {\\b}", "moyen", "rien"};
  auto all = BuildAllAnswersTable(answers);
  EXPECT_EQ(all.base, 5);
  ASSERT_EQ(all.rows.size(), 4u);
  EXPECT_EQ(all.rows[1].headers, (std::vector<std::string>{"cher {\\b}"}));
  EXPECT_EQ(all.rows[1].value, 3);
  EXPECT_TRUE(BuildAllAnswersTable({"", ""}).rows.empty());
  // Interview 4 has no response (-5), interview 5 none asked (-2): neither is listed.
  auto by = BuildAnswersByQuestionTable(answers, {1, 0, 0, -5, -2}, {"Homme", "Femme"});
  EXPECT_EQ(by.base, 5);
  ASSERT_EQ(by.rows.size(), 2u);
  EXPECT_EQ(by.rows[0].headers, (std::vector<std::string>{"Homme", "cher {\\b}"}));
  EXPECT_EQ(by.rows[1].headers, (std::vector<std::string>{"Femme", "bon"}));
  for (const auto& r : by.rows) EXPECT_EQ(r.headers.size(), 2u);
}

TEST(OuvListings, PresenceTableAndGroupCount) {
  Folder f;
  COuvCorpus c(Source(f, {"bon bon prix", "", "bons", "cher"}));
  ASSERT_TRUE(c.Open());
  int bon = -1, bons = -1, prix = -1, cher = -1;
  ASSERT_TRUE(c.FindFormByText("bon", bon) && c.FindFormByText("bons", bons) &&
              c.FindFormByText("prix", prix) && c.FindFormByText("cher", cher));
  int lemma = c.Associate({bon, bons});
  // One row per answer, with columns lemma, cher, prix. Cells hold presence, not counts: "bon"
  // twice in the first answer gives 1, and "bons" in the third sets the lemma's column. The empty
  // answer keeps its row of zeros.
  auto t = BuildPresenceTable(c, {lemma, cher}, {prix});
  EXPECT_EQ(t, (std::vector<std::uint8_t>{1, 0, 1,  0, 0, 0,  1, 0, 0,  0, 1, 0}));
  std::string message;
  struct Case {
    int groups;
    bool ok;
  } cases[] = {{-3, false}, {0, false}, {1, false}, {2, true}, {30, true}};
  for (const Case& k : cases) {
    // Cleared for each case, because an accepted count is expected to leave the message empty.
    message.clear();
    EXPECT_EQ(CheckGroupCount(k.groups, message), k.ok) << k.groups;
    EXPECT_EQ(message, k.ok ? "" : RangeMessage(2, 30)) << k.groups;
  }
}
