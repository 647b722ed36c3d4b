// The screen walk: the screen that shows the next questions to ask, its
// preparation for display, and the effects of routing passes for live pages.
#include <algorithm>
#include <cmath>

#include "nuvcmn/DataObject.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/AjaxImpact.h"
#include "nuvcmn/interview/MasqueLanguageContext.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/script/RunValue.h"

namespace {

// Codes 3, 7 and 12 give "3;7;12" and an empty list gives an empty string. The separator depends
// on whether anything has been written yet, so none leads or trails.
std::string JoinCodes(const std::vector<std::int32_t>& codes) {
  std::string s;
  for (std::int32_t c : codes) s += (s.empty() ? "" : ";") + std::to_string(c);
  return s;
}

// The search resumes after the inserted text, so a replacement that itself contains the mark is
// not expanded again. `from` must not be empty, because an empty mark matches at every place and
// the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool IsResponseElement(std::int16_t kind) {
  return kind == kElemSingle || kind == kElemMultiple || kind == kElemNoAnswerButton;
}

bool IsListElement(std::int16_t kind) {
  return kind == kElemResponseCombo || kind == kElemResponseList || kind == kElemHierarchicalCombo ||
         kind == kElemHierarchicalList;
}

// A response the question offers: its own, else one its link brings.
const CModalite* OfferedResponse(const CQuestion& q, std::int32_t code) {
  // The question's own responses win over linked ones with the same code. The link is consulted
  // only after that lookup fails, and the result is null when neither side has the code.
  int k = -1;
  if (q.FindModaliteById(code, k)) return &q.GetModalite(k);
  if (q.m_linkType == 0) return nullptr;
  std::vector<CModalite*> all;
  const_cast<CQuestion&>(q).GetAdrModalities(all, true);
  auto it = std::find_if(all.begin(), all.end(), [&](const CModalite* m) { return m->GetCode() == code; });
  return it == all.end() ? nullptr : *it;
}

// The longest span a date-time span holds (days).
constexpr double kMaxSpanDays = 3615897.0;

}  // namespace

// ---- Impacts ------------------------------------------------------------------------

namespace {

// What a pass may change, taken before it so the changes can be told after.
struct SImpactSnapshot {
  // Full copies of the slots, indexed by position, so that state, codes and text can be compared
  // once the pass has overwritten them.
  std::vector<CReponse> slots;
  // One entry per watched position, in the order the impact lists them and not indexed by slot.
  // RecordChanges must walk the same list in the same order.
  std::vector<std::vector<std::int32_t>> ignored;
  // A count is enough here: messages beyond it are taken as those the pass appended.
  std::size_t messages = 0;
  std::uint32_t language = 0;
};

}  // namespace

static SImpactSnapshot TakeSnapshot(const CMasqueSaisie& m, const CMasqueAjaxImpact& impact) {
  SImpactSnapshot s;
  s.slots.reserve(static_cast<std::size_t>(m.GetNbreReponse()));
  for (int p = 0; p < m.GetNbreReponse(); ++p) s.slots.push_back(m.GetReponse(p));
  for (int p : impact.GetPositions()) s.ignored.push_back(m.GetIgnoredResponses(p));
  s.messages = m.GetRoutingMessages().size();
  s.language = m.GetLanguage();
  return s;
}

// Coded answers are told as joined codes; the text answer is used when the slot holds no codes.
static std::string AnswerText(const CReponse& r) {
  return r.GetCodes().empty() ? r.GetReponse() : JoinCodes(r.GetCodes());
}

static void RecordChanges(const CMasqueSaisie& m, const SImpactSnapshot& before, CMasqueAjaxImpact& impact) {
  // The pass may change the number of slots, so only positions present both before and after are
  // compared.
  const int n = std::min<int>(m.GetNbreReponse(), static_cast<int>(before.slots.size()));
  for (int p = 0; p < n; ++p) {
    if (!impact.IsWatched(p)) continue;
    const CReponse& was = before.slots[static_cast<std::size_t>(p)];
    const CReponse& now = m.GetReponse(p);
    // The two tests are independent: a slot that is hidden and loses its answer in the same pass
    // yields two changes, the visibility first.
    if (was.EstTypeReponseSautee() != now.EstTypeReponseSautee())
      impact.Add(now.EstTypeReponseSautee() ? CMasqueAjaxImpact::kHidden : CMasqueAjaxImpact::kShown, {}, p);
    if (was.GetCodes() != now.GetCodes() || was.GetReponse() != now.GetReponse())
      impact.Add(CMasqueAjaxImpact::kAnswerChanged, AnswerText(now), p);
  }
  // `i` runs in step with the watched positions to find each one's entry in the snapshot, which
  // TakeSnapshot filled in this order.
  int i = 0;
  for (int p : impact.GetPositions()) {
    std::vector<std::int32_t> now = m.GetIgnoredResponses(p);
    if (now != before.ignored[static_cast<std::size_t>(i++)])
      impact.Add(CMasqueAjaxImpact::kIgnoredResponses, JoinCodes(now), p);
  }
  const auto& messages = m.GetRoutingMessages();
  // With 2 messages before and 5 after, those at 2, 3 and 4 are told. If the list has not grown,
  // the loop does not run.
  for (std::size_t k = before.messages; k < messages.size(); ++k)
    impact.Add(messages[k].blocking ? CMasqueAjaxImpact::kBlockingMessage : CMasqueAjaxImpact::kMessage,
               messages[k].text, messages[k].position);
  if (m.GetLanguage() != before.language)
    impact.Add(CMasqueAjaxImpact::kLanguageChanged, std::to_string(m.GetLanguage()), -1);
}

