/*
 * Turns a compiled filter into a SQL query in one walk over its tokens, left to right.
 * TranslateCondition writes the comparison at the current position and moves the position on; the
 * two filter methods call it in a loop and join the pieces. Tokens come in postfix order, a
 * connector after the two conditions it joins: A B And C Or translates, while a grouping to the
 * right such as A B C And Or gives false. Survey files and databases get one WHERE over joined
 * tables, a single-table store one query per condition.
 */
#include "nuvcmn/script/FilterSql.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/script/Numbers.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/RunValue.h"

namespace {

std::string Qualified(const std::string& table, const std::string& column) {
  return "[" + table + "].[" + column + "]";
}

std::string Number(double v) {
  return nuvnum::Format(v, 16);
}

// The tokens the translation reads: those before the script's closing
// store of its result.
int TokenEnd(const CPrecompiledScript& filter) {
  // The closing store is dropped only when it is the last token, so a script without one is read
  // to its end. An empty script gives 0, and the first TranslateCondition then returns false.
  int n = filter.GetTokenCount();
  if (n > 0 && filter.GetToken(n - 1).m_kind == kTokOther && static_cast<int>(filter.GetToken(n - 1).m_value) == kOtStoreResult) --n;
  return n;
}

// A comparison's sense on a closed question: 1 equality (membership),
// -1 inequality, 0 not translatable.
int ClosedSense(int op) {
  switch (op) {
    case kCmpEqual: case kCmpHas: case kCmpHasAll: case kCmpHasAllAndNoOther: case kCmpHasAndNoOther: return 1;
    case kCmpNotEqual: case kCmpHasNone: return -1;
    default: return 0;
  }
}

const char* NumericOperator(int op) {
  // Indexed by the comparison code itself, so the order of the texts must follow the kCmp values
  // from kCmpEqual to kCmpGreaterOrEqual. Codes outside that range give null, which the caller
  // takes as not translatable.
  static const char* const texts[] = {"=", "<>", "<", "<=", ">", ">="};
  return op >= kCmpEqual && op <= kCmpGreaterOrEqual ? texts[op] : nullptr;
}

bool IsConnector(const CToken& t) {
  return t.m_kind == kTokLogical && (t.m_value == static_cast<double>(kLogAnd) || t.m_value == static_cast<double>(kLogOr));
}

bool IsValueMember(const std::string& name) {
  std::string low;
  // tolower is undefined for negative values, which a plain char can hold for accented letters;
  // hence the unsigned char.
  for (char c : name) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return low == "value";
}

}  // namespace

