/*
 * Turns what a clerk types on the fast-entry form into checked answers, and stored answers back
 * into text. BuildEntryCodes makes the code table, CollectClosedCodes reads the boxes against it,
 * and ConvertStoredAnswer and AnswerText go the other way with the same table, so a listed code is
 * the one that can be typed. Dates and times go through a parse and format pair that shares the
 * locale's format string. The remaining rules read the engine's slots to decide automatic advance,
 * jumps and the version question. The functions keep no state between calls: results come back by
 * value or through reference parameters.
 */
#include "authoring/fastentry/FastEntryRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include <langinfo.h>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace duvodi {

namespace {

// Reads the number at the start of a code after any spaces: "12A" gives 12, while "A1", an empty
// text or a number too large for a long gives 0.
long LeadingNumber(const std::string& text) {
  long v = 0;
  const char* begin = text.data();
  while (begin < text.data() + text.size() && *begin == ' ') ++begin;
  auto [p, ec] = std::from_chars(begin, text.data() + text.size(), v);
  (void)p;
  return ec == std::errc() ? v : 0;
}

// Appends a response that has no CModalite behind it, with a code that continues the numbering:
// after "01" to "12" it gets "13". If the list is empty or its first code is empty, the code stays
// empty and BuildEntryCodes numbers the whole list instead.
void AddPseudo(SEntryCodes& codes, std::int32_t id, const std::string& caption, const char* letters) {
  SEntryResponse r;
  r.id = id;
  r.caption = caption;
  if (!codes.responses.empty() && !codes.responses.front().code.empty()) {
    const int w = static_cast<int>(codes.responses.front().code.size());
    long largest = 0;
    for (const SEntryResponse& e : codes.responses) largest = std::max(largest, LeadingNumber(e.code));
    const long next = std::max(1L, largest + 1);
    r.code = ZeroPadded(next, w);
    // After codes "1" to "9" the next number is "10", too wide for one character, so the first
    // letters of `letters` are used: "O" from "OTH". Widths above three keep the longer number,
    // and BuildEntryCodes then renumbers everything because the lengths differ.
    if (static_cast<int>(r.code.size()) > w && w <= 3) r.code = std::string(letters, static_cast<std::size_t>(w));
  }
  codes.responses.push_back(std::move(r));
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Digit groups split at any of `separators`; false on any other character
// or an empty group.
bool SplitNumbers(const std::string& text, const char* separators,
                  std::vector<std::string>& parts) {
  // Starting with one empty group makes an empty text fail the final test, just as "1//2" or a
  // trailing separator does.
  parts.assign(1, {});
  for (const char c : text) {
    if (std::strchr(separators, c))
      parts.emplace_back();
    else if (c >= '0' && c <= '9')
      parts.back() += c;
    else
      return false;
  }
  return std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); });
}

// Gives 0 when the digits overflow an int; the callers here limit the group length before they
// convert.
int Number(const std::string& digits) {
  int v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  return v;
}

// 'd', 'm', 'y' in the order the locale's date format writes them.
std::string DateOrder(const std::string& format) {
  std::string order;
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    // Stepping onto the character after '%' also consumes the second half of "%%", so a literal
    // percent sign is not taken for the start of a field.
    char c = format[++i];
    // E and O only modify the conversion that follows, so "%Ey" and "%Od" count as year and day.
    if (c == 'E' || c == 'O') {
      if (i + 1 >= format.size()) break;
      c = format[++i];
    }
    const char part = c == 'd' || c == 'e'               ? 'd'
                      : c == 'm' || c == 'b' || c == 'B' ? 'm'
                      : c == 'y' || c == 'Y'             ? 'y'
                                                         : 0;
    if (part && order.find(part) == std::string::npos) order += part;
  }
  // A format that doesn't yield all three parts falls back to day first; callers index three
  // characters, so the result must have that length.
  return order.size() == 3 ? order : "dmy";
}

}  // namespace

