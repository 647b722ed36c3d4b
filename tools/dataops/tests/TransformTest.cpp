// Series made into a loop, a multiple or a closed question, against a
// plain recomputation from the interviews read before, on a survey file
// and a column-wise folder; the grouping by shortcut pattern; refusals, a
// stop and a kill leaving the survey as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SeededSurvey.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/BoundedRegex.h"
#include "tools/dataops/MergeSurveyTransform.h"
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

// Thirty A's, followed by an X in the question's name: the pattern (A+)+B can split such a run in
// a huge number of ways before it fails, so the name forces runaway backtracking.
const std::string kAs(30, 'A');

// Q5_1..Q5_3 closed (3, sharing a caption start), Q6 closed (4), YN_1..YN_3
// yes/no, N_1, N_2 numeric, O_1, O_2 open, L { LQ closed }, and a long
// name of A's.
std::unique_ptr<CQuestionnaire> MakeSeries() {
  using namespace nuv;
  // Questions are added in survey order with ids counting up from 1. The fifth argument is the
  // depth: LQ at 2 lies inside L, and the next question, back at 1, ends the loop.
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  int id = 0;
  for (int k = 1; k <= 3; ++k) {
    CQuestion* c =
        invtest::Add(*q, ++id, kElementQuestion, kTypeClosed, 1, "Q5_" + std::to_string(k), 3);
    // The three captions share their first 31 characters and differ only in the final digit. That
    // is long enough for the engine to take the shared start as the new question's caption.
    c->SetLongCaption(1036, "Satisfaction globale : produit " + std::to_string(k));
    // Only the first question of the series allows don't-know, so the sources are not uniform and
    // negative codes may appear among the answers.
    c->m_allowDK = k == 1;
  }
  invtest::Add(*q, ++id, kElementQuestion, kTypeClosed, 1, "Q6", 4)->SetLongCaption(1036, "Autre");
  for (int k = 1; k <= 3; ++k)
    invtest::Add(*q, ++id, kElementQuestion, kTypeClosed, 1, "YN_" + std::to_string(k), 2)
        ->SetLongCaption(1036, "Possède la marque " + std::to_string(k));
  // The numeric and open questions get no long caption here, so their series exercise the case
  // without a usable shared start.
  for (int k = 1; k <= 2; ++k)
    invtest::Add(*q, ++id, kElementQuestion, kTypeNumeric, 1, "N_" + std::to_string(k));
  for (int k = 1; k <= 2; ++k)
    invtest::Add(*q, ++id, kElementQuestion, kTypeOpen, 1, "O_" + std::to_string(k));
  invtest::Add(*q, ++id, kElementLoop, kLoopIteration, 1, "L", 2)->m_maxResponses = 2;
  invtest::Add(*q, ++id, kElementQuestion, kTypeClosed, 2, "LQ", 3);
  invtest::Add(*q, ++id, kElementQuestion, kTypeOpen, 1, kAs + "X");
  return q;
}

// Builds the text form that the views hold: each code followed by a comma, then a bar, then the
// text. Codes 1 and 3 give "1,3,|", a number 7.5 without codes gives "|7.5", and an empty answer
// gives "|".
std::string Join(const std::vector<std::int32_t>& codes, const std::string& text = "") {
  std::string out;
  for (const std::int32_t c : codes) out += std::to_string(c) + ",";
  return out + "|" + text;
}

// The value before the "|", or nothing when the key is absent.
const std::string* Find(const seeded::View& v, const std::string& key) {
  // The pointer leads to the whole entry, codes, bar and text together, and callers cut it at the
  // bar themselves. It points into the view, so the view must outlive it.
  const auto found = v.find(key);
  return found == v.end() ? nullptr : &found->second;
}

// Keeps the order of the names, which decides the order of the new items or responses. Each call
// must look the names up afresh, because an earlier transformation inserts or removes questions
// and so shifts positions.
std::vector<int> Positions(const CQuestionnaire& q, const std::vector<std::string>& names) {
  std::vector<int> out;
  for (const std::string& n : names) out.push_back(At(q, n));
  return out;
}

const char* StoreName(bool inverted) { return inverted ? "column-wise folder" : "survey file"; }

}  // namespace

