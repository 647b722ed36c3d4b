// Seeded random questionnaires (every kind; linked, unsaved and counter
// loops; some past 80 fields) and steps (writes, rewrites, deletions,
// reopens, added questions, checks, in-place re-reads, the model replaced by
// its .qex copy) against a map of answers by interview, question and
// iteration. NUV_SEEDS=<n> runs n seeds (4 in CI); NUV_SEED=<s> runs that
// one. A failure names its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using Key = std::pair<std::int32_t, std::vector<std::int32_t>>;  // question code, loop keys
struct Answer {
  std::vector<std::int32_t> codes;
  std::string text;
  bool operator==(const Answer&) const = default;
};
using Interview = std::map<Key, Answer>;

// What a seed's questionnaires held, so the fixed seeds are known to cover
// each kind of layout.
struct Coverage {
  bool wide = false, linked = false, unsaved = false, qex = false;
};

class Model {
 public:
  explicit Model(unsigned seed) : m_rng(seed) {}

  int Below(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

  std::unique_ptr<CQuestionnaire> MakeQuestionnaire(bool wide) {
    auto q = std::make_unique<CQuestionnaire>();
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    q->SetCurrentLanguage(1036);
    int count = wide ? 45 + Below(20) : 5 + Below(25);
    std::vector<std::int32_t> itemLoops;  // saved table loops a later loop may link to
    for (int i = 0; i < count; ++i) {
      int kind = Below(12);
      if (kind == 0) {
        CQuestion* l = nuvtest::AddElement(*q, NextId(), nuv::kElementLoop, nuv::kLoopTable, 1,
                                           Name(), 2 + Below(3));
        if (Below(4) == 0)
          l->m_storageFlag = false;
        else
          itemLoops.push_back(l->GetCodeQuestion());
        for (int k = 1 + Below(3); k > 0; --k) AddQuestion(*q, 2);
      } else if (kind == 1) {
        CQuestion* l =
            nuvtest::AddElement(*q, NextId(), nuv::kElementLoop, nuv::kLoopCounter, 1, Name());
        l->m_maxResponses = static_cast<std::int16_t>(1 + Below(3));
        if (Below(4) == 0) l->m_storageFlag = false;
        AddQuestion(*q, 2);
      } else if (kind == 2 && !itemLoops.empty()) {
        // Linked by level: its items are the source's, its rows the source's rows.
        CQuestion* l =
            nuvtest::AddElement(*q, NextId(), nuv::kElementLoop, nuv::kLoopTable, 1, Name());
        l->m_levelLink = true;
        l->m_linkSource = itemLoops[static_cast<std::size_t>(Below(static_cast<int>(itemLoops.size())))];
        l->m_linkType = 1;
        for (int k = 1 + Below(2); k > 0; --k) AddQuestion(*q, 2);
      } else {
        AddQuestion(*q, 1);
      }
    }
    return q;
  }

  void AddQuestion(CQuestionnaire& q, int level) {
    int type = Below(5);
    CQuestion* e;
    if (type == 0) {
      e = nuvtest::AddElement(q, NextId(), nuv::kElementQuestion, nuv::kTypeNumeric, level, Name());
    } else if (type == 1) {
      e = nuvtest::AddElement(q, NextId(), nuv::kElementQuestion, nuv::kTypeOpen, level, Name());
    } else if (type == 2) {
      e = nuvtest::AddElement(q, NextId(), nuv::kElementQuestion, nuv::kTypeDate, level, Name());
    } else {
      e = nuvtest::AddElement(q, NextId(), nuv::kElementQuestion, nuv::kTypeClosed, level, Name(),
                              2 + Below(40));
      if (Below(2)) {
        e->m_multiple = true;
        e->m_maxResponses = static_cast<std::int16_t>(2 + Below(4));
      }
    }
    if (Below(15) == 0) e->m_storageFlag = false;
  }

  // Random answers in a fresh interview; the oracle's view of it. Inside an
  // unsaved loop one field serves every iteration, so an element answers
  // there once, or again with the same answer.
  Interview Fill(CMasqueSaisie& m, const CQuestionnaire& q, int seed) {
    m.Creer(seed);
    CMasqueSaisie::ErrorPtr e;
    std::map<Key, int> grouped;  // element and saved keys -> the slot answered
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      const CReponse& r = m.GetReponse(s);
      if (r.m_isIteration || r.m_questionIndex < 0) continue;
      CListe its;
      m.EstReponseDansBoucles(s, its);
      bool reached = true;
      for (int it : its) reached = reached && m.GetReponse(it).EstTypeReponseLisible();
      if (!reached || Below(4) == 0) continue;
      const CQuestion& e2 = q.GetQuestion(r.m_questionIndex);
      CReponse* slot = m.GetAdrReponse(s);
      Key group{r.m_questionIndex, SavedKeys(m, q, s)};
      if (InUnsavedLoop(m, q, s)) {
        auto g = grouped.find(group);
        if (g != grouped.end()) {
          if (Below(2)) continue;
          const CReponse& first = m.GetReponse(g->second);
          slot->m_codes = first.m_codes;
          slot->m_text = first.m_text;
          slot->SetState(CReponse::kStored);
          continue;
        }
        grouped[group] = s;
      }
      if (e2.EstBoucle()) {
        std::vector<std::int32_t> items;
        if (e2.GetTypeQuestion() == nuv::kLoopCounter) {
          for (int k = 1 + Below(e2.m_maxResponses); k > 0; --k)
            items.push_back(static_cast<std::int32_t>(items.size() + 1));
        } else {
          for (int k = 0;; ++k) {
            int it = m.DonnerPositionIteration(s, k);
            if (it < 0) break;
            if (Below(2)) items.push_back(m.GetReponse(it).m_iterationCode);
          }
          if (items.empty()) continue;
        }
        m.StockerBoucle(s, items, e);
      } else if (e2.EstFermee()) {
        std::vector<std::int32_t> codes;
        int n = e2.m_multiple ? 1 + Below(e2.m_maxResponses) : 1;
        for (int k = 0; k < n; ++k) codes.push_back(e2.GetModalite(Below(e2.GetNbreModalite())).GetCode());
        m.StockerReponseModalite(s, false, codes, e);
      } else if (e2.GetTypeQuestion() == nuv::kTypeNumeric) {
        slot->m_text = std::to_string(Below(100000) - 500);
        slot->SetState(CReponse::kStored);
      } else if (e2.GetTypeQuestion() == nuv::kTypeDate) {
        slot->m_text = "2021-0" + std::to_string(1 + Below(9)) + "-1" + std::to_string(Below(10)) +
                       " 0" + std::to_string(Below(10)) + ":30:00";
        slot->SetState(CReponse::kStored);
      } else {
        std::string t;
        for (int k = Below(30); k > 0; --k) t += static_cast<char>(Below(3) ? 'a' + Below(26) : ' ');
        if (Below(5) == 0) t += "\r\n«é»";
        slot->m_text = t;
        slot->SetState(CReponse::kStored);
      }
    }
    return View(m, q);
  }

