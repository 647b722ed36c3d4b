/*
 * Holds one opened survey study in memory and serves its questions, calculation lists,
 * sub-populations, weightings and response data. Open reads the settings, then Load fills the
 * lists from a structure source and the interview keys from level 0; the rest works on those
 * lists. Sub-populations, weightings, interview names and calculation lists are fetched or built
 * on first demand, and callers receive copies of the definitions and entries. Answers are read
 * through a response source created for each call. A data mark taken at load time tells
 * CheckLoadedData when the cached answers and keys have to be dropped and the interview level read
 * again.
 */
#include "analysis/study/Etude.h"

#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/Settings.h"
#include "analysis/study/SourceQuestionnaire.h"
#include "analysis/study/SourceReponses.h"
#include "nuvcmn/StaticTools.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

#include <cstdio>

namespace zizuzoz {

namespace {

constexpr unsigned kStrAllInterviews = 63111;
constexpr unsigned kStrNoWeighting = 63112;
// The text is expected to hold "%d", where LoadInterviewNames puts the interview's number.
constexpr unsigned kStrInterviewName = 63313;
// UnknownCodesText fills the marks of this text from left to right: "%s", "%d", then "%s".
constexpr unsigned kStrUnknownCodes = 63918;

// A row of a calculation list: caption id, code and initial choice. The code is what Remember
// matches on; the row's position is what CopyEntries uses, and the two can differ.
struct CalculRow {
  unsigned id;
  std::int32_t code;
  bool selected;
};

// Captions are read from the string table here, so each entry carries its finished text from then
// on.
std::unique_ptr<std::vector<std::unique_ptr<CCalcul>>> BuildList(std::initializer_list<CalculRow> rows) {
  auto list = std::make_unique<std::vector<std::unique_ptr<CCalcul>>>();
  for (const CalculRow& r : rows)
    list->push_back(std::make_unique<CCalcul>(platform::strings::LoadString(r.id), r.code, r.selected));
  return list;
}

}  // namespace

// ---- CEtudeBase -------------------------------------------------------

CEtudeBase::CEtudeBase() = default;

// The CEtude part is already destroyed at this point, so the call runs the base version of
// EmptyLists whatever the object was.
CEtudeBase::~CEtudeBase() { EmptyLists(); }

// Leaves the cache pointers null as well as the lists empty, which is why later users of a cache
// test its pointer first. Load calls CreateCaches to get them back.
void CEtudeBase::EmptyLists() {
  m_questions.clear();
  m_levels.clear();
  m_languages.clear();
  m_versions.clear();
  m_questionClasses.clear();
  m_subPopulations.clear();
  m_weightings.clear();
  m_closedCache.reset();
  m_numericCache.reset();
  m_weightCache.reset();
}

// The first question with exactly this name wins. On failure index is left at the question count,
// so use it only after a true result.
bool CEtudeBase::FindQuestionIndexByName(const std::string& name, int& index) const {
  for (index = 0; index < GetQuestionCount(); ++index)
    if (m_questions[static_cast<std::size_t>(index)]->GetShortcut() == name) return true;
  return false;
}

// Requires a valid index. Types and elements not named below give 0 and 0; a loop gives kind 0
// with listFlag 1, the same pair as a multiple question of type 1, 6 or 7.
void CEtudeBase::GetQuestionKind(int index, int& kind, int& listFlag) const {
  kind = 0;
  listFlag = 0;
  const CQuestionAna& q = *m_questions[static_cast<std::size_t>(index)];
  if (q.GetTypeElement() == nuv::kElementQuestion) {
    switch (q.GetTypeQuestion()) {
      case 1:
      case 6:
      case 7: listFlag = q.m_multiple ? 1 : 0; break;
      case 3: kind = 2; break;
      // An open question of typed-in numbers reads as a list.
      case 4:
        kind = 1;
        listFlag = q.m_openFlag ? 1 : 0;
        break;
      default: break;
    }
  } else if (q.GetTypeElement() == nuv::kElementLoop) {
    listFlag = 1;
  }
}

// ---- CEtude: life -----------------------------------------------------

CEtude::CEtude() { m_checkInversion = true; }

CEtude::~CEtude() = default;

void CEtude::EmptyLists() {
  // The question it points to goes with the lists.
  m_interviewNameQuestion = nullptr;
  // The set holds question addresses. A question of the next study could be allocated at an old
  // address and would then pass for already reported.
  m_unknownCodesReported.clear();
  CEtudeBase::EmptyLists();
}

// Takes the caption and significance settings, which Open does not read; the integer ones are
// narrowed to 16 bits.
void CEtude::CopyStartupSettings() {
  m_captionType = static_cast<std::int16_t>(GetCaptionType());
  m_minSignificantCount = static_cast<std::int16_t>(GetEffectifSignificativite());
  m_significanceType = static_cast<std::int16_t>(GetSignificanceType());
  m_threshold1 = GetSignificanceThreshold1();
  m_threshold2 = GetSignificanceThreshold2();
  m_threshold3 = GetSignificanceThreshold3();
  m_confidenceThreshold = GetConfidenceIntervalThreshold();
}

int CEtude::Open() {
  // These three are set ahead of Load because Load records the data mark, and the mark's first
  // word depends on m_completedOnly.
  m_checkInversion = GetCheckInversion();
  m_completedOnly = GetUseCompletedOnly() != 0;
  m_groupSemiOpens = GetGroupSemiOpens();
  // A failed load keeps its reason in m_errorText for the window to show.
  if (!Load()) return 0;
  // The code -1 goes with the "all interviews" text, and likewise below with the "no weighting"
  // text: a freshly opened study starts without either choice.
  m_subPopulation = -1;
  m_subPopulationName = platform::strings::LoadString(kStrAllInterviews);
  m_weighting = -1;
  m_weightingName = platform::strings::LoadString(kStrNoWeighting);
  m_interviewNamesBuilt = false;
  m_interviewNames.clear();
  CreateTotalModalites();
  m_totalType = static_cast<std::int16_t>(GetTotalType());
  // The setting is a percentage and the field a factor: 50 becomes 0.5, 300 becomes 3.
  m_minWeight = GetMinWeight() * 0.01;
  m_maxWeight = GetMaxWeight() * 0.01;
  m_iterationsPerQuestion = GetIterationPerQuestion();
  m_accuracy = GetAccuracy();
  return 1;
}

// The previous study is emptied before anything is read, so a failed load does not bring it back.
// Each failure path sets m_errorText before returning false.
bool CEtude::Load() {
  EmptyLists();
  std::unique_ptr<CSourceQuestionnaire> source = CreateStructureSource();
  if (!source) {
    m_errorText = {64396, {}, {}};
    return false;
  }
  // Load is tried only on a source that opened; either failure leaves its reason in the same
  // source, hence the single error path.
  if (!source->Open() ||
      !source->Load(m_languages, m_questions, m_levels, m_versions, m_questionClasses, m_questionnaireLanguage,
                    m_fileVersion)) {
    m_errorText = source->GetError();
    return false;
  }
  m_currentLanguage = m_questionnaireLanguage;
  CreateCaches();
  m_currentLevel = 0;
  m_dataFolderValid = false;
  m_interviewCount = 0;
  // A study never opens with no interviews because its keys could not be
  // read: the interview level's failure fails the load with its reason.
  SMessage error;
  if (m_levels.empty() || !m_levels[0]->Load(*this, 0, error)) {
    // With no level at all, Load was not called and error is still blank, so that case needs a
    // message of its own.
    m_errorText = m_levels.empty() ? SMessage{64397, {}, {}} : error;
    return false;
  }
  m_interviewCount = m_levels[0]->GetRecordCount();
  // CheckLoadedData compares later marks with this one to notice that the data changed.
  m_loadedDataMark = CurrentDataMark();
  // EmptyLists has cleared both lists. A flag left true from an earlier study would make
  // LoadSubPopulations or LoadWeightings report success on an empty list.
  m_subPopulationsLoaded = false;
  m_weightingsLoaded = false;
  m_currentLevel = 0;
  return true;
}

// Read from the profile until a non-empty path is found, then kept. The path is cut to 255
// characters.
std::string CEtude::GetLibraryPath() {
  if (m_libraryPath.empty())
    m_libraryPath = platform::profile::GetPrivateProfileString("Bibliotheque", "Chemin", "", "Nuvra.ini").substr(0, 255);
  return m_libraryPath;
}

// ---- Interview names ----------------------------------------------------

void CEtude::LoadInterviewNames() {
  // The names are kept until RefreshInterviewNames, DropLoadedData or Open resets this flag.
  if (m_interviewNamesBuilt) return;
  bool read = false;
  // Names come from the answers to the chosen question when there is one and it can be read;
  // otherwise they are numbered texts.
  if (m_interviewNameQuestion) {
    std::unique_ptr<CSourceReponses> reader = CreateResponseSource(true);
    m_interviewNames.clear();
    read = reader && reader->ReadOpen(*m_interviewNameQuestion, m_interviewNames);
  }
  if (!read) {
    std::string format = platform::strings::LoadString(kStrInterviewName);
    // A failed read may have left some names behind; they must go before the numbered ones are
    // appended.
    m_interviewNames.clear();
    for (std::int32_t i = 0; i < m_interviewCount; ++i) {
      char buffer[64];
      // Interviews are numbered from 1 on screen: index 0 gives "1".
      std::snprintf(buffer, sizeof buffer, "%d", i + 1);
      std::string name = format;
      std::size_t at = name.find("%d");
      // Replaces the two characters of "%d" directly, so the table's text is never used as a
      // printf format.
      if (at != std::string::npos) name.replace(at, 2, buffer);
      m_interviewNames.push_back(std::move(name));
    }
  }
  m_interviewNamesBuilt = true;
}

void CEtude::RefreshInterviewNames() {
  m_interviewNamesBuilt = false;
  LoadInterviewNames();
}

// ---- Calculation lists --------------------------------------------------

void CEtude::BuildCountCalculations() {
  // An existing list is kept because it carries the choices stored by Remember; building it again
  // would lose them.
  if (m_countCalculations) return;
  // The order matters to CopyEntries, which picks by position. Positions 3 and 4 hold codes 4 and
  // 3, so position and code are not interchangeable here.
  m_countCalculations = BuildList({{63365, 0, true}, {63309, 1, true}, {63367, 2, false}, {63368, 4, false},
                                   {63369, 3, false}, {63370, 5, false}, {63371, 6, false}, {63372, 7, false},
                                   {63434, 8, true}, {63238, 9, true}});
}

void CEtude::BuildCrossCalculations() {
  if (m_crossCalculations) return;
  // Code 5 is not used: position 5 holds code 6 and position 6 holds code 7.
  m_crossCalculations = BuildList({{63365, 0, true}, {63373, 1, true}, {63374, 2, false}, {63375, 3, false},
                                   {63355, 4, false}, {63162, 6, false}, {63484, 7, false}});
}

void CEtude::BuildStatisticsCalculations() {
  if (m_statisticsCalculations) return;
  m_statisticsCalculations =
      BuildList({{63237, 0, true}, {63321, 1, true}, {63376, 2, false}, {63377, 3, false}, {63378, 4, false},
                 {63379, 5, false}, {63380, 6, false}, {63381, 7, false}, {63382, 8, false}, {63383, 9, false},
                 {63384, 10, false}, {63385, 11, false}, {63386, 12, false}, {63387, 13, false}});
}

void CEtude::BuildCrossStatisticsCalculations() {
  if (m_crossStatisticsCalculations) return;
  // Codes 0 to 9 match the plain statistics list, but code 10 has another caption here. A code has
  // a meaning only within its own list.
  m_crossStatisticsCalculations =
      BuildList({{63237, 0, true}, {63321, 1, true}, {63376, 2, false}, {63377, 3, false}, {63378, 4, false},
                 {63379, 5, false}, {63380, 6, false}, {63381, 7, false}, {63382, 8, false}, {63383, 9, false},
                 {63355, 10, false}});
}

// The numbers in entries are positions in list, not codes, and each must be below its size. Copies
// are appended to out, which is not emptied first.
void CEtude::CopyEntries(const CalculList& list, std::initializer_list<int> entries, CalculList& out) {
  for (int i : entries) out.push_back(std::make_unique<CCalcul>(*list[static_cast<std::size_t>(i)]));
}

// Positions 8 and 9 are left out; GetCountCalculationsShort offers them.
void CEtude::GetCountCalculations(CalculList& out) {
  BuildCountCalculations();
  CopyEntries(*m_countCalculations, {0, 1, 2, 3, 4, 5, 6, 7}, out);
}

void CEtude::GetCountCalculationsShort(CalculList& out) {
  BuildCountCalculations();
  // By code, these positions give 0, 1, 8, 4 and 9.
  CopyEntries(*m_countCalculations, {0, 1, 8, 3, 9}, out);
}

// The caller owns the copies and can change them freely; its choices reach the study's list only
// through RememberCrossCalculations.
void CEtude::GetDefaultCalculations(CalculList& out) {
  BuildCrossCalculations();
  for (const auto& c : *m_crossCalculations) out.push_back(std::make_unique<CCalcul>(*c));
}

void CEtude::GetStatisticsCalculations(CalculList& out) {
  BuildStatisticsCalculations();
  for (const auto& c : *m_statisticsCalculations) out.push_back(std::make_unique<CCalcul>(*c));
}

void CEtude::GetCrossStatisticsCalculations(CalculList& out) {
  BuildCrossStatisticsCalculations();
  for (const auto& c : *m_crossStatisticsCalculations) out.push_back(std::make_unique<CCalcul>(*c));
}

// Stores a user's choice in the study's list, matching by code. An entry absent from chosen is
// deselected but keeps its bold, italic, underline and shading. With chosen codes 0 and 4, those
// two are selected and the others cleared. If a code occurs twice in chosen, its first entry
// counts.
void CEtude::Remember(CalculList& list, const CalculList& chosen) {
  for (auto& entry : list) {
    const CCalcul* match = nullptr;
    for (const auto& c : chosen)
      if (c->m_code == entry->m_code) {
        match = c.get();
        break;
      }
    entry->m_selected = match ? 1 : 0;
    if (match) {
      entry->m_bold = match->m_bold;
      entry->m_italic = match->m_italic;
      entry->m_underline = match->m_underline;
      entry->m_shaded = match->m_shaded;
    }
  }
}

// Builds the list first, so a choice can be stored even if nobody has asked for the list yet.
void CEtude::RememberCountCalculations(const CalculList& chosen) {
  BuildCountCalculations();
  Remember(*m_countCalculations, chosen);
}
void CEtude::RememberCrossCalculations(const CalculList& chosen) {
  BuildCrossCalculations();
  Remember(*m_crossCalculations, chosen);
}
void CEtude::RememberStatisticsCalculations(const CalculList& chosen) {
  BuildStatisticsCalculations();
  Remember(*m_statisticsCalculations, chosen);
}
void CEtude::RememberCrossStatisticsCalculations(const CalculList& chosen) {
  BuildCrossStatisticsCalculations();
  Remember(*m_crossStatisticsCalculations, chosen);
}

// ---- "Total" responses --------------------------------------------------

void CEtude::CreateTotalModalites() {
  // Open calls this after a successful load, so each opening starts with both totals ticked and
  // bold. The two share one code but keep separate flags; RememberResponseChoices selects one
  // through its which argument.
  DeleteTotalModalites();
  for (auto* total : {&m_total1, &m_total2}) {
    *total = std::make_unique<CModaliteAna>(this);
    (*total)->SetCode(nuv::kCodeTotal);
    (*total)->m_ticked = true;
    (*total)->m_bold = true;
    SetTotalCaptions(**total);
  }
}

void CEtude::DeleteTotalModalites() {
  m_total1.reset();
  m_total2.reset();
}

void CEtude::RememberResponseChoices(CQuestionAna& question, const std::vector<std::unique_ptr<CLigne>>& lines,
                                     int which) {
  int index = 0;
  // Acts only on a question owned by this study, compared by address; index serves for nothing
  // else. A copy of a question is ignored.
  if (!FindQuestionIndex(&question, index)) return;
  auto takeFlags = [](CModaliteAna& r, const CLigne& line) {
    r.m_ticked = true;
    r.m_bold = line.m_bold != 0;
    r.m_italic = line.m_italic != 0;
    r.m_underline = line.m_underline != 0;
    r.m_shaded = line.m_shaded != 0;
  };
  // A response with a line of the same code is ticked and takes that line's style. One without a
  // line is unticked and keeps its style for the next time it is chosen.
  for (int i = 0; i < question.GetNbreModalite(); ++i) {
    CModaliteAna& r = question.ResponseAt(i);
    const CLigne* line = nullptr;
    for (const auto& l : lines)
      if (l->m_code == r.GetCode()) {
        line = l.get();
        break;
      }
    if (line)
      takeFlags(r, *line);
    else
      r.m_ticked = false;
  }
  const CLigne* totalLine = nullptr;
  for (const auto& l : lines)
    if (l->m_code == nuv::kCodeTotal) {
      totalLine = l.get();
      break;
    }
  // Any which other than 0 or 1 selects no total, and then only the responses change. A missing
  // total line unticks m_total1, and that only for 0; m_total2 keeps its flags.
  CModaliteAna* total = which == 0 ? m_total1.get() : which == 1 ? m_total2.get() : nullptr;
  if (totalLine && total)
    takeFlags(*total, *totalLine);
  else if (!totalLine && which == 0 && m_total1)
    m_total1->m_ticked = false;
}

// ---- Sub-populations and weightings -------------------------------------

bool CEtude::LoadSubPopulations() {
  // The flag is set only after a successful read, so a failed one is tried again at the next call.
  if (m_subPopulationsLoaded) return true;
  std::unique_ptr<CSourceQuestionnaire> source = CreateStructureSource();
  if (source && source->Open() && source->ReadSubPopulationList(m_subPopulations)) {
    m_subPopulationsLoaded = true;
    return true;
  }
  m_errorText = source ? source->GetError() : SMessage{64396, {}, {}};
  return false;
}

// A failed load is not reported here: its reason is in m_errorText, and the names come from
// whatever the list holds. Names are appended to out.
void CEtude::GetSubPopulationNames(std::vector<std::unique_ptr<CIdName>>& out) {
  LoadSubPopulations();
  for (const auto& s : m_subPopulations) out.push_back(std::make_unique<CIdName>(s->m_code, s->m_name));
}

// Gives the caller its own copy, bound to this study's questions, so changing it leaves the stored
// definition alone. out is untouched when the code is unknown.
bool CEtude::FindSubPopulation(std::int32_t code, CChampEtude& out) {
  LoadSubPopulations();
  for (const auto& s : m_subPopulations)
    if (s->m_code == code) {
      out.CopyFrom(*s);
      out.Bind(*this);
      return true;
    }
  return false;
}

// Replaces the definition with the same code or appends a new one. The list keeps its own copy, so
// the caller's object may be destroyed afterwards.
void CEtude::StoreSubPopulation(const CChampEtude& definition) {
  bool stored = false;
  for (auto& s : m_subPopulations)
    if (s->m_code == definition.m_code) {
      s->CopyFrom(definition);
      stored = true;
      break;
    }
  if (!stored) {
    m_subPopulations.push_back(std::make_unique<CChampEtude>());
    m_subPopulations.back()->CopyFrom(definition);
  }
  // Weights cached under this code belong to the previous definition and must not be served for
  // the new one.
  if (m_weightCache) m_weightCache->RemoveBySubPopulation(definition.m_code);
}

void CEtude::RemoveSubPopulation(std::int32_t code) {
  for (auto it = m_subPopulations.begin(); it != m_subPopulations.end(); ++it)
    if ((*it)->m_code == code) {
      // erase invalidates the iterator, so the loop has to end here.
      m_subPopulations.erase(it);
      break;
    }
  if (m_weightCache) m_weightCache->RemoveBySubPopulation(code);
}

// Works as LoadSubPopulations does: read on first demand, tried again after a failure.
bool CEtude::LoadWeightings() {
  if (m_weightingsLoaded) return true;
  std::unique_ptr<CSourceQuestionnaire> source = CreateStructureSource();
  if (source && source->Open() && source->GetWeightingList(m_weightings)) {
    m_weightingsLoaded = true;
    return true;
  }
  m_errorText = source ? source->GetError() : SMessage{64396, {}, {}};
  return false;
}

void CEtude::GetWeightingNames(std::vector<std::unique_ptr<CIdName>>& out) {
  LoadWeightings();
  for (const auto& w : m_weightings) out.push_back(std::make_unique<CIdName>(w->m_code, w->m_name));
}

bool CEtude::FindWeighting(std::int32_t code, CRedressement& out) {
  LoadWeightings();
  for (const auto& w : m_weightings)
    if (w->m_code == code) {
      // The copy has to precede Bind, which rebuilds the weighting question and target tree from
      // the definition text just copied.
      out.CopyFrom(*w);
      out.Bind(*this);
      return true;
    }
  return false;
}

// Same replace-or-append rule as StoreSubPopulation, keyed by the weighting's code; cached weights
// of that code are dropped in both cases.
void CEtude::StoreWeighting(const CRedressement& definition) {
  bool stored = false;
  for (auto& w : m_weightings)
    if (w->m_code == definition.m_code) {
      w->CopyFrom(definition);
      stored = true;
      break;
    }
  if (!stored) {
    m_weightings.push_back(std::make_unique<CRedressement>());
    m_weightings.back()->CopyFrom(definition);
  }
  if (m_weightCache) m_weightCache->RemoveByWeighting(definition.m_code);
}

void CEtude::RemoveWeighting(std::int32_t code) {
  for (auto it = m_weightings.begin(); it != m_weightings.end(); ++it)
    if ((*it)->m_code == code) {
      m_weightings.erase(it);
      break;
    }
  // Done even if the code was not in the list.
  if (m_weightCache) m_weightCache->RemoveByWeighting(code);
}

// ---- Caches --------------------------------------------------------------

void CEtude::CreateCaches() {
  DeleteCaches();
  m_closedCache = std::make_unique<CCacheFermees>(5);
  m_numericCache = std::make_unique<CCacheNumeriques>(5);
  m_weightCache = std::make_unique<CCacheNiveau>(6);
}

void CEtude::DeleteCaches() {
  m_closedCache.reset();
  m_numericCache.reset();
  m_weightCache.reset();
}

// The prefix makes a switch between completed and all interviews count as a change of data, even
// when the source's own mark stays the same. Without a source the mark is the prefix alone.
std::string CEtude::CurrentDataMark() {
  std::unique_ptr<CSourceReponses> source = CreateResponseSource(true);
  return (m_completedOnly ? "completed " : "all ") + (source ? source->DataMark() : std::string());
}

// Returns true when the data had changed and were dropped. That includes a reload that failed:
// m_interviewCount is then 0 and m_errorText has the reason.
bool CEtude::CheckLoadedData() {
  if (m_levels.empty()) return false;
  // Taken before the reload, so data that change while the keys are being read give a different
  // mark at the next check.
  const std::string mark = CurrentDataMark();
  if (mark == m_loadedDataMark) return false;
  DropLoadedData();
  m_loadedDataMark = mark;
  return true;
}

void CEtude::DropLoadedData() {
  // Objects a caller still holds become theirs: their release deletes them.
  if (m_closedCache) m_closedCache->Clear();
  if (m_numericCache) m_numericCache->Clear();
  if (m_weightCache) m_weightCache->Clear();
  // All levels are unloaded, but only the interview level is read again here, since the interview
  // count comes from it.
  for (auto& level : m_levels) level->Unload();
  m_interviewNamesBuilt = false;
  m_interviewNames.clear();
  // Set before the reload so that a failure leaves a count of 0 instead of the old one.
  m_interviewCount = 0;
  SMessage error;
  if (m_levels.empty() || !m_levels[0]->Load(*this, 0, error)) {
    m_errorText = error;
    return;
  }
  m_interviewCount = m_levels[0]->GetRecordCount();
}

// Drops the cached answers of one question, closed and numeric; the weight cache is not touched.
void CEtude::InvalidateQuestionData(const CQuestionAna* question) {
  if (m_closedCache) m_closedCache->Remove(question);
  if (m_numericCache) m_numericCache->Remove(question);
}

// ---- Questions ------------------------------------------------------------

bool CEtude::FindQuestionIndex(const CQuestionAna* question, int& index) const {
  // Compares addresses, not names or codes. As in the search by name, index equals the question
  // count after a failure.
  for (index = 0; index < GetQuestionCount(); ++index)
    if (GetQuestionAt(index) == question) return true;
  return false;
}

CQuestionAna* CEtude::FindQuestionByName(const std::string& name) const {
  int index = 0;
  return FindQuestionIndexByName(name, index) ? GetQuestionAt(index) : nullptr;
}

bool CEtude::QuestionNameExists(const std::string& name) const { return FindQuestionByName(name) != nullptr; }

// The question itself is left out so that it can keep its present name. With a null question, any
// use of the name counts.
bool CEtude::QuestionNameTaken(const std::string& name, const CQuestionAna* question) const {
  for (const auto& q : m_questions)
    if (q.get() != question && q->GetShortcut() == name) return true;
  return false;
}

// Tells whether applying a recode to the questions of this code would produce a name already in
// use. Only closed questions that are not themselves recodes are considered.
bool CEtude::RecodeNameClashes(const std::string& recodeName, std::int32_t code, std::int32_t recodeId) const {
  for (const auto& q : m_questions) {
    if (q->GetCodeQuestion() != code || q->m_regroupingCode != 0 || !q->IsClosed()) continue;
    // Questions of one code can differ by their values alone, so those with values put their own
    // name in front to stay distinct. For a recode "Age", a question "Q5 1" with values gives "Q5
    // 1 Age"; one without values gives "Age".
    std::string derived = q->GetValueCount() > 0 ? q->GetShortcut() + " " + recodeName : recodeName;
    for (const auto& other : m_questions) {
      if (other->GetShortcut() != derived) continue;
      // When an existing recode is edited, its own questions already bear these names and are no
      // clash. An id of 0 means there are no such questions to excuse.
      bool ownEntry = recodeId != 0 && other->m_regroupingCode == recodeId && other->GetCodeQuestion() == code;
      if (!ownEntry) return true;
    }
  }
  return false;
}

// Relies on the list being in tree order: the parent is the nearest earlier question of a lower
// level. With levels 0, 1, 2, 2, question 3 passes over question 2 and returns 1. The first
// question, an index out of range or a missing parent gives -1.
int CEtude::GetParentQuestionIndex(int n) const {
  if (n <= 0 || n >= GetQuestionCount()) return -1;
  int depth = GetQuestionAt(n)->GetLevel();
  for (int i = n - 1; i >= 0; --i)
    if (GetQuestionAt(i)->GetLevel() < depth) return i;
  return -1;
}

CQuestionAna* CEtude::FindParentQuestion(const CQuestionAna* question) const {
  int index = 0;
  if (!FindQuestionIndex(question, index) || index == 0) return nullptr;
  int depth = question->GetLevel();
  for (int i = index - 1; i >= 0; --i) {
    CQuestionAna* q = GetQuestionAt(i);
    // Stops at the nearest earlier question exactly one level up, and accepts it only if it has
    // the same code; the search does not go on past a different one.
    if (q->GetLevel() == depth - 1) return q->GetCodeQuestion() == question->GetCodeQuestion() ? q : nullptr;
  }
  return nullptr;
}

// Differs from FindParentQuestion in accepting any lower level as the parent. With levels 0 and 2
// and equal codes, this finds the first question while FindParentQuestion returns null.
CQuestionAna* CEtude::FindSourceQuestion(const CQuestionAna* question) const {
  int index = 0;
  if (!FindQuestionIndex(question, index)) return nullptr;
  int parent = GetParentQuestionIndex(index);
  if (parent < 0) return nullptr;
  CQuestionAna* q = GetQuestionAt(parent);
  return q->GetCodeQuestion() == question->GetCodeQuestion() ? q : nullptr;
}

// Turns a question into a key that outlives its pointer: code, values and recode id. Values 1 and
// 3 give "1;3;", no values an empty text. A null question gives code 0, which DecodeQuestionKeys
// turns back into null.
void CEtude::EncodeQuestionKeys(const CQuestionAna* question, std::int32_t& code, std::string& keys,
                                std::int32_t& recodeId) {
  keys.clear();
  if (!question) {
    code = 0;
    recodeId = 0;
    return;
  }
  code = question->GetCodeQuestion();
  for (std::int32_t v : question->GetValues()) keys += std::to_string(v) + ";";
  recodeId = question->m_regroupingCode;
}

void CEtude::FindQuestionByKeys(std::int32_t code, const std::string& keys, std::int32_t recodeId,
                                int& index) const {
  // Unlike the searches by name or address, this one reports failure as -1.
  index = -1;
  if (code == 0) return;
  std::vector<std::int32_t> values;
  CStaticTools::LireChaineSeparateurLong(keys, ';', values);
  for (int i = 0; i < GetQuestionCount(); ++i) {
    const CQuestionAna* q = GetQuestionAt(i);
    // All three parts are needed, since questions can share a code and differ in values or recode.
    // The values must agree in number and order.
    if (q->GetCodeQuestion() == code && q->m_regroupingCode == recodeId && q->GetValues() == values) {
      index = i;
      return;
    }
  }
}

CQuestionAna* CEtude::DecodeQuestionKeys(std::int32_t code, const std::string& keys, std::int32_t recodeId) const {
  int index = -1;
  FindQuestionByKeys(code, keys, recodeId, index);
  return index >= 0 ? GetQuestionAt(index) : nullptr;
}

void CEtude::LoadResponseCounts(CQuestionAna& question) {
  std::unique_ptr<CSourceReponses> reader = CreateResponseSource(true);
  CMatriceReponses answers(1);
  // On failure the counts and m_countsLoaded stay as they were.
  if (!reader || !reader->ReadClosed(question, answers)) return;
  std::vector<std::int32_t> counts(static_cast<std::size_t>(question.GetNbreModalite()), 0);
  for (std::int32_t r = 0; r < answers.GetRowCount(); ++r)
    for (std::int32_t c = 0; c < answers.GetColumnCount(); ++c) {
      std::int16_t cell = answers.GetAt(r, c);
      // A cell is a response position; negative cells and those past the last response are
      // skipped. With three responses, cells 0, 2, 2 and -1 give counts 1, 0 and 2. Every column
      // counts, so an interview with several answers adds to several responses.
      if (cell >= 0 && static_cast<std::size_t>(cell) < counts.size()) ++counts[static_cast<std::size_t>(cell)];
    }
  for (int i = 0; i < question.GetNbreModalite(); ++i) question.ResponseAt(i).m_count = counts[static_cast<std::size_t>(i)];
  question.m_countsLoaded = true;
}

// An unknown level code falls back to 0, the interview level.
int CEtude::GetQuestionLevelIndex(const CQuestionAna& question) const {
  int index = 0;
  return FindLevelByCode(question.m_levelCode, index, *this) ? index : 0;
}

// Reads "name" or "name:number". "Q1:3" gives question Q1 with suffix 3, "Q1" gives suffix -1. The
// split is at the last colon and holds only if the part before it names a question; otherwise the
// whole text is tried, so a name containing a colon can still be found.
bool CEtude::ResolveVariable(const std::string& text, int& index, long& suffix) const {
  std::size_t colon = text.rfind(':');
  if (colon != std::string::npos && FindQuestionIndexByName(text.substr(0, colon), index)) {
    suffix = CStaticTools::ToLong(std::string_view(text).substr(colon + 1));
    return true;
  }
  suffix = -1;
  return FindQuestionIndexByName(text, index);
}

// index must be valid. False means the question is not closed, no source could be created or the
// read failed; ReadVariableNumeric does the same for numeric questions.
bool CEtude::ReadVariableClosed(int index, int level, CMatriceReponses& matrix) {
  CQuestionAna* q = GetQuestionAt(index);
  if (!q->IsClosed()) return false;
  std::unique_ptr<CSourceReponses> reader = CreateResponseSource(true);
  return reader && reader->ReadClosedAtLevel(*q, level, matrix);
}

bool CEtude::ReadVariableNumeric(int index, int level, CVecteur& vector) {
  CQuestionAna* q = GetQuestionAt(index);
  if (!q->EstNumerique()) return false;
  std::unique_ptr<CSourceReponses> reader = CreateResponseSource(true);
  return reader && reader->ReadNumericAtLevel(*q, level, vector);
}

// A recode without a study deletes nothing and returns false.
bool CRecodage::DeleteStored() { return m_etude && m_etude->DeleteStoredRecode(m_id); }

std::string CEtude::UnknownCodesText(const CQuestionAna& question,
                                     const std::vector<std::int32_t>& codes) {
  std::string list;
  for (std::int32_t code : codes) list += (list.empty() ? "" : ", ") + std::to_string(code);
  std::string text = platform::strings::LoadString(kStrUnknownCodes);
  // The order must follow that of the marks in the text. With a text such as "%s (%d): %s",
  // caption "Age", code 12 and unknown codes 7 and 9 give "Age (12): 7, 9".
  const struct {
    const char* mark;
    std::string value;
  } fields[] = {{"%s", question.GetShortCaption()},
                {"%d", std::to_string(question.GetCodeQuestion())},
                {"%s", list}};
  std::size_t from = 0;
  for (const auto& f : fields) {
    const std::size_t at = text.find(f.mark, from);
    if (at == std::string::npos) break;
    text.replace(at, 2, f.value);
    // The search resumes behind the inserted value, so a "%d" or "%s" inside a caption is not
    // mistaken for a mark.
    from = at + f.value.size();
  }
  return text;
}

void CEtude::ReportUnknownCodes(const CQuestionAna& question,
                                const std::vector<std::int32_t>& codes) {
  // Shows the message once per question until EmptyLists clears the set. The empty test comes
  // first so that a call without codes does not use up that one message.
  if (codes.empty() || !m_unknownCodesReported.insert(&question).second) return;
  ShowMessage(UnknownCodesText(question, codes));
}

}  // namespace zizuzoz