// Each series takes a different path: closed answers are translated code by code, numbers and
// texts are copied. Every expected value is rebuilt from the views taken beforehand, without
// calling the engine's own mapping.
TEST(TransformIntoLoop, ItemKHoldsSourceKsAnswerForClosedNumericAndOpenSeries) {
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(StoreName(inverted));
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, inverted, dir.File("s.qes"), 40, 17, MakeSeries());
    // This has to be read first, since the engine changes both the store and the questionnaire in
    // place.
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
    const std::vector<std::string> old = Shortcuts(*c.q);
    // The code lists are kept by name so that a source answer can later be turned into a rank.
    // Ranks are what the old and the new list have in common; their codes may differ.
    std::map<std::string, std::vector<std::int32_t>> sourceCodes;
    for (const std::string& s : old) sourceCodes[s] = Codes(c.q->GetQuestion(At(*c.q, s)));
    CMergeSurveyTransform engine;
    ASSERT_TRUE(engine.TransformIntoLoop(*c.data, Positions(*c.q, {"Q5_1", "Q5_2", "Q5_3"}), false,
                                         "", "", "", true))
        << engine.GetLastError();
    // N_2 comes first on purpose, so item 1 must hold N_2 and item 2 N_1; an engine that used
    // survey order would fail. The label list "deux;" names the first item and leaves the second
    // empty, which falls back to N_1.
    ASSERT_TRUE(engine.TransformIntoLoop(*c.data, Positions(*c.q, {"N_2", "N_1"}), false, "NUM",
                                         "Combien ?", "deux;", true))
        << engine.GetLastError();
    ASSERT_TRUE(
        engine.TransformIntoLoop(*c.data, Positions(*c.q, {"O_1", "O_2"}), false, "", "", "", true))
        << engine.GetLastError();
    const CQuestionnaire& q = *c.q;
    // The questionnaire in memory and the one stored on disk must list the same questions after
    // the three operations.
    EXPECT_EQ(StoredShortcuts(c.path), Shortcuts(q));
    // Names, places and captions of the new questions.
    ASSERT_EQ(At(q, "Boucle_Q5"), At(q, "Q5_3") + 1);
    // The loop and its sub-question stand directly after the last source. The later
    // transformations insert further down, after N_2 and O_2, so they do not move this pair.
    ASSERT_EQ(At(q, "Q5"), At(q, "Q5_3") + 2);
    const CQuestion& loop = q.GetQuestion(At(q, "Boucle_Q5"));
    EXPECT_EQ(loop.GetTypeQuestion(), nuv::kLoopTable);
    EXPECT_EQ(loop.GetNbreModalite(), 3);
    EXPECT_EQ(loop.GetModalite(0).GetShortCaption(1036), "1");
    EXPECT_EQ(q.GetQuestion(At(q, "Q5")).GetShortCaption(1036), "??Boucle_Q5??");
    // The shared start already ends in a space and another is put before the reference to the
    // loop, hence the two spaces.
    EXPECT_EQ(q.GetQuestion(At(q, "Q5")).GetLongCaption(1036),
              "Satisfaction globale : produit  ??Boucle_Q5??");
    EXPECT_EQ(q.GetParentQuestion(At(q, "Q5")), At(q, "Boucle_Q5"));
    // Sources that are kept are hidden from analysis, while a question outside the series keeps
    // its visibility.
    EXPECT_FALSE(q.GetQuestion(At(q, "Q5_2")).m_visibleAnalysis);
    EXPECT_TRUE(q.GetQuestion(At(q, "Q6")).m_visibleAnalysis);
    // Captions that share under 10 characters: whole captions, the
    // sub-question's caption is the argument.
    const CQuestion& numbers = q.GetQuestion(At(q, "Boucle_N"));
    EXPECT_EQ(numbers.GetModalite(0).GetShortCaption(1036), "deux");
    EXPECT_EQ(numbers.GetModalite(1).GetShortCaption(1036), "N_1");
    EXPECT_EQ(q.GetQuestion(At(q, "NUM")).GetLongCaption(1036), "Combien ?");
    EXPECT_EQ(q.GetQuestion(At(q, "O")).GetLongCaption(1036), "O ??Boucle_O??");

    const std::vector<seeded::View> after = seeded::ReadAll(*c.data, *c.q);
    ASSERT_EQ(after.size(), before.size());
    const struct {
      const char *loop, *sub;
      std::vector<std::string> sources;
    } series[] = {{"Boucle_Q5", "Q5", {"Q5_1", "Q5_2", "Q5_3"}},
                  {"Boucle_N", "NUM", {"N_2", "N_1"}},
                  {"Boucle_O", "O", {"O_1", "O_2"}}};
    // Counts the answers really compared, so that a survey full of gaps cannot make the test pass
    // with nothing checked.
    int carried = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Filtering the new view down to the old names drops the added questions, and what is left
      // must equal the earlier view exactly.
      EXPECT_EQ(seeded::Only(after[i], old), before[i]) << "interview " << i;
      for (const auto& s : series) {
        const std::vector<std::int32_t> items = Codes(q.GetQuestion(At(q, s.loop)));
        const std::vector<std::int32_t> subCodes = Codes(q.GetQuestion(At(q, s.sub)));
        for (std::size_t k = 0; k < s.sources.size(); ++k) {
          // A view key is the name, "@", then the item codes of the enclosing loops, each with a
          // comma. With item code 2, Q5_2's answer moves from "Q5_2@" to "Q5@2,".
          const std::string key = std::string(s.sub) + "@" + std::to_string(items[k]) + ",";
          const std::string* was = Find(before[i], s.sources[k] + "@");
          const std::string* now = Find(after[i], key);
          // A source without an entry must not produce an empty iteration: the new key has to be
          // absent as well.
          if (!was) {
            EXPECT_EQ(now, nullptr) << key;
            continue;
          }
          ASSERT_NE(now, nullptr) << key << " interview " << i;
          std::vector<std::int32_t> expected;
          // Each code goes from source code to rank to the sub-question's code at that rank: the
          // second code of Q5_1's list becomes the second of Q5's. A negative code such as
          // don't-know is in no list and passes through unchanged; the conditional then leaves the
          // rank, which is past the end, unused.
          for (const std::int32_t code : Split(*was)) {
            const auto& from = sourceCodes[s.sources[k]];
            const auto pos = std::find(from.begin(), from.end(), code) - from.begin();
            expected.push_back(code < 0 ? code : subCodes.at(static_cast<std::size_t>(pos)));
          }
          // The text after the bar is compared too, and it is the whole content for numeric and
          // open answers.
          EXPECT_EQ(*now, Join(expected, was->substr(was->find('|') + 1))) << key;
          ++carried;
        }
      }
    }
    // Seven sources over 40 interviews allow at most 280 carried answers, so more than 100 shows
    // that the comparison had real data.
    EXPECT_GT(carried, 100);
  }
}