  // What the file keeps of an interview, by question code and loop keys:
  // answers of saved elements in iterations chosen by saved loops. An
  // unsaved loop keeps no iteration: its elements' one value reads back in
  // its first iteration.
  static Interview View(const CMasqueSaisie& m, const CQuestionnaire& q) {
    Interview v;
    std::map<Key, std::vector<std::int32_t>> firstKeys;  // element and saved keys -> first slot's keys
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      const CReponse& r = m.GetReponse(s);
      if (r.m_isIteration || r.m_questionIndex < 0) continue;
      std::vector<std::int32_t> keys;
      m.GetLoopKeys(s, keys);
      Key group{r.m_questionIndex, SavedKeys(m, q, s)};
      auto [first, _] = firstKeys.emplace(group, keys);
      const CQuestion& e = q.GetQuestion(r.m_questionIndex);
      if (!r.EstTypeReponseLisible() || !e.m_storageFlag) continue;
      CListe its;
      m.EstReponseDansBoucles(s, its);
      bool reached = true;
      for (int it : its) {
        const CReponse& ir = m.GetReponse(it);
        if (q.GetQuestion(ir.m_questionIndex).m_storageFlag)
          reached = reached && ir.EstTypeReponseLisible();
      }
      if (!reached) continue;
      v[{e.GetCodeQuestion(), first->second}] = {r.m_codes, r.m_text};
    }
    return v;
  }

  std::int32_t NextId() { return ++m_id; }

 private:
  // The slot's loop keys with those of unsaved loops left out.
  static std::vector<std::int32_t> SavedKeys(const CMasqueSaisie& m, const CQuestionnaire& q,
                                             int s) {
    CListe its;
    m.EstReponseDansBoucles(s, its);
    std::vector<std::int32_t> keys;
    for (int it : its) {
      const CReponse& ir = m.GetReponse(it);
      keys.push_back(q.GetQuestion(ir.m_questionIndex).m_storageFlag ? ir.m_iterationCode
                                                                     : INT32_MIN);
    }
    return keys;
  }
  static bool InUnsavedLoop(const CMasqueSaisie& m, const CQuestionnaire& q, int s) {
    for (std::int32_t k : SavedKeys(m, q, s))
      if (k == INT32_MIN) return true;
    return false;
  }

  std::string Name() { return "Q" + std::to_string(m_id); }
  std::mt19937 m_rng;
  std::int32_t m_id = 0;
};

