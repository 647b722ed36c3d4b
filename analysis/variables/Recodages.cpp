/*
 * Implements the recodes: how each kind maps a source answer to a class, fills a derived question
 * with matching responses and turns its rule into text and back. PrepareDerived and Classify of
 * the discrete and interval kinds must agree, since the number Classify returns is the position of
 * the response PrepareDerived added. Regroupings keep a tree flattened in depth-first order, where
 * an item's level alone tells which group it falls under. FromStoredRecode creates the right kind
 * from a database row, fills it and then completes it; ToStoredRecode is the way back.
 */
#include "analysis/variables/Recodages.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/ValeurScript.h"
#include "nuvcmn/PropertyList.h"

namespace zizuzoz {

namespace {

// Neighbouring separators give empty parts, and a separator at the end gives a last empty one:
// "a|" splits into "a" and "". The callers drop such parts because they do not parse.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// The whole text must be a number, so "12x" fails. Leading spaces and one "+" are stepped over
// first because from_chars accepts neither. Rely on the value only when the result is true.
bool ReadLong(const std::string& text, long& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  auto [p, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && p == last && first != last;
}

// Takes the text by value because decimal commas are rewritten in place: "1,5" reads as 1.5. The
// final test also refuses "inf" and "nan", which from_chars would accept.
bool ReadDouble(std::string text, double& value) {
  for (char& c : text)
    if (c == ',') c = '.';
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  auto [p, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && p == last && first != last && std::isfinite(value);
}

std::unique_ptr<CModaliteAna> SpecialResponse(CEtude* study, std::int32_t code) {
  auto r = std::make_unique<CModaliteAna>(study);
  r->SetCode(code);
  if (study) {
    if (code == -1)
      study->SetDontKnowCaptions(*r);
    else
      study->SetNotAskedCaptions(*r);
  }
  // Code -2, the not-asked response, starts unticked; the don't-know response keeps its default.
  if (code == -2) r->m_ticked = false;
  return r;
}

// Called after the classes have been added, so these two responses come last and do not shift the
// positions that Classify returns.
void AddDontKnowAndNotAsked(CEtude* study, CQuestionAna& q, std::int32_t dontKnow) {
  if (dontKnow) {
    q.AddResponse(SpecialResponse(study, -1));
    q.m_allowDK = true;
  }
  q.AddResponse(SpecialResponse(study, -2));
}

// A date bound as the user reads it: 1 the date, 2 the time of day, else both.
std::string BoundAsText(double value, std::int16_t dateType) {
  const double day = std::floor(value);
  // The fraction of the day becomes whole seconds: 0.75 gives 64800, shown as 18:00:00. Rounding
  // can reach 86400 just before midnight, so the value is held at 23:59:59 instead of showing hour
  // 24.
  long seconds = std::lround((value - day) * 86400.0);
  if (seconds >= 86400) seconds = 86399;
  char time[32];
  std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  if (dateType == 1) return FormatUserDate(day);
  if (dateType == 2) return time;
  return FormatUserDate(day) + " " + time;
}

std::uint32_t BaseLanguage(const CEtude* study) {
  return study ? static_cast<std::uint32_t>(study->GetQuestionnaireLanguage()) : 0;
}

}  // namespace

std::string FormatRecodeNumber(double value, int significantDigits) {
  char buffer[64];
  // Without a digit count to_chars picks the shortest text that reads back to the same double;
  // with one, the value is rounded to that many significant digits.
  auto r = significantDigits > 0 ? std::to_chars(buffer, buffer + sizeof buffer, value,
                                                 std::chars_format::general, significantDigits)
                                 : std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

std::vector<double> ReadNumberList(const std::string& text, char separator) {
  std::vector<double> values;
  for (const std::string& piece : Split(text, separator)) {
    double v = 0;
    // Unreadable pieces are skipped, among them the empty one after the final separator, so "1@2@"
    // gives two numbers.
    if (ReadDouble(piece, v)) values.push_back(v);
  }
  return values;
}

// Group items.

CModaliteGroupe::CModaliteGroupe(CEtude* study, std::int32_t code, const std::string& caption,
                                 std::int16_t level)
    : CModaliteAna(study), m_level(level) {
  SetCode(code);
  SetCaption(caption);
}

CModaliteGroupe::CModaliteGroupe(CEtude* study, const CModalite& response) : CModaliteAna(study) {
  // Assigns just the shared data part of the response; the depth stays 0 until the caller sets it.
  static_cast<CModaliteData&>(*this) = response;
}

// The items are owned through unique_ptr, so each one is cloned. The target is emptied first and
// must therefore not be the source list itself.
void CopyGroupItems(GroupItems& target, const GroupItems& source) {
  target.clear();
  for (const auto& item : source) target.push_back(std::make_unique<CModaliteGroupe>(*item));
}

// Regroupings.

CRecodageModalite::CRecodageModalite(const CRecodageModalite& other)
    : CRecodage(other), m_cumulative(other.m_cumulative) {
  CopyGroupItems(m_items, other.m_items);
}

bool CRecodageModalite::AppliesTo(const CQuestionAna& question) const {
  return question.IsClosed();
}

// The largest number of items that share one source code, which bounds how many groups a single
// answer can fall into. Codes 3, 5, 3, 3 give 3. Items with code 0 stand for no source response
// and are not counted; the result is at least 1.
std::int32_t CRecodageModalite::GetAnswerFactor(const CQuestionAna&) const {
  std::int32_t most = 1;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    std::int32_t code = m_items[i]->GetCode();
    if (code == 0) continue;
    std::int32_t n = 1;
    for (std::size_t j = i + 1; j < m_items.size(); ++j)
      if (m_items[j]->GetCode() == code) ++n;
    most = std::max(most, n);
  }
  return most;
}

void CRecodageModalite::CompleteAfterLoad() {
  for (auto& item : m_items) {
    // The styles are not part of the rule text, so they are set again from the depth: top-level
    // items bold, the rest plain.
    item->m_bold = item->m_level == 0;
    item->m_italic = item->m_underline = item->m_shaded = false;
  }
}

// Only the items of depth 0 become responses, with new codes 1, 2, 3 in list order, so the
// position of a response equals the index GetGroupIndexes gives at depth 0.
void CRecodageModalite::PrepareDerived(CQuestionAna& derived, std::int32_t) const {
  derived.DetruireModalites();
  std::int32_t code = 1;
  for (const auto& item : m_items) {
    if (item->m_level != 0) continue;
    // The cast copies the item as a plain response, leaving its tree depth behind.
    auto r = std::make_unique<CModaliteAna>(*static_cast<const CModaliteAna*>(item.get()));
    r->SetCode(code++);
    r->m_bold = false;
    derived.AddResponse(std::move(r));
  }
  derived.m_allowDK = false;
  derived.m_typeQuestion = 1;
}

// Writes "code;level;caption|" for each item. An item with code 7, level 1 and caption Nord gives
// "7;1;Nord|", or "3;1;Nord|" by position when 7 is the question's third response. Positions count
// from 1 because 0 marks an item without a matching response.
std::string CRecodageModalite::Write(const CQuestionAna* byPosition) const {
  std::string text;
  for (const auto& item : m_items) {
    long code = item->GetCode();
    if (byPosition) {
      int index = byPosition->FindResponseByCode(item->GetCode());
      code = index >= 0 ? index + 1 : 0;
    }
    std::string caption;
    // A single caption is written bare, without its language; Read puts it back under the study's
    // current language. Otherwise the captions go into a property list keyed by language number.
    if (item->m_shortCaptions.size() == 1) {
      caption = item->m_shortCaptions.begin()->second;
    } else {
      CPropertyList list;
      for (const auto& [language, value] : item->m_shortCaptions)
        list.SetProperty(std::to_string(language), value);
      caption = list.GetString();
    }
    text += std::to_string(code) + ";" + std::to_string(item->m_level) + ";" + caption + "|";
  }
  return text;
}

// Replaces the items with those of the text. Parts without a readable code and level are skipped,
// which also disposes of the empty part after the last "|".
void CRecodageModalite::Read(const CQuestionAna* byPosition, const std::string& text) {
  m_items.clear();
  for (const std::string& part : Split(text, '|')) {
    std::vector<std::string> fields = Split(part, ';');
    long code = 0, depth = 0;
    if (fields.size() < 2 || !ReadLong(fields[0], code) || !ReadLong(fields[1], depth)) continue;
    // The depth is stored in 16 bits, so larger or negative values are refused before the cast.
    if (depth < 0 || depth > 0x7FFF) continue;
    std::size_t first = 2;
    while (first < fields.size() && fields[first].empty()) ++first;
    std::string caption;
    // The caption may itself hold ";", so the remaining fields are joined again with it.
    for (std::size_t i = first; i < fields.size(); ++i)
      caption += (i > first ? ";" : "") + fields[i];
    if (byPosition) {
      // A 1-based position turns back into the code of the response there; one outside the
      // question gives 0, the code of an item without source response.
      code = code >= 1 && code <= byPosition->GetNbreModalite()
                 ? byPosition->GetResponseCode(static_cast<std::int16_t>(code - 1))
                 : 0;
    }
    auto item = std::make_unique<CModaliteGroupe>(m_etude, static_cast<std::int32_t>(code),
                                                  std::string(), static_cast<std::int16_t>(depth));
    // Starts from an empty map so that the item holds just the captions read here; a leftover
    // entry would make Write choose the list form.
    item->m_shortCaptions = CCaptionMap();
    // Several "language=caption" pairs are a caption per language; anything
    // else (a caption holding ";" among them) is one caption.
    CPropertyList list(caption);
    // One pair is not enough, since a plain caption such as "a=b" looks the same; with several,
    // each name must also be a positive language number.
    bool perLanguage = list.GetItems().size() > 1;
    for (const auto& [name, value] : list.GetItems()) {
      long language = 0;
      if (!ReadLong(name, language) || language <= 0) perLanguage = false;
    }
    if (!perLanguage) {
      item->SetLocalisedShortCaption(
          m_etude ? static_cast<std::uint32_t>(m_etude->GetCurrentLanguage()) : 0, caption);
    } else {
      for (const auto& [name, value] : list.GetItems()) {
        long language = 0;
        // The result needs no test here, as the loop above has already accepted these names.
        ReadLong(name, language);
        item->SetLocalisedShortCaption(static_cast<std::uint32_t>(language), value);
      }
    }
    m_items.push_back(std::move(item));
  }
}

std::string CRecodageModalite::GetText() const { return Write(nullptr); }
void CRecodageModalite::SetText(const std::string& text) { Read(nullptr, text); }
std::string CRecodageModalite::GetTextByPosition(const CQuestionAna& question) const {
  return Write(&question);
}
// The question must list its responses in the same order as when the text was written, as
// positions are all that ties the items to them.
void CRecodageModalite::SetTextByPosition(const CQuestionAna& question, const std::string& text) {
  Read(&question, text);
}

void CRecodageModalite::GetGroupIndexes(std::int32_t code, std::int16_t depth,
                                        std::vector<std::int16_t>& out) const {
  if (code == -5) return;
  // Walks the flattened tree and counts the items at the wanted depth; a shallower item closes the
  // current group. With levels 0, 1, 1, 0, 1 and codes 0, 3, 5, 0, 3, code 3 at depth 0 gives the
  // indexes 0 and 1.
  int counted = -1;
  bool open = false;
  for (const auto& item : m_items) {
    if (item->m_level == depth) {
      ++counted;
      open = true;
    } else if (item->m_level < depth) {
      open = false;
    }
    if (item->GetCode() == code && open && item->m_level >= depth)
      out.push_back(static_cast<std::int16_t>(counted));
  }
}

int CRecodageModalite::GetDepthCount() const {
  int most = 0;
  for (const auto& item : m_items) most = std::max<int>(most, item->m_level);
  // Levels start at 0, so the deepest one plus 1 is the number of depths; an empty list still
  // gives 1.
  return most + 1;
}

int CRecodageModalite::CountItemsAtDepth(int depth) const {
  int n = 0;
  for (const auto& item : m_items) n += item->m_level == depth;
  return n;
}

// Counts n from 0 among the items of that depth and returns an index into the full list. The
// result is also 0 when there is no such item, so compare n with CountItemsAtDepth first.
int CRecodageModalite::GetItemAtDepth(int n, int depth) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i]->m_level == depth && n-- == 0) return static_cast<int>(i);
  return 0;
}

