/*
 * Feeds a study from its survey database: one class supplies the questionnaire with its recodes,
 * computed variables, sub-populations and weightings, the other supplies the answers and writes
 * answers back. Answer requests pass through Ready, which opens the database read-only and fixes
 * the level plan on first use. Closed and numeric answers are looked up in the study's caches
 * first; a miss is served from the data folder, from the tables, from the record keys for loop
 * questions, or by reading the source question of a recode and computing from it. Rows are
 * numbered by the key map of the question's level, so results of two levels cannot be matched row
 * by row without conversion. Writes use a second connection, opened at the first write.
 */
#include "analysis/data/DataErrors.h"
#include "analysis/data/DBSources.h"

#include "analysis/data/AnalysisTables.h"
#include "analysis/data/DataFolder.h"
#include "analysis/data/LectureRecodages.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/data/Regroupement.h"
#include "analysis/study/Caches.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/Vecteur.h"
#include "analysis/variables/Recodages.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "analysis/study/StudyStrings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace zizuzoz {

namespace {

// Turns the exceptions of the database layer into a message and a false. `db` is assigned only
// when the open succeeds.
bool OpenDatabase(const std::string& path, bool readOnly, platform::jet::Database& db, SMessage& error) {
  try {
    db = platform::jet::Database::Open(path, readOnly);
    return true;
  } catch (const std::exception& e) {
    error = OpenFailure(path, e);
    return false;
  }
}

}  // namespace

// ---- Questionnaire ----------------------------------------------------------

CDBQuestionnaire::CDBQuestionnaire(CEtude* study, std::string path, std::vector<std::unique_ptr<CRecodage>>* recodes)
    : CSourceQuestionnaire(study), m_path(std::move(path)), m_recodes(recodes) {}

bool CDBQuestionnaire::Open() {
  SMessage reason;
  // The check comes first, so m_db is opened only on a file accepted as a survey. Its reason is
  // nested in the message, whichever of the two is chosen.
  if (!stx::CheckSurveyDatabase(m_path, &reason)) {
    // A file the layer could not open is not said to be no survey.
    m_error = reason.id == kStrFailureWithDetail ? SMessage{kStrCannotOpenSurvey, {m_path}, {reason}}
                                                 : SMessage{64339, {m_path}, {reason}};
    return false;
  }
  return OpenDatabase(m_path, /*readOnly*/ true, m_db, m_error);
}

bool CDBQuestionnaire::LoadQuestionnaire(CQuestionnaire& questionnaire) {
  // Reads through the path and not through m_db, so this call does not depend on Open.
  if (!questionnaire.ReadFromQesFormat(m_path)) {
    m_error = {64340, {m_path}, {}};
    return false;
  }
  return true;
}

// The qualified name is needed: inside the class the plain name would find this member, which
// hides the free function taking a database.
bool CDBQuestionnaire::HasComputedVariables() { return m_db.IsOpen() && zizuzoz::HasComputedVariables(m_db); }

bool CDBQuestionnaire::ReadComputedVariables(std::vector<std::unique_ptr<CQuestionCalculee>>& definitions) {
  return m_db.IsOpen() && zizuzoz::ReadComputedVariables(m_db, definitions, m_error);
}

bool CDBQuestionnaire::LoadRecodes(ObArray<CQuestionAna>& questions, ObArray<CNiveau>& levels) {
  // With nowhere to keep recodes, or no open database, there is nothing to load, and that counts
  // as success.
  if (!m_recodes || !m_db.IsOpen()) return true;
  std::vector<std::int32_t> levelCodes;
  for (const auto& level : levels) levelCodes.push_back(level->GetCodeQuestion());
  std::vector<std::unique_ptr<CRecodage>> read;
  // Recodes are read into a local list first, so a failed read adds neither questions nor recodes
  // to the study.
  if (!ReadRecodes(m_db, m_etude->m_fileVersion, m_etude, levelCodes, read, m_error)) return false;
  for (auto& recode : read) {
    AddRecodedQuestions(*recode, questions);
    // Moving the unique_ptr does not move the recode itself, so a pointer to it taken while the
    // questions were added stays good for as long as m_recodes keeps it.
    m_recodes->push_back(std::move(recode));
  }
  return true;
}

