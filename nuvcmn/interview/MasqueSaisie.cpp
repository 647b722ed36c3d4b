#include "nuvcmn/interview/MasqueSaisie.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/script/Builtins.h"

namespace {

// A closed answer's few codes copied into a buffer that usually has the room.
inline void CopyCodes(std::vector<std::int32_t>& to, const std::vector<std::int32_t>& from) {
  if (&to == &from) return;
  if (to.capacity() < from.size()) {
    to = from;
    return;
  }
  to.clear();  // the room stays: no allocation, nothing to zero first
  for (const std::int32_t c : from) to.push_back(c);
}

}  // namespace

CMasqueSaisie::CMasqueSaisie(CQuestionnaire* questionnaire) : m_questionnaire(questionnaire) {}

CMasqueSaisie::~CMasqueSaisie() = default;

void CMasqueSaisie::ClearHeader() {
  m_brokerId1.clear();
  m_brokerId2.clear();
  m_agentId = 0;
  m_agentName.clear();
  m_interviewId = 0;
  m_callId = 0;
  m_completed = 0;
  m_modified = 0;
  m_headerFlag = 0;
  m_startTime = {};
  m_endTime = {};
  m_ipAddress.clear();
  m_language = m_questionnaire ? m_questionnaire->GetCurrentLanguage() : 0;
  m_currentPosition = 0;
  m_lastError.clear();
}

bool CMasqueSaisie::Creer(std::int32_t seed, int, bool) {
  if (!m_questionnaire) {
    m_lastError = "no questionnaire";
    return false;
  }
  ClearHeader();
  m_seed = seed;
  // The layout is the plan's: laid out once per questionnaire.
  if (m_plan && m_plan->fingerprint != Fingerprint()) RetirePlan();
  const std::vector<CReponse>& layout = Plan().slots;
  if (m_reponses.size() != layout.size()) {
    m_reponses = layout;
  } else {
    for (std::size_t s = 0; s < layout.size(); ++s) m_reponses[s].AssignFrom(layout[s]);
  }
  m_firstSlots.clear();  // the layout has the slots to fill marked
  m_walkStarted = false;
  m_incomplete = false;
  m_routingMessages.clear();
  m_routingActions.clear();
  m_ignored.clear();
  m_orders.clear();
  m_written.clear();
  m_random.Seed(static_cast<std::uint32_t>(seed));
  m_comeBacks = 0;
  m_walkError.reset();
  ForgetTyped();
  m_typedKnown = true;
  m_shown.clear();
  m_shownRank = kNothingShown;
  m_showLater = false;
  m_slotsTouched = false;
  m_startKnown = false;
  m_screenOut = -1;
  m_screenOutPosition = -1;
  m_addedSemiOpens.clear();
  m_keyStrokes = 0;
  m_keyInSession.Reset();
  RebuildWalkOrder(true);
  return true;
}

void CMasqueSaisie::BuildSlots() {
  m_reponses.clear();
  m_firstSlots.clear();
  AddSlots(0, m_questionnaire->GetNbreQuestion(), -1);
}

// Adds the slots of the elements first..last-1 (siblings and their subtrees).
void CMasqueSaisie::AddSlots(int first, int last, int parent) {
  for (int i = first; i < last; ++i) {
    CQuestion* q = m_questionnaire->GetAdrQuestion(i);
    int span = m_questionnaire->DonnerNbreSousQuestion(i);
    int self = static_cast<int>(m_reponses.size());
    m_reponses.emplace_back(i, parent);
    if (q->EstBoucle()) {
      std::vector<std::int32_t> items;
      if (q->GetTypeQuestion() == nuv::kLoopCounter) {
        for (int k = 1; k <= std::max<int>(q->m_maxResponses, 0); ++k) items.push_back(k);
      } else {
        q->GetAllModalityCodes(items, true);
      }
      for (std::size_t k = 0; k < items.size(); ++k) {
        int it = static_cast<int>(m_reponses.size());
        CReponse r(i, self);
        r.m_isIteration = true;
        r.m_iterationCode = items[k];
        r.m_iterationOrder = static_cast<std::int16_t>(k + 1);
        m_reponses.push_back(r);
        AddSlots(i + 1, i + 1 + span, it);
        m_reponses[static_cast<std::size_t>(it)].m_childCount =
            static_cast<int>(m_reponses.size()) - it - 1;
      }
    } else if (span > 0) {
      AddSlots(i + 1, i + 1 + span, self);
    }
    m_reponses[static_cast<std::size_t>(self)].m_childCount =
        static_cast<int>(m_reponses.size()) - self - 1;
    i += span;
  }
}