// The number of descendants, not counting the item itself: they follow it directly and end at the
// first item that is no deeper. With levels 0, 1, 2, 1, 0 the first item has 3.
int CRecodageModalite::GetSubtreeSize(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return 0;
  int n = 0;
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_items.size(); ++i, ++n)
    if (m_items[i]->m_level <= m_items[static_cast<std::size_t>(index)]->m_level) break;
  return n;
}

// Level recodes.

bool CRecodageLevel::AtSourceLevel(const CQuestionAna& question) const {
  // Without a study just level 0 can be matched; with one, a level code it does not know counts as
  // level 0.
  if (!m_etude) return m_sourceLevel == 0;
  int index = 0;
  if (!FindLevelByCode(question.m_levelCode, index, *m_etude)) index = 0;
  return index == m_sourceLevel;
}

void CRecodageLevel::MoveToTarget(CQuestionAna& derived, std::int16_t type) const {
  derived.m_typeQuestion = type;
  derived.m_allowDK = true;
  // A target outside the study's levels leaves the derived question at the level it had. Level 0
  // is written as code 0, not as the code of its level entry.
  if (m_etude && m_targetLevel >= 0 && m_targetLevel < m_etude->GetNiveauCount())
    derived.m_levelCode =
        m_targetLevel == 0 ? 0 : m_etude->GetNiveau(m_targetLevel).GetCodeQuestion();
}

