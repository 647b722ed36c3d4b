/*
 * Builds, copies, edits, formats, archives and compares one questionnaire element together with
 * the responses and semi-open answers it owns. Plain settings live in the CQuestionData base and
 * copy and compare as a block, while the identifier and shortcut change through setters that tell
 * the owning questionnaire. Children hold a pointer back to their question, so copying, assigning
 * and loading end by re-attaching them. Response queries work on the question's own list and can
 * go on along the chain of linked source questions, which is looked up through the questionnaire.
 * A detached question still works, but it finds no linked sources and uses language 0 as its
 * working language.
 */
#include "nuvcmn/Question.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Captions.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"

NUV_IMPLEMENT_SERIAL(CQuestion, CObjet, "CQuestion", 1)

using namespace nuv::detail;

CQuestion::CQuestion(std::int16_t typeElement, std::int16_t typeQuestion, std::string_view shortcut)
    : m_shortcut(shortcut) {
  // These two are members of the CQuestionData base, so they cannot appear in this constructor's
  // initialiser list and are assigned here instead.
  m_typeElement = typeElement;
  m_typeQuestion = typeQuestion;
}

// The owner pointer is copied, but nothing here enters the copy in the questionnaire. Children are
// cloned one by one because the arrays hold unique owners, and AttachChildren then points the
// clones at the new question.
CQuestion::CQuestion(const CQuestion& other)
    : CObjet(other),
      CQuestionData(other),
      m_codeQuestion(other.m_codeQuestion),
      m_shortcut(other.m_shortcut),
      m_questionnaire(other.m_questionnaire) {
  m_modalites.reserve(other.m_modalites.size());
  for (const auto& m : other.m_modalites) m_modalites.push_back(m->Clone());
  m_semiOpens.reserve(other.m_semiOpens.size());
  for (const auto& s : other.m_semiOpens) m_semiOpens.push_back(s->CloneSemiOpen());
  AttachChildren();
}

// Everything is cloned into a local copy first, so an exception while cloning leaves this question
// untouched. A question that already has a questionnaire keeps it, and a detached one takes over
// the owner of `other`.
CQuestion& CQuestion::operator=(const CQuestion& other) {
  if (this == &other) return *this;
  CQuestion copy(other);
  CQuestionnaire* owner = m_questionnaire ? m_questionnaire : other.m_questionnaire;
  // The old keys are saved before they are overwritten, because NotifyKeyChanged needs them once
  // the new ones are in place.
  std::string oldShortcut = m_shortcut;
  std::int32_t oldId = m_codeQuestion;
  // The cast limits the assignment to the plain data; the keys, children and owner are handled
  // separately below.
  static_cast<CQuestionData&>(*this) = copy;
  m_codeQuestion = copy.m_codeQuestion;
  m_shortcut = std::move(copy.m_shortcut);
  m_modalites = std::move(copy.m_modalites);
  m_semiOpens = std::move(copy.m_semiOpens);
  m_questionnaire = owner;  // an owned question stays in its questionnaire
  // The moved children still point at the local `copy`, which is destroyed on return, so they must
  // be attached to this question.
  AttachChildren();
  NotifyKeyChanged(oldShortcut, oldId);
  return *this;
}

CQuestion::~CQuestion() = default;

// Needed whenever children arrive without passing through the Add or Insert methods, that is after
// a copy, an assignment or a load. It expects no null entries.
void CQuestion::AttachChildren() {
  for (auto& m : m_modalites) m->SetQuestion(this);
  for (auto& s : m_semiOpens) s->SetQuestion(this);
}

// Call this after the new shortcut and identifier have been stored: the questionnaire receives the
// question with its current keys, plus the previous ones as arguments. A detached question has
// nobody to tell.
void CQuestion::NotifyKeyChanged(std::string_view oldShortcut, std::int32_t oldId) {
  if (m_questionnaire) m_questionnaire->OnQuestionKeyChanged(*this, oldShortcut, oldId);
}

void CQuestion::SetCodeQuestion(std::int32_t code) {
  std::int32_t old = m_codeQuestion;
  m_codeQuestion = code;
  NotifyKeyChanged(m_shortcut, old);
}

