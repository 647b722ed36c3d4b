/*
 * Serves a running script's requests on the interview: it reads and writes answers, and looks up
 * question properties, session fields, captions and quota figures. Answers are reached in two
 * steps: a question index plus loop items becomes a slot, the position of one response in the
 * interview, and that slot is then read or stored with conversion to or from a script value. A
 * slot of -1 means that no response fits, and reads turn it into an empty value. The context slot
 * m_position supplies the loop items a script leaves out, and also serves the current item and the
 * progress figure. Answers themselves stay in m_interview.
 */
#include "nuvcmn/interview/MasqueScriptHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/script/Numbers.h"

int CMasqueScriptHost::SlotOf(int questionIndex, const LoopItems& items) const {
  const CQuestionnaire* qn = m_interview.GetQuestionnaire();
  if (!qn || questionIndex < 0 || questionIndex >= qn->GetNbreQuestion()) return -1;
  // Resolved once per questionnaire: a question outside loops has one slot.
  const int single = m_interview.PlannedSlot(questionIndex);
  // A negative planned slot means the question has no single place, so the loops around it must
  // decide.
  if (single >= 0) return single;
  std::int32_t id = qn->GetQuestion(questionIndex).GetCodeQuestion();
  const std::vector<int>& loops = m_interview.PlannedLoops(questionIndex);
  if (loops.empty()) return m_interview.TrouverCodeQuestion(id, 2, -1);
  // Loop codes outermost first: given items, else those of the context slot.
  std::vector<std::int32_t> contextKeys;
  std::vector<int> contextLoops;
  // Without a valid context slot both context lists stay empty, and only the items given by the
  // script can resolve a loop.
  if (m_position >= 0 && m_position < m_interview.GetNbreReponse()) {
    m_interview.GetLoopKeys(m_position, contextKeys);
    CListe its;
    // Walked backwards so that contextLoops runs in the same order as contextKeys: the two are
    // paired by index below.
    if (m_interview.EstReponseDansBoucles(m_position, its))
      for (auto it = its.rbegin(); it != its.rend(); ++it)
        contextLoops.push_back(m_interview.GetReponse(*it).GetQuestionIndex());
  }
  std::vector<std::int32_t> keys;
  // The planned loops are listed innermost first, hence the reverse walk. With loop B inside loop
  // A, a context at A=2 and a script giving only B=3, A is taken from the context and B from the
  // items, so keys becomes {2, 3}.
  for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
    int loop = *it;
    long code = 0;
    bool found = false;
    // The search does not stop at a match, so if a loop is given twice the last item wins.
    for (auto& [l, c] : items)
      if (l == loop) { code = c; found = true; }
    // Runs only when the script gave no item for this loop, so given items take precedence over
    // the context.
    for (std::size_t k = 0; !found && k < contextLoops.size() && k < contextKeys.size(); ++k)
      if (contextLoops[k] == loop) { code = contextKeys[k]; found = true; }
    // One unresolved loop fails the whole lookup; no iteration is picked by default.
    if (!found) return -1;
    keys.push_back(static_cast<std::int32_t>(code));
  }
  return m_interview.FindResponse(id, keys);
}