void Cover(Coverage& c, const CQuestionnaire& q) {
  nuv::qes::CResponsePlan plan = nuv::qes::PlanResponseTables(q);
  c.wide = c.wide || std::count(plan.levels.begin(), plan.levels.end(), 0) > 1;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& e = q.GetQuestion(i);
    c.linked = c.linked || (e.EstBoucle() && e.m_levelLink);
    c.unsaved = c.unsaved || (e.EstBoucle() && !e.m_storageFlag);
  }
}

// Another program's copy of the model: a .qex written and read back, whose
// table numbers are its own (kept, unset or shifted).
std::unique_ptr<CQuestionnaire> QexCopy(const CQuestionnaire& q, const std::string& path,
                                        int renumber) {
  CQuestionnaire source = q;
  EXPECT_TRUE(source.SaveToExchangeFormat(path, "")) << source.GetLastError();
  auto copy = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(copy->ReadFromExchangeFormat(path, "")) << copy->GetLastError();
  EXPECT_EQ(copy->GetNbreQuestion(), q.GetNbreQuestion());
  for (int i = 0; i < copy->GetNbreQuestion(); ++i) {
    CQuestion& e = *copy->GetAdrQuestion(i);
    if (renumber == 1) {
      e.m_responseTable = 0;
      e.m_levelTable = 0;
    } else if (renumber == 2) {
      e.m_responseTable = static_cast<std::int16_t>(e.m_responseTable + 1);
      e.m_levelTable = static_cast<std::int16_t>(e.m_levelTable ? e.m_levelTable + 2 : 0);
    }
  }
  return copy;
}