CReponse* CMasqueSaisie::GetAdrReponse(int i) {
  if (i < 0 || i >= GetNbreReponse()) return nullptr;
  m_slotsTouched = true;  // a reader filling an interview before its walk
  return &m_reponses[static_cast<std::size_t>(i)];
}

int CMasqueSaisie::GetLastCompletedResponse() const {
  int n = 0;
  for (const auto& r : m_reponses) {
    if (!r.EstTypeReponseLisible() && !r.EstTypeReponseSautee()) break;
    ++n;
  }
  return n;
}

int CMasqueSaisie::TrouverCodeQuestion(std::int32_t questionId, int mode, int start) const {
  if (!m_questionnaire) return -1;
  int index;
  if (!m_questionnaire->FindQuestionById(questionId, index)) return -1;
  int from = mode == 2 ? 0 : std::max(start, 0);
  // Routings look their targets up at every pass: the first slot is indexed.
  if (m_firstSlots.size() != static_cast<std::size_t>(m_questionnaire->GetNbreQuestion())) {
    m_firstSlots.assign(static_cast<std::size_t>(m_questionnaire->GetNbreQuestion()), -1);
    for (int s = GetNbreReponse() - 1; s >= 0; --s) {
      const CReponse& r = m_reponses[static_cast<std::size_t>(s)];
      if (!r.m_isIteration && r.m_questionIndex >= 0 && r.m_questionIndex < static_cast<int>(m_firstSlots.size()))
        m_firstSlots[static_cast<std::size_t>(r.m_questionIndex)] = s;
    }
  }
  const int firstSlot = m_firstSlots[static_cast<std::size_t>(index)];
  if (firstSlot < 0) return -1;
  from = std::max(from, firstSlot);
  for (int s = from; s < GetNbreReponse(); ++s) {
    const CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    if (r.m_questionIndex != index || r.m_isIteration) continue;
    if (mode == 2) {
      CListe loops;
      if (EstReponseDansBoucles(s, loops)) return -1;  // inside loops: no single slot
    }
    return s;
  }
  return -1;
}

bool CMasqueSaisie::EstReponseDansBoucles(int slot, CListe& iterations) const {
  iterations.RemoveAll();
  if (slot < 0 || slot >= GetNbreReponse()) return false;
  for (int p = m_reponses[static_cast<std::size_t>(slot)].m_parent; p >= 0;
       p = m_reponses[static_cast<std::size_t>(p)].m_parent)
    if (m_reponses[static_cast<std::size_t>(p)].m_isIteration) iterations.Add(p);
  return !iterations.empty();
}

void CMasqueSaisie::GetLoopKeys(int slot, std::vector<std::int32_t>& codes,
                                std::vector<std::int16_t>* orders) const {
  CListe its;
  EstReponseDansBoucles(slot, its);
  codes.clear();
  if (orders) orders->clear();
  for (auto it = its.rbegin(); it != its.rend(); ++it) {
    const CReponse& r = m_reponses[static_cast<std::size_t>(*it)];
    codes.push_back(r.m_iterationCode);
    if (orders) orders->push_back(r.m_iterationOrder);
  }
}

void CMasqueSaisie::DonnerTouteReponseBoucle(int loopSlot, std::vector<std::int32_t>& codes) const {
  codes.clear();
  if (loopSlot < 0 || loopSlot >= GetNbreReponse()) return;
  codes = m_reponses[static_cast<std::size_t>(loopSlot)].m_codes;
}

int CMasqueSaisie::DonnerPositionIteration(int loopSlot, int item) const {
  if (loopSlot < 0 || loopSlot >= GetNbreReponse()) return -1;
  const CReponse& loop = m_reponses[static_cast<std::size_t>(loopSlot)];
  int end = loopSlot + loop.m_childCount;
  int k = 0;
  for (int s = loopSlot + 1; s <= end;
       s += m_reponses[static_cast<std::size_t>(s)].m_childCount + 1)
    if (k++ == item) return s;
  return -1;
}