void CQuestion::SetShortcut(std::string_view shortcut) {
  std::string next(shortcut);  // the text may be a view of the current one
  // The old text is kept for the notification, which must run only once m_shortcut holds the new
  // one.
  std::string old = std::move(m_shortcut);
  m_shortcut = std::move(next);
  NotifyKeyChanged(old, m_codeQuestion);
}

// ---- Kinds ---------------------------------------------------------------------------

bool CQuestion::EstFermee() const {
  // The element test matters because m_typeQuestion also holds loop types, so its number alone
  // does not say that this is a question.
  return EstQuestion() && (m_typeQuestion == nuv::kTypeClosed || m_typeQuestion == nuv::kTypeClosedNumbers ||
                           m_typeQuestion == nuv::kTypeClosedDates);
}
bool CQuestion::EstAModalite() const {
  return EstFermee() || (EstBoucle() && m_typeQuestion != nuv::kLoopCounter);
}
bool CQuestion::EstNumerique() const {
  return EstQuestion() && (m_typeQuestion == nuv::kTypeNumeric || m_typeQuestion == nuv::kTypeClosedNumbers);
}
bool CQuestion::EstNumeriqueLibre() const {
  // Only the question's own responses count here; those of a linked source are not looked at.
  return EstQuestion() && m_typeQuestion == nuv::kTypeNumeric && m_modalites.empty();
}
bool CQuestion::EstOuverte() const { return EstQuestion() && m_typeQuestion == nuv::kTypeOpen; }
bool CQuestion::EstDate() const {
  return EstQuestion() && (m_typeQuestion == nuv::kTypeDate || m_typeQuestion == nuv::kTypeClosedDates);
}
bool CQuestion::EstMultiple() const { return EstFermee() && m_multiple; }
// With m_multiple false and m_maxResponses 3, a closed question gives false for EstMultiple but
// true here.
bool CQuestion::EstCommeUneMultiple() const { return EstMultiple() || (EstFermee() && m_maxResponses > 1); }

// ---- Captions ------------------------------------------------------------------------

std::uint32_t CQuestion::GetWorkingLanguage() const {
  return m_questionnaire ? m_questionnaire->GetCurrentLanguage() : 0;
}

namespace {
// Lets the caption getters ask for the fallback language without testing for a detached question
// themselves.
std::uint32_t DefaultLanguage(const CQuestionnaire* q) { return q ? q->GetDefaultLanguage() : 0; }
}  // namespace

const std::string& CQuestion::GetLongCaption() const { return GetLongCaption(GetWorkingLanguage()); }
const std::string& CQuestion::GetLongCaption(std::uint32_t language) const {
  return WithFallback(m_longCaptions, language, DefaultLanguage(m_questionnaire));
}
const std::string& CQuestion::GetShortCaption() const { return GetShortCaption(GetWorkingLanguage()); }
const std::string& CQuestion::GetShortCaption(std::uint32_t language) const {
  return WithFallback(m_shortCaptions, language, DefaultLanguage(m_questionnaire));
}
void CQuestion::SetLongCaption(std::string_view text) { SetCaption(m_longCaptions, GetWorkingLanguage(), text); }
void CQuestion::SetLongCaption(std::uint32_t language, std::string_view text) {
  SetCaption(m_longCaptions, language, text);
}
void CQuestion::SetShortCaption(std::string_view text) { SetCaption(m_shortCaptions, GetWorkingLanguage(), text); }
void CQuestion::SetShortCaption(std::uint32_t language, std::string_view text) {
  SetCaption(m_shortCaptions, language, text);
}
const std::string& CQuestion::GetLocalisedLongCaption(std::uint32_t language) const {
  // Unlike GetLongCaption, this passes no default language, so a caller can tell that a
  // translation is absent.
  return Localised(m_longCaptions, language);
}
const std::string& CQuestion::GetLocalisedShortCaption(std::uint32_t language) const {
  return Localised(m_shortCaptions, language);
}
void CQuestion::SetLocalisedLongCaption(std::uint32_t language, std::string_view text) {
  SetCaption(m_longCaptions, language, text);
}
void CQuestion::SetLocalisedShortCaption(std::uint32_t language, std::string_view text) {
  SetCaption(m_shortCaptions, language, text);
}

