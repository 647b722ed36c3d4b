// Sub-populations stored in a survey written by the interview store: every
// table computed on one equals the same table on a copy of the survey that
// holds only its interviews, the others deleted through the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "analysis/compute/MoteurTraitement.h"
#include "analysis/data/DBSources.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/StudyFixture.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/variables/SousPopulation.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/jet/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace zizuzoz {
namespace {

using I = nuvtest::SurveyIds;

// A test study that reads a survey file: m_databasePath must be set before Load, as both sources
// are built from it.
class CSurveyEtude : public test::CTestEtude {
 public:
  // The source receives this study and the address of its recode list, so the study has to outlive
  // it.
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override {
    return std::make_unique<CDBQuestionnaire>(
        this, structurePath.empty() ? m_databasePath : structurePath, &storedRecodes);
  }
  // Empty means the survey itself. Setting it after Load makes a later read of the structure go
  // elsewhere, which is how a test makes the list of sub-populations unreadable.
  std::string structurePath;  // the survey's structure read elsewhere
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool) override {
    return std::make_unique<CDBReponses>(*this, m_databasePath, false);
  }
  std::vector<std::unique_ptr<CRecodage>> storedRecodes;
};

// One interview as written: response positions (-1: none) and N.
struct SInterview {
  // The values are zero-based positions; Item turns them into response codes when the interview is
  // written. m holds at most three, and lq has one entry per item of the loop.
  int s = -1;
  std::set<int> m;
  enum { kValue, kDontKnow, kNotAsked } nKind = kNotAsked;
  // Counts as an answer only when nKind is kValue.
  double n = 0;
  int lq[2] = {-1, -1};
};

// One rule stated twice: define writes it as a sub-population for the engine, keeps states it
// directly on the generated interview. The two must agree, since keeps decides which interviews
// are deleted from the comparison survey.
struct SCase {
  const char* what;
  std::function<void(CChampEtude&)> define;  // the conditions, by question name
  std::function<bool(const SInterview&)> keeps;
};

