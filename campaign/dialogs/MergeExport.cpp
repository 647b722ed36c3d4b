#include "campaign/dialogs/MergeExport.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Statement.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"

namespace tide {
namespace {

namespace fs = std::filesystem;

// Identifiers of the source that no campaign item stands for are moved out
// of the campaign's range, so that they can never pair with one.
// (Sources with codes too large to move are refused when read.)
constexpr std::int32_t kUnmatched = kMergeShift;

bool ParseId(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && at == end;
}

void RemoveStoreFiles(const std::string& path) {
  std::error_code ec;
  for (const char* tail : {"", "-journal", "-wal", "-shm"}) fs::remove(path + tail, ec);
}

// `from` to `to` unless `to` exists, in one step where the file system can.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string& error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return error = to + ": " + std::strerror(errno), false;
  std::error_code ec;
  if (fs::exists(to, ec) || ec) return error = to + " exists already.", false;
  fs::rename(from, to, ec);
  if (ec) return error = ec.message(), false;
  return true;
}

// A copy of the source under the campaign's identifiers, question for
// question at the same positions (the interviews are read with the source
// itself, and the match found on the copy holds for it).
std::unique_ptr<CQuestionnaire> Rekeyed(const CQuestionnaire& source,
                                        const SMergeExportVolume& volume) {
  auto copy = std::make_unique<CQuestionnaire>(source);
  const auto campaignId = [&](std::int32_t id) {
    const auto it = volume.questionIds.find(id);
    return it == volume.questionIds.end() ? id + kUnmatched : it->second;
  };
  // Out of the way first, so that no two questions share an id meanwhile.
  for (int i = 0; i < copy->GetNbreQuestion(); ++i) {
    CQuestion& q = *copy->GetAdrQuestion(i);
    q.SetCodeQuestion(-1 - i);
  }
  for (int i = 0; i < copy->GetNbreQuestion(); ++i) {
    const CQuestion& original = source.GetQuestion(i);
    CQuestion& q = *copy->GetAdrQuestion(i);
    const std::int32_t id = campaignId(original.GetCodeQuestion());
    q.SetCodeQuestion(id);
    if (q.m_linkSource != 0) q.m_linkSource = campaignId(q.m_linkSource);
    if (q.m_linkedLoopCode != 0) q.m_linkedLoopCode = campaignId(q.m_linkedLoopCode);
    if (q.m_parentQuestionId != 0) q.m_parentQuestionId = campaignId(q.m_parentQuestionId);
    const auto responses = volume.responseIds.find(id);
    for (int k = 0; k < q.GetNbreModalite(); ++k) {
      CModalite& r = *q.GetAdrModalite(k);
      std::int32_t mapped = r.GetCode() + kUnmatched;
      if (responses != volume.responseIds.end())
        if (const auto it = responses->second.find(r.GetCode()); it != responses->second.end())
          mapped = it->second;
      r.SetCode(mapped);
    }
  }
  return copy;
}

// Only what the campaign stands for, without the source's own responses
// left unmatched nor its other-specify texts (the copy of the answers
// numbers those afresh in the export).
std::unique_ptr<CQuestion> ExportedQuestion(const CQuestion& question) {
  auto copy = question.Clone();
  for (int k = copy->GetNbreModalite() - 1; k >= 0; --k)
    if (copy->GetModalite(k).GetCode() >= kUnmatched) copy->RemoveModalite(k);
  copy->DeleteSemiOpens();
  copy->m_responseTable = 0;
  copy->m_responseField = 0;
  copy->m_levelTable = 0;
  return copy;
}

// The first volume's questions, then each later volume's questions that
// are not there yet, after the question that comes before them in that
// volume, and its responses that are not there yet.
bool BuildQuestionnaire(const std::vector<std::unique_ptr<CQuestionnaire>>& rekeyed,
                        CQuestionnaire& target) {
  target = *rekeyed.front();
  target.DeleteRoutings();
  target.DeleteScreens();
  target.DeleteScreenGroups();
  target.DeleteResources();
  target.DeleteQuestions();
  // The identifiers placed so far: a question not there yet is placed
  // without a search, which would index the growing target again each time.
  std::set<std::int32_t> placed;
  for (std::size_t v = 0; v < rekeyed.size(); ++v) {
    const CQuestionnaire& source = *rekeyed[v];
    int previous = -1;  // the target's position of the last question placed
    for (int i = 0; i < source.GetNbreQuestion(); ++i) {
      const CQuestion& question = source.GetQuestion(i);
      if (question.GetCodeQuestion() >= kUnmatched) continue;
      int at = -1;
      if (placed.count(question.GetCodeQuestion()) && target.FindQuestionById(question.GetCodeQuestion(), at)) {
        CQuestion& present = *target.GetAdrQuestion(at);
        for (int k = 0; k < question.GetNbreModalite(); ++k) {
          const CModalite& response = question.GetModalite(k);
          int known = -1;
          if (response.GetCode() < kUnmatched && !present.FindModaliteById(response.GetCode(), known))
            present.AddModalite(response.Clone());
        }
        previous = at;
        continue;
      }
      int position = 0;
      if (previous >= 0) {
        const CQuestion& before = target.GetQuestion(previous);
        position = question.GetLevel() > before.GetLevel()
                       ? previous + 1
                       : previous + 1 + target.DonnerNbreSousQuestion(previous);
      }
      previous = target.InsertQuestion(position, ExportedQuestion(question));
      if (previous < 0) return false;
      placed.insert(question.GetCodeQuestion());
    }
  }
  return target.GetNbreQuestion() > 0;
}

// A loop's own answer, the items in the order they were gone through, which
// the copy of the answers inside it does not give: the loops outside any
// other loop take the source's order, item by item through the match.
void CopyLoopOrders(const CMasqueSaisie& source, const CQuestionnaire& sourceQ,
                    CMasqueSaisie& target, const CQuestionnaire& targetQ,
                    const nuvratools::QuestionnaireMatch& match,
                    nuvratools::CMergeSurvey::SemiOpenMap& semiOpen,
                    nuvratools::CMergeSurvey::CCodeTranslations& translations) {
  for (int k = 0; k < source.GetNbreReponse(); ++k) {
    const CReponse& answer = source.GetReponse(k);
    const int index = answer.GetQuestionIndex();
    if (index < 0 || index >= sourceQ.GetNbreQuestion() || answer.IsIteration()) continue;
    const CQuestion& loop = sourceQ.GetQuestion(index);
    CListe enclosing;
    if (!loop.EstBoucle() || sourceQ.IsQuestionInLoop(index, enclosing)) continue;
    const auto partner = match.sourceToTarget.find(index);
    if (partner == match.sourceToTarget.end()) continue;
    const CQuestion& to = targetQ.GetQuestion(partner->second);
    const int slot = target.TrouverCodeQuestion(to.GetCodeQuestion(), 2, -1);
    if (slot < 0) continue;
    std::vector<std::int32_t> codes = answer.GetCodes();
    if (loop.EstAModalite() || loop.m_linkSource != 0)
      translations.Translate(codes, index, loop, to, match.sourceResponses, semiOpen);
    CReponse& into = *target.GetAdrReponse(slot);
    into.SetReponseAModalite(codes);
    into.SetState(answer.GetState());
    into.SetDuration(answer.GetDuration());
  }
}

// ---- Rows copied table to table -------------------------------------------
//
// Most of a wave's answers reach the merged file unchanged but for their
// field names and their response codes. Where every field of a target table
// comes from one source row (and the other fields are the same for every
// interview), the rows go table to table in SQL, each code through its
// question's pairs; anything the plan cannot show equal to the interview
// path (nested loops, linked lists, a code no pair takes, a Null the reader
// would change) leaves the wave to that path.

using platform::jet::Statement;
using platform::jet::Value;

std::string TableName(int n) { return "NUV Reponse" + std::to_string(n); }

// A table's fields in order, with their declared types when asked for.
std::vector<std::string> ColumnNames(platform::jet::Database& db, const std::string& schema,
                                     const std::string& table,
                                     std::map<std::string, std::string>* types = nullptr) {
  Statement st(db, "SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid");
  st.BindText(1, table);
  st.BindText(2, schema);
  std::vector<std::string> names;
  std::string name, type;
  while (st.Step())
    if (st.ColumnText(0, name)) {
      names.push_back(name);
      if (types && st.ColumnText(1, type)) (*types)[name] = type;
    }
  return names;
}

// One field of a target table: where its value comes from.
struct SFieldSource {
  enum Kind { copy, codes, constant, newId, itemKey, completed, ip, version, language } kind = copy;
  int table = 0;              // the source table's alias (0, 1, ...)
  std::string column;         // the source field
  int sourceQuestion = -1;    // for codes and item keys: the source question
  Value value;                // for constant
};

struct STableCopy {
  int number = 0;                         // the target table
  std::vector<std::string> columns;       // its fields, in order
  std::vector<SFieldSource> sources;      // one for each
  std::vector<int> sourceTables;          // alias -> source table number
  int keyCount = 1;
  std::string select;                     // the rows, for a range of source ids
  std::vector<Value> params;              // bound before the range
};

bool IsKey(const std::string& c) {
  return c.size() > 3 && c.compare(0, 3, "Cle") == 0 && c.find_first_not_of("0123456789", 3) == std::string::npos;
}

class CRowCopy {
 public:
  CRowCopy(platform::jet::Database& db, std::string schema, const CQuestionnaire& sourceQ,
           const CQuestionnaire& targetQ, const nuvratools::QuestionnaireMatch& match,
           const nuvratools::CMergeSurvey::SemiOpenMap& semiOpen)
      : m_db(db), m_schema(std::move(schema)), m_sq(sourceQ), m_tq(targetQ), m_match(match), m_semiOpen(semiOpen) {}