void CQuestion::GetAllLocalisedTexts(CDWordArray& languages, std::vector<std::string>& longCaptions,
                                     std::vector<std::string>& shortCaptions) const {
  // The set merges the languages of both maps without duplicates and in ascending order. Long
  // captions in 0 and 1033 with short ones in 1033 and 1036 give 0, 1033, 1036, and the missing
  // texts are filled with "" so that the three arrays keep the same length.
  std::set<std::uint32_t> ids;
  for (const auto& [l, t] : m_longCaptions) ids.insert(l);
  for (const auto& [l, t] : m_shortCaptions) ids.insert(l);
  languages.assign(ids.begin(), ids.end());
  longCaptions.clear();
  shortCaptions.clear();
  for (auto l : ids) {
    longCaptions.push_back(Localised(m_longCaptions, l));
    shortCaptions.push_back(Localised(m_shortCaptions, l));
  }
}

std::string CQuestion::GetRunTimeCaption(std::uint32_t language) const {
  // Each getter applies its own language fallback first, so a long caption in another language
  // wins over a short caption in the requested one.
  const std::string& l = GetLongCaption(language);
  if (!l.empty()) return l;
  const std::string& s = GetShortCaption(language);
  if (!s.empty()) return s;
  return m_shortcut;
}

void CQuestion::GetTablePerResponse(std::vector<std::int32_t>& tables, bool& tablePerPosition) const {
  tables = m_tablePerResponse;
  tablePerPosition = m_tablePerPosition;
}

void CQuestion::SetTablePerResponse(const std::vector<std::int32_t>& tables, bool tablePerPosition) {
  m_tablePerResponse = tables;
  m_tablePerPosition = tablePerPosition;
}

// ---- Responses ------------------------------------------------------------------------

CModalite* CQuestion::GetAdrModalite(int i) {
  if (i < 0 || i >= GetNbreModalite()) return nullptr;
  return m_modalites[static_cast<std::size_t>(i)].get();
}

namespace {

// The linked source question of `q`, or nullptr (no link, no questionnaire, unknown id).
const CQuestion* LinkedSource(const CQuestion& q) {
  // An identifier of 0 means no source, and the lookup needs a questionnaire, so both are tested
  // before searching.
  if (q.m_linkType == 0 || q.m_linkSource == 0 || !q.GetQuestionnaire()) return nullptr;
  const CQuestion* src = nullptr;
  // A question that names itself as its source counts as unlinked.
  if (!q.GetQuestionnaire()->FindQuestionById(q.m_linkSource, src) || src == &q) return nullptr;
  return src;
}

// Calls `f` for each source along the link chain, nearest first, and not for `q` itself. The
// `seen` set starts with `q` and ends the walk at the first repeat, so A linked to B linked back
// to A visits B once and stops instead of looping forever.
template <class F>
void ForEachLinked(const CQuestion& q, F&& f) {
  std::set<const CQuestion*> seen{&q};
  for (const CQuestion* src = LinkedSource(q); src && seen.insert(src).second; src = LinkedSource(*src)) f(*src);
}

}  // namespace

// The pointers stay owned by their questions and are valid only while those responses exist.
// Linked entries belong to the source question, so changing one changes it there too.
void CQuestion::GetAdrModalities(std::vector<CModalite*>& out, bool includeLinked) {
  out.clear();
  for (auto& m : m_modalites) out.push_back(m.get());
  if (includeLinked)
    ForEachLinked(*this, [&](const CQuestion& src) {
      for (const auto& m : src.m_modalites) out.push_back(m.get());
    });
}

// Matches the length of the lists the other methods build with includeLinked: 2 own responses and
// a source with 5 give 7.
int CQuestion::GetNbreModaliteIncludingLinkedQuestions() const {
  int n = GetNbreModalite();
  ForEachLinked(*this, [&](const CQuestion& src) { n += src.GetNbreModalite(); });
  return n;
}

void CQuestion::DonnerModalites(ObArray<CModalite>& out, bool includeLinked) const {
  out.clear();
  for (const auto& m : m_modalites) out.push_back(m->Clone());
  if (includeLinked)
    ForEachLinked(*this, [&](const CQuestion& src) {
      for (const auto& m : src.m_modalites) out.push_back(m->Clone());
    });
}

