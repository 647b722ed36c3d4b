// A small questionnaire for the routing tests: chapter C1 (rotation) with
// S (closed, single), M (closed, multiple) and N (free numeric); a table loop
// L with LQ inside; A (closed) at the top level; two versions, two languages.
#pragma once

#include <memory>
#include <string>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"

namespace routingtest {

inline CQuestion* AddRoutingTestQuestion(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type, int level,
                                         const std::string& shortcut, int responses, int firstCode) {
  auto e = std::make_unique<CQuestion>(kind, type, shortcut);
  e->SetCodeQuestion(id);
  e->SetLevel(static_cast<std::int16_t>(level));
  e->SetShortCaption(1036, shortcut);
  for (int k = 0; k < responses; ++k) {
    auto m = std::make_unique<CModalite>(firstCode + k, shortcut + " r" + std::to_string(k + 1));
    m->SetEntryCode(std::to_string(k + 1));
    e->AddModalite(std::move(m));
  }
  CQuestion* raw = e.get();
  q.AddQuestion(std::move(e));
  return raw;
}

// Indexes: C1 0, S 1, M 2, N 3, L 4, LQ 5, A 6.
inline std::unique_ptr<CQuestionnaire> MakeRoutingQuestionnaire(bool rotation = false) {
  using namespace nuv;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->AddLanguage(std::make_unique<CLanguage>(1033, false));
  q->SetCurrentLanguage(1036);
  AddRoutingTestQuestion(*q, 1, kElementChapter, kTypeUnknown, 1, "C1", 0, 0)->m_rotationType = rotation ? 1 : 0;
  AddRoutingTestQuestion(*q, 2, kElementQuestion, kTypeClosed, 2, "S", 3, 101);
  AddRoutingTestQuestion(*q, 3, kElementQuestion, kTypeClosed, 2, "M", 4, 201)->m_multiple = true;
  AddRoutingTestQuestion(*q, 4, kElementQuestion, kTypeNumeric, 2, "N", 0, 0)->m_maximum = 100;
  AddRoutingTestQuestion(*q, 7, kElementLoop, kLoopTable, 1, "L", 2, 701);
  AddRoutingTestQuestion(*q, 8, kElementQuestion, kTypeClosed, 2, "LQ", 2, 801);
  AddRoutingTestQuestion(*q, 13, kElementQuestion, kTypeClosed, 1, "A", 2, 1301);
  q->AddVersion(std::make_unique<CVersion>(5, "V5"));
  q->AddVersion(std::make_unique<CVersion>(6, "V6"));
  return q;
}

}  // namespace routingtest