bool ParseTypedDate(const std::string& text, const std::string& localeFormat, double& oleDate) {
  std::vector<std::string> parts;
  if (!SplitNumbers(Trimmed(text), "/-.", parts) || parts.size() != 3) return false;
  // Four digits in the first group override the locale: "2025-04-03" is 3 April anywhere, while
  // "03/04/25" is 4 March under "%m/%d/%y" and 3 April under "%d/%m/%y".
  const std::string order = parts[0].size() == 4 ? "ymd" : DateOrder(localeFormat);
  int y = 0, m = 0, d = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& p = parts[i];
    if (order[i] == 'y') {
      if (p.size() != 2 && p.size() != 4) return false;
      y = Number(p);
      if (p.size() == 2) y += y < 30 ? 2000 : 1900;
    } else {
      if (p.size() > 2) return false;
      (order[i] == 'm' ? m : d) = Number(p);
    }
  }
  if (y < 100 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  // The range test above lets 31 through for every month. Converting to a day number and back
  // exposes an impossible date, because the result then differs from what was typed.
  const long days = nuvdate::DaysFromCivil(y, m, d);
  int cy = 0, cm = 0, cd = 0;
  nuvdate::CivilFromDays(days, cy, cm, cd);
  if (cy != y || cm != m || cd != d) return false;  // 31 April, 29 February of a common year
  oleDate = static_cast<double>(days);
  return true;
}

std::string LocaleDateFormat() {
  const char* format = nl_langinfo(D_FMT);
  return format && *format ? std::string(format) : std::string("%d/%m/%Y");
}

std::string FormatTypedDate(double oleDate, const std::string& localeFormat) {
  int y = 0, m = 0, d = 0;
  // The floor drops the time of day and also works below zero: -0.25 belongs to day -1, where
  // truncation would give day 0.
  nuvdate::CivilFromDays(static_cast<long>(std::floor(oleDate)), y, m, d);
  // Four-digit years, so a date outside the two-digit window reads back the same.
  std::string format = localeFormat;
  for (std::size_t at = format.find("%y"); at != std::string::npos; at = format.find("%y", at + 2)) format[at + 1] = 'Y';
  std::tm when{};
  when.tm_year = y - 1900;
  when.tm_mon = m - 1;
  when.tm_mday = d;
  when.tm_isdst = -1;
  char text[128];
  // strftime returns 0 when the result doesn't fit the buffer, whose contents are then
  // unspecified, so an empty string is returned instead.
  const std::size_t n = std::strftime(text, sizeof text, format.c_str(), &when);
  return n ? std::string(text, n) : std::string();
}

bool ParseTypedTime(const std::string& text, double& dayFraction) {
  std::vector<std::string> parts;
  if (!SplitNumbers(Trimmed(text), ":", parts) || parts.size() < 2 || parts.size() > 3)
    return false;
  // Only the hour may have a single digit: "9:05" passes, "9:5" does not.
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].size() > 2 || (i > 0 && parts[i].size() != 2)) return false;
  const int h = Number(parts[0]), mi = Number(parts[1]),
            s = parts.size() == 3 ? Number(parts[2]) : 0;
  if (h > 23 || mi > 59 || s > 59) return false;
  // 18:00 is 64800 seconds of 86400, so 0.75. Like ParseTypedDate, this writes its output only on
  // success.
  dayFraction = (h * 3600 + mi * 60 + s) / 86400.0;
  return true;
}

std::string ZeroPadded(long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // The minus sign counts towards the width: -5 at width 3 becomes "-05". A value that is already
  // wider is never cut, so 100 at width 2 stays "100", which AddPseudo relies on to notice that
  // its number has outgrown the width.
  const int pad = width - static_cast<int>(digits.size()) - (value < 0 ? 1 : 0);
  return (value < 0 ? "-" : "") + std::string(pad > 0 ? static_cast<std::size_t>(pad) : 0, '0') + digits;
}

int SEntryCodes::FindCode(const std::string& text) const {
  std::string padded = text;
  // With width 2, a typed "7" is looked up as "07". Text longer than the width is compared as it
  // stands.
  if (static_cast<int>(padded.size()) < width) padded.insert(0, static_cast<std::size_t>(width) - padded.size(), '0');
  for (int i = static_cast<int>(responses.size()) - 1; i >= 0; --i)
    if (responses[static_cast<std::size_t>(i)].code == padded) return i;
  return -1;
}

std::string SEntryCodes::CodeText(int position) const {
  if (position < 0 || position >= static_cast<int>(responses.size())) return {};
  return responses[static_cast<std::size_t>(position)].code;
}

// Returns the first match, unlike FindCode, and -1 when the id is not in the list.
int SEntryCodes::IndexOfId(std::int32_t id) const {
  for (std::size_t i = 0; i < responses.size(); ++i)
    if (responses[i].id == id) return static_cast<int>(i);
  return -1;
}