bool CDBQuestionnaire::ReadSubPopulationList(ObArray<CChampEtude>& list) {
  return m_db.IsOpen() && zizuzoz::ReadSubPopulationList(m_db, list, m_error);
}

bool CDBQuestionnaire::GetWeightingList(ObArray<CRedressement>& list) {
  return m_db.IsOpen() && zizuzoz::GetWeightingList(m_db, list, m_error);
}

// ---- Answers ------------------------------------------------------------------

CDBReponses::CDBReponses(CEtude& study, std::string path, bool useDataFiles)
    : m_study(study), m_path(std::move(path)), m_useDataFiles(useDataFiles) {}

InvertPlan CDBReponses::LevelPlan(const CEtude& study) {
  InvertPlan plan;
  plan.completedOnly = study.m_completedOnly;
  for (int i = 0; i < study.GetNiveauCount(); ++i) {
    const CNiveau& level = study.GetNiveau(i);
    LevelInfo info{i == 0 ? 0 : level.GetCodeQuestion(), i == 0 ? 1 : level.m_responseTable, i == 0 ? 0 : level.GetLevel()};
    // A loop's records are where its questions are: the level's own table
    // number, when the questionnaire gave none, comes from them.
    if (i > 0)
      for (int k = 0; k < study.GetQuestionCount(); ++k) {
        const CQuestionAna* q = study.GetQuestionAt(k);
        // The first question of the level that is no loop question and has a table decides. If
        // there is none, the number taken from the level stands.
        if (q->m_levelCode == info.code && !q->m_loopFlag && q->m_responseTable > 0) {
          info.table = q->m_responseTable;
          break;
        }
      }
    plan.levels.push_back(info);
  }
  return plan;
}

// Lists the stored closed and numeric questions together with what is needed to place their
// answers: the level, the record counts under the interviews, and for each enclosing loop the item
// every record belongs to. The level plan is built afresh here, while m_plan keeps the one made by
// Open.
bool CDBReponses::BuildInvertPlan(InvertPlan& plan) {
  if (!Ready()) return false;
  plan = LevelPlan(m_study);
  for (int k = 0; k < m_study.GetQuestionCount(); ++k) {
    const CQuestionAna* q = m_study.GetQuestionAt(k);
    // Loop questions are answered from the record keys and recodes are computed from their source,
    // so neither has answers of its own to invert.
    if (q->m_loopFlag || q->GetRecodage() || q->GetValueCount() != 0) continue;
    if (!q->IsClosed() && q->m_typeQuestion != nuv::kTypeNumeric) continue;
    InvertPlan::Question entry;
    entry.question = q;
    entry.level = m_study.GetQuestionLevelIndex(*q);
    // A level index outside the study is treated as the interview level, which needs no loop axes.
    if (entry.level < 0 || entry.level >= m_study.GetNiveauCount()) entry.level = 0;
    if (entry.level > 0) {
      const KeyMap* keys = nullptr;
      // Loads the level, which must be done before its child counts are asked for; `keys` then
      // also serves the axes below.
      if (!LevelKeys(entry.level, keys)) return false;
      const CNiveau& level = m_study.GetNiveau(entry.level);
      if (!level.GetChildCounts(0, entry.childCounts)) {
        m_error = {64341, {q->GetShortcut()}, {}};
        return false;
      }
      std::vector<int> chain;  // outermost first
      // Walks up from the question's level and inserts each loop at the front. For level 3 with
      // parent 1, whose parent is 0, the chain grows from {3} to {1, 3}; level 0 is not a loop and
      // ends the walk.
      for (int a = entry.level; a > 0; a = GetParentLevelIndex(a, m_study)) chain.insert(chain.begin(), a);
      for (int a : chain) {
        const CNiveau& loop = m_study.GetNiveau(a);
        // The depth of a loop is also the place of its item code in a record key, since part 0 of
        // the key is the interview.
        const std::size_t at = static_cast<std::size_t>(loop.GetLevel());
        LoopAxis axis;
        for (int r = 0; r < loop.GetNbreModalite(); ++r) axis.codes.push_back(loop.GetResponseCode(static_cast<std::int16_t>(r)));
        if (axis.codes.empty()) {
          // A counter loop: its items are 1 up to the highest one recorded.
          std::int32_t highest = 0;
          for (const auto& [key, row] : *keys)
            if (at < static_cast<std::size_t>(key.GetSize())) highest = std::max(highest, key.GetAt(at));
          // Items nobody recorded get a place too. If the records hold 1, 2 and 4, the axis is 1,
          // 2, 3, 4 and item 4 has position 3, so a position is the item number less one.
          for (std::int32_t c = 1; c <= highest; ++c) axis.codes.push_back(c);
        }
        // One cell per record, indexed by the row number in the key map, so rows must run from 0
        // to size - 1. A record whose key is too short, or whose code is not on the axis, stays at
        // kEmptyCell.
        axis.positions.assign(keys->size(), kEmptyCell);
        for (const auto& [key, row] : *keys) {
          if (at >= static_cast<std::size_t>(key.GetSize())) continue;
          auto it = std::find(axis.codes.begin(), axis.codes.end(), key.GetAt(at));
          if (it != axis.codes.end())
            axis.positions[static_cast<std::size_t>(row)] = static_cast<std::int16_t>(it - axis.codes.begin());
        }
        entry.loops.push_back(std::move(axis));
      }
    }
    plan.questions.push_back(std::move(entry));
  }
  return true;
}