  // Plans the copy; false when the wave must go interview by interview.
  bool Plan(std::int32_t firstTarget);
  // Whether the plan gives the first interview, written by the interview
  // path under `firstTarget`, the rows that path wrote.
  bool Agrees(std::int32_t firstSource, std::int32_t firstTarget);
  // The interviews with source ids [from, to], numbered through the id table.
  void Copy(std::int32_t from, std::int32_t to);

 private:
  bool PairsOf(int sourceQuestion, std::vector<std::pair<std::int32_t, std::int32_t>>& pairs) const;
  std::string CodeCase(const std::string& field, int sourceQuestion, std::vector<Value>& params) const;
  std::vector<std::pair<std::int32_t, std::int32_t>> SemiOpens(int sourceQuestion) const;
  bool KeepsOrder(int sourceQuestion) const;
  bool CodesClean(int table, const std::vector<std::pair<std::string, int>>& codeColumns,
                  const std::vector<std::string>& notNull);

  platform::jet::Database& m_db;
  std::string m_schema;
  const CQuestionnaire& m_sq;
  const CQuestionnaire& m_tq;
  const nuvratools::QuestionnaireMatch& m_match;
  const nuvratools::CMergeSurvey::SemiOpenMap& m_semiOpen;
  std::vector<STableCopy> m_tables;
  std::vector<Statement> m_inserts;
};

// The question's source code -> campaign code pairs, as the interview path
// translates them; false when one code gives more than one.
bool CRowCopy::PairsOf(int index, std::vector<std::pair<std::int32_t, std::int32_t>>& pairs) const {
  pairs.clear();
  const auto partner = m_match.sourceToTarget.find(index);
  if (partner == m_match.sourceToTarget.end()) return false;
  std::vector<std::int32_t> s, t;
  m_sq.GetQuestion(index).DonnerCodeModalites(s, true);
  m_tq.GetQuestion(partner->second).DonnerCodeModalites(t, true);
  if (const auto inner = m_match.sourceResponses.find(index); inner != m_match.sourceResponses.end())
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto j = inner->second.find(static_cast<int>(i));
      if (j != inner->second.end() && j->second >= 0 && static_cast<std::size_t>(j->second) < t.size())
        pairs.emplace_back(s[i], t[static_cast<std::size_t>(j->second)]);
    }
  std::sort(pairs.begin(), pairs.end());
  for (std::size_t i = 1; i < pairs.size(); ++i)
    if (pairs[i].first == pairs[i - 1].first) return false;
  for (const auto& [from, to] : pairs)
    if (from <= 0 || to <= 0) return false;
  return true;
}

