/*
 * Imports a Dimensions source into a survey file and its inverted store, column by column instead
 * of interview by interview. ImportDimensionsColumns builds the questionnaire, fixes the sorted
 * list of case ids, and reads the case-level questions and the flat loop items in batches into
 * in-memory vectors whose rows follow that list. WriteLoopLevels then turns the loop items into
 * level tables, while SLevelPass queries the remaining loops through their own levels. The
 * questionnaire is saved after the data, because storing answers can widen questions and add typed
 * texts. The result is built under a temporary name and moved over the target at the end.
 */
#include "tools/dimensions/DimensionsColumnImport.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/files/Files.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/dimensions/CaseIds.h"
#include "tools/dimensions/DimensionsMeasure.h"
#include "tools/dimensions/DimensionsProvider.h"

namespace nuvratools::dimensions {
namespace {

// Marks an unanswered row of a numeric or date vector. HasValue compares with it exactly, so a
// source value equal to it would count as no answer.
constexpr double kNoNumber = -888888.88;
// Stored for numeric answers listed as don't know, and for values that are neither a number nor a
// date.
constexpr double kDkNumber = -999999.99;
constexpr std::size_t kColumnsPerQuery = 5;
constexpr std::size_t kLargeLoopRun = 100;
constexpr std::size_t kLoopSlice = 30;

enum class Kind { closed, numeric, date, open };

// One question at one place of the layout: inside loops, a question has a column for each item
// path. After CreateVectors exactly one of the three vectors is set, and other code picks its
// branch by testing the pointers: `closed` for closed questions, `texts` for open ones, `numbers`
// for numeric ones and dates.
struct SColumn {
  int question = -1;
  std::string name;
  std::vector<std::pair<int, std::int32_t>> path;  // enclosing loops, outermost first, with the item code
  Kind kind = Kind::open;
  std::vector<std::int32_t> codes;  // cell index -> response code (responses, other, don't know)
  std::string otherText;            // a semi-open question's helper field of typed texts, or ""
  std::unique_ptr<CVectorResponse> closed;
  std::unique_ptr<CVectorNumeric> numbers;
  std::unique_ptr<CVectorOpen> texts;
};

// For a closed column the first cell is enough, since StoreValue fills the cells from the left.
// The column's vector must exist.
bool HasValue(const SColumn& c, std::int32_t row) {
  if (c.closed) return c.closed->GetAt(row, 0) != -5;
  if (c.texts) return !c.texts->GetAt(row).empty();
  return c.numbers->GetAt(row) != kNoNumber;
}

double ValueToDouble(const SProviderValue& v) {
  switch (v.kind) {
    case SProviderValue::Kind::Integer: return static_cast<double>(v.integer);
    case SProviderValue::Kind::Double:
    case SProviderValue::Kind::Date: return v.number;
    default: return kDkNumber;
  }
}

// The kind of a question's vector and, for a closed one, the response code of
// each cell index (responses, then other and don't know). False for a kind
// that stores nothing.
bool SetKind(SColumn& c, const CQuestion& question) {
  if (question.EstAModalite()) {
    c.kind = Kind::closed;
    question.DonnerCodeModalites(c.codes, true);
    // The two extra codes go behind the responses in this order: with responses 1, 2 and 3, other
    // gets cell index 3 and don't know 4. Cells hold these indices, so the order must not change.
    if (question.EstSemiOuverte()) c.codes.push_back(nuv::kCodeOtherSpecify);
    if (question.m_allowDK) c.codes.push_back(nuv::kCodeNoAnswer);
  } else if (question.EstDate()) {
    c.kind = Kind::date;
  } else if (question.EstNumeriqueLibre()) {
    c.kind = Kind::numeric;
  } else if (question.EstOuverte()) {
    c.kind = Kind::open;
  } else {
    return false;
  }
  return true;
}

void CreateVectors(SColumn& c, const CQuestion& question, std::int32_t rows) {
  if (c.kind == Kind::closed) {
    // A width of at least 1 gives HasValue a first cell to look at.
    c.closed = std::make_unique<CVectorResponse>(std::max<std::int32_t>(1, question.GetNbMaxReponse()));
    c.closed->Resize(rows);
  } else if (c.kind == Kind::open) {
    c.texts = std::make_unique<CVectorOpen>();
    c.texts->SetSize(rows);
  } else {
    c.numbers = std::make_unique<CVectorNumeric>();
    c.numbers->Resize(rows, true);
    // The fill sets rows without an answer apart from rows answered with 0.
    c.numbers->Fill(kNoNumber);
  }
}

// One value of the source into row `at` of the column's vector.
void StoreValue(SColumn& c, std::int32_t at, const SProviderValue& v, CQuestionnaire& q,
                const CDimensionsCategoryTable& categories, const std::vector<double>& dkValues) {
  const bool null = v.kind == SProviderValue::Kind::Null;
  if (c.kind == Kind::closed) {
    if (null) return;
    CQuestion& question = *q.GetAdrQuestion(c.question);
    std::vector<std::int32_t> codes;
    if (!ParseCategoryList(v.text, codes, question, categories)) return;
    std::vector<std::int16_t> cells;
    for (std::int32_t code : codes) {
      // Cells hold the place of a code in the list, not the code: with codes 10, 20, 30 the answer
      // 20 is stored as 1. A code outside the list is dropped.
      auto it = std::find(c.codes.begin(), c.codes.end(), code);
      if (it != c.codes.end()) cells.push_back(static_cast<std::int16_t>(it - c.codes.begin()));
    }
    // An empty or unknown set leaves the row unanswered, as the interview import does.
    const std::int32_t width = static_cast<std::int32_t>(cells.size());
    // A row with more answers than the question allows widens the whole vector. The question's
    // maximum is raised with it, so that the questionnaire saved later agrees with the stored
    // width.
    if (width > c.closed->GetWidth()) {
      c.closed->SetWidth(width);
      question.m_maxResponses = static_cast<std::int16_t>(width);
    }
    for (std::int32_t i = 0; i < width; ++i) c.closed->SetAt(at, i, cells[static_cast<std::size_t>(i)]);
  } else if (c.kind == Kind::open) {
    if (!null) c.texts->SetAt(at, v.text);
  } else if (!null) {
    double x = ValueToDouble(v);
    // The don't-know list applies to numeric questions and is compared exactly.
    if (c.kind == Kind::numeric && std::find(dkValues.begin(), dkValues.end(), x) != dkValues.end()) x = kDkNumber;
    // A date that could not be converted is stored as 0, which still counts as an answer.
    if (c.kind == Kind::date && x == kDkNumber) x = 0;
    c.numbers->SetAt(at, x);
  }
}

// The typed text of row `at`'s other (specify) answer: a semi-open text of
// the question, whose code the cell then holds (the store keeps codes of
// 16 bits: past them the answer stays the other response).
void KeepOtherText(SColumn& c, std::int32_t at, const std::string& text, CQuestionnaire& q, std::int32_t& lastId) {
  auto it = std::find(c.codes.begin(), c.codes.end(), nuv::kCodeOtherSpecify);
  // The last id that may be given out is 32767, whose negative still fits a 16-bit cell.
  if (text.empty() || it == c.codes.end() || !c.closed || lastId >= INT16_MAX) return;
  const auto other = static_cast<std::int16_t>(it - c.codes.begin());
  for (std::int32_t i = 0; i < c.closed->GetWidth(); ++i) {
    if (c.closed->GetAt(at, i) != other) continue;
    // The counter advances only when a cell really holds the other response, so an unused text
    // takes no number. It runs on across questions.
    auto so = std::make_unique<CSemiOpen>(++lastId, text);
    so->m_language = q.GetCurrentLanguage();
    q.GetAdrQuestion(c.question)->AddSemiOpen(std::move(so));
    // Negative values mark typed texts among the response indices: text 1200 is stored as -1200.
    c.closed->SetAt(at, i, static_cast<std::int16_t>(-lastId));
    return;
  }
}

bool WriteColumn(CInvertedDB& db, const CQuestion& question, const SColumn& c) {
  return c.closed ? db.WriteResponseVectorAtLevel(question, *c.closed)
         : c.texts ? db.WriteOpenVectorAtLevel(question, *c.texts)
                   : db.WriteNumericVectorAtLevel(question, *c.numbers);
}

// A loop's own vector over its level rows: the iteration number of a counter
// loop, else the index of the loop's response for the row's item.
bool WriteLoopItems(CInvertedDB& db, CQuestion& loop, const CVectorLevelID& level) {
  // The last id of a level row is the item of the loop itself; those before it are the case and
  // the enclosing items.
  const std::int32_t rows = level.GetRows(), last = level.GetWidth() - 1;
  if (loop.GetTypeQuestion() == nuv::kLoopCounter) {
    CVectorNumeric items;
    items.Resize(rows, true);
    std::int32_t largest = 1;
    for (std::int32_t r = 0; r < rows; ++r) {
      items.SetAt(r, level.GetAt(r, last));
      largest = std::max(largest, level.GetAt(r, last));
    }
    // The highest iteration number becomes the loop's maximum, at least 1 and capped to what the
    // 16-bit field can hold.
    loop.m_maxResponses = static_cast<std::int16_t>(std::min<std::int32_t>(largest, INT16_MAX));
    return db.WriteNumericVectorAtLevel(loop, items);
  }
  std::vector<std::int32_t> codes;
  loop.DonnerCodeModalites(codes, true);
  CVectorResponse items(1);
  items.Resize(rows);
  for (std::int32_t r = 0; r < rows; ++r) {
    auto it = std::find(codes.begin(), codes.end(), level.GetAt(r, last));
    items.SetAt(r, 0, static_cast<std::int16_t>(it - codes.begin()));
  }
  return db.WriteLoopResponseVector(loop, items);
}

// Moves the survey file and its folder built under `temporary` over
// `target`. The survey file is what makes a survey: the old one leaves first
// and the new one comes last, so the target never pairs an old file with a
// new folder; on a failure the old survey is put back.
bool MoveIntoPlace(const std::string& temporary, const std::string& target, std::string& error) {
  const std::string folder = CInvertedDB::FolderOf(target);
  const std::string aside = TemporaryBeside(target) + ".old";
  const std::string asideFolder = CInvertedDB::FolderOf(aside);
  // Clears what an earlier run may have left under the aside names before the old survey is moved
  // there.
  platform::files::RemoveFile(aside);
  platform::files::RemoveFolder(asideFolder);
  const bool hadFile = platform::files::FileExists(target);
  const bool hadFolder = platform::files::FolderExists(folder);
  // Puts back only what was there before. The new folder may already stand in place, so it is
  // removed before the old one returns.
  auto restore = [&] {
    if (hadFolder) {
      platform::files::RemoveFolder(folder);
      platform::files::ReplaceFile(asideFolder, folder);
    }
    if (hadFile) platform::files::ReplaceFile(aside, target);
    return false;
  };
  // If this first move fails the target has not been touched and nothing needs restoring.
  if (hadFile && !platform::files::ReplaceFile(target, aside, &error)) return false;
  if (hadFolder && !platform::files::ReplaceFile(folder, asideFolder, &error)) {
    if (hadFile) platform::files::ReplaceFile(aside, target);
    return false;
  }
  if (!platform::files::ReplaceFile(CInvertedDB::FolderOf(temporary), folder, &error)) return restore();
  if (!platform::files::ReplaceFile(temporary, target, &error)) return restore();
  // The old survey is deleted only now, when both new parts are in place; until here it could
  // still be restored.
  platform::files::RemoveFile(aside);
  platform::files::RemoveFolder(asideFolder);
  return true;
}

// Each loop's level: a row for every case and item path that holds an answer
// somewhere below it (as an interview gets its iterations), the loop's own
// vector (the item per row), and its sub-questions' vectors on those rows.
bool WriteLoopLevels(const CQuestionnaire& q, const std::vector<SColumn>& columns, const CVectorLevelID& ids,
                     CInvertedDB& db, SDimensionsImportResult&) {
  // A column with the path (A, 1), (B, 3) enters A with depth 0 and B with depth 1.
  std::map<int, int> loops;  // loop question index -> its depth
  for (const SColumn& c : columns)
    for (std::size_t d = 0; d < c.path.size(); ++d) loops.emplace(c.path[d].first, static_cast<int>(d));
  for (const auto& [loop, depth] : loops) {
    // The set merges the columns that answer for the same case and item into one level row.
    std::set<std::vector<std::int32_t>> keys;
    for (const SColumn& c : columns) {
      // Skips columns outside this loop. Case-level columns have an empty path and stop here as
      // well, which matters because their vectors have already been released and HasValue would
      // read a null pointer.
      if (static_cast<int>(c.path.size()) <= depth || c.path[static_cast<std::size_t>(depth)].first != loop) continue;
      for (std::int32_t j = 0; j < ids.GetRows(); ++j) {
        if (!HasValue(c, j)) continue;
        // At depth 1, case 12 with the path (A, 1), (B, 3) gives the key 12, 1, 3: hence the width
        // of depth + 2.
        std::vector<std::int32_t> key{ids.GetAt(j, 0)};
        for (int d = 0; d <= depth; ++d) key.push_back(c.path[static_cast<std::size_t>(d)].second);
        keys.insert(std::move(key));
      }
    }
    const CQuestion& lq = q.GetQuestion(loop);
    const std::int32_t width = depth + 2;
    CVectorLevelID level(width);
    CRecordId rid;
    rid.SetSize(width);
    for (const auto& key : keys) {
      for (int k = 0; k < width; ++k) rid.SetAt(k, key[static_cast<std::size_t>(k)]);
      level.AppendRow(rid);
    }
    level.Sort();
    const std::int32_t rows = level.GetRows();
    if (!db.WriteLevelIdVector(lq.GetCodeQuestion(), width, level)) return false;
    if (lq.GetTypeQuestion() == nuv::kLoopCounter) {
      CVectorNumeric items;
      items.Resize(rows, true);
      for (std::int32_t r = 0; r < rows; ++r) items.SetAt(r, level.GetAt(r, width - 1));
      if (!db.WriteNumericVectorAtLevel(lq, items)) return false;
    } else {
      std::vector<std::int32_t> codes;
      lq.DonnerCodeModalites(codes, true);
      CVectorResponse items(1);
      items.Resize(rows);
      for (std::int32_t r = 0; r < rows; ++r) {
        auto it = std::find(codes.begin(), codes.end(), level.GetAt(r, width - 1));
        items.SetAt(r, 0, static_cast<std::int16_t>(it - codes.begin()));
      }
      if (!db.WriteLoopResponseVector(lq, items)) return false;
    }
    // The questions directly inside this loop, each over all its item columns.
    std::map<int, std::vector<const SColumn*>> byQuestion;
    // Questions of deeper loops are left out here; they are written when their own loop has its
    // turn.
    for (const SColumn& c : columns)
      if (static_cast<int>(c.path.size()) == depth + 1 && c.path.back().first == loop) byQuestion[c.question].push_back(&c);
    for (const auto& [question, parts] : byQuestion) {
      const CQuestion& sq = q.GetQuestion(question);
      // The columns of one question share its kind, so the first one decides which vector is
      // filled.
      const SColumn& head = *parts.front();
      CVectorResponse closed(1);
      CVectorNumeric numbers;
      CVectorOpen texts;
      if (head.closed) {
        std::int32_t cells = 1;
        // StoreValue widens columns one by one, so the joint vector takes the widest of them.
        for (const SColumn* c : parts) cells = std::max(cells, c->closed->GetWidth());
        closed.SetWidth(cells);
        closed.Resize(rows);
      } else if (head.texts) {
        texts.SetSize(rows);
      } else {
        numbers.Resize(rows, true);
        numbers.Fill(kNoNumber);
      }
      for (const SColumn* c : parts) {
        for (std::int32_t j = 0; j < ids.GetRows(); ++j) {
          // An unanswered item may have no level row at all, and if another question gave it one,
          // that row keeps its empty filling.
          if (!HasValue(*c, j)) continue;
          rid.SetAt(0, ids.GetAt(j, 0));
          for (int d = 0; d <= depth; ++d) rid.SetAt(d + 1, c->path[static_cast<std::size_t>(d)].second);
          std::int32_t at = 0;
          if (!level.FindRecord(rid, at)) continue;
          if (c->closed) {
            for (std::int32_t k = 0; k < c->closed->GetWidth(); ++k) closed.SetAt(at, k, c->closed->GetAt(j, k));
          } else if (c->texts) {
            texts.SetAt(at, c->texts->GetAt(j));
          } else {
            numbers.SetAt(at, c->numbers->GetAt(j));
          }
        }
      }
      const bool ok = head.closed ? db.WriteResponseVectorAtLevel(sq, closed)
                      : head.texts ? db.WriteOpenVectorAtLevel(sq, texts)
                                   : db.WriteNumericVectorAtLevel(sq, numbers);
      if (!ok) return false;
    }
  }
  return true;
}

// The level path of one hdata row: the case id, then each level's item code
// (a category value turned into its response's code). False when a field
// cannot be used.
bool ReadLevelPath(const std::vector<SProviderValue>& row, const CListe& chain, const CQuestionnaire& q,
                   const CDimensionsCategoryTable& categories, CRecordId& path) {
  const int levels = chain.GetSize() + 1;
  if (static_cast<int>(row.size()) < levels) return false;
  path.SetSize(levels);
  for (int i = 0; i < levels; ++i) {
    const SProviderValue& v = row[static_cast<std::size_t>(i)];
    // The chain lists the innermost loop first and the path the outermost: with two loops, field 1
    // belongs to chain entry 1 and field 2 to entry 0. Field 0 is the case id and has no loop.
    const CQuestion* loop = i ? &q.GetQuestion(chain.GetAt(chain.GetSize() - i)) : nullptr;
    std::int32_t code = 0;
    switch (v.kind) {
      case SProviderValue::Kind::Integer: {
        code = ProviderValueToLong(v);
        if (!loop) break;
        // The source delivers the value of a category, while level ids are made of response codes.
        // A number that matches no category stays as it is, as an iteration number does.
        for (int r = 0; r < loop->GetNbreModalite(); ++r) {
          auto it = categories.find(loop->GetModalite(r).GetCode());
          if (it != categories.end() && it->second.value == code) {
            code = loop->GetModalite(r).GetCode();
            break;
          }
        }
        break;
      }
      case SProviderValue::Kind::Double: code = static_cast<std::int32_t>(v.number); break;
      case SProviderValue::Kind::Text: {
        std::vector<std::int32_t> codes;
        // A text in the place of the case id is refused, and so is an empty category set.
        if (!loop || !ParseCategoryList(v.text, codes, *loop, categories) || codes.empty()) return false;
        code = codes.front();
        break;
      }
      // Null and date fields end here, and the callers then leave the row out.
      default: return false;
    }
    path.SetAt(i, code);
  }
  return true;
}

// The state of one pass over the level tables. It holds references, so the questionnaire, the case
// list and the other objects must outlive it; changes to questions made here reach the survey that
// is saved afterwards.
struct SLevelPass {
  CQuestionnaire& q;
  const CDimensionsCategoryTable& categories;
  CDimensionsProvider& provider;
  CInvertedDB& db;
  const std::string& idVariable;
  const CVectorLevelID& cases;
  const std::vector<double>& dkValues;
  SDimensionsImportResult& out;
  // ImportGroup keeps pointers to these entries while it adds others, which std::map allows: an
  // insertion does not move existing elements.
  std::map<int, CVectorLevelID> written;  // loop -> its level ids, once per import

