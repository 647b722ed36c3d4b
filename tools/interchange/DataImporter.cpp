/*
 * Builds a survey from a source read record by record, which must be able to start again from its
 * first record. ImportIntoNewSurvey drives the work: BuildQuestionnaire reads the records to
 * choose a type and a response list for each column, then WriteInterviews or WriteInvertedStore
 * reads them again to store the answers. The questionnaire and the SColumn vector pass between
 * these steps, both indexed by column number, so questions must stay in column order. m_lastError
 * and m_cancelled tell the driver why a step returned false. The result grows in a work file that
 * replaces the target only once the passes have succeeded.
 */
#include "tools/interchange/DataImporter.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/FileCases.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/NumberEntryCodes.h"

namespace nuvratools {

using platform::jet::Value;
using platform::jet::VarType;

namespace {

constexpr const char* kPreparing = "Préparation du masque";          // 61252
constexpr const char* kImporting = "Importation des données";        // 61254
constexpr const char* kShortcutPrefix = "Q";

// Works byte by byte, so a letter that UTF-8 writes in several bytes is not folded as a character.
// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// At most `n` bytes of `s`, not splitting a UTF-8 character.
std::string CutUtf8(const std::string& s, std::size_t n) {
  // Past this test s[n] exists: it is the first byte left out. While that byte is a continuation
  // byte the cut would fall inside a character, so n moves back; "é" cut at 1 gives an empty
  // string.
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// The fewest decimals that write `number` as its shortest text does (2.9
// -> 1, 11.32 -> 2, 1e-05 -> 5), at most 15.
std::int16_t DecimalsOf(double number) {
  if (!std::isfinite(number) || number == std::floor(number)) return 0;
  // Comparing with the 15-digit text rather than with the number itself drops the noise of binary
  // arithmetic: 0.30000000000000004 becomes 0.3 here, and one decimal then matches.
  const double shortest = std::strtod(CStaticTools::FormatDoubleAsEnglish("%.15g", number).c_str(), nullptr);
  for (int d = 1; d < 15; ++d) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", d, number);
    if (std::strtod(text, nullptr) == shortest) return static_cast<std::int16_t>(d);
  }
  // Reached when 14 decimals still do not reproduce the value, as with 1e-20, which prints as zero
  // at each width tried.
  return 15;
}

// Physical memory free at the moment of the call, in bytes, or 256 MB when the system does not
// give both figures. WriteInvertedStore asks again before each batch of columns.
std::uint64_t AvailableMemory() {
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 256u << 20;
}

}  // namespace

std::string DatabaseErrorText(const std::string& source, const std::string& description) {
  return "Erreur de base de données " + source + " : " + description;
}

// What the import remembers about one column. While BuildQuestionnaire reads the records the keys
// are the texts as they came; before it returns it rebuilds the map with lower-case keys, so the
// writing passes must look values up through Lower.
struct CDataImporter::SColumn {
  std::unordered_map<std::string, int> values;  // value text -> response index
  std::int16_t decimals = 0;                     // the most any of its numbers carries
};

// Records the text without showing it and returns false, so a step can fail in a single return
// statement. ImportIntoNewSurvey shows the text afterwards.
bool CDataImporter::Fail(std::string text) {
  m_lastError = std::move(text);
  return false;
}

// Sorts a value into number, date, text or none and gives the text under which it is listed or
// stored. `number` is set only for numbers and dates, and `text` may keep the previous value's
// content when the result is none, so callers must test the kind before using either.
CDataImporter::Kind CDataImporter::KindOf(const Value& v, double& number, std::string& text) {
  switch (v.Type()) {
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
    case VarType::R4:
    case VarType::R8:
    case VarType::Decimal:
    case VarType::Currency:
      // Every width of integer and every decimal is a number (SQLite gives
      // its integers as 64-bit values).
      number = v.ToDouble();
      text = CStaticTools::FormatDoubleAsEnglish("%.16g", number);
      return Kind::number;
    case VarType::Bool:
      // True counts as 255, so a column of booleans gets the responses "0" and "255".
      number = v.ToLong(0) != 0 ? 255 : 0;
      text = CStaticTools::FormatDoubleAsEnglish("%.16g", number);
      return Kind::number;
    case VarType::Date:
      number = v.ToDouble();
      text = CMasqueSaisie::FormatDate(number);
      return Kind::date;
    case VarType::Text:
      text = v.ToText();
      // An empty text is no answer: it neither creates a response nor influences the column's
      // type.
      return text.empty() ? Kind::none : Kind::text;
    default:
      return Kind::none;
  }
}

// Settles the questionnaire in three steps: one question per column, a pass over the records that
// adjusts types and collects responses, then a final choice of type once the whole column is
// known. It expects a questionnaire without questions, since column c is later fetched as question
// c. Returns false only when the user cancels.
bool CDataImporter::BuildQuestionnaire(CQuestionnaire& q, std::vector<SColumn>& columns, int maxResponses,
                                       int maxNumeric, IImportUi* ui) {
  using namespace nuv;
  const std::uint32_t language = q.GetCurrentLanguage();
  const int count = GetColumnCount();
  columns.assign(static_cast<std::size_t>(count), SColumn{});
  for (int c = 0; c < count; ++c) {
    std::string name = GetColumnName(c);
    std::string shortcut;
    if (name.empty()) {
      // Columns without a name are numbered from 1: the third becomes "Q3".
      shortcut = kShortcutPrefix + std::to_string(c + 1);
    } else {
      shortcut = CutUtf8(name, 50);
      if (q.FindQuestionByShortcut(shortcut) >= 0) {
        // Three bytes are left for the number, which keeps the shortcut within 50 bytes up to
        // suffix 999. A second column "Age" becomes "Age2", a third "Age3".
        std::string base = CutUtf8(name, 47);
        for (int k = 2;; ++k) {
          shortcut = base + std::to_string(k);
          if (q.FindQuestionByShortcut(shortcut) < 0) break;
        }
      }
    }
    auto question = std::make_unique<CQuestion>(kElementQuestion, kTypeUnknown, shortcut);
    // WriteInterviews finds the answer slot again through this code, which is the column index
    // plus one.
    question->SetCodeQuestion(c + 1);
    question->m_creationValue = 1;
    question->SetLongCaption(language, name);
    q.AddQuestion(std::move(question));
  }
  if (ui) ui->SetStage(GetRecordCount(), kPreparing);
  int position = 0;
  double number = 0;
  std::string text;
  for (MoveFirst(); !IsEOF(); MoveNext()) {
    if (Cancelled(ui)) return false;
    if (ui) ui->SetPosition(++position);
    for (int c = 0; c < count; ++c) {
      Kind kind = KindOf(GetValue(c), number, text);
      if (kind == Kind::none) continue;
      CQuestion& question = *q.GetAdrQuestion(c);
      SColumn& col = columns[static_cast<std::size_t>(c)];
      if (kind == Kind::number) col.decimals = std::max(col.decimals, DecimalsOf(number));
      std::int16_t t = question.GetTypeQuestion();
      // As long as the column is a list, its type follows the kinds met so far: numbers only,
      // dates only, or plain closed once a text appears or the two mix. Dates followed by 12 turn
      // closed dates into closed. An open column matches none of these branches and stays open.
      if (t == kTypeUnknown || t == kTypeClosed || t == kTypeClosedNumbers || t == kTypeClosedDates) {
        if (kind == Kind::date) t = t == kTypeUnknown ? kTypeClosedDates : t == kTypeClosedNumbers ? kTypeClosed : t;
        else if (kind == Kind::text) t = kTypeClosed;
        else t = t == kTypeUnknown ? kTypeClosedNumbers : t == kTypeClosedDates ? kTypeClosed : t;
        question.SetTypeQuestion(t);
        // The map spares the search through all responses for a spelling already met. A new
        // spelling is compared without case, so "OUI" after "Oui" shares its response, and the
        // caption keeps the first spelling.
        if (!col.values.count(text)) {
          int found = -1;
          const std::string lower = Lower(text);
          for (int r = 0; r < question.GetNbreModalite() && found < 0; ++r)
            if (Lower(question.GetModalite(r).GetShortCaption(language)) == lower) found = r;
          if (found < 0) {
            auto response = std::make_unique<CModalite>(q.NewResponseId(), text);
            response->SetShortCaption(language, text);
            if (t == kTypeClosedNumbers) response->SetValue(number);
            found = question.AddModalite(std::move(response));
          }
          col.values.emplace(text, found);
        }
      } else if (t == kTypeDate && kind != Kind::date) {
        question.SetTypeQuestion(kTypeOpen);
      } else if (t == kTypeNumeric && kind != Kind::number) {
        question.SetTypeQuestion(kTypeOpen);
      }
      t = question.GetTypeQuestion();
      const int n = question.GetNbreModalite();
      std::int16_t next = t;
      // Number and date lists must exceed both limits before they are given up here, because a
      // later text could still make the column plain closed, where maxResponses alone counts. With
      // maxNumeric 20 and maxResponses 100, a column of 50 distinct numbers stays a list during
      // the pass; if no text comes, the final step makes it numeric.
      if (t == kTypeClosed && n > maxResponses) next = kTypeOpen;
      else if (t == kTypeClosedNumbers && n > maxNumeric && n > maxResponses) next = kTypeNumeric;
      else if (t == kTypeClosedDates && n > maxNumeric && n > maxResponses) next = kTypeDate;
      if (next != t) {
        if (next == kTypeNumeric) question.m_numericFlag = true;
        question.SetTypeQuestion(next);
        // No answer is lost with the responses: the writing pass reads the values from the source
        // again. The map is cleared with them because its indexes point into the destroyed list.
        question.DetruireModalites();
        col.values.clear();
      }
    }
  }
  for (int c = 0; c < count; ++c) {
    CQuestion& question = *q.GetAdrQuestion(c);
    std::int16_t t = question.GetTypeQuestion();
    // Still unknown means that no record held a usable value, so the column becomes a chapter
    // instead of a question.
    if (t == kTypeUnknown) {
      question.SetTypeElement(kElementChapter);
      continue;
    }
    question.SetTypeElement(kElementQuestion);
    // A number column keeps the decimals its values carry, so the exports
    // declare them.
    if (t == kTypeClosedNumbers || t == kTypeNumeric)
      question.m_length = std::max(question.m_length, columns[static_cast<std::size_t>(c)].decimals);
    if (t == kTypeClosedNumbers) {
      // The kinds are now certain, so maxNumeric decides alone. A list of exactly maxNumeric
      // numbers stays closed; one more makes the question numeric.
      if (question.GetNbreModalite() > maxNumeric) {
        question.SetTypeQuestion(kTypeNumeric);
        question.m_numericFlag = true;
        question.DetruireModalites();
      } else {
        question.SetTypeQuestion(kTypeClosed);
        question.m_numbersAsResponses = true;
        KeepNumbersAsEntryCodes(question);
      }
    } else if (t == kTypeClosedDates) {
      if (question.GetNbreModalite() > maxNumeric) {
        question.SetTypeQuestion(kTypeDate);
        question.DetruireModalites();
      } else {
        question.SetTypeQuestion(kTypeClosed);
      }
    } else if (t == kTypeOpen) {
      question.m_openFlag = true;
    }
    question.SortModalites(language);
  }
  // The maps now give the sorted responses' places.
  for (int c = 0; c < count; ++c) {
    SColumn& col = columns[static_cast<std::size_t>(c)];
    // Sorting has moved the responses, so indexes collected during the pass may point to the wrong
    // ones.
    col.values.clear();
    const CQuestion& question = q.GetQuestion(c);
    for (int r = 0; r < question.GetNbreModalite(); ++r)
      col.values.emplace(Lower(question.GetModalite(r).GetShortCaption(language)), r);
  }
  return true;
}

// Once set, the flag stays set until the next import, so a cancel seen in one step still holds in
// the driver, which uses it to tell a cancel from an error. Without a user interface nothing here
// can raise it.
bool CDataImporter::Cancelled(IImportUi* ui) {
  if (!m_cancelled && ui && ui->IsCancelRequested()) m_cancelled = true;
  return m_cancelled;
}

// Writes one interview per record into the file that ImportIntoNewSurvey has already created with
// its questionnaire. An interview that cannot be written does not stop the pass unless the user
// asks for that, so a true result does not mean that each record was stored.
bool CDataImporter::WriteInterviews(CQuestionnaire& q, std::vector<SColumn>& columns, const std::string& path,
                                    IImportUi* ui) {
  CDBStructure store(path);
  if (!store.Open(false)) return Fail(store.GetLastError());
  // Each interview goes at the end of the response tables: a cache of a few
  // pages serves, and the peak stays the same whatever the number of rows.
  // Nor is the file mapped: every page the writes touched would stay in the
  // process's memory, up to the map's 256 MB.
  store.GetDatabase().LimitPageCache(2048);
  store.GetDatabase().ReadThroughCache();
  const int count = GetColumnCount();
  if (ui) ui->SetStage(GetRecordCount(), kImporting);
  bool showErrors = ui != nullptr;
  int n = 0;
  double number = 0;
  std::string text;
  CMasqueSaisie m(&q);
  for (MoveFirst(); !IsEOF(); MoveNext()) {
    if (Cancelled(ui)) return false;
    // Counted for each record, written or not, so a failed interview leaves a gap and the
    // following ones keep the number of their source record.
    ++n;
    if (ui) ui->SetPosition(n);
    m.Creer(n, 0, false);
    for (int c = 0; c < count; ++c) {
      const CQuestion& question = q.GetQuestion(c);
      if (!question.EstQuestion()) continue;
      Kind kind = KindOf(GetValue(c), number, text);
      if (kind == Kind::none || text.empty()) continue;
      int slot = m.TrouverCodeQuestion(question.GetCodeQuestion(), 2, 0);
      if (slot < 0) continue;
      CMasqueSaisie::ErrorPtr error;
      // Stored unchecked: a value the question's rules would refuse is kept.
      switch (question.GetTypeQuestion()) {
        case nuv::kTypeClosed: {
          std::vector<std::int32_t> codes;
          // Keys are lower case since the end of BuildQuestionnaire. A text without an entry
          // stores an empty list of codes.
          auto it = columns[static_cast<std::size_t>(c)].values.find(Lower(text));
          if (it != columns[static_cast<std::size_t>(c)].values.end()) codes.push_back(question.GetModalite(it->second).GetCode());
          m.StockerReponseModalite(slot, false, codes, error);
          break;
        }
        case nuv::kTypeDate: m.StockerReponseDate(slot, text, false, error); break;
        case nuv::kTypeOpen: m.StockerReponseOuverte(slot, text, false, error); break;
        case nuv::kTypeNumeric: m.StockerReponseNumerique(slot, text, false, error); break;
        default: break;
      }
    }
    m.SetEndTime(platform::jet::Now().days);
    std::int32_t id = 0;
    if (!store.WriteMasque(q, m, id, n, 1, true, true)) {
      m_lastError = store.GetLastError();
      if (showErrors) {
        ui->ShowError(m_lastError);
        int answer = ui->AskShowNextErrors();
        // 0 stops the import, 2 goes on without showing further errors, and other answers go on
        // and ask again at the next one. Without a user interface the errors are recorded and the
        // pass continues.
        if (answer == 0) return false;
        if (answer == 2) showErrors = false;
      }
    }
  }
  return true;
}

// Stores the answers by column instead of by record. Columns are taken in batches that fit in
// memory, and the source is read from the start for each batch, so less free memory means more
// passes over the records.
bool CDataImporter::WriteInvertedStore(CQuestionnaire& q, std::vector<SColumn>& columns, CInvertedDB& db,
                                       IImportUi* ui) {
  const int count = GetColumnCount();
  const int records = std::max(GetRecordCount(), 0);
  if (ui) ui->SetStage(32768, kImporting);
  int start = 0;
  bool idsWritten = false;
  double number = 0;
  std::string text;
  while (start < count) {
    // Two thirds of the free memory, measured again for each batch after the previous batch's
    // vectors have been released.
    const std::uint64_t budget = 2 * (AvailableMemory() / 3);
    std::uint64_t size = 0;
    int end = start;
    for (; end < count; ++end) {
      const CQuestion& question = q.GetQuestion(end);
      // Estimated bytes per record: 2 for a 16-bit response index, 8 for a double, 510 for a text.
      // With 1,000,000 records and a budget of 2,000,000,000 bytes, three open columns take
      // 1,530,000,000 and a fourth would go over, so the batch ends at three.
      std::uint64_t per = !question.EstQuestion() ? 0
                          : question.GetTypeQuestion() == nuv::kTypeClosed ? 2
                          : question.GetTypeQuestion() == nuv::kTypeOpen ? 510 : 8;
      // The first column is accepted whatever its size; otherwise a column larger than the budget
      // would leave end equal to start and the loop would never advance.
      if (end > start && size + per * static_cast<std::uint64_t>(records) > budget) break;
      size += per * static_cast<std::uint64_t>(records);
    }
    std::vector<std::unique_ptr<CVectorResponse>> closed(static_cast<std::size_t>(end - start));
    std::vector<std::unique_ptr<CVectorNumeric>> numbers(static_cast<std::size_t>(end - start));
    std::vector<std::unique_ptr<CVectorOpen>> texts(static_cast<std::size_t>(end - start));
    for (int c = start; c < end; ++c) {
      const CQuestion& question = q.GetQuestion(c);
      if (!question.EstQuestion()) continue;
      std::size_t k = static_cast<std::size_t>(c - start);
      switch (question.GetTypeQuestion()) {
        case nuv::kTypeClosed:
          closed[k] = std::make_unique<CVectorResponse>(1);
          closed[k]->Resize(records);
          break;
        case nuv::kTypeOpen:
          texts[k] = std::make_unique<CVectorOpen>();
          texts[k]->SetSize(records);
          break;
        default:
          numbers[k] = std::make_unique<CVectorNumeric>();
          numbers[k]->Resize(records, true);
          break;
      }
    }
    std::int32_t r = 0;
    for (MoveFirst(); !IsEOF(); MoveNext(), ++r) {
      if (Cancelled(ui)) return false;
      // Position on a scale of 32768: the columns already done plus this batch's share of the
      // records read. With 10 columns, a batch of columns 4 to 7 and half the records read, this
      // is 0.4 + 0.4 * 0.5 = 0.6, or 19660. An unknown record count is skipped to avoid dividing
      // by zero.
      if (ui && records > 0)
        ui->SetPosition(static_cast<int>((static_cast<double>(end - start) / count * (r + 1) / records +
                                          static_cast<double>(start) / count) * 32768));
      for (int c = start; c < end; ++c) {
        const CQuestion& question = q.GetQuestion(c);
        if (!question.EstQuestion()) continue;
        std::size_t k = static_cast<std::size_t>(c - start);
        Kind kind = KindOf(GetValue(c), number, text);
        if (closed[k]) {
          auto& map = columns[static_cast<std::size_t>(c)].values;
          auto it = kind == Kind::none ? map.end() : map.find(Lower(text));
          // No answer is written as the index just past the last response: with three responses, 0
          // to 2 are answers and 3 means none. The vectors here may have to grow, since the record
          // count was only what the source announced.
          std::int16_t index = static_cast<std::int16_t>(it == map.end() ? question.GetNbreModalite() : it->second);
          while (closed[k]->GetRows() <= r) closed[k]->AppendEmptyRow();
          closed[k]->SetAt(r, 0, index);
        } else if (texts[k]) {
          // Numbers and dates in an open column keep their text.
          if (texts[k]->GetSize() <= r) texts[k]->SetSize(r + 1);
          texts[k]->SetAt(r, kind == Kind::none ? std::string() : text);
        } else if (numbers[k]) {
          bool isDate = question.GetTypeQuestion() == nuv::kTypeDate;
          double v = (isDate ? kind == Kind::date : kind == Kind::number) ? number : kNumericNoAnswer;
          while (numbers[k]->GetSize() <= r) numbers[k]->AppendEmpty();
          numbers[k]->SetAt(r, v);
        }
      }
    }
    // Done after the first batch because r then holds the number of records really read. The
    // identifiers run from 1 to r and are the same for all columns, so later batches do not write
    // them again.
    if (!idsWritten) {
      CVectorLevelID ids(1);
      ids.Resize(r);
      for (std::int32_t i = 0; i < r; ++i) ids.SetAt(i, 0, i + 1);
      if (!db.WriteLevelIdVector(0, 1, ids) || !db.WriteStoreHeader(r)) return Fail(db.GetLastError());
      idsWritten = true;
    }
    for (int c = start; c < end; ++c) {
      std::size_t k = static_cast<std::size_t>(c - start);
      const CQuestion& question = q.GetQuestion(c);
      // A column that is not a question has none of the three vectors and counts as written.
      bool ok = closed[k] ? db.WriteResponseVectorAtLevel(question, *closed[k])
                : texts[k] ? db.WriteOpenVectorAtLevel(question, *texts[k])
                : numbers[k] ? db.WriteNumericVectorAtLevel(question, *numbers[k]) : true;
      if (!ok) return Fail(db.GetLastError());
    }
    start = end;
  }
  // Only a source without columns gets here, since the loop above then never runs; the store still
  // receives its empty identifier vector and a header.
  if (!idsWritten) {
    CVectorLevelID ids(1);
    if (!db.WriteLevelIdVector(0, 1, ids) || !db.WriteStoreHeader(0)) return Fail(db.GetLastError());
  }
  return true;
}

namespace {

// An import's work file and what SQLite and the inverted store keep beside it.
void RemoveWorkFile(const std::string& temp) {
  // Errors are ignored on purpose of cleaning up: most of these files need not exist, and one that
  // cannot be removed must not stop the others.
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(temp + suffix, ec);
  std::filesystem::remove_all(CInvertedDB::FolderOf(temp), ec);
}

// The work files of earlier imports into `target` whose process has ended
// (killed, or the machine stopped): ".<name>.<pid>.import.qes".
void RemoveStaleWorkFiles(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const std::string prefix = "." + target.stem().string() + ".", suffix = ".import.qes";
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::vector<std::string> stale;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // The length test guarantees at least one character between prefix and suffix, so the two
    // cannot overlap in a short name.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits at most keep the number within a 32-bit pid. The digits test also protects other
    // surveys: for target "a.qes", the file ".a.b.123.import.qes" leaves "b.123" and is passed
    // over.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 sends nothing and only tests whether the process exists. Any error other than
    // ESRCH, such as a refusal for another user's process, means it may be alive, so its file
    // stays. This process's own file is left to the caller.
    if (pid == getpid() || (pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH))) continue;
    stale.push_back(entry.path().string());
  }
  for (const auto& path : stale) RemoveWorkFile(path);
}

}  // namespace