class SubPopulationOnSurvey : public test::StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    m_q = nuvtest::MakeSurvey();
    // A fixed seed and plain remainders give the same 80 interviews on each run and platform; the
    // standard fixes the output of mt19937 but not that of the library's distributions.
    std::mt19937 rng(20261218);
    for (int i = 0; i < 80; ++i) {
      SInterview v;
      // About one interview in five has no answer to S; the others get position 0, 1 or 2.
      if (rng() % 5) v.s = static_cast<int>(rng() % 3);
      for (int k = 0; k < 4; ++k)
        if (rng() % 3 == 0 && v.m.size() < 3) v.m.insert(k);
      // Out of eight equal chances, one gives not asked, one gives don't know and six give a
      // value.
      const unsigned n = rng() % 8;
      v.nKind = n == 0   ? SInterview::kNotAsked
                : n == 1 ? SInterview::kDontKnow
                         : SInterview::kValue;
      // Drawn whatever the kind is, so a don't know can carry a 7 here. Predicates on n must
      // therefore check Valid first.
      v.n = static_cast<double>(rng() % 21);
      for (int& lq : v.lq) lq = rng() % 4 ? static_cast<int>(rng() % 2) : -1;
      m_interviews.push_back(v);
    }
  }

  // Turns a position into the code that the input mask expects.
  std::int32_t Item(int id, int k) {
    const CQuestion* question = nullptr;
    m_q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }

  // Writes every interview into a new survey, then deletes through the store
  // those that `keep` refuses; stores the sub-populations given.
  void Write(const std::string& path, const std::function<bool(const SInterview&)>& keep,
             std::vector<CChampEtude>* subPopulations = nullptr) {
    // The store is local, so it is released when this function returns and the tests can then open
    // the file themselves. An ASSERT in here leaves only this function, which is why callers check
    // HasFatalFailure afterwards.
    auto store = nuvtest::MakeSurveyFile(path, *m_q);
    ASSERT_TRUE(store);
    CMasqueSaisie::ErrorPtr e;
    for (std::size_t i = 0; i < m_interviews.size(); ++i) {
      const SInterview& v = m_interviews[i];
      CMasqueSaisie m(m_q.get());
      m.Creer(static_cast<int>(i));
      if (v.s >= 0)
        ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kSingle, {}), false,
                                             {Item(I::kSingle, v.s)}, e));
      std::vector<std::int32_t> codes;
      for (int k : v.m) codes.push_back(Item(I::kMulti, k));
      if (!codes.empty())
        ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kMulti, {}), false, codes, e));
      // A question not asked leaves its slot untouched; a don't know is entered as its reserved
      // number.
      if (v.nKind != SInterview::kNotAsked) {
        const int slot = m.FindResponse(I::kNumber, {});
        // The value is converted to int first, so that 7 is entered as "7" and not "7.000000".
        const std::string text =
            v.nKind == SInterview::kDontKnow ? "-999999.99" : std::to_string(static_cast<int>(v.n));
        ASSERT_TRUE(m.StockerReponseNumerique(slot, text, true, e)) << text;
        // The state of the numeric slot is set by hand here, before the mask is written; the
        // closed answers do not go through this step.
        m.GetAdrReponse(slot)->SetState(CReponse::kStored);
      }
      const std::int32_t items[2] = {Item(I::kLoop, 0), Item(I::kLoop, 1)};
      // Both items are stored in the loop before its inner question is answered, as the inner
      // responses are then looked up by loop item.
      ASSERT_TRUE(m.StockerBoucle(m.FindResponse(I::kLoop, {}), {items[0], items[1]}, e));
      for (int k = 0; k < 2; ++k)
        if (v.lq[k] >= 0)
          ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kInLoop, {items[k]}), false,
                                               {Item(I::kInLoop, v.lq[k])}, e));
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*m_q, m, id, 1, 0, true, true, {}, nullptr))
          << store->GetLastError();
      // A refused interview is really written and then removed, using the id that WriteMasque
      // returned, so the smaller survey goes through the store's own deletion.
      if (!keep(v)) ASSERT_TRUE(store->DeleteInterview(id, *m_q)) << store->GetLastError();
    }
    if (subPopulations)
      for (CChampEtude& s : *subPopulations) {
        SMessage error;
        // Takes the definition by reference; the tests set no code themselves and afterwards read
        // m_code from the same vector to name the sub-population.
        ASSERT_TRUE(SaveSubPopulation(store->GetDatabase(), s, error)) << error;
      }
  }

  static CQuestionAna* Find(CEtude& study, std::int32_t code, int level) {
    for (int i = 0; i < study.GetQuestionCount(); ++i) {
      CQuestionAna* q = study.GetQuestionAt(i);
      // The code alone is not enough: the entry must also have no loop flag, hold no values and
      // lie at the requested level. The first match is returned.
      if (q->GetCodeQuestion() == code && !q->m_loopFlag && q->GetValueCount() == 0 &&
          study.GetQuestionLevelIndex(*q) == level)
        return q;
    }
    ADD_FAILURE() << "no question " << code << " at level " << level;
    return nullptr;
  }
  static int LoopLevel(CEtude& study) {
    // Starts at 1 because level 0 is that of the interviews.
    for (int i = 1; i < study.GetNiveauCount(); ++i)
      if (study.GetNiveau(i).GetCodeQuestion() == I::kLoop) return i;
    ADD_FAILURE() << "no loop level";
    return 0;
  }

  static void AddLines(CTraitement& d, int dim, const CQuestionAna& q) {
    for (const auto& r : q.GetModalites()) {
      auto l = std::make_unique<CLigne>(r->GetShortCaption(1036));
      l->m_code = r->GetCode();
      d.m_dims[dim].lines.push_back(std::move(l));
    }
  }
  // A flat count of S, a cross-tab of S by M at the interviews and a flat
  // count of LQ at the loop's level.
  static std::vector<std::unique_ptr<CTraitement>> Definitions(CEtude& study,
                                                               std::int32_t subPopulation) {
    std::vector<std::unique_ptr<CTraitement>> out;
    // A column code of 0 stands for no column: the second dimension stays empty and the column
    // kind becomes 4.
    auto make = [&](std::int32_t line, std::int32_t column, int level, std::int16_t tableKind,
                    std::initializer_list<std::int32_t> calculations) {
      auto d = std::make_unique<CTraitement>(&study);
      d->m_lineKind = 0;
      d->m_columnKind = column ? 0 : 4;
      d->m_tableKind = tableKind;
      d->m_levelIndex = level;
      // -1 means no sub-population, as used for the survey that holds only the kept interviews.
      d->m_subPopulationId = subPopulation;
      d->m_dims[0].question = Find(study, line, level);
      // The lines are built from the question just found, so the order of these two steps matters.
      AddLines(*d, 0, *d->m_dims[0].question);
      if (column) {
        d->m_dims[1].question = Find(study, column, level);
        AddLines(*d, 1, *d->m_dims[1].question);
      }
      for (std::int32_t code : calculations)
        d->m_calculations.push_back(std::make_unique<CCalcul>("c", code, true));
      d->m_mergeOptions.m_mergeType = 0;
      out.push_back(std::move(d));
    };
    make(I::kSingle, 0, 0, 1, {0, 1, 2});
    make(I::kSingle, I::kMulti, 0, 2, {0, 1, 2, 3});
    make(I::kInLoop, 0, LoopLevel(study), 1, {0, 1});
    return out;
  }
  static std::vector<std::unique_ptr<CTableau>> Compute(CEtude& study, std::int32_t subPopulation) {
    CMoteurTraitement engine(study);
    // The engine takes ownership of each definition, so they are built anew for each call. A
    // return of 1 does not prove that tables were made: a broken sub-population also returns 1,
    // with no result.
    for (auto& d : Definitions(study, subPopulation)) EXPECT_EQ(engine.Run(std::move(d)), 1);
    return engine.TakeResults();
  }

  // A condition on a question of the interviews' level, by its code.
  void Set(CEtude& study, CChampEtude& s, int k, std::int32_t code, std::int16_t kind,
           std::vector<std::int32_t> selection, double a = 0, double b = 0) {
    CChampCondition& c = s.m_conditions[static_cast<std::size_t>(k)];
    // The pointer belongs to the study passed in. The conditions are bound on one survey and used
    // on another, so the encoded keys below are needed to name the question outside that study.
    c.m_question = Find(study, code, 0);
    c.m_kind = kind;
    c.m_responses = std::move(selection);
    c.m_lower = a;
    c.m_upper = b;
    CEtude::EncodeQuestionKeys(c.m_question, c.m_keys.m_code, c.m_keys.m_keys,
                               c.m_keys.m_regroupingCode);
  }

  std::unique_ptr<CQuestionnaire> m_q;
  std::vector<SInterview> m_interviews;
};

