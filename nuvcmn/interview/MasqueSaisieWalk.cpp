// The walk of an interview and the evaluation of its routings.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueLanguageContext.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/Numbers.h"
#include "nuvcmn/script/ScriptErrors.h"

namespace {

// The walk's lookups by index, inline; a bad index goes through the
// questionnaire's own checked accessors.
inline const CQuestion& QuestionAt(const CQuestionnaire& q, int i) {
  const auto& all = q.GetQuestions();
  return static_cast<std::size_t>(i) < all.size() && all[static_cast<std::size_t>(i)] ? *all[static_cast<std::size_t>(i)]
                                                                                      : q.GetQuestion(i);
}
inline const CFiltre& RoutingAt(const CQuestionnaire& q, int i) {
  const auto& all = q.GetFiltres();
  return static_cast<std::size_t>(i) < all.size() && all[static_cast<std::size_t>(i)] ? *all[static_cast<std::size_t>(i)]
                                                                                      : q.GetFiltre(i);
}

// Parsed in place: conditions read their codes at every pass.
std::vector<std::int32_t> Codes(const std::string& text) {
  std::vector<std::int32_t> out;
  const char* p = text.c_str();
  const char* const stop = p + text.size();
  while (p < stop) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);  // stops at the ';' ending the item
    if (end != p) out.push_back(static_cast<std::int32_t>(v));
    const void* next = std::memchr(p, ';', static_cast<std::size_t>(stop - p));
    if (!next) break;
    p = static_cast<const char*>(next) + 1;
  }
  return out;
}

// The bounds "low@high" of a numeric condition, read without touching the routing.
bool ReadBounds(const std::string& text, double& low, double& high) {
  std::size_t at = text.find('@');
  if (at == std::string::npos) return false;
  const std::string_view all(text);
  double a = 0, b = 0;
  if (!CStaticTools::EstDouble(all.substr(0, at), a, true) || !CStaticTools::EstDouble(all.substr(at + 1), b, true))
    return false;
  low = a;
  high = b;
  return true;
}

// Lists here are a few codes, and whether the answer is among them is as
// random as the answer: no branch on each compare.
inline bool Has(const std::vector<std::int32_t>& v, std::int32_t x) {
  bool found = false;
  for (const std::int32_t y : v) found |= y == x;
  return found;
}

// A closed condition's view of a slot without an answer.
const std::vector<std::int32_t> kEmptyAnswer{nuv::kCodeEmpty};

// Older condition kinds, kept by old files, read as the current ones.
int ConditionKind(int kind, bool numeric) {
  if (numeric && kind >= 0 && kind <= 9) return kind == 9 ? 11 : 17 + kind;
  if (!numeric && kind >= 0 && kind <= 5) return kind == 5 ? 11 : 12 + kind;
  return kind;
}

}  // namespace

inline const CMasqueSaisie::SPlan& CMasqueSaisie::WalkPlan() {
  const SPlan* plan = m_plan.get();
  if (plan && plan->questionnaire == m_questionnaire && plan->questions == m_questionnaire->GetNbreQuestion() &&
      plan->routings == m_questionnaire->GetNbreFiltre()) [[likely]]
    return *plan;
  return BuildPlan();
}

int CMasqueSaisie::NextAskable(int from) const { return GetSlotAtRank(NextAskableRank(GetWalkRank(from))); }

// The first askable slot at or after `rank` in walk order, as a rank; -1 when none.
int CMasqueSaisie::NextAskableRank(int rank) const { return StepAskableRank(rank); }

inline int CMasqueSaisie::StepAskableRank(int rank) const {
  const int n = GetNbreReponse();
  for (int k = std::max(rank, 0); k < n; ++k) {
    const CReponse& r = m_reponses[static_cast<std::size_t>(GetSlotAtRank(k))];
    if (r.IsIteration() || r.GetQuestionIndex() < 0) {
      // Once a loop's items are chosen, the others are not walked.
      const CReponse* loop = r.GetParent() >= 0 ? &m_reponses[static_cast<std::size_t>(r.GetParent())] : nullptr;
      bool unchosen = r.IsIteration() && loop && !loop->IsIteration() && !loop->GetCodes().empty() &&
                      r.GetState() != CReponse::kStored && r.GetState() != CReponse::kAnswered;
      if (r.EstTypeReponseSautee() || unchosen) k += r.GetChildCount();
      continue;
    }
    const CQuestion& q = QuestionAt(*m_questionnaire, r.GetQuestionIndex());
    // An element of other versions than the interview's is passed, with
    // what it holds.
    if (q.EstChapitre() || q.EstBoucle()) {
      if (r.EstTypeReponseSautee() || !TakesVersions(q.GetVersions())) k += r.GetChildCount();
      continue;
    }
    if (r.EstTypeReponseSautee() || r.GetState() == CReponse::kReadOnly) continue;
    if (m_version != 0 && IsOfOtherVersion(GetSlotAtRank(k))) [[unlikely]]
      continue;
    return k;
  }
  return -1;
}

bool CMasqueSaisie::IsOfOtherVersion(int slot) const {
  if (!m_questionnaire || m_version == 0) return false;
  for (int s = slot; s >= 0 && s < GetNbreReponse(); s = m_reponses[static_cast<std::size_t>(s)].GetParent()) {
    const CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    if (r.IsIteration() || r.GetQuestionIndex() < 0) continue;
    if (!TakesVersions(QuestionAt(*m_questionnaire, r.GetQuestionIndex()).GetVersions())) return true;
  }
  return false;
}

bool CMasqueSaisie::IsPrefilledQuotaSlot(int slot) const {
  if (!m_quota || !m_quota->IsActive() || slot < 0 || slot >= GetNbreReponse()) return false;
  const CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  if (!r.m_prefill || (r.GetState() != CReponse::kAnswered && r.GetState() != CReponse::kStored)) return false;
  return m_quota->IsQuotaQuestion(QuestionAt(*m_questionnaire, r.GetQuestionIndex()).GetCodeQuestion());
}

bool CMasqueSaisie::Avancer(CListe* visited) {
  // Answers shown beyond the walk, or read in before it started, are put
  // back among the kept ones first: the walk reads only what it reached.
  if ((m_shownRank != kNothingShown || !m_walkStarted) && !m_replaying) [[unlikely]]
    SettleShown();
  // A pre-filled quota question is passed as if answered: its routings and
  // the quota check run, and the walk goes on.
  for (;;) {
    if (!AvancerStep(visited)) return false;
    if (!m_quota || !IsPrefilledQuotaSlot(m_currentPosition)) break;
    m_reponses[static_cast<std::size_t>(m_currentPosition)].SetState(kSkippedQuota);
  }
  if (m_showLater && !m_replaying) [[unlikely]]
    ShowLater();
  return true;
}

// The answers kept beyond where the walk now stands, shown to be seen again.
void CMasqueSaisie::ShowLater() {
  const int rank = GetWalkRank(m_currentPosition);
  for (int k = rank + 1; k < GetNbreReponse(); ++k) ShowKeptAnswer(GetSlotAtRank(k));
  if (m_shown.empty()) m_showLater = false;
  else m_shownRank = rank;
}