  // Reports and sets the code but leaves the temporary files alone: ImportDimensionsColumns takes
  // the message back and passes it through its own cleanup.
  bool Fail(std::string text, std::int32_t code) {
    out.Report(std::move(text), code);
    out.code = code;
    return false;
  }

  bool ReadLevelIds(const CListe& chain, CVectorLevelID& ids) {
    ids.Reset(chain.GetSize() + 1);
    SRecordset rows;
    SProviderError error;
    // An empty question list asks for the level fields alone.
    if (!provider.Execute(BuildLevelSelect(idVariable, {}, chain, q, -1, -1), rows, error)) return false;
    CRecordId path;
    for (const auto& row : rows.rows)
      if (ReadLevelPath(row, chain, q, categories, path)) ids.AppendRow(path);
    return true;
  }

  // A table loop whose level cannot be queried: the full grid of cases by
  // categories, read from the flat case view.
  bool ImportGrid(const std::vector<int>& group, int loopIndex) {
    CQuestion& loop = *q.GetAdrQuestion(loopIndex);
    std::vector<std::int32_t> codes;
    loop.DonnerCodeModalites(codes, true);
    if (codes.empty()) return true;
    const auto k = static_cast<std::int32_t>(codes.size());
    const std::int32_t n = cases.GetRows();
    CVectorLevelID level(2);
    CRecordId rid;
    rid.SetSize(2);
    for (std::int32_t j = 0; j < n; ++j)
      for (std::int32_t c = 0; c < k; ++c) {
        rid.SetAt(0, cases.GetAt(j, 0));
        rid.SetAt(1, codes[static_cast<std::size_t>(c)]);
        level.AppendRow(rid);
      }
    level.Sort();
    if (!db.WriteLevelIdVector(loop.GetCodeQuestion(), 2, level) || !WriteLoopItems(db, loop, level))
      return Fail(db.GetLastError(), -3);
    // Remembered so that another group of the same loop does not build the level again.
    written[loopIndex] = level;
    const std::string prefix = BuildBlockPrefix(q, loopIndex, -1) + loop.GetShortcut();
    for (int g : group) {
      SColumn whole;
      whole.question = g;
      if (!SetKind(whole, q.GetQuestion(g))) return true;  // the questions after it are not imported
      std::vector<SColumn> parts(static_cast<std::size_t>(k));
      std::string list = idVariable.empty() ? "" : idVariable;
      for (std::int32_t c = 0; c < k; ++c) {
        SColumn& part = parts[static_cast<std::size_t>(c)];
        part.question = g;
        SetKind(part, q.GetQuestion(g));
        CreateVectors(part, q.GetQuestion(g), n);
        auto cat = categories.find(codes[static_cast<std::size_t>(c)]);
        // Adds one field per category, in the form loop[{category}].question, so one query brings
        // the question's whole grid.
        list += (list.empty() ? "" : ",") + prefix + "[{" + (cat == categories.end() ? "" : cat->second.name) + "}]." +
                BuildBlockPrefix(q, g, loopIndex) + q.GetQuestion(g).GetShortcut();
      }
      const std::string sql = "SELECT " + list + " FROM vdata";
      SRecordset rows;
      SProviderError error;
      if (!provider.Execute(sql, rows, error))
        return Fail("Erreur de base de données " + sql + " : " + error.description, -6);
      // The id, when there is one, takes the first field and shifts the answers by one.
      const std::size_t skip = idVariable.empty() ? 0 : 1;
      for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        rid.SetSize(1);
        // Without an id the row number stands in, by the same rule as in ReadCaseIds, so both must
        // see the cases in the same order.
        rid.SetAt(0, skip ? ProviderValueToLong(rows.rows[r][0]) : static_cast<std::int32_t>(r + 1));
        std::int32_t at = 0;
        if (!cases.FindRecord(rid, at)) continue;
        for (std::int32_t c = 0; c < k; ++c)
          StoreValue(parts[static_cast<std::size_t>(c)], at, rows.rows[r][skip + static_cast<std::size_t>(c)], q,
                     categories, dkValues);
      }
      CreateVectors(whole, q.GetQuestion(g), n * k);
      if (whole.closed) {
        std::int32_t width = 1;
        for (const SColumn& part : parts) width = std::max(width, part.closed->GetWidth());
        whole.closed->SetWidth(width);
      }
      for (std::int32_t j = 0; j < n; ++j)
        for (std::int32_t c = 0; c < k; ++c) {
          const SColumn& part = parts[static_cast<std::size_t>(c)];
          const std::int32_t row = j * k + c;
          if (part.closed)
            for (std::int32_t cell = 0; cell < part.closed->GetWidth(); ++cell)
              whole.closed->SetAt(row, cell, part.closed->GetAt(j, cell));
          else if (part.texts)
            whole.texts->SetAt(row, part.texts->GetAt(j));
          else
            whole.numbers->SetAt(row, part.numbers->GetAt(j));
        }
      if (!WriteColumn(db, q.GetQuestion(g), whole)) return Fail(db.GetLastError(), -3);
    }
    return true;
  }