CTokenRunValue CMasqueScriptHost::SlotValue(int slot, EForm form) const {
  if (slot < 0 || slot >= m_interview.GetNbreReponse()) return {};
  const CReponse& r = m_interview.GetReponse(slot);
  const CQuestionnaire* qn = m_interview.GetQuestionnaire();
  const CQuestion& q = qn->GetQuestion(r.GetQuestionIndex());
  // A loop question gives the set of its item codes, whatever form is asked for and before the
  // answered state is looked at.
  if (q.EstBoucle()) {
    std::vector<std::int32_t> codes;
    m_interview.DonnerTouteReponseBoucle(slot, codes);
    return CTokenRunValue::Set(std::vector<double>(codes.begin(), codes.end()));
  }
  bool answered = r.EstTypeReponseLisible();
  switch (q.GetTypeQuestion()) {
    case nuv::kTypeClosed: case nuv::kTypeClosedNumbers: case nuv::kTypeClosedDates: {
      std::vector<double> codes;
      // Without an answer the list stays empty, and each form shows that its own way: no value for
      // kValue, an empty string for kEntryCode, an empty set otherwise.
      if (answered) codes.assign(r.GetCodes().begin(), r.GetCodes().end());
      // A single value can carry one code, so a multiple answer such as {4, 7} reads as 4.
      if (form == kValue) return codes.empty() ? CTokenRunValue() : CTokenRunValue::Number(codes.front());
      if (form == kEntryCode) {
        std::string text;
        for (int i = 0; i < q.GetNbreModalite() && !codes.empty(); ++i)
          if (q.GetModalite(i).GetCode() == codes.front()) text = q.GetModalite(i).GetEntryCode();
        return CTokenRunValue::String(text);
      }
      return CTokenRunValue::Set(std::move(codes));
    }
    case nuv::kTypeNumeric: {
      if (!answered || r.GetReponse().empty()) return {};
      return CTokenRunValue::Number(nuvnum::Leading(r.GetReponse()));
    }
    case nuv::kTypeDate: {
      double d = 0;
      if (!answered || !CMasqueSaisie::ParseDate(r.GetReponse(), 0, d)) return {};
      return CTokenRunValue::Date(d);
    }
    // Unlike a number or a date, an unanswered open question reads as an empty string, not as no
    // value.
    case nuv::kTypeOpen:
      return answered ? CTokenRunValue::String(r.GetReponse()) : CTokenRunValue::String("");
    default: return {};
  }
}

namespace {

// Codes of a script value: false when one is no whole number of 32 bits
// (NaN, an infinity, 2.5), which no response has.
bool CodesOf(const CTokenRunValue& v, std::vector<std::int32_t>& codes) {
  // Codes are appended as they are checked, so after a false return the list may hold the ones
  // before the bad value and must not be used.
  for (double c : v.GetValue()) {
    // The range test has to come before the cast, as converting an out-of-range double to an
    // integer is undefined in C++.
    if (!std::isfinite(c) || c != std::trunc(c) || c < INT32_MIN || c > INT32_MAX) return false;
    codes.push_back(static_cast<std::int32_t>(c));
  }
  return true;
}

}  // namespace

