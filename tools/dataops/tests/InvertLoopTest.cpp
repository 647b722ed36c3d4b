// Loop inversion against a plain recomputation from the interviews read
// before: around a closed question, per response the set of loop items
// where it was given; around a nested loop, every answer at the exchanged
// items. A refusal, a stop or a kill leaves the survey as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SeededSurvey.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurveyInvert.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

using namespace nuvratools;
using seeded::At;
using seeded::Codes;
using seeded::CStopAt;
using seeded::Shortcuts;
using seeded::Split;
using seeded::StoredShortcuts;

namespace {

// The 18 questions present before an inversion. The list serves both as the expected count and as
// a filter that drops the copied questions from a view, so that old answers can be compared alone.
const std::vector<std::string> kOld = {"S", "M", "N", "O", "D", "L", "LQ", "LN", "K", "KO", "KD",
                                       "C", "CQ", "A", "X15", "X16", "X17", "X18"};

}  // namespace

TEST(InvertLoop, AroundAClosedQuestionEachResponseListsTheItemsWhereItWasGiven) {
  // Both storage forms must give the same result, so the whole test runs once on each.
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "column-wise folder" : "survey file");
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, inverted, dir.File("s.qes"), 40, 11);
    std::vector<CMasqueSaisie> whole;
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q, &whole);
    // Both questions are copied by value because the inversion changes the questionnaire they come
    // from, and their old response codes are needed afterwards.
    const CQuestion lq = c.q->GetQuestion(At(*c.q, "LQ")), l = c.q->GetQuestion(At(*c.q, "L"));
    const std::int32_t lastId = c.q->m_lastQuestionId;
    // Per interview: LQ's code -> the L items it was given at.
    std::vector<std::map<std::int32_t, std::set<std::int32_t>>> expected;
    // The expectation is worked out before the inversion, while the question positions held in the
    // masks still match the questionnaire. A code given at items 1 and 3 becomes code -> {1, 3}; a
    // code never given has no entry at all.
    for (const CMasqueSaisie& m : whole) {
      auto& per = expected.emplace_back();
      for (int s = 0; s < m.GetNbreReponse(); ++s) {
        const CReponse& r = m.GetReponse(s);
        // Iteration slots, other questions, replies that cannot be read and slots the interview
        // could not reach add nothing to the expectation.
        if (r.m_isIteration || r.m_questionIndex != At(*c.q, "LQ") || !r.EstTypeReponseLisible() ||
            !invtest::Reachable(m, s))
          continue;
        std::vector<std::int32_t> keys;
        m.GetLoopKeys(s, keys);
        // LQ lies directly in L, so its first loop key is the L item.
        for (const std::int32_t code : r.m_codes) per[code].insert(keys.at(0));
      }
    }
    CMergeSurveyInvert engine;
    std::string error;
    // The flag before the error text hides the source loop from analysis, which is checked below;
    // the nested test passes false and expects L to stay visible.
    ASSERT_TRUE(engine.InvertLoop(*c.data, At(*c.q, "LQ"), "", At(*c.q, "L"), "", true, error)) << error;
    const CQuestionnaire& q = *c.q;
    ASSERT_EQ(q.GetNbreQuestion(), static_cast<int>(kOld.size()) + 2);
    // The count is also taken from storage, to show that the new questions were saved and not only
    // added in memory.
    EXPECT_EQ(static_cast<int>(StoredShortcuts(inverted ? c.survey.invertedPath : c.survey.path).size()), q.GetNbreQuestion());
    // An empty shortcut takes the copied question's, made unique.
    const int loop = At(q, "LQ_2"), multiple = At(q, "L_2");
    // The copy goes after the whole block of L. With its five nested questions LQ, LN, K, KO and
    // KD, that is six places after L, and the multiple question follows as the loop's content.
    ASSERT_EQ(loop, At(q, "L") + q.GetSubQuestionCount(At(q, "L")) + 1);
    ASSERT_EQ(multiple, loop + 1);
    EXPECT_TRUE(q.GetQuestion(loop).EstBoucle());
    EXPECT_EQ(q.GetQuestion(loop).GetCodeQuestion(), lastId + 1);
    EXPECT_EQ(q.GetQuestion(multiple).GetCodeQuestion(), lastId + 2);
    EXPECT_TRUE(q.GetQuestion(multiple).m_multiple);
    EXPECT_FALSE(q.GetQuestion(At(q, "L")).m_visibleAnalysis);
    // Copied responses get new codes, so old and new ones can be paired only by position. The size
    // checks must stop the test first, since the loops below index one list with positions from
    // the other.
    const std::vector<std::int32_t> lqCodes = Codes(lq), loopCodes = Codes(q.GetQuestion(loop));
    const std::vector<std::int32_t> lCodes = Codes(l), multipleCodes = Codes(q.GetQuestion(multiple));
    ASSERT_EQ(lqCodes.size(), loopCodes.size());
    ASSERT_EQ(lCodes.size(), multipleCodes.size());
    for (const std::int32_t code : loopCodes)
      EXPECT_TRUE(std::find(lqCodes.begin(), lqCodes.end(), code) == lqCodes.end()) << "a response id reused";

    const std::vector<seeded::View> after = seeded::ReadAll(*c.data, *c.q);
    ASSERT_EQ(after.size(), before.size());
    int listed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Interviews are matched by their place in the reading order, and with the copies filtered
      // out each must be exactly what it was.
      EXPECT_EQ(seeded::Only(after[i], kOld), before[i]) << "interview " << i;
      std::map<std::int32_t, std::set<std::int32_t>> got;
      for (std::size_t p = 0; p < loopCodes.size(); ++p) {
        // A view key is the shortcut, an @ and the loop item codes, each followed by a comma. The
        // value's response codes stand before the bar.
        const auto found = after[i].find("L_2@" + std::to_string(loopCodes[p]) + ",");
        // No key means that the response was given at no item; the expectation has no entry for it
        // either, so the maps still agree.
        if (found == after[i].end()) continue;
        for (const std::int32_t code : Split(found->second.substr(0, found->second.find('|')))) {
          // A new code is turned into its position and then into L's old code. An unknown code
          // gives the list's size, which the check below catches before it is used as an index.
          const auto pos = std::find(multipleCodes.begin(), multipleCodes.end(), code) - multipleCodes.begin();
          ASSERT_LT(static_cast<std::size_t>(pos), lCodes.size());
          got[lqCodes[p]].insert(lCodes[static_cast<std::size_t>(pos)]);
          ++listed;
        }
      }
      EXPECT_EQ(got, expected[i]) << "interview " << i;
    }
    // Without this a survey with no LQ answers would pass by comparing empty maps.
    EXPECT_GT(listed, 20);
  }
}