bool CDBReponses::Open() {
  // m_reader is set last, so it marks a complete open. After a failed open it is still null and
  // the next call tries again.
  if (m_reader) return true;
  if (!OpenDatabase(m_path, /*readOnly*/ true, m_db, m_error)) return false;
  m_tables = std::make_unique<CTablesReponses>(m_db);
  // The callback holds `this`, so this object must stay where it is for as long as m_tables can
  // call it.
  m_tables->m_onUnknownCodes = [this](const CQuestionAna& question, const std::vector<std::int32_t>& codes) {
    m_study.ReportUnknownCodes(question, codes);
  };
  // Taken once, at the first open. The study's levels must be in place by then, as later calls
  // return early and do not rebuild the plan.
  m_plan = LevelPlan(m_study);
  // With data files switched off the reader is given an empty folder name.
  const std::string folder = m_useDataFiles ? datafolder::GetDataFolder(m_path) : std::string();
  m_reader = std::make_unique<CLecteurReponses>(*m_tables, folder, m_plan, m_study.m_checkInversion);
  return true;
}

namespace {

// Sums up a file as size and time of last change, so a change of either gives another text. The
// error_code overloads do not throw on a missing or unreadable file; such a file gives "-".
std::string FileMark(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return "-";
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return "-";
  return std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
}

}  // namespace

// Gives a text to compare with an earlier one to see whether the answers may have changed. It
// combines the mark kept in the tables with, when data files are used, the state of two files of
// the data folder and whether the reader uses that folder.
std::string CDBReponses::DataMark() {
  if (!Ready()) return "unreadable";
  double mark = 0;
  char text[40] = "none";
  // Seventeen significant digits tell any two different doubles apart, and the longest such text,
  // 24 characters, fits the buffer. If no mark can be read, the text stays "none".
  if (m_tables->ReadAnswersMark(mark)) std::snprintf(text, sizeof text, "%.17g", mark);
  std::string out = text;
  if (m_useDataFiles) {
    const std::string folder = datafolder::GetDataFolder(m_path);
    out += m_reader->UsesDataFolder() ? " folder " : " tables ";
    out += FileMark(datafolder::StampPath(folder)) + " " + FileMark(datafolder::AnswersMarkPath(folder));
  }
  return out;
}