int CMasqueSaisie::FindResponse(std::int32_t questionId,
                                const std::vector<std::int32_t>& loopCodes) const {
  for (int s = TrouverCodeQuestion(questionId, 1, 0); s >= 0;
       s = TrouverCodeQuestion(questionId, 1, s + 1)) {
    std::vector<std::int32_t> keys;
    GetLoopKeys(s, keys);
    if (keys == loopCodes) return s;
  }
  return -1;
}

// ---- Storing -------------------------------------------------------------------------

bool CMasqueSaisie::CheckSlot(int slot, ErrorPtr& error, const CQuestion** question) const {
  if (!m_questionnaire || slot < 0 || slot >= GetNbreReponse() ||
      m_reponses[static_cast<std::size_t>(slot)].m_questionIndex < 0) {
    error = MakeEntryError(26, slot);
    return false;
  }
  const auto& questions = m_questionnaire->GetQuestions();
  const std::size_t index = static_cast<std::size_t>(m_reponses[static_cast<std::size_t>(slot)].m_questionIndex);
  if (index >= questions.size() || !questions[index]) {
    error = MakeEntryError(26, slot);
    return false;
  }
  *question = questions[index].get();
  return true;
}

void CMasqueSaisie::Store(int slot, bool check) {
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  r.m_state = check ? CReponse::kAnswered : CReponse::kStored;
  if (static_cast<std::size_t>(slot) >= m_typed.size()) m_typed.resize(m_reponses.size());
  STyped& t = m_typed[static_cast<std::size_t>(slot)];
  // An unchecked store that leaves the answer as it was (a screen stopped
  // untouched keeps its empty boxes) is not a change of the clerk's.
  const bool same = !check && (t.known ? t.codes == r.m_codes && t.text == r.m_text
                                       : r.m_codes.empty() && r.m_text.empty());
  CopyCodes(t.codes, r.m_codes);
  if (!t.text.empty() || !r.m_text.empty()) t.text = r.m_text;
  t.state = r.m_state;
  t.known = true;
  if (!same) m_modified = 1;
  if (!m_walkStarted) m_slotsTouched = true;  // keyed ahead of the walk: kept until it gets there
}

namespace {

// The codes of a closed answer against the question's rules: 0 when they
// pass, else the entry error's kind (18 a code not offered or given twice, 21
// no answer with others, 8 an exclusive response with others, 7 fewer than
// the minimum). Many codes, or a linked question, go through a sorted list.
[[gnu::noinline]] int CodesThroughSortedList(const CQuestion& q, const std::vector<std::int32_t>& codes, bool linked) {
  std::vector<std::int32_t> sorted;
  q.GetAllModalityCodes(sorted, linked);
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::int32_t c = codes[i];
    bool ok = std::binary_search(sorted.begin(), sorted.end(), c);
    ok = ok || (c == nuv::kCodeNoAnswer && q.m_allowDK) || (c == nuv::kCodeOtherSpecify && q.m_semiOpen);
    if (!ok && c <= -11 && q.m_semiOpen)
      for (const auto& so : q.GetSemiOpens()) ok = ok || -so->GetId() == c;
    if (!ok || std::find(codes.begin(), codes.begin() + static_cast<long>(i), c) != codes.begin() + static_cast<long>(i))
      return 18;
  }
  if (codes.size() > 1 && std::find(codes.begin(), codes.end(), nuv::kCodeNoAnswer) != codes.end()) return 21;
  if (codes.size() > 1)
    for (const auto& r : q.GetModalites())
      if (r->IsExclusive() && std::find(codes.begin(), codes.end(), r->GetCode()) != codes.end()) return 8;
  const bool noAnswer = codes.size() == 1 && codes[0] == nuv::kCodeNoAnswer;
  if (!codes.empty() && !noAnswer && static_cast<int>(codes.size()) < q.m_minResponses) return 7;
  return 0;
}