// Four operations cover the three ways of ticking a response: a yes, a number other than zero, or
// a code picked in any source. All run on one survey, so each must also leave the results of those
// before it intact.
TEST(TransformIntoMultiple, YesNoNumericAndSameListSeriesGiveThePartsRules) {
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(StoreName(inverted));
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, inverted, dir.File("s.qes"), 40, 23, MakeSeries());
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
    const std::vector<std::string> old = Shortcuts(*c.q);
    std::map<std::string, std::vector<std::int32_t>> sourceCodes;
    for (const std::string& s : old) sourceCodes[s] = Codes(c.q->GetQuestion(At(*c.q, s)));
    CMergeSurveyTransform engine;
    ASSERT_TRUE(engine.TransformIntoMultiple(*c.data, Positions(*c.q, {"YN_1", "YN_2", "YN_3"}),
                                             false, "", "", "", true, true));
    // The order is reversed and the last argument is false, which makes the second response of
    // each source the yes. Response 1 of NY therefore stands for YN_3 and response 2 for YN_1.
    ASSERT_TRUE(engine.TransformIntoMultiple(*c.data, Positions(*c.q, {"YN_3", "YN_1"}), false,
                                             "NY", "", "", true, false));
    ASSERT_TRUE(engine.TransformIntoMultiple(*c.data, Positions(*c.q, {"N_1", "N_2"}), false, "",
                                             "", "", true, true));
    // These sources have the same list, so the result has one response per list entry, not one per
    // source. The labels ";;trois" leave the first two entries as they are and rename the third.
    ASSERT_TRUE(engine.TransformIntoMultiple(*c.data, Positions(*c.q, {"Q5_1", "Q5_2", "Q5_3"}),
                                             false, "", "", ";;trois", true, true));
    const CQuestionnaire& q = *c.q;
    EXPECT_EQ(StoredShortcuts(c.path), Shortcuts(q));
    // Each new question right after its last source, the later first.
    EXPECT_EQ(At(q, "NY"), At(q, "YN_3") + 1);
    EXPECT_EQ(At(q, "YN"), At(q, "YN_3") + 2);
    const CQuestion& yn = q.GetQuestion(At(q, "YN"));
    EXPECT_TRUE(yn.m_multiple);
    // One response per source, and a respondent may tick them all, so the maximum equals the three
    // sources.
    EXPECT_EQ(yn.GetNbMaxReponse(), 3);
    // The shared start "Possède la marque " is the caption, the rest the responses.
    EXPECT_EQ(yn.GetLongCaption(1036), "Possède la marque ");
    EXPECT_EQ(yn.GetModalite(2).GetShortCaption(1036), "3");
    const CQuestion& same = q.GetQuestion(At(q, "Q5"));
    EXPECT_EQ(same.GetNbreModalite(), 3);
    EXPECT_EQ(same.GetModalite(2).GetShortCaption(1036), "trois");

    const std::vector<seeded::View> after = seeded::ReadAll(*c.data, *c.q);
    // The rule for each result is written out by hand in kind, and sources is in the order passed
    // to the engine because index k also picks the response.
    const struct {
      const char* made;
      std::vector<std::string> sources;
      int kind;  // 0 yes first, 1 yes second, 2 numeric, 3 same list
    } series[] = {{"YN", {"YN_1", "YN_2", "YN_3"}, 0},
                  {"NY", {"YN_3", "YN_1"}, 1},
                  {"N", {"N_1", "N_2"}, 2},
                  {"Q5", {"Q5_1", "Q5_2", "Q5_3"}, 3}};
    int answered = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(seeded::Only(after[i], old), before[i]) << "interview " << i;
      for (const auto& s : series) {
        const std::vector<std::int32_t> made = Codes(q.GetQuestion(At(q, s.made)));
        std::vector<std::int32_t> expected;
        // Tells "answered, but nothing ticked" from "no source answered". Three answers of no
        // still make an answered multiple, whereas three gaps must leave no entry at all.
        bool any = false;
        for (std::size_t k = 0; k < s.sources.size(); ++k) {
          const std::string* was = Find(before[i], s.sources[k] + "@");
          // A bare "|" is an entry with neither code nor text, and it counts as unanswered just
          // like a missing key.
          if (!was || *was == "|") continue;
          any = true;
          const std::vector<std::int32_t> given = Split(*was);
          const auto& codes = sourceCodes[s.sources[k]];
          if (s.kind == 2) {
            // A numeric entry starts with the bar, so the number begins at offset 1. "|12" ticks
            // the response of its source; "|0" ticks nothing but still counts as an answer.
            if (std::stod(was->substr(1)) != 0) expected.push_back(made[k]);
          } else if (s.kind < 2) {
            // Only a single code equal to the yes ticks the response. A no or a don't-know adds
            // nothing, though the interview remains answered.
            if (given.size() == 1 && given[0] == codes[s.kind == 0 ? 0 : 1])
              expected.push_back(made[k]);
          } else {
            // The codes of all sources are united by rank in the order first met, without
            // duplicates. Second, first, second over Q5_1 to Q5_3 gives the new codes at ranks 1
            // and 0 (counted from 0). A code outside the list, such as don't-know, gets a rank
            // equal to the list size and is skipped.
            for (const std::int32_t g : given) {
              const auto pos = std::find(codes.begin(), codes.end(), g) - codes.begin();
              if (static_cast<std::size_t>(pos) < codes.size() &&
                  std::find(expected.begin(), expected.end(),
                            made[static_cast<std::size_t>(pos)]) == expected.end())
                expected.push_back(made[static_cast<std::size_t>(pos)]);
            }
          }
        }
        const std::string* now = Find(after[i], std::string(s.made) + "@");
        if (!any) {
          EXPECT_EQ(now, nullptr) << s.made << " interview " << i;
          continue;
        }
        ++answered;
        ASSERT_NE(now, nullptr) << s.made << " interview " << i;
        // A column-wise folder reads an answered multiple without a code as
        // don't-know.
        EXPECT_EQ(*now, expected.empty() && inverted ? "-1,|" : Join(expected))
            << s.made << " interview " << i;
      }
    }
    // With four results over 40 interviews the ceiling is 160, so this asks that more than half
    // are really answered.
    EXPECT_GT(answered, 80);
  }
}