// True for a real number only, which matches the engine's rule that don't know and not asked meet
// no comparison.
bool Valid(const SInterview& v) { return v.nKind == SInterview::kValue; }

TEST_F(SubPopulationOnSurvey, TablesEqualThoseOfTheSurveyHoldingOnlyItsInterviews) {
  // A study on the survey to bind the conditions' questions.
  CSurveyEtude keys;
  keys.m_databasePath = m_dir.File("keys.qes");
  Write(keys.m_databasePath, [](const SInterview&) { return true; });
  // A failed ASSERT inside Write does not stop this test by itself.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(keys.Load()) << keys.m_errorText;
  auto one = [this, &keys](int k, std::int32_t code, std::int16_t kind,
                           std::vector<std::int32_t> selection, double a = 0, double b = 0) {
    // The selection and bounds are copied because the returned function runs later, when the
    // parameters of the outer one are gone. The study is held by reference and must live until the
    // definitions have run.
    return [=, this, &keys](CChampEtude& s) { Set(keys, s, k, code, kind, selection, a, b); };
  };
  auto in = [](const std::set<int>& m, int k) { return m.count(k) != 0; };
  // The sets named r1 to r4 are positions 0 to 3. Missing answers are treated differently by kind:
  // "none of {r1}" keeps an interview with no answer to S, whose s is -1, whereas "no other than
  // {r2, r4}" demands at least one answer to M. "N <> 7" keeps only real numbers other than 7, so
  // a don't know is left out.
  const std::vector<SCase> cases = {
      {"S at least one of {r2}", one(0, I::kSingle, 0, {1}),
       [](const SInterview& v) { return v.s == 1; }},
      {"S none of {r1}", one(0, I::kSingle, 1, {0}), [](const SInterview& v) { return v.s != 0; }},
      {"M all of {r1, r3}", one(0, I::kMulti, 2, {0, 2}),
       [&](const SInterview& v) { return in(v.m, 0) && in(v.m, 2); }},
      {"M no other than {r2, r4}", one(0, I::kMulti, 3, {1, 3}),
       [](const SInterview& v) { return !v.m.empty() && !v.m.count(0) && !v.m.count(2); }},
      {"M all of {r1, r2} and no other", one(0, I::kMulti, 4, {0, 1}),
       [](const SInterview& v) {
         return v.m == std::set<int>{0, 1};
       }},
      {"N don't know", one(0, I::kNumber, 0, {}),
       [](const SInterview& v) { return v.nKind == SInterview::kDontKnow; }},
      {"N not asked", one(0, I::kNumber, 1, {}),
       [](const SInterview& v) { return v.nKind == SInterview::kNotAsked; }},
      {"N = 7", one(0, I::kNumber, 2, {}, 7),
       [](const SInterview& v) { return Valid(v) && v.n == 7; }},
      {"N <> 7", one(0, I::kNumber, 3, {}, 7),
       [](const SInterview& v) { return Valid(v) && v.n != 7; }},
      {"N < 7", one(0, I::kNumber, 4, {}, 7),
       [](const SInterview& v) { return Valid(v) && v.n < 7; }},
      {"N <= 7", one(0, I::kNumber, 5, {}, 7),
       [](const SInterview& v) { return Valid(v) && v.n <= 7; }},
      {"N > 7", one(0, I::kNumber, 6, {}, 7),
       [](const SInterview& v) { return Valid(v) && v.n > 7; }},
      {"N >= 7", one(0, I::kNumber, 7, {}, 7),
       [](const SInterview& v) { return Valid(v) && v.n >= 7; }},
      {"N in [5, 12]", one(0, I::kNumber, 8, {}, 5, 12),
       [](const SInterview& v) { return Valid(v) && v.n >= 5 && v.n <= 12; }},
      {"N outside [5, 12]", one(0, I::kNumber, 9, {}, 5, 12),
       [](const SInterview& v) { return Valid(v) && (v.n < 5 || v.n > 12); }},
      {"(S r1 AND N > 10) OR (M r4 AND M not r1)",
       [&](CChampEtude& s) {
         // AND inside each pair, OR between the pairs: an interview with S at r1 and N = 12 is
         // kept by the first pair even if it lacks r4.
         s.m_operators = {1, 1, 0};
         Set(keys, s, 0, I::kSingle, 0, {0});
         Set(keys, s, 1, I::kNumber, 6, {}, 10);
         Set(keys, s, 2, I::kMulti, 0, {3});
         Set(keys, s, 3, I::kMulti, 1, {0});
       },
       [&](const SInterview& v) {
         return (v.s == 0 && Valid(v) && v.n > 10) || (in(v.m, 3) && !in(v.m, 0));
       }},
      {"(S r3 OR M r2) AND N <= 15",
       [&](CChampEtude& s) {
         // OR inside the first pair, AND elsewhere. The fourth condition stays empty and holds for
         // everybody, so the second pair comes down to N <= 15.
         s.m_operators = {0, 1, 1};
         Set(keys, s, 0, I::kSingle, 0, {2});
         Set(keys, s, 1, I::kMulti, 0, {1});
         Set(keys, s, 2, I::kNumber, 5, {}, 15);
       },
       [&](const SInterview& v) { return (v.s == 2 || in(v.m, 1)) && Valid(v) && v.n <= 15; }},
      {"complex: N >= 10",
       [](CChampEtude& s) {
         s.m_complex = true;
         s.m_complexText = "??N?? >= 10";
       },
       [](const SInterview& v) { return Valid(v) && v.n >= 10; }},
  };
  std::vector<CChampEtude> stored;
  for (const SCase& c : cases) {
    CChampEtude s;
    s.m_name = c.what;
    // Set before define runs, so that a case with its own operators can replace these.
    s.m_operators = {1, 1, 1};
    c.define(s);
    stored.push_back(s);
  }
  CSurveyEtude whole;
  whole.m_databasePath = m_dir.File("whole.qes");
  Write(
      whole.m_databasePath, [](const SInterview&) { return true; }, &stored);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(whole.Load()) << whole.m_errorText;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const SCase& c = cases[k];
    SCOPED_TRACE(c.what);
    // A rule that kept nobody or everybody would make the comparison prove nothing, so the kept
    // count must lie strictly between 0 and 80.
    const auto kept = std::count_if(m_interviews.begin(), m_interviews.end(), c.keeps);
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, static_cast<long>(m_interviews.size()));
    CSurveyEtude part;
    part.m_databasePath = m_dir.File("part" + std::to_string(k) + ".qes");
    Write(part.m_databasePath, c.keeps);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(part.Load()) << part.m_errorText;
    // Clears the boxes shown for earlier cases, so that any entry found below comes from this one.
    nuvtest::Prompter().Reset();
    // stored and cases share their index: the sub-population k is applied to the whole survey, and
    // the part survey made with the same rule is computed without one.
    const auto on = Compute(whole, stored[k].m_code);
    const auto only = Compute(part, -1);
    EXPECT_TRUE(nuvtest::Prompter().History().empty())
        << nuvtest::Prompter().History().front().text;
    ASSERT_EQ(on.size(), only.size());
    // Three definitions give six tables. The fixed number matters because two empty result lists
    // would also be equal.
    ASSERT_EQ(on.size(), 6u);
    for (std::size_t t = 0; t < on.size(); ++t) {
      // The sizes are asserted before the cells, since the loops use the dimensions of the first
      // table to read both.
      ASSERT_EQ(on[t]->m_rows, only[t]->m_rows) << "table " << t;
      ASSERT_EQ(on[t]->m_columns, only[t]->m_columns) << "table " << t;
      for (int r = 0; r < on[t]->m_rows; ++r)
        for (int col = 0; col < on[t]->m_columns; ++col)
          EXPECT_DOUBLE_EQ(on[t]->GetValue(r, col), only[t]->GetValue(r, col))
              << "table " << t << " cell " << r << "," << col;
      EXPECT_EQ(on[t]->m_baseTotal, only[t]->m_baseTotal) << "table " << t;
    }
    // The counts of S are the oracle's.
    double women = 0;
    for (const SInterview& v : m_interviews)
      if (c.keeps(v) && v.s == 1) women += 1;
    EXPECT_EQ(on[0]->GetValue(1, 0), women);
  }
}