std::string CRowCopy::CodeCase(const std::string& field, int index, std::vector<Value>& params) const {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  PairsOf(index, pairs);
  // Most questions' codes move by one step: an addition, not a search.
  const bool shifted = !pairs.empty() && std::all_of(pairs.begin(), pairs.end(), [&](const auto& p) {
    return p.second - p.first == pairs.front().second - pairs.front().first;
  });
  std::string sql = "CASE";
  for (const auto& [text, mine] : SemiOpens(index)) {
    sql += " WHEN " + field + "=? THEN ?";
    params.push_back(Value::Long(-text));
    params.push_back(Value::Long(-mine));
  }
  if (shifted) {
    if (pairs.front().second == pairs.front().first) return sql == "CASE" ? field : sql + " ELSE " + field + " END";
    sql += " WHEN " + field + ">0 THEN " + field + "+?";
    params.push_back(Value::Long(pairs.front().second - pairs.front().first));
  } else {
    for (const auto& [from, to] : pairs) {
      sql += " WHEN " + field + "=? THEN ?";
      params.push_back(Value::Long(from));
      params.push_back(Value::Long(to));
    }
  }
  return sql + " ELSE " + field + " END";
}

// Whether the question's codes keep their order through its pairs.
bool CRowCopy::KeepsOrder(int index) const {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  PairsOf(index, pairs);
  for (std::size_t i = 1; i < pairs.size(); ++i)
    if (pairs[i].second <= pairs[i - 1].second) return false;
  return true;
}

// The other-specify texts a question's answers may name, source -> merged.
std::vector<std::pair<std::int32_t, std::int32_t>> CRowCopy::SemiOpens(int index) const {
  std::vector<std::pair<std::int32_t, std::int32_t>> texts;
  const CQuestion& question = m_sq.GetQuestion(index);
  if (!question.EstAModalite() || !question.EstSemiOuverte()) return texts;
  for (int o = 0; o < question.GetSemiOpenCount(); ++o)
    if (const auto it = m_semiOpen.find(question.GetSemiOpen(o).GetId()); it != m_semiOpen.end() && it->second != 0)
      texts.emplace_back(it->first, it->second);
  return texts;
}

