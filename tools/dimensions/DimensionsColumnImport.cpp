#include "tools/dimensions/DimensionsColumnImport.h"

#include <algorithm>
#include <charconv>
#include <memory>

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
  Kind kind = Kind::open;
  std::vector<std::int32_t> codes;  // cell index -> response code (responses, other, don't know)
  std::unique_ptr<CVectorResponse> closed;
  std::unique_ptr<CVectorNumeric> numbers;
  std::unique_ptr<CVectorOpen> texts;
};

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
      bool inLoop = false;
      for (int p = r.GetParent(); p >= 0 && !inLoop; p = layout.GetReponse(p).GetParent())
        inLoop = layout.GetReponse(p).IsIteration();
      if (inLoop) continue;
      SColumn c;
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

  for (std::size_t first = 0; first < columns.size(); first += kColumnsPerQuery) {
    const std::size_t end = std::min(columns.size(), first + kColumnsPerQuery);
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
    const std::string view = hierarchical ? "hdata" : "vdata";
    const std::string key = hierarchical ? "[" + idVariable + "]" : idVariable;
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