TEST(InvertLoop, AroundANestedLoopEveryAnswerMovesToTheExchangedItems) {
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "column-wise folder" : "survey file");
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, inverted, dir.File("s.qes"), 30, 5);
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
    // Taken before the call, to translate L's items into those of its copy later.
    const std::vector<std::int32_t> lCodes = Codes(c.q->GetQuestion(At(*c.q, "L")));
    CMergeSurveyInvert engine;
    std::string error;
    // Only the outer copy is given a shortcut; the inner one is left empty and becomes L_2.
    ASSERT_TRUE(engine.InvertLoop(*c.data, At(*c.q, "K"), "KX", At(*c.q, "L"), "", false, error)) << error;
    const CQuestionnaire& q = *c.q;
    // L { LQ, LN, K { KO, KD } } copied as KX { LQ_2, LN_2, L_2 { KO_2, KD_2 } }.
    const int outer = At(q, "KX");
    ASSERT_GE(outer, 0);
    EXPECT_EQ(q.GetQuestion(outer).GetLevel(), q.GetQuestion(At(q, "L")).GetLevel());
    // The five are LQ_2, LN_2, L_2, KO_2 and KD_2. The next two checks show that the nesting was
    // really exchanged: KO_2 lies in L_2, and L_2 in KX.
    EXPECT_EQ(q.GetSubQuestionCount(outer), 5);
    EXPECT_EQ(q.GetParentQuestion(At(q, "KO_2")), At(q, "L_2"));
    EXPECT_EQ(q.GetParentQuestion(At(q, "L_2")), outer);
    EXPECT_TRUE(q.GetQuestion(At(q, "L")).m_visibleAnalysis);
    const std::vector<std::int32_t> copyCodes = Codes(q.GetQuestion(At(q, "L_2")));
    ASSERT_EQ(copyCodes.size(), lCodes.size());

    const std::vector<seeded::View> after = seeded::ReadAll(*c.data, *c.q);
    ASSERT_EQ(after.size(), before.size());
    int moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(seeded::Only(after[i], kOld), before[i]) << "interview " << i;
      seeded::View expected;
      for (const auto& [key, value] : before[i]) {
        // Only questions inside both loops have an answer for each pair of items. The @ in the
        // prefix keeps longer shortcuts from matching.
        const bool ko = key.rfind("KO@", 0) == 0, kd = key.rfind("KD@", 0) == 0;
        if (!ko && !kd) continue;
        const std::vector<std::int32_t> items = Split(key.substr(3));
        const auto pos = std::find(lCodes.begin(), lCodes.end(), items.at(0)) - lCodes.begin();
        // The two items change places. KO@2,1, (L item 2, K item 1) becomes KO_2@1,x, where x is
        // the code in L_2 at the position item 2 has in L. The K code is carried over as it is,
        // while L's must be translated.
        expected[key.substr(0, 2) + "_2@" + std::to_string(items.at(1)) + "," +
                 std::to_string(copyCodes.at(static_cast<std::size_t>(pos))) + ","] = value;
      }
      EXPECT_EQ(seeded::Only(after[i], {"KO_2", "KD_2"}), expected) << "interview " << i;
      // LQ and LN are answered per L item alone, with no K item to file them under, so their
      // copies must stay empty.
      EXPECT_TRUE(seeded::Only(after[i], {"LQ_2", "LN_2"}).empty());
      moved += static_cast<int>(expected.size());
    }
    // Guards against a pass in which no interview had anything to move.
    EXPECT_GT(moved, 10);
  }
}