// A stored complex condition that does not compile, for want of an operand or
// type, is shown with its reason and no table is computed.
TEST_F(SubPopulationOnSurvey, ABrokenConditionShowsWhyAndComputesNothing) {
  std::vector<CChampEtude> stored(2);
  stored[0].m_name = "broken";
  stored[0].m_complex = true;
  // The right operand is missing, which gives error 109; the second script has both operands but
  // compares a text with a number, which gives error 119.
  stored[0].m_complexText = "??N?? >= ";
  stored[1].m_name = "text against number";
  stored[1].m_complex = true;
  stored[1].m_complexText = "??O?? = 1";
  CSurveyEtude whole;
  whole.m_databasePath = m_dir.File("whole.qes");
  Write(
      whole.m_databasePath, [](const SInterview&) { return true; }, &stored);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(whole.Load()) << whole.m_errorText;
  const char* reasons[] = {"'broken' is not valid (error 109",
                           "'text against number' is not valid (error 119"};
  for (int k = 0; k < 2; ++k) {
    // Cleared on each pass, so that the count of one message below concerns this script alone.
    whole.messages.clear();
    CMoteurTraitement engine(whole);
    // Only the first definition is run. The return is 1 as for a computed table, so the failure
    // shows in the result count and the message.
    EXPECT_EQ(
        engine.Run(std::move(Definitions(whole, stored[static_cast<std::size_t>(k)].m_code)[0])),
        1);
    EXPECT_EQ(engine.GetResultCount(), 0) << reasons[k];
    // The reason goes to the window, once.
    ASSERT_EQ(whole.messages.size(), 1u) << reasons[k];
    EXPECT_NE(whole.messages[0].find(reasons[k]), std::string::npos) << whole.messages[0];
  }
  // A list of sub-populations that cannot be read is no list without that code.
  CSurveyEtude lost;
  lost.m_databasePath = whole.m_databasePath;
  ASSERT_TRUE(lost.Load()) << lost.m_errorText;
  // Changed only after Load succeeded: the questions are already in memory to build the
  // definition, but reading the list of sub-populations now meets a file that was not made.
  lost.structurePath = m_dir.File("missing.qes");
  CMoteurTraitement engine(lost);
  // An unknown code in a list that can be read keeps everybody; here the list itself fails, so no
  // table is made and the reason is shown.
  EXPECT_EQ(engine.Run(std::move(Definitions(lost, 12345)[0])), 1);
  EXPECT_EQ(engine.GetResultCount(), 0);
  ASSERT_EQ(lost.messages.size(), 1u);
  EXPECT_NE(lost.messages[0].find("The sub-populations cannot be read"), std::string::npos) << lost.messages[0];
}