// Each branch validates first and writes to the response last, which is what lets a refusal leave
// the old answer in place. False means nothing was stored.
bool CMasqueScriptHost::StoreValue(int slot, const CTokenRunValue& v) {
  CReponse* r = m_interview.GetAdrReponse(slot);
  if (!r) return false;
  const CQuestion& q = m_interview.GetQuestionnaire()->GetQuestion(r->GetQuestionIndex());
  // A value the question could not take from the keyboard is refused as an
  // entry would be: reported, and the slot keeps its answer.
  CMasqueSaisie::ErrorPtr error;
  // Keeps the detailed error when a check has already filled one in, and builds one from kind
  // otherwise. It returns false so that callers can return its result directly.
  auto refuse = [&](int kind) {
    if (!error) error = m_interview.MakeEntryError(kind, slot);
    if (IMasqueDebugWindow* debug = m_interview.GetDebugWindow())
      debug->PostDebugMessage(IMasqueDebugWindow::kUnknownLanguageOrText, 2, error->m_message);
    return false;
  };
  std::vector<std::int32_t> codes;
  // Only the loop's own slot takes a list of items; an iteration slot goes on to the switch and is
  // stored by its question type.
  if (q.EstBoucle() && !r->IsIteration()) {
    // A loop's value is the items it goes through: their iterations follow.
    if (!CodesOf(v, codes)) return refuse(18);
    // StockerBoucle does the storing for this path, which returns before the state change and the
    // modified flag at the end.
    if (!m_interview.StockerBoucle(slot, codes, error)) return refuse(18);
    return true;
  }
  std::string text;
  switch (q.GetTypeQuestion()) {
    case nuv::kTypeClosed: case nuv::kTypeClosedNumbers: case nuv::kTypeClosedDates:
      if (!CodesOf(v, codes)) return refuse(18);
      if (!m_interview.EstReponseModaliteOk(slot, codes, true, error)) return refuse(18);
      r->SetReponseAModalite(codes);
      break;
    case nuv::kTypeDate:
      // An invalid value leaves text empty, which clears the date without going through the date
      // check.
      if (v.IsValid()) {
        if (!std::isfinite(v.GetNumber())) return refuse(9);
        text = CMasqueSaisie::FormatDate(v.GetNumber());
        if (!m_interview.EstReponseDateOk(slot, text, true, error)) return refuse(9);
      }
      r->SetReponse(text);
      break;
    case nuv::kTypeNumeric:
      // A string is kept as written apart from trimming and the decimal sign, so " 3,5 " is stored
      // as "3.5" without a round trip through a double.
      if (v.GetType() == CTokenRunValue::kString) {
        text = CStaticTools::Trim(v.GetString());
        std::replace(text.begin(), text.end(), ',', '.');  // stored as the keyboard's "3,5" is
      } else if (v.IsValid()) {
        if (!std::isfinite(v.GetNumber())) return refuse(3);
        text = nuvnum::Format(v.GetNumber(), 16);
      }
      // Empty text, from an invalid value or a blank string, skips the check and clears the
      // answer.
      if (!text.empty() && !m_interview.EstReponseNumeriqueOk(slot, text, true, error)) return refuse(3);
      r->SetReponse(text);
      break;
    default:
      text = v.GetValueAsString();
      if (!m_interview.EstReponseOuverteOk(slot, text, true, error)) return refuse(11);
      r->SetReponse(text);
  }
  // A read-only slot keeps that state even after taking a value; others become stored.
  if (r->GetState() != CReponse::kReadOnly) r->SetState(CReponse::kStored);
  m_interview.FlagInterviewModified();
  return true;
}

CTokenRunValue CMasqueScriptHost::GetQuestionValue(int questionIndex, const LoopItems& items, EForm form) {
  return SlotValue(SlotOf(questionIndex, items), form);
}

void CMasqueScriptHost::GetQuestionValueInto(int questionIndex, const LoopItems& items, EForm form,
                                             CTokenRunValue& out) {
  // A closed answer, the commonest, refills the set `out` already holds.
  const int slot = SlotOf(questionIndex, items);
  // The shortcut needs an output that is already a set and the plain answer form; anything else
  // goes through SlotValue. Its result must stay equal to the closed branch there, so change both
  // together.
  if (form == kAnswer && out.IsSet() && slot >= 0 && slot < m_interview.GetNbreReponse()) {
    const CReponse& r = m_interview.GetReponse(slot);
    const CQuestion& q = m_interview.GetQuestionnaire()->GetQuestion(r.GetQuestionIndex());
    const std::int16_t type = q.GetTypeQuestion();
    if (!q.EstBoucle() &&
        (type == nuv::kTypeClosed || type == nuv::kTypeClosedNumbers || type == nuv::kTypeClosedDates)) {
      std::vector<double>& codes = out.GetSetRef();
      // Clearing keeps the vector's capacity, and leaves an empty set when the question is
      // unanswered.
      codes.clear();
      if (r.EstTypeReponseLisible()) codes.assign(r.GetCodes().begin(), r.GetCodes().end());
      return;
    }
  }
  out = SlotValue(slot, form);
}

bool CMasqueScriptHost::SetQuestionValue(int questionIndex, const LoopItems& items, const CTokenRunValue& value) {
  return StoreValue(SlotOf(questionIndex, items), value);
}

