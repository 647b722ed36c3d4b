// Entry errors: their texts (the questionnaire's own for each kind, else the
// library's), the checks without storing, and the storing of a screen.
#include <algorithm>
#include <cstdlib>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"

std::string CMasqueSaisie::WriteErrorMessage(int kind, int, const CQuestion*) const {
  if (!m_questionnaire) return CQuestionnaire::GetStandardErrorMessage(m_language, kind);
  std::uint32_t language = m_language != 0 ? m_language : m_questionnaire->GetCurrentLanguage();
  return m_questionnaire->GetErrorMessage(language, kind);
}

std::string CMasqueSaisie::WriteMessage(int number) const {
  if (!m_questionnaire) return {};
  std::uint32_t language = m_language != 0 ? m_language : m_questionnaire->GetCurrentLanguage();
  switch (number) {
    case 16: return m_questionnaire->GetOtherSpecifyCaption(language);
    case 19: return m_questionnaire->GetDKCaption(language);
    default: return {};
  }
}

CMasqueSaisie::ErrorPtr CMasqueSaisie::MakeEntryError(int kind, int position, bool blocking) const {
  const CQuestion* q = nullptr;
  if (m_questionnaire && position >= 0 && position < GetNbreReponse()) {
    int qi = m_reponses[static_cast<std::size_t>(position)].GetQuestionIndex();
    if (qi >= 0) q = &m_questionnaire->GetQuestion(qi);
  }
  return std::make_unique<CMasqueEntryError>(WriteErrorMessage(kind, position, q), blocking, kind, position);
}

bool CMasqueSaisie::RefusesEmpty(const CQuestion& q) const {
  if (!q.EstQuestion() || q.EstBoucle() || q.m_allowDK) return false;
  const std::int16_t type = q.GetTypeQuestion();
  return type == nuv::kTypeClosed || type == nuv::kTypeClosedNumbers || type == nuv::kTypeClosedDates ||
         type == nuv::kTypeNumeric || type == nuv::kTypeDate;
}

bool CMasqueSaisie::HasBlockingEntryError(const std::vector<ErrorPtr>& errors) {
  return std::any_of(errors.begin(), errors.end(), [](const ErrorPtr& e) { return e && e->IsBlocking(); });
}

// ---- Checks without storing ---------------------------------------------------------

namespace {

// Runs a store and puts the slot, its typed answer and the modified flag
// back as they were.
template <typename Typed, typename Store>
bool CheckOnly(std::vector<CReponse>& slots, std::vector<Typed>& typed, std::uint8_t& modified, int slot,
               Store store) {
  const bool inRange = slot >= 0 && slot < static_cast<int>(slots.size());
  CReponse kept = inRange ? slots[static_cast<std::size_t>(slot)] : CReponse();
  const bool hadTyped = inRange && static_cast<std::size_t>(slot) < typed.size();
  Typed keptTyped = hadTyped ? typed[static_cast<std::size_t>(slot)] : Typed();
  const std::uint8_t wasModified = modified;
  bool ok = store();
  if (inRange) slots[static_cast<std::size_t>(slot)] = kept;
  if (inRange && static_cast<std::size_t>(slot) < typed.size()) typed[static_cast<std::size_t>(slot)] = keptTyped;
  modified = wasModified;
  return ok;
}

}  // namespace

bool CMasqueSaisie::EstReponseModaliteOk(int slot, const std::vector<std::int32_t>& codes, bool check,
                                         ErrorPtr& error) {
  return CheckOnly(m_reponses, m_typed, m_modified, slot, [&] { return StockerReponseModalite(slot, check, codes, error); });
}

bool CMasqueSaisie::EstReponseNumeriqueOk(int slot, std::string_view text, bool check, ErrorPtr& error) {
  return CheckOnly(m_reponses, m_typed, m_modified, slot, [&] { return StockerReponseNumerique(slot, text, check, error); });
}

bool CMasqueSaisie::EstReponseOuverteOk(int slot, std::string_view text, bool check, ErrorPtr& error) {
  return CheckOnly(m_reponses, m_typed, m_modified, slot, [&] { return StockerReponseOuverte(slot, text, check, error); });
}

bool CMasqueSaisie::EstReponseDateOk(int slot, std::string_view text, bool check, ErrorPtr& error) {
  return CheckOnly(m_reponses, m_typed, m_modified, slot, [&] { return StockerReponseDate(slot, text, check, error); });
}