// One source is kept and the other deleted, which also covers both naming rules. The expected
// response lists are built independently from the values seen in the interviews.
TEST(CreateClosedQuestion, DistinctValuesSortedAndEveryAnswerRecoded) {
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(StoreName(inverted));
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, inverted, dir.File("s.qes"), 40, 29, MakeSeries());
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
    const std::vector<std::string> old = Shortcuts(*c.q);
    CMergeSurveyTransform engine;
    ASSERT_TRUE(engine.CreateClosedQuestion(*c.data, At(*c.q, "N_1"), false, "", "", false, true))
        << engine.GetLastError();
    ASSERT_TRUE(
        engine.CreateClosedQuestion(*c.data, At(*c.q, "O_2"), true, "", "Texte", true, true))
        << engine.GetLastError();
    const CQuestionnaire& q = *c.q;
    EXPECT_EQ(StoredShortcuts(c.path), Shortcuts(q));
    // Without deletion the base of the name, made unique; with it, the
    // source's own name, the source gone.
    ASSERT_EQ(At(q, "N"), At(q, "N_1") + 1);
    EXPECT_FALSE(q.GetQuestion(At(q, "N_1")).m_visibleAnalysis);
    // The new question needs another name while its source still exists. A leftover O_2_2 would
    // mean that it did not take over the freed name.
    EXPECT_LT(At(q, "O_2_2"), 0);
    ASSERT_GE(At(q, "O_2"), 0);
    EXPECT_EQ(q.GetQuestion(At(q, "O_2")).GetTypeQuestion(), nuv::kTypeClosed);
    EXPECT_EQ(q.GetQuestion(At(q, "O_2")).GetLongCaption(1036), "Texte");
    // The oracle: the values and texts of every interview.
    std::set<double> numbers;
    std::set<std::string> texts;
    for (const auto& v : before) {
      // Empty answers are left out, so they must not become a response of their own.
      if (const std::string* n = Find(v, "N_1@"); n && *n != "|")
        numbers.insert(std::stod(n->substr(1)));
      if (const std::string* t = Find(v, "O_2@"); t && *t != "|") texts.insert(t->substr(1));
    }
    const CQuestion& byNumber = q.GetQuestion(At(q, "N"));
    ASSERT_EQ(byNumber.GetNbreModalite(), static_cast<int>(numbers.size()));
    ASSERT_GT(numbers.size(), 10u);
    std::map<double, std::int32_t> numberCode;
    int r = 0;
    // The walk runs in ascending order with r as the response's rank. It is advanced only in the
    // last statement, after the caption and the value at that rank have been checked.
    for (const double v : numbers) {
      EXPECT_EQ(byNumber.GetModalite(r).GetShortCaption(1036),
                CMergeSurveyTransform::NumberCaption(v));
      // The number itself is stored with the response, not just its caption, so it can still be
      // used as a value.
      EXPECT_EQ(byNumber.GetModalite(r).GetValue(), v);
      numberCode[v] = byNumber.GetModalite(r++).GetCode();
    }
    const CQuestion& byText = q.GetQuestion(At(q, "O_2"));
    ASSERT_EQ(byText.GetNbreModalite(), static_cast<int>(texts.size()));
    std::map<std::string, std::int32_t> textCode;
    r = 0;
    for (const std::string& t : texts) {
      EXPECT_EQ(byText.GetModalite(r).GetShortCaption(1036), t);
      textCode[t] = byText.GetModalite(r++).GetCode();
    }
    // O_2 now names the new closed question, whose entries hold codes where the old ones held
    // text. It is taken out of the untouched set and checked separately below.
    std::vector<std::string> kept = old;
    kept.erase(std::find(kept.begin(), kept.end(), "O_2"));
    const std::vector<seeded::View> after = seeded::ReadAll(*c.data, *c.q);
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(seeded::Only(after[i], kept), seeded::Only(before[i], kept)) << "interview " << i;
      const std::string* n = Find(before[i], "N_1@");
      const std::string* made = Find(after[i], "N@");
      // An answer "|7.5" must become the code of the response for 7.5, with no text behind the
      // bar. An empty or missing answer must give no entry.
      if (n && *n != "|") {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(*made, Join({numberCode.at(std::stod(n->substr(1)))}));
      } else {
        EXPECT_EQ(made, nullptr);
      }
      const std::string* t = Find(before[i], "O_2@");
      const std::string* text = Find(after[i], "O_2@");
      if (t && *t != "|") {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, Join({textCode.at(t->substr(1))}));
      } else {
        EXPECT_EQ(text, nullptr);
      }
    }
  }
}