// No row of the source table holds a value the plan would copy otherwise
// than the interview path: a code no pair takes, a Null read as something
// else, codes in a slot the path leaves empty.
bool CRowCopy::CodesClean(int number, const std::vector<std::pair<std::string, int>>& codeColumns,
                          const std::vector<std::string>& notNull) {
  std::string where;
  std::vector<Value> params;
  const auto add = [&](const std::string& test) { where += (where.empty() ? "" : " OR ") + test; };
  for (const std::string& c : notNull) add(Statement::QuotedField(c) + " IS NULL");
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (const auto& [column, index] : codeColumns) {
    PairsOf(index, pairs);
    const std::string field = Statement::QuotedField(column);
    // A question's codes are most often one run: two comparisons a row
    // rather than a search of the list.
    std::string test = "NOT (" + field + " BETWEEN -3 AND -1";
    if (!pairs.empty() && pairs.back().first - pairs.front().first + 1 == static_cast<std::int32_t>(pairs.size())) {
      test += " OR " + field + " BETWEEN ? AND ?";
      params.push_back(Value::Long(pairs.front().first));
      params.push_back(Value::Long(pairs.back().first));
    } else if (!pairs.empty()) {
      test += " OR " + field + " IN (";
      for (std::size_t k = 0; k < pairs.size(); ++k) {
        test += k ? ",?" : "?";
        params.push_back(Value::Long(pairs[k].first));
      }
      test += ")";
    }
    const auto texts = SemiOpens(index);
    if (!texts.empty()) {
      test += " OR " + field + " IN (";
      for (std::size_t k = 0; k < texts.size(); ++k) {
        test += k ? ",?" : "?";
        params.push_back(Value::Long(-texts[k].first));
      }
      test += ")";
    }
    add(test + ")");
  }
  if (where.empty()) return true;
  Statement st(m_db, "SELECT 1 FROM " + m_schema + "." + Statement::QuotedField(TableName(number)) +
                         " WHERE " + where + " LIMIT 1");
  for (std::size_t i = 0; i < params.size(); ++i) st.Bind(static_cast<int>(i + 1), params[i]);
  return !st.Step();
}