namespace {

// Declared early because ReopenOwnSkips needs it; the body comes with the screen lookups further
// down.
int SlotSeenFrom(const CMasqueSaisie& m, std::int32_t id, int position);

// A routing pass only ever hides slots; a page passed again after its answer
// changed must be able to show them again. The slots that the skip routings
// of the question at `position` hide are opened before the pass, which hides
// those whose condition still holds.
void ReopenOwnSkips(CMasqueSaisie& m, int position) {
  const CQuestionnaire* q = m.GetQuestionnaire();
  if (!q || position < 0 || position >= m.GetNbreReponse() || m.GetReponse(position).GetQuestionIndex() < 0) return;
  const std::int32_t start = q->GetQuestion(m.GetReponse(position).GetQuestionIndex()).GetCodeQuestion();
  for (int i = 0; i < q->GetNbreFiltre(); ++i) {
    const CFiltre& f = q->GetFiltre(i);
    const std::int16_t type = f.GetTypeFiltre();
    // Other kinds of routing, and routings that start from another question, do not reopen
    // anything, because the pass at this position would not hide their targets again.
    if (f.IsDeleted() || f.GetCodeQuestionDepart() != start ||
        (type != CFiltre::kNePasPoser && type != CFiltre::kNePoserQueSi && type != CFiltre::kRendreInvisible))
      continue;
    int target = SlotSeenFrom(m, f.GetCodeQuestionArrivee(), position);
    // Reopening works forward only. From a page at rank 4, a target at rank 7 can be reopened,
    // while one at rank 4 or lower keeps its state.
    if (target < 0 || m.GetWalkRank(target) <= m.GetWalkRank(position)) continue;
    CReponse& r = *m.GetAdrReponse(target);
    // Slots in any state but skipped or hidden are left alone, so an answer already given at the
    // target is not reset to not reached.
    if (r.GetState() == CReponse::kSkipped || r.GetState() == CReponse::kHidden) r.SetState(CReponse::kNotReached);
  }
}

}  // namespace

int CMasqueSaisie::IntegrerFiltre(int position, bool load, int mode, bool edits, CMasqueLanguageContext* context,
                                  CMasqueAjaxImpact* impact) {
  SImpactSnapshot before;
  // Taken before the skips are reopened. A slot that was hidden, is opened and is then hidden
  // again by the pass compares as unchanged, so the live page is not told of a flicker.
  if (impact) before = TakeSnapshot(*this, *impact);
  ReopenOwnSkips(*this, position);
  // Kept so that a pass started inside another one gives the outer pass its context back when it
  // ends.
  CMasqueLanguageContext* outer = m_passContext;
  // A context made for another interview or questionnaire is ignored, and the pass then runs with
  // whatever context was already in place.
  if (context && context->GetInterview() == this && context->GetQuestionnaire() == m_questionnaire)
    m_passContext = context;
  // The four-argument overload runs the routings; this one adds the reopening, the context and the
  // change report around it.
  int jump = IntegrerFiltre(position, load, mode, edits);
  m_passContext = outer;
  if (impact) RecordChanges(*this, before, *impact);
  return jump;
}

bool CMasqueSaisie::Avancer(CListe* visited, CMasqueAjaxImpact* impact) {
  if (!impact) return Avancer(visited);
  SImpactSnapshot before = TakeSnapshot(*this, *impact);
  // Changes are recorded whether or not the walk could move, since the routings run on the way may
  // already have altered slots.
  bool moved = Avancer(visited);
  RecordChanges(*this, before, *impact);
  return moved;
}

// ---- Finding screens and their slots -------------------------------------------------