std::int32_t CRecodageLevelModalite::GetAnswerFactor(const CQuestionAna& source) const {
  // For methods 0 and 1 the factor is the source's number of responses, raised to 1 for a question
  // without any.
  return m_method == 0 || m_method == 1 ? std::max(1, source.GetNbreModalite()) : 1;
}
bool CRecodageLevelModalite::AppliesTo(const CQuestionAna& q) const {
  return q.IsClosed() && AtSourceLevel(q);
}
bool CRecodageLevelNumerique::AppliesTo(const CQuestionAna& q) const {
  return q.EstNumerique() && AtSourceLevel(q);
}
bool CRecodageLevelOpen::AppliesTo(const CQuestionAna& q) const {
  return q.EstOuverte() && AtSourceLevel(q);
}

// Discrete values.

bool CRecodageDiscrete::AppliesTo(const CQuestionAna& q) const { return q.EstNumeriqueLibre(); }
bool CRecodageIntervalle::AppliesTo(const CQuestionAna& q) const {
  return q.EstNumeriqueLibre() || q.EstDate();
}

void CRecodageDiscrete::PrepareDerived(CQuestionAna& derived, std::int32_t sourceDontKnow) const {
  derived.DetruireModalites();
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    auto r = std::make_unique<CModaliteAna>(m_etude);
    // Codes follow the order of the values from 1, so the index from Classify plus 1 is the
    // response's code.
    r->SetCode(static_cast<std::int32_t>(i) + 1);
    r->SetValue(m_values[i]);
    r->SetLocalisedShortCaption(BaseLanguage(m_etude),
                                FormatRecodeNumber(m_values[i], 9) + " " + m_unit);
    derived.AddResponse(std::move(r));
  }
  AddDontKnowAndNotAsked(m_etude, derived, sourceDontKnow);
  derived.m_typeQuestion = 6;
}