// To be called before m_reader, m_tables or m_plan is used: it opens on demand and also refuses a
// study without levels, so that m_plan.levels[0] exists afterwards.
bool CDBReponses::Ready() {
  if (!Open()) return false;
  if (m_plan.levels.empty()) {
    m_error = {64342, {}, {}};
    return false;
  }
  return true;
}

// Numbers the records of one level. The index is checked before `keys` is cleared, so a bad index
// leaves the caller's map alone.
bool CDBReponses::BuildKeyMap(int levelIndex, std::map<CCleReponse, std::int32_t>& keys) {
  if (!Ready()) return false;
  if (levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= m_plan.levels.size()) {
    m_error = {64425, {std::to_string(levelIndex)}, {}};
    return false;
  }
  keys.clear();
  if (!m_reader->BuildKeyMap(levelIndex, keys)) {
    m_error = m_reader->GetError();
    return false;
  }
  if (levelIndex == 0 || !m_plan.completedOnly) return true;
  // The rule reads "Completed" in the interview table only; a loop record of
  // an interview left out is left out too, or loop tables would count it.
  KeyMap interviews;
  if (!m_reader->BuildKeyMap(0, interviews)) {
    m_error = m_reader->GetError();
    return false;
  }
  std::set<std::int32_t> kept;
  // Part 0 of a key is the interview, at every level; it links a loop record to the interview it
  // belongs to.
  for (const auto& [key, row] : interviews) kept.insert(key.GetAt(0));
  KeyMap filtered;
  for (const auto& [key, row] : keys)
    if (kept.count(key.GetAt(0))) filtered.emplace_hint(filtered.end(), key, static_cast<std::int32_t>(filtered.size()));
  keys = std::move(filtered);
  return true;
}

// Loads the level and lends out its own key map. The pointer belongs to the level and must not be
// kept beyond it.
bool CDBReponses::LevelKeys(int levelIndex, const KeyMap*& keys) {
  CNiveau& level = m_study.GetNiveau(levelIndex);
  SMessage error;
  if (!level.Load(m_study, levelIndex, error)) {
    m_error = error;
    return false;
  }
  keys = &level.GetKeys();
  return true;
}

bool CDBReponses::RecodeSource(const CQuestionAna& question, const CQuestionAna*& source) {
  source = m_study.FindSourceQuestion(&question);
  if (source) return true;
  m_error = {64343, {question.GetShortcut()}, {}};
  return false;
}

// Gets the counts by which the Aggregate functions fold the rows of the source level into those of
// the target level. The indexes come from the recode, so they are checked against the study first.
bool CDBReponses::LevelRecodeCounts(const CQuestionAna& question, std::vector<std::int32_t>& counts) {
  const CRecodage& recode = *question.GetRecodage();
  const int from = recode.GetSourceLevel(), to = recode.GetTargetLevel();
  if (from < 0 || from >= m_study.GetNiveauCount() || to < 0 || to >= m_study.GetNiveauCount()) {
    m_error = {64344, {question.GetShortcut()}, {}};
    return false;
  }
  SMessage error;
  // Both levels have to be loaded before the counts are asked for, and the || order sees to that.
  if (!m_study.GetNiveau(to).Load(m_study, to, error) || !m_study.GetNiveau(from).Load(m_study, from, error) ||
      !m_study.GetNiveau(from).GetChildCounts(to, counts)) {
    // GetChildCounts gives no message of its own, so an empty `error` means that it was the step
    // that failed.
    m_error = error.Empty() ? SMessage{64345, {question.GetShortcut()}, {}} : error;
    return false;
  }
  return true;
}

bool CDBReponses::ReadLevelRecoded(const CQuestionAna& question, CMatriceReponses& answers) {
  const CQuestionAna* source = nullptr;
  CMatriceReponses own;
  std::vector<std::int32_t> counts;
  // The source is read through ReadClosed, so it may itself be a recode, and its answers come from
  // the cache when they are there. The order matters: `source` is set by the first call.
  if (!RecodeSource(question, source) || !ReadClosed(*source, own) || !LevelRecodeCounts(question, counts))
    return false;
  // The aggregation gets a copy, so whatever it sets on the question does not reach the study's
  // own one.
  CQuestionAna recoded(question);
  AggregateClosed(recoded, *source, own, counts, question.GetRecodage()->GetSubType(), answers);
  return true;
}