int CMasqueSaisie::GetScreenForPosition(int position) const {
  // The result is -1 for a position out of range, a slot with no question or a question that no
  // screen shows. AvancerEcran and ReculerEcran both treat it as "no page here".
  if (!m_questionnaire || position < 0 || position >= GetNbreReponse()) return -1;
  int qi = m_reponses[static_cast<std::size_t>(position)].GetQuestionIndex();
  if (qi < 0) return -1;
  const std::int32_t id = m_questionnaire->GetQuestion(qi).GetCodeQuestion();
  // A screen of the current group first; a question the group does not
  // show still gets the first screen of another group that does.
  int other = -1;
  for (int s = 0; s < m_questionnaire->GetNbreEcran(); ++s) {
    const CEcran& e = m_questionnaire->GetEcran(s);
    if (e.IsDeleted() || !e.EstPourCodeQuestion(id)) continue;
    // The first match in the current group ends the search at once, even if a screen of another
    // group was noted earlier.
    if (e.GetGroup() == m_screenGroup) return s;
    if (other < 0) other = s;
  }
  return other;
}

namespace {

// The slot of question `id` seen from `position`: the one in the same
// iterations, else one whose loops enclose `position` (the first at or after
// it in walk order), else the question's first slot.
int SlotSeenFrom(const CMasqueSaisie& m, std::int32_t id, int position) {
  // The keys name the iterations that enclose the position. They stay empty for a position out of
  // range, and an empty list is compatible with the keys of every slot.
  std::vector<std::int32_t> keys;
  if (position >= 0 && position < m.GetNbreReponse()) m.GetLoopKeys(position, keys);
  const int rank = m.GetWalkRank(position);
  int first = -1, enclosing = -1;
  for (int s = m.TrouverCodeQuestion(id, 1, 0); s >= 0; s = m.TrouverCodeQuestion(id, 1, s + 1)) {
    if (m.GetReponse(s).IsIteration()) continue;
    if (first < 0) first = s;
    std::vector<std::int32_t> k;
    m.GetLoopKeys(s, k);
    // Identical keys mean the same iterations, so no later slot can be a better match.
    if (k == keys) return s;
    // Only the shared leading keys are compared. Seen from keys {2,1}, a slot with {2} fits and
    // one with {3} does not; seen from {2}, both {2,1} and {2,2} fit and the one earlier in the
    // walk is taken.
    std::size_t common = std::min(k.size(), keys.size());
    if (m.GetWalkRank(s) >= rank && (enclosing < 0 || m.GetWalkRank(s) < m.GetWalkRank(enclosing)) &&
        std::equal(k.begin(), k.begin() + static_cast<long>(common), keys.begin()))
      enclosing = s;
  }
  return enclosing >= 0 ? enclosing : first;
}

}  // namespace

void CMasqueSaisie::GetScreenPositions(const CEcran& screen, int position, CListeTriee& positions) const {
  // The list holds slot positions, not walk ranks, and questions without a slot are left out.
  // Callers that need the order of asking must go through GetWalkRank.
  positions.RemoveAll();
  for (std::int32_t id : screen.GetUsedQuestionIDs()) {
    int slot = SlotSeenFrom(*this, id, position);
    if (slot >= 0) positions.Add(slot);
  }
}

namespace {

// A question the walk would stop at, looked at from behind: not in a skipped
// chapter, loop or iteration.
bool StopsTheWalk(const CMasqueSaisie& m, int slot) {
  const CReponse& r = m.GetReponse(slot);
  if (r.IsIteration() || r.GetQuestionIndex() < 0 || r.EstTypeReponseSautee() || r.GetState() == CReponse::kReadOnly ||
      m.IsOfOtherVersion(slot))
    return false;
  if (!m.GetQuestionnaire()->GetQuestion(r.GetQuestionIndex()).EstQuestion()) return false;
  // One skipped ancestor is enough to keep the walk out, even when the slot's own state does not
  // show it.
  for (int p = r.GetParent(); p >= 0; p = m.GetReponse(p).GetParent())
    if (m.GetReponse(p).EstTypeReponseSautee()) return false;
  return true;
}

}  // namespace

