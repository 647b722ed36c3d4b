// Entry errors: their texts (the questionnaire's own for each kind, else the
// library's), the checks without storing, and the storing of a screen.
#include <algorithm>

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

bool CMasqueSaisie::HasBlockingEntryError(const std::vector<ErrorPtr>& errors) {
  return std::any_of(errors.begin(), errors.end(), [](const ErrorPtr& e) { return e && e->IsBlocking(); });
}

// ---- Checks without storing ---------------------------------------------------------

namespace {

// Runs a store and puts the slot and the modified flag back as they were.
template <typename Store>
bool CheckOnly(std::vector<CReponse>& slots, std::uint8_t& modified, int slot, Store store) {
  const bool inRange = slot >= 0 && slot < static_cast<int>(slots.size());
  CReponse kept = inRange ? slots[static_cast<std::size_t>(slot)] : CReponse();
  const std::uint8_t wasModified = modified;
  bool ok = store();
  if (inRange) slots[static_cast<std::size_t>(slot)] = kept;
  modified = wasModified;
  return ok;
}

}  // namespace

bool CMasqueSaisie::EstReponseModaliteOk(int slot, const std::vector<std::int32_t>& codes, bool check,
                                         ErrorPtr& error) {
  return CheckOnly(m_reponses, m_modified, slot, [&] { return StockerReponseModalite(slot, check, codes, error); });
}

bool CMasqueSaisie::EstReponseNumeriqueOk(int slot, std::string_view text, bool check, ErrorPtr& error) {
  return CheckOnly(m_reponses, m_modified, slot, [&] { return StockerReponseNumerique(slot, text, check, error); });
}

bool CMasqueSaisie::EstReponseOuverteOk(int slot, std::string_view text, bool check, ErrorPtr& error) {
  return CheckOnly(m_reponses, m_modified, slot, [&] { return StockerReponseOuverte(slot, text, check, error); });
}

bool CMasqueSaisie::EstReponseDateOk(int slot, std::string_view text, bool check, ErrorPtr& error) {
  return CheckOnly(m_reponses, m_modified, slot, [&] { return StockerReponseDate(slot, text, check, error); });
}

// ---- Storing a screen ---------------------------------------------------------------

bool CMasqueSaisie::StoreScreenAnswer(const SScreenAnswer& a, bool check, ErrorPtr& error) {
  const CReponse& r = m_reponses[static_cast<std::size_t>(a.position)];
  const CQuestion& q = m_questionnaire->GetQuestion(r.GetQuestionIndex());
  if (q.EstBoucle() && !r.IsIteration()) return StockerBoucle(a.position, a.codes, error);
  if (q.EstFermee()) return StockerReponseModalite(a.position, check, a.codes, error);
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
    if (r.EstTypeReponseSautee() || r.GetState() == CReponse::kReadOnly) {
      if (moving && !blocking && a.position == m_currentPosition && !Avancer()) return true;
      continue;
    }
    ErrorPtr error;
    bool ok = StoreScreenAnswer(a, check, error);
    const bool empty = a.codes.empty() && CStaticTools::Trim(a.text).empty();
    if (ok && check && m_enforceMandatory && empty) {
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
    m_currentPosition = first;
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
      m_currentPosition = first;
      return false;
    }
    if (!Avancer()) break;
  }
  return true;
}