// Intervals, listed values and regroupings are computed from their source's
// answers at the same level.
bool CDBReponses::ReadRecodedClosed(const CQuestionAna& question, CMatriceReponses& answers) {
  const CRecodage& recode = *question.GetRecodage();
  const CQuestionAna* source = nullptr;
  if (!RecodeSource(question, source)) return false;
  switch (recode.GetKind()) {
    case CRecodage::kLevelModalite:
      return ReadLevelRecoded(question, answers);
    case CRecodage::kIntervalle:
    case CRecodage::kDiscrete: {
      CVecteur values;
      // Both kinds sort numbers into classes, so the source is read as numeric although the result
      // is closed.
      if (!ReadNumeric(*source, values)) return false;
      if (recode.GetKind() == CRecodage::kIntervalle)
        ReadIntervalClasses(static_cast<const CRecodageIntervalle&>(recode), source->m_allowDK, values, answers);
      else
        ReadDiscreteClasses(static_cast<const CRecodageDiscrete&>(recode), source->m_allowDK, values, answers);
      return true;
    }
    case CRecodage::kModalite: {
      CMatriceReponses own;
      if (!ReadClosed(*source, own)) return false;
      // The derived question holds the top groups; repeated groups are not kept.
      CQuestionAna regrouped(question);
      RegroupAnswers(static_cast<const CRecodageModalite&>(recode), *source, own, 0, false, regrouped, answers);
      return true;
    }
    default:
      // Kinds that give numbers or texts, such as kLevelNumerique and kLevelOpen, end here, as
      // they have no closed answers.
      m_error = {64346, {question.GetShortcut()}, {}};
      return false;
  }
}

namespace {

// The study's caches hold answers of its own questions only (they are keyed
// by address).
template <class Cache, class T>
bool FromCache(const CEtude& study, Cache* cache, const CQuestionAna& question, T& answers) {
  int index = 0;
  T* cached = nullptr;
  // The address has to be that of a question in the study, so a local copy of a question goes past
  // the cache even when its content is the same.
  if (!cache || !study.FindQuestionIndex(&question, index) || !cache->Lookup(&question, cached)) return false;
  // Copied before the release, since after it the cache is free to drop the entry. Each successful
  // Lookup needs its Release.
  answers = *cached;
  cache->Release(&question, cached);
  return true;
}

template <class Cache, class T>
void ToCache(const CEtude& study, Cache* cache, const CQuestionAna& question, const T& answers) {
  int index = 0;
  if (!cache || !study.FindQuestionIndex(&question, index)) return;
  // The caller keeps `answers`, so the cache gets a heap copy of its own. After the Release the
  // copy must not be touched here.
  T* kept = new T(answers);
  cache->Add(&question, kept);
  cache->Release(&question, kept);  // deletes it when no slot took it
}

}  // namespace

bool CDBReponses::ReadClosed(const CQuestionAna& question, CMatriceReponses& answers) {
  if (FromCache(m_study, m_study.m_closedCache.get(), question, answers)) return true;
  // A failed read is not cached, so the next request tries again.
  if (!ReadClosedUncached(question, answers)) return false;
  ToCache(m_study, m_study.m_closedCache.get(), question, answers);
  return true;
}

bool CDBReponses::ReadNumeric(const CQuestionAna& question, CVecteur& answers) {
  if (FromCache(m_study, m_study.m_numericCache.get(), question, answers)) return true;
  if (!ReadNumericUncached(question, answers)) return false;
  ToCache(m_study, m_study.m_numericCache.get(), question, answers);
  return true;
}