// Exact mode accepts a difference below 1e-9, which absorbs rounding in the stored decimals.
// Nearest mode relies on ascending values and stops at the first one whose successor is not
// closer: among 10, 20, 30, the number 24 gives index 1, and a tie such as 15 goes to the lower
// value.
int CRecodageDiscrete::Classify(double x) const {
  if (!m_nearest) {
    for (std::size_t i = 0; i < m_values.size(); ++i)
      if (std::fabs(m_values[i] - x) < 1e-9) return static_cast<int>(i);
    return -5;
  }
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    // The last value has no successor, so a huge number stands in and ordinary inputs beyond the
    // list end on it.
    double next = i + 1 < m_values.size() ? m_values[i + 1] : 1e307;
    if (std::fabs(next - x) >= std::fabs(m_values[i] - x)) return static_cast<int>(i);
  }
  return -5;
}

std::string CRecodageDiscrete::GetText() const {
  std::string text;
  for (double v : m_values) text += FormatRecodeNumber(v, 15) + "@";
  return text;
}

void CRecodageDiscrete::SetText(const std::string& text) { m_values = ReadNumberList(text, '@'); }

// Intervals.

int CRecodageIntervalle::GetClassCount() const {
  if (m_bounds.empty()) return 0;
  // Bounds enclose one class fewer than their number, plus the open classes at either end: 3
  // bounds with both give 4.
  return static_cast<int>(m_bounds.size()) - 1 + (m_lower ? 1 : 0) + (m_upper ? 1 : 0);
}

