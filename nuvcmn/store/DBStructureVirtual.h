// CDBStructureVirtual: the survey-data store interface every worker calls
// (open, interview lists, reading and writing interviews, deletions, the
// response structure, the last error) and the static name helpers of the
// questionnaire file's response tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/ResponseTableList.h"
#include "platform/jet/Error.h"
#include "platform/jet/Schema.h"
#include "nuvcmn/interview/MasqueSaisie.h"

class CObjet;
class CQuestionnaire;

class CDBStructureVirtual {
 public:
  virtual ~CDBStructureVirtual();

  // Table hooks (a store without such tables answers true).
  virtual bool VerifySemiOpenTable(std::int32_t questionId);
  virtual bool VerifyAgentTable();
  // Table definitions a store makes for its callers; none (null) when the
  // store has no such tables. `keyCount`: the keys Cle1.. of a response
  // table (1 = one row per interview); `interviewColumns`: with the columns
  // of response table 1.
  virtual std::unique_ptr<platform::jet::TableDef> NewNuvraTableDef(std::string_view name);
  virtual std::unique_ptr<platform::jet::TableDef> CreateNuvraTableDef(std::string_view name,
                                                                      int keyCount,
                                                                      bool interviewColumns);
  virtual bool IsExistingTable(std::string_view name);
  // `type`: the DAO type code of the field when it exists.
  virtual bool IsExistingField(std::string_view table, std::string_view name, int& type);

  // true = read-only.
  virtual bool Open(bool readOnly) = 0;
  // Interviews in store order: ids, seeds, interviewer ids, completed flags
  // (the lists are cleared first).
  virtual bool GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                               std::vector<std::int32_t>& agents,
                               std::vector<std::uint8_t>& completed) = 0;
  bool GetInterviewIds(std::vector<std::int32_t>& ids);
  virtual bool GetInterviewDetails(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                                   std::vector<std::int32_t>& agents,
                                   std::vector<std::uint8_t>& completed,
                                   std::vector<CInterviewTime>& starts,
                                   std::vector<CInterviewTime>& ends) = 0;
  // Brings the store's response structure in line with the questionnaire
  // and records the table numbers in its elements.
  virtual bool VerifyResponseStructure(CQuestionnaire& q) = 0;
  // Writes one interview. `id` <= 0 (0 or -1): a new interview, `id` gets the
  // store's number; an unknown id > 0 is created with that number. `seed`
  // and `agent` go to the interview record. `touchedTables` (table numbers
  // from 1, as GetResponseTableList gives them) limits the rewrite to those
  // response tables; null = all.
  // `objects`: the caller's objects for the write; a store that has no use
  // for them ignores them. The shorter form passes none.
  virtual bool WriteMasque(CQuestionnaire& q, CMasqueSaisie& interview, std::int32_t& id,
                           std::int32_t seed, std::int32_t agent, bool completed, bool flag,
                           const std::vector<CObjet*>& objects,
                           const CResponseTableList* touchedTables) = 0;
  virtual bool WriteMasque(CQuestionnaire& q, CMasqueSaisie& interview, std::int32_t& id,
                           std::int32_t seed, std::int32_t agent, bool completed, bool flag,
                           const CResponseTableList* touchedTables) {
    return WriteMasque(q, interview, id, seed, agent, completed, flag, {}, touchedTables);
  }
  bool WriteMasque(CQuestionnaire& q, CMasqueSaisie& interview, std::int32_t& id, std::int32_t seed,
                   std::int32_t agent, bool completed, bool flag) {
    return WriteMasque(q, interview, id, seed, agent, completed, flag, nullptr);
  }
  // Fills the interview with the stored one; false for an unknown id.
  // `integrate` asks the engine to integrate its routings after the load.
  virtual bool ReadMasque(CMasqueSaisie& interview, std::int32_t id, bool integrate) = 0;
  virtual bool DeleteAllInterviews(CQuestionnaire& q) = 0;
  virtual bool DeleteInterview(std::int32_t id, CQuestionnaire& q) = 0;
  virtual bool SetInterviewCompleted(std::int32_t id, bool completed) = 0;

  // The last failure's message: for a failure of the file itself, its
  // case's sentence in the message language, then the layer's text as a
  // detail line.
  const std::string& GetLastError() const { return m_lastError; }
  // What the last failure was about (kOther: no case of the file's, such as
  // a rule the data broke); the holder as the suite's lock file names it.
  platform::jet::FailCase GetLastCase() const { return m_lastCase; }
  const std::string& GetLastHolder() const { return m_lastHolder; }

  // "NUV Reponse<n>"; "Cle<i>" (1 = interview key, 2.. loop keys); "<id>;<k>".
  static std::string GetQESResponseTableName(int n);
  static std::string GetQESKeyName(int i);
  static std::string GetQESFieldName(std::int32_t questionId, int k);
  static std::string GetFieldName(std::int32_t questionId, int k) {
    return GetQESFieldName(questionId, k);
  }
  // The names a database server's store uses: letters, digits and '_' only,
  // valid in brackets on SQL Server and SQLite ("Cle<i>"; "Q<id>_<k>", a
  // negative id as "QN<-id>_<k>").
  static std::string GetSQLKeyName(int i);
  static std::string GetSQLFieldName(std::int32_t questionId, int k);

 protected:
  bool Fail(std::string text) {
    m_lastError = std::move(text);
    m_lastCase = platform::jet::FailCase::kOther;
    m_lastHolder.clear();
    return false;
  }
  // A failure of `file` told by its case, the layer's text as the detail.
  bool FailWithCase(platform::jet::FailCase c, const std::string& file, std::string holder,
                    std::string_view detail);
  // The failure an exception of the layer stands for (a JetError's case,
  // else kOther), on `file`.
  bool FailWith(const std::exception& e, const std::string& file);
  std::string m_lastError;
  platform::jet::FailCase m_lastCase = platform::jet::FailCase::kOther;
  std::string m_lastHolder;
};
