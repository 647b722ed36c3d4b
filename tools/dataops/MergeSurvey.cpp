/*
 * Turns simple compiled filters into SQL that selects the ids of the passing interviews, and gives
 * the merge tasks small helpers for dates, shortcuts, captions and responses. TranslateFilterToSql
 * picks the SQL form from the kind of data source, then reads the filter's postfix tokens from
 * left to right. TranslateCondition consumes one comparison at a time and moves a shared token
 * position on, and the two callers join the pieces with the connector that follows. A token
 * pattern outside the supported few gives false, and the output text is assigned only when the
 * whole filter has translated.
 */
#include "tools/dataops/MergeSurvey.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <regex>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/script/Numbers.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/RunValue.h"
#include "nuvcmn/script/Token.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

// The clock is a function static, so calls from different engines share one 40 ms interval. It
// starts at the clock's epoch, so in practice the first call pumps.
int CMergeSurvey::PumpMessages() {
  // More often would slow the work; the time is one clock for every engine.
  static std::chrono::steady_clock::time_point pumpedAt{};
  const auto now = std::chrono::steady_clock::now();
  // Between pumps the closing state is still asked, so a caller in a tight loop learns of a
  // shutdown without waiting for the next pump.
  if (now - pumpedAt < std::chrono::milliseconds(40)) return AppServices().IsClosing() ? 0 : 1;
  pumpedAt = now;
  return AppServices().Pump();
}

namespace {

// The Part's token numbers, through the engine's mapping.
enum : int { kComparison = 1, kNumber = 3, kQuestion = 5, kQuestionResponse = 7, kSet = 9, kConnector = 14,
             kObject = 30, kMember = 31 };

// Token kinds are compared in the filter numbering of the enum above, so a raw m_kind must go
// through here first.
int KindOf(const CToken& t) { return TokenKindFor(ETokenNumbering::kFilterSql, t.m_kind); }

// The tokens of the expression: the script's closing store of its result is not part of it.
int TokenEnd(const CPrecompiledScript& filter) {
  int n = filter.GetTokenCount();
  // The count is tested first, so an empty script gives 0 and no token is read at index -1.
  if (n > 0 && filter.GetToken(n - 1).m_kind == kTokOther && static_cast<int>(filter.GetToken(n - 1).m_value) == kOtStoreResult)
    --n;
  return n;
}

std::string Number(double v) { return nuvnum::Format(v, 16); }

// A comparison's sense on a closed question: 1 equality (membership), -1 inequality, 0 none.
int ClosedSense(int op) {
  // The ordering operators fall to 0, which makes TranslateCondition refuse them on a closed
  // question.
  switch (op) {
    case kCmpEqual: case kCmpHas: case kCmpHasAll: case kCmpHasAllAndNoOther: case kCmpHasAndNoOther: return 1;
    case kCmpNotEqual: case kCmpHasNone: return -1;
    default: return 0;
  }
}

const char* NumericOperator(int op) {
  // The operator's value is itself the index, so the order of the texts must follow the enum from
  // kCmpEqual to kCmpGreaterOrEqual.
  static const char* const texts[] = {"=", "<>", "<", "<=", ">", ">="};
  return op >= kCmpEqual && op <= kCmpGreaterOrEqual ? texts[op] : nullptr;
}

bool IsValueMember(const std::string& name) {
  std::string low;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 may be.
  for (char c : name) low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return low == "value";
}

// A question whose one answer sits in one column, once per interview.
bool Translatable(const CQuestionnaire& q, int index, bool& closed) {
  if (index < 0 || index >= q.GetNbreQuestion()) return false;
  const CQuestion& question = q.GetQuestion(index);
  CListe loops;
  // A question inside a loop can have several answers per interview, which one column comparison
  // cannot express.
  if (!question.m_storageFlag || (q.IsQuestionInLoop(index, loops) && !loops.empty())) return false;
  // A question the store has not placed has no column to ask.
  if (question.m_responseTable <= 0) return false;
  // The caller's flag is written only once the earlier tests have passed. Closed questions must be
  // single-answer and the others free numerics; the rest are refused.
  closed = question.EstFermee();
  if (closed) return !question.EstCommeUneMultiple();
  return question.EstNumeriqueLibre();
}

// The tools' data source as the SQL sees it.
std::string TableOf(const CToolsData& source, int number) {
  // Only a database source uses the SQL names; the others get the QES ones. The three helpers must
  // branch alike, or a query would mix the two naming schemes.
  return source.GetSourceType() == CToolsData::database ? source.GetResponseTableName(number)
                                                        : CDBStructureVirtual::GetQESResponseTableName(number);
}
std::string KeyOf(const CToolsData& source, int number) {
  return source.GetSourceType() == CToolsData::database ? CDBStructureVirtual::GetSQLKeyName(number)
                                                        : CDBStructureVirtual::GetQESKeyName(number);
}
std::string FieldOf(const CToolsData& source, const CQuestion& q) {
  return source.GetSourceType() == CToolsData::database ? CDBStructureVirtual::GetSQLFieldName(q.GetCodeQuestion(), 1)
                                                        : CDBStructureVirtual::GetQESFieldName(q.GetCodeQuestion(), 1);
}

}  // namespace