bool CMasqueSaisie::EstReponseRangOk(int slot, const std::vector<std::string>& texts, std::vector<std::int32_t>& codes,
                                     bool check, ErrorPtr& error) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(slot, error, &q)) return false;
  std::vector<std::int32_t> all;
  q->DonnerCodeModalites(all);
  const int n = static_cast<int>(all.size());
  std::vector<std::pair<int, std::int32_t>> ranked;  // rank, code
  std::vector<bool> used(all.size(), false);
  for (std::size_t i = 0; i < texts.size() && i < all.size(); ++i) {
    const std::string text = CStaticTools::Trim(texts[i]);
    if (text.empty()) continue;
    char* end = nullptr;
    const long rank = std::strtol(text.c_str(), &end, 10);
    int kind = 0;
    if (end == text.c_str() || *end != '\0') kind = 3;
    else if (rank < 1) kind = 4;
    else if (rank > n) kind = 5;
    else if (std::any_of(ranked.begin(), ranked.end(), [&](const auto& e) { return e.first == rank; })) kind = 15;
    if (kind != 0) {
      if (!check) continue;
      error = MakeEntryError(kind, slot);
      return false;
    }
    ranked.emplace_back(static_cast<int>(rank), all[i]);
    used[i] = true;
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; check && k < ranked.size(); ++k)
    if (ranked[k].first != static_cast<int>(k) + 1) {
      error = MakeEntryError(14, slot);
      return false;
    }
  // The one response left can only take the last rank.
  const int limit = q->m_multiple ? std::max<int>(q->m_maxResponses, 1) : 1;
  if (n > 1 && static_cast<int>(ranked.size()) == n - 1 && limit >= n)
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!used[i]) ranked.emplace_back(n, all[i]);
  std::vector<std::int32_t> out = codes;
  for (const auto& [rank, code] : ranked) out.push_back(code);
  if (!EstReponseModaliteOk(slot, out, check, error)) return false;
  codes = std::move(out);
  return true;
}

bool CMasqueSaisie::IsResponseByNameOK(int slot, std::string_view text, std::vector<std::int32_t>& codes,
                                       ErrorPtr& error) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(slot, error, &q)) return false;
  const std::string wanted = CStaticTools::Trim(text);
  if (wanted.empty()) return true;
  const std::uint32_t language = m_language != 0 ? m_language : m_questionnaire->GetCurrentLanguage();
  std::int32_t found = 0;
  bool any = false;
  for (int k = 0; k < q->GetNbreModalite() && !any; ++k) {
    const CModalite& r = q->GetModalite(k);
    if (CStaticTools::EqualsNoCase(r.GetShortCaption(language), wanted) ||
        (!r.GetEntryCode().empty() && r.GetEntryCode() == wanted)) {
      found = r.GetCode();
      any = true;
    }
  }
  if (!any) {
    error = MakeEntryError(17, slot);
    return false;
  }
  std::vector<std::int32_t> out = codes;
  if (std::find(out.begin(), out.end(), found) == out.end()) out.push_back(found);
  if (!EstReponseModaliteOk(slot, out, true, error)) return false;
  codes = std::move(out);
  return true;
}

// ---- Storing a screen ---------------------------------------------------------------

bool CMasqueSaisie::StoreScreenAnswer(const SScreenAnswer& a, bool check, ErrorPtr& error) {
  const CReponse& r = m_reponses[static_cast<std::size_t>(a.position)];
  const CQuestion& q = m_questionnaire->GetQuestion(r.GetQuestionIndex());
  if (q.EstBoucle() && !r.IsIteration()) return StockerBoucle(a.position, a.codes, error);
  if (q.EstFermee()) {
    if (check && q.m_linkType != 0 && !a.codes.empty()) {
      // A response the link withholds from the page is no answer to it.
      std::vector<std::uint8_t> excluded = IntegrerLiaison(a.position, a.codes);
      if (std::find(excluded.begin(), excluded.end(), std::uint8_t{1}) != excluded.end()) {
        error = MakeEntryError(18, a.position);
        return false;
      }
    }
    return StockerReponseModalite(a.position, check, a.codes, error);
  }
  if (q.EstDate()) return StockerReponseDate(a.position, a.text, check, error);
  if (q.EstNumerique()) return StockerReponseNumerique(a.position, a.text, check, error);
  if (q.EstOuverte()) return StockerReponseOuverte(a.position, a.text, check, error);
  return true;  // other kinds carry no answer
}

