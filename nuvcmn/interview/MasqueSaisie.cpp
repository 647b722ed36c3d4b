#include "nuvcmn/interview/MasqueSaisie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"

CMasqueSaisie::CMasqueSaisie(CQuestionnaire* questionnaire) : m_questionnaire(questionnaire) {}

CMasqueSaisie::~CMasqueSaisie() = default;

void CMasqueSaisie::ClearHeader() {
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
  BuildSlots();
  MarkSlotsToFill();
  m_walkStarted = false;
  m_incomplete = false;
  m_routingMessages.clear();
  m_routingActions.clear();
  m_ignored.clear();
  m_orders.clear();
  m_written.clear();
  m_random.Seed(static_cast<std::uint32_t>(seed));
  m_screenOut = -1;
  m_screenOutPosition = -1;
  RebuildWalkOrder();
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
  *question =
      &m_questionnaire->GetQuestion(m_reponses[static_cast<std::size_t>(slot)].m_questionIndex);
  return true;
}

void CMasqueSaisie::Store(int slot, bool check) {
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  r.m_state = check ? CReponse::kAnswered : CReponse::kStored;
  m_modified = 1;
}

bool CMasqueSaisie::StockerReponseModalite(int slot, bool check,
                                           const std::vector<std::int32_t>& codes,
                                           ErrorPtr& error) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(slot, error, &q)) return false;
  if (check) {
    if (!q->EstFermee() || m_reponses[static_cast<std::size_t>(slot)].m_isIteration) {
      error = MakeEntryError(26, slot);
      return false;
    }
    int limit = std::max<int>(q->m_maxResponses, 1);
    if (!q->m_multiple) limit = 1;
    if (static_cast<int>(codes.size()) > limit) {
      error = MakeEntryError(6, slot);
      return false;
    }
    std::vector<std::int32_t> valid;
    q->GetAllModalityCodes(valid, true);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      std::int32_t c = codes[i];
      bool ok = std::find(valid.begin(), valid.end(), c) != valid.end() ||
                (c == nuv::kCodeNoAnswer && q->m_allowDK) ||
                (c == nuv::kCodeOtherSpecify && q->m_semiOpen);
      if (!ok && c <= -11 && q->m_semiOpen)
        for (const auto& so : q->GetSemiOpens()) ok = ok || -so->GetId() == c;
      if (!ok || std::find(codes.begin(), codes.begin() + static_cast<long>(i), c) !=
                     codes.begin() + static_cast<long>(i)) {
        error = MakeEntryError(18, slot);
        return false;
      }
    }
    if (codes.size() > 1 &&
        std::find(codes.begin(), codes.end(), nuv::kCodeNoAnswer) != codes.end()) {
      error = MakeEntryError(21, slot);
      return false;
    }
  }
  m_reponses[static_cast<std::size_t>(slot)].m_codes = codes;
  m_reponses[static_cast<std::size_t>(slot)].m_text.clear();
  Store(slot, check);
  return true;
}

bool CMasqueSaisie::StockerReponseNumerique(int slot, std::string_view text, bool check,
                                            ErrorPtr& error) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(slot, error, &q)) return false;
  std::string t = CStaticTools::Trim(text);
  double value = nuv::kNotSet;
  if (!t.empty()) {
    std::replace(t.begin(), t.end(), ',', '.');
    if (!CStaticTools::EstDouble(t, value, true)) {
      error = MakeEntryError(3, slot);
      return false;
    }
  }
  if (check && value != nuv::kNotSet) {
    if ((q->m_minimum != nuv::kNotSet && value < q->m_minimum) ||
        (q->m_maximum != nuv::kNotSet && value > q->m_maximum)) {
      error = MakeEntryError(value < q->m_minimum ? 4 : 5, slot);
      return false;
    }
  }
  CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
  // The no-value number is the empty answer (stored as -999999.99).
  r.m_text = t.empty() || value == nuv::kNotSet ? std::string() : CStaticTools::ToString(value);
  r.m_codes.clear();
  Store(slot, check);
  return true;
}

bool CMasqueSaisie::StockerReponseOuverte(int slot, std::string_view text, bool check,
                                          ErrorPtr& error) {
  const CQuestion* q = nullptr;
  if (!CheckSlot(slot, error, &q)) return false;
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
  q->AddSemiOpen(std::move(so));
  return -(id + 1);
}

// ---- Dates --------------------------------------------------------------------------------

namespace {

// Days from 1899-12-30 (the OLE epoch) to a civil date.
long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;  // 25569 = 1970-01-01 in OLE days
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  z -= 25569;
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool ValidDate(int y, int m, int d) {
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m != 2 || d <= 28 || leap;
}

}  // namespace

std::string CMasqueSaisie::FormatDate(double oleDate) {
  double whole = std::floor(oleDate);
  long secs = std::lround((oleDate - whole) * 86400.0);
  long days = static_cast<long>(whole);
  if (secs >= 86400) {
    ++days;
    secs -= 86400;
  }
  int y, m, d;
  CivilFromDays(days, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02ld:%02ld:%02ld", y, m, d, secs / 3600,
                secs / 60 % 60, secs % 60);
  return buf;
}

bool CMasqueSaisie::ParseDate(std::string_view text, std::uint32_t language, double& oleDate) {
  int a = 0, b = 0, c = 0, hh = 0, mm = 0, ss = 0, y, m, d;
  char s1 = 0, s2 = 0;
  int n = 0;
  // The stored form "yyyy-mm-dd[ hh:mm:ss]" without the general scan (the
  // store parses one per date answer written); the same numbers either way.
  auto digits = [&](std::size_t at, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  bool canonical = (text.size() == 10 || (text.size() == 19 && text[10] == ' ' &&
                                          text[13] == ':' && text[16] == ':')) &&
                   text[4] == '-' && text[7] == '-' && digits(0, 4, a) && digits(5, 2, b) &&
                   digits(8, 2, c) &&
                   (text.size() == 10 ||
                    (digits(11, 2, hh) && digits(14, 2, mm) && digits(17, 2, ss)));
  if (canonical) {
    s1 = s2 = '-';
    n = text.size() == 10 ? 5 : 8;
  } else {
    a = b = c = hh = mm = ss = 0;
    std::string t(text);
    n = std::sscanf(t.c_str(), "%d%c%d%c%d %d:%d:%d", &a, &s1, &b, &s2, &c, &hh, &mm, &ss);
  }
  if (n < 5 || s1 != s2 || (s1 != '-' && s1 != '/' && s1 != '.')) return false;
  if (s1 == '-') {
    y = a, m = b, d = c;
  } else if (language == 1033) {
    m = a, d = b, y = c;
  } else {
    d = a, m = b, y = c;
  }
  if (!ValidDate(y, m, d) || hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59)
    return false;
  oleDate = static_cast<double>(DaysFromCivil(y, m, d)) + (hh * 3600 + mm * 60 + ss) / 86400.0;
  return true;
}

bool CMasqueSaisie::EqualData(const CMasqueSaisie& o) const {
  return m_reponses == o.m_reponses && m_seed == o.m_seed && m_agentId == o.m_agentId &&
         m_interviewId == o.m_interviewId && m_callId == o.m_callId &&
         m_completed == o.m_completed && m_startTime == o.m_startTime && m_endTime == o.m_endTime &&
         m_ipAddress == o.m_ipAddress && m_language == o.m_language;
}