bool CDBReponses::ReadClosedUncached(const CQuestionAna& question, CMatriceReponses& answers) {
  if (!Ready()) return false;
  // Tested before the loop flag, so a derived question that also carries the flag is computed from
  // its source and not read from the keys.
  if (question.GetRecodage()) return ReadRecodedClosed(question, answers);
  if (question.m_loopFlag) return ReadLoopClosed(question, answers);
  const int level = m_study.GetQuestionLevelIndex(question);
  const KeyMap* keys = nullptr;
  if (!LevelKeys(level, keys)) return false;
  // A data file is used only if it has exactly one row per key. When the completed-only rule
  // leaves 480 of 500 interviews, a file of 500 rows would pair answers with the wrong records, so
  // the tables are read instead. The same happens when the file cannot be read.
  if (m_reader->UsesDataFolder() && datafolder::ReadClosedDataFile(datafolder::GetDataFileName(
                                        datafolder::GetDataFolder(m_path), question), answers) &&
      answers.GetRowCount() == static_cast<std::int32_t>(keys->size()))
    return true;
  if (m_tables->ReadClosed(question, m_plan.levels[static_cast<std::size_t>(level)].depth, *keys, answers)) return true;
  m_error = m_tables->GetError();
  return false;
}

bool CDBReponses::ReadNumericUncached(const CQuestionAna& question, CVecteur& answers) {
  if (!Ready()) return false;
  if (question.GetRecodage()) {
    const CQuestionAna* source = nullptr;
    CVecteur own;
    std::vector<std::int32_t> counts;
    // Of the recodes, only a level recode of numbers has numeric answers; the other kinds are
    // refused before their source is read.
    if (question.GetRecodage()->GetKind() != CRecodage::kLevelNumerique) {
      m_error = {64347, {question.GetShortcut()}, {}};
      return false;
    }
    if (!RecodeSource(question, source) || !ReadNumeric(*source, own) || !LevelRecodeCounts(question, counts))
      return false;
    AggregateNumeric(own, counts, question.GetRecodage()->GetSubType(), answers);
    return true;
  }
  if (question.m_loopFlag) return ReadLoopNumeric(question, answers);
  const int level = m_study.GetQuestionLevelIndex(question);
  const KeyMap* keys = nullptr;
  if (!LevelKeys(level, keys)) return false;
  // As for closed answers, the file must hold one value per key, or the tables are read.
  if (m_reader->UsesDataFolder() && datafolder::ReadNumericDataFile(datafolder::GetDataFileName(
                                        datafolder::GetDataFolder(m_path), question), answers) &&
      answers.GetSize() == static_cast<std::int32_t>(keys->size()))
    return true;
  if (m_tables->ReadNumeric(question, m_plan.levels[static_cast<std::size_t>(level)].depth, *keys, answers)) return true;
  m_error = m_tables->GetError();
  return false;
}

// A loop question has no stored answer: the item a record belongs to is the last part of its key,
// and this turns that code into a response position.
bool CDBReponses::ReadLoopClosed(const CQuestionAna& question, CMatriceReponses& answers) {
  const KeyMap* keys = nullptr;
  if (!LevelKeys(m_study.GetQuestionLevelIndex(question), keys)) return false;
  std::map<std::int32_t, std::int16_t> positions;
  for (int i = 0; i < question.GetNbreModalite(); ++i) {
    const CModaliteAna& r = question.ResponseAt(i);
    // emplace keeps the first entry, so a code given twice stays with the earlier response.
    // Semi-open codes lead to the response that holds them: if response 2 has code 7 and semi-open
    // codes 20 and 21, all three give position 2.
    positions.emplace(r.GetCode(), static_cast<std::int16_t>(i));
    for (std::int32_t code : r.m_semiOpenCodes) positions.emplace(code, static_cast<std::int16_t>(i));
  }
  answers.Reset(1);
  answers.SetRowCount(static_cast<std::int32_t>(keys->size()));
  const int notAsked = question.FindNotAskedResponse();
  // Filled in beforehand, so that records skipped below, or with a code no response has, end as
  // not asked when the question has such a response.
  if (notAsked >= 0) answers.FillFirstColumn(static_cast<std::int16_t>(notAsked));
  for (const auto& [key, row] : *keys) {
    if (key.GetSize() == 0 || key.GetAt(key.GetSize() - 1) == -2) continue;
    auto it = positions.find(key.GetAt(key.GetSize() - 1));
    if (it != positions.end()) answers.SetAt(row, 0, it->second);
  }
  return true;
}