inline bool CMasqueSaisie::AvancerStep(CListe* visited) {
  if (!m_questionnaire || m_reponses.empty()) return false;
  // One plan for the step's passes, kept alive until the step ends.
  SPassHold hold(*this);
  const SPlan& plan = WalkPlan();
  int from = m_walkStarted ? m_currentPosition : -1;
  // Going on from a slot with the value shown there (a routing's) makes it the answer given.
  if (from >= 0 && from < GetNbreReponse() && !m_replaying &&
      (static_cast<std::size_t>(from) >= m_typed.size() ||
       !m_typed[static_cast<std::size_t>(from)].known)) [[unlikely]]
    KeepShownValue(from);
  int jump = RunPass(plan, from, 1);
  m_walkStarted = true;
  if (m_quota && CheckQuota(from)) jump = kEndOfInterview;
  const int fromRank = GetWalkRank(from);
  // A "come back to" a question of another version comes back to the first
  // one after it that this version asks; none before here, and it goes on.
  if (jump >= 0 && GetWalkRank(jump) <= fromRank && IsOfOtherVersion(jump)) [[unlikely]] {
    const int k = StepAskableRank(GetWalkRank(jump));
    jump = k >= 0 && k <= fromRank ? GetSlotAtRank(k) : -1;
  }
  int next;
  if (jump == kEndOfInterview) {
    next = -1;
  } else if (jump >= 0 && GetWalkRank(jump) <= fromRank) {  // "come back to"
    if (!m_replaying) {
      // A come-back that keeps firing would hold the walk forever.
      if (++m_comeBacks > kMaxComeBacks) {
        m_walkError = MakeEntryError(0, from);
        m_walkError->m_message = "The walk goes back to the same questions without end";
        m_lastError = m_walkError->m_message;
        m_currentPosition = from;
        return false;
      }
      ReculerUpTo(jump);
      return true;
    }
    next = StepAskableRank(fromRank + 1);
    jump = -1;
  } else {
    next = StepAskableRank(jump >= 0 ? GetWalkRank(jump) : fromRank + 1);
  }
  int last = next < 0 ? GetNbreReponse() : next;
  PassSlotsBetween(plan, fromRank + 1, last, jump != -1, visited);
  if (next < 0) {
    m_currentPosition = GetNbreReponse();
    return false;
  }
  int slot = GetSlotAtRank(next);
  // A routing of a slot passed may have skipped the one the walk was going
  // to, or given it a value it does not ask: the walk goes on past it.
  if (const CReponse& landing = m_reponses[static_cast<std::size_t>(slot)];
      landing.EstTypeReponseSautee() || landing.GetState() == CReponse::kReadOnly) [[unlikely]] {
    slot = LandPastSkipped(plan, next, jump != -1, visited);
    if (slot < 0) {
      m_currentPosition = GetNbreReponse();
      return false;
    }
  }
  m_currentPosition = slot;
  m_reponses[static_cast<std::size_t>(slot)].m_visited = 1;
  // The "before" routings of the question about to be asked.
  if (HasRoutings(plan, slot, 0, false)) RunPass(plan, slot, 0);
  // Reached again after a back move: the answer given there comes back.
  if (static_cast<std::size_t>(slot) < m_typed.size() &&
      m_typed[static_cast<std::size_t>(slot)].known && !m_replaying) [[unlikely]]
    RestoreKeptAnswer(slot);
  if (visited) visited->Add(slot);
  return true;
}

// The slots the walk passes between two it asks: not asked when a jump
// passes them, and their routings marked to run even when not asked run.
inline void CMasqueSaisie::PassSlotsBetween(const SPlan& plan, int fromRank, int toRank, bool jumped, CListe* visited) {
  for (int k = fromRank; k < toRank; ++k) {
    int s = GetSlotAtRank(k);
    CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    if (jumped && r.GetState() == CReponse::kNotReached) r.SetState(CReponse::kNotAsked);
    if (r.EstTypeReponseSautee() && HasRoutings(plan, s, 1, true)) RunPass(plan, s, 1);
    if (visited) visited->Add(s);
  }
}

int CMasqueSaisie::LandPastSkipped(const SPlan& plan, int rank, bool jumped, CListe* visited) {
  for (;;) {
    const int next = StepAskableRank(rank + 1);
    PassSlotsBetween(plan, rank, next < 0 ? GetNbreReponse() : next, jumped, visited);
    if (next < 0) return -1;
    const CReponse& landing = m_reponses[static_cast<std::size_t>(GetSlotAtRank(next))];
    if (!landing.EstTypeReponseSautee() && landing.GetState() != CReponse::kReadOnly) return GetSlotAtRank(next);
    rank = next;
  }
}

void CMasqueSaisie::KeepShownValue(int slot) {
  const CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  if (r.m_prefill || r.IsIteration() ||
      (r.GetState() != CReponse::kAnswered && r.GetState() != CReponse::kStored))
    return;
  if (m_typed.size() < m_reponses.size()) m_typed.resize(m_reponses.size());
  m_typed[static_cast<std::size_t>(slot)] = STyped{r.m_codes, r.m_text, r.GetState(), true};
}

void CMasqueSaisie::RestoreKeptAnswer(int slot) {
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  const std::int16_t state = r.GetState();
  // A value a routing wrote there gives way to the answer typed, as on a replay.
  if (r.m_prefill || (state != CReponse::kNotReached && state != CReponse::kAnswered &&
                      state != CReponse::kStored))
    return;
  const STyped& t = m_typed[static_cast<std::size_t>(slot)];
  r.m_codes = t.codes;
  r.m_text = t.text;
  r.SetState(t.state);
}

void CMasqueSaisie::ShowKeptAnswer(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= m_typed.size() ||
      !m_typed[static_cast<std::size_t>(slot)].known)
    return;
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  if (r.m_prefill || r.GetState() != CReponse::kNotReached) return;
  m_shown.emplace_back(slot, r);
  const STyped& t = m_typed[static_cast<std::size_t>(slot)];
  r.m_codes = t.codes;
  r.m_text = t.text;
  r.m_visited = 1;
  r.SetState(t.state);
}

void CMasqueSaisie::HideShown() {
  for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it)
    if (it->first < GetNbreReponse())
      m_reponses[static_cast<std::size_t>(it->first)].AssignFrom(it->second);
  m_shown.clear();
  m_shownRank = kNothingShown;
}