// Returns false, with out untouched, for a bad index, an unknown property, or "item" outside a
// loop. "order" is the slot counted from 1, so it gives 0 when no slot is found.
bool CMasqueScriptHost::GetQuestionProperty(int questionIndex, std::string_view p, CTokenRunValue& out) {
  const CQuestionnaire* qn = m_interview.GetQuestionnaire();
  if (!qn || questionIndex < 0 || questionIndex >= qn->GetNbreQuestion()) return false;
  const CQuestion& q = qn->GetQuestion(questionIndex);
  // No items are passed, so a question inside loops is resolved from the context slot alone.
  int slot = SlotOf(questionIndex, {});
  if (p == "shortcut") out = CTokenRunValue::String(q.GetShortcut());
  else if (p == "code") out = CTokenRunValue::Number(q.GetCodeQuestion());
  else if (p == "count") out = CTokenRunValue::Number(q.GetNbreModalite());
  else if (p == "value") out = SlotValue(slot, kAnswer);
  else if (p == "answered") out = CTokenRunValue::Boolean(slot >= 0 && m_interview.GetReponse(slot).EstTypeReponseLisible());
  else if (p == "caption" || p == "text") out = CTokenRunValue::String(q.GetLongCaption(m_interview.GetLanguage()));
  else if (p == "item") {
    long code = 0;
    // This is the innermost item at the context slot, which does not depend on the question asked
    // about.
    if (!GetCurrentItem(1, code)) return false;
    out = CTokenRunValue::Number(static_cast<double>(code));
  } else if (p == "order") out = CTokenRunValue::Number(slot + 1);
  else return false;
  return true;
}

// An unknown name, or a field whose condition is not met, such as a resolution of 0 or a start
// time that is not valid, falls through to the empty value at the end.
CTokenRunValue CMasqueScriptHost::GetField(std::string_view name) {
  if (name == "AgentName") return CTokenRunValue::String(m_interview.GetAgentName());
  if (name == "CallID") return CTokenRunValue::Number(m_interview.GetCallId());
  if (name == "IntvwId") return CTokenRunValue::Number(m_interview.GetInterviewId());
  if (name == "IPAddress") return CTokenRunValue::String(m_interview.GetIPAddress());
  if (name == "Seed") return CTokenRunValue::Number(m_interview.GetSeed());
  // The session's browser and header: no value until a caller set them.
  auto text = [](const std::string& v) { return v.empty() ? CTokenRunValue() : CTokenRunValue::String(v); };
  if (name == "Browser") return text(m_interview.GetBrowser());
  if (name == "GUID") return text(m_interview.GetGUID());
  if (name == "Password") return text(m_interview.GetPassword());
  if (name == "Mode") return CTokenRunValue::Number(m_interview.GetMode());
  if (name == "ResolutionX" && m_interview.GetResolutionX() > 0) return CTokenRunValue::Number(m_interview.GetResolutionX());
  if (name == "ResolutionY" && m_interview.GetResolutionY() > 0) return CTokenRunValue::Number(m_interview.GetResolutionY());
  if (name == "StartInterview" && m_interview.GetStartTime().m_status == CInterviewTime::valid)
    return CTokenRunValue::Date(m_interview.GetStartTime().m_date);
  if (name == "EndInterview" && m_interview.GetEndTime().m_status == CInterviewTime::valid)
    return CTokenRunValue::Date(m_interview.GetEndTime().m_date);
  if (name == "QuotaToDo") {
    const CQuota* quota = m_interview.GetQuota();
    // Without an active quota the count is 0, not an empty value.
    return CTokenRunValue::Number(quota && quota->IsActive() ? quota->ToDo() : 0);
  }
  if (name == "PrctDone") {
    int n = m_interview.GetNbreReponse();
    // The context slot counts as done and the result is rounded down: at position 2 of 8
    // responses, 100 * 3 / 8 = 37.5 gives 37. The test on n avoids dividing by zero.
    return CTokenRunValue::Number(n == 0 ? 0 : std::floor(100.0 * (m_position + 1) / n));
  }
  return {};
}