// ---- Dates ---------------------------------------------------------------------------------

bool CMergeSurvey::IsEarlier(const CInterviewTime& a, const CInterviewTime& b) {
  // OLE day numbers before 30 December 1899 carry the time of day as a positive
  // fraction of a negative day: ordered by true time, not by the raw number.
  auto time = [](double d) { return d >= 0 ? d : std::ceil(d) - (d - std::ceil(d)); };
  // For example -1.25 becomes -0.75 and -1.75 becomes -0.25, so -1.25 is the earlier although its
  // raw number is the larger. If either status is not valid the result is false, whatever the
  // dates hold.
  return a.m_status == CInterviewTime::valid && b.m_status == CInterviewTime::valid && time(a.m_date) < time(b.m_date);
}

// Equal times are neither earlier nor later, so both functions giving false does not tell equality
// from an invalid value.
bool CMergeSurvey::IsLater(const CInterviewTime& a, const CInterviewTime& b) { return IsEarlier(b, a); }

// ---- Translation ----------------------------------------------------------------------------

bool CMergeSurvey::TranslateCondition(std::set<std::string>& tables, std::set<std::string>& columns,
                                      std::string& condition, const CPrecompiledScript& filter, int& position,
                                      const CToolsData& source, const CQuestionnaire& questionnaire, bool singleTable) {
  // Reads one condition at `position` in one of three shapes: a lone question-response token,
  // question value operator, or object member value operator. `position` and `condition` change
  // only on success, but `tables` and `columns` may already have gained entries when false is
  // returned.
  const int end = TokenEnd(filter);
  const int p = position;
  if (p < 0 || p >= end) return false;
  const CToken& t = filter.GetToken(p);
  bool closed = false;
  int s = 0;
  // `s` is the distance from the first token to the value: 1 after a question, 2 after an object
  // and its "value" member. An object with another member leaves 0 and is refused further down.
  if (KindOf(t) == kQuestion) s = 1;
  else if (KindOf(t) == kObject) s = p + 1 < end && KindOf(filter.GetToken(p + 1)) == kMember && IsValueMember(filter.GetToken(p + 1).m_text) ? 2 : 0;
  else if (KindOf(t) != kQuestionResponse) return false;
  if (!Translatable(questionnaire, t.m_question, closed)) return false;
  const CQuestion& q = questionnaire.GetQuestion(t.m_question);
  const std::string id = std::to_string(q.GetCodeQuestion());
  std::string column;  // the answer's column (multi-table) or the row's value column (single table)
  if (singleTable) {
    column = closed ? "ClosedData" : "NumericData";
  } else {
    const std::string table = TableOf(source, q.m_responseTable);
    column = "[" + table + "].[" + FieldOf(source, q) + "]";
    tables.insert(table);
    columns.insert(column);
  }
  // The column holds an answer: the store writes -2 (closed) or the no-value
  // number (numeric) or Null for a question without one.
  const std::string answered = closed ? "(" + column + " IS NOT NULL AND " + column + " <> -2)"
                                      : "(" + column + " IS NOT NULL AND " + column + " <> -999999.99)";
  std::string core;
  bool inequality = false;
  std::vector<std::int32_t> codes;
  q.DonnerCodeModalites(codes, true);
  // Codes are truncated before the lookup, as they are when written into the SQL, so 3.7 is looked
  // up and written as 3.
  auto known = [&](double v) {
    const long c = static_cast<long>(std::trunc(v));
    return std::find(codes.begin(), codes.end(), c) != codes.end();
  };
  if (KindOf(t) == kQuestionResponse) {
    const long r = CStaticTools::ToLong(t.m_text);
    // The token's text is a response position counted from 1, not a code. With codes 10, 20, 30,
    // position 2 gives "column = 20"; positions outside the list are refused.
    if (!closed || r < 1 || r > static_cast<long>(codes.size())) return false;
    core = column + " = " + std::to_string(codes[static_cast<std::size_t>(r - 1)]);
    position = p + 1;
  } else {
    // Both the value and the operator must lie before the end, since the operator is the last
    // token of the condition.
    if (s == 0 || p + s + 1 >= end) return false;
    const CToken& value = filter.GetToken(p + s);
    const CToken& op = filter.GetToken(p + s + 1);
    if (KindOf(op) != kComparison) return false;
    const int code = static_cast<int>(op.m_value);
    if (closed) {
      const int sense = ClosedSense(code);
      if (sense == 0) return false;
      inequality = sense < 0;
      const char* eq = inequality ? " <> " : " = ";
      if (KindOf(value) == kNumber) {
        // A single unknown code makes the translation fail, whereas inside a set an unknown code
        // is just passed over.
        if (!known(value.m_value)) return false;
        core = column + eq + std::to_string(static_cast<long>(std::trunc(value.m_value)));
      } else if (KindOf(value) == kSet) {
        CTokenRunValue set;
        value.RunSet(set);
        // The set 1, 3 gives "(c = 1) OR (c = 3)" for equality and "(c <> 1) AND (c <> 3)" for
        // inequality, since an answer must then differ from every member.
        for (double v : set.GetValue()) {
          if (!known(v)) continue;
          core += (core.empty() ? "" : inequality ? " AND " : " OR ") +
                  ("(" + column + eq + std::to_string(static_cast<long>(std::trunc(v))) + ")");
        }
        // No response of the question in the set: nothing matches it.
        if (core.empty()) core = inequality ? "1 = 1" : "1 = 0";
      } else {
        return false;
      }
    } else {
      const char* text = NumericOperator(code);
      // Infinity and NaN have no SQL literal, so they are refused before the number is formatted.
      if (!text || KindOf(value) != kNumber || !std::isfinite(value.m_value)) return false;
      inequality = code == kCmpNotEqual;
      core = column + " " + text + " " + Number(value.m_value);
    }
    position = p + s + 2;
  }
  // The engine: an unanswered question fails every comparison but an
  // inequality (<>, HasNone), which it passes.
  if (singleTable) {
    // A question may have no row at all for an interview, so the inequality is asked the other way
    // round: ids with an answered row that fails the test are excluded and the rest pass. For "<>
    // 3" that drops just the interviews whose answered row holds 3.
    const std::string table = source.GetSingleTableName();
    const std::string rows = "(QuestionID = " + id + ") AND " + answered;
    condition += inequality ? "Select [InterviewID] FROM " + table + " WHERE InterviewID NOT IN (Select [InterviewID] FROM " +
                                  table + " WHERE " + rows + " AND NOT (" + core + "))"
                            : "Select [InterviewID] FROM " + table + " WHERE " + rows + " AND (" + core + ")";
  } else {
    // The explicit IS NOT NULL in `answered` makes it false rather than unknown for a Null column,
    // so NOT turns it into true and the unanswered interview passes. The outer parentheses keep
    // the condition whole when connectors are added around it.
    condition += inequality ? "(NOT " + answered + " OR (" + core + "))" : "(" + answered + " AND (" + core + "))";
  }
  return true;
}

