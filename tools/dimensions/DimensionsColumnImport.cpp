#include "tools/dimensions/DimensionsColumnImport.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <set>

#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/dimensions/CaseIds.h"
#include "tools/dimensions/DimensionsMeasure.h"
#include "tools/dimensions/DimensionsProvider.h"

namespace nuvratools::dimensions {
namespace {

constexpr double kNoNumber = -888888.88;
constexpr double kDkNumber = -999999.99;
constexpr std::size_t kColumnsPerQuery = 5;

enum class Kind { closed, numeric, date, open };

struct SColumn {
  int question = -1;
  std::string name;
  std::vector<std::pair<int, std::int32_t>> path;  // enclosing loops, outermost first, with the item code
  Kind kind = Kind::open;
  std::vector<std::int32_t> codes;  // cell index -> response code (responses, other, don't know)
  std::unique_ptr<CVectorResponse> closed;
  std::unique_ptr<CVectorNumeric> numbers;
  std::unique_ptr<CVectorOpen> texts;
};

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

// Moves the folder and the survey file built under `temporary` over `target`;
// an existing survey is set aside first and removed only once the new one is in.
bool MoveIntoPlace(const std::string& temporary, const std::string& target, std::string& error) {
  const std::string folder = CInvertedDB::FolderOf(target);
  const std::string aside = TemporaryBeside(target) + ".old";
  platform::files::RemoveFolder(aside);
  const bool hadFolder = platform::files::FolderExists(folder);
  if (hadFolder && !platform::files::ReplaceFile(folder, aside, &error)) return false;
  if (!platform::files::ReplaceFile(CInvertedDB::FolderOf(temporary), folder, &error)) {
    if (hadFolder) platform::files::ReplaceFile(aside, folder);
    return false;
  }
  if (!platform::files::ReplaceFile(temporary, target, &error)) {
    platform::files::RemoveFolder(folder);
    if (hadFolder) platform::files::ReplaceFile(aside, folder);
    return false;
  }
  platform::files::RemoveFolder(aside);
  return true;
}

// Each loop's level: a row for every case and item path that holds an answer
// somewhere below it (as an interview gets its iterations), the loop's own
// vector (the item per row), and its sub-questions' vectors on those rows.
bool WriteLoopLevels(const CQuestionnaire& q, const std::vector<SColumn>& columns, const CVectorLevelID& ids,
                     CInvertedDB& db, SDimensionsImportResult&) {
  std::map<int, int> loops;  // loop question index -> its depth
  for (const SColumn& c : columns)
    for (std::size_t d = 0; d < c.path.size(); ++d) loops.emplace(c.path[d].first, static_cast<int>(d));
  for (const auto& [loop, depth] : loops) {
    std::set<std::vector<std::int32_t>> keys;
    for (const SColumn& c : columns) {
      if (static_cast<int>(c.path.size()) <= depth || c.path[static_cast<std::size_t>(depth)].first != loop) continue;
      for (std::int32_t j = 0; j < ids.GetRows(); ++j) {
        if (!HasValue(c, j)) continue;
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
    for (const SColumn& c : columns)
      if (static_cast<int>(c.path.size()) == depth + 1 && c.path.back().first == loop) byQuestion[c.question].push_back(&c);
    for (const auto& [question, parts] : byQuestion) {
      const CQuestion& sq = q.GetQuestion(question);
      const SColumn& head = *parts.front();
      CVectorResponse closed(1);
      CVectorNumeric numbers;
      CVectorOpen texts;
      if (head.closed) {
        std::int32_t cells = 1;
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

}  // namespace

bool ImportDimensionsColumns(const SDimensionsImportArgs& a, SDimensionsImportResult& out) {
  out = {};
  CDimensionsProvider provider;
  CQuestionnaire q;
  CDimensionsCategoryTable categories;
  if (!BuildImportQuestionnaire(a, provider, q, categories, out)) return false;

  const std::string temporary = TemporaryBeside(a.target);
  const std::string temporaryFolder = CInvertedDB::FolderOf(temporary);
  auto fail = [&](std::string text, std::int32_t code) {
    platform::files::RemoveFile(temporary);
    platform::files::RemoveFolder(temporaryFolder);
    out.messages.push_back(std::move(text));
    out.code = code;
    return false;
  };
  platform::files::RemoveFile(temporary);
  platform::files::RemoveFolder(temporaryFolder);
  CInvertedDB db(temporary, 2);
  if (!db.CreateFolder()) return fail(db.GetLastError(), -3);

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
  if (!ids.Sort())
    out.messages.push_back("Il y a des IDS en doublon- ceci pourrait provoquer que les données ne soient pas "
                           "importées correctement !");
  if (!db.WriteLevelIdVector(0, 1, ids)) return fail(db.GetLastError(), -3);
  const std::int32_t n = ids.GetRows();

  std::vector<double> dkValues;
  {
    std::vector<std::string> parts;
    CStaticTools::LireChaineSeparateurString(a.numericDk, ';', parts);
    for (const std::string& t : parts) {
      double d = 0;
      const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
      if (ec == std::errc() && p == t.data() + t.size()) dkValues.push_back(d);
    }
  }

  // The case-level questions, in the order of an interview's layout.
  std::vector<SColumn> columns;
  {
    CMasqueSaisie layout(&q);
    layout.Creer(0, 0, false);
    for (int s = 0; s < layout.GetNbreReponse(); ++s) {
      const CReponse& r = layout.GetReponse(s);
      if (r.IsIteration() || r.GetQuestionIndex() < 0) continue;
      const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
      if (question.GetTypeElement() != nuv::kElementQuestion) continue;
      if (!IsFlatVariable(r.GetQuestionIndex(), q, true, 99, 0)) continue;
      SColumn c;
      for (int p = r.GetParent(); p >= 0; p = layout.GetReponse(p).GetParent()) {
        const CReponse& up = layout.GetReponse(p);
        if (up.IsIteration()) c.path.insert(c.path.begin(), {up.GetQuestionIndex(), up.m_iterationCode});
      }
      c.question = r.GetQuestionIndex();
      c.name = SlotName(q, layout, s, categories);
      if (question.EstAModalite()) {
        c.kind = Kind::closed;
        question.DonnerCodeModalites(c.codes, true);
        if (question.EstSemiOuverte()) c.codes.push_back(nuv::kCodeOtherSpecify);
        if (question.m_allowDK) c.codes.push_back(nuv::kCodeNoAnswer);
      } else if (question.EstDate()) {
        c.kind = Kind::date;
      } else if (question.EstNumeriqueLibre()) {
        c.kind = Kind::numeric;
      } else if (question.EstOuverte()) {
        c.kind = Kind::open;
      } else {
        continue;
      }
      columns.push_back(std::move(c));
    }
  }

  // Loop items are columns of the flat case view only: they are read from
  // vdata, in batches of their own after the case-level ones.
  const std::size_t flatCount = static_cast<std::size_t>(
      std::stable_partition(columns.begin(), columns.end(), [](const SColumn& c) { return c.path.empty(); }) -
      columns.begin());
  for (std::size_t first = 0, end = 0; first < columns.size(); first = end) {
    end = std::min(first < flatCount ? flatCount : columns.size(), first + kColumnsPerQuery);
    const bool caseView = hierarchical && first < flatCount;
    std::string list;
    for (std::size_t k = first; k < end; ++k) {
      SColumn& c = columns[k];
      list += (k == first ? "" : ",") + (c.name.find('[') == std::string::npos ? "[" + c.name + "]" : c.name);
      const CQuestion& question = q.GetQuestion(c.question);
      if (c.kind == Kind::closed) {
        c.closed = std::make_unique<CVectorResponse>(std::max<std::int32_t>(1, question.GetNbMaxReponse()));
        c.closed->Resize(n);
      } else if (c.kind == Kind::open) {
        c.texts = std::make_unique<CVectorOpen>();
        c.texts->SetSize(n);
      } else {
        c.numbers = std::make_unique<CVectorNumeric>();
        c.numbers->Resize(n, true);
        c.numbers->Fill(kNoNumber);
      }
    }
    const bool keyed = !idVariable.empty();
    const std::string view = caseView ? "hdata" : "vdata";
    const std::string key = caseView ? "[" + idVariable + "]" : idVariable;
    const std::string sql = "SELECT " + (keyed ? key + "," : std::string()) + list + " FROM " + view;
    SRecordset rows;
    SProviderError perr;
    if (!provider.Execute(sql, rows, perr))
      return fail("Erreur de base de données " + sql + " : " + perr.description, -6);
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
      const auto& row = rows.rows[r];
      rid.SetAt(0, keyed ? ProviderValueToLong(row[0]) : static_cast<std::int32_t>(r + 1));
      std::int32_t at = 0;
      if (!ids.FindRecord(rid, at)) continue;
      for (std::size_t k = first; k < end; ++k) {
        SColumn& c = columns[k];
        const SProviderValue& v = row[(k - first) + (keyed ? 1 : 0)];
        const bool null = v.kind == SProviderValue::Kind::Null;
        if (c.kind == Kind::closed) {
          if (null) continue;
          CQuestion& question = *q.GetAdrQuestion(c.question);
          std::vector<std::int32_t> codes;
          if (!ParseCategoryList(v.text, codes, question, categories)) continue;
          std::vector<std::int16_t> cells;
          for (std::int32_t code : codes) {
            auto it = std::find(c.codes.begin(), c.codes.end(), code);
            if (it != c.codes.end()) cells.push_back(static_cast<std::int16_t>(it - c.codes.begin()));
          }
          // An empty or unknown set leaves the row unanswered, as the interview import does.
          const std::int32_t width = static_cast<std::int32_t>(cells.size());
          if (width > c.closed->GetWidth()) {
            c.closed->SetWidth(width);
            question.m_maxResponses = static_cast<std::int16_t>(width);
          }
          for (std::int32_t i = 0; i < width; ++i) c.closed->SetAt(at, i, cells[static_cast<std::size_t>(i)]);
        } else if (c.kind == Kind::open) {
          if (!null) c.texts->SetAt(at, v.text);
        } else if (!null) {
          double x = ValueToDouble(v);
          if (c.kind == Kind::numeric && std::find(dkValues.begin(), dkValues.end(), x) != dkValues.end())
            x = kDkNumber;
          if (c.kind == Kind::date && x == kDkNumber) x = 0;
          c.numbers->SetAt(at, x);
        }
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
      c.closed.reset();
      c.texts.reset();
      c.numbers.reset();
    }
  }

  if (!WriteLoopLevels(q, columns, ids, db, out)) return fail(db.GetLastError(), -3);

  MakeQuestionShortcutsUnique(q, a.prefixSubQuestions);
  {
    CDBStructure qes(temporary);
    if (!qes.CreateDatabase(q.GetFileVersion()) || !qes.DoSaveQuestionnaire(q)) return fail(qes.GetLastError(), -5);
  }
  // The main file last: the store claims its cases only once they are all there.
  if (!db.WriteStoreHeader(n)) return fail(db.GetLastError(), -3);
  std::string error;
  if (!MoveIntoPlace(temporary, a.target, error)) return fail(error, -5);
  out.imported = n;
  out.code = n == 0 ? 1 : 0;
  out.messages.push_back(std::to_string(n) + " interview(s) importée(s)");
  return true;
}

}  // namespace nuvratools::dimensions