TEST(CreateClosedQuestion, CaptionsAreTheShortestTextThatReadsBackWithAPoint) {
  // The cases lie where common formats fail: seven digits are more than the default six of
  // printf's %g, 0.1 must not show its binary rounding, and 1e21 is shorter with an exponent.
  const struct {
    double value;
    const char* caption;
  } cases[] = {{2, "2"},
               {7.5, "7.5"},
               {10, "10"},
               {1234567, "1234567"},
               {1234568, "1234568"},
               {-0.125, "-0.125"},
               {0.1, "0.1"},
               {1e21, "1e+21"},
               {123456.789, "123456.789"}};
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The pointer from setlocale may be overwritten by the next call, so the name is copied before
  // the locale changes.
  const std::string saved = previous ? previous : "C";
  // French writes a decimal comma, which must not reach the captions. If that locale is not
  // installed, setlocale returns null and changes nothing, and the second pass repeats the first.
  for (const char* locale : {"C", "fr_FR.UTF-8"}) {
    std::setlocale(LC_NUMERIC, locale);
    for (const auto& k : cases)
      EXPECT_EQ(CMergeSurveyTransform::NumberCaption(k.value), k.caption) << locale;
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TransformIntoLoop, DeletionRemovesExactlyTheSourcesWithTheirFields) {
  nuvtest::CTempFolder dir;
  seeded::SOpened c;
  seeded::Open(c, false, dir.File("s.qes"), 20, 31, MakeSeries());
  const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
  std::vector<std::string> kept = Shortcuts(*c.q);
  for (const char* gone : {"Q5_1", "Q5_2", "Q5_3"})
    kept.erase(std::find(kept.begin(), kept.end(), gone));
  // The ids must be collected now, because the names can no longer be looked up once the questions
  // are deleted.
  std::vector<std::int32_t> goneIds;
  for (const char* gone : {"Q5_1", "Q5_2", "Q5_3"})
    goneIds.push_back(c.q->GetQuestion(At(*c.q, gone)).GetCodeQuestion());
  CMergeSurveyTransform engine;
  // The sources are given out of survey order, to show that deletion and placement do not rely on
  // an ascending list.
  ASSERT_TRUE(engine.TransformIntoLoop(*c.data, Positions(*c.q, {"Q5_3", "Q5_1", "Q5_2"}), true, "",
                                       "", "", true))
      << engine.GetLastError();
  {
    // The inner block closes this second connection to the file before the survey is read again.
    CDBStructure db(c.path);
    ASSERT_TRUE(db.Open(true));
    int fields = 0;
    for (int t = 1; t <= db.GetResponseTableCount(); ++t)
      for (const auto& f : db.GetDatabase().GetTableDef(nuv::qes::ResponseTableName(t)).fields) {
        ++fields;
        // Field names start with the question id and a semicolon, and rfind from position 0 tests
        // just that prefix. The semicolon matters: without it id 1 would also match a field of
        // question 10.
        for (const std::int32_t id : goneIds)
          EXPECT_NE(f.name.rfind(std::to_string(id) + ";", 0), 0u) << f.name;
      }
    EXPECT_GT(fields, 10);
  }
  std::vector<std::string> expected = kept;
  // The three sources were the first questions of the survey, so once they are gone the loop and
  // its sub-question open the list.
  expected.insert(expected.begin(), {"Boucle_Q5", "Q5"});
  EXPECT_EQ(Shortcuts(*c.q), expected);
  EXPECT_EQ(StoredShortcuts(c.path), expected);
  const std::vector<seeded::View> after = seeded::ReadAll(*c.data, *c.q);
  int carried = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(seeded::Only(after[i], kept), seeded::Only(before[i], kept));
    // Each filled iteration of Q5 is one entry, so an interview adds up to three and the 20
    // interviews at most 60.
    carried += static_cast<int>(seeded::Only(after[i], {"Q5"}).size());
  }
  EXPECT_GT(carried, 20);
}

TEST(TransformIntoLoop, RefusalsAndADeclinedQuestionChangeNothing) {
  nuvtest::CTempFolder dir;
  seeded::SOpened c;
  seeded::Open(c, false, dir.File("s.qes"), 5, 37, MakeSeries());
  const std::vector<std::string> old = Shortcuts(*c.q);
  // Each error names the first question that does not fit the ones before it, or the very first if
  // that cannot be used at all. A lone question is refused without a message.
  const struct {
    const char* name;
    std::vector<std::string> sources;
    bool multiple;
    std::string error;
  } cases[] = {
      {"one question", {"Q5_1"}, false, ""},
      {"a numeric after a closed",
       {"Q5_1", "N_1"},
       false,
       "La question 'N_1' n'est pas compatible avec les autres !"},
      {"a question in a loop",
       {"LQ", "Q5_1"},
       false,
       "La question 'LQ' n'est pas compatible avec les autres !"},
      {"a loop", {"L", "Q5_1"}, false, "La question 'L' n'est pas compatible avec les autres !"},
      {"a multiple of a numeric and a closed",
       {"N_1", "Q5_1"},
       true,
       "La question 'Q5_1' n'est pas compatible avec les autres !"},
      {"a multiple of lists of other sizes",
       {"Q5_1", "Q6"},
       true,
       "La question 'Q6' n'est pas compatible avec les autres !"},
      {"a multiple of open questions",
       {"O_1", "O_2"},
       true,
       "La question 'O_1' n'est pas compatible avec les autres !"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A new engine for each case keeps the message of one refusal from showing up in the next.
    CMergeSurveyTransform engine;
    const bool ok = k.multiple ? engine.TransformIntoMultiple(*c.data, Positions(*c.q, k.sources),
                                                              false, "", "", "", true, true)
                               : engine.TransformIntoLoop(*c.data, Positions(*c.q, k.sources),
                                                          false, "", "", "", true);
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.GetLastError(), k.error);
  }
  // Another number of responses is asked once, outside batch runs: No
  // keeps everything, Yes takes the longer list.
  for (const bool answer : {false, true}) {
    CMergeSurveyTransform engine;
    std::vector<std::string> asked;
    engine.SetConfirm([&](const std::string& text) {
      asked.push_back(text);
      return answer;
    });
    // Q6 with four responses sits between two lists of three, so returning to three afterwards
    // must not ask again. The last argument is false here, which lets the question be asked.
    EXPECT_EQ(engine.TransformIntoLoop(*c.data, Positions(*c.q, {"Q5_1", "Q6", "Q5_2"}), false, "",
                                       "", "", false),
              answer);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "Question 'Q6' n'a pas le même nombre de réponses que les autres. Souhaitez vous "
              "continuer quand même ?");
    if (!answer) {
      // The old names were taken before the refusals above, so this also shows that none of those
      // changed the questionnaire.
      EXPECT_EQ(Shortcuts(*c.q), old);
      EXPECT_EQ(StoredShortcuts(c.path), old);
    }
  }
  // The sub-question has Q6's four responses, although the first source has three.
  EXPECT_EQ(c.q->GetQuestion(At(*c.q, "Q5")).GetNbreModalite(), 4);
}