// Runs the whole import and returns true once the new survey is in place. Errors are shown and
// kept in m_lastError; a cancel returns false without a message. The `inverted` flag chooses
// between storing by interview and storing by column.
bool CDataImporter::ImportIntoNewSurvey(const std::string& target, bool inverted, int maxResponses, int maxNumeric,
                                        IImportUi* ui) {
  namespace fs = std::filesystem;
  auto report = [&](const std::string& text) {
    m_lastError = text;
    if (ui) ui->ShowError(text);
    return false;
  };
  m_cancelled = false;
  RemoveStaleWorkFiles(fs::path(target));
  if (auto* table = dynamic_cast<CTableImporter*>(this); table && !table->IsOpen())
    return report(DatabaseErrorText("NuvraTools", m_lastError));
  // A survey of that name is held to its replacement: refused while one of
  // our windows or programs has it open, or another client writes it.
  std::unique_ptr<platform::jet::ReplacementHold> hold;
  std::error_code held;
  if (fs::exists(target, held)) {
    try {
      hold = std::make_unique<platform::jet::ReplacementHold>(target);
    } catch (const platform::jet::JetError& e) {
      return report(platform::ui::FileFailureMessage(e, target));
    }
  }
  // Built beside the target under a name of its own, moved over it at the end.
  fs::path t(target);
  // The same folder keeps the final move within one file system, and the pid keeps two processes
  // importing to the same target from sharing a work file.
  std::string temp = (t.parent_path() / ("." + t.stem().string() + "." + std::to_string(getpid()) + ".import.qes")).string();
  std::string tempFolder = CInvertedDB::FolderOf(temp);
  std::error_code ec;
  // Clears what an earlier attempt under the same pid may have left, which RemoveStaleWorkFiles
  // skips.
  RemoveWorkFile(temp);
  bool ok = false;
  try {
    CQuestionnaire q;
    auto language = std::make_unique<CLanguage>(q.GetCurrentLanguage() ? q.GetCurrentLanguage() : 1036u, true);
    q.AddLanguage(std::move(language));
    std::vector<SColumn> columns;
    ok = BuildQuestionnaire(q, columns, maxResponses, maxNumeric, ui);
    // A read error can end the pass just as the end of the data does; types and responses would
    // then rest on part of the records only.
    if (ok && !GetReadError().empty()) ok = report(GetReadError());
    if (ok) {
      q.SetNewestFileVersion();
      // This store object is destroyed at the end of the block, before the writing pass opens the
      // same file through an object of its own.
      CDBStructure store(temp);
      if (!store.CreateDatabase(q.GetFileVersion()) || !store.DoSaveQuestionnaire(q) ||
          !store.VerifyResponseStructure(q)) {
        ok = report(store.GetLastError());
      }
    }
    if (ok) {
      if (inverted) {
        CInvertedDB db(temp, kModeCompressed);
        db.CreateFolder();
        ok = WriteInvertedStore(q, columns, db, ui);
      } else {
        ok = WriteInterviews(q, columns, temp, ui);
      }
      // The writing steps only record their failure, so it is shown here; a cancel is the user's
      // own choice and needs no message.
      if (!ok && ui && !m_cancelled) ui->ShowError(m_lastError);
      // A pass that stopped short would leave interviews out.
      if (ok && !GetReadError().empty()) ok = report(GetReadError());
    }
  } catch (const std::exception& e) {
    ok = report(DatabaseErrorText("NuvraTools", e.what()));
  }
  if (ok) {
    std::string error;
    if (inverted) {
      // The old store's files give way to the new ones; other files of the
      // folder stay.
      const std::string folder = CInvertedDB::FolderOf(target);
      fs::create_directories(folder, ec);
      for (const auto& entry : fs::directory_iterator(folder, ec))
        if (CInvertedDB::IsStoreFileName(entry.path().filename().string())) fs::remove(entry.path(), ec);
      for (const auto& entry : fs::directory_iterator(tempFolder, ec)) {
        fs::rename(entry.path(), fs::path(folder) / entry.path().filename(), ec);
        if (ec) {
          ok = report("cannot move " + entry.path().string() + ": " + ec.message());
          break;
        }
      }
      // Removes the folder only if it is empty, which is the case once its files have all been
      // moved.
      if (ok) fs::remove(tempFolder, ec);
    }
    // The survey file goes last, after the store files, so a failed move above leaves the target
    // file itself unreplaced.
    if (ok && !platform::files::ReplaceFile(temp, target, &error)) ok = report(error);
    // An inverted copy of the survey that was replaced no longer holds its data.
    if (ok && !inverted) CInvertedDB(target, kModeCompressed).DeleteStoreHeader();
  }
  // Cancels, errors and exceptions during the build all end here, with ok false and the work file
  // still to be removed.
  if (!ok) RemoveWorkFile(temp);
  return ok;
}

}  // namespace nuvratools