void CMasqueSaisie::GetPageRun(const CListeTriee& positions, int position, CListeTriee& run) const {
  run.RemoveAll();
  if (positions.empty() || position < 0 || position >= GetNbreReponse()) return;
  // `lo` and `hi` are the first and last walk ranks of the screen's slots and limit how far the
  // run is searched in each direction.
  int lo = GetNbreReponse(), hi = -1;
  for (int p : positions) {
    lo = std::min(lo, GetWalkRank(p));
    hi = std::max(hi, GetWalkRank(p));
  }
  const int at = GetWalkRank(position);
  int from = at, to = at;
  // Going back, the run ends just after a question of another screen that can be asked now. Hidden
  // or otherwise unasked slots in between do not split the page.
  for (int k = at - 1; k >= lo; --k) {
    const int s = GetSlotAtRank(k);
    if (!positions.EstElement(s) && StopsTheWalk(*this, s) && NextAskable(s) == s) break;
    from = k;
  }
  // Going forward, the search jumps from one askable slot to the next. With page slots at ranks 3,
  // 5 and 8, the walk at 5 and another screen's askable question at 6, `to` stays 5; if nothing
  // askable blocks rank 4, the run holds ranks 3 and 5.
  for (int k = at;;) {
    const int next = NextAskableRank(k + 1);
    // Nothing askable is left within the screen's range, so the run extends to its last slot,
    // taking in slots that are not askable at the moment but may be shown by an answer on the
    // page.
    if (next < 0 || next > hi) {
      to = std::max(to, hi);
      break;
    }
    if (!positions.EstElement(GetSlotAtRank(next))) {
      to = next - 1;
      break;
    }
    k = next;
  }
  for (int p : positions)
    if (GetWalkRank(p) >= from && GetWalkRank(p) <= to) run.Add(p);
}

void CMasqueSaisie::PrepareScreenForDisplay(CEcran& screen, CMasqueAjaxImpact*, const std::vector<ErrorPtr>* errors,
                                            bool) {
  // Only the page of the current position: a question of the screen that
  // comes after another screen's is asked on a page of its own.
  CListeTriee all, page;
  // All slots are gathered before any element is changed, because the page run can be worked out
  // only from the complete list.
  for (const auto& e : screen.GetElements())
    if (!e->EstSupprime() && e->GetCodeQuestion() > 0) {
      int slot = SlotSeenFrom(*this, e->GetCodeQuestion(), m_currentPosition);
      if (slot >= 0) all.Add(slot);
    }
  GetPageRun(all, m_currentPosition, page);
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    CElement& e = *screen.GetAdrElement(i);
    e.m_interviewPosition = e.GetCodeQuestion() > 0 ? SlotSeenFrom(*this, e.GetCodeQuestion(), m_currentPosition) : -1;
    // An element off the page loses its slot as well as being hidden. PreparerEcran recomputes
    // visibility only for elements with a slot, so it leaves this flag as set here.
    if (e.m_interviewPosition >= 0 && !page.EstElement(e.m_interviewPosition)) {
      e.m_interviewPosition = -1;
      e.m_hidden = true;
    }
    // Cleared on elements without a slot too, so a message carried over with the copied screen
    // does not show.
    e.m_entryError.clear();
    if (!errors || e.m_interviewPosition < 0) continue;
    for (const ErrorPtr& error : *errors)
      if (error && error->m_position == e.m_interviewPosition) {
        // The first error listed for the position is the one shown.
        e.m_entryError = error->m_message;
        break;
      }
  }
}

// ---- The walk by screens -----------------------------------------------------------

bool CMasqueSaisie::AvancerEcran(std::unique_ptr<CEcran>& screen, CMasqueAjaxImpact* impact,
                                 const std::vector<ErrorPtr>* errors, bool skipUnshown) {
  // Emptied first, so the caller can tell the outcomes apart: false means no page was reached,
  // true with a null screen means the current question has no screen to show it.
  screen.reset();
  if (!m_questionnaire || m_reponses.empty()) return false;
  const int n = GetNbreReponse();
  if (!m_walkStarted) {
    // A caller may set a start position before the first screen (a test
    // from a chosen screen); otherwise the walk starts at the beginning.
    if (m_currentPosition <= 0) {
      if (!Avancer(nullptr, impact)) return false;
    } else {
      // Answers read in before the walk are kept and shown from the start.
      if (m_shownRank == kNothingShown) AdoptAnswers();
      m_walkStarted = true;
    }
  }
  for (;;) {
    if (m_currentPosition < 0 || m_currentPosition >= n) return false;
    // The current position must itself be askable. If it is not, the walk moves on and the tests
    // start over from the new position.
    if (NextAskable(m_currentPosition) != m_currentPosition) {
      if (!Avancer(nullptr, impact)) return false;
      continue;
    }
    int index = GetScreenForPosition(m_currentPosition);
    if (index < 0) {
      // Without `skipUnshown` the walk stops on the question and leaves it to the caller; with it,
      // the walk passes on to the next one.
      if (!skipUnshown) return true;
      if (!Avancer(nullptr, impact)) return false;
      continue;
    }
    CListeTriee all, positions;
    GetScreenPositions(m_questionnaire->GetEcran(index), m_currentPosition, all);
    GetPageRun(all, m_currentPosition, positions);
    // The routings of the screen's own questions decide, with the answers
    // held, which of its other questions show (a page hides them at once);
    // their messages belong to the store of the screen, not to its display.
    const std::size_t messages = m_routingMessages.size(), actions = m_routingActions.size();
    // The page's later questions show the answers kept for them.
    const int here = GetWalkRank(m_currentPosition);
    for (int p : positions)
      if (GetWalkRank(p) > here) {
        // Growth of the shown list tells that a kept answer was really brought up. The rank from
        // which answers count as shown is set once and not moved by later slots.
        const std::size_t before = m_shown.size();
        ShowKeptAnswer(p);
        if (m_shown.size() > before && m_shownRank == kNothingShown) m_shownRank = here;
      }
    // Only questions the respondent answered decide: a routing runs on the
    // answer given, as the walk runs it, never on an empty or a routing's value.
    for (int p : positions)
      if (m_reponses[static_cast<std::size_t>(p)].EstTypeReponseLisible() &&
          static_cast<std::size_t>(p) < m_typed.size() &&
          m_typed[static_cast<std::size_t>(p)].known)
        IntegrerFiltre(p, true, 1, false, nullptr, impact);
    // Cuts both lists back to their length before the display passes. The minimum matters because
    // a plain resize would pad a list that had become shorter with empty entries.
    m_routingMessages.resize(std::min(messages, m_routingMessages.size()));
    m_routingActions.resize(std::min(actions, m_routingActions.size()));
    // The passes may have hidden the very question the page was built for. The loop then starts
    // again and walks on instead of showing a page with nothing to ask at its position.
    if (NextAskable(m_currentPosition) != m_currentPosition) continue;
    // Asked from its page's first question that can be asked, in walk order.
    GetPageRun(all, m_currentPosition, positions);
    // Each accepted slot becomes the new bound, so the position ends on the earliest askable one:
    // from rank 5 with ranks 3 and 4 askable, it ends at 3.
    for (int p : positions)
      if (GetWalkRank(p) < GetWalkRank(m_currentPosition) && NextAskable(p) == p)
        m_currentPosition = p;
    // Display state such as hidden flags, captions and errors is written on a copy that the caller
    // owns, because the questionnaire's screen serves as the model for later pages.
    screen = std::make_unique<CEcran>(m_questionnaire->GetEcran(index));
    PrepareScreenForDisplay(*screen, impact, errors, true);
    return true;
  }
}