void CQuestion::DonnerModalites(std::vector<CModalite*>& out, bool includeLinked) const {
  // The copies are made before the old content of `out` is freed. Because that content is deleted,
  // `out` must be empty or hold pointers the caller owns; live pointers from GetAdrModalities must
  // not be passed in.
  ObArray<CModalite> copies;
  DonnerModalites(copies, includeLinked);
  CObjet::DeleteArray(out);
  // Releasing hands each copy over to the raw array, so the caller has to free it.
  for (auto& c : copies) out.push_back(c.release());
}

// Codes come in the same order as the responses from DonnerModalites, and duplicates are kept.
void CQuestion::DonnerCodeModalites(std::vector<std::int32_t>& codes, bool includeLinked) const {
  codes.clear();
  for (const auto& m : m_modalites) codes.push_back(m->m_code);
  if (includeLinked)
    ForEachLinked(*this, [&](const CQuestion& src) {
      for (const auto& m : src.m_modalites) codes.push_back(m->m_code);
    });
}

void CQuestion::GetAllModalityCodes(std::vector<std::int32_t>& codes, bool includeLinked) const {
  // Differs from DonnerCodeModalites only in its default, which follows links.
  DonnerCodeModalites(codes, includeLinked);
}

// A linear search of the question's own responses. The first match wins if a code occurs twice,
// and `index` is left unchanged when nothing is found, so callers must test the result.
bool CQuestion::FindModaliteById(std::int32_t code, int& index) const {
  for (std::size_t i = 0; i < m_modalites.size(); ++i)
    if (m_modalites[i]->m_code == code) {
      index = static_cast<int>(i);
      return true;
    }
  return false;
}

bool CQuestion::FindModaliteById(std::int32_t code, CModalite*& response) {
  int i;
  if (!FindModaliteById(code, i)) return false;
  response = m_modalites[static_cast<std::size_t>(i)].get();
  return true;
}

bool CQuestion::FindModaliteById(std::int32_t code, const CModalite*& response) const {
  int i;
  if (!FindModaliteById(code, i)) return false;
  response = m_modalites[static_cast<std::size_t>(i)].get();
  return true;
}

int CQuestion::AddModalite(std::unique_ptr<CModalite> response) {
  if (!response) return -1;
  response->SetQuestion(this);
  // m_lastResponseId is kept at least as high as the largest code added to an owned question. With
  // 12 stored, adding code 15 raises it to 15, while adding code 7 leaves it alone.
  if (m_questionnaire && response->m_code > m_questionnaire->m_lastResponseId)
    m_questionnaire->m_lastResponseId = response->m_code;
  m_modalites.push_back(std::move(response));
  return GetNbreModalite() - 1;
}

void CQuestion::InsertModalite(int position, std::unique_ptr<CModalite> response) {
  if (!response) return;
  // Out-of-range positions are pulled to the nearest end: with 3 responses, -5 inserts at the
  // front and 10 appends.
  position = std::clamp(position, 0, GetNbreModalite());
  response->SetQuestion(this);
  if (m_questionnaire && response->m_code > m_questionnaire->m_lastResponseId)
    m_questionnaire->m_lastResponseId = response->m_code;
  m_modalites.insert(m_modalites.begin() + position, std::move(response));
}

std::unique_ptr<CModalite> CQuestion::RemoveModalite(int position) {
  if (position < 0 || position >= GetNbreModalite()) return nullptr;
  // The owner is moved out first, so that erasing the emptied slot does not destroy the response
  // being returned.
  auto p = std::move(m_modalites[static_cast<std::size_t>(position)]);
  m_modalites.erase(m_modalites.begin() + position);
  return p;
}

// Reorders the stored responses themselves, so indexes obtained earlier, and positions from
// TransformCodeIntoOrder, no longer apply afterwards. Responses whose lowered captions are equal
// keep their relative order.
void CQuestion::SortModalites(std::uint32_t language) {
  std::stable_sort(m_modalites.begin(), m_modalites.end(), [language](const auto& a, const auto& b) {
    return CStaticTools::ToLower(a->GetShortCaption(language)) < CStaticTools::ToLower(b->GetShortCaption(language));
  });
}

