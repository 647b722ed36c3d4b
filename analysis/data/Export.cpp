/*
 * Writes two kinds of survey file: a copy of a database cut down to the interviews a filter keeps,
 * and a new database holding chosen questions with their answers at one level. Both build the
 * result in "<target>.part" and move it over the target only when it is complete, so a failed or
 * stopped export leaves an existing target as it was. CPendingPart records that partial file in
 * the settings meanwhile, and RemoveAbandonedExportParts deletes those whose process has gone. In
 * a question set, one question's failure goes to `problems` and the others are still written.
 */
#include "analysis/data/Export.h"
#include "analysis/data/DataErrors.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <unordered_set>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "analysis/study/Settings.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/Vecteur.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace zizuzoz {

namespace {

// The exports' files being written, one "process id<TAB>path" a line in the
// settings, so that a start after a killed export can remove what it left.
constexpr const char* kPartsSection = "Export";
constexpr const char* kPartsKey = "PartialFiles";

std::vector<std::pair<long, std::string>> ReadParts() {
  std::vector<std::pair<long, std::string>> parts;
  std::istringstream in(GetSettingString(kPartsSection, kPartsKey, ""));
  for (std::string line; std::getline(in, line);) {
    // Lines without a tab or with nothing before it are skipped, so damaged settings cost only
    // their own entries.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(line.c_str(), &end, 10);
    // The number must run right up to the tab, so "12x" is refused. Ids of 0 or less are refused
    // too, because kill() would take them for process groups.
    if (end != line.c_str() + tab || pid <= 0) continue;
    parts.emplace_back(pid, line.substr(tab + 1));
  }
  return parts;
}

void WriteParts(const std::vector<std::pair<long, std::string>>& parts) {
  std::string text;
  for (const auto& [pid, path] : parts) text += std::to_string(pid) + "\t" + path + "\n";
  WriteSettingString(kPartsSection, kPartsKey, text);
}

// Registered while the export writes `path`, forgotten when it is done with it.
class CPendingPart {
 public:
  // Built before the partial file is created: a kill in between leaves at worst an entry for a
  // file that does not exist.
  explicit CPendingPart(std::string path) : m_path(std::move(path)) {
    auto parts = ReadParts();
    parts.emplace_back(static_cast<long>(::getpid()), m_path);
    WriteParts(parts);
  }
  ~CPendingPart() {
    auto parts = ReadParts();
    // Both the id and the path must match, so the entries of other processes and of this one's
    // other exports stay.
    std::erase_if(parts,
                  [&](const auto& p) { return p.first == ::getpid() && p.second == m_path; });
    WriteParts(parts);
  }
  CPendingPart(const CPendingPart&) = delete;
  CPendingPart& operator=(const CPendingPart&) = delete;

 private:
  std::string m_path;
};

}  // namespace

// Call it at start, before this process begins an export: entries under its own id are taken as
// left by an earlier process with the same number.
void RemoveAbandonedExportParts() {
  auto parts = ReadParts();
  if (parts.empty()) return;
  std::vector<std::pair<long, std::string>> kept;
  for (const auto& [pid, path] : parts) {
    // Another process writing it still: left to it. This process starting
    // again has no export under way.
    const bool running =
        pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    if (running) {
      kept.emplace_back(pid, path);
      continue;
    }
    // The path comes from the settings, so only a name ending in ".part" is deleted, whatever else
    // the entry may hold.
    if (path.size() > 5 && path.ends_with(".part")) platform::files::RemoveFile(path);
  }
  // The entries of processes still running are written back, so that a later start can deal with
  // them.
  WriteParts(kept);
}

