#include "analysis/data/Inversion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>

#include "analysis/data/DataFolder.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/Vecteur.h"
#include "platform/files/Files.h"

namespace zizuzoz {

namespace {

bool IsFreeNumeric(const CQuestionAna& q) {
  return !q.IsClosed() && q.m_typeQuestion == nuv::kTypeNumeric;
}

// Each file written waits for its sync: a few are written at once, beside
// the reads. Every write has ended when the writers go.
class CFileWriters {
 public:
  ~CFileWriters() { Wait(); }
  void Add(std::function<bool(SMessage&)> job) {
    if (m_pending.size() >= kInFlight) Collect();
    m_pending.push_back(std::async(std::launch::async, [job = std::move(job)] {
      std::pair<bool, SMessage> result;
      result.first = job(result.second);
      return result;
    }));
  }
  bool Failed() const { return !m_error.Empty(); }
  // Waits for every write; false with the first failure's reason.
  bool Wait(SMessage* error = nullptr) {
    while (!m_pending.empty()) Collect();
    if (error && Failed()) *error = m_error;
    return !Failed();
  }

 private:
  void Collect() {
    auto [ok, error] = m_pending.front().get();
    m_pending.pop_front();
    if (!ok && m_error.Empty()) m_error = error.Empty() ? SMessage{64422} : error;
  }
  static constexpr std::size_t kInFlight = 4;
  std::deque<std::future<std::pair<bool, SMessage>>> m_pending;
  SMessage m_error;
};

}  // namespace

bool InvertDatabase(CTablesReponses& tables, const std::string& folder, const InvertPlan& plan,
                    SMessage& error, const std::function<bool(std::size_t)>& progress,
                    const std::vector<const KeyMap*>& loadedKeys, bool* recompute) {
  std::atomic<bool> failedComputed{false};
  if (folder.empty() || plan.levels.empty()) {
    error = {64420};
    return false;
  }
  platform::files::CreateFolders(folder);
  // What a killed run left goes; this run's stamp comes only at its end.
  datafolder::RemovePartialFiles(folder);
  if (!datafolder::SetStampAside(folder, error)) return false;
  // The run reads every response table whole: mapped, the file's pages would
  // all count in its memory.
  tables.ReadThroughCache();
  // The preloaded fields go whatever way the run ends.
  struct Dropper {
    CTablesReponses& tables;
    ~Dropper() { tables.DropPreloaded(); }
  } dropper{tables};
  // Each level's key map: the study's loaded one, or one made here.
  std::vector<KeyMap> made(plan.levels.size());
  std::vector<const KeyMap*> keys(plan.levels.size(), nullptr);
  std::size_t item = 0;
  auto step = [&]() {
    if (progress && !progress(item)) {
      error = {64421};
      return false;
    }
    ++item;
    return true;
  };
  double mark = 0;
  const bool haveMark = tables.ReadAnswersMark(mark);
  for (std::size_t l = 0; l < plan.levels.size(); ++l) {
    const LevelInfo& level = plan.levels[l];
    // Under the completed-only rule the study keeps a loop level's records of
    // completed interviews alone, where the files keep them all: only its
    // interview level serves then.
    keys[l] = l < loadedKeys.size() && (l == 0 || !plan.completedOnly) ? loadedKeys[l] : nullptr;
    if (!keys[l]) {
      if (!tables.BuildKeyMap(level.table, level.depth, l == 0 && plan.completedOnly, made[l])) {
        error = tables.GetError();
        return false;
      }
      keys[l] = &made[l];
    }
    if (!datafolder::WriteLevelFile(datafolder::GetLevelFileName(folder, level.code, level.depth),
                                    *keys[l], level.depth + 1, error) ||
        !step())
      return false;
  }
  // The questions' fields are read a group at a time, one pass per response
  // table for the group; a group bounds what the pass holds in memory. Ten:
  // at 1,000,000 interviews x 50 questions, with the study open, the run
  // peaks at 609 MB in 8 s (24 a group took more memory, 8 took 9.4 s). Only
  // the questions written are read, and each question's fields go once it
  // has its column, so the group shrinks as it is written.
  constexpr std::size_t kGroup = 10;
  const auto written = [](const CQuestionAna& q) { return q.IsClosed() || IsFreeNumeric(q); };
  CFileWriters writers;
  for (std::size_t index = 0; index < plan.questions.size(); ++index) {
    if (writers.Failed()) return writers.Wait(&error);
    if (index % kGroup == 0) {
      tables.DropPreloaded();
      std::map<std::pair<int, int>, std::vector<const CQuestionAna*>> byTable;  // (table, depth)
      for (std::size_t k = index; k < std::min(index + kGroup, plan.questions.size()); ++k) {
        const auto& e = plan.questions[k];
        if (!written(*e.question)) continue;
        const int depth = plan.levels[static_cast<std::size_t>(e.level)].depth;
        std::vector<std::int32_t> perResponse;
        bool perPosition = false;
        e.question->GetTablePerResponse(perResponse, perPosition);
        std::set<int> used{e.question->m_responseTable};
        if (perPosition) used.insert(perResponse.begin(), perResponse.end());
        for (int t : used) byTable[{t, depth}].push_back(e.question);
      }
      for (const auto& [at, questions] : byTable)
        if (!tables.Preload(at.first, at.second, questions)) {
          error = tables.GetError();
          return false;
        }
    }
    const auto& entry = plan.questions[index];
    const CQuestionAna* question = entry.question;
    const std::string name = datafolder::GetDataFileName(folder, *question);
    const LevelInfo& info = plan.levels[static_cast<std::size_t>(entry.level)];
    const KeyMap& map = *keys[static_cast<std::size_t>(entry.level)];
    // The question's fields go unless a later entry of the group reads them too.
    const auto release = [&] {
      const std::size_t end = std::min((index / kGroup + 1) * kGroup, plan.questions.size());
      for (std::size_t k = index + 1; k < end; ++k)
        if (plan.questions[k].question == question) return;
      tables.ReleasePreloaded(*question);
    };
    if (question->IsClosed()) {
      CMatriceReponses m;
      if (!tables.ReadClosed(*question, info.depth, map, m)) {
        error = tables.GetError();
        return false;
      }
      release();
      const bool computed = entry.level == 0 && question->GetQuestionCalculee() != nullptr;
      writers.Add(
          [&folder, &entry, &failedComputed, computed, name, m = std::move(m)](SMessage& failure) {
            if (WriteLoopCombinationFiles(folder, *entry.question, &m, nullptr, entry.loops,
                                          entry.childCounts, failure) &&
                datafolder::WriteClosedDataFile(name, m, failure))
              return true;
            if (!computed) return false;
            // Never an older file in its place: without one the readers go to the tables.
            platform::files::RemoveFile(name);
            failedComputed = true;
            return true;
          });
    } else if (IsFreeNumeric(*question)) {
      CVecteur v;
      if (!tables.ReadNumeric(*question, info.depth, map, v)) {
        error = tables.GetError();
        return false;
      }
      release();
      writers.Add([&folder, &entry, name, v = std::move(v)](SMessage& failure) {
        return WriteLoopCombinationFiles(folder, *entry.question, nullptr, &v, entry.loops,
                                         entry.childCounts, failure) &&
               datafolder::WriteNumericDataFile(name, v, failure);
      });
    }
    if (!step()) return false;
  }
  if (!writers.Wait(&error)) return false;
  if (recompute) *recompute = failedComputed;
  // The mark read before the answers: a write during the run leaves the folder behind it.
  if (!haveMark) {
    std::remove(datafolder::AnswersMarkPath(folder).c_str());
  } else if (!datafolder::WriteAnswersMark(folder, mark, error)) {
    return false;
  }
  return datafolder::WriteStamp(folder, static_cast<std::int32_t>(keys[0]->size()), error);
}

LoopAxis NumericLoopAxis(const CVecteur& values, int maximum) {
  LoopAxis axis;
  for (int c = 1; c <= maximum; ++c) axis.codes.push_back(c);
  axis.codes.push_back(-1);
  axis.codes.push_back(-2);
  for (std::int32_t i = 0; i < values.GetSize(); ++i) {
    const double x = values.GetAt(i);
    std::int16_t p = kEmptyCell;
    if (x == kDontKnowValue)
      p = static_cast<std::int16_t>(maximum);
    else if (x == kMissingValue || x == 0)
      p = static_cast<std::int16_t>(maximum + 1);
    else if (x > 0 && x <= maximum)
      p = static_cast<std::int16_t>(std::trunc(x - 1));
    axis.positions.push_back(p);
  }
  return axis;
}

namespace {

struct Combination {
  const std::string& folder;
  const CQuestionAna& question;
  const CMatriceReponses* closed;
  const CVecteur* numeric;
  const std::vector<LoopAxis>& axes;
  const std::vector<std::int32_t>& childCounts;
  SMessage& error;
  std::vector<std::int32_t> codes;
  std::vector<std::int16_t> positions;