bool CMergeSurvey::TranslateFilterToSql(const CPrecompiledScript& filter, const CToolsData& source,
                                        const CQuestionnaire& questionnaire, std::string& sql) {
  const int kind = source.GetSourceType();
  if (kind == CToolsData::single) return TranslateFilterToSingleTableSql(filter, source, questionnaire, sql);
  if (kind != CToolsData::questionnaireFile && kind != CToolsData::database) return false;
  const int end = TokenEnd(filter);
  std::set<std::string> tables, columns;
  std::string where, condition, previous;
  int p = 0;
  if (!TranslateCondition(tables, columns, condition, filter, p, source, questionnaire, false)) return false;
  // The first pass has no connector to read. Later passes expect one right after the condition
  // just translated: A B and C or becomes "(A and B) or C". A form nested to the right, such as A
  // B C and or, meets a condition where the connector should be and is refused.
  for (;;) {
    if (!where.empty()) {
      if (p >= end || KindOf(filter.GetToken(p)) != kConnector) return false;
      const double value = filter.GetToken(p).m_value;
      const int v = value == 0 ? kLogAnd : value == 1 ? kLogOr : -1;
      if (v != kLogAnd && v != kLogOr) return false;
      const std::string connector = v == kLogAnd ? " and " : " or ";
      // A change of connector puts everything before it in parentheses, as the
      // postfix form applies each connector to all that precedes it.
      where = !previous.empty() && previous != connector ? "(" + where + ")" + connector : where + connector;
      previous = connector;
      ++p;
    }
    where += condition;
    if (p >= end) break;
    condition.clear();
    if (!TranslateCondition(tables, columns, condition, filter, p, source, questionnaire, false)) return false;
  }
  // The key of table 1 must stay the first selected column, as callers read the interview id
  // there.
  const std::string main = TableOf(source, 1);
  const std::string key = KeyOf(source, 1);
  std::string select = "[" + main + "].[" + key + "]";
  for (const std::string& c : columns) select += ", " + c;
  std::string from;
  // Each further table wraps the joins made so far. With main T1 and tables T2 and T3 the result
  // is "[T3] INNER JOIN ([T2] INNER JOIN [T1] ON ...) ON ...", each ON linking the new table to
  // the main one.
  for (const std::string& table : tables) {
    if (table == main) continue;
    const std::string on = " ON [" + table + "]." + key + " = [" + main + "]." + key;
    from = from.empty() ? "[" + table + "] INNER JOIN [" + main + "]" + on : "[" + table + "] INNER JOIN (" + from + ")" + on;
  }
  // Reached when the conditions use no table but the main one.
  if (from.empty()) from = "[" + main + "]";
  sql = "Select " + select + " FROM " + from + " WHERE " + where;
  return true;
}