// An interview whose slots were filled before its walk started (read from
// a store, keyed in ahead): those answers become kept ones, shown until the
// walk moves, so the walk takes each where it reaches it and none where it
// does not.
void CMasqueSaisie::AdoptAnswers() {
  // Only slots written from outside hold answers before the walk: a new
  // interview's first step scans nothing.
  if (!m_slotsTouched) return;
  m_slotsTouched = false;
  const SPlan& plan = WalkPlan();
  const bool layout = plan.slots.size() == m_reponses.size();
  if (m_typed.size() < m_reponses.size()) m_typed.resize(m_reponses.size());
  for (std::size_t s = 0; s < m_reponses.size(); ++s) {
    const CReponse& r = m_reponses[s];
    if (r.m_prefill || r.IsIteration() || r.GetQuestionIndex() < 0) continue;
    if (r.GetState() != CReponse::kAnswered && r.GetState() != CReponse::kStored) continue;
    if (!QuestionAt(*m_questionnaire, r.GetQuestionIndex()).EstQuestion()) continue;
    STyped& t = m_typed[s];
    if (!t.known) t = STyped{r.m_codes, r.m_text, r.GetState(), true};
    CReponse fresh = layout ? plan.slots[s] : r;
    if (!layout) {
      fresh.m_codes.clear();
      fresh.m_text.clear();
      fresh.m_visited = 0;
      fresh.SetState(CReponse::kNotReached);
    }
    fresh.m_duration = r.m_duration;
    m_shown.emplace_back(static_cast<int>(s), std::move(fresh));
  }
  if (!m_shown.empty()) {
    m_shownRank = -1;
    m_showLater = true;
  }
}

void CMasqueSaisie::SettleShown() {
  if (!m_walkStarted) {
    m_startVersion = m_version;
    m_startLanguage = m_language;
    m_startKnown = true;
  }
  if (!m_walkStarted && m_shownRank == kNothingShown) AdoptAnswers();
  if (m_shownRank == kNothingShown) return;
  const int target = m_currentPosition, rank = m_shownRank;
  HideShown();
  // The caller moved the position meanwhile: the walk goes there as a
  // fresh walk with the kept answers would.
  if (m_walkStarted && target >= 0 && target < GetNbreReponse() && GetWalkRank(target) != rank)
    ReculerUpTo(target);
}

bool CMasqueSaisie::AvancerReponsesGardees() {
  if (!m_questionnaire || m_reponses.empty()) return false;
  if (!m_walkStarted || m_shownRank != kNothingShown) {
    const bool started = m_walkStarted;
    SettleShown();
    if (!started && !Avancer()) return false;
  }
  while (m_currentPosition >= 0 && m_currentPosition < GetNbreReponse() &&
         m_reponses[static_cast<std::size_t>(m_currentPosition)].EstTypeReponseLisible())
    if (!Avancer()) return false;
  return m_currentPosition >= 0 && m_currentPosition < GetNbreReponse();
}

bool CMasqueSaisie::GetQuotaCategory(CQuotaCategory& category, bool partial) const {
  category = {};
  return m_quota && m_quota->IsActive() && m_quota->GetCategoryForInterview(*this, category, partial);
}

bool CMasqueSaisie::CheckQuota(int position) {
  if (m_screenOut != -1 || !m_quota || !m_quota->IsActive() || position < 0 || position >= GetNbreReponse())
    return false;
  const CReponse& r = m_reponses[static_cast<std::size_t>(position)];
  if (r.GetQuestionIndex() < 0 || r.IsIteration()) return false;
  // Only an answer to a quota question changes the interview's cells.
  if (!m_quota->IsQuotaQuestion(QuestionAt(*m_questionnaire, r.GetQuestionIndex()).GetCodeQuestion())) return false;
  CQuotaCategory category;
  m_quota->GetCategoryForInterview(*this, category, true);
  std::int32_t full = m_quota->FullCellOf(category);
  if (full == -1 && m_quota->IsReached()) full = 0;
  if (full == -1) return false;
  m_screenOut = full;
  m_screenOutPosition = position;
  return true;
}

void CMasqueSaisie::UpdateResourcePath(const CEcran*) {}

void CMasqueSaisie::ResetAfter(int position, bool clearAnswers) {
  const int rank = GetWalkRank(position);
  for (int k = std::max(rank + 1, 0); k < GetNbreReponse(); ++k) {
    CReponse& r = m_reponses[static_cast<std::size_t>(GetSlotAtRank(k))];
    if (clearAnswers && !r.m_prefill) {
      r.m_codes.clear();
      r.m_text.clear();
      r.m_visited = 0;
      r.SetState(CReponse::kNotReached);
    } else if (r.m_prefill && r.GetState() == kSkippedQuota) {
      r.SetState(CReponse::kAnswered);  // as the pre-fill left it
    } else if (r.EstTypeReponseSautee() || r.GetState() == CReponse::kReadOnly) {
      r.SetState(CReponse::kNotReached);
    }
  }
  // The pass at `position` itself runs again when the walk moves on.
  auto fromHere = [&](int p) { return GetWalkRank(p) >= rank; };
  std::erase_if(m_routingMessages, [&](const SRoutingMessage& m) { return fromHere(m.position); });
  std::erase_if(m_routingActions, [&](const SRoutingAction& a) { return fromHere(a.position); });
  std::erase_if(m_ignored, [&](const SIgnored& e) { return fromHere(e.from); });
  bool reorder = false;
  std::erase_if(m_orders, [&](const auto& e) {
    bool drop = fromHere(e.second.from);
    reorder = reorder || (drop && e.second.elements);
    return drop;
  });
  if (m_screenOut != -1 && fromHere(m_screenOutPosition)) {
    m_screenOut = -1;
    m_screenOutPosition = -1;
  }
  if (reorder) RebuildWalkOrder();
}

void CMasqueSaisie::Reculer(int position) {
  if (position < 0 || position >= GetNbreReponse()) return;
  // The state up to `position` is that of a fresh walk (routing effects of
  // earlier slots stay); the later answers are shown, to be seen again,
  // until the walk moves on and takes them where it reaches them.
  ReculerUpTo(position);
  ShowLater();
}