// Level 1 is the innermost loop and higher levels go outwards. On false, code is left as it was.
bool CMasqueScriptHost::GetCurrentItem(int level, long& code) {
  std::vector<std::int32_t> keys;
  if (m_position < 0 || m_position >= m_interview.GetNbreReponse()) return false;
  m_interview.GetLoopKeys(m_position, keys);
  if (level < 1 || level > static_cast<int>(keys.size())) return false;
  // Keys run outermost first, so levels count from the end: with keys {2, 3}, level 1 gives 3 and
  // level 2 gives 2.
  code = keys[keys.size() - static_cast<std::size_t>(level)];
  return true;
}

CRandomSequence& CMasqueScriptHost::Random() { return m_interview.GetRandom(); }

void CMasqueScriptHost::RunAssert(int assertIndex, bool passed, const std::string& message) {
  m_interview.RunAssert(assertIndex, passed, message, m_position);
}
// An encoded write reaches the page as text, never as markup.
void CMasqueScriptHost::Write(const std::string& text, bool encoded) {
  m_interview.AppendWritten(encoded ? CStaticTools::MakeHtmlProof(text) : text);
}

bool CMasqueScriptHost::GetParameter(std::string_view name, std::string& value) {
  return m_interview.GetParameter(name, value);
}

bool CMasqueScriptHost::ReadFile(const std::string& path, bool binary, std::string& content) {
  return m_interview.ReadResourceFile(path, binary, content);
}

int CMasqueScriptHost::FindQuestion(std::string_view shortcut) {
  const CQuestionnaire* qn = m_interview.GetQuestionnaire();
  return qn ? qn->FindQuestionByShortcut(shortcut) : -1;
}

// The index is used unchecked, so the caller must pass a valid one with a questionnaire loaded. A
// code matching no modality, 2.5 for instance, gives an empty string.
std::string CMasqueScriptHost::ResponseCaption(int questionIndex, double code) {
  const CQuestion& q = m_interview.GetQuestionnaire()->GetQuestion(questionIndex);
  for (int i = 0; i < q.GetNbreModalite(); ++i)
    if (q.GetModalite(i).GetCode() == code) return q.GetModalite(i).GetShortCaption(m_interview.GetLanguage());
  return {};
}

double CMasqueScriptHost::AvailableQuota(std::string_view cell) {
  CQuotaCategory category;
  m_interview.GetQuotaCategory(category, true);
  const CQuota* quota = m_interview.GetQuota();
  // An id of 0 stands for no active quota as well as no cell, and the test on id below also keeps
  // a null quota from being dereferenced.
  int id = quota && quota->IsActive() ? quota->FindCell(cell, category) : 0;
  return id > 0 ? quota->Available(id) : 0;
}

// An unknown cell or an inactive quota counts as not full, although AvailableQuota gives 0 for the
// same cell.
bool CMasqueScriptHost::IsQuotaFullFor(std::string_view cell) {
  CQuotaCategory category;
  m_interview.GetQuotaCategory(category, true);
  const CQuota* quota = m_interview.GetQuota();
  int id = quota && quota->IsActive() ? quota->FindCell(cell, category) : 0;
  return id > 0 && quota->IsFull(id);
}

bool CMasqueScriptHost::IsQuotaReached() {
  const CQuota* quota = m_interview.GetQuota();
  if (!quota || !quota->IsActive()) return false;
  CQuotaCategory category;
  m_interview.GetQuotaCategory(category, true);
  // True when the quota as a whole is reached, or when FullCellOf finds a full cell for this
  // interview's category; -1 is its answer for none.
  return quota->IsReached() || quota->FullCellOf(category) != -1;
}