bool CRowCopy::Plan(std::int32_t firstTarget) {
  // Source fields by name, with their table.
  std::map<std::string, int> sourceField;
  std::map<int, std::vector<std::string>> sourceColumns;
  std::map<std::string, std::string> sourceTypes, targetTypes;
  for (int n = 1;; ++n) {
    auto columns = ColumnNames(m_db, m_schema, TableName(n), &sourceTypes);
    if (columns.empty()) break;
    for (const auto& c : columns)
      if (!IsKey(c) && c != "Ordre") sourceField.emplace(c, n);
    sourceColumns[n] = std::move(columns);
  }
  if (sourceColumns.empty()) return false;
  // Campaign code -> source question, for the matched questions.
  std::map<std::int32_t, int> bySourceIndex;
  for (const auto& [s, t] : m_match.sourceToTarget) bySourceIndex[m_tq.GetQuestion(t).GetCodeQuestion()] = s;
  const auto keyCountOf = [&](int n) {
    return static_cast<int>(std::count_if(sourceColumns[n].begin(), sourceColumns[n].end(), IsKey));
  };
  std::set<std::string> used;  // the source fields a target field takes
  std::map<int, std::vector<std::pair<std::string, int>>> codeColumns;
  std::map<int, std::vector<std::string>> notNull;
  for (int n = 1;; ++n) {
    STableCopy table;
    table.number = n;
    table.columns = ColumnNames(m_db, "main", TableName(n), &targetTypes);
    if (table.columns.empty()) break;
    table.keyCount = static_cast<int>(std::count_if(table.columns.begin(), table.columns.end(), IsKey));
    if (table.keyCount > 2) return false;
    const platform::jet::TableDef def = Statement::Definition(m_db, TableName(n));
    int loop = -1;  // the source loop of a table of iterations
    const auto alias = [&](int sourceTable) {
      const auto at = std::find(table.sourceTables.begin(), table.sourceTables.end(), sourceTable);
      if (at != table.sourceTables.end()) return static_cast<int>(at - table.sourceTables.begin());
      table.sourceTables.push_back(sourceTable);
      return static_cast<int>(table.sourceTables.size() - 1);
    };
    for (const std::string& c : table.columns) {
      SFieldSource f;
      const auto semi = c.find(';');
      if (c == "Cle1") {
        f.kind = SFieldSource::newId;
      } else if (IsKey(c) || c == "Ordre") {
        f.kind = c == "Ordre" ? SFieldSource::copy : SFieldSource::itemKey;
        f.column = c;
      } else if (semi == std::string::npos) {
        // An interview field of table 1, under the same name in the source's.
        if (n != 1 || !sourceColumns[1].size() ||
            std::find(sourceColumns[1].begin(), sourceColumns[1].end(), c) == sourceColumns[1].end())
          return false;
        f.table = alias(1);
        f.column = c;
        if (c == "Completed") {
          f.kind = SFieldSource::completed;
        } else if (c == "IPAddress") {
          f.kind = SFieldSource::ip;
          notNull[1].push_back(c);
        } else if (c == "VersionId") {
          f.kind = SFieldSource::version;
        } else if (c == "LanguageId") {
          f.kind = SFieldSource::language;
          notNull[1].push_back(c);
        } else if (c == "CodeEnqueteur" || c == "Seed" || c == "CallId") {
          notNull[1].push_back(c);
        } else if (c != "DebutInterview" && c != "FinInterview") {
          return false;
        }
      } else {
        std::int32_t code = 0;
        const auto q = ParseId(c.substr(0, semi), code) ? bySourceIndex.find(code) : bySourceIndex.end();
        if (q == bySourceIndex.end()) {
          f.kind = SFieldSource::constant;
        } else {
          const CQuestion& question = m_sq.GetQuestion(q->second);
          f.column = std::to_string(question.GetCodeQuestion()) + c.substr(semi);
          const auto from = sourceField.find(f.column);
          if (from == sourceField.end()) {
            f.kind = SFieldSource::constant;
          } else {
            // A field of another kind is converted by the interview path.
            if (sourceTypes[f.column] != targetTypes[c]) return false;
            if (keyCountOf(from->second) != table.keyCount) return false;
            CListe loops;
            m_sq.IsQuestionInLoop(q->second, loops);
            if (static_cast<int>(loops.size()) + 1 != table.keyCount) return false;
            if (table.keyCount == 2) {
              if (loop >= 0 && loop != loops.front()) return false;
              loop = loops.front();
              if (!m_match.sourceToTarget.count(loop)) return false;
              if (table.sourceTables.size() && table.sourceTables.front() != from->second) return false;
            }
            f.table = alias(from->second);
            used.insert(f.column);
            if (c.substr(semi) == ";0") {
              notNull[from->second].push_back(f.column);
            } else if (question.EstAModalite() || (question.EstBoucle() && question.m_linkSource != 0)) {
              // Loops within loops keep their items only through the path.
              if (question.EstBoucle() && table.keyCount > 1) return false;
              f.kind = SFieldSource::codes;
              f.sourceQuestion = q->second;
              std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
              if (!PairsOf(q->second, pairs)) return false;
              codeColumns[from->second].emplace_back(f.column, q->second);
              notNull[from->second].push_back(f.column);
            }
          }
        }
      }
      table.sources.push_back(std::move(f));
    }
    if (table.sourceTables.empty()) {
      // A table of the other waves' questions alone: one row an interview
      // at the first level, none in a loop of its own.
      if (table.keyCount != 1) return false;
      table.sourceTables.push_back(1);
    }
    for (SFieldSource& f : table.sources)
      if (f.kind == SFieldSource::itemKey) {
        if (loop < 0) return false;
        f.sourceQuestion = m_sq.GetQuestion(loop).EstAModalite() ? loop : -1;
        if (f.sourceQuestion >= 0) {
          std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
          if (!PairsOf(loop, pairs)) return false;
          codeColumns[table.sourceTables.front()].emplace_back(f.column, loop);
        }
      }
    // The fields no source gives hold what the interview path wrote for the
    // first interview: the same for every interview.
    bool constants = false;
    for (const SFieldSource& f : table.sources) constants |= f.kind == SFieldSource::constant;
    if (constants) {
      std::string list;
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (table.sources[i].kind == SFieldSource::constant)
          list += (list.empty() ? "" : ",") + Statement::QuotedField(table.columns[i]);
      Statement st(m_db, "SELECT " + list + " FROM main." + Statement::QuotedField(TableName(n)) +
                             " WHERE \"Cle1\"=? LIMIT 1");
      st.BindLong(1, firstTarget);
      if (!st.Step()) return false;
      int k = 0;
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (table.sources[i].kind == SFieldSource::constant) {
          const platform::jet::FieldDef* field = def.FindField(table.columns[i]);
          if (!field) return false;
          table.sources[i].value = st.Column(k++, field->type);
        }
    }
    // The SELECT.
    std::string select, from;
    for (std::size_t a = 0; a < table.sourceTables.size(); ++a) {
      const std::string t = m_schema + "." + Statement::QuotedField(TableName(table.sourceTables[a])) + " AS s" + std::to_string(a);
      from += a == 0 ? t : " JOIN " + t + " ON s" + std::to_string(a) + ".\"Cle1\"=s0.\"Cle1\"";
      if (a > 0 && keyCountOf(table.sourceTables[a]) != 1) return false;
    }
    if (table.keyCount != keyCountOf(table.sourceTables.front())) return false;
    // The new numbers follow the old ones, so the source's own order serves
    // where the item codes keep theirs: no sort of the rows.
    std::string order = "s0.\"Cle1\"";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      SFieldSource& f = table.sources[i];
      const std::string field = "s" + std::to_string(f.table) + "." + Statement::QuotedField(f.column);
      std::string e;
      switch (f.kind) {
        case SFieldSource::copy: e = field; break;
        case SFieldSource::newId: e = "i.\"new\""; break;
        case SFieldSource::itemKey:
          e = f.sourceQuestion >= 0 ? CodeCase(field, f.sourceQuestion, table.params) : field;
          order += "," + (f.sourceQuestion < 0 || KeepsOrder(f.sourceQuestion) ? field : std::to_string(i + 1));
          break;
        case SFieldSource::codes: e = CodeCase(field, f.sourceQuestion, table.params); break;
        case SFieldSource::constant:
          e = "?";
          table.params.push_back(f.value);
          break;
        case SFieldSource::completed: {
          e = "CASE WHEN coalesce(" + field + ",0)<>0 THEN ? ELSE ? END";
          table.params.push_back(Value::Bool(true));
          table.params.push_back(Value::Bool(false));
          break;
        }
        case SFieldSource::ip: e = "substr(" + field + ",1,15)"; break;
        case SFieldSource::version: e = "nullif(" + field + ",0)"; break;
        case SFieldSource::language: e = field; break;
      }
      select += (i ? "," : "") + e;
    }
    table.select = "SELECT " + select + " FROM " + from + " JOIN temp.\"tide_merge_ids\" AS i ON i.\"old\"=s0.\"Cle1\"" +
                   " WHERE s0.\"Cle1\">=? AND s0.\"Cle1\"<=? ORDER BY " + order;
    m_tables.push_back(std::move(table));
  }
  if (m_tables.empty()) return false;
  // Every answer the source holds of a matched question reaches a field.
  for (const auto& [s, t] : m_match.sourceToTarget) {
    const std::string prefix = std::to_string(m_sq.GetQuestion(s).GetCodeQuestion()) + ";";
    for (auto it = sourceField.lower_bound(prefix); it != sourceField.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
      if (!used.count(it->first)) return false;
  }
  for (const auto& [n, columns] : sourceColumns)
    if (!CodesClean(n, codeColumns[n], notNull[n])) return false;
  return true;
}