void RunSeed(unsigned seed, Coverage& coverage) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  Model model(seed);
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("m.qes");
  auto q = model.MakeQuestionnaire(seed % 2 == 0);
  Cover(coverage, *q);
  auto store = nuvtest::MakeSurveyFile(path, *q);
  std::map<std::int32_t, Interview> oracle;
  auto check = [&](const char* step, int n) {
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store->GetInterviewIds(ids)) << step;
    std::vector<std::int32_t> expected;
    for (const auto& [id, _] : oracle) expected.push_back(id);
    ASSERT_EQ(ids, expected) << step << " at step " << n;
    for (const auto& [id, answers] : oracle) {
      CMasqueSaisie back(q.get());
      ASSERT_TRUE(store->ReadMasque(back, id, false)) << step << ": " << store->GetLastError();
      ASSERT_TRUE(Model::View(back, *q) == answers) << step << " at step " << n << ", interview " << id;
    }
    // The same in one pass, into one reused interview.
    CMasqueSaisie pass(q.get());
    auto next = oracle.begin();
    bool same = true;
    ASSERT_TRUE(store->ReadMasques(pass, [&](CMasqueSaisie& read) {
      same = next != oracle.end() && read.GetInterviewId() == next->first &&
             Model::View(read, *q) == next->second;
      if (same) ++next;
      return same;
    })) << step << ": " << store->GetLastError();
    ASSERT_TRUE(same && next == oracle.end())
        << step << " at step " << n << ", one pass, interview "
        << (next == oracle.end() ? -1 : next->first);
  };
  for (int n = 0; n < 40; ++n) {
    int step = model.Below(22);
    if (step < 9 || oracle.empty()) {
      CMasqueSaisie m(q.get());
      Interview answers = model.Fill(m, *q, n);
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*q, m, id, n, 1, true, true)) << store->GetLastError() << " at step " << n;
      ASSERT_EQ(oracle.count(id), 0u);
      oracle[id] = answers;
    } else if (step < 12) {
      auto it = std::next(oracle.begin(), model.Below(static_cast<int>(oracle.size())));
      CMasqueSaisie m(q.get());
      Interview answers = model.Fill(m, *q, n);
      std::int32_t id = it->first;
      ASSERT_TRUE(store->WriteMasque(*q, m, id, n, 1, true, true)) << store->GetLastError() << " at step " << n;
      it->second = answers;
    } else if (step < 14) {
      auto it = std::next(oracle.begin(), model.Below(static_cast<int>(oracle.size())));
      ASSERT_TRUE(store->DeleteInterview(it->first, *q));
      oracle.erase(it);
    } else if (step < 16) {
      store->Close();
      ASSERT_TRUE(store->Open(false));
    } else if (step < 18) {
      // A question added to the questionnaire: old interviews do not answer it.
      model.AddQuestion(*q, 1);
      ASSERT_TRUE(store->DoSaveQuestionnaire(*q)) << store->GetLastError();
      ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
      Cover(coverage, *q);
    } else if (step < 20) {
      // The model replaced by its .qex copy, checked against the file (and
      // sometimes saved over the file's questionnaire): the same fields serve.
      int tables = store->GetResponseTableCount();
      auto copy = QexCopy(*q, dir.File("m.qex"), model.Below(3));
      ASSERT_TRUE(store->VerifyResponseStructure(*copy)) << store->GetLastError();
      ASSERT_EQ(store->GetResponseTableCount(), tables) << "at step " << n;
      if (model.Below(2)) {
        ASSERT_TRUE(store->DoSaveQuestionnaire(*copy)) << store->GetLastError();
      }
      q = std::move(copy);
      coverage.qex = true;
    } else if (step < 21) {
      // A check that finds nothing to do.
      int tables = store->GetResponseTableCount();
      ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
      ASSERT_EQ(store->GetResponseTableCount(), tables) << "at step " << n;
    } else {
      // Read again in place from the file.
      ASSERT_TRUE(q->ReadFromQesFormat(path)) << q->GetLastError();
    }
    if (model.Below(4) == 0) check("step", n);
  }
  check("end", 40);
}

}  // namespace

TEST(StoreModel, SeededStepsMatchTheOracle) {
  Coverage coverage;
  if (const char* one = std::getenv("NUV_SEED")) {
    RunSeed(static_cast<unsigned>(std::strtoul(one, nullptr, 10)), coverage);
    return;
  }
  const char* many = std::getenv("NUV_SEEDS");
  unsigned count = many ? static_cast<unsigned>(std::strtoul(many, nullptr, 10)) : 4;
  for (unsigned seed = 1; seed <= count; ++seed) {
    RunSeed(seed, coverage);
    if (HasFatalFailure()) return;
  }
  if (count >= 4) {
    EXPECT_TRUE(coverage.wide) << "no questionnaire past 80 fields";
    EXPECT_TRUE(coverage.linked) << "no linked loop";
    EXPECT_TRUE(coverage.unsaved) << "no unsaved loop";
    EXPECT_TRUE(coverage.qex) << "no .qex copy";
  }
}