void CMasqueSaisie::ReculerUpTo(int position) {
  if (position < 0 || position >= GetNbreReponse()) return;
  // The walk up to the position is replayed from a fresh start: each slot it
  // reaches gets the answer the respondent typed there, so routings act as in
  // a fresh walk with those answers (a value routing replayed before a slot
  // does not win over what was typed there, nor one from a later slot stay).
  // Shown answers go back among the kept ones; answers filled in before
  // any walk become kept ones.
  if (m_shownRank != kNothingShown)
    HideShown();
  else if (!m_walkStarted && !m_replaying) {
    AdoptAnswers();
    HideShown();
  }
  const int rank = GetWalkRank(position);
  if (m_typed.size() < m_reponses.size()) m_typed.resize(m_reponses.size());
  if (!m_typedKnown) {
    // Read from a file: the slots' answers are the ones typed.
    for (std::size_t s = 0; s < m_reponses.size(); ++s) {
      const CReponse& r = m_reponses[s];
      if (m_typed[s].known || r.m_prefill || r.IsIteration() || r.GetQuestionIndex() < 0) continue;
      if (r.GetState() != CReponse::kAnswered && r.GetState() != CReponse::kStored) continue;
      m_typed[s] = STyped{r.m_codes, r.m_text, r.GetState(), true};
    }
    m_typedKnown = true;
  }
  std::vector<std::optional<STyped>> typed(m_reponses.size());
  for (int k = 0; k <= rank; ++k) {
    const int s = GetSlotAtRank(k);
    if (m_typed[static_cast<std::size_t>(s)].known)
      typed[static_cast<std::size_t>(s)] = m_typed[static_cast<std::size_t>(s)];
  }
  ResetAfter(position, true);
  for (std::size_t s = 0; s < m_typed.size() && !m_showLater; ++s)
    m_showLater = m_typed[s].known && GetWalkRank(static_cast<int>(s)) > rank;
  for (int k = 0; k <= rank; ++k) {
    CReponse& r = m_reponses[static_cast<std::size_t>(GetSlotAtRank(k))];
    if (r.m_prefill) {
      if (r.GetState() == kSkippedQuota) r.SetState(CReponse::kAnswered);
      continue;
    }
    // Loops keep the items StockerBoucle chose; their skips are walked again.
    if (r.IsIteration() || r.GetQuestionIndex() < 0 || QuestionAt(*m_questionnaire, r.GetQuestionIndex()).EstBoucle()) {
      if (r.EstTypeReponseSautee() || r.GetState() == CReponse::kReadOnly) r.SetState(CReponse::kNotReached);
      continue;
    }
    r.m_codes.clear();
    r.m_text.clear();
    r.m_visited = 0;
    r.SetState(CReponse::kNotReached);
  }
  auto retype = [&](int slot) {
    if (slot < 0 || slot >= GetNbreReponse() || !typed[static_cast<std::size_t>(slot)]) return;
    const STyped& t = *typed[static_cast<std::size_t>(slot)];
    CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
    if (r.m_prefill) return;  // a pre-filled slot keeps its value and its state
    r.m_codes = t.codes;
    r.m_text = t.text;
    r.SetState(t.state);
  };
  m_routingMessages.clear();
  m_routingActions.clear();
  m_ignored.clear();
  m_orders.clear();
  m_incomplete = false;
  m_screenOut = -1;
  m_screenOutPosition = -1;
  if (m_startKnown) {
    m_version = m_startVersion;
    m_language = m_startLanguage;
  }
  RebuildWalkOrder();
  m_walkStarted = false;
  m_currentPosition = -1;
  // Scripts write and draw as in a fresh walk.
  m_written.clear();
  m_random.Seed(static_cast<std::uint32_t>(m_seed));
  m_replaying = true;
  while (GetWalkRank(m_currentPosition) < rank && Avancer()) {
    if (GetWalkRank(m_currentPosition) <= rank) retype(m_currentPosition);
  }
  m_replaying = false;
  m_currentPosition = position;
  retype(position);
}

bool CMasqueSaisie::Reposition(int position) { return AvancerUpTo(position, nullptr); }

bool CMasqueSaisie::AvancerUpTo(int position, CListe* visited) {
  if (!m_walkStarted && !Avancer(visited)) return false;
  const int rank = GetWalkRank(position);
  while (GetWalkRank(m_currentPosition) < rank)
    if (!Avancer(visited)) return false;
  return m_currentPosition == position;
}

bool CMasqueSaisie::MoveBackForEntry(int position) {
  for (int k = std::min(GetWalkRank(position), GetWalkRank(m_currentPosition)) - 1; k >= 0; --k) {
    int s = GetSlotAtRank(k);
    const CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    if (r.GetQuestionIndex() < 0 || r.IsIteration()) continue;
    const CQuestion& q = QuestionAt(*m_questionnaire, r.GetQuestionIndex());
    if (!q.EstQuestion() || (r.GetState() != CReponse::kAnswered && r.GetState() != CReponse::kStored)) continue;
    // A value a routing wrote on a slot the walk never asked is no entry to go back to.
    if (!r.m_visited) continue;
    Reculer(s);
    return true;
  }
  return false;
}

std::vector<std::int32_t> CMasqueSaisie::GetIgnoredResponses(int slot) const {
  std::vector<std::int32_t> out;
  for (const SIgnored& e : m_ignored)
    if (e.first == slot) out.insert(out.end(), e.second.begin(), e.second.end());
  return out;
}

CMasqueSaisie::SKeptCondition& CMasqueSaisie::KeptCondition(int routing, const CFiltre& f) {
  // The engine's own copy: no lock, no count taken.
  if (static_cast<std::size_t>(routing) >= m_keptConditions.size())
    m_keptConditions.resize(std::max(static_cast<std::size_t>(routing) + 1,
                                     static_cast<std::size_t>(m_questionnaire->GetNbreFiltre())));
  SKeptCondition& c = m_keptConditions[static_cast<std::size_t>(routing)];
  const std::uint64_t names = m_questionnaire->GetNamesRevision();
  if (c.questionnaire != m_questionnaire || c.names != names || c.start != f.GetCodeQuestionDepart() ||
      c.text != f.GetCondition() || !c.script) [[unlikely]] {
    c.script = f.GetConditionSafeCompiledStack(*m_questionnaire);
    c.questionnaire = m_questionnaire;
    c.names = names;
    c.start = f.GetCodeQuestionDepart();
    c.text = f.GetCondition();
    c.direct = -1;
    const std::vector<CToken>& t = c.script->m_tokens;
    if (t.size() == 4 && t[0].m_kind == kTokQuestion && t[0].m_loopItems.empty() && t[1].m_kind == kTokSet &&
        t[2].m_kind == kTokComparison && (t[2].m_value <= 1 || t[2].m_value >= 6) && t[3].m_kind == kTokOther &&
        static_cast<int>(t[3].m_value) == kOtStoreResult && t[0].m_question >= 0 &&
        t[0].m_question < m_questionnaire->GetNbreQuestion()) {
      c.direct = t[0].m_question;
      c.compare = static_cast<int>(t[2].m_value);
      c.literal = &t[1].m_set;
    }
  }
  return c;
}