int CRecodageIntervalle::Classify(double x) const {
  // A recode without bounds (an empty or damaged text) has no class.
  if (m_bounds.empty()) return -5;
  // Date type 1 compares whole days and 2 the time of day alone, so the part that does not matter
  // cannot move the value to another class.
  if (m_dateType == 1)
    x = std::trunc(x);
  else if (m_dateType == 2)
    x = x - std::trunc(x);
  // Side 0 puts a value equal to a bound in the class above, any other side in the class below.
  // With bounds 10, 20, 30 and a lower class, 20 falls in class 2 for side 0 and in class 1
  // otherwise.
  auto below = [this, x](double b) { return m_side == 0 ? x < b : x <= b; };
  if (below(m_bounds[0])) return m_lower ? 0 : -5;
  int p = m_lower ? 1 : 0;
  for (std::size_t i = 1; i < m_bounds.size(); ++i) {
    if (below(m_bounds[i])) return p;
    ++p;
  }
  return m_upper ? p : -5;
}

// Adds the lower open class, the intervals and the upper open class in the order Classify numbers
// them. Without a study the responses get codes and values but no captions.
void CRecodageIntervalle::PrepareDerived(CQuestionAna& derived, std::int32_t sourceDontKnow) const {
  derived.DetruireModalites();
  std::int32_t code = 1;
  auto add = [&](double value) {
    auto r = std::make_unique<CModaliteAna>(m_etude);
    r->SetCode(code++);
    r->SetValue(value);
    return r;
  };
  const std::size_t n = m_bounds.size();
  const bool dates = m_dateType != -1;
  auto asText = [this](double v) { return BoundAsText(v, m_dateType); };
  if (n > 0 && m_lower) {
    auto r = add(m_bounds[0]);
    if (m_etude) {
      // The wording follows the side used by Classify: a bound that belongs to this class needs
      // the "or before" or "or less" form.
      if (dates)
        m_side ? m_etude->SetOrBeforeCaptions(*r, asText(m_bounds[0]))
               : m_etude->SetBeforeCaptions(*r, asText(m_bounds[0]));
      else
        m_side ? m_etude->SetOrLessCaptions(*r, m_bounds[0], m_unit)
               : m_etude->SetLessThanCaptions(*r, m_bounds[0], m_unit);
    }
    derived.AddResponse(std::move(r));
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // An interval is represented by its midpoint, an open class by its one bound.
    auto r = add((m_bounds[i] + m_bounds[i + 1]) / 2);
    if (m_etude) {
      if (dates) {
        m_etude->SetFromToTimeCaptions(*r, asText(m_bounds[i]), asText(m_bounds[i + 1]));
      } else {
        double low = m_bounds[i], high = m_bounds[i + 1];
        // Whole numbers are captioned by the values really included: the interval from 10 to 20
        // reads 11 to 20 when the upper bound belongs to it, else 10 to 19.
        if (m_integer && m_side) low += 1;
        if (m_integer && !m_side) high -= 1;
        m_etude->SetFromToCaptions(*r, low, high, m_unit);
      }
    }
    derived.AddResponse(std::move(r));
  }
  if (n > 0 && m_upper) {
    auto r = add(m_bounds[n - 1]);
    if (m_etude) {
      // The sides are mirrored here: when the bound belongs to the class below, this one starts
      // strictly after it.
      if (dates)
        m_side ? m_etude->SetAfterCaptions(*r, asText(m_bounds[n - 1]))
               : m_etude->SetOrAfterCaptions(*r, asText(m_bounds[n - 1]));
      else
        m_side ? m_etude->SetMoreThanCaptions(*r, m_bounds[n - 1], m_unit)
               : m_etude->SetOrMoreCaptions(*r, m_bounds[n - 1], m_unit);
    }
    derived.AddResponse(std::move(r));
  }
  AddDontKnowAndNotAsked(m_etude, derived, sourceDontKnow);
  derived.m_typeQuestion = dates ? 1 : 7;
}