SEntryCodes BuildEntryCodes(const CQuestion& question, std::uint32_t language, const std::string& otherCaption,
                            const std::string& noAnswerCaption) {
  SEntryCodes codes;
  // A linked question offers what the engine offers there: its own
  // responses, then those its link brings (the engine's link rule then
  // says which of them are open at the slot).
  std::vector<CModalite*> items;
  question.DonnerModalites(items, question.m_linkType != 0);
  for (const CModalite* m : items) {
    SEntryResponse r;
    r.id = m->GetCode();
    r.caption = m->GetShortCaption(language);
    r.code = m->GetEntryCode();
    r.exclusive = m->IsExclusive();
    codes.responses.push_back(std::move(r));
  }
  // The ids, captions and codes have all been copied into `codes` by now; nothing below may use
  // the items.
  CObjet::DeleteArray(items);
  // Other goes in before no answer, so their numbers follow in that order: after "12" they become
  // "13" and "14". Both must be present before the length check below, since their codes take part
  // in it.
  if (question.m_semiOpen) AddPseudo(codes, -3, otherCaption, "OTH");
  if (question.m_allowDK) AddPseudo(codes, -1, noAnswerCaption, "NRP");
  // The questionnaire's own codes are kept only if every one is filled in and all have the same
  // length, which FindCode's padding to a single width depends on. One misfit replaces them all
  // with list positions.
  bool same = !codes.responses.empty();
  for (const SEntryResponse& r : codes.responses)
    if (r.code.empty() || r.code.size() != codes.responses.front().code.size()) same = false;
  if (same) {
    codes.width = static_cast<int>(codes.responses.front().code.size());
  } else {
    const std::size_t n = codes.responses.size();
    // The number of digits in the count: 9 responses give width 1, 10 give width 2 and codes "01"
    // to "10". Zero is handled apart because its logarithm is not finite.
    codes.width = n == 0 ? 0 : static_cast<int>(std::floor(std::log10(static_cast<double>(n)))) + 1;
    for (std::size_t i = 0; i < n; ++i) codes.responses[i].code = ZeroPadded(static_cast<long>(i + 1), codes.width);
  }
  return codes;
}

SCollectResult CollectClosedCodes(const SEntryCodes& codes, const std::vector<std::uint8_t>& excluded,
                                  const std::vector<std::string>& boxes, std::vector<std::int32_t>& slots,
                                  std::vector<std::int32_t>& out) {
  out.clear();
  // Slots that already exist keep their value, which is how an earlier semi-open answer survives;
  // only added ones start at -2.
  slots.resize(boxes.size(), -2);
  std::string exclusiveCaption;
  bool exclusiveSeen = false;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const std::string text = Trim(boxes[i]);
    if (text.empty()) continue;
    const int position = codes.FindCode(text);
    // `excluded` may be shorter than the list; positions beyond its end count as open.
    const bool isExcluded = position >= 0 && static_cast<std::size_t>(position) < excluded.size() && excluded[static_cast<std::size_t>(position)];
    if (position < 0 || isExcluded) return {SCollectResult::kInvalid, static_cast<int>(i), {}};
    const SEntryResponse& r = codes.responses[static_cast<std::size_t>(position)];
    // The code for other always finds id -3, but a slot already holding, say, -5 stands for a
    // particular semi-open answer and must not be overwritten by the general id.
    if (!(r.id == -3 && slots[i] <= -3)) slots[i] = r.id;
    // Compares slot values rather than codes, so two boxes with the code for other are accepted
    // when they hold -4 and -5, and refused when both hold -3.
    if (std::find(out.begin(), out.end(), slots[i]) != out.end())
      return {SCollectResult::kRepeated, static_cast<int>(i), {}};
    const bool earlier = !out.empty();
    out.push_back(slots[i]);
    // An exclusive response conflicts with answers on either side of it. If "05" is exclusive,
    // both "05","01" and "01","05" report box 1 with the caption of "05". `out` is left partly
    // filled on a refusal, so callers should use it only with kOk.
    if (exclusiveSeen) return {SCollectResult::kExclusive, static_cast<int>(i), exclusiveCaption};
    if (r.exclusive && r.id > 0) {
      exclusiveSeen = true;
      exclusiveCaption = r.caption;
      if (earlier) return {SCollectResult::kExclusive, static_cast<int>(i), exclusiveCaption};
    }
  }
  return {};
}