bool CRowCopy::Agrees(std::int32_t firstSource, std::int32_t firstTarget) {
  for (const STableCopy& table : m_tables) {
    std::string list;
    for (std::size_t i = 0; i < table.columns.size(); ++i)
      list += (i ? "," : "") + Statement::QuotedField(table.columns[i]);
    const std::string written = "SELECT " + list + " FROM main." + Statement::QuotedField(TableName(table.number)) +
                                " WHERE \"Cle1\"=?";
    // Both ways: the same rows, none more.
    for (int way = 0; way < 2; ++way) {
      const std::string planned = "SELECT * FROM (" + table.select + ")";
      const std::string sql = way == 0 ? "SELECT count(*) FROM (" + planned + " EXCEPT " + written + ")"
                                       : "SELECT count(*) FROM (" + written + " EXCEPT " + planned + ")";
      Statement st(m_db, sql);
      int k = 1;
      const auto bindPlanned = [&] {
        for (const Value& v : table.params) st.Bind(k++, v);
        st.BindLong(k++, firstSource);
        st.BindLong(k++, firstSource);
      };
      if (way == 0) {
        bindPlanned();
        st.BindLong(k++, firstTarget);
      } else {
        st.BindLong(k++, firstTarget);
        bindPlanned();
      }
      std::int32_t count = -1;
      if (!st.Step() || !st.ColumnLong(0, count) || count != 0) return false;
    }
  }
  return true;
}

void CRowCopy::Copy(std::int32_t from, std::int32_t to) {
  if (m_inserts.empty())
    for (const STableCopy& table : m_tables) {
      std::string list;
      for (std::size_t i = 0; i < table.columns.size(); ++i)
        list += (i ? "," : "") + Statement::QuotedField(table.columns[i]);
      m_inserts.emplace_back(m_db, "INSERT INTO main." + Statement::QuotedField(TableName(table.number)) + "(" +
                                       list + ") " + table.select, Statement::Rules::checkedByBindField);
    }
  for (std::size_t t = 0; t < m_tables.size(); ++t) {
    Statement& st = m_inserts[t];
    int k = 1;
    for (const Value& v : m_tables[t].params) st.Bind(k++, v);
    st.BindLong(k++, from);
    st.BindLong(k++, to);
    st.Step();
    st.Reset();
  }
}

// The new numbers of a wave's interviews, in the order of their ids from
// `first` on, for the rows copied table to table.
void NumberInterviews(platform::jet::Database& db, const std::vector<std::int32_t>& ids, std::int32_t first) {
  Statement(db, "CREATE TEMP TABLE IF NOT EXISTS \"tide_merge_ids\"(\"old\" INTEGER PRIMARY KEY, \"new\" INTEGER NOT NULL)").Step();
  Statement(db, "DELETE FROM temp.\"tide_merge_ids\"").Step();
  Statement insert(db, "INSERT INTO temp.\"tide_merge_ids\"(\"old\", \"new\") VALUES(?, ?)");
  for (std::size_t k = 0; k < ids.size(); ++k) {
    insert.BindLong(1, ids[k]);
    insert.BindLong(2, first + static_cast<std::int64_t>(k));
    insert.Step();
    insert.Reset();
  }
}

// A deferred transaction: it locks a file only where it reads or writes,
// so the new file's never takes the write lock of the waves it attached
// (which would make its commit wait for every reader of theirs). Only for
// files nothing else writes meanwhile: the waves read, the new file built.
class CDeferred {
 public:
  explicit CDeferred(platform::jet::Database& db) : m_db(&db) { m_db->BeginReadTrans(); }
  CDeferred(const CDeferred&) = delete;
  CDeferred& operator=(const CDeferred&) = delete;
  ~CDeferred() {
    if (!m_db) return;
    try {
      m_db->Rollback();
    } catch (...) {
    }
  }
  bool Commit(std::string& error) {
    platform::jet::Database* db = std::exchange(m_db, nullptr);
    try {
      db->CommitTrans();
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      try {
        db->Rollback();
      } catch (...) {
      }
      return false;
    }
  }

 private:
  platform::jet::Database* m_db;
};

// Interviews copied between two looks at Cancel and two steps of the bar.
constexpr std::size_t kCopyChunk = 1000;

}  // namespace

bool ClearDeadMergePart(const std::string& part) {
  platform::files::CFileLock lock;
  if (!lock.Acquire(part, nullptr, "merge")) return false;
  RemoveStoreFiles(part);
  return true;
}