std::string CRecodageIntervalle::GetText() const {
  // The shortest form that reads back exactly: six digits would move a bound
  // such as 1234567 and with it the classes.
  std::string text;
  for (double b : m_bounds) text += FormatRecodeNumber(b, 0) + "@";
  return text;
}

void CRecodageIntervalle::SetText(const std::string& text) { m_bounds = ReadNumberList(text, '@'); }

namespace {
std::int32_t LevelCode(const CEtude* study, std::int32_t index) {
  if (!study || index < 0 || index >= study->GetNiveauCount()) return 0;
  return study->GetNiveau(index).GetCodeQuestion();
}
// The way back from a stored level code to an index; a missing study or unknown code gives level
// 0.
std::int32_t LevelIndex(const CEtude* study, std::int32_t code) {
  int index = 0;
  return study && FindLevelByCode(code, index, *study) ? index : 0;
}
}  // namespace

// Reads through the virtual getters, so one row layout serves each kind. Levels are stored by
// code, not by their index in the study.
CStoredRecode ToStoredRecode(const CRecodage& r) {
  CStoredRecode row;
  row.code = r.m_id;
  row.questionCode = r.m_questionCode;
  row.sourceRegrouping = r.m_sourceId;
  row.type = r.GetKind();
  row.subType = r.GetSubType();
  row.label = r.m_label;
  row.text = r.GetText();
  row.cumulative = r.IsCumulative();
  row.sourceLevelCode = LevelCode(r.m_etude, r.GetSourceLevel());
  row.targetLevelCode = LevelCode(r.m_etude, r.GetTargetLevel());
  row.unit = r.GetUnit();
  row.lower = r.HasLowerClass();
  row.upper = r.HasUpperClass();
  row.integer = r.IsInteger();
  row.dateType = r.GetDateType();
  return row;
}

std::unique_ptr<CRecodage> FromStoredRecode(const CStoredRecode& row, CEtude* study) {
  std::unique_ptr<CRecodage> r = CreateRecodage(row.type, study);
  if (!r) return nullptr;
  r->m_id = row.code;
  r->m_questionCode = row.questionCode;
  r->m_sourceId = row.sourceRegrouping;
  r->m_label = row.label;
  r->SetSubType(row.subType);
  r->SetCumulative(row.cumulative);
  r->SetText(row.text);
  r->SetUnit(row.unit);
  r->SetLowerClass(row.lower);
  r->SetUpperClass(row.upper);
  r->SetInteger(row.integer);
  r->SetDateType(row.dateType);
  r->SetSourceLevel(LevelIndex(study, row.sourceLevelCode));
  r->SetTargetLevel(LevelIndex(study, row.targetLevelCode));
  // Must come after SetText, because a regrouping derives its styles from the items that the text
  // creates.
  r->CompleteAfterLoad();
  return r;
}

std::unique_ptr<CRecodage> CreateRecodage(std::int16_t kind, CEtude* study) {
  switch (kind) {
    case CRecodage::kModalite:
      return std::make_unique<CRecodageModalite>(study);
    case CRecodage::kLevelModalite:
      return std::make_unique<CRecodageLevelModalite>(study);
    case CRecodage::kIntervalle:
      return std::make_unique<CRecodageIntervalle>(study);
    case CRecodage::kDiscrete:
      return std::make_unique<CRecodageDiscrete>(study);
    case CRecodage::kLevelNumerique:
      return std::make_unique<CRecodageLevelNumerique>(study);
    case CRecodage::kLevelOpen:
      return std::make_unique<CRecodageLevelOpen>(study);
    default:
      return nullptr;
  }
}

}  // namespace zizuzoz