// Fills two parallel lists. With other at position 6, the values 4 and -5 give the position of id
// 4 then 6, and the slot values 4 and -5, so the particular semi-open answer is not lost. Values
// that match nothing are dropped from both lists.
void ConvertStoredAnswer(const SEntryCodes& codes, const std::vector<std::int32_t>& values, std::vector<int>& positions,
                         std::vector<std::int32_t>& slotValues) {
  positions.clear();
  slotValues.clear();
  const int other = codes.IndexOfId(-3);
  for (std::int32_t v : values) {
    const int p = v == -3 ? -1 : codes.IndexOfId(v);
    if (p >= 0) {
      positions.push_back(p);
      slotValues.push_back(v);
    } else if (v <= -3 && other >= 0) {
      positions.push_back(other);
      slotValues.push_back(v);
    }
  }
}

namespace {

// Finds the item by its code, including items brought by a link, and copies the caption before the
// items are deleted. An unknown code gives an empty text.
std::string LoopItemCaption(const CQuestion& loop, std::int32_t code, std::uint32_t language) {
  std::vector<CModalite*> items;
  loop.DonnerModalites(items, true);
  std::string caption;
  for (const CModalite* m : items)
    if (m->GetCode() == code) caption = m->GetShortCaption(language);
  CObjet::DeleteArray(items);
  return caption;
}

}  // namespace

std::string AnswerText(const CMasqueSaisie& engine, int i, const std::string& otherCaption,
                       const std::string& noAnswerCaption) {
  if (i < 0 || i >= engine.GetNbreReponse() || !engine.GetQuestionnaire()) return {};
  const CReponse& r = engine.GetReponse(i);
  if (r.GetQuestionIndex() < 0 ||
      r.GetQuestionIndex() >= engine.GetQuestionnaire()->GetNbreQuestion())
    return {};
  const CQuestion& q = engine.GetQuestionnaire()->GetQuestion(r.GetQuestionIndex());
  const std::uint32_t language = engine.GetQuestionnaire()->GetCurrentLanguage();
  // An iteration's row names its item whatever the walk has reached: an
  // iteration of a counter loop reads as its number, any other as its item,
  // which may come from the question the loop is linked to.
  if (q.EstBoucle() && r.IsIteration()) {
    if (q.GetTypeQuestion() == nuv::kLoopCounter) return std::to_string(r.m_iterationCode);
    return LoopItemCaption(q, r.m_iterationCode, language);
  }
  // This test must come after the iteration case above, which names its item even for an unreached
  // row.
  if (r.GetState() == CReponse::kNotReached || r.GetState() == CReponse::kSkipped) return {};
  if (q.EstBoucle()) {
    const std::int16_t type = q.GetTypeQuestion();
    if (type == nuv::kLoopCounter) return r.GetReponse();
    if (type >= 1 && type <= 3) {
      const std::int32_t code = r.GetReponseAModalite();
      return code == -2 ? std::string() : LoopItemCaption(q, code, language);
    }
    return {};
  }
  if (q.GetNbreModalite() > 0 || q.EstFermee()) {
    const SEntryCodes codes = BuildEntryCodes(q, language, otherCaption, noAnswerCaption);
    std::string text;
    for (std::int32_t v : r.GetCodes()) {
      int p = codes.IndexOfId(v);
      // Ids below -3 are semi-open answers without an entry of their own, so they are shown with
      // the code for other.
      if (p < 0 && v < -3) p = codes.IndexOfId(-3);
      if (p < 0) continue;
      if (!text.empty()) text += "; ";
      text += codes.responses[static_cast<std::size_t>(p)].code;
    }
    return text;
  }
  if (q.EstDate()) {
    if (r.GetReponse().empty()) return {};
    double value = 0;
    // A stored text that can't be read as a date is shown as it is, so the list doesn't hide it.
    if (!CMasqueSaisie::ParseDate(r.GetReponse(), engine.GetLanguage(), value)) return r.GetReponse();
    // Listed in the order the date box reads it, the user's locale.
    const double whole = std::floor(value);
    long secs = std::lround((value - whole) * 86400.0);
    // Rounding a time just before midnight can give 86400, which would read 24:00:00 on the same
    // date; it is held at 23:59:59.
    if (secs >= 86400) secs = 86399;
    const std::string date = FormatTypedDate(value, LocaleDateFormat());
    const std::string time = ZeroPadded(secs / 3600, 2) + ":" + ZeroPadded(secs / 60 % 60, 2) + ":" + ZeroPadded(secs % 60, 2);
    return q.m_dateKind == 1 ? date : q.m_dateKind == 2 ? time : date + " " + time;
  }
  return r.GetReponse();
}