bool CMasqueSaisie::RunRoutingScript(int routing, const std::string& text, int position, bool readWrite,
                                     CTokenRunValue& result) {
  const CFiltre& f = RoutingAt(*m_questionnaire, routing);
  if (m_debugWindow && (f.m_debugCondition || f.m_debugValueIfTrue || f.m_debugValueIfFalse))
    m_debugWindow->PostRoutingScriptDebug(*this, routing, text);
  // Within a pass given a language context, scripts run through it (compiled
  // once for the run, written text gathered there).
  if (m_passContext) return m_passContext->Run(text, f.GetCodeQuestionDepart(), readWrite, position, result);
  // The routing keeps its own scripts compiled; one that does not compile is
  // compiled here once more for the error's place.
  // Held for the run: another thread may make the routing recompile meanwhile.
  std::shared_ptr<const CPrecompiledScript> kept;
  if (!readWrite && &text == &f.GetCondition() && routing >= 0) {
    kept = KeptCondition(routing, f).script;
  } else if (readWrite) {
    if (&text == &f.GetValueIfTrue()) kept = f.GetRWNuvraScriptCompiledStack(*m_questionnaire);
  } else if (&text == &f.GetCondition()) {
    kept = f.GetConditionSafeCompiledStack(*m_questionnaire);
  } else if (&text == &f.GetValueIfTrue()) {
    kept = f.GetValueTrueSafeCompiledStack(*m_questionnaire);
  } else if (&text == &f.GetValueIfFalse()) {
    kept = f.GetValueFalseSafeCompiledStack(*m_questionnaire);
  }
  CMasqueScriptHost host(*this, position);
  // The context question is the plan's, found once.
  std::optional<CMasqueRWLanguage> rw;
  std::optional<CMasqueLanguage> ro;
  CMasqueLanguage* lang = readWrite ? static_cast<CMasqueLanguage*>(&rw.emplace(m_questionnaire, -1))
                                    : &ro.emplace(m_questionnaire, -1);
  const std::vector<SPlanRouting>& parsed = Plan().parsed;
  lang->SetContextIndex(routing >= 0 && static_cast<std::size_t>(routing) < parsed.size()
                            ? parsed[static_cast<std::size_t>(routing)].startIndex
                            : -1);
  lang->SetHost(&host);
  if (kept && !kept->IsEmpty()) {
    int code = 0, start = 0, length = 0;
    bool ok = lang->Run(*kept, result, code, start, length);
    if (!ok && code != 0) ReportScriptError(text, code, start, length);
    return ok;
  }
  std::string key = std::to_string(f.GetCodeQuestionDepart()) + (readWrite ? "w" : "r") + text;
  int code = 0, start = 0, length = 0;
  auto it = m_compiled.find(key);
  const std::uint64_t names = m_questionnaire->GetNamesRevision();
  if (it == m_compiled.end() || it->second.questionnaire != m_questionnaire || it->second.names != names) {
    auto script = std::make_shared<CPrecompiledScript>();
    SCompiled entry{m_questionnaire, nullptr, 0, 0, 0, names};
    if (lang->Compile(text, 1, *script, false, code, start, length)) entry.script = script;
    entry.code = code;
    entry.start = start;
    entry.length = length;
    it = m_compiled.insert_or_assign(key, entry).first;
  }
  bool ok = false;
  if (it->second.script) {
    ok = lang->Run(*it->second.script, result, code, start, length);
  } else {
    code = it->second.code;
    start = it->second.start;
    length = it->second.length;
  }
  if (!ok && code != 0) ReportScriptError(text, code, start, length);
  return ok;
}

void CMasqueSaisie::ReportScriptError(const std::string& text, int code, int start, int length) {
  if (m_debugWindow) {
    if (code == nuvscript::kErrRecursion) {
      m_debugWindow->PostDebugMessage(IMasqueDebugWindow::kInfiniteRecursion, 0, text);
    } else if (code == 161) {
      m_debugWindow->PostDebugMessage(IMasqueDebugWindow::kUnknownShortcutInScript, 0, text);
    } else {
      m_debugWindow->PostScriptError({text, code, start, length});
    }
  }
}

const CFiltre& CMasqueSaisie::RoutingOrNone(int routing) const { return RoutingAt(*m_questionnaire, routing); }

bool CMasqueSaisie::ConditionHolds(const SPlan& plan, const CFiltre& f, int routing, int position) {
  return RoutingConditionHolds(plan, f, routing, position);
}

inline bool CMasqueSaisie::RoutingConditionHolds(const SPlan& plan, const CFiltre& f, int routing, int position) {
  const CReponse* start = position >= 0 && position < GetNbreReponse() ? &m_reponses[static_cast<std::size_t>(position)] : nullptr;
  const CQuestion* q = start && start->GetQuestionIndex() >= 0 ? &QuestionAt(*m_questionnaire, start->GetQuestionIndex()) : nullptr;
  bool numeric = q && q->GetTypeQuestion() == nuv::kTypeNumeric;
  int kind = ConditionKind(f.m_conditionKind, numeric);
  bool answered = start && start->EstTypeReponseLisible();
  if (kind == 10) return true;
  if (kind == 26) return !answered;
  if (kind == 11) {
    // An answer compared with a literal, the commonest script, runs straight
    // on the interview (not for the debugger, nor in a pass given a context).
    if (routing >= 0 && !m_passContext &&
        !(m_debugWindow && (f.m_debugCondition || f.m_debugValueIfTrue || f.m_debugValueIfFalse))) {
      const SKeptCondition& c = KeptCondition(routing, f);
      // A closed answer outside loops is compared where it is kept.
      if (c.direct >= 0 && static_cast<std::size_t>(c.direct) < plan.singleSlot.size() &&
          plan.slots.size() == m_reponses.size()) {
        const int slot = plan.singleSlot[static_cast<std::size_t>(c.direct)];
        const CQuestion& dq = QuestionAt(*m_questionnaire, c.direct);
        const std::int16_t type = dq.GetTypeQuestion();
        if (slot >= 0 && !dq.EstBoucle() &&
            (type == nuv::kTypeClosed || type == nuv::kTypeClosedNumbers || type == nuv::kTypeClosedDates)) {
          static const std::vector<std::int32_t> none;
          const CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
          const std::vector<std::int32_t>& codes = r.EstTypeReponseLisible() ? r.GetCodes() : none;
          return CNuvraLanguage::CompareCodesWithLiteral(c.compare, codes.data(), codes.size(), *c.literal);
        }
      }
      if (c.script && !c.script->IsEmpty()) {
        CMasqueScriptHost host(*this, position);
        const int holds = CNuvraLanguage::AnswerComparison(*c.script, host, m_answerScratch);
        if (holds >= 0) return holds == 1;
      }
    }
    CTokenRunValue v;
    return RunRoutingScript(routing, f.GetCondition(), position, false, v) && v.IsTrue();
  }
  if (kind >= 12 && kind <= 16) {
    const std::vector<std::int32_t>& answer = answered && !start->GetCodes().empty() ? start->GetCodes() : kEmptyAnswer;
    auto holds = [&](const std::vector<std::int32_t>& wanted) {
      // One look at each answered code: how many are wanted, how many wanted ones are there.
      std::size_t inWanted = 0;
      for (const std::int32_t c : answer) inWanted += Has(wanted, c) ? 1 : 0;
      const bool any = inWanted > 0, noOther = inWanted == answer.size();
      auto all = [&] {
        for (const std::int32_t c : wanted)
          if (!Has(answer, c)) return false;
        return true;
      };
      switch (kind) {
        case 12: return any;
        case 13: return !any;
        case 14: return all();
        case 15: return any && noOther;
        default: return noOther && all();
      }
    };
    // The plan's codes while the routing's text is the one they were read from.
    const SPlanRouting& parsed = plan.parsed[static_cast<std::size_t>(routing)];
    if (parsed.text == f.GetModalites()) [[likely]]
      return holds(parsed.codes);
    return holds(Codes(f.GetModalites()));
  }
  if (kind >= 17 && kind <= 25) {
    if (kind == 25) return !answered || start->GetReponse().empty();
    if (!answered || start->GetReponse().empty()) return false;
    double v = nuvnum::Leading(start->GetReponse());
    const SPlanRouting& parsed = plan.parsed[static_cast<std::size_t>(routing)];
    double a = parsed.bounds ? parsed.low : nuv::kNotSet, b = parsed.bounds ? parsed.high : nuv::kNotSet;
    if (parsed.text != f.GetModalites()) [[unlikely]] {
      double low = 0, high = 0;
      const bool bounds = ReadBounds(f.GetModalites(), low, high);
      a = bounds ? low : nuv::kNotSet;
      b = bounds ? high : nuv::kNotSet;
    }
    switch (kind) {
      case 17: return v < a;
      case 18: return v <= a;
      case 19: return v > a;
      case 20: return v >= a;
      case 21: return v == a;
      case 22: return v != a;
      case 23: return v >= a && v <= b;
      default: return v < a || v > b;
    }
  }
  return false;
}