// With responses coded 10, 20 and 30, the input 20, 99, -1 becomes 2, 0, -1. Linked responses are
// not searched, so their codes become 0 unless the question has the same code itself.
void CQuestion::TransformCodeIntoOrder(std::vector<std::int32_t>& codes) const {
  for (auto& c : codes) {
    if (c <= 0) continue;
    int i;
    c = FindModaliteById(c, i) ? i + 1 : 0;
  }
}

bool CQuestion::GetStandardEntryCodes(std::vector<std::string>& out, std::string_view, std::string_view,
                                      bool includeLinked) const {
  out.clear();
  // Starts true and is cleared by the first text that is not a whole number, so a question without
  // responses reports true.
  bool numeric = true;
  auto add = [&](const CModalite& m) {
    std::string t = m.m_entryCode.empty() ? std::to_string(m.m_code) : m.m_entryCode;
    // The test must come before the text is moved into `out`, since `t` has no reliable content
    // afterwards.
    if (!CStaticTools::EstLong(t)) numeric = false;
    out.push_back(std::move(t));
  };
  for (const auto& m : m_modalites) add(*m);
  if (includeLinked)
    ForEachLinked(*this, [&](const CQuestion& src) {
      for (const auto& m : src.m_modalites) add(*m);
    });
  return numeric;
}

bool CQuestion::GetExportEntryCodes(std::vector<std::string>& out, int& width, std::string_view noReply,
                                    std::string_view otherCode, bool wholeNumbers) const {
  // Responses of linked sources are included, so the two optional codes below follow the whole
  // chain.
  bool numeric = GetStandardEntryCodes(out, {}, {}, true);
  if (m_semiOpen && !otherCode.empty()) out.emplace_back(otherCode);
  if (m_allowDK && !noReply.empty()) out.emplace_back(noReply);
  for (const auto& t : out) {
    // Repeated over the full list because the other-specify and no-reply codes were added after
    // the first check.
    if (!CStaticTools::EstLong(t)) numeric = false;
    std::string shown = t;
    // `wholeNumbers` affects only the measured width: "007" is measured as "7", one character
    // instead of three, while the text in `out` stays "007".
    if (wholeNumbers && CStaticTools::EstLong(t)) shown = std::to_string(CStaticTools::ToLong(t));
    // `width` is only ever raised, so the caller must initialise it and can pass the same variable
    // for several questions to get a common width.
    width = std::max(width, static_cast<int>(CStaticTools::CharCount(shown)));
  }
  return numeric;
}

// ---- Dates ------------------------------------------------------------------------------

double CQuestion::CombineDateTime(std::int16_t mode, double date, double time) {
  // The time part of `date` and the day part of `time` are dropped before combining. A date of
  // 45000.75 with a time of 0.25 gives 45000.25 in mode 0, 45000 in mode 1 and 0.25 in mode 2; any
  // other mode acts like 0.
  double d = std::floor(date);
  double t = time - std::floor(time);
  switch (mode) {
    case 1: return d;
    case 2: return t;
    default: return d + t;
  }
}

std::string CQuestion::FormatDateTime(double value, std::uint32_t language) const {
  if (value == nuv::kNotSet) return {};
  // The whole part selects the day and the remainder the time. The value 2.5 is 1 January 1900 at
  // noon: 0.5 * 86400 gives 43200 seconds, shown as 12:00:00.
  double whole = std::floor(value);
  int cy = 0, cm = 0, cd = 0;
  nuvdate::CivilFromDays(static_cast<long>(whole), cy, cm, cd);
  long long y = cy, mm = cm, dd = cd;
  long secs = std::lround((value - whole) * 86400.0);
  // Rounding can reach a full day: a fraction of 0.999999 gives 86399.91 seconds, which rounds to
  // 86400. The day is already fixed at this point, so the time is held at 23:59:59 rather than
  // shown as 24:00:00.
  if (secs >= 86400) secs = 86399;
  char date[96], time[64];
  if (language == 1033)
    std::snprintf(date, sizeof date, "%lld/%lld/%04lld", mm, dd, y);
  else
    std::snprintf(date, sizeof date, "%02lld/%02lld/%04lld", dd, mm, y);
  std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", secs / 3600, (secs / 60) % 60, secs % 60);
  // Uses the same numbering as CombineDateTime: 1 keeps the date, 2 the time, and anything else
  // gives both separated by a space.
  switch (m_dateKind) {
    case 1: return date;
    case 2: return time;
    default: return std::string(date) + " " + time;
  }
}