// A stop and kills at seeded random interviews, with deletion asked: the
// questionnaire, the sources and every interview as before.
TEST(TransformIntoLoop, AStopOrAKillPartWayLeavesTheSurveyAsItWas) {
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(StoreName(inverted));
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, inverted, dir.File("s.qes"), 30, 41, MakeSeries());
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
    const std::vector<std::string> old = Shortcuts(*c.q);
    // One numbered entry for the three kinds of operation, each with deletion on. Positions are
    // looked up at every call, so a questionnaire left altered by an earlier stop would show.
    const auto run = [&](CMergeSurveyTransform& engine, int which) {
      switch (which) {
        case 0:
          return engine.TransformIntoLoop(*c.data, Positions(*c.q, {"Q5_1", "Q5_2"}), true, "", "",
                                          "", true);
        case 1:
          return engine.TransformIntoMultiple(*c.data, Positions(*c.q, {"YN_1", "YN_2"}), true, "",
                                              "", "", true, true);
        default:
          return engine.CreateClosedQuestion(*c.data, At(*c.q, "N_1"), true, "", "", false, true);
      }
    };
    for (int which = 0; which < 3; ++which) {
      // The stop comes through the progress object at step 10 of 30 interviews, when part of the
      // work is done. The same questionnaire and data serve all three operations, so each must
      // undo its changes in memory as well as on disk.
      CStopAt stop(10, false);
      CMergeSurveyTransform engine;
      engine.SetProgress(&stop);
      EXPECT_FALSE(run(engine, which));
      EXPECT_EQ(engine.GetLastError(), "Opération annulée.");
      EXPECT_EQ(Shortcuts(*c.q), old);
      EXPECT_EQ(StoredShortcuts(c.path), old);
    }
    EXPECT_EQ(seeded::ReadAll(*c.data, *c.q), before);
    // The fixed seeds make the kill points the same on every run, and the two stores get different
    // ones.
    std::mt19937 rng(inverted ? 5 : 6);
    for (int round = 0; round < 6; ++round) {
      // The point lies between 1 and 30, the number of interviews, and six rounds give each
      // operation two kills.
      const int at = 1 + static_cast<int>(rng() % 30), which = round % 3;
      SCOPED_TRACE("operation " + std::to_string(which) + " killed at interview " +
                   std::to_string(at));
      // The kill needs a process of its own. The child works on a copy of the memory, so the
      // parent's questionnaire stays as it was and only the files on disk are shared.
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        CStopAt kill(at, true);
        CMergeSurveyTransform engine;
        engine.SetProgress(&kill);
        run(engine, which);
        // Reached only if the kill did not happen. It leaves without running the parent's test
        // code a second time, and the normal exit then fails the signal check below.
        _exit(3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      // The survey is opened from disk with new objects, as after a real crash, so nothing left in
      // the parent's memory can hide a half-written store.
      CQuestionnaire reread;
      ASSERT_TRUE(reread.Read(c.path));
      reread.PreparerSaisie();
      EXPECT_EQ(Shortcuts(reread), old);
      CToolsData again(&reread, c.path, 0);
      if (inverted) ASSERT_TRUE(again.SetSourceType(CToolsData::inverted));
      EXPECT_EQ(seeded::ReadAll(again, reread), before);
    }
  }
}