bool CMasqueSaisie::StockerEcran(const std::vector<SScreenAnswer>& answers, bool check, std::vector<ErrorPtr>& errors) {
  if (!m_questionnaire) return false;
  std::vector<SScreenAnswer> sorted;
  bool blocking = false;
  for (const SScreenAnswer& a : answers) {
    if (a.position < 0 || a.position >= GetNbreReponse() ||
        m_reponses[static_cast<std::size_t>(a.position)].GetQuestionIndex() < 0) {
      errors.push_back(MakeEntryError(26, a.position));
      blocking = true;
      continue;
    }
    sorted.push_back(a);
  }
  if (sorted.empty()) return !blocking;
  {
    // Only one page is stored: the run of the current position (else of the
    // first answer) among the screen's slots. Replaying the walk from an
    // answer beyond another screen's question would clear that one's answer.
    CListeTriee members, run;
    int anchor = sorted.front().position;
    for (const SScreenAnswer& a : sorted) {
      members.Add(a.position);
      if (GetWalkRank(a.position) < GetWalkRank(anchor)) anchor = a.position;
    }
    if (members.EstElement(m_currentPosition)) anchor = m_currentPosition;
    if (int index = GetScreenForPosition(anchor); index >= 0) {
      CListeTriee shown;
      GetScreenPositions(m_questionnaire->GetEcran(index), anchor, shown);
      for (int p : shown) members.Add(p);
    }
    GetPageRun(members, anchor, run);
    std::erase_if(sorted, [&](const SScreenAnswer& a) { return !run.EstElement(a.position); });
  }
  // Stored in walk order, the order a fresh walk reaches them.
  std::stable_sort(sorted.begin(), sorted.end(), [this](const SScreenAnswer& a, const SScreenAnswer& b) {
    return GetWalkRank(a.position) < GetWalkRank(b.position);
  });
  const int first = sorted.front().position, last = sorted.back().position;
  const int firstRank = GetWalkRank(first), lastRank = GetWalkRank(last);
  auto onScreen = [&](int p) {
    return std::any_of(sorted.begin(), sorted.end(), [p](const SScreenAnswer& a) { return a.position == p; });
  };
  // As a fresh walk reaches the screen: the routings of earlier questions
  // decide again which of the screen's questions are asked.
  ReculerUpTo(first);
  m_walkStarted = true;
  bool moving = true;
  for (const SScreenAnswer& a : sorted) {
    const CReponse& r = m_reponses[static_cast<std::size_t>(a.position)];
    if (r.EstTypeReponseSautee() || r.GetState() == CReponse::kReadOnly || IsOfOtherVersion(a.position)) {
      if (moving && !blocking && a.position == m_currentPosition && !Avancer()) return true;
      continue;
    }
    // An answer beyond where the walk stands is kept and shown, not yet
    // taken: the walk takes it when it reaches its slot.
    if (GetWalkRank(a.position) > GetWalkRank(m_currentPosition) &&
        r.GetState() == CReponse::kNotReached) {
      if (m_shownRank == kNothingShown) m_shownRank = GetWalkRank(m_currentPosition);
      m_shown.emplace_back(a.position, r);
      m_showLater = true;
    }
    ErrorPtr error;
    bool ok = StoreScreenAnswer(a, check, error);
    const bool empty = a.codes.empty() && CStaticTools::Trim(a.text).empty();
    // Empty is refused where the question does not allow "no answer", and
    // everywhere under the mandatory switch.
    if (ok && check && empty &&
        (m_enforceMandatory || RefusesEmpty(m_questionnaire->GetQuestion(r.GetQuestionIndex())))) {
      ok = false;
      error = MakeEntryError(2, a.position);
    }
    if (!ok) {
      if (!error) error = MakeEntryError(26, a.position);
      error->m_position = a.position;
      blocking = blocking || error->IsBlocking();
      // The typed answer stays for the page shown again, unchecked.
      ErrorPtr unused;
      StoreScreenAnswer(a, false, unused);
      errors.push_back(std::move(error));
    } else if (check) {
      // The question's validity routings judge the stored answer before the walk leaves it.
      ErrorPtr refused;
      if (!IsValidityFilterOK(a.position, refused) && refused) {
        refused->m_position = a.position;
        blocking = blocking || refused->IsBlocking();
        errors.push_back(std::move(refused));
      }
    }
    // The walk follows the answers: each one's routings decide what comes next.
    if (moving && !blocking && a.position == m_currentPosition) {
      if (!Avancer()) return true;
      if (GetWalkRank(m_currentPosition) < firstRank) moving = false;
    }
  }
  if (blocking) {
    // Back on the page, its answers shown as typed.
    Reculer(first);
    return false;
  }
  // Slots filled from an outside source within the screen, and the one right
  // after it, take their values before the walk reaches them.
  auto fill = [&](int p) {
    if (p >= 0 && p < GetNbreReponse() && m_reponses[static_cast<std::size_t>(p)].EstTypeReponseARemplir())
      DoODBCImport(p);
  };
  if (moving) {
    for (int k = firstRank + 1; k < lastRank; ++k) fill(GetSlotAtRank(k));
    fill(GetSlotAtRank(lastRank + 1));
  }
  while (moving && GetWalkRank(m_currentPosition) >= firstRank && GetWalkRank(m_currentPosition) <= lastRank) {
    const CReponse& here = m_reponses[static_cast<std::size_t>(m_currentPosition)];
    if (NextAskable(m_currentPosition) == m_currentPosition && !onScreen(m_currentPosition) &&
        !here.EstTypeReponseLisible())
      break;  // a question not on the page comes first in walk order: it is asked next
    if (check && m_enforceMandatory && NextAskable(m_currentPosition) == m_currentPosition &&
        !m_reponses[static_cast<std::size_t>(m_currentPosition)].EstTypeReponseLisible()) {
      // A question of the screen the page did not answer.
      errors.push_back(MakeEntryError(2, m_currentPosition));
      Reculer(first);
      return false;
    }
    if (!Avancer()) break;
  }
  return true;
}