bool CMergeSurvey::TranslateFilterToSingleTableSql(const CPrecompiledScript& filter, const CToolsData& source,
                                                   const CQuestionnaire& questionnaire, std::string& sql) {
  const int end = TokenEnd(filter);
  std::set<std::string> tables, columns;
  const std::string table = source.GetSingleTableName();
  std::string r;
  int p = 0;
  bool first = true;
  // The first condition stands alone; each later round takes a condition and then its connector.
  // The test on `first` makes an empty filter enter once, so that TranslateCondition refuses it
  // instead of an empty query being returned.
  while (first || p < end) {
    std::string condition;
    if (!first) {
      if (p >= end || KindOf(filter.GetToken(p)) == kConnector) return false;
    }
    if (!TranslateCondition(tables, columns, condition, filter, p, source, questionnaire, true)) return false;
    if (first) {
      r = condition;
      first = false;
      continue;
    }
    if (p >= end || KindOf(filter.GetToken(p)) != kConnector) return false;
    const double value = filter.GetToken(p).m_value;
      const int v = value == 0 ? kLogAnd : value == 1 ? kLogOr : -1;
    if (v != kLogAnd && v != kLogOr) return false;
    ++p;
    // Nested from the left, as the postfix form is: (a or b) and c.
    r = "Select [InterviewID] FROM " + table + " WHERE InterviewID IN (" + r + ")" +
        (v == kLogAnd ? " AND " : " OR ") + "InterviewID IN (" + condition + ")";
  }
  sql = r;
  return true;
}

