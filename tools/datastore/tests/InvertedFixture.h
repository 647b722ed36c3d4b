// Shared by the inverted store's tests and benchmark: a questionnaire with
// every question kind and nested loops, seeded random interviews over it,
// and the oracle's view of an interview (what a store must give back).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nuvcmn/store/NumberText.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace invtest {

inline CQuestion* Add(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type, int level,
                      const std::string& shortcut, int responses = 0) {
  auto e = std::make_unique<CQuestion>(kind, type, shortcut);
  e->SetCodeQuestion(id);
  e->SetLevel(static_cast<std::int16_t>(level));
  e->SetShortCaption(1036, shortcut);
  for (int k = 0; k < responses; ++k) e->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), shortcut + std::to_string(k)));
  CQuestion* raw = e.get();
  q.AddQuestion(std::move(e));
  return raw;
}

// S closed (DK), M multiple (max 3), N numeric, O open, D date,
// loop L (3 items) { LQ multiple (max 2), LN numeric, counter K (3) { KO open, KD date } },
// counter C (2) { CQ closed }, A closed; `extra` further closed questions at the end.
// With `semiOpen`, S, M, LQ (also DK) and CQ take an other (specify) answer.
inline std::unique_ptr<CQuestionnaire> MakeLoopSurvey(int extra = 0, bool semiOpen = false) {
  using namespace nuv;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  s->m_allowDK = true;
  s->m_semiOpen = semiOpen;
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 5);
  m->m_semiOpen = semiOpen;
  m->m_multiple = true;
  m->m_maxResponses = 3;
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N")->m_length = 2;  // the answers have two decimals
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O");
  Add(*q, 5, kElementQuestion, kTypeDate, 1, "D");
  Add(*q, 6, kElementLoop, kLoopIteration, 1, "L", 3)->m_maxResponses = 3;
  CQuestion* lq = Add(*q, 7, kElementQuestion, kTypeClosed, 2, "LQ", 4);
  lq->m_multiple = true;
  lq->m_maxResponses = 2;
  lq->m_semiOpen = semiOpen;
  lq->m_allowDK = semiOpen;
  Add(*q, 8, kElementQuestion, kTypeNumeric, 2, "LN")->m_length = 2;
  Add(*q, 9, kElementLoop, kLoopCounter, 2, "K")->m_maxResponses = 3;
  Add(*q, 10, kElementQuestion, kTypeOpen, 3, "KO");
  Add(*q, 11, kElementQuestion, kTypeDate, 3, "KD");
  Add(*q, 12, kElementLoop, kLoopCounter, 1, "C")->m_maxResponses = 2;
  Add(*q, 13, kElementQuestion, kTypeClosed, 2, "CQ", 3)->m_semiOpen = semiOpen;
  Add(*q, 14, kElementQuestion, kTypeClosed, 1, "A", 2);
  for (int i = 0; i < extra; ++i) {
    int id = 15 + i;
    switch (i % 4) {
      case 0: Add(*q, id, kElementQuestion, kTypeClosed, 1, "X" + std::to_string(id), 5); break;
      case 1: Add(*q, id, kElementQuestion, kTypeNumeric, 1, "X" + std::to_string(id))->m_length = 2; break;
      case 2: Add(*q, id, kElementQuestion, kTypeOpen, 1, "X" + std::to_string(id)); break;
      default: Add(*q, id, kElementQuestion, kTypeDate, 1, "X" + std::to_string(id)); break;
    }
  }
  return q;
}

// Whether every iteration around `slot` is chosen.
inline bool Reachable(const CMasqueSaisie& m, int slot) {
  CListe its;
  m.EstReponseDansBoucles(slot, its);
  for (int it : its)
    if (!m.GetReponse(it).EstTypeReponseLisible()) return false;
  return true;
}