  // The questions of one nearest loop: each enclosing loop's level ids and
  // items (once per import), then the answers a few questions per query.
  bool ImportGroup(const std::vector<int>& group) {
    CListe chain;
    q.IsQuestionInLoop(group.front(), chain);
    const int u = chain.GetSize();
    const CVectorLevelID* level = nullptr;
    // Goes from the outermost loop inwards, so `level` ends on the loop that holds the questions.
    // With two loops, d = 1 takes chain entry 1 and d = 2 entry 0.
    for (int d = 1; d <= u; ++d) {
      const int loopIndex = chain.GetAt(u - d);
      if (auto it = written.find(loopIndex); it != written.end()) {
        level = &it->second;
        continue;
      }
      // The part of the chain from this loop outwards; its level rows are therefore d + 1 ids
      // wide.
      CListe sub(chain.begin() + (u - d), chain.end());
      CVectorLevelID ids;
      CQuestion& loop = *q.GetAdrQuestion(loopIndex);
      if (!ReadLevelIds(sub, ids)) {
        // For loops other than table loops an unreadable level costs this group alone: it is
        // reported, and returning true lets the next groups be read.
        if (loop.GetTypeQuestion() != nuv::kLoopTable) {
          out.Report("Ne peut pas lire le niveau '" + loop.GetShortcut() + "'!", -8);
          return true;
        }
        if (u == 1) return ImportGrid(group, loopIndex);
      }
      ids.Sort();
      // Must come before the next statement, which moves the ids into the map.
      if (!WriteLoopItems(db, loop, ids) || !db.WriteLevelIdVector(loop.GetCodeQuestion(), d + 1, ids))
        return Fail(db.GetLastError(), -3);
      level = &(written[loopIndex] = std::move(ids));
    }
    if (!level) return true;
    const std::int32_t rows = level->GetRows();
    // Four questions share a query, but on a level of a million rows or more each question is read
    // by itself.
    const std::size_t most = rows >= 1000000 ? 1 : 4;
    for (std::size_t first = 0; first < group.size();) {
      std::vector<int> batch;
      while (first < group.size() && batch.size() < most) {
        const CQuestion& question = q.GetQuestion(group[first]);
        batch.push_back(group[first++]);
        // Tested after the question has joined the batch: a very wide closed question is still
        // read, as the last one of its query.
        if (question.EstAModalite() && question.GetNbMaxReponse() > 200) break;
      }
      std::vector<SColumn> columns;
      std::vector<int> read;
      for (int g : batch) {
        SColumn c;
        c.question = g;
        // A question that stores nothing is missing from both lists, which keeps the columns in
        // step with the fields of the query.
        if (!SetKind(c, q.GetQuestion(g))) continue;
        CreateVectors(c, q.GetQuestion(g), rows);
        columns.push_back(std::move(c));
        read.push_back(g);
      }
      if (read.empty()) continue;
      const std::string sql = BuildLevelSelect(idVariable, read, chain, q, -1, -1);
      SRecordset result;
      SProviderError error;
      if (!provider.Execute(sql, result, error)) {
        // This batch is lost; the next ones are still read.
        out.Report(sql, -10);
        continue;
      }
      CRecordId path;
      for (const auto& row : result.rows) {
        std::int32_t at = 0;
        // Rows are placed by their path and not by their position, so the answers may arrive in
        // another order than the level ids, and rows unknown to the level are ignored.
        if (!ReadLevelPath(row, chain, q, categories, path) || !level->FindRecord(path, at)) continue;
        // The case id and the u item codes come first: with two loops the first answer is field 3.
        for (std::size_t j = 0; j < columns.size(); ++j)
          StoreValue(columns[j], at, row[static_cast<std::size_t>(u) + 1 + j], q, categories, dkValues);
      }
      for (const SColumn& c : columns)
        if (!WriteColumn(db, q.GetQuestion(c.question), c)) return Fail(db.GetLastError(), -3);
    }
    return true;
  }