bool ExportSubPopulation(const std::string& databasePath, const std::string& target,
                         const KeyMap& interviews, const CVecteur& filter, SMessage& error,
                         const std::function<void(int table)>& afterTable,
                         const std::function<bool(double done)>& progress) {
  // The first key value identifies the interview, so this set decides for the response tables at
  // every depth. An interview whose row lies outside the filter, or has 0 there, is left out and
  // loses its records.
  std::unordered_set<std::int32_t> kept;
  for (const auto& [key, row] : interviews)
    if (key.GetSize() > 0 && row >= 0 && row < filter.GetSize() && filter.GetAt(row) != 0) kept.insert(key.GetAt(0));
  const std::string partial = target + ".part";
  const CPendingPart pending(partial);
  platform::files::RemoveFile(partial);
  // A stop asked for by `progress` returns false without setting `error`, which is how the caller
  // can tell it from a failure.
  if (progress && !progress(0)) return false;
  try {
    platform::jet::Database::CopyFile(databasePath, partial);
  } catch (const std::exception& e) {
    error = {64361, {e.what(), databasePath, partial}};
    platform::files::RemoveFile(partial);
    return false;
  }
  try {
    platform::jet::Database db = platform::jet::Database::Open(partial);
    CTablesReponses tables(db);
    const int count = tables.CountResponseTables();
    // The copy is a tenth of the work; the records walked the rest.
    double total = 0, done = 0;
    // The tables are counted only for the progress share, so this pass is skipped when nobody
    // listens.
    if (progress)
      for (int t = 1; t <= count; ++t)
        total += db.OpenRecordset(CTablesReponses::ResponseTableName(t)).RecordCount();
    auto stopped = [&] {
      // With 500 of 2000 records walked this reports 0.1 + 0.9 * 0.25 = 0.325. Empty tables count
      // as finished, which also avoids dividing by zero.
      return progress && !progress(0.1 + 0.9 * (total > 0 ? done / total : 1));
    };
    if (stopped()) {
      db.Close();
      platform::files::RemoveFile(partial);
      return false;
    }
    // One transaction spans all the tables, so the copy never holds an interview in one table that
    // is already deleted from another.
    db.BeginTrans();
    for (int t = 1; t <= count; ++t) {
      platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(t));
      rs.SetIndex("PrimaryKey");
      rs.MoveFirst();
      while (!rs.IsEOF()) {
        if (!kept.count(rs.GetField("Cle1").ToLong(0)))
          rs.Delete();  // no current row afterwards: step on
        rs.MoveNext();
        // Asking every 4096 records keeps the callback's cost low while a stop is still noticed
        // soon.
        if (static_cast<long long>(++done) % 4096 == 0 && stopped()) {
          // The recordset is closed before the rollback and the database before the file is
          // removed, so nothing still holds the file when it goes.
          rs.Close();
          db.Rollback();
          db.Close();
          platform::files::RemoveFile(partial);
          return false;
        }
      }
      // Called inside the transaction, before the commit: a standard exception thrown here
      // abandons the whole export.
      if (afterTable) afterTable(t);
    }
    db.CommitTrans();
    // Closed before ReplaceFile, so that the file moved into place is complete and no longer open.
    db.Close();
  } catch (const std::exception& e) {
    // The message falls back on the target's name, the one the user knows, rather than the partial
    // file's.
    error = StepFailure(e, target, 64451);
    platform::files::RemoveFile(partial);
    return false;
  }
  std::string why;
  if (!platform::files::ReplaceFile(partial, target, &why)) {
    error = LayerText(why);
    platform::files::RemoveFile(partial);
    return false;
  }
  return true;
}

}  // namespace zizuzoz

#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/SourceReponses.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"