bool CMasqueSaisie::ReculerEcran(int first) {
  if (!m_questionnaire) return false;
  // The search starts just before `first` in walk order, not slot order, and a rank beyond the
  // last slot is brought back into range.
  for (int k = std::min(GetWalkRank(first), GetNbreReponse()) - 1; k >= 0; --k) {
    const int s = GetSlotAtRank(k);
    const CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    if (r.IsIteration() || r.GetQuestionIndex() < 0) continue;
    if (!m_questionnaire->GetQuestion(r.GetQuestionIndex()).EstQuestion()) continue;
    // Going back lands on a question that holds an answer; skipped, hidden and unreached slots are
    // passed over.
    if (r.GetState() != CReponse::kAnswered && r.GetState() != CReponse::kStored) continue;
    // A value a routing wrote on a slot the walk never asked is no page to go back to.
    if (!r.m_visited) continue;
    int index = GetScreenForPosition(s);
    if (index < 0) continue;
    CListeTriee all, positions;
    GetScreenPositions(m_questionnaire->GetEcran(index), s, all);
    GetPageRun(all, s, positions);
    // The page found is entered at its earliest answered and visited slot, not at the last one, so
    // the whole run is asked again from its start.
    int target = s;
    for (int p : positions) {
      std::int16_t state = m_reponses[static_cast<std::size_t>(p)].GetState();
      if (GetWalkRank(p) < GetWalkRank(target) &&
          (state == CReponse::kAnswered || state == CReponse::kStored) &&
          m_reponses[static_cast<std::size_t>(p)].m_visited)
        target = p;
    }
    // The walk moves back only once a page is certain. When none is found, nothing has been
    // changed and the result is false.
    Reculer(target);
    m_walkStarted = true;
    return true;
  }
  return false;
}

// ---- Preparing a screen ------------------------------------------------------------

namespace {

// Language 0 stands for none chosen in the interview and falls back to the questionnaire's. The
// questionnaire must be set; both callers test that first.
std::uint32_t LanguageOf(const CMasqueSaisie& m) {
  return m.GetLanguage() != 0 ? m.GetLanguage() : m.GetQuestionnaire()->GetCurrentLanguage();
}

// Response elements keep the places the designer gave them; a rotated
// question's responses take those places in display order.
void PlaceInDisplayOrder(std::vector<CElement*>& elements, const std::vector<std::int32_t>& order) {
  std::vector<CRectDouble> places;
  for (CElement* e : elements) places.push_back(e->m_rect);
  // Places are ordered from top to bottom, then left to right within equal heights.
  std::sort(places.begin(), places.end(), [](const CRectDouble& a, const CRectDouble& b) {
    return a.m_y != b.m_y ? a.m_y < b.m_y : a.m_x < b.m_x;
  });
  // Responses missing from the order all get the rank after the last, which puts them at the end.
  auto rank = [&](const CElement* e) {
    auto it = std::find(order.begin(), order.end(), e->GetCodeModalite());
    return it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
  };
  std::vector<CElement*> sorted = elements;
  // The sort must be stable so that several elements of one response, or several unlisted ones,
  // keep their relative order.
  std::stable_sort(sorted.begin(), sorted.end(), [&](const CElement* a, const CElement* b) { return rank(a) < rank(b); });
  // With places at heights 10, 20 and 30 and the order 3, 1, 2, response 3 moves to 10, response 1
  // to 20 and response 2 to 30.
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i]->m_rect = places[i];
}