// ---- Semi-open answers ---------------------------------------------------------------------

CSemiOpen* CQuestion::GetAdrSemiOpen(int i) {
  if (i < 0 || i >= GetSemiOpenCount()) return nullptr;
  return m_semiOpens[static_cast<std::size_t>(i)].get();
}

void CQuestion::SetSemiOpens(const ObArray<CSemiOpen>& semiOpens) {
  m_semiOpens.clear();
  // Each clone goes through AddSemiOpen so that it is attached to this question and not to the one
  // it came from.
  for (const auto& s : semiOpens) AddSemiOpen(s->CloneSemiOpen());
}

// Returns the new index, or -1 for a null pointer. Unlike AddModalite, it leaves the
// questionnaire's last response identifier alone.
int CQuestion::AddSemiOpen(std::unique_ptr<CSemiOpen> semiOpen) {
  if (!semiOpen) return -1;
  semiOpen->SetQuestion(this);
  m_semiOpens.push_back(std::move(semiOpen));
  return GetSemiOpenCount() - 1;
}

std::unique_ptr<CSemiOpen> CQuestion::RemoveSemiOpen(int position) {
  if (position < 0 || position >= GetSemiOpenCount()) return nullptr;
  auto p = std::move(m_semiOpens[static_cast<std::size_t>(position)]);
  m_semiOpens.erase(m_semiOpens.begin() + position);
  return p;
}

// ---- Fields, archive, comparison --------------------------------------------------------------

void CQuestion::VisitFields(CFieldVisitor& v) {
  // Members are passed directly, so a visitor that writes to Code or Shortcut bypasses the setters
  // and no key change is reported; whoever loads this way must refresh the questionnaire's
  // lookups, as Serialize does. Responses, semi-open answers and the owner pointer are not
  // visited. A new CQuestionData member is compared by Equals automatically, but visitors see it
  // only once it has a line here.
  v.Field("Code", m_codeQuestion);
  v.Field("Shortcut", m_shortcut);
  v.Field("TypeElement", m_typeElement);
  v.Field("TypeQuestion", m_typeQuestion);
  v.Field("Level", m_level);
  v.Field("LevelSet", m_levelSet);
  v.Field("LongCaption", m_longCaptions);
  v.Field("ShortCaption", m_shortCaptions);
  v.Field("Visible", m_visible);
  v.Field("VisibleAnalysis", m_visibleAnalysis);
  v.Field("Anonymise", m_anonymise);
  v.Field("AllowDK", m_allowDK);
  v.Field("Multiple", m_multiple);
  v.Field("Ranked", m_ranked);
  v.Field("Scaled", m_scaled);
  v.Field("SemiOpen", m_semiOpen);
  v.Field("SemiOpenMandatory", m_semiOpenMandatory);
  v.Field("MinResponses", m_minResponses);
  v.Field("MaxResponses", m_maxResponses);
  v.Field("Minimum", m_minimum);
  v.Field("Maximum", m_maximum);
  v.Field("Length", m_length);
  v.Field("NREntry", m_nrEntry);
  v.Field("DateKind", m_dateKind);
  v.Field("NumericKind", m_numericKind);
  v.Field("StringProperty", m_stringProperty);
  v.Field("LinkType", m_linkType);
  v.Field("LinkSource", m_linkSource);
  v.Field("LevelLink", m_levelLink);
  v.Field("RotationType", m_rotationType);
  v.Field("RotationSeed", m_rotationSeed);
  v.Field("BaseType", m_baseType);
  v.Field("ImportType", m_importType);
  v.Field("ImportString", m_importString);
  v.Field("ImportBase", m_importBase);
  v.Field("ImportMatching", m_importMatching);
  v.Field("HideWhenImported", m_hideWhenImported);
  v.Field("FastFinderBase", m_fastFinderBase);
  v.Field("FastFinderQuery", m_fastFinderQuery);
  v.Field("FastFinderMustExist", m_fastFinderMustExist);
  v.Field("UpperCase", m_upperCase);
  v.Field("UseAsTable", m_useAsTable);
  v.Field("SaveAnswer", m_saveAnswer);
  v.Field("Recording", m_recording);
  v.Field("Display", m_display);
  v.Field("IVRNumber", m_ivrNumber);
  v.Field("UserData", m_userData);
  v.Field("Versions", m_versions);
  v.Field("Probability", m_probability);
  v.Field("DevelopLevels", m_developLevels);
  v.Field("Pause", m_pause);
  v.Field("Imported", m_imported);
  v.Field("LoopLevelFlag", m_loopLevelFlag);
  v.Field("Scale", m_scale);
  v.Field("TableLoop", m_tableLoop);
  v.Field("LinkedLoop", m_linkedLoop);
  v.Field("LinkedLoopCode", m_linkedLoopCode);
  v.Field("SecondInclusion", m_secondInclusion);
  v.Field("LevelSeparator", m_levelSeparator);
  v.Field("QuestionClass", m_questionClass);
  v.Field("ResponseTable", m_responseTable);
  v.Field("ResponseField", m_responseField);
  v.Field("LevelTable", m_levelTable);
  v.Field("AdditionalTables", m_additionalTables);
  v.Field("TablePerResponse", m_tablePerResponse);
  v.Field("TablePerPosition", m_tablePerPosition);
  v.Field("StorageFlag", m_storageFlag);
  v.Field("StoreColumnWise", m_storeColumnWise);
  v.Field("Created", m_created);
  v.Field("CountField", m_countField);
  v.Field("CreationValue", m_creationValue);
  v.Field("NumbersAsResponses", m_numbersAsResponses);
  v.Field("NumericFlag", m_numericFlag);
  v.Field("OpenFlag", m_openFlag);
  v.Field("Modified", m_modified);
  v.Field("ClosedMarker1", m_closedMarker1);
  v.Field("ClosedMarker2", m_closedMarker2);
  v.Field("ParentFlag", m_parentFlag);
  v.Field("ParentQuestionId", m_parentQuestionId);
  v.Field("SuppressGenericOther", m_suppressGenericOther);
  v.Field("OtherResponseFlag", m_otherResponseFlag);
  v.Field("LoopProperty", m_loopProperty);
  v.Field("InternalValue1", m_internalValue1);
  v.Field("InternalValue2", m_internalValue2);
}