// The last key part is itself the value: key (12, 3) gives 3. A record with an empty key keeps the
// 0 filled in before.
bool CDBReponses::ReadLoopNumeric(const CQuestionAna& question, CVecteur& answers) {
  const KeyMap* keys = nullptr;
  if (!LevelKeys(m_study.GetQuestionLevelIndex(question), keys)) return false;
  answers.SetSize(static_cast<std::int32_t>(keys->size()));
  answers.Fill(0);
  for (const auto& [key, row] : *keys)
    if (key.GetSize() > 0) answers.SetAt(row, key.GetAt(key.GetSize() - 1));
  return true;
}

bool CDBReponses::ReadSystemField(int selector, std::vector<platform::jet::Value>& values) {
  const KeyMap* keys = nullptr;
  // System fields belong to the interview, so the keys are those of level 0 whatever the study's
  // other levels are.
  if (!Ready() || !LevelKeys(0, keys)) return false;
  if (m_tables->ReadSystemField(selector, *keys, values)) return true;
  m_error = m_tables->GetError();
  return false;
}

bool CDBReponses::AddFieldZeroValues(const CQuestionAna& question, CVecteur& values) {
  const KeyMap* keys = nullptr;
  if (!Ready() || !LevelKeys(0, keys)) return false;
  if (m_tables->AddFieldZeroValues(question, *keys, values)) return true;
  m_error = m_tables->GetError();
  return false;
}

// Prepares a write: hands out the interview keys and opens the writable connection the first time.
// The read connection stays read-only, and m_writeTables, set last, marks the second one as ready
// for later writes.
bool CDBReponses::Writer(const KeyMap*& interviews) {
  if (!Ready() || !LevelKeys(0, interviews)) return false;
  if (m_writeTables) return true;
  if (!OpenDatabase(m_path, /*readOnly*/ false, m_writeDb, m_error)) return false;
  m_writeTables = std::make_unique<CTablesReponses>(m_writeDb);
  return true;
}

bool CDBReponses::WriteClosedResponses(const CQuestionAna& question, std::span<const std::int16_t> block) {
  const KeyMap* keys = nullptr;
  // The keys are always those of the interviews, so the block written has to be at interview
  // level; the numeric and whole-question writes below work the same way.
  if (!Writer(keys)) return false;
  if (m_writeTables->WriteClosedBlock(question, block, *keys)) return true;
  m_error = m_writeTables->GetError();
  return false;
}

bool CDBReponses::WriteNumericResponses(const CQuestionAna& question, std::span<const double> block) {
  const KeyMap* keys = nullptr;
  if (!Writer(keys)) return false;
  if (m_writeTables->WriteNumericBlock(question, block, *keys)) return true;
  m_error = m_writeTables->GetError();
  return false;
}

bool CDBReponses::WriteQuestionData(const CQuestionAna& question, const CMatriceReponses* closed,
                                    const CVecteur* numeric) {
  const KeyMap* keys = nullptr;
  if (!Writer(keys)) return false;
  // Stays true for a question that is neither closed, numeric nor a date: nothing is written for
  // it and the call succeeds.
  bool written = true;
  if (question.IsClosed()) {
    if (!closed) {
      m_error = {64348, {question.GetShortcut()}, {}};
      return false;
    }
    const int count = question.GetNbreModalite();
    // Relies on the order of the responses: no answer last, don't know just before it. With 6
    // responses and both present, the positions are 4 and 5; -1 says that the question has none.
    const int dontKnow = question.m_allowDK ? count - 2 : -1;
    const int noAnswer = question.CanBeRecoded() ? count - 1 : -1;
    written = m_writeTables->WriteClosedMatrix(question, *closed, *keys, dontKnow, noAnswer);
  } else if (question.m_typeQuestion == nuv::kTypeNumeric || question.m_typeQuestion == nuv::kTypeDate) {
    if (!numeric) {
      m_error = {64349, {question.GetShortcut()}, {}};
      return false;
    }
    written = m_writeTables->WriteNumericVector(question, *numeric, *keys);
  }
  if (!written) m_error = m_writeTables->GetError();
  return written;
}

