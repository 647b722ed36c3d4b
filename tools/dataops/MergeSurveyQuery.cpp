// One SQL statement run on an outside database for each selected
// interview, each reference to an answer a bound parameter: interview text
// never becomes SQL.
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

namespace {

// The statement cut at its answer references (??Q??, $$Q$$, %%Q%%, read as
// the caption translation reads them): the SQL around them, each reference
// become "?", and the references in order. Quotes right around a reference
// go with it, the parameter being the text itself.
struct SBoundStatement {
  std::string sql;
  std::vector<std::string> references;
};

SBoundStatement BindReferences(const std::string& statement) {
  SBoundStatement out;
  std::size_t i = 0;
  while (i < statement.size()) {
    const std::size_t open = statement.find_first_of("?$%", i);
    if (open == std::string::npos || open + 1 >= statement.size() || statement[open + 1] != statement[open]) {
      const std::size_t stop = open == std::string::npos ? statement.size() : open + 1;
      out.sql.append(statement, i, stop - i);
      i = stop;
      continue;
    }
    const std::string_view mark(statement.data() + open, 2);
    const std::size_t close = statement.find(mark, open + 2);
    if (close == std::string::npos) {
      out.sql.append(statement, i, std::string::npos);
      break;
    }
    out.sql.append(statement, i, open - i);
    out.references.push_back(statement.substr(open, close + 2 - open));
    i = close + 2;
    if (!out.sql.empty() && out.sql.back() == '\'' && i < statement.size() && statement[i] == '\'') {
      out.sql.pop_back();
      ++i;
    }
    out.sql += '?';
  }
  return out;
}

// A reference's value as the parameter takes it: NULL when the answer is
// missing, a number as a number, anything else its text as it stands (a NUL
// byte included).
platform::jet::Value ParameterOf(CMasqueSaisie& interview, const std::string& reference) {
  const std::string literal =
      interview.TraduireLibelle(reference, -1, CMasqueSaisie::kCaptionSqlLiteral, -1, nullptr, nullptr);
  if (literal == "NULL") return {};
  if (!literal.empty() && literal.front() != '\'') {
    double d = 0;
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), d);
    if (ec == std::errc() && end == literal.data() + literal.size()) {
      if (d == std::floor(d) && std::fabs(d) <= std::numeric_limits<std::int32_t>::max())
        return platform::jet::Value(static_cast<int>(d));
      return platform::jet::Value(d);
    }
  }
  return platform::jet::Value(
      interview.TraduireLibelle(reference, -1, CMasqueSaisie::kCaptionText, -1, nullptr, nullptr));
}

}  // namespace

int CMergeSurvey::ExecuteQuery(const std::vector<std::int32_t>& ids, const CToolsData& source,
                               const std::string& connection, const std::string& statement,
                               bool quiet, long* affected) {
  long total = 0;
  if (affected) *affected = 0;
  auto failed = [&](int result, std::string text) {
    m_lastError = std::move(text);
    if (!quiet && m_notice && !m_lastError.empty()) m_notice(m_lastError);
    return result;
  };
  platform::jet::Database db;
  try {
    db = platform::jet::Database::OpenConnection(connection);
  } catch (const platform::jet::JetError& e) {
    return failed(-4, platform::jet::texts::FrenchDescription(e));
  } catch (const std::exception& e) {
    return failed(-4, e.what());
  }
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store || !store->Open(false)) return failed(-1, store ? store->GetLastError() : why);
  CQuestionnaire* q = source.GetQuestionnaire();
  if (!q) return failed(-1, ToolsText(64331));

  // One transaction over the run where the driver has them, so a failure
  // part-way applies none of the statements.
  bool inTransaction = false;
  try {
    db.BeginTrans();
    inTransaction = true;
  } catch (const platform::jet::JetError&) {
    inTransaction = false;
  }
  auto rollBack = [&] {
    if (!inTransaction) return;
    inTransaction = false;
    try {
      db.Rollback();
    } catch (...) {
    }
  };
  const SBoundStatement bound = BindReferences(statement);
  if (m_progress) {
    m_progress->SetText("Exécution de la requête");
    m_progress->SetRange(0, static_cast<int>(ids.size()));
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie interview(q);
    if (!store->ReadMasque(interview, ids[i], false)) {
      rollBack();
      return failed(-2, store->GetLastError().empty()
                            ? ToolsText(64317, {std::to_string(ids[i])})
                            : store->GetLastError());
    }
    std::vector<platform::jet::Value> params;
    params.reserve(bound.references.size());
    for (const std::string& reference : bound.references) params.push_back(ParameterOf(interview, reference));
    try {
      long count = -1;
      db.ExecuteConnection(bound.sql, &count, params);
      if (count > 0) total += count;
    } catch (const platform::jet::JetError& e) {
      rollBack();
      return failed(-4, platform::jet::texts::FrenchDescription(e));
    } catch (const std::exception& e) {
      rollBack();
      return failed(-4, e.what());
    }
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(i + 1));
      if (m_progress->IsCancelRequested()) {
        const bool undone = inTransaction;
        rollBack();
        return failed(-4, undone ? "Annulé : aucune requête n'a été appliquée."
                                 : "Annulé après " + std::to_string(i + 1) + " interview(s).");
      }
    }
  }
  if (inTransaction) {
    try {
      db.CommitTrans();
      inTransaction = false;
    } catch (const platform::jet::JetError& e) {
      rollBack();
      return failed(-4, platform::jet::texts::FrenchDescription(e));
    }
  }
  if (affected) *affected = total;
  return 0;
}

}  // namespace nuvratools