// The same calls serve saving and loading, so the sequence of fields, responses and semi-open
// answers fixes the archive layout and must be the same in both directions.
void CQuestion::Serialize(CArchiveVersion& ar) {
  SerializeFields(ar, *this);
  ar.SerializeArray(m_modalites);
  ar.SerializeArray(m_semiOpens);
  if (ar.IsLoading()) {
    // The rest of the class dereferences its children without testing them, so a null entry is
    // refused here, before AttachChildren would use it. The exception leaves the content read so
    // far in the question.
    for (const auto& m : m_modalites)
      if (!m) throw CArchiveException(CArchiveException::generic, "a response is missing in the archive");
    for (const auto& s : m_semiOpens)
      if (!s) throw CArchiveException(CArchiveException::generic, "a semi-open answer is missing in the archive");
    AttachChildren();
    // Loading may have replaced the identifier and shortcut without NotifyKeyChanged, so lookups
    // keyed on the old values have to be discarded.
    if (m_questionnaire) m_questionnaire->InvalidateLookups();
  }
}

// The exact run-time types must match, so a derived question never equals a plain CQuestion even
// when their data agree.
bool CQuestion::Equals(const CQuestion& other) const {
  if (typeid(*this) != typeid(other)) return false;
  if (!(static_cast<const CQuestionData&>(*this) == static_cast<const CQuestionData&>(other))) return false;
  if (m_codeQuestion != other.m_codeQuestion || m_shortcut != other.m_shortcut) return false;
  // Checking the sizes first keeps the indexed loops below within both arrays. Children are
  // compared position by position, so the same responses in a different order make the questions
  // unequal.
  if (m_modalites.size() != other.m_modalites.size() || m_semiOpens.size() != other.m_semiOpens.size()) return false;
  for (std::size_t i = 0; i < m_modalites.size(); ++i)
    if (!m_modalites[i]->Equals(*other.m_modalites[i])) return false;
  for (std::size_t i = 0; i < m_semiOpens.size(); ++i)
    if (!m_semiOpens[i]->Equals(*other.m_semiOpens[i])) return false;
  return true;
}