// Open answers go neither through the study's caches nor through the data folder, so each call
// reads the tables again. A level recode reads its source by calling this method again.
bool CDBReponses::ReadOpen(const CQuestionAna& question, std::vector<std::string>& answers) {
  if (!Ready()) return false;
  if (question.GetRecodage()) {
    const CQuestionAna* source = nullptr;
    std::vector<std::string> own;
    std::vector<std::int32_t> counts;
    // Only a level recode of texts can give open answers.
    if (question.GetRecodage()->GetKind() != CRecodage::kLevelOpen) {
      m_error = {64350, {question.GetShortcut()}, {}};
      return false;
    }
    if (!RecodeSource(question, source) || !ReadOpen(*source, own) || !LevelRecodeCounts(question, counts))
      return false;
    AggregateOpen(own, counts, answers);
    return true;
  }
  const int level = m_study.GetQuestionLevelIndex(question);
  const KeyMap* keys = nullptr;
  if (!LevelKeys(level, keys)) return false;
  if (m_tables->ReadOpen(question, m_plan.levels[static_cast<std::size_t>(level)].depth, *keys, answers)) return true;
  m_error = m_tables->GetError();
  return false;
}

// Answers go down from a level to one of its descendants (each record takes
// its ancestor's answer); going up is the level recodes' aggregation.
bool CDBReponses::Converted(const CQuestionAna& question, int from, int to) {
  // Nothing is converted here. This checks that `to` is `from` itself or lies below it, and loads
  // the target level so that the caller can convert afterwards.
  SMessage error;
  if (to < 0 || to >= m_study.GetNiveauCount()) {
    m_error = {64425, {std::to_string(to)}, {}};
    return false;
  }
  if (from == to) return true;
  if (!m_study.GetNiveau(to).Load(m_study, to, error)) {
    m_error = error;
    return false;
  }
  // Climbs from `to` towards the interviews. If level 3 has parent 1 and that has parent 0,
  // answers of levels 1 and 0 can go down to 3, while those of level 2 end in the message below.
  for (int a = to; a > 0;) {
    a = GetParentLevelIndex(a, m_study);
    if (a == from) return true;
  }
  m_error = {64351, {question.GetShortcut(), m_study.GetNiveau(to).GetShortcut()}, {}};
  return false;
}

bool CDBReponses::ReadClosedAtLevel(const CQuestionAna& question, int levelIndex, CMatriceReponses& answers) {
  const int from = m_study.GetQuestionLevelIndex(question);
  // Has to come before ConvertClosed, as it loads the target level and rules out levels that are
  // not descendants.
  if (!Converted(question, from, levelIndex)) return false;
  if (from == levelIndex) return ReadClosed(question, answers);
  CMatriceReponses own;
  // Read at the question's own level first, which also lets the cache serve it; the converted
  // matrix is not cached.
  if (!ReadClosed(question, own)) return false;
  if (m_study.GetNiveau(levelIndex).ConvertClosed(own, answers, from, levelIndex)) return true;
  m_error = {64352, {question.GetShortcut()}, {}};
  return false;
}

bool CDBReponses::ReadNumericAtLevel(const CQuestionAna& question, int levelIndex, CVecteur& answers) {
  const int from = m_study.GetQuestionLevelIndex(question);
  if (!Converted(question, from, levelIndex)) return false;
  if (from == levelIndex) return ReadNumeric(question, answers);
  CVecteur own;
  if (!ReadNumeric(question, own)) return false;
  // `own` has one value per record of `from`, and `answers` gets one per record of the target
  // level.
  if (m_study.GetNiveau(levelIndex).ConvertNumeric(own, answers, from, levelIndex)) return true;
  m_error = {64352, {question.GetShortcut()}, {}};
  return false;
}

}  // namespace zizuzoz