// The responses offered close up over the places of hidden ones: in display
// order, each shown response takes the next place the list holds. Elements
// of other responses (other-specify) keep theirs.
void CloseUpHiddenResponses(const std::vector<CElement*>& elements, const std::vector<std::int32_t>& order) {
  auto rank = [&](const CElement* e) {
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), e->GetCodeModalite()) - order.begin());
  };
  std::vector<CElement*> listed;
  for (CElement* e : elements)
    if (rank(e) < order.size()) listed.push_back(e);
  // With nothing hidden there is no gap to close, and the layout stays exactly as it was.
  if (std::none_of(listed.begin(), listed.end(), [](const CElement* e) { return e->m_hidden; })) return;
  std::stable_sort(listed.begin(), listed.end(), [&](const CElement* a, const CElement* b) { return rank(a) < rank(b); });
  std::vector<CRectDouble> places;
  for (const CElement* e : listed) places.push_back(e->m_rect);
  std::size_t next = 0;
  // Shown responses take the first places and hidden ones the remainder, so each place is used
  // once. With responses 1, 2 and 3 at heights 10, 20 and 30 and 2 hidden, 3 moves up to 20 and 2
  // gets 30.
  for (CElement* e : listed)
    if (!e->m_hidden) e->m_rect = places[next++];
  for (CElement* e : listed)
    if (e->m_hidden) e->m_rect = places[next++];
}

}  // namespace