// Each false return comes before the text is appended, so on failure condition and position are as
// they were. The two sets may already have grown by then, so a caller must drop them when it gets
// false.
bool CFilterSql::TranslateCondition(std::set<std::string>& tables, std::set<std::string>& columns,
                                    std::string& condition, const CPrecompiledScript& filter, int& position,
                                    const CQuestionnaire& questionnaire, const IFilterSqlLayout& layout,
                                    bool singleTable) {
  const int end = TokenEnd(filter);
  const int p = position;
  if (p < 0 || p >= end) return false;
  const CToken& t = filter.GetToken(p);
  auto question = [&](const CToken& token) -> const CQuestion* {
    if (token.m_question < 0 || token.m_question >= questionnaire.GetNbreQuestion()) return nullptr;
    return &questionnaire.GetQuestion(token.m_question);
  };
  // Naming a column also records it and its table; the FROM and SELECT parts are built from these
  // records, so multi-table conditions must get their column names here.
  auto column = [&](const CQuestion& q) {
    std::string table = layout.GetQuestionTableName(q);
    std::string qualified = Qualified(table, layout.GetFieldName(q));
    tables.insert(table);
    columns.insert(qualified);
    return qualified;
  };
  // The 0 for a token without a valid question never reaches the SQL, since the branches below
  // return false when the question is null.
  const std::string id = std::to_string(t.m_question >= 0 && question(t) ? question(t)->GetCodeQuestion() : 0);

  if (t.m_kind == kTokQuestionResponse) {
    const CQuestion* q = question(t);
    if (!q || !q->EstAModalite() || q->EstMultiple()) return false;
    std::vector<std::int32_t> codes;
    q->DonnerCodeModalites(codes, true);
    // The text holds the response's rank from 1, not its code: with codes 10, 20, 30 the text "2"
    // gives code 20.
    long r = CStaticTools::ToLong(t.m_text);
    if (r < 1 || r > static_cast<long>(codes.size())) return false;
    std::string code = std::to_string(codes[static_cast<std::size_t>(r - 1)]);
    if (singleTable) condition += "(QuestionID = " + id + ") AND (ClosedData = " + code + ") ";
    else condition += "(" + column(*q) + " = " + code + ")";
    position = p + 1;
    return true;
  }

  // s is the distance from the question token to its value: 1 for a plain question, 2 when a Value
  // member stands between. The comparison follows the value, so with s = 2 the tokens used are p
  // to p + 3 and the position moves to p + 4.
  int s = 0;
  if (t.m_kind == kTokQuestion) {
    s = 1;
  } else if (t.m_kind == kTokQuestionObject) {
    if (p + 1 >= end) return false;
    // Our object tokens name the member by text; its Value is the member 1 of other compilers.
    const CToken& member = filter.GetToken(p + 1);
    s = member.m_kind == kTokProperty && IsValueMember(member.m_text) ? 2 : 0;
  } else {
    return false;
  }
  // Checked before the two reads below, so that a filter cut short gives false instead of a read
  // past its end.
  if (p + s + 1 >= end || s == 0) return false;
  const CToken& value = filter.GetToken(p + s);
  const CToken& op = filter.GetToken(p + s + 1);
  const CQuestion* q = question(t);
  if (!q || op.m_kind != kTokComparison) return false;
  const int code = static_cast<int>(op.m_value);

  if (q->EstAModalite()) {
    if (q->EstMultiple()) return false;
    const int sense = ClosedSense(code);
    if (sense == 0) return false;
    std::vector<std::int32_t> codes;
    q->DonnerCodeModalites(codes, true);
    // Our scripts name responses by their codes; a value that is none of the
    // question's codes does not translate (a single value) or is left out (a set).
    auto known = [&](double v) {
      // The fraction is dropped both here and where the code is written out, so 3.7 is tested and
      // written as 3.
      long c = static_cast<long>(std::trunc(v));
      for (std::int32_t k : codes)
        if (k == c) return true;
      return false;
    };
    const char* eq = sense > 0 ? "=" : "<>";
    std::string qualified = singleTable ? std::string() : column(*q);
    if (value.m_kind == kTokNumber) {
      if (!known(value.m_value)) return false;
      std::string c = std::to_string(static_cast<long>(std::trunc(value.m_value)));
      if (singleTable) condition += "(QuestionID = " + id + ") AND (ClosedData " + eq + " " + c + ") ";
      else condition += "(" + qualified + " " + eq + " " + c + ")";
    } else if (value.m_kind == kTokSet) {
      CTokenRunValue set;
      value.RunSet(set);
      std::vector<std::string> kept;
      for (double v : set.GetValue())
        if (known(v)) kept.push_back(std::to_string(static_cast<long>(std::trunc(v))));
      std::string joined;
      if (singleTable) {
        for (const std::string& c : kept) joined += (joined.empty() ? "" : ",") + c;
        condition += "(QuestionID = " + id + ")  and  (ClosedData " + (sense > 0 ? "IN " : "NOT IN ") + "(" + joined + "))";
      } else {
        // Being outside a set means differing from each of its codes, so inequalities are joined
        // with and. Not in 1, 2 on [T].[Q] gives (([T].[Q] <> 1) and ([T].[Q] <> 2)).
        for (const std::string& c : kept)
          joined += (joined.empty() ? "" : (sense > 0 ? " or " : " and ")) + ("(" + qualified + " " + eq + " " + c + ")");
        condition += "(" + joined + ")";
      }
    } else {
      return false;
    }
    position = p + s + 2;
    return true;
  }

  if (q->EstNumeriqueLibre()) {
    const char* text = NumericOperator(code);
    if (!text || value.m_kind != kTokNumber) return false;
    if (singleTable)
      condition += "(QuestionID = " + id + ")  and  (NumericData " + text + " " + Number(value.m_value) + ")";
    else
      condition += "(" + column(*q) + " " + text + " " + Number(value.m_value) + ")";
    position = p + s + 2;
    return true;
  }
  return false;
}