// The usual answer, a few codes of an unlinked question: each looked for among
// the responses, the exclusive flags read on the way. Same kinds, same order.
inline int FewCodes(const CQuestion& q, const std::vector<std::int32_t>& codes) {
  const auto& responses = q.GetModalites();
  bool exclusive = false;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::int32_t c = codes[i];
    bool ok = false;
    // Without a branch on the match: where the code sits among the
    // responses is as random as the answer.
    for (const auto& r : responses) {
      const CModalite& m = *r;
      const bool hit = m.GetCode() == c;
      ok |= hit;
      exclusive |= hit & m.IsExclusive();
    }
    ok = ok || (c == nuv::kCodeNoAnswer && q.m_allowDK) || (c == nuv::kCodeOtherSpecify && q.m_semiOpen);
    if (!ok && c <= -11 && q.m_semiOpen)
      for (const auto& so : q.GetSemiOpens()) ok = ok || -so->GetId() == c;
    for (std::size_t j = 0; ok && j < i; ++j) ok = codes[j] != c;
    if (!ok) return 18;
  }
  if (codes.size() > 1) {
    for (const std::int32_t c : codes)
      if (c == nuv::kCodeNoAnswer) return 21;
    if (exclusive) return 8;
  }
  const bool noAnswer = codes.size() == 1 && codes[0] == nuv::kCodeNoAnswer;
  if (!codes.empty() && !noAnswer && static_cast<int>(codes.size()) < q.m_minResponses) return 7;
  return 0;
}

}  // namespace

bool CMasqueSaisie::StockerReponseModalite(int slot, bool check,
                                           const std::vector<std::int32_t>& codes,
                                           ErrorPtr& error) {
  // The slot check of CheckSlot, inline: every closed answer passes here.
  if (!m_questionnaire || slot < 0 || slot >= GetNbreReponse()) {
    error = MakeEntryError(26, slot);
    return false;
  }
  const auto& questions = m_questionnaire->GetQuestions();
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  const std::size_t index = static_cast<std::size_t>(r.m_questionIndex);
  if (index >= questions.size() || !questions[index]) {
    error = MakeEntryError(26, slot);
    return false;
  }
  if (check) {
    const CQuestion& q = *questions[index];
    const bool closed = q.EstQuestion() && (q.m_typeQuestion == nuv::kTypeClosed ||
                                            q.m_typeQuestion == nuv::kTypeClosedNumbers ||
                                            q.m_typeQuestion == nuv::kTypeClosedDates);
    int kind = !closed || r.m_isIteration ? 26 : 0;
    // At most the maximum of responses; a single question takes one.
    if (!kind && static_cast<int>(codes.size()) > (q.m_multiple ? std::max<int>(q.m_maxResponses, 1) : 1)) kind = 6;
    // Each code once, and a response of the question as it stands (a linked
    // question: of its source too), or a special code the question allows.
    constexpr std::size_t kDirect = 16;
    const bool linked = q.m_linkType != 0 || q.m_levelLink;
    if (!kind) kind = !linked && codes.size() <= kDirect ? FewCodes(q, codes) : CodesThroughSortedList(q, codes, linked);
    if (kind) {
      error = MakeEntryError(kind, slot);
      return false;
    }
  }
  CopyCodes(r.m_codes, codes);
  r.m_text.clear();
  Store(slot, check);
  return true;
}

namespace {

// The decimals a number written with a point carries: trailing zeros do not
// count (2.50 has one) and an exponent moves the point (1.5e1 has none, 1e-3 three).
int DecimalsWritten(std::string_view t) {
  const std::size_t e = std::min(t.find_first_of("eE"), t.size());
  long fraction = 0, zeros = 0;  // digits after the point; trailing zeros of all the digits
  bool point = false, nonZero = false;
  for (std::size_t i = 0; i < e; ++i) {
    if (t[i] == '.') point = true;
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) continue;
    if (point) ++fraction;
    if (t[i] == '0') ++zeros;
    else zeros = 0, nonZero = true;
  }
  if (!nonZero) return 0;
  long exponent = 0;
  std::size_t i = e + 1;
  const bool negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  for (; i < t.size() && exponent < 100000; ++i) exponent = exponent * 10 + (t[i] - '0');
  return static_cast<int>(std::clamp<long>(fraction - zeros + (negative ? exponent : -exponent), 0, 100000));
}

}  // namespace