namespace zizuzoz {

namespace {

// A copy of `source` for the new file; `positions` maps the source's response
// positions to the copy's codes (-1 don't know, -2 no answer).
std::unique_ptr<CQuestion> CopyForExport(const CQuestionAna& source, std::int32_t id, std::int32_t& nextCode,
                                         std::vector<std::int32_t>& codes) {
  // Copying through CQuestion drops what belongs to the analysis question. The responses are then
  // taken off, last first so that the positions left do not shift, and rebuilt below with new
  // codes.
  auto copy = std::make_unique<CQuestion>(static_cast<const CQuestion&>(source));
  while (copy->GetNbreModalite() > 0) copy->RemoveModalite(copy->GetNbreModalite() - 1);
  copy->SetCodeQuestion(id);
  copy->SetShortcut(source.GetShortcut().substr(0, 50));
  // The new file has interviews only, so each question lands at level 1 whatever its source level.
  // The source's table numbers mean nothing there and are cleared.
  copy->m_level = 1;
  copy->m_responseTable = 0;
  copy->m_levelTable = 0;
  codes.clear();
  // With nextCode at 4, source codes 7, 9, -1 give `codes` = 4, 5, -1 and leave nextCode at 6. The
  // -1 and -2 responses are not added to the copy but keep their place in `codes`, because answer
  // cells hold positions.
  for (int i = 0; i < source.GetNbreModalite(); ++i) {
    const CModalite& r = source.GetModalite(i);
    if (r.GetCode() == -1 || r.GetCode() == -2) {
      codes.push_back(r.GetCode());
      continue;
    }
    auto response = std::make_unique<CModalite>(r);
    response->SetCode(nextCode);
    codes.push_back(nextCode++);
    copy->AddModalite(std::move(response));
  }
  return copy;
}

}  // namespace

// True means that the file was written, even if some questions failed: the caller must look at
// `problems` as well. False comes with `error`, and the partial file is removed.
bool ExportQuestionSet(CTablesReponses& reader, const QuestionSetExport& what, const std::string& target,
                       std::vector<SMessage>& problems, SMessage& error,
                       const std::function<void(int question)>& afterQuestion) {
  CQuestionnaire q;
  q.SetNewestFileVersion();
  for (std::size_t i = 0; i < what.languages.size(); ++i)
    q.AddLanguage(std::make_unique<CLanguage>(what.languages[i], i == 0));
  // Both counters run through the whole questionnaire, so no two questions share a code and no two
  // copied responses do either.
  std::int32_t id = 1, nextCode = 1;
  if (what.addVersion) {
    auto v = std::make_unique<CQuestion>();
    v->SetCodeQuestion(id++);
    v->SetShortcut("Version");
    for (std::uint32_t l : what.languages) v->m_longCaptions[l] = "Version";
    v->m_typeQuestion = nuv::kTypeNumeric;
    v->m_level = 1;
    q.AddQuestion(std::move(v));
  }
  std::vector<std::vector<std::int32_t>> codes(what.questions.size());
  // Level-recoded questions: their answers at the export level decide their copies' width.
  std::map<std::size_t, CMatriceReponses> recoded;
  std::set<std::size_t> unreadable;
  for (std::size_t i = 0; i < what.questions.size(); ++i) {
    const CQuestionAna& source = *what.questions[i];
    const CRecodage* recode = source.GetRecodage();
    if (!what.studyReader || !source.IsClosed() || !recode || recode->GetKind() != CRecodage::kLevelModalite) continue;
    CMatriceReponses m(1);
    if (what.studyReader->ReadClosedAtLevel(source, what.level, m))
      recoded.emplace(i, std::move(m));
    else
      unreadable.insert(i);
  }
  for (std::size_t i = 0; i < what.questions.size(); ++i) {
    auto copy = CopyForExport(*what.questions[i], id++, nextCode, codes[i]);
    if (auto it = recoded.find(i); it != recoded.end()) {
      // A matrix without columns still gives one answer field. Three columns give a multiple
      // question with three.
      const int columns = std::max<int>(1, it->second.GetColumnCount());
      copy->m_maxResponses = static_cast<std::int16_t>(columns);
      copy->m_multiple = columns > 1;
    }
    q.AddQuestion(std::move(copy));
  }

  const std::string partial = target + ".part";
  const CPendingPart pending(partial);
  platform::files::RemoveFile(partial);
  auto fail = [&](SMessage why) {
    error = std::move(why);
    platform::files::RemoveFile(partial);
    return false;
  };
  {
    // The store lives in its own block, so it is destroyed before the same file is opened again
    // below.
    CDBStructure store(partial);
    if (!store.CreateDatabase(q.GetFileVersion()) || !store.DoSaveQuestionnaire(q) ||
        !store.VerifyResponseStructure(q))
      return fail(LayerText(store.GetLastError()));
  }
  try {
    platform::jet::Database db = platform::jet::Database::Open(partial);
    // One completed interview per record, numbered from 1 in key order.
    std::vector<std::int32_t> ids(what.keys.size());
    {
      platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(1));
      db.BeginTrans();
      for (std::size_t row = 0; row < ids.size(); ++row) {
        rs.AddNew();
        // Cle1 is read while the new record is pending, and each row's number is kept because
        // later writes find their record by it.
        ids[row] = rs.GetField("Cle1").AsLong();
        rs.SetField("Completed", true);
        rs.Update();
      }
      db.CommitTrans();
    }
    // Writes one question over all the interviews. Its table may already hold their records, from
    // the loop above or from an earlier question, so a record found is edited and only a missing
    // one is added with its Cle1.
    auto writeRows = [&](const CQuestion& copy, const std::function<void(platform::jet::Recordset&, std::size_t)>& set) {
      platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(copy.m_responseTable));
      rs.SetIndex("PrimaryKey");
      // Each question has its own transaction: a failure undoes that question alone, and the
      // rethrow lets the loop below report it and go on.
      db.BeginTrans();
      try {
        for (std::size_t row = 0; row < ids.size(); ++row) {
          if (rs.SeekKeys("=", ids[row])) {
            rs.Edit();
          } else {
            rs.AddNew();
            rs.SetField("Cle1", ids[row]);
          }
          set(rs, row);
          rs.Update();
        }
        db.CommitTrans();
      } catch (...) {
        db.Rollback();
        throw;
      }
    };
    int n = 0;
    if (what.addVersion) {
      const CQuestion& v = q.GetQuestion(n++);
      writeRows(v, [&](platform::jet::Recordset& rs, std::size_t) {
        rs.SetField(CTablesReponses::FieldName(v.GetCodeQuestion(), 1), what.version);
      });
    }
    // `n` is the position in `q`, one ahead of `i` when the version question comes first. It
    // advances on `continue` too, so a skipped question does not shift the next ones.
    for (std::size_t i = 0; i < what.questions.size(); ++i, ++n) {
      const CQuestionAna& source = *what.questions[i];
      const CQuestion& copy = q.GetQuestion(n);
      try {
        if (unreadable.count(i)) {
          problems.push_back({64364, {source.GetShortcut()}, {what.studyReader->GetError()}});
          continue;
        }
        if (source.IsClosed()) {
          CMatriceReponses m;
          if (auto it = recoded.find(i); it != recoded.end()) {
            m = it->second;
          } else if (what.studyReader) {
            if (!what.studyReader->ReadClosedAtLevel(source, what.level, m)) {
              problems.push_back({64364, {source.GetShortcut()}, {what.studyReader->GetError()}});
              continue;
            }
          } else if (!reader.ReadClosed(source, what.depth, what.keys, m)) {
            problems.push_back({64364, {source.GetShortcut()}, {reader.GetError()}});
            continue;
          }
          // Rows are matched to interviews by position alone, so a different count would put
          // answers on the wrong interviews.
          if (static_cast<std::size_t>(m.GetRowCount()) != ids.size()) {
            problems.push_back({64362, {source.GetShortcut()}});
            continue;
          }
          writeRows(copy, [&](platform::jet::Recordset& rs, std::size_t row) {
            for (int c = 0; c < copy.GetNbMaxReponse(); ++c) {
              const std::int16_t cell = c < m.GetColumnCount() ? m.GetAt(static_cast<std::int32_t>(row), c) : kEmptyCell;
              // With `codes` = 4, 5, -1, cell 1 is stored as 5 and cell 2 as -1. A cell outside
              // the list is stored as -2, no answer, so each answer field of the record gets a
              // value.
              const std::int32_t code =
                  cell >= 0 && cell < static_cast<std::int16_t>(codes[i].size()) ? codes[i][static_cast<std::size_t>(cell)] : -2;
              rs.SetField(CTablesReponses::FieldName(copy.GetCodeQuestion(), c + 1), code);
            }
          });
        } else if (source.m_typeQuestion == nuv::kTypeNumeric || source.m_typeQuestion == nuv::kTypeDate) {
          CVecteur v;
          if (what.studyReader) {
            if (!what.studyReader->ReadNumericAtLevel(source, what.level, v)) {
              problems.push_back({64364, {source.GetShortcut()}, {what.studyReader->GetError()}});
              continue;
            }
          } else if (!reader.ReadNumeric(source, what.depth, what.keys, v)) {
            problems.push_back({64364, {source.GetShortcut()}, {reader.GetError()}});
            continue;
          }
          if (static_cast<std::size_t>(v.GetSize()) != ids.size()) {
            problems.push_back({64362, {source.GetShortcut()}});
            continue;
          }
          writeRows(copy, [&](platform::jet::Recordset& rs, std::size_t row) {
            const double x = v.GetAt(static_cast<std::int32_t>(row));
            // A missing value leaves the field unset, so the internal marker never reaches the
            // exported file.
            if (x != kMissingValue) rs.SetField(CTablesReponses::FieldName(copy.GetCodeQuestion(), 1), x);
          });
        } else if (source.m_typeQuestion == nuv::kTypeOpen) {
          std::vector<std::string> texts;
          // Texts are not brought to another level: only the export level's own are read.
          if (what.studyReader && source.GetEtude() &&
              source.GetEtude()->GetQuestionLevelIndex(source) != what.level) {
            problems.push_back({64363, {source.GetShortcut()}});
            continue;
          }
          if (!reader.ReadOpen(source, what.depth, what.keys, texts)) {
            problems.push_back({64364, {source.GetShortcut()}, {reader.GetError()}});
            continue;
          }
          if (texts.size() != ids.size()) {
            problems.push_back({64362, {source.GetShortcut()}});
            continue;
          }
          writeRows(copy, [&](platform::jet::Recordset& rs, std::size_t row) {
            // An empty text is not stored: its field stays unset, though the record itself is
            // still there.
            if (!texts[row].empty()) rs.SetField(CTablesReponses::FieldName(copy.GetCodeQuestion(), 1), texts[row]);
          });
        }
        // Reached only by questions that were not skipped above, so the calls can be fewer than
        // the questions.
        if (afterQuestion) afterQuestion(static_cast<int>(i));
      } catch (const std::exception& e) {
        problems.push_back({64364, {source.GetShortcut(), e.what()}});
      }
    }
    db.Close();
  } catch (const std::exception& e) {
    // What fails outside a single question, such as opening the file or numbering the interviews,
    // ends the export.
    return fail(StepFailure(e, target, 64452));
  }
  if (std::string why; !platform::files::ReplaceFile(partial, target, &why)) return fail(LayerText(why));
  return true;
}

}  // namespace zizuzoz