TEST(TransformByPattern, MarkerAndExpressionGroupTheSeries) {
  nuvtest::CTempFolder dir;
  seeded::SOpened c;
  seeded::Open(c, false, dir.File("s.qes"), 10, 43, MakeSeries());
  CMergeSurveyTransform engine;
  // With the last argument true the text is an expression matched against the whole name. Q5_1 to
  // Q5_3 share the captured "Q5", which gives the loop Boucle_Q5 and the sub-question QQ5.
  ASSERT_TRUE(engine.TransformIntoLoopByPattern(*c.data, "(Q\\d)_\\d", false, true, true))
      << engine.GetLastError();
  EXPECT_EQ(c.q->GetParentQuestion(At(*c.q, "QQ5")), At(*c.q, "Boucle_Q5"));
  EXPECT_LT(At(*c.q, "Boucle_N"), 0);
  // The marker: the numeric and open series; the yes/no questions open no
  // loop group, Q6 has no marker, LQ lies in a loop.
  ASSERT_TRUE(engine.TransformIntoLoopByPattern(*c.data, "_", false, true, false))
      << engine.GetLastError();
  EXPECT_GE(At(*c.q, "QN"), 0);
  EXPECT_GE(At(*c.q, "QO"), 0);
  EXPECT_LT(At(*c.q, "QYN"), 0);
  // Boucle_Q5 from the first step contains the marker too. It must not be taken as a source, which
  // would make a series from the stem "Boucle".
  EXPECT_LT(At(*c.q, "Boucle_Boucle"), 0);
  // The yes/no series alone make multiples.
  ASSERT_TRUE(engine.TransformIntoMultipleByPattern(*c.data, "_", false, true, true, false));
  EXPECT_TRUE(c.q->GetQuestion(At(*c.q, "QYN")).m_multiple);
  EXPECT_EQ(c.q->GetQuestion(At(*c.q, "QYN")).GetNbreModalite(), 3);
  const std::vector<std::string> now = Shortcuts(*c.q);
  // A pattern that backtracks without end is refused, naming it.
  EXPECT_FALSE(engine.TransformIntoLoopByPattern(*c.data, "(A+)+B", false, true, true));
  EXPECT_NE(engine.GetLastError().find("(A+)+B"), std::string::npos) << engine.GetLastError();
  // This one is malformed: the group is not closed and it holds a back-reference. It must be
  // refused with the pattern in the message and leave the questions alone.
  EXPECT_FALSE(engine.TransformIntoLoopByPattern(*c.data, "(Q\\1", false, true, true));
  EXPECT_NE(engine.GetLastError().find("(Q\\1"), std::string::npos) << engine.GetLastError();
  EXPECT_EQ(Shortcuts(*c.q), now);
}

TEST(BoundedRegex, MatchesLikeECMAScriptAndStopsRunawayPatterns) {
  const std::string xs(40, 'x');
  // The whole text must match: "R1234" fails on \d{2,3}, and a|ab succeeds on "ab" only by falling
  // back to the second branch. An optional group that took no part yields an empty string.
  // Back-references count as a bad pattern, and the nested {1000} shows that a million empty
  // repeats hit the limit even with no text.
  const struct {
    const char *pattern, *text;
    RegexMatch result;
    std::vector<std::string> groups;
  } cases[] = {
      {"(Q5)([ab])", "Q5a", RegexMatch::matched, {"Q5", "a"}},
      {"(Q5)([ab])", "Q5c", RegexMatch::notMatched, {}},
      {"Q(\\d+)_(\\w*)", "Q12_brand_x", RegexMatch::matched, {"12", "brand_x"}},
      {"(.*)_(\\d)", "Q5_1_2", RegexMatch::matched, {"Q5_1", "2"}},
      {"(.*?)_(.*)", "Q5_1_2", RegexMatch::matched, {"Q5", "1_2"}},
      {"(?:Q|R)(\\d{2,3})", "R123", RegexMatch::matched, {"123"}},
      {"(?:Q|R)(\\d{2,3})", "R1234", RegexMatch::notMatched, {}},
      {"^[^_]+_(x)?$", "AB_", RegexMatch::matched, {""}},
      {"a|ab", "ab", RegexMatch::matched, {}},
      {"(a*)*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", RegexMatch::tooComplex, {}},
      {"(x+x+)+y", xs.c_str(), RegexMatch::tooComplex, {}},
      {"(?:(?:){1000}){1000}", "", RegexMatch::tooComplex, {}},
      {"(a", "a", RegexMatch::badPattern, {}},
      {"a)", "a", RegexMatch::badPattern, {}},
      {"[b-a]", "a", RegexMatch::badPattern, {}},
      {"(a)\\1", "aa", RegexMatch::badPattern, {}},
      {"*a", "a", RegexMatch::badPattern, {}},
      {"a{2,1}", "a", RegexMatch::badPattern, {}},
  };
  for (const auto& k : cases) {
    std::vector<std::string> groups;
    std::string error;
    EXPECT_EQ(BoundedRegexMatch(k.pattern, k.text, groups, error), k.result)
        << k.pattern << " " << error;
    // Groups are compared only after a match; the other outcomes make no promise about their
    // content here.
    if (k.result == RegexMatch::matched) EXPECT_EQ(groups, k.groups) << k.pattern;
  }
  std::vector<std::string> groups;
  std::string error;
  // Thousands of open brackets must be refused by a check, not by running out of stack while
  // parsing.
  EXPECT_EQ(BoundedRegexMatch(std::string(5000, '('), "", groups, error), RegexMatch::badPattern);
  // These 60 nested groups are well formed, so the refusal comes from a limit on the pattern's
  // size and not from its syntax.
  EXPECT_EQ(BoundedRegexMatch(std::string(60, '(') + std::string(60, ')'), "", groups, error),
            RegexMatch::badPattern);
}