  bool Matches(std::int32_t record) const {
    for (std::size_t d = 0; d < axes.size(); ++d) {
      const auto& p = axes[d].positions;
      if (static_cast<std::size_t>(record) >= p.size() ||
          p[static_cast<std::size_t>(record)] != positions[d])
        return false;
    }
    return true;
  }

  bool Write() {
    const std::string name = datafolder::GetDataFileNameForKeys(folder, question, codes);
    const auto interviews = static_cast<std::int32_t>(childCounts.size());
    if (closed) {
      CMatriceReponses result(static_cast<std::int16_t>(closed->GetColumnCount()));
      result.SetRowCount(interviews);
      for (std::int32_t r = 0; r < interviews; ++r)
        for (std::int32_t c = 0; c < result.GetColumnCount(); ++c) result.SetAt(r, c, kEmptyCell);
      std::int32_t record = 0;
      for (std::int32_t i = 0; i < interviews; ++i)
        for (std::int32_t k = 0; k < childCounts[static_cast<std::size_t>(i)]; ++k, ++record)
          if (record < closed->GetRowCount() && Matches(record)) result.CopyRow(i, *closed, record);
      const int notAsked = question.FindNotAskedResponse();
      if (notAsked >= 0)
        for (std::int32_t r = 0; r < interviews; ++r) {
          bool empty = true;
          for (std::int32_t c = 0; c < result.GetColumnCount() && empty; ++c)
            empty = result.GetAt(r, c) == kEmptyCell;
          if (empty) result.SetAt(r, 0, static_cast<std::int16_t>(notAsked));
        }
      return datafolder::WriteClosedDataFile(name, result, error);
    }
    if (numeric) {
      CVecteur result(interviews);
      result.Fill(kMissingValue);
      std::int32_t record = 0;
      for (std::int32_t i = 0; i < interviews; ++i)
        for (std::int32_t k = 0; k < childCounts[static_cast<std::size_t>(i)]; ++k, ++record)
          if (record < numeric->GetSize() && Matches(record))
            result.SetAt(i, numeric->GetAt(record));
      return datafolder::WriteNumericDataFile(name, result, error);
    }
    return true;
  }

