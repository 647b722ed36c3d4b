// Answers read from an outside data source (questions of import type 2: an
// ODBC data source and a query). The answers a query names go in as bound
// parameters, never into the query's text.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/OdbcImportSource.h"
#include "nuvcmn/script/Numbers.h"

namespace {

// Values of a question's m_importMatching, read by DoODBCImport; a value outside this list is
// compared by short caption, like 0.
enum : int { kMatchCaption = 0, kMatchOrder = 1, kMatchEntryCode = 2 };

std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

bool SameText(std::string_view a, std::string_view b) {
  // The sizes are compared first, so std::equal can't read past the end of b. Case is folded byte
  // by byte.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsMarker(char c) { return c == '?' || c == '$' || c == '%'; }

// The end of a ??Q??, $$Q$$ or %%Q%% reference starting at `at`, npos when none.
std::size_t ReferenceEnd(const std::string& sql, std::size_t at) {
  if (at + 1 >= sql.size() || !IsMarker(sql[at]) || sql[at + 1] != sql[at]) return std::string::npos;
  std::size_t close = sql.find(sql.substr(at, 2), at + 2);
  if (close == std::string::npos || close == at + 2) return std::string::npos;
  // A shortcut holds no blank, so "?? and ??" in a query is not a reference.
  for (std::size_t k = at + 2; k < close; ++k)
    if (std::isspace(static_cast<unsigned char>(sql[k]))) return std::string::npos;
  return close + 2;
}

// A bare reference is bound as a number only if the whole text reads as one: "42" does, "42 bis"
// stays text. Text from a quoted literal stays text even when it is all digits, since the query
// quoted it.
SOdbcParameter Parameter(std::string text, bool fromLiteral) {
  SOdbcParameter p;
  if (!fromLiteral && !text.empty()) {
    std::size_t used = 0;
    double v = nuvnum::Leading(text, &used);
    if (used == text.size()) {
      p.isNumber = true;
      p.number = v;
    }
  }
  p.text = std::move(text);
  return p;
}

}  // namespace

std::string CMasqueSaisie::TraduireRequete(const std::string& query, int position,
                                           std::vector<SOdbcParameter>& parameters) {
  parameters.clear();
  // Every reference, bare or inside a quoted text, becomes one '?' marker;
  // a quoted text holding references is bound whole, as it would have read.
  std::string sql;
  for (std::size_t i = 0; i < query.size();) {
    if (query[i] == '\'') {
      std::size_t j = i + 1;
      std::string literal;
      bool hasReference = false;
      for (; j < query.size(); ++j) {
        if (query[j] == '\'') {
          // A doubled quote is SQL's escape for one quote. The bound value needs the single
          // character; a literal without references is copied from the query as written, so it
          // keeps both.
          if (j + 1 < query.size() && query[j + 1] == '\'') {
            literal += '\'';
            ++j;
            continue;
          }
          break;
        }
        std::size_t end = ReferenceEnd(query, j);
        // The reference must end before the next quote. Otherwise a marker pair in this literal
        // could close on one in a later literal and swallow the SQL between them.
        if (end != std::string::npos && end <= query.find('\'', j)) {
          literal += TraduireLibelle(query.substr(j, end - j), position);
          hasReference = true;
          // Stops on the reference's last character, as the loop's ++j then steps past it.
          j = end - 1;
          continue;
        }
        literal += query[j];
      }
      if (j >= query.size()) {  // an unclosed quote is left for the source to refuse
        sql.append(query, i, std::string::npos);
        break;
      }
      if (hasReference) {
        sql += '?';
        parameters.push_back(Parameter(literal, true));
      } else {
        // The length j + 1 - i takes in both quotes.
        sql.append(query, i, j + 1 - i);
      }
      i = j + 1;
      continue;
    }
    std::size_t end = ReferenceEnd(query, i);
    if (end != std::string::npos) {
      sql += '?';
      parameters.push_back(Parameter(TraduireLibelle(query.substr(i, end - i), position), false));
      i = end;
      continue;
    }
    sql += query[i++];
  }

  return sql;
}

bool CMasqueSaisie::RunRoutingQuery(int routing, int position) {
  if (!m_questionnaire || routing < 0 || routing >= m_questionnaire->GetNbreFiltre()) return false;
  const CFiltre& f = m_questionnaire->GetFiltre(routing);
  // For this routing type, the "if true" value names the data source and the "if false" value
  // holds the statement. Failures are reported with the statement as written, before its
  // references are replaced.
  if (f.GetTypeFiltre() != CFiltre::kRequeteSQL) return false;
  const std::string& statement = f.GetValueIfFalse();
  if (!m_odbcSource) {
    ReportOdbcError(false, statement, "no data source");
    return false;
  }
  std::vector<SOdbcParameter> parameters;
  const std::string sql = TraduireRequete(statement, position, parameters);
  std::string error;
  if (!m_odbcSource->Execute(f.GetValueIfTrue(), sql, parameters, error)) {
    ReportOdbcError(false, statement, error);
    return false;
  }
  return true;
}

void CMasqueSaisie::MarkSlotsToFill() {
  if (!m_questionnaire) return;
  const auto& questions = m_questionnaire->GetQuestions();
  for (CReponse& r : m_reponses) {
    // Cleared first, so a second call drops marks that no longer apply.
    r.m_toFill = 0;
    const std::size_t index = static_cast<std::size_t>(r.GetQuestionIndex());
    // A negative index becomes a huge number in the cast above, but the sign is tested before that
    // number is used.
    if (r.GetQuestionIndex() < 0 || r.IsIteration() || index >= questions.size() || !questions[index]) continue;
    const CQuestion& q = *questions[index];
    if (q.EstQuestion() && q.m_importType == kImportOdbc && !q.m_importString.empty()) r.m_toFill = 1;
  }
}

// Runs the question's query and stores the result through the same StockerReponse methods, by
// question type. A missing source or a failed query is reported; no row, no matching response or a
// refused value just returns false.
bool CMasqueSaisie::DoODBCImport(int position) {
  if (!m_questionnaire || position < 0 || position >= GetNbreReponse()) return false;
  CReponse& slot = m_reponses[static_cast<std::size_t>(position)];
  if (slot.GetQuestionIndex() < 0) return false;
  const CQuestion& q = m_questionnaire->GetQuestion(slot.GetQuestionIndex());
  if (q.m_importType != kImportOdbc || q.m_importString.empty()) return false;
  const std::string& query = q.m_importString;
  if (!m_odbcSource) {
    ReportOdbcError(true, query, "no data source");
    return false;
  }

  std::vector<SOdbcParameter> parameters;
  const std::string sql = TraduireRequete(query, position, parameters);

  std::vector<std::string> row;
  std::string error;
  if (!m_odbcSource->QueryFirstRow(q.m_importBase, sql, parameters, row, error)) {
    ReportOdbcError(true, query, error);
    return false;
  }
  if (row.empty()) return false;
  // Only the first column of the first row is used.
  const std::string value = Trim(row.front());

  ErrorPtr storeError;
  bool stored = false;
  if (q.EstAModalite()) {
    std::vector<CModalite*> responses;
    const_cast<CQuestion&>(q).GetAdrModalities(responses, true);
    std::vector<std::int32_t> codes;
    std::stringstream ss(value);
    std::string item;
    // One value can name several responses: matched by order, "2; 5" selects the second and the
    // fifth. Items that match nothing are skipped, and the first matching response wins.
    while (std::getline(ss, item, ';')) {
      item = Trim(item);
      if (item.empty()) continue;
      for (std::size_t k = 0; k < responses.size(); ++k) {
        const CModalite& m = *responses[k];
        bool match = false;
        switch (q.m_importMatching) {
          // Ranks start at 1, so text that atoi reads as 0 matches no response.
          case kMatchOrder: match = std::atoi(item.c_str()) == static_cast<int>(k) + 1; break;
          case kMatchEntryCode: match = SameText(m.GetEntryCode(), item); break;
          default: match = SameText(m.GetShortCaption(m_language), item); break;
        }
        if (match) {
          codes.push_back(m.GetCode());
          break;
        }
      }
    }
    // Returning before the store leaves the slot's current answer alone when nothing matched.
    if (codes.empty()) return false;
    stored = StockerReponseModalite(position, false, codes, storeError);
  } else if (q.EstOuverte()) {
    stored = StockerReponseOuverte(position, value, false, storeError);
  } else if (q.EstDate()) {
    stored = StockerReponseDate(position, value, false, storeError);
  } else {
    stored = StockerReponseNumerique(position, value, false, storeError);
  }
  if (!stored) return false;
  // Locked only once the value is stored, so a failed import doesn't make the slot read-only here.
  if (q.m_hideWhenImported) slot.SetState(CReponse::kReadOnly);
  return true;
}
