// Seeded random questionnaires and steps against a map of answers by
// interview, question and iteration. NUV_SEEDS=<n> runs n seeds (3 in CI);
// NUV_SEED=<s> runs that one. A failure names its seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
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

class Model {
 public:
  explicit Model(unsigned seed) : m_rng(seed) {}

  int Below(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

  std::unique_ptr<CQuestionnaire> MakeQuestionnaire() {
    auto q = std::make_unique<CQuestionnaire>();
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    q->SetCurrentLanguage(1036);
    int count = 5 + Below(25);
    for (int i = 0; i < count; ++i) {
      int kind = Below(10);
      if (kind == 0) {
        nuvtest::AddElement(*q, NextId(), nuv::kElementLoop, nuv::kLoopTable, 1, Name(), 2 + Below(3));
        for (int k = 1 + Below(3); k > 0; --k) AddQuestion(*q, 2);
      } else if (kind == 1) {
        nuvtest::AddElement(*q, NextId(), nuv::kElementLoop, nuv::kLoopCounter, 1, Name())
            ->m_maxResponses = static_cast<std::int16_t>(1 + Below(3));
        AddQuestion(*q, 2);
      } else {
        AddQuestion(*q, 1);
      }
    }
    return q;
  }

  void AddQuestion(CQuestionnaire& q, int level) {
    int type = Below(5);
    if (type == 0) {
      nuvtest::AddElement(q, NextId(), nuv::kElementQuestion, nuv::kTypeNumeric, level, Name());
    } else if (type == 1) {
      nuvtest::AddElement(q, NextId(), nuv::kElementQuestion, nuv::kTypeOpen, level, Name());
    } else if (type == 2) {
      nuvtest::AddElement(q, NextId(), nuv::kElementQuestion, nuv::kTypeDate, level, Name());
    } else {
      CQuestion* c = nuvtest::AddElement(q, NextId(), nuv::kElementQuestion, nuv::kTypeClosed,
                                         level, Name(), 2 + Below(40));
      if (Below(2)) {
        c->m_multiple = true;
        c->m_maxResponses = static_cast<std::int16_t>(2 + Below(4));
      }
    }
  }

  // Random answers in a fresh interview; the oracle's view of it.
  Interview Fill(CMasqueSaisie& m, const CQuestionnaire& q, int seed) {
    m.Creer(seed);
    CMasqueSaisie::ErrorPtr e;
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
      if (e2.EstBoucle()) {
        std::vector<std::int32_t> items;
        if (e2.GetTypeQuestion() == nuv::kLoopCounter) {
          for (int k = 1 + Below(e2.m_maxResponses); k > 0; --k)
            items.push_back(static_cast<std::int32_t>(items.size() + 1));
        } else {
          for (int k = 0; k < e2.GetNbreModalite(); ++k)
            if (Below(2)) items.push_back(e2.GetModalite(k).GetCode());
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

  // The answered slots of an interview, by question code and loop keys.
  static Interview View(const CMasqueSaisie& m, const CQuestionnaire& q) {
    Interview v;
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      const CReponse& r = m.GetReponse(s);
      if (r.m_isIteration || r.m_questionIndex < 0 || !r.EstTypeReponseLisible()) continue;
      CListe its;
      m.EstReponseDansBoucles(s, its);
      bool reached = true;
      for (int it : its) reached = reached && m.GetReponse(it).EstTypeReponseLisible();
      if (!reached) continue;
      std::vector<std::int32_t> keys;
      m.GetLoopKeys(s, keys);
      v[{q.GetQuestion(r.m_questionIndex).GetCodeQuestion(), keys}] = {r.m_codes, r.m_text};
    }
    return v;
  }

  std::int32_t NextId() { return ++m_id; }

 private:
  std::string Name() { return "Q" + std::to_string(m_id); }
  std::mt19937 m_rng;
  std::int32_t m_id = 0;
};

void RunSeed(unsigned seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  Model model(seed);
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("m.qes");
  auto q = model.MakeQuestionnaire();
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
  };
  for (int n = 0; n < 40; ++n) {
    int step = model.Below(20);
    if (step < 9 || oracle.empty()) {
      CMasqueSaisie m(q.get());
      Interview answers = model.Fill(m, *q, n);
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*q, m, id, n, 1, true, true)) << store->GetLastError();
      ASSERT_EQ(oracle.count(id), 0u);
      oracle[id] = answers;
    } else if (step < 12) {
      auto it = std::next(oracle.begin(), model.Below(static_cast<int>(oracle.size())));
      CMasqueSaisie m(q.get());
      Interview answers = model.Fill(m, *q, n);
      std::int32_t id = it->first;
      ASSERT_TRUE(store->WriteMasque(*q, m, id, n, 1, true, true)) << store->GetLastError();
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
  if (const char* one = std::getenv("NUV_SEED")) {
    RunSeed(static_cast<unsigned>(std::strtoul(one, nullptr, 10)));
    return;
  }
  const char* many = std::getenv("NUV_SEEDS");
  unsigned count = many ? static_cast<unsigned>(std::strtoul(many, nullptr, 10)) : 3;
  for (unsigned seed = 1; seed <= count; ++seed) {
    RunSeed(seed);
    if (HasFatalFailure()) return;
  }
}