SMergeExport MakeMergeExport(const nuvra_wave::CCampaign& campaign,
                             const std::vector<std::int32_t>& waveIds) {
  SMergeExport merge;
  const std::set<std::int32_t> chosen(waveIds.begin(), waveIds.end());
  for (const auto& wave : campaign.Waves) {
    if (!chosen.count(wave->WaveID)) continue;
    merge.lastWave = {};
    for (const auto& volume : wave->Volumes) {
      SMergeExportVolume out;
      out.questionPath = volume->MetaData.SourceString;
      if (merge.lastWave.lastSource.empty()) merge.lastWave.lastSource = out.questionPath;
      out.interviewPath = volume->CaseData.SourceString.empty() ? out.questionPath
                                                                : volume->CaseData.SourceString;
      std::multimap<std::string, std::int32_t> questions;
      volume->GetQuestionIDsBySourceID(volume->VolumeID, questions);
      for (const auto& [sourceId, questionId] : questions) {
        std::int32_t id = 0;
        // The Wave question stands for no source question.
        if (!ParseId(sourceId, id) || id < 0) continue;
        if (!out.questionIds.emplace(id, questionId).second) continue;
        merge.lastWave.questions.emplace(questionId, sourceId);
        std::map<std::string, std::int32_t> responses;
        volume->GetModalityIDsBySourceID(volume->VolumeID, questionId, responses, true);
        for (const auto& [responseSource, modalityId] : responses) {
          merge.lastWave.responses.emplace(modalityId, responseSource);
          if (std::int32_t code = 0; ParseId(responseSource, code))
            out.responseIds[questionId].emplace(code, modalityId);
        }
      }
      merge.volumes.push_back(std::move(out));
    }
  }
  return merge;
}