  bool Run(const std::set<int>& questions) {
    if (questions.empty()) return true;
    // The case id is the first part of a level path; without it no row could be joined to its
    // case. The questions are named in a message and the import goes on.
    if (idVariable.empty()) {
      std::string names;
      for (int i : questions) names += (names.empty() ? "" : ", ") + q.GetQuestion(i).GetShortcut();
      out.Report(
          "Sans ID, les données hiérarchiques ne peuvent pas être importées. Ces questions ont été sautées : " + names,
          -8);
      return true;
    }
    std::set<int> handled;
    // Collects the questions that share a nearest loop, even when others stand between them, so
    // that a loop's questions are read together.
    for (int i : questions) {
      if (handled.count(i)) continue;
      const int loop = FindEnclosingLoop(i, q);
      if (loop < 0) continue;
      std::vector<int> group;
      for (auto it = questions.find(i); it != questions.end(); ++it)
        if (!handled.count(*it) && FindEnclosingLoop(*it, q) == loop) {
          group.push_back(*it);
          handled.insert(*it);
        }
      if (!ImportGroup(group)) return false;
    }
    return true;
  }
};

}  // namespace

// Returns true once the new survey stands at the target, also when the source had no case; `out`
// then carries code 1 instead of 0. On false, `out` holds the message and code, and the temporary
// files have been removed.
bool ImportDimensionsColumns(const SDimensionsImportArgs& a, SDimensionsImportResult& out) {
  out = {};
  CDimensionsProvider provider;
  CQuestionnaire q;
  CDimensionsCategoryTable categories;
  if (!BuildImportQuestionnaire(a, provider, q, categories, out)) return false;

  const std::string temporary = TemporaryBeside(a.target);
  const std::string temporaryFolder = CInvertedDB::FolderOf(temporary);
  // The way out for failures after the temporary names are in use: it deletes both parts, so a
  // failed run leaves nothing beside the target.
  auto fail = [&](std::string text, std::int32_t code) {
    platform::files::RemoveFile(temporary);
    platform::files::RemoveFolder(temporaryFolder);
    out.Report(std::move(text), code);
    out.code = code;
    return false;
  };
  platform::files::RemoveFile(temporary);
  platform::files::RemoveFolder(temporaryFolder);
  CInvertedDB db(temporary, 2);
  if (!db.CreateFolder()) return fail(db.GetLastError(), -3);

  // A copy, because ReadCaseIds may replace the name by "ID" or empty it. The queries below must
  // use the name that worked.
  std::string idVariable = a.idVariable;
  bool hierarchical = true;
  std::vector<std::int32_t> read;
  std::string lastError;
  if (!ReadCaseIds(provider, idVariable, read, hierarchical, GetDefaultIdExpression(q), lastError))
    return fail(lastError, -6);
  CVectorLevelID ids(1);
  CRecordId rid;
  rid.SetSize(1);
  for (std::int32_t id : read) {
    rid.SetAt(0, id);
    ids.AppendRow(rid);
  }
  // Sort reports duplicate ids by returning false. This is a warning: the import continues with
  // the doubled rows in the list.
  if (!ids.Sort())
    out.Report("Il y a des IDS en doublon- ceci pourrait provoquer que les données ne soient pas "
               "importées correctement !",
               -7);
  // Level 0 is the case level itself. The rows of the case-level vectors written below follow the
  // order of this list.
  if (!db.WriteLevelIdVector(0, 1, ids)) return fail(db.GetLastError(), -3);
  const std::int32_t n = ids.GetRows();

  std::vector<double> dkValues;
  {
    std::vector<std::string> parts;
    CStaticTools::LireChaineSeparateurString(a.numericDk, ';', parts);
    for (const std::string& t : parts) {
      double d = 0;
      const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      // An entry counts only if it is a number to its last character: "-1;99;abc" gives -1 and 99.
      // from_chars takes no leading blank, so " 99" is dropped too.
      if (ec == std::errc() && p == t.data() + t.size()) dkValues.push_back(d);
    }
  }

  // Loops with a counter or preliminary loop in them, or deeper than the
  // expand level, are read from their level tables as a whole.
  const std::set<int> levelQuestions =
      LevelQuestions(q, hierarchical, a.expandLevel > 0 ? a.expandLevel : 99, true);
  // The other questions, in the order of an interview's layout.
  std::vector<SColumn> columns;
  {
    CMasqueSaisie layout(&q);
    layout.Creer(0, 0, false);
    for (int s = 0; s < layout.GetNbreReponse(); ++s) {
      const CReponse& r = layout.GetReponse(s);
      if (r.IsIteration() || r.GetQuestionIndex() < 0) continue;
      const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
      if (question.GetTypeElement() != nuv::kElementQuestion) continue;
      if (levelQuestions.count(r.GetQuestionIndex())) continue;
      SColumn c;
      // Climbs from the answer to the root and keeps the iterations. Inserting at the front turns
      // the order round, so the path begins with the outermost loop.
      for (int p = r.GetParent(); p >= 0; p = layout.GetReponse(p).GetParent()) {
        const CReponse& up = layout.GetReponse(p);
        if (up.IsIteration()) c.path.insert(c.path.begin(), {up.GetQuestionIndex(), up.m_iterationCode});
      }
      c.question = r.GetQuestionIndex();
      c.name = SlotName(q, layout, s, categories);
      if (!SetKind(c, question)) continue;
      // The helper field is read only if the question is semi-open and the source has such a
      // field.
      if (auto other = categories.find(OtherSpecifyKey(question.GetCodeQuestion()));
          question.m_semiOpen && other != categories.end())
        c.otherText = OtherTextName(c.name, other->second.name);
      columns.push_back(std::move(c));
    }
  }

  // Loop items are columns of the flat case view only: they are read from
  // vdata after the case-level ones, a whole run of one outermost loop per
  // query, or slices of 30 for a run of 100 or more.
  const std::size_t flatCount = static_cast<std::size_t>(
      std::stable_partition(columns.begin(), columns.end(), [](const SColumn& c) { return c.path.empty(); }) -
      columns.begin());
  auto outermost = [&](std::size_t k) { return columns[k].path.front().first; };
  CProgressSteps steps(a.progress, static_cast<int>(columns.size()));
  // Typed texts are numbered from the store's first free code.
  std::int32_t lastSemiOpen = nuv::qes::kFirstSemiOpenCode - 1;
  for (std::size_t first = 0, end = 0; first < columns.size(); first = end) {
    // Cancelling is possible between two queries. It ends like a failure, with code 1, and the
    // target stays as it was.
    if (!steps.At(static_cast<int>(first))) {
      out.cancelled = true;
      return fail("Opération annulée", 1);
    }
    if (first < flatCount) {
      end = std::min(flatCount, first + kColumnsPerQuery);
    } else {
      // The length of the run is measured from its true start, also when `first` lies in its
      // middle. A run of 120 is thus read as four slices of 30; measured from `first`, the 90 left
      // after the first slice would fall below 100 and go into one query.
      std::size_t runStart = first, runEnd = first;
      while (runStart > flatCount && outermost(runStart - 1) == outermost(first)) --runStart;
      while (runEnd < columns.size() && outermost(runEnd) == outermost(first)) ++runEnd;
      end = runEnd - runStart < kLargeLoopRun ? runEnd : std::min(runEnd, first + kLoopSlice);
    }
    const bool caseView = hierarchical && first < flatCount;
    std::string list;
    // A name that already contains a bracket, such as a loop item, must not be wrapped again.
    auto bracketed = [](const std::string& name) {
      return name.find('[') == std::string::npos ? "[" + name + "]" : name;
    };
    // The helper fields of typed other (specify) texts come after the columns.
    std::vector<std::size_t> typed;
    for (std::size_t k = first; k < end; ++k) {
      SColumn& c = columns[k];
      list += (k == first ? "" : ",") + bracketed(c.name);
      CreateVectors(c, q.GetQuestion(c.question), n);
      if (!c.otherText.empty()) typed.push_back(k);
    }
    // Appended behind the columns, the helper fields leave the position of column k at (k - first)
    // + skip.
    for (std::size_t k : typed) list += "," + bracketed(columns[k].otherText);
    const bool keyed = !idVariable.empty();
    const std::string view = caseView ? "hdata" : "vdata";
    const std::string key = caseView ? "[" + idVariable + "]" : idVariable;
    const std::string sql = "SELECT " + (keyed ? key + "," : std::string()) + list + " FROM " + view;
    SRecordset rows;
    SProviderError perr;
    out.queries.push_back(sql);
    if (!provider.Execute(sql, rows, perr))
      return fail("Erreur de base de données " + sql + " : " + perr.description, -6);
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
      const auto& row = rows.rows[r];
      rid.SetAt(0, keyed ? ProviderValueToLong(row[0]) : static_cast<std::int32_t>(r + 1));
      std::int32_t at = 0;
      // A row whose id is not in the case list has no place in the vectors and is passed over.
      if (!ids.FindRecord(rid, at)) continue;
      const std::size_t skip = keyed ? 1 : 0;
      for (std::size_t k = first; k < end; ++k) StoreValue(columns[k], at, row[(k - first) + skip], q, categories, dkValues);
      // Runs after the columns of the row have been stored, because KeepOtherText replaces the
      // cell in which StoreValue put the other response. With an id and five columns, the first
      // helper field is field 6.
      for (std::size_t t = 0; t < typed.size(); ++t) {
        const SProviderValue& v = row[(end - first) + skip + t];
        if (v.kind == SProviderValue::Kind::Text) KeepOtherText(columns[typed[t]], at, v.text, q, lastSemiOpen);
      }
    }
    for (std::size_t k = first; k < end; ++k) {
      SColumn& c = columns[k];
      if (!c.path.empty()) continue;  // written with its loop's level below
      const CQuestion& question = q.GetQuestion(c.question);
      const bool ok = c.closed ? db.WriteResponseVectorAtLevel(question, *c.closed)
                      : c.texts ? db.WriteOpenVectorAtLevel(question, *c.texts)
                                : db.WriteNumericVectorAtLevel(question, *c.numbers);
      if (!ok) return fail(db.GetLastError(), -3);
      // Releasing the vectors after each batch keeps memory down to one batch of case-level
      // columns plus the loop items, which WriteLoopLevels still needs.
      c.closed.reset();
      c.texts.reset();
      c.numbers.reset();
    }
  }

  if (!WriteLoopLevels(q, columns, ids, db, out)) return fail(db.GetLastError(), -3);
  {
    SLevelPass pass{q, categories, provider, db, idVariable, ids, dkValues, out, {}};
    if (!pass.Run(levelQuestions)) {
      // Takes back the message and code that SLevelPass reported, since fail reports them again;
      // otherwise the user would see them twice.
      std::string why = std::move(out.messages.back());
      out.messages.pop_back();
      out.codes.pop_back();
      return fail(std::move(why), out.code);
    }
  }

  // Comes after the last query, because the level and grid queries are built from these shortcuts
  // and a renamed one would no longer match the source.
  MakeQuestionShortcutsUnique(q, a.prefixSubQuestions);
  {
    // Saved after the data: by now the questions carry their final response maxima and typed
    // texts. The block closes the file before it is moved.
    CDBStructure qes(temporary);
    if (!qes.CreateDatabase(q.GetFileVersion()) || !qes.DoSaveQuestionnaire(q) || !qes.DoSaveSemiOpens(q))
      return fail(qes.GetLastError(), -5);
  }
  // The main file last: the store claims its cases only once they are all there.
  if (!db.WriteStoreHeader(n)) return fail(db.GetLastError(), -3);
  std::string error;
  if (!MoveIntoPlace(temporary, a.target, error)) return fail(error, -5);
  out.imported = n;
  // An import without cases succeeds and replaces the target; code 1 tells the caller that it was
  // empty.
  out.code = n == 0 ? 1 : 0;
  out.Report(std::to_string(n) + " interview(s) importée(s)", out.code);
  return true;
}

}  // namespace nuvratools::dimensions