void CMasqueSaisie::PreparerEcran(CEcran& screen, bool captions, bool web) {
  if (!m_questionnaire) return;
  const std::uint32_t language = LanguageOf(*this);
  // Elements are grouped by slot during the first loop and laid out after it, because closing up
  // needs the hidden flag of all the responses of a question.
  std::map<int, std::vector<CElement*>> responseElements;
  // The responses not offered at a slot: those routings ignore and those the
  // question's link excludes.
  std::map<int, std::vector<std::int32_t>> withheld;
  // Worked out once per slot and kept, since many elements share a slot and the link would
  // otherwise be evaluated for each. The returned reference stays valid because inserting in a map
  // does not move its entries. Call it only for a slot that has a question.
  auto withheldAt = [&](int p) -> const std::vector<std::int32_t>& {
    auto it = withheld.find(p);
    if (it != withheld.end()) return it->second;
    std::vector<std::int32_t> codes = GetIgnoredResponses(p);
    const CQuestion& q = m_questionnaire->GetQuestion(m_reponses[static_cast<std::size_t>(p)].GetQuestionIndex());
    // The link's exclusions and the responses of other versions.
    if (q.m_linkType != 0 || m_version != 0) {
      std::vector<std::int32_t> all;
      q.DonnerCodeModalites(all, q.m_linkType != 0);
      std::vector<std::uint8_t> excluded = IntegrerLiaison(p, all);
      // `excluded` runs parallel to `all`: a non-zero flag at k withholds the code at k.
      for (std::size_t k = 0; k < all.size(); ++k)
        if (excluded[k]) codes.push_back(all[k]);
    }
    return withheld.emplace(p, std::move(codes)).first->second;
  };
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    CElement& e = *screen.GetAdrElement(i);
    if (e.EstSupprime()) continue;
    const int p = e.m_interviewPosition;
    const bool hasSlot = p >= 0 && p < GetNbreReponse() && m_reponses[static_cast<std::size_t>(p)].GetQuestionIndex() >= 0;
    const CReponse* r = hasSlot ? &m_reponses[static_cast<std::size_t>(p)] : nullptr;
    const CQuestion* q = r ? &m_questionnaire->GetQuestion(r->GetQuestionIndex()) : nullptr;
    if (r) {
      const std::vector<std::int32_t>& ignored = withheldAt(p);
      bool ignoredResponse = IsResponseElement(e.GetType()) &&
                             std::find(ignored.begin(), ignored.end(), e.GetCodeModalite()) != ignored.end();
      // Overwrites any earlier flag, so an element with a slot is shown again once the slot is no
      // longer skipped and its response is no longer withheld.
      e.m_hidden = r->EstTypeReponseSautee() || ignoredResponse || IsOfOtherVersion(p);
      e.m_readOnly = r->GetState() == CReponse::kReadOnly;
      e.m_ticked = IsResponseElement(e.GetType()) && r->EstTypeReponseLisible() &&
                   std::find(r->GetCodes().begin(), r->GetCodes().end(), e.GetCodeModalite()) != r->GetCodes().end();
      // The no-answer button is left out of the layout groups, so it keeps its place when
      // responses are rotated or closed up.
      if (IsResponseElement(e.GetType()) && e.GetType() != kElemNoAnswerButton) responseElements[p].push_back(&e);
      if (IsListElement(e.GetType())) {
        // Emptied first so that preparing the same screen twice does not list the responses twice.
        e.m_items.clear();
        std::vector<std::int32_t> codes = GetResponseOrder(p);
        if (q->m_linkType != 0) {
          // Then the responses the link brings, in their order.
          std::vector<std::int32_t> all;
          q->DonnerCodeModalites(all, true);
          for (std::int32_t code : all)
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        }
        for (std::int32_t code : codes) {
          if (std::find(ignored.begin(), ignored.end(), code) != ignored.end()) continue;
          // A code that neither the question nor its link can resolve gets no item.
          if (const CModalite* m = OfferedResponse(*q, code)) e.m_items.push_back({m->GetShortCaption(language), code});
        }
      }
    }
    if (captions) {
      if (e.m_captionFromQuestionnaire && q) {
        // Response elements take the caption of their response. Other elements, and responses that
        // cannot be found, take the question's long caption.
        const CModalite* response =
            IsResponseElement(e.GetType()) ? OfferedResponse(*q, e.GetCodeModalite()) : nullptr;
        e.SetLibelle(response ? response->GetShortCaption(language) : q->GetLongCaption(language));
      }
      // Must follow the replacement above, so that marks inside a caption taken from the
      // questionnaire are translated too. An element without a slot is translated from the current
      // position.
      if (e.m_dynamicCaption) e.SetLibelle(TraduireLibelle(e.GetLibelle(), r ? p : m_currentPosition));
    }
    if (web && r) {
      std::vector<std::int32_t> keys;
      GetLoopKeys(p, keys);
      // The item is the key of the innermost enclosing loop: keys {4,2} give "2", and a slot
      // outside any loop gives "0".
      const std::string slot = std::to_string(p), item = keys.empty() ? "0" : std::to_string(keys.back());
      for (std::string* html : {&e.m_htmlLine, &e.m_htmlCell, &e.m_htmlBefore, &e.m_htmlAfter, &e.m_htmlControl,
                                &e.m_htmlInputType}) {
        ReplaceAll(*html, "??RESPONSENO??", slot);
        ReplaceAll(*html, "??ITEMNO??", item);
      }
    }
  }
  for (auto& [p, elements] : responseElements) {
    const CQuestion& q = m_questionnaire->GetQuestion(m_reponses[static_cast<std::size_t>(p)].GetQuestionIndex());
    std::vector<std::int32_t> natural;
    for (int k = 0; k < q.GetNbreModalite(); ++k) natural.push_back(q.GetModalite(k).GetCode());
    std::vector<std::int32_t> order = GetResponseOrder(p);
    // Places are reassigned only when the display order differs from the questionnaire's.
    // Otherwise the designer's arrangement stands, even if it does not follow the order of the
    // codes.
    if (order != natural) PlaceInDisplayOrder(elements, order);
    // A linked question offers the responses its link brings after its own.
    if (q.m_linkType != 0) {
      std::vector<std::int32_t> all;
      q.DonnerCodeModalites(all, true);
      for (std::int32_t code : all)
        if (std::find(order.begin(), order.end(), code) == order.end()) order.push_back(code);
    }
    // Comes last, because it reads the places as rotated and needs the linked codes in `order`: an
    // element whose code is missing there is treated as outside the list.
    CloseUpHiddenResponses(elements, order);
  }
}

void CMasqueSaisie::RunLiveLabels(const CEcran& screen, std::vector<std::string>& texts, int start) {
  for (const auto& e : screen.GetElements()) {
    if (e->EstSupprime() || !e->m_dynamicCaption) continue;
    // Uses the element's own slot when it has one, so a caption inside a loop is translated for
    // its iteration; `start` serves the rest.
    int from = e->m_interviewPosition >= 0 ? e->m_interviewPosition : start;
    texts.push_back("NuvraScript.setLabel(" + std::to_string(e->GetCodeElement()) + "," +
                    CDataObject(TraduireLibelle(e->GetLibelle(), from)).ToJson() + ");");
  }
}

// ---- Screen groups, durations, chapters ---------------------------------------------