// Multiples reduced to the largest slot their interviews use: M10 (10
// responses) answered with at most 3, NEVER never answered, FULL filled in
// one interview; the fields beyond gone, every interview read as before.
TEST(ReduceMultiples, EachMultipleKeepsTheLargestSlotUsed) {
  using namespace nuv;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  // The order matters: a row's index is also the question's position in the survey and is used as
  // such throughout the test.
  const struct {
    const char* name;
    int responses, maximum;
  } multiples[] = {{"M10", 10, 10}, {"NEVER", 5, 5}, {"FULL", 3, 3}};
  int id = 0;
  for (const auto& k : multiples) {
    CQuestion* m = invtest::Add(*q, ++id, kElementQuestion, kTypeClosed, 1, k.name, k.responses);
    m->m_multiple = true;
    m->m_maxResponses = static_cast<std::int16_t>(k.maximum);
  }
  invtest::Add(*q, ++id, kElementQuestion, kTypeClosed, 1, "S", 3);
  // Shapes the seeded answers so the result is known: M10 is cut to three codes, NEVER is marked
  // not reached and emptied, and FULL gets all three codes in interview 7 and at most two
  // elsewhere. A single interview is thus enough to keep FULL's third slot.
  const auto adjust = [](CMasqueSaisie& m, int i) {
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      CReponse& r = *m.GetAdrReponse(s);
      if (r.m_questionIndex == 0 && r.m_codes.size() > 3) r.m_codes.resize(3);
      if (r.m_questionIndex == 1) r.m_state = CReponse::kNotReached, r.m_codes.clear();
      if (r.m_questionIndex == 2) {
        const std::vector<std::int32_t> all = Codes(m.GetQuestionnaire()->GetQuestion(2));
        if (i == 7)
          r.m_codes = all, r.m_state = CReponse::kStored;
        else if (r.m_codes.size() > 2)
          r.m_codes.resize(2);
      }
    }
  };
  nuvtest::CTempFolder dir;
  seeded::SOpened c;
  c.survey = seeded::Write(dir.File("s.qes"), 40, 47, std::move(q), adjust);
  // The questionnaire was moved into the survey, which owns it from here on. This is a borrowed
  // pointer that must be taken after the move.
  c.q = c.survey.q.get();
  c.path = c.survey.path;
  c.data = std::make_unique<CToolsData>(c.q, c.path, 0);
  // The full interviews are kept beside the views because the largest slot is counted from their
  // code lists.
  std::vector<CMasqueSaisie> whole;
  const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q, &whole);
  // Killed after each question's fields went: the survey as it was.
  for (int at = 1; at <= 3; ++at) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CStopAt kill(at, true);
      CMergeSurveyTransform engine;
      engine.SetProgress(&kill);
      int n = 0;
      engine.ReduceMultiples(*c.data, n);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << at;
    CQuestionnaire reread;
    ASSERT_TRUE(reread.Read(c.path));
    // The stored maxima must be the original ones even when the fields of some questions had
    // already been removed before the kill.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(reread.GetQuestion(i).GetNbMaxReponse(), multiples[i].maximum);
    EXPECT_EQ(seeded::ReadAll(*c.data, *c.q), before);
  }
  // The count starts at 1, so a multiple without any answer keeps one slot and does not lose all
  // its fields.
  std::map<int, int> largest{{0, 1}, {1, 1}, {2, 1}};
  for (const CMasqueSaisie& m : whole)
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      const CReponse& r = m.GetReponse(s);
      // Questions outside the three multiples are passed over, and only readable answers count
      // towards the maximum.
      if (largest.count(r.m_questionIndex) && r.EstTypeReponseLisible())
        largest[r.m_questionIndex] =
            std::max(largest[r.m_questionIndex], static_cast<int>(r.m_codes.size()));
    }
  // Checks the shaped data before relying on it: both multiples must really reach three codes, or
  // the figures below would mean nothing.
  ASSERT_EQ(largest[0], 3);
  ASSERT_EQ(largest[2], 3);
  CMergeSurveyTransform engine;
  int removed = -1;
  ASSERT_TRUE(engine.ReduceMultiples(*c.data, removed)) << engine.GetLastError();
  // M10 goes from 10 slots to 3 and loses 7, NEVER goes from 5 to 1 and loses 4, and FULL loses
  // none, so 11 fields go.
  EXPECT_EQ(removed, (10 - 3) + (5 - 1));
  CQuestionnaire stored;
  ASSERT_TRUE(stored.Read(c.path));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.q->GetQuestion(i).GetNbMaxReponse(), largest[i]) << multiples[i].name;
    EXPECT_EQ(stored.GetQuestion(i).GetNbMaxReponse(), largest[i]) << multiples[i].name;
  }
  // The fields that stay are exactly those the store's planner gives now.
  {
    CDBStructure db(c.path);
    ASSERT_TRUE(db.Open(true));
    const auto def = db.GetDatabase().GetTableDef(
        nuv::qes::ResponseTableName(c.q->GetQuestion(0).m_responseTable));
    std::set<std::string> names;
    for (const auto& f : def.fields) names.insert(f.name);
    for (int i = 0; i < 3; ++i) {
      const std::int32_t qid = c.q->GetQuestion(i).GetCodeQuestion();
      // Each slot is a field named by id, semicolon and slot number. For M10, slots 1 to 3 must be
      // there and 4 to 10 gone; for NEVER only slot 1 remains.
      for (int k = 1; k <= multiples[i].maximum; ++k)
        EXPECT_EQ(names.count(std::to_string(qid) + ";" + std::to_string(k)),
                  k <= largest[i] ? 1u : 0u)
            << multiples[i].name << " slot " << k;
    }
  }
  EXPECT_EQ(seeded::ReadAll(*c.data, *c.q), before);
  // Once reduced nothing more goes; a column-wise folder is refused.
  ASSERT_TRUE(engine.ReduceMultiples(*c.data, removed));
  EXPECT_EQ(removed, 0);
  // The folder is opened with its own questionnaire, separate from the one just reduced.
  CToolsData folder(c.survey.invQ.get(), c.survey.invertedPath, 0);
  ASSERT_TRUE(folder.SetSourceType(CToolsData::inverted));
  EXPECT_FALSE(engine.ReduceMultiples(folder, removed));
}