void CMasqueSaisie::ApplyRouting(const SPlan& plan, int routing, int position, int& jump) {
  const CFiltre& f = RoutingAt(*m_questionnaire, routing);
  bool cond = RoutingConditionHolds(plan, f, routing, position);
  std::int16_t type = f.GetTypeFiltre();
  // Targets are looked up from the start slot, so a routing inside a loop acts in its own iteration.
  auto target = [&]() -> int {
    std::int32_t code = f.GetCodeQuestionArrivee();
    if (code == -1) return kEndOfInterview;
    // A question outside loops has one slot, resolved once in the plan.
    const SPlanRouting& parsed = plan.parsed[static_cast<std::size_t>(routing)];
    if (parsed.targetSlot >= 0) return parsed.targetSlot;
    const int index = parsed.targetIndex;
    if (index < 0) return -1;
    CMasqueScriptHost host(*this, position);
    int slot = host.SlotOf(index, {});
    return slot >= 0 ? slot : TrouverCodeQuestion(code, 1, std::max(position, 0));
  };
  auto setState = [&](int slot, std::int16_t state) {
    if (slot >= 0 && GetWalkRank(slot) > GetWalkRank(position)) m_reponses[static_cast<std::size_t>(slot)].SetState(state);
  };
  switch (type) {
    case CFiltre::kAllerA: case CFiltre::kAllerASansSauver: case CFiltre::kAllerAIncomplet:
      if (cond && jump == -1) {
        jump = target();
        if (type == CFiltre::kAllerAIncomplet) m_incomplete = true;
        if (jump >= 0 && GetWalkRank(jump) <= GetWalkRank(position)) {
          // A go-to never moves back: with the target behind in walk order
          // (a rotated chapter), the slots between that are still ahead are
          // skipped and the walk goes on forward.
          const int lo = std::min(position, jump), hi = std::max(position, jump);
          for (int s = lo + 1; s < hi; ++s) {
            CReponse& r = m_reponses[static_cast<std::size_t>(s)];
            if (GetWalkRank(s) > GetWalkRank(position) && r.GetState() == CReponse::kNotReached)
              r.SetState(CReponse::kNotAsked);
          }
          jump = kJumpSpent;
        }
      }
      break;
    case CFiltre::kRevenirA:
      if (cond && jump == -1) {
        int t = target();
        if (t >= 0 && GetWalkRank(t) <= GetWalkRank(position)) jump = t;
      }
      break;
    case CFiltre::kNePasPoser: if (cond) setState(target(), CReponse::kSkipped); break;
    case CFiltre::kNePoserQueSi: if (!cond) setState(target(), CReponse::kSkipped); break;
    case CFiltre::kRendreInvisible: if (cond) setState(target(), CReponse::kHidden); break;
    case CFiltre::kMessage:
      if (cond && !m_readOnlyPass) m_routingMessages.push_back({f.GetLocalisedMessage(m_language), f.m_blockingMessage, position});
      break;
    case CFiltre::kIgnorerReponses:
      if (cond) {
        int t = target();
        std::vector<std::int32_t> codes;
        if (f.m_listMode) {
          codes = Codes(f.GetIgnoredReponses());
        } else {
          CTokenRunValue v;
          if (RunRoutingScript(routing, f.GetValueIfTrue(), position, false, v))
            for (double c : v.GetValue()) codes.push_back(static_cast<std::int32_t>(c));
        }
        if (t >= 0) m_ignored.push_back({t, codes, position});
      }
      break;
    case CFiltre::kSpecifierValeur: case CFiltre::kValeurEtCacher: {
      const std::string& script = cond ? f.GetValueIfTrue() : f.GetValueIfFalse();
      int t = target();
      CTokenRunValue v;
      if (t >= 0 && !script.empty() && !m_readOnlyPass && RunRoutingScript(routing, script, position, false, v)) {
        CMasqueScriptHost host(*this, position);
        // A refused value neither stores nor hides.
        if (host.StoreValue(t, v) && type == CFiltre::kValeurEtCacher)
          m_reponses[static_cast<std::size_t>(t)].SetState(CReponse::kReadOnly);
      }
      break;
    }
    case CFiltre::kSpecifierLangue:
      if (cond) {
        if (m_questionnaire->FindLanguage(f.m_languageId) >= 0) m_language = f.m_languageId;
        else if (m_debugWindow)
          m_debugWindow->PostDebugMessage(IMasqueDebugWindow::kUnknownLanguageOrText, 0, std::to_string(f.m_languageId));
      }
      break;
    case CFiltre::kScenarioCourant:
      if (cond) {
        // A scenario the questionnaire lacks is reported and the current one kept.
        if (m_questionnaire->FindVersionById(f.m_versionId) >= 0) m_version = f.m_versionId;
        else if (m_debugWindow)
          m_debugWindow->PostDebugMessage(IMasqueDebugWindow::kUnknownLanguageOrText, 1, std::to_string(f.m_versionId));
      }
      break;
    case CFiltre::kChangeOrdre: case CFiltre::kChangerOrdreReponses:
      if (cond) {
        int t = target();
        CTokenRunValue v;
        if (t >= 0 && RunRoutingScript(routing, f.GetValueIfTrue(), position, false, v)) {
          SRoutingOrder order;
          for (double c : v.GetValue()) order.codes.push_back(static_cast<std::int32_t>(c));
          order.from = position;
          const CReponse& target = m_reponses[static_cast<std::size_t>(t)];
          order.elements = type == CFiltre::kChangeOrdre && target.GetQuestionIndex() >= 0 &&
                           !QuestionAt(*m_questionnaire, target.GetQuestionIndex()).EstQuestion();
          // Only an element still ahead is reordered: the walk behind stays as it was.
          if (order.elements && GetWalkRank(t) <= GetWalkRank(position)) order.elements = false;
          bool rebuild = order.elements || (m_orders.count(t) && m_orders[t].elements);
          m_orders[t] = std::move(order);
          if (rebuild) RebuildWalkOrder();
        }
      }
      break;
    case CFiltre::kScriptNuvra:
      if (cond && !m_readOnlyPass) {
        CTokenRunValue v;
        RunRoutingScript(routing, f.GetValueIfTrue(), position, true, v);
      }
      break;
    default:
      // SQL, programs, mail, character sets, orders, recordings, dialing,
      // conjoint cards, screen groups: the caller runs them.
      if (cond && type >= 0 && !m_readOnlyPass && (m_execQuery || type != CFiltre::kRequeteSQL))
        m_routingActions.push_back({routing, type, position});
      break;
  }
}