bool CMasqueSaisie::EvaluateScreenGroup(std::int32_t defaultGroup, CMasqueAjaxImpact*) {
  if (!m_questionnaire) return false;
  std::int32_t chosen = -1;
  for (int i = 0; i < m_questionnaire->GetNbreFiltre(); ++i) {
    const CFiltre& f = m_questionnaire->GetFiltre(i);
    if (f.IsDeleted() || f.GetTypeFiltre() != CFiltre::kEvaluerGroupesEcran) continue;
    int position = -1;
    // A routing with start question -1 is evaluated without a position. One that names a question
    // is passed over when that question has no slot.
    if (f.GetCodeQuestionDepart() != -1) {
      position = TrouverCodeQuestion(f.GetCodeQuestionDepart(), 2, -1);
      if (position < 0) continue;
    }
    if (!EstConditionVraie(i, position)) continue;
    CTokenRunValue v;
    // A script that fails leaves the choice made so far untouched.
    if (!RunRoutingScript(i, f.GetValueIfTrue(), position, false, v)) continue;
    int group = -1;
    if (v.GetType() == CTokenRunValue::kString) {
      if (!m_questionnaire->FindScreenGroupByName(v.GetString(), group)) group = -1;
    } else if (v.IsPlainNumber()) {
      group = static_cast<int>(v.GetNumber());
    }
    // An unknown name, a number out of range or a deleted group is ignored. The loop goes on after
    // a match, so the last routing that gives a valid group decides.
    if (group >= 0 && group < m_questionnaire->GetScreenGroupCount() && !m_questionnaire->GetScreenGroup(group).IsDeleted())
      chosen = group;
  }
  std::int32_t group = chosen >= 0 ? chosen : defaultGroup;
  // Tells the caller whether the group changed. GetScreenForPosition prefers screens of this
  // group, so a change can alter which screen shows a question.
  bool changed = group != m_screenGroup;
  m_screenGroup = group;
  return changed;
}

void CMasqueSaisie::AllocateDuration(double spanDays, const CListeTriee& positions) {
  // Written as a negated comparison so that a NaN span is refused along with negative ones.
  if (!m_questionnaire || !(spanDays >= 0.0) || spanDays > kMaxSpanDays) return;
  std::vector<int> targets;
  for (int p : positions) {
    if (p < 0 || p >= GetNbreReponse()) continue;
    const CReponse& r = m_reponses[static_cast<std::size_t>(p)];
    if (r.GetQuestionIndex() < 0 || r.IsIteration() || r.EstTypeReponseSautee()) continue;
    if (!m_questionnaire->GetQuestion(r.GetQuestionIndex()).EstQuestion()) continue;
    targets.push_back(p);
  }
  if (targets.empty()) return;
  // The span is rounded to whole seconds before it is shared, so the parts add up to the total. A
  // span of 0.001 days is 86.4 and becomes 86 seconds; over 3 questions the share is 28 with 2
  // left over.
  const long long seconds = std::llround(spanDays * 86400.0);
  const long long share = seconds / static_cast<long long>(targets.size());
  long long rest = seconds % static_cast<long long>(targets.size());
  for (int p : targets) {
    CReponse& r = m_reponses[static_cast<std::size_t>(p)];
    // The leftover seconds go one each to the first questions: 86 over 3 gives 29, 29 and 28.
    long long add = share + (rest-- > 0 ? 1 : 0);
    // Adds to the time already held, computed in 64 bits and capped at the largest 32-bit value so
    // that it cannot wrap.
    r.SetDuration(static_cast<std::int32_t>(std::min<long long>(r.GetDuration() + add, INT32_MAX)));
  }
}

std::string CMasqueSaisie::GetChaptersToJson(int position) const {
  CDataObject chapters = CDataObject::MakeArray();
  // Without a questionnaire the caller still gets a valid, empty array.
  if (!m_questionnaire) return chapters.ToJson();
  const std::uint32_t language = LanguageOf(*this);
  for (int s = 0; s < GetNbreReponse(); ++s) {
    const CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    if (r.GetQuestionIndex() < 0 || r.IsIteration() || r.EstTypeReponseSautee()) continue;
    const CQuestion& q = m_questionnaire->GetQuestion(r.GetQuestionIndex());
    if (!q.EstChapitre()) continue;
    // A chapter is taken to cover its own slot and the child slots that directly follow it.
    const int end = s + r.GetChildCount();
    CDataObject c = CDataObject::MakeObject();
    c.SetMember("position", s);
    c.SetMember("shortcut", q.GetShortcut());
    c.SetMember("caption", q.GetShortCaption(language));
    c.SetMember("state", position >= s && position <= end ? "current" : end < position ? "done" : "todo");
    chapters.Append(std::move(c));
  }
  return chapters.ToJson();
}
