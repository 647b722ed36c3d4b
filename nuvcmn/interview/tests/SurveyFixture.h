// A small questionnaire with every question kind, nested and linked loops,
// shared by the interview and store tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Quota.h"

namespace nuvtest {

struct SurveyIds {
  // Question ids.
  static constexpr int kChapter = 1, kSingle = 2, kMulti = 3, kNumber = 4, kOpen = 5, kDate = 6;
  static constexpr int kLoop = 7, kInLoop = 8, kCounter = 9, kInCounter = 10, kLinked = 11,
                       kInLinked = 12;
  static constexpr int kAfter = 13;
};

inline CQuestion* AddElement(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type,
                             int level, const std::string& shortcut, int responses = 0) {
  auto e = std::make_unique<CQuestion>(kind, type, shortcut);
  e->SetCodeQuestion(id);
  e->SetLevel(static_cast<std::int16_t>(level));
  e->SetLongCaption(1036, "Libellé " + shortcut);
  e->SetShortCaption(1036, shortcut);
  for (int k = 0; k < responses; ++k) {
    auto m =
        std::make_unique<CModalite>(q.NewResponseId(), shortcut + " r" + std::to_string(k + 1));
    m->SetEntryCode(std::to_string(k + 1));
    e->AddModalite(std::move(m));
  }
  CQuestion* raw = e.get();
  q.AddQuestion(std::move(e));
  return raw;
}

// Chapter C1 { single S (DK, semi-open), multiple M (max 3), number N,
// open O, date D }, loop L (2 items) { closed LQ, counter loop K (3) {
// number KN } }, loop LL linked to L { open LLQ }, closed A.
// A routing from question `from` to `to` of `type`, with its condition kind.
inline CFiltre& AddRouting(CQuestionnaire& q, int from, std::int16_t type, int to, std::int16_t kind = 10) {
  auto f = std::make_unique<CFiltre>();
  f->SetCodeQuestionDepart(from);
  f->SetTypeFiltre(type);
  f->SetCodeQuestionArrivee(to);
  f->m_conditionKind = kind;
  CFiltre* raw = f.get();
  q.AddFiltre(std::move(f));
  return *raw;
}

inline std::unique_ptr<CQuestionnaire> MakeSurvey() {
  using namespace nuv;
  using I = SurveyIds;
  auto q = std::make_unique<CQuestionnaire>();
  q->SetName("fixture");
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  AddElement(*q, I::kChapter, kElementChapter, kTypeUnknown, 1, "C1");
  CQuestion* s = AddElement(*q, I::kSingle, kElementQuestion, kTypeClosed, 2, "S", 3);
  s->m_allowDK = true;
  s->m_semiOpen = true;
  CQuestion* m = AddElement(*q, I::kMulti, kElementQuestion, kTypeClosed, 2, "M", 4);
  m->m_multiple = true;
  m->m_maxResponses = 3;
  CQuestion* n = AddElement(*q, I::kNumber, kElementQuestion, kTypeNumeric, 2, "N");
  n->m_minimum = 0;
  n->m_maximum = 1000;
  n->m_length = 2;
  AddElement(*q, I::kOpen, kElementQuestion, kTypeOpen, 2, "O");
  AddElement(*q, I::kDate, kElementQuestion, kTypeDate, 2, "D");
  AddElement(*q, I::kLoop, kElementLoop, kLoopTable, 1, "L", 2);
  AddElement(*q, I::kInLoop, kElementQuestion, kTypeClosed, 2, "LQ", 2);
  CQuestion* k = AddElement(*q, I::kCounter, kElementLoop, kLoopCounter, 2, "K");
  k->m_maxResponses = 3;
  AddElement(*q, I::kInCounter, kElementQuestion, kTypeNumeric, 3, "KN");
  CQuestion* ll = AddElement(*q, I::kLinked, kElementLoop, kLoopTable, 1, "LL");
  ll->m_levelLink = true;
  ll->m_linkSource = I::kLoop;
  ll->m_linkType = 1;
  AddElement(*q, I::kInLinked, kElementQuestion, kTypeOpen, 2, "LLQ");
  AddElement(*q, I::kAfter, kElementQuestion, kTypeClosed, 1, "A", 2);
  return q;
}

// Rotations for the walk-order tests: chapter C1 shuffles its questions,
// loop L reverses its items, M shuffles its responses.
inline void AddRotations(CQuestionnaire& q) {
  CQuestion* c1;
  CQuestion* l;
  CQuestion* m;
  q.FindQuestionById(SurveyIds::kChapter, c1);
  q.FindQuestionById(SurveyIds::kLoop, l);
  q.FindQuestionById(SurveyIds::kMulti, m);
  c1->m_rotationType = 1;
  l->m_rotationType = 3;
  m->m_rotationType = 1;
}

// A quota over S: r1 at most `maxFirst` completes, r2 and r3 without limit;
// inside r1, N split at 50 (below: at most one complete). Node ids of the
// cells in `cells` (r1, r2, r3, low N, high N).
inline void AddQuota(CQuota& quota, const CQuestionnaire& q, int maxFirst, std::vector<int>* cells = nullptr) {
  const CQuestion* s;
  q.FindQuestionById(SurveyIds::kSingle, s);
  auto question = [](int id, const std::string& shortcut) {
    auto qq = std::make_unique<CQuotaQuestion>();
    qq->SetQuestionId(id);
    qq->SetQuestionShortcut(shortcut);
    return qq;
  };
  int sq = quota.AddQuestion(0, question(SurveyIds::kSingle, "S"));
  std::vector<int> ids;
  for (int k = 0; k < 3; ++k) {
    CQuotaResponse r;
    r.SetResponseId(s->GetModalite(k).GetCode());
    r.SetResponseShortCaption(s->GetModalite(k).GetShortCaption(1036));
    r.SetToken(100 + k);
    if (k == 0) r.m_maximum = {maxFirst, -1.0, CQuotaTarget::kCount};
    ids.push_back(quota.AddResponse(sq, r));
  }
  int nq = quota.AddQuestion(ids[0], question(SurveyIds::kNumber, "N"));
  CQuotaResponseNumeric low, high;
  low.SetBounds(-999999.99, 49);
  low.m_maximum = {1, -1.0, CQuotaTarget::kCount};
  low.SetToken(110);
  high.SetBounds(50, -999999.99);
  high.SetToken(111);
  ids.push_back(quota.AddResponse(nq, low));
  ids.push_back(quota.AddResponse(nq, high));
  quota.m_maximum = {10, -1.0, CQuotaTarget::kCount};
  quota.SetActive(true);
  if (cells) *cells = ids;
}

}  // namespace nuvtest