// ---- Helpers -------------------------------------------------------------------------------------

bool CMergeSurvey::SplitShortcut(const std::string& name, const std::string& pattern, bool regularExpression,
                                 std::vector<std::string>& parts) {
  if (!regularExpression) {
    // An empty pattern is ruled out because rfind would find it at the end of any name. The last
    // occurrence counts, and only the text before it is kept: "Q1_A_B" with "_" gives "Q1_A".
    const auto at = pattern.empty() ? std::string::npos : name.rfind(pattern);
    if (at == std::string::npos) return false;
    parts.push_back(name.substr(0, at));
    return true;
  }
  try {
    // User text: a pattern that is not a regular expression matches nothing.
    const std::regex re(pattern, std::regex::ECMAScript);
    std::smatch m;
    // The expression must cover the whole name. A plain mismatch returns false without touching
    // the last error, unlike a bad pattern, so a caller can tell them apart only if it knows the
    // earlier error text.
    if (!std::regex_match(name, m, re)) return false;
    // A group that took no part still adds an empty text, so part k stays group k + 1. Parts are
    // appended; `parts` is not cleared here.
    for (std::size_t g = 1; g < m.size(); ++g) parts.push_back(m[g].matched ? m[g].str() : std::string());
    return true;
  } catch (const std::exception& e) {
    return Fail(ToolsText(64363, {e.what()}));
  }
}

void CMergeSurvey::CopyLocalisedCaptions(CQuestion& target, const CQuestion& source) {
  const CQuestionnaire* q = source.GetQuestionnaire();
  if (!q) return;
  // The languages are those of the source's questionnaire. An empty source caption is not copied,
  // so the target keeps what it had in that language.
  for (int i = 0; i < q->GetLanguageCount(); ++i) {
    const std::uint32_t language = q->GetLanguage(i).GetId();
    const std::string& longCaption = source.GetLongCaption(language);
    const std::string& shortCaption = source.GetShortCaption(language);
    if (!longCaption.empty()) target.SetLongCaption(language, longCaption);
    if (!shortCaption.empty()) target.SetShortCaption(language, shortCaption);
  }
}

void CopyResponsesToQuestion(CQuestion& question, std::int32_t& nextId, const std::vector<const CModalite*>& responses,
                             CQuestionnaire& questionnaire) {
  // The originals stay untouched and each clone is handed over to the question. `nextId` is
  // advanced for the caller, so several questions can be filled in turn without sharing an id:
  // three responses from 41 take 41 to 43 and leave 44.
  for (const CModalite* r : responses) {
    auto copy = r->Clone();
    copy->SetQuestion(&question);
    copy->SetCode(nextId++);
    question.AddModalite(std::move(copy));
  }
  // The maximum keeps the counter from going backwards when the ids given here lie below one
  // already recorded.
  questionnaire.m_lastResponseId = std::max(questionnaire.m_lastResponseId, nextId - 1);
}

}  // namespace nuvratools