bool CMasqueSaisie::StockerReponseNumerique(int slot, std::string_view text, bool check,
                                            ErrorPtr& error, DecimalRule decimals) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(slot, error, &q)) return false;
  // Trimmed as CStaticTools::Trim does, without a copy: most answers are
  // stored as they stand.
  std::string_view trimmed = text;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
  std::string t;  // the text read as a decimal number, comma as point (not a plain number)
  double value = nuv::kNotSet;
  // A whole number written plainly (most answers) reads exactly and is
  // written back as it stands.
  bool plain = !trimmed.empty() && trimmed.size() <= 15 && (trimmed[0] != '0' || trimmed.size() == 1);
  for (std::size_t i = 0; plain && i < trimmed.size(); ++i) plain = trimmed[i] >= '0' && trimmed[i] <= '9';
  if (plain) {
    std::int64_t whole = 0;
    for (const char c : trimmed) whole = whole * 10 + (c - '0');
    value = static_cast<double>(whole);
  } else if (!trimmed.empty()) {
    t.assign(trimmed);
    std::replace(t.begin(), t.end(), ',', '.');
    if (!CStaticTools::EstDouble(t, value, true)) {
      error = MakeEntryError(3, slot);
      return false;
    }
  }
  if (check && value != nuv::kNotSet) {
    // A numeric question's length is its number of decimals, as the designer's
    // decimals field, the stores and the exports read it: 0 takes whole numbers.
    if (decimals == DecimalRule::kEntry && !t.empty() && DecimalsWritten(t) > std::max<int>(q->m_length, 0)) {
      error = MakeEntryError(13, slot);
      return false;
    }
    if ((q->m_minimum != nuv::kNotSet && value < q->m_minimum) ||
        (q->m_maximum != nuv::kNotSet && value > q->m_maximum)) {
      error = MakeEntryError(value < q->m_minimum ? 4 : 5, slot);
      return false;
    }
  }
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  // The no-value number is the empty answer (stored as -999999.99).
  if (trimmed.empty() || value == nuv::kNotSet) r.m_text.clear();
  else if (plain) r.m_text.assign(trimmed);
  else r.m_text = CStaticTools::ToString(value);
  r.m_codes.clear();
  Store(slot, check);
  return true;
}

bool CMasqueSaisie::StockerReponseOuverte(int slot, std::string_view text, bool check,
                                          ErrorPtr& error) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(slot, error, &q)) return false;
  // The question's length, when set, is the most characters the text may have.
  if (check && q->m_length > 0 && nuvtext::Utf8Length(text) > static_cast<std::size_t>(q->m_length)) {
    error = MakeEntryError(11, slot);
    return false;
  }
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  r.m_text = q->m_upperCase && check ? CStaticTools::ToUpper(text) : std::string(text);
  r.m_codes.clear();
  Store(slot, check);
  return true;
}

bool CMasqueSaisie::StockerReponseDate(int slot, std::string_view text, bool check,
                                       ErrorPtr& error) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(slot, error, &q)) return false;
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  std::string t = CStaticTools::Trim(text);
  if (t.empty()) {
    r.m_text.clear();
  } else {
    double d;
    if (!ParseDate(t, m_language, d)) {
      error = MakeEntryError(9, slot);
      return false;
    }
    if (check && ((q->m_minimum != nuv::kNotSet && d < q->m_minimum) ||
                  (q->m_maximum != nuv::kNotSet && d > q->m_maximum))) {
      error = MakeEntryError(q->m_minimum != nuv::kNotSet && d < q->m_minimum ? 4 : 5, slot);
      return false;
    }
    r.m_text = FormatDate(d);
  }
  r.m_codes.clear();
  Store(slot, check);
  return true;
}