const CMasqueSaisie::SPlan& CMasqueSaisie::Plan() { return WalkPlan(); }

const CMasqueSaisie::SPlan& CMasqueSaisie::BuildPlan() {
  const int questions = m_questionnaire->GetNbreQuestion(), routings = m_questionnaire->GetNbreFiltre();
  auto plan = std::make_shared<SPlan>();
  plan->questionnaire = m_questionnaire;
  plan->questions = questions;
  plan->routings = routings;
  for (int i = 0; i < routings; ++i) plan->byStart[RoutingAt(*m_questionnaire, i).GetCodeQuestionDepart()].push_back(i);
  for (auto& [code, list] : plan->byStart)
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
      return RoutingAt(*m_questionnaire, a).m_orderNumber < RoutingAt(*m_questionnaire, b).m_orderNumber;
    });
  plan->byQuestion.assign(static_cast<std::size_t>(questions), nullptr);
  plan->passes.assign(static_cast<std::size_t>(questions), 0);
  for (int qi = 0; qi < questions; ++qi) {
    const CQuestion& q = QuestionAt(*m_questionnaire, qi);
    if (auto it = plan->byStart.find(q.GetCodeQuestion()); it != plan->byStart.end()) {
      plan->byQuestion[static_cast<std::size_t>(qi)] = &it->second;
      for (int r : it->second) {
        const CFiltre& f = RoutingAt(*m_questionnaire, r);
        if (f.IsDeleted()) continue;
        if (f.m_avant) plan->passes[static_cast<std::size_t>(qi)] |= 1;
        if (f.m_evenWhenSkipped) plan->passes[static_cast<std::size_t>(qi)] |= 2;
      }
    }
  }
  for (int qi = 0; qi < questions; ++qi) {
    const CQuestion& q = QuestionAt(*m_questionnaire, qi);
    if (!q.EstQuestion() && q.m_rotationType >= kRotationShuffle && q.m_rotationType <= kRotationAlphabetical)
      plan->rotatedElements = true;
  }
  plan->parsed.resize(static_cast<std::size_t>(routings));
  for (int i = 0; i < routings; ++i) {
    const CFiltre& f = RoutingAt(*m_questionnaire, i);
    SPlanRouting& p = plan->parsed[static_cast<std::size_t>(i)];
    p.text = f.GetModalites();
    p.codes = Codes(p.text);
    p.bounds = ReadBounds(p.text, p.low, p.high);
    int index = -1;
    if (f.GetCodeQuestionArrivee() != -1 && m_questionnaire->FindQuestionById(f.GetCodeQuestionArrivee(), index))
      p.targetIndex = index;
    if (f.GetCodeQuestionDepart() != -1 && m_questionnaire->FindQuestionById(f.GetCodeQuestionDepart(), index))
      p.startIndex = index;
  }
  // Laid out aside: the interview's own slots stay as they are.
  std::vector<CReponse> own;
  own.swap(m_reponses);
  BuildSlots();
  // Targets outside loops have one slot in the layout.
  std::vector<int> single(static_cast<std::size_t>(questions), -1), count(static_cast<std::size_t>(questions), 0);
  for (int s = 0; s < static_cast<int>(m_reponses.size()); ++s) {
    const CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    if (r.GetQuestionIndex() < 0 || r.IsIteration()) continue;
    if (++count[static_cast<std::size_t>(r.GetQuestionIndex())] == 1) single[static_cast<std::size_t>(r.GetQuestionIndex())] = s;
  }
  auto inLoop = [&](int s) {
    for (int p = m_reponses[static_cast<std::size_t>(s)].GetParent(); p >= 0; p = m_reponses[static_cast<std::size_t>(p)].GetParent())
      if (m_reponses[static_cast<std::size_t>(p)].IsIteration()) return true;
    return false;
  };
  plan->singleSlot.assign(static_cast<std::size_t>(questions), -1);
  for (int qi = 0; qi < questions; ++qi)
    if (count[static_cast<std::size_t>(qi)] == 1 && !inLoop(single[static_cast<std::size_t>(qi)]))
      plan->singleSlot[static_cast<std::size_t>(qi)] = single[static_cast<std::size_t>(qi)];
  for (SPlanRouting& p : plan->parsed)
    if (p.targetIndex >= 0) p.targetSlot = plan->singleSlot[static_cast<std::size_t>(p.targetIndex)];
  // Each question's enclosing loops, innermost first, in one pass: the
  // elements above a question in the tree are a stack of lower levels.
  plan->loops.resize(static_cast<std::size_t>(questions));
  {
    std::vector<int> above;  // the open ancestors, outermost first
    for (int qi = 0; qi < questions; ++qi) {
      const std::int16_t level = QuestionAt(*m_questionnaire, qi).GetLevel();
      while (!above.empty() && QuestionAt(*m_questionnaire, above.back()).GetLevel() >= level) above.pop_back();
      std::vector<int>& loops = plan->loops[static_cast<std::size_t>(qi)];
      for (auto it = above.rbegin(); it != above.rend(); ++it)
        if (QuestionAt(*m_questionnaire, *it).EstBoucle()) loops.push_back(*it);
      above.push_back(qi);
    }
  }
  MarkSlotsToFill();  // the layout carries which slots an outside source fills
  plan->slots.swap(m_reponses);
  m_reponses.swap(own);
  m_firstSlots.clear();
  plan->routingPasses.resize(static_cast<std::size_t>(routings));
  for (int i = 0; i < routings; ++i) plan->routingPasses[static_cast<std::size_t>(i)] = PassFlags(RoutingAt(*m_questionnaire, i));
  plan->fingerprint = Fingerprint();
  RetirePlan();
  m_plan = plan;
  return *m_plan;
}

inline std::uint32_t CMasqueSaisie::PassFlags(const CFiltre& f) {
  return (f.IsDeleted() ? kPassDeleted : 0u) | (f.m_avant ? kPassAvant : 0u) |
         (f.m_pendant || f.m_apres ? kPassLive : 0u) | (f.m_edits ? kPassEdits : 0u) |
         (f.m_evenWhenSkipped ? kPassEvenSkipped : 0u) | (f.GetVersions().empty() ? 0u : kPassVersions);
}