int NumericAdvanceLength(const CQuestion& question) {
  if (question.EstBoucle() && question.GetTypeQuestion() == nuv::kLoopCounter)
    return static_cast<int>(std::to_string(question.GetNbMaxReponse()).size());
  // Without both bounds there is no longest answer to wait for, so the page never advances by
  // itself.
  if (question.m_minimum == nuv::kNotSet || question.m_maximum == nuv::kNotSet) return -1;
  auto written = [&](double v) {
    char buffer[64];
    const int decimals = std::clamp<int>(question.m_length, 0, 15);
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    return ec == std::errc() ? static_cast<int>(p - buffer) : 0;
  };
  // The longer bound decides, counting sign and decimal point: with no decimals, -100 to 50 gives
  // 4 from "-100"; with two decimals, 0 to 100 gives 6 from "100.00".
  return std::max(written(question.m_maximum), written(question.m_minimum));
}

int FirstUnansweredTarget(const CMasqueSaisie& engine) {
  const int n = engine.GetNbreReponse();
  const int current = engine.m_currentPosition;
  if (n == 0) return -1;
  const CQuestionnaire* q = engine.GetQuestionnaire();
  // If no unreached question lies ahead, the search back below starts from the last slot.
  int first = n - 1;
  for (int i = std::max(0, current); i < n; ++i) {
    const CReponse& r = engine.GetReponse(i);
    if (r.GetState() == CReponse::kNotReached && r.GetQuestionIndex() >= 0 && q &&
        r.GetQuestionIndex() < q->GetNbreQuestion() && !q->GetQuestion(r.GetQuestionIndex()).EstChapitre()) {
      first = i;
      break;
    }
  }
  // Goes back from the unreached question to the nearest slot with real content. With the current
  // slot at 2, answers in 2 to 4 and 5 unreached, the result is 4; if only slot 2 has an answer,
  // it is -1.
  for (int i = first; i >= std::max(0, current); --i) {
    const CReponse& r = engine.GetReponse(i);
    // A closed answer holds codes where the others hold a text.
    if ((r.GetState() == CReponse::kAnswered || r.GetState() == CReponse::kStored) &&
        (!r.GetReponse().empty() || !r.GetCodes().empty()))
      return i > current ? i : -1;
  }
  return -1;
}

bool GotoAccepts(const CMasqueSaisie& engine, int position, bool freeJump) {
  // The range must be checked here, even for a free jump, because GotoBlockingSlot also returns -1
  // for a position outside the list.
  if (position < 0 || position >= engine.GetNbreReponse()) return false;
  return GotoBlockingSlot(engine, position, freeJump) < 0;
}

int GotoBlockingSlot(const CMasqueSaisie& engine, int position, bool freeJump) {
  if (freeJump || position < 0 || position >= engine.GetNbreReponse()) return -1;
  const std::int16_t state = engine.GetReponse(position).GetState();
  if (state == CReponse::kAnswered || state == CReponse::kStored) return -1;
  const int current = engine.m_currentPosition;
  const CQuestionnaire* q = engine.GetQuestionnaire();
  int blocking = -1;
  // Walks back and overwrites `blocking`, so the last one written is the earliest. From current
  // slot 3 to position 8 with 3 and 5 unreached, it notes 5, then 3. The current slot is itself
  // tested before the loop stops; for a target at or before it, the walk runs down to slot 0.
  for (int i = position - 1; i >= 0; --i) {
    const CReponse& r = engine.GetReponse(i);
    // The walk passes chapters, loops and iterations without asking them:
    // their slots stay unreached and hold back no jump.
    const bool asked = !r.IsIteration() && q && r.GetQuestionIndex() >= 0 &&
                       r.GetQuestionIndex() < q->GetNbreQuestion() && q->GetQuestion(r.GetQuestionIndex()).EstQuestion();
    // The earliest one is named: the clerk answers from there on.
    if (asked && r.GetState() == CReponse::kNotReached) blocking = i;
    if (i == current) break;
  }
  return blocking;
}

bool AsksInterviewVersion(const CQuestionnaire& q) {
  if (q.GetVersionCount() == 0) return false;
  for (int i = 0; i < q.GetNbreFiltre(); ++i) {
    const CFiltre& f = q.GetFiltre(i);
    // A deleted filter no longer sets the version, so it doesn't suppress the question.
    if (!f.IsDeleted() && f.GetTypeFiltre() == CFiltre::kScenarioCourant) return false;
  }
  return true;
}

}  // namespace duvodi