// The result is assigned only once the whole filter has translated, so on false the caller's sql
// keeps its old content.
bool CFilterSql::TranslateFilterToSql(const CPrecompiledScript& filter, const CQuestionnaire& questionnaire,
                                      const IFilterSqlLayout& layout, std::string& sql) {
  const int kind = layout.GetSourceKind();
  if (kind == IFilterSqlLayout::kSingleTable) return TranslateFilterToSingleTableSql(filter, questionnaire, layout, sql);
  if (kind != IFilterSqlLayout::kSurveyFile && kind != IFilterSqlLayout::kDatabase) return false;
  const int end = TokenEnd(filter);
  std::set<std::string> tables, columns;
  std::string where, condition, previous;
  int p = 0;
  if (!TranslateCondition(tables, columns, condition, filter, p, questionnaire, layout, false)) return false;
  for (;;) {
    // Empty only on the first pass, when one condition has been read and no connector is due yet.
    // From the second condition on, its connector is the next token.
    if (!where.empty()) {
      if (p >= end || !IsConnector(filter.GetToken(p))) return false;
      std::string connector = filter.GetToken(p).m_value == static_cast<double>(kLogAnd) ? " and " : " or ";
      // Each change of connector puts what came before in parentheses.
      where = !previous.empty() && previous != connector ? "(" + where + ")" + connector : where + connector;
      previous = connector;
      ++p;
    }
    where += condition;
    if (p >= end) break;
    condition.clear();
    if (!TranslateCondition(tables, columns, condition, filter, p, questionnaire, layout, false)) return false;
  }
  const std::string main = layout.GetTableName(1);
  const std::string key = layout.GetKeyName(1);
  std::string select = Qualified(main, key);
  // The set keeps a column once, however many conditions use it.
  for (const std::string& c : columns) select += ", " + c;
  std::string from;
  for (const std::string& table : tables) {
    // The main table is the innermost operand of the joins below, so joining it again would name
    // it twice.
    if (table == main) continue;
    std::string on = " ON [" + table + "]." + key + " = [" + main + "]." + key;
    // Each further table wraps the joins made so far. With main table M, key K and tables A and B
    // this gives [B] INNER JOIN ([A] INNER JOIN [M] ON [A].K = [M].K) ON [B].K = [M].K.
    from = from.empty() ? "[" + table + "] INNER JOIN [" + main + "]" + on : "[" + table + "] INNER JOIN (" + from + ")" + on;
  }
  // No join is needed when the conditions use the main table alone.
  if (from.empty()) from = "[" + main + "]";
  sql = "Select " + select + " FROM " + from + " WHERE " + where;
  return true;
}

bool CFilterSql::TranslateFilterToSingleTableSql(const CPrecompiledScript& filter, const CQuestionnaire& questionnaire,
                                                 const IFilterSqlLayout& layout, std::string& sql) {
  const int end = TokenEnd(filter);
  // Both stay empty here, as single-table conditions name no qualified column;
  // TranslateCondition's signature asks for them.
  std::set<std::string> tables, columns;
  std::vector<std::string> conditions;
  std::vector<bool> ors;  // the connector after each condition but the last
  int p = 0;
  for (;;) {
    std::string condition;
    if (!TranslateCondition(tables, columns, condition, filter, p, questionnaire, layout, true)) return false;
    conditions.push_back(condition);
    if (conditions.size() > 1) {
      if (p >= end || !IsConnector(filter.GetToken(p))) return false;
      ors.push_back(static_cast<std::int16_t>(filter.GetToken(p).m_value) != kLogAnd);
      ++p;
    }
    if (p >= end) break;
  }
  const std::string table = layout.GetSingleTableName();
  // A row carries one QuestionID, so conditions on two different questions cannot hold on the same
  // row. Each condition therefore gets its own query, and they are combined through InterviewID.
  auto query = [&](const std::string& c) { return "Select [InterviewID] FROM " + table + " WHERE (" + c + ")"; };
  // Nested from the right: a Or b And c gives a, with b when it is also in c.
  std::string r = query(conditions.back());
  for (int j = static_cast<int>(conditions.size()) - 2; j >= 0; --j) {
    const std::string q = query(conditions[static_cast<std::size_t>(j)]);
    r = ors[static_cast<std::size_t>(j)] ? q + " UNION " + r : q + " AND InterviewID IN(" + r + ")";
  }
  sql = r;
  return true;
}
