// One SQL statement run on an outside database for each selected
// interview, the interview's answers filled in as SQL literals.
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace nuvratools {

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
    return failed(-4, e.Description());
  } catch (const std::exception& e) {
    return failed(-4, e.what());
  }
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store || !store->Open(false)) return failed(-1, store ? store->GetLastError() : why);
  CQuestionnaire* q = source.GetQuestionnaire();
  if (!q) return failed(-1, "The survey has no questionnaire.");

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
  if (m_progress) {
    m_progress->SetText("Exécution de la requête");
    m_progress->SetRange(0, static_cast<int>(ids.size()));
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie interview(q);
    if (!store->ReadMasque(interview, ids[i], false)) {
      rollBack();
      return failed(-2, store->GetLastError().empty()
                            ? "The interview " + std::to_string(ids[i]) + " cannot be read."
                            : store->GetLastError());
    }
    const std::string sql = interview.TraduireLibelle(
        statement, -1, CMasqueSaisie::kCaptionSqlLiteral, -1, nullptr, nullptr);
    try {
      long count = -1;
      db.ExecuteConnection(sql, &count);
      if (count > 0) total += count;
    } catch (const platform::jet::JetError& e) {
      rollBack();
      return failed(-4, e.Description());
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
      return failed(-4, e.Description());
    }
  }
  if (affected) *affected = total;
  return 0;
}

}  // namespace nuvratools