bool ExportMergedWaves(const SMergeExport& merge, const std::string& output,
                       const std::atomic<bool>& cancel, std::atomic<int>& progress,
                       std::string& error) {
  error.clear();
  progress = 0;
  if (merge.volumes.empty()) return error = "No volume to export.", false;
  std::vector<std::unique_ptr<CQuestionnaire>> sources, rekeyed;
  for (const SMergeExportVolume& volume : merge.volumes) {
    auto source = std::make_unique<CQuestionnaire>();
    if (!ReadQuestionnaireFile(*source, volume.questionPath, 0, 1, merge.language))
      return error = "Cannot read " + volume.questionPath + ": " + source->GetLastError(), false;
    rekeyed.push_back(Rekeyed(*source, volume));
    sources.push_back(std::move(source));
  }
  CQuestionnaire target;
  if (!BuildQuestionnaire(rekeyed, target))
    return error = "The chosen waves have no question of the campaign.", false;

  // Built beside the output and renamed once whole. Neither the output nor
  // its part is ever written over: another run of this folder may own them.
  const std::string part = output + ".part";
  // The part's lock is held while it is written, so a part nobody holds is
  // a dead run's and is cleared.
  platform::files::CFileLock partLock;
  if (!partLock.Acquire(part, nullptr, "merge"))
    return error = part + " is being written by another merge.", false;
  std::error_code exists;
  if (fs::exists(output, exists)) return error = output + " exists already.", false;
  RemoveStoreFiles(part);
  const auto fail = [&](std::string why) {
    error = std::move(why);
    RemoveStoreFiles(part);
    return false;
  };
  if (!target.SaveToQesFormat(part)) return fail(target.GetLastError());
  {
    CDBStructure file(part);
    if (!file.Open(false) || !file.VerifyResponseStructure(target))
      return fail(file.GetLastError());
    // Nothing opens the part before it takes its name, and a failed one is
    // thrown away: its pages are written once, without a journal on disk,
    // and synced once before the rename.
    file.GetDatabase().UseUnsharedBuild();
    std::vector<std::vector<std::int32_t>> ids(merge.volumes.size());
    std::vector<std::unique_ptr<CDBStructure>> stores;
    std::size_t total = 0;
    for (std::size_t v = 0; v < merge.volumes.size(); ++v) {
      auto store = std::make_unique<CDBStructure>(merge.volumes[v].interviewPath);
      if (!store->Open(true) || !store->GetInterviewIds(ids[v]))
        return fail("Cannot read the interviews of " + merge.volumes[v].interviewPath + ": " +
                    store->GetLastError());
      total += ids[v].size();
      stores.push_back(std::move(store));
    }
    // The waves' files seen from the new one, for the rows copied table to
    // table (outside any transaction, as SQLite attaches; a file that does
    // not attach goes interview by interview).
    constexpr std::size_t kAttachable = 8;
    std::vector<std::string> schemas(merge.volumes.size());
    for (std::size_t v = 0; v < merge.volumes.size() && v < kAttachable; ++v) {
      try {
        platform::jet::Statement attach(file.GetDatabase(), "ATTACH DATABASE ? AS tide_source" + std::to_string(v));
        attach.BindText(1, merge.volumes[v].interviewPath);
        attach.Step();
        schemas[v] = "tide_source" + std::to_string(v);
      } catch (const std::exception&) {
      }
    }
    // Each wave read in one transaction: one snapshot and one lock for all
    // its interviews, rather than a lock taken again for every read.
    std::vector<std::unique_ptr<CDeferred>> reading;
    for (const auto& store : stores) reading.push_back(std::make_unique<CDeferred>(store->GetDatabase()));
    nuvratools::CMergeSurvey survey;
    CDeferred transaction(file.GetDatabase());
    std::size_t done = 0;
    for (std::size_t v = 0; v < merge.volumes.size(); ++v) {
      CQuestionnaire& sq = *sources[v];
      nuvratools::QuestionnaireMatch match;
      survey.MatchQuestionsById(*rekeyed[v], target, match);
      nuvratools::CMergeSurvey::SemiOpenMap semiOpen;
      if (!survey.MapSemiOpenResponses(sq, target, match.sourceToTarget, file, semiOpen))
        return fail(survey.GetLastError());
      // One interview of each side for the whole wave, made afresh for each
      // one read: the interviews' layout is laid out once, not per interview.
      CMasqueSaisie s(&sq), t(&target);
      nuvratools::CMergeSurvey::CCodeTranslations translations;
      // The wave's interviews in one pass over each of its tables, in the
      // order of their ids.
      std::size_t read = 0;
      bool stopped = false, failed = false, copied = false;
      std::int32_t firstTarget = 0;
      std::unique_ptr<CRowCopy> rowCopy;
      // The order the pass reads them in, which the copy numbers them in.
      std::vector<std::int32_t> inOrder = ids[v];
      std::sort(inOrder.begin(), inOrder.end());
      const bool whole = stores[v]->ReadMasques(s, [&](CMasqueSaisie&) {
        if (cancel) return stopped = true, false;
        const std::int32_t id = s.GetInterviewId();
        ++read;
        t.Creer(s.GetSeed(), 0, false);
        t.SetAgentId(s.GetAgentId());
        t.SetIPAddress(s.GetIPAddress());
        t.SetStartTime(s.GetStartTime());
        t.SetEndTime(s.GetEndTime());
        t.SetCompleted(s.IsCompleted());
        t.SetGUID(s.GetGUID());
        t.SetLanguage(s.GetLanguage());
        t.SetCallId(s.GetCallId());
        t.SetVersion(s.GetStartVersion());
        nuvratools::CMergeSurvey::CopyMatchedAnswers(s, sq, t, target, match, semiOpen, translations);
        CopyLoopOrders(s, sq, t, target, match, semiOpen, translations);
        std::int32_t newId = -1;
        if (!file.WriteMasque(target, t, newId, s.GetSeed(), s.GetAgentId(), s.IsCompleted(), true)) {
          error = "Interview " + std::to_string(id) + " of " + merge.volumes[v].interviewPath + ": " +
                  file.GetLastError();
          return failed = true, false;
        }
        progress = static_cast<int>(++done * 99 / std::max<std::size_t>(total, 1));
        if (read == 1 && inOrder.size() > 1 && inOrder.front() == id && !schemas[v].empty()) {
          // The rest goes table to table when the plan gives this one's
          // rows as written; else on through this path.
          firstTarget = newId;
          try {
            NumberInterviews(file.GetDatabase(), inOrder, newId);
            rowCopy = std::make_unique<CRowCopy>(file.GetDatabase(), schemas[v], sq, target, match, semiOpen);
            copied = rowCopy->Plan(newId) && rowCopy->Agrees(id, newId);
          } catch (const std::exception&) {
            copied = false;
          }
          if (copied) return false;
          rowCopy.reset();
        }
        return true;
      });
      if (stopped) return fail({});
      if (failed) return fail(error);
      if (copied) {
        std::size_t at = 1;
        while (at < inOrder.size()) {
          if (cancel) return fail({});
          const std::size_t end = std::min(inOrder.size(), at + kCopyChunk);
          try {
            rowCopy->Copy(inOrder[at], inOrder[end - 1]);
          } catch (const std::exception& e) {
            return fail("Interviews of " + merge.volumes[v].interviewPath + ": " + e.what());
          }
          done += end - at;
          at = end;
          progress = static_cast<int>(done * 99 / std::max<std::size_t>(total, 1));
        }
        platform::jet::Statement::NoteCounter(file.GetDatabase(), "NUV Reponse1",
                                              firstTarget + static_cast<std::int32_t>(inOrder.size()) - 1);
        continue;
      }
      if (!whole) {
        const std::string at = read < ids[v].size() ? std::to_string(ids[v][read]) : "after the last";
        return fail("Interview " + at + " of " + merge.volumes[v].interviewPath + ": " +
                    stores[v]->GetLastError());
      }
    }
    try {
      WriteMergedSourceIds(file.GetDatabase(), merge.lastWave, output);
    } catch (const std::exception& e) {
      return fail(std::string("Cannot write the merged wave's source ids: ") + e.what());
    }
    std::string why;
    if (!transaction.Commit(why)) return fail(why);
  }
  if (const int fd = ::open(part.c_str(), O_RDONLY); fd >= 0) {
    const bool synced = ::fsync(fd) == 0;
    const int why = errno;
    ::close(fd);
    if (!synced) return fail(part + ": " + std::strerror(why));
  }
  if (!RenameNoReplace(part, output, error)) return fail(error);
  RemoveStoreFiles(part);
  progress = 100;
  return true;
}

}  // namespace tide