  bool Walk(std::size_t depth) {
    if (depth == axes.size()) return Write();
    const auto& axis = axes[depth];
    for (std::size_t p = 0; p < axis.codes.size(); ++p) {
      if (axis.codes[p] == -1 || axis.codes[p] == -2) continue;
      codes.push_back(axis.codes[p]);
      positions.push_back(static_cast<std::int16_t>(p));
      const bool ok = Walk(depth + 1);
      codes.pop_back();
      positions.pop_back();
      if (!ok) return false;
    }
    return true;
  }
};

}  // namespace

bool WriteLoopCombinationFiles(const std::string& folder, const CQuestionAna& question,
                               const CMatriceReponses* closed, const CVecteur* numeric,
                               const std::vector<LoopAxis>& axes,
                               const std::vector<std::int32_t>& childCounts, SMessage& error) {
  if (axes.empty()) return true;
  Combination walk{folder, question, closed, numeric, axes, childCounts, error, {}, {}};
  return walk.Walk(0);
}

namespace {

// The tables' interview count changes only with the answers, which move the
// survey's DateModifSaisie: counts are kept by data folder, mark and rule,
// so that each reader of a command does not walk the interviews again.
struct CountMemo {
  std::string folder;
  double mark = 0;
  bool completedOnly = false;
  std::int32_t count = 0;
};
std::mutex g_countsMutex;
std::vector<CountMemo> g_counts;  // the last few, newest last
constexpr std::size_t kKeptCounts = 8;

}  // namespace

CLecteurReponses::CLecteurReponses(CTablesReponses& tables, std::string folder,
                                   const InvertPlan& plan, bool checkInversion)
    : m_tables(tables), m_folder(std::move(folder)), m_plan(plan) {
  // The folder serves only the answers it was made from (their DateModifSaisie).
  double mark = 0;
  if (m_folder.empty()) return;
  if (!platform::files::FileExists(datafolder::StampPath(m_folder))) {
    // No stamp: an inversion that did not end may have left partial files.
    datafolder::RemovePartialFiles(m_folder);
    return;
  }
  if (!tables.ReadAnswersMark(mark) || !datafolder::SameAnswersMark(m_folder, mark)) return;
  std::int32_t count = 0;
  if (checkInversion) {
    bool known = false;
    {
      std::lock_guard<std::mutex> lock(g_countsMutex);
      for (const CountMemo& m : g_counts)
        if (m.folder == m_folder && m.mark == mark && m.completedOnly == plan.completedOnly) {
          count = m.count;
          known = true;
        }
    }
    if (!known) {
      count = GetInterviewCount();
      std::lock_guard<std::mutex> lock(g_countsMutex);
      if (g_counts.size() >= kKeptCounts) g_counts.erase(g_counts.begin());
      g_counts.push_back({m_folder, mark, plan.completedOnly, count});
    }
  }
  m_useFolder = datafolder::CheckStamp(m_folder, checkInversion, count);
}

std::int32_t CLecteurReponses::GetInterviewCount() {
  if (m_interviews >= 0) return m_interviews;
  std::int32_t counted = 0;
  m_interviews = !m_plan.levels.empty() &&
                         m_tables.CountKeys(m_plan.levels[0].table, m_plan.completedOnly, counted)
                     ? counted
                     : 0;
  return m_interviews;
}

bool CLecteurReponses::BuildKeyMap(int level, KeyMap& keys) {
  const LevelInfo& info = m_plan.levels[static_cast<std::size_t>(level)];
  if (m_useFolder && datafolder::ReadLevelFile(
                         datafolder::GetLevelFileName(m_folder, info.code, info.depth), keys))
    return true;
  keys.clear();
  return m_tables.BuildKeyMap(info.table, info.depth, level == 0 && m_plan.completedOnly, keys);
}

bool CLecteurReponses::ReadClosed(const CQuestionAna& question, int level,
                                  CMatriceReponses& answers) {
  if (m_useFolder &&
      datafolder::ReadClosedDataFile(datafolder::GetDataFileName(m_folder, question), answers))
    return true;
  KeyMap keys;
  return BuildKeyMap(level, keys) &&
         m_tables.ReadClosed(question, m_plan.levels[static_cast<std::size_t>(level)].depth, keys,
                             answers);
}

bool CLecteurReponses::ReadNumeric(const CQuestionAna& question, int level, CVecteur& answers) {
  if (m_useFolder &&
      datafolder::ReadNumericDataFile(datafolder::GetDataFileName(m_folder, question), answers))
    return true;
  KeyMap keys;
  return BuildKeyMap(level, keys) &&
         m_tables.ReadNumeric(question, m_plan.levels[static_cast<std::size_t>(level)].depth, keys,
                              answers);
}

}  // namespace zizuzoz