TEST(InvertLoop, WrongChoicesAreRefusedWithNothingSaved) {
  nuvtest::CTempFolder dir;
  seeded::SOpened c;
  seeded::Open(c, false, dir.File("s.qes"), 5, 3);
  const CQuestionnaire& q = *c.q;
  // Each pair breaks one condition: S is in no loop, LQ is not inside C, KO has L only as its
  // outer loop and K as its direct one, and S is not a loop to invert. The exact message shows
  // which check refused.
  const struct {
    const char *target, *loop, *error;
  } cases[] = {
      {"S", "L", "Veuillez sélectionner une question fermée appartenant à une boucle!"},
      {"LN", "L", "Veuillez sélectionner une boucle parente fermée!"},
      {"LQ", "C", "Veuillez sélectionner une boucle parente fermée!"},
      {"KO", "L", "Veuillez sélectionner une boucle parente fermée!"},
      {"LQ", "S", "Veuillez sélectionner une boucle!"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.target) + " in " + k.loop);
    CMergeSurveyInvert engine;
    std::string error;
    EXPECT_FALSE(engine.InvertLoop(*c.data, At(q, k.target), "", At(q, k.loop), "", false, error));
    EXPECT_EQ(error, k.error);
  }
  CMergeSurveyInvert engine;
  std::string error;
  // A position of -1 stands for no selection and has its own message.
  EXPECT_FALSE(engine.InvertLoop(*c.data, -1, "", At(q, "L"), "", false, error));
  EXPECT_EQ(error, "Veuillez sélectionner au moins une question!");
  // Checked after all the refusals together, in memory and in the file, so a question left by any
  // one of them would show.
  EXPECT_EQ(q.GetNbreQuestion(), static_cast<int>(kOld.size()));
  EXPECT_EQ(static_cast<int>(StoredShortcuts(c.survey.path).size()), static_cast<int>(kOld.size()));
}

// A stop part-way, and a kill at seeded random interviews, leave the
// questionnaire and every interview as before (the kill: or as after).
TEST(InvertLoop, AStopOrAKillPartWayLeavesTheSurveyAsItWas) {
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "column-wise folder" : "survey file");
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, inverted, dir.File("s.qes"), 30, 9);
    const std::string path = inverted ? c.survey.invertedPath : c.survey.path;
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
    {
      // The second argument chooses how the run ends: false asks for a cancel, true kills the
      // process.
      CStopAt stop(12, false);
      CMergeSurveyInvert engine;
      engine.SetProgress(&stop);
      std::string error;
      EXPECT_FALSE(engine.InvertLoop(*c.data, At(*c.q, "LQ"), "", At(*c.q, "L"), "", false, error));
      EXPECT_EQ(error, "Opération annulée.");
      // The caller keeps using the same questionnaire object after a cancel, so the added
      // questions must be gone from memory as well as from storage.
      EXPECT_EQ(c.q->GetNbreQuestion(), static_cast<int>(kOld.size()));
      EXPECT_EQ(static_cast<int>(StoredShortcuts(path).size()), static_cast<int>(kOld.size()));
      EXPECT_EQ(seeded::ReadAll(*c.data, *c.q), before);
    }
    // A fixed seed for each storage form makes a failing kill point repeatable while the two forms
    // are stopped at different places.
    std::mt19937 rng(inverted ? 21 : 12);
    for (int round = 0; round < 4; ++round) {
      const int at = 1 + static_cast<int>(rng() % 30);
      SCOPED_TRACE("killed at interview " + std::to_string(at));
      // The inversion runs in a child so that the kill ends only that process; the parent's
      // questionnaire in memory is untouched and proves nothing about the file.
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        CStopAt kill(at, true);
        CMergeSurveyInvert engine;
        engine.SetProgress(&kill);
        std::string error;
        engine.InvertLoop(*c.data, At(*c.q, "LQ"), "", At(*c.q, "L"), "", false, error);
        // Reached only if the kill never came. A normal exit then fails the signal check below, so
        // a round cannot pass without an interruption, and _exit keeps the child from running the
        // rest of the tests.
        _exit(3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      // Everything is read anew from storage, as a program started after the kill would see it.
      CQuestionnaire reread;
      ASSERT_TRUE(reread.Read(path));
      reread.PreparerSaisie();
      EXPECT_EQ(reread.GetNbreQuestion(), static_cast<int>(kOld.size()));
      CToolsData again(&reread, path, 0);
      // The data object must be switched to the column-wise source before reading.
      if (inverted) ASSERT_TRUE(again.SetSourceType(CToolsData::inverted));
      // As each round has to find the old state, the next one starts from the same survey and can
      // use the same views for comparison.
      EXPECT_EQ(seeded::ReadAll(again, reread), before);
    }
  }
}