// What the plan is built from, in one number: a questionnaire changed with
// the same counts still gets a new plan when an interview is created. The
// plan holds the tree and the routings, not a question's answer rules (read
// live), so per question: identity, kind, place and whether an outside source
// fills it; per chapter or loop also its rotation, type, link, number of
// responses and, for loops and the questions they take items from, the
// response codes; per routing: its start, target, order and pass flags. A
// routing's parsed codes and bounds are checked against its text where they
// are used.
std::uint64_t CMasqueSaisie::Fingerprint() const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  auto u32 = [](std::int64_t v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)); };
  auto u16 = [](std::int64_t v) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)); };
  auto u8 = [](std::int64_t v) { return static_cast<std::uint64_t>(static_cast<std::uint8_t>(v)); };
  auto codes = [&](const CQuestion& q) {
    for (const auto& r : q.GetModalites()) mix(u32(r->GetCode()));
  };
  const auto& questions = m_questionnaire->GetQuestions();
  for (const auto& question : questions) {
    const CQuestion& q = *question;
    const bool fills = q.m_importType == kImportOdbc && !q.m_importString.empty();
    mix(u32(q.GetCodeQuestion()) << 32 | u16(q.GetLevel()) << 16 | u8(q.GetTypeElement()) << 8 |
        static_cast<std::uint64_t>(fills));
    if (q.EstQuestion()) continue;
    mix(u16(q.m_maxResponses) << 48 | u16(q.m_rotationType) << 32 | u16(q.GetNbreModalite()) << 16 |
        u8(q.GetTypeQuestion()) << 8 | u8(q.m_linkType) << 1 | static_cast<std::uint64_t>(q.m_levelLink));
    if (q.m_linkType != 0) mix(u32(q.m_linkSource));
    if (!q.EstBoucle()) continue;
    // A loop's items: its responses, then those of the questions it is linked to.
    codes(q);
    const CQuestion* from = &q;
    for (std::size_t hops = 0; hops < questions.size() && from->m_linkType != 0 && from->m_linkSource != 0; ++hops) {
      const CQuestion* source = nullptr;
      if (!m_questionnaire->FindQuestionById(from->m_linkSource, source) || !source || source == from) break;
      codes(*source);
      from = source;
    }
  }
  for (const auto& routing : m_questionnaire->GetFiltres()) {
    const CFiltre& f = *routing;
    mix(u32(f.GetCodeQuestionDepart()) << 32 | u32(f.GetCodeQuestionArrivee()));
    // The pass fields themselves, without branches: finer than PassFlags, so
    // any change to the flags still changes the fingerprint.
    mix(u32(f.m_orderNumber) << 32 | u8(f.IsDeleted()) | u8(f.m_avant) << 1 | u8(f.m_pendant) << 2 |
        u8(f.m_apres) << 3 | u8(f.m_edits) << 4 | u8(f.m_evenWhenSkipped) << 5 |
        static_cast<std::uint64_t>(!f.GetVersions().empty()) << 6);
  }
  return h;
}

int CMasqueSaisie::PlannedSlot(int questionIndex) {
  const SPlan& plan = Plan();
  if (questionIndex < 0 || static_cast<std::size_t>(questionIndex) >= plan.singleSlot.size() ||
      plan.slots.size() != m_reponses.size())
    return -1;
  return plan.singleSlot[static_cast<std::size_t>(questionIndex)];
}

const std::vector<int>& CMasqueSaisie::PlannedLoops(int questionIndex) {
  static const std::vector<int> none;
  const SPlan& plan = Plan();
  if (questionIndex < 0 || static_cast<std::size_t>(questionIndex) >= plan.loops.size()) return none;
  return plan.loops[static_cast<std::size_t>(questionIndex)];
}

const std::vector<int>& CMasqueSaisie::RoutingsFrom(std::int32_t startCode) {
  static const std::vector<int> none;
  const SPlan& plan = Plan();
  auto it = plan.byStart.find(startCode);
  return it == plan.byStart.end() ? none : it->second;
}

bool CMasqueSaisie::HasRoutings(const SPlan& plan, int position, int mode, bool skipped) const {
  if (!m_questionnaire || position < 0 || position >= GetNbreReponse()) return false;
  const int qi = m_reponses[static_cast<std::size_t>(position)].GetQuestionIndex();
  if (qi < 0 || static_cast<std::size_t>(qi) >= plan.passes.size()) return false;
  const std::uint8_t passes = plan.passes[static_cast<std::size_t>(qi)];
  if (skipped) return (passes & 2) != 0;
  return mode == 0 ? (passes & 1) != 0 : plan.byQuestion[static_cast<std::size_t>(qi)] != nullptr;
}

int CMasqueSaisie::IntegrerFiltre(int position, bool, int mode, bool) {
  if (!m_questionnaire) return -1;
  // The plan stays alive for the pass, whatever its scripts do.
  SPassHold hold(*this);
  return RunPass(Plan(), position, mode);
}

int CMasqueSaisie::RunPass(const SPlan& plan, int position, int mode) {
  bool skipped = false;
  int qi = -1;
  if (position >= 0) {
    if (position >= GetNbreReponse()) return -1;
    const CReponse& r = m_reponses[static_cast<std::size_t>(position)];
    qi = r.GetQuestionIndex();
    if (qi < 0) return -1;
    skipped = r.EstTypeReponseSautee();
  }
  // Routings run in their order number within the start question, those of
  // the pass's kind only. One plan serves the whole pass.
  if (static_cast<std::size_t>(qi + 1) > plan.byQuestion.size()) return -1;
  const std::vector<int>* listed = qi >= 0 ? plan.byQuestion[static_cast<std::size_t>(qi)] : nullptr;
  if (qi < 0) {
    auto it = plan.byStart.find(-1);
    if (it != plan.byStart.end()) listed = &it->second;
  }
  if (!listed) return -1;
  const std::vector<int>& candidates = *listed;
  // The pass flags are the plan's (its facts hold them); versions are read live.
  const std::uint32_t wanted = mode == 0 ? kPassAvant : mode == 3 ? kPassEdits : kPassLive;
  auto runs = [&](int i) {
    const std::uint32_t passes = plan.routingPasses[static_cast<std::size_t>(i)];
    if ((passes & kPassDeleted) || !(passes & wanted) || (skipped && !(passes & kPassEvenSkipped))) return false;
    if (!(passes & kPassVersions)) return true;
    return RunsInVersion(RoutingAt(*m_questionnaire, i).GetVersions());
  };
  const auto first = std::find_if(candidates.begin(), candidates.end(), runs);
  if (first == candidates.end()) return -1;
  auto apply = [&] {
    const bool outer = m_readOnlyPass;
    m_readOnlyPass = mode == 0;  // a pass before asking writes no answer
    int jump = -1;
    ApplyRouting(plan, *first, position, jump);
    for (auto it = first + 1; it != candidates.end(); ++it)
      if (runs(*it)) ApplyRouting(plan, *it, position, jump);
    m_readOnlyPass = outer;
    return jump == kJumpSpent ? -1 : jump;
  };
  if (mode != 3) return apply();
  // A data edit tells whether it changed an answer.
  const std::vector<CReponse> before = m_reponses;
  const std::uint8_t wasModified = m_modified;
  const int jump = apply();
  bool changed = false;
  for (std::size_t k = 0; k < before.size() && !changed; ++k)
    changed = before[k].GetCodes() != m_reponses[k].GetCodes() || before[k].GetReponse() != m_reponses[k].GetReponse();
  m_modified = changed ? 1 : wasModified;
  return jump;
}