bool CMasqueSaisie::StockerBoucle(int loopSlot, const std::vector<std::int32_t>& itemCodes,
                                  ErrorPtr& error) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(loopSlot, error, &q)) return false;
  CReponse& loop = m_reponses[static_cast<std::size_t>(loopSlot)];
  if (!q->EstBoucle() || loop.m_isIteration) {
    error = MakeEntryError(26, loopSlot);
    return false;
  }
  int end = loopSlot + loop.m_childCount;
  for (std::int32_t code : itemCodes) {
    bool found = false;
    for (int s = loopSlot + 1; s <= end && !found;
         s += m_reponses[static_cast<std::size_t>(s)].m_childCount + 1)
      found = m_reponses[static_cast<std::size_t>(s)].m_iterationCode == code;
    if (!found) {
      error = MakeEntryError(18, loopSlot);
      return false;
    }
  }
  loop.m_codes = itemCodes;
  for (int s = loopSlot + 1; s <= end;
       s += m_reponses[static_cast<std::size_t>(s)].m_childCount + 1) {
    CReponse& it = m_reponses[static_cast<std::size_t>(s)];
    bool chosen =
        std::find(itemCodes.begin(), itemCodes.end(), it.m_iterationCode) != itemCodes.end();
    it.m_state = chosen ? CReponse::kStored : CReponse::kNotReached;
    it.m_codes.assign(chosen ? 1 : 0, it.m_iterationCode);
  }
  Store(loopSlot, false);
  return true;
}

std::int32_t CMasqueSaisie::AddSemiOpen(int questionIndex, std::string_view text) {
  CQuestion* q = m_questionnaire ? m_questionnaire->GetAdrQuestion(questionIndex) : nullptr;
  if (!q) return 0;
  // Codes above 10 are the semi-open texts' own numbers (the store keeps 1-10 free).
  std::int32_t id = 10;
  for (const auto& so : q->GetSemiOpens()) id = std::max(id, so->GetId());
  for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i)
    for (const auto& so : m_questionnaire->GetQuestion(i).GetSemiOpens())
      id = std::max(id, so->GetId());
  auto so = std::make_unique<CSemiOpen>(id + 1, text);
  so->m_modified = true;
  so->m_language = m_language;
  q->AddSemiOpen(std::move(so));
  m_addedSemiOpens.emplace_back(questionIndex, id + 1);
  return -(id + 1);
}

void CMasqueSaisie::GetQuestionSemiOpens(int questionIndex, ObArray<CSemiOpen>& semiOpens) const {
  semiOpens.clear();
  const CQuestion* q = m_questionnaire && questionIndex >= 0 && questionIndex < m_questionnaire->GetNbreQuestion()
                           ? &m_questionnaire->GetQuestion(questionIndex)
                           : nullptr;
  if (!q) return;
  for (const auto& [question, id] : m_addedSemiOpens) {
    if (question != questionIndex) continue;
    for (const auto& so : q->GetSemiOpens())
      if (so->GetId() == id) {
        semiOpens.push_back(so->CloneSemiOpen());
        break;
      }
  }
}

bool CMasqueSaisie::ReplaceSemiOpenAnswer(int slot, std::int32_t code) {
  if (slot < 0 || slot >= GetNbreReponse()) return false;
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  for (std::int32_t& c : r.m_codes)
    if (c < -2) {
      c = code;
      // Going back replays the typed answer: it takes the new code too.
      if (static_cast<std::size_t>(slot) < m_typed.size() && m_typed[static_cast<std::size_t>(slot)].known)
        m_typed[static_cast<std::size_t>(slot)].codes = r.m_codes;
      m_modified = 1;
      return true;
    }
  return false;
}

void CMasqueSaisie::StockerAutreReponse(int slot, bool check) {
  if (slot < 0 || slot >= GetNbreReponse()) return;
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  if (!r.EstTypeReponseModifiable()) return;
  Store(slot, check);
}

// ---- Dates --------------------------------------------------------------------------------

std::string CMasqueSaisie::FormatDate(double oleDate) { return nuvdate::FormatIso(oleDate); }

bool CMasqueSaisie::ParseDate(std::string_view text, std::uint32_t language, double& oleDate) {
  return nuvdate::ParseDateText(text, language, oleDate);
}

bool CMasqueSaisie::EqualData(const CMasqueSaisie& o) const {
  return m_reponses == o.m_reponses && m_seed == o.m_seed && m_agentId == o.m_agentId &&
         m_interviewId == o.m_interviewId && m_callId == o.m_callId &&
         m_completed == o.m_completed && m_startTime == o.m_startTime && m_endTime == o.m_endTime &&
         m_ipAddress == o.m_ipAddress && m_language == o.m_language;
}