// A random interview: every reachable slot answered or not at random.
inline void FillRandom(CMasqueSaisie& m, std::mt19937& rng, std::int32_t seed) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  m.Creer(seed, 0, false);
  auto coin = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
  m.SetAgentId(static_cast<std::int32_t>(rng() % 50));
  m.SetCallId(static_cast<std::int32_t>(rng() % 1000));
  m.SetCompleted(coin(70));
  m.SetLanguage(coin(50) ? 1036 : 1033);
  if (coin(80)) m.SetStartTime(45000.0 + static_cast<double>(rng() % 86400) / 86400.0);
  if (coin(60)) m.SetEndTime(45001.0 + static_cast<double>(rng() % 1000) / 1000.0);
  if (coin(50)) m.SetIPAddress("10.0.0." + std::to_string(rng() % 255));
  if (coin(30)) m.SetGUID("{" + std::to_string(rng()) + "}");
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    CReponse& r = *m.GetAdrReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || !Reachable(m, s)) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    if (question.EstBoucle()) {
      std::vector<std::int32_t> codes;
      for (int k = 0;; ++k) {
        int it = m.DonnerPositionIteration(s, k);
        if (it < 0) break;
        if (coin(60)) codes.push_back(m.GetReponse(it).m_iterationCode);
      }
      if (question.GetTypeQuestion() != nuv::kLoopCounter) std::shuffle(codes.begin(), codes.end(), rng);
      else {
        // A counter loop runs its first n iterations.
        std::size_t n = codes.size();
        codes.clear();
        for (std::size_t k = 1; k <= n; ++k) codes.push_back(static_cast<std::int32_t>(k));
      }
      CMasqueSaisie::ErrorPtr error;
      if (!codes.empty()) m.StockerBoucle(s, codes, error);
      continue;
    }
    if (!coin(75)) continue;
    if (question.EstAModalite()) {
      std::vector<std::int32_t> all;
      question.DonnerCodeModalites(all, true);
      if (question.m_semiOpen) all.push_back(nuv::kCodeOtherSpecify);
      if (question.m_allowDK) all.push_back(nuv::kCodeNoAnswer);
      std::shuffle(all.begin(), all.end(), rng);
      std::size_t n = 1 + rng() % static_cast<std::uint32_t>(std::max<int>(1, question.GetNbMaxReponse()));
      all.resize(std::min(n, all.size()));
      r.m_codes = all;
    } else if (question.EstDate()) {
      r.m_text = CMasqueSaisie::FormatDate(40000.0 + static_cast<double>(rng() % 5000) + static_cast<double>(rng() % 86400) / 86400.0);
    } else if (question.EstNumeriqueLibre()) {
      r.m_text = coin(10) ? "" : nuv::qes::ShortestNumber(static_cast<double>(static_cast<int>(rng() % 200000) - 100000) / 100.0);
    } else if (question.EstOuverte()) {
      static const char* words[] = {"café", "thé", "noir", "au lait", "日本", "x;y"};
      r.m_text = std::string(words[rng() % 6]) + " " + std::to_string(rng() % 100);
    } else {
      continue;
    }
    r.m_state = CReponse::kStored;
  }
}

// What a store must give back: header and, for every reachable slot, its
// state (answered or not), codes and text.
inline std::string View(const CMasqueSaisie& m) {
  std::string out = "seed=" + std::to_string(m.GetSeed()) + " agent=" + std::to_string(m.GetAgentId()) +
                    " call=" + std::to_string(m.GetCallId()) + " done=" + std::to_string(m.IsCompleted()) +
                    " lang=" + std::to_string(m.GetLanguage()) + " ip=" + m.GetIPAddress() + " guid=" + m.GetGUID() +
                    " start=" + std::to_string(m.GetStartTime().m_status) + ":" +
                    CStaticTools::FormatDoubleAsEnglish("%.16g", m.GetStartTime().m_status == 0 ? m.GetStartTime().m_date : 0) +
                    " end=" + std::to_string(m.GetEndTime().m_status) + ":" +
                    CStaticTools::FormatDoubleAsEnglish("%.16g", m.GetEndTime().m_status == 0 ? m.GetEndTime().m_date : 0) + "\n";
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || !Reachable(m, s)) continue;
    out += std::to_string(s) + ":";
    if (!r.EstTypeReponseLisible()) {
      out += "-\n";
      continue;
    }
    for (std::int32_t c : r.m_codes) out += std::to_string(c) + ",";
    out += "|" + r.m_text + "\n";
  }
  return out;
}

}  // namespace invtest