// A stored row whose bounds hold one value reads back as bounds 0 and 0.
TEST_F(SubPopulationOnSurvey, OneStoredBoundReadsAsNone) {
  CSurveyEtude keys;
  keys.m_databasePath = m_dir.File("keys.qes");
  Write(keys.m_databasePath, [](const SInterview&) { return true; });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(keys.Load()) << keys.m_errorText;
  std::vector<CChampEtude> stored(1);
  stored[0].m_name = "N in [5, 12]";
  stored[0].m_operators = {1, 1, 1};
  // Saved as a proper range first; one of its columns is then altered in the file.
  Set(keys, stored[0], 0, I::kNumber, 8, {}, 5, 12);
  CSurveyEtude whole;
  whole.m_databasePath = m_dir.File("whole.qes");
  Write(
      whole.m_databasePath, [](const SInterview&) { return true; }, &stored);
  if (HasFatalFailure()) return;
  // The row is changed before whole is loaded. The expected 1 is the number of rows updated, which
  // proves that the code matched a stored row. The text '7' holds one number where a bounds text
  // has two, separated by a semicolon.
  EXPECT_EQ(platform::jet::Database::Open(whole.m_databasePath)
                .Execute("UPDATE [STX ChampEtude] SET [Bornes1] = '7' WHERE [CodeChamp] = " +
                         std::to_string(stored[0].m_code)),
            1);
  ASSERT_TRUE(whole.Load()) << whole.m_errorText;
  CChampEtude back;
  ASSERT_TRUE(whole.FindSubPopulation(stored[0].m_code, back));
  // The single 7 is not taken as either bound, and nothing of the original 5 and 12 remains.
  EXPECT_EQ(back.m_conditions[0].m_lower, 0);
  EXPECT_EQ(back.m_conditions[0].m_upper, 0);
  CVecteur weights(static_cast<std::int32_t>(m_interviews.size()));
  weights.Fill(1);
  SMessage error;
  ASSERT_TRUE(ApplySubPopulation(stored[0].m_code, 0, weights, whole, error)) << error;
  // With both bounds at 0, the range condition becomes 0 <= N <= 0: only interviews with a real
  // answer of 0 keep their weight of 1, and a don't know drawn with n = 0 is excluded by Valid.
  for (std::size_t i = 0; i < m_interviews.size(); ++i)
    EXPECT_EQ(weights.GetAt(static_cast<std::int32_t>(i)),
              Valid(m_interviews[i]) && m_interviews[i].n == 0 ? 1 : 0)
        << i;
}

}  // namespace
}  // namespace zizuzoz
