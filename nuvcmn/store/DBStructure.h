// CDBStructure: the questionnaire file (.qes) as a survey-data store: the
// file's creation and upgrade, the writers and readers of the questionnaire
// parts, the response structure, interviews, agents and semi-open answers.
// Our own files are SQLite through platform/jet; a .qes made on Windows (a
// real Jet file) opens read-only.
//
// Every write that changes several rows or tables runs in one transaction:
// a failure leaves the file as it was and sets the last error.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/jet/Database.h"

class CModalite;
class CQuestion;
struct CInterviewLayout;

class CDBStructure : public CDBStructureVirtual {
 public:
  explicit CDBStructure(std::string path);
  // Makes CQuestionnaire::Read read .qes files through this store (done by
  // every store's constructor too); programs call it once at start-up.
  static void InstallQuestionnaireReader();
  ~CDBStructure() override;
  CDBStructure(const CDBStructure&) = delete;
  CDBStructure& operator=(const CDBStructure&) = delete;

  const std::string& GetPath() const { return m_path; }
  // The open database (for the callers' own recordsets and statements).
  platform::jet::Database& GetDatabase() { return m_db; }
  bool IsOpen() const { return m_db.IsOpen(); }
  bool IsReadOnly() const { return m_db.IsOpen() && m_db.IsReadOnly(); }
  void Close();

  // ---- The file ------------------------------------------------------------
  // A new, empty survey file with every table of the catalogue and its
  // properties record (version = major*100 + minor); left open read-write.
  bool CreateDatabase(std::int32_t version);
  bool Open(bool readOnly) override;
  // Adds what an older file lacks (tables and columns of the catalogue) and
  // records the newest version.
  bool MoveToMostRecentVersion(CQuestionnaire& q);
  bool IsDataInFile();
  // The file version of Propriete (0 when it has none).
  std::int32_t GetFileVersion();

  // ---- Questionnaire parts (each one transaction) ---------------------------
  bool DoSaveQuestionnaire(CQuestionnaire& q);
  bool DoSaveSemiOpens(CQuestionnaire& q);
  bool DoSaveFilters(CQuestionnaire& q);
  bool SauverEcrans(CQuestionnaire& q);
  bool SaveInternetSettings(CQuestionnaire& q);
  bool SaveErrorMessages(CQuestionnaire& q);
  bool SaveLastRevision(CQuestionnaire& q);
  bool SaveAllRevisions(CQuestionnaire& q);

  bool LirePropriete(CQuestionnaire& q);
  bool ReadLanguages(CQuestionnaire& q);
  bool LireQuestions(CQuestionnaire& q, bool withDeleted = true);
  bool LireModalites(CQuestionnaire& q, bool withDeleted = true);
  bool LireModalitesSemiOuvertes(CQuestionnaire& q);
  // The highest question and response codes of the file, deleted rows included.
  bool GetHighestCodes(std::int32_t& question, std::int32_t& response);
  bool ReadFilters(CQuestionnaire& q);
  bool ReadScreens(CQuestionnaire& q);
  bool ReadInternetSettings(CQuestionnaire& q);
  bool ReadErrorMessages(CQuestionnaire& q);
  bool ReadRevisions(CQuestionnaire& q);
  // The parts kept as XML (all but those named in `skip`; "Unknown" = the
  // parts a newer writer added).
  bool ReadOtherParts(CQuestionnaire& q, const std::set<std::string>& skip = {});

  // Saves new semi-open responses (ids <= 10 get the store's next number,
  // written back into them).
  bool SaveSemiOpenResponses(const std::vector<CModalite*>& responses, CQuestionnaire& q);
  // Writes one response's Modalite row alone (added or updated), e.g. a
  // response added while post-coding. The row number is not used: the order
  // is the response's place in its question.
  bool SaveResponse(CQuestionnaire& q, const CQuestion& question, const CModalite& response,
                    int row);
  // Writes one question's decimals alone into its row, e.g. raised by an
  // import whose numbers carry more than the question declared.
  bool SaveQuestionDecimals(const CQuestion& question);
  // Removes a removed question's answer fields from its response table.
  bool RemoveQuestionFields(const CQuestion& question);

  // ---- Response structure and interviews -----------------------------------
  bool VerifyResponseStructure(CQuestionnaire& q) override;
  // The incremental placement whatever the interviews: fields and tables are
  // only added (or re-typed), in one transaction; the whole placement when
  // the file has no response table yet.
  bool CompleteResponseStructure(CQuestionnaire& q);
  // Whether the file can take interviews of `q` as it stands: its response
  // tables exist and hold a field for every answer of every saved element
  // (each code of a closed question or item loop). Reads only; false with
  // the last error naming the first element without its fields, whose
  // question index goes to `question` (-1 when there is no response table).
  bool CanTakeInterviews(CQuestionnaire& q, int* question = nullptr);
  bool GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                       std::vector<std::int32_t>& agents,
                       std::vector<std::uint8_t>& completed) override;
  using CDBStructureVirtual::GetInterviewIds;
  bool GetInterviewDetails(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                           std::vector<std::int32_t>& agents, std::vector<std::uint8_t>& completed,
                           std::vector<CInterviewTime>& starts,
                           std::vector<CInterviewTime>& ends) override;
  // The object array is not used by this store.
  bool WriteMasque(CQuestionnaire& q, CMasqueSaisie& interview, std::int32_t& id, std::int32_t seed,
                   std::int32_t agent, bool completed, bool flag,
                   const std::vector<CObjet*>& objects,
                   const CResponseTableList* touchedTables) override;
  // Writes an interview of a working sub-questionnaire (CreateWorkingSub-
  // Questionnaire) into the stored interview `id`: only the sub's questions'
  // fields change, and no row is deleted.
  bool WriteSubQuestionnaire(CQuestionnaire& sub, CMasqueSaisie& interview, std::int32_t id);
  using CDBStructureVirtual::WriteMasque;
  bool ReadMasque(CMasqueSaisie& interview, std::int32_t id, bool integrate) override;
  // Every interview in id order, read one after the other into `interview`
  // (its buffers reused) in one snapshot and one pass over each table; `each`
  // sees each one and stops the pass by returning false. It must not write
  // through this store while the pass runs.
  bool ReadMasques(CMasqueSaisie& interview, const std::function<bool(CMasqueSaisie&)>& each);
  bool DeleteAllInterviews(CQuestionnaire& q) override;
  bool DeleteInterview(std::int32_t id, CQuestionnaire& q) override;
  bool SetInterviewCompleted(std::int32_t id, bool completed) override;
  // The number of consecutive response tables from 1.
  int GetResponseTableCount();
  // Whether the first response table keeps interviews' versions (true when
  // there is no response table: it is created with the column).
  bool HasVersionColumn();
  // Adds the version column a file from before versions lacks, alone in a
  // transaction: the interviews are not touched and read as without version.
  bool AddVersionColumn();
  // A new interview's seed drawn from the file itself, in a short write
  // transaction of its own: one past the counter kept in "NUV Parametre",
  // the highest seed stored and `floor`; the counter moves on to it. Two
  // programs on one file never draw the same seed.
  bool DrawInterviewSeed(std::int32_t floor, std::int32_t& seed);
  // Runs a query and gives the first column's values; values taken from
  // outside go in `params` ('?' markers), never into the text.
  bool RunQueryAndReturnFirstField(std::string_view sql, std::vector<std::int32_t>& values,
                                   const std::vector<platform::jet::Value>& params = {});

  // ---- Agents (table Enqueteur) ------------------------------------------------
  bool GetAgentList(std::vector<std::int32_t>& ids, std::vector<std::string>& firstNames,
                    std::vector<std::string>& surnames);
  bool AddAgent(std::int32_t& newId, std::string_view surname, std::string_view firstName);
  bool SaveAgent(std::int32_t id, std::string_view surname, std::string_view firstName);
  bool CreateAgent(std::int32_t id, std::string_view surname, std::string_view firstName);

  // ---- Table hooks -------------------------------------------------------------
  bool VerifySemiOpenTable(std::int32_t questionId) override;
  bool VerifyAgentTable() override;
  // A table definition of that name without fields; a response table's
  // keys, "Ordre" from two keys on, the unique "PrimaryKey" and, when asked,
  // the interview columns.
  std::unique_ptr<platform::jet::TableDef> NewNuvraTableDef(std::string_view name) override;
  std::unique_ptr<platform::jet::TableDef> CreateNuvraTableDef(std::string_view name,
                                                              int keyCount,
                                                              bool interviewColumns) override;
  bool IsExistingTable(std::string_view name) override;
  bool IsExistingField(std::string_view table, std::string_view name, int& type) override;

  // ---- Field helpers (the default for Null or a missing field) ------------------
  static std::int32_t GetFieldValueLong(const platform::jet::Recordset& rs, std::string_view name,
                                        std::int32_t dflt);
  static std::string GetFieldValueString(const platform::jet::Recordset& rs, std::string_view name,
                                         std::string_view dflt);
  static void SetFieldValueLong(platform::jet::Recordset& rs, std::string_view name,
                                std::int32_t value);
  static platform::jet::FieldDef CreateField(std::string_view name, platform::jet::FieldType type,
                                             int size, bool autoNumber);
  // Makes sure the table has a field of that name ("created when missing").
  static bool VerifyCreateField(platform::jet::Database& db, std::string_view table,
                                std::string_view name, platform::jet::FieldType type, int size);
  static bool IsExistingTable(std::string_view name, const platform::jet::Database& db);

 private:
  friend struct CStoreParts;
  bool RequireOpen(bool forWrite);
  void UseDurableCommits();
  // Runs `body` in a transaction; an exception (the begin's wait for a lock
  // included) rolls back and becomes the last error (prefixed with
  // `operation`): nothing leaves to the caller.
  template <class F>
  bool Transaction(const char* operation, F&& body);
  // Runs `body` outside a transaction with the same rule: false and the last
  // error on an exception.
  template <class F>
  bool Guarded(const char* operation, F&& body);
  void RollbackQuietly();
  bool Report(const char* operation, const std::exception& e);
  void MarkProperties(bool dataChanged, bool structureChanged, int responseTablesUpToDate);
  const CInterviewLayout& Layout(CQuestionnaire& q);
  std::unique_ptr<CInterviewLayout> BuildLayout(CQuestionnaire& q);
  // The response tables' columns, as the layout depends on them.
  std::string StructureKey();
  // False (with the error set) when an answer of `m` has no field to go to.
  bool CheckPlaced(const CInterviewLayout& layout, const CQuestionnaire& q,
                   const CMasqueSaisie& m);
  platform::jet::Recordset& TableRecordset(int n);
  void DropRecordsets();
  void CreateResponseTables(CQuestionnaire& q);
  void CompleteResponseTables(CQuestionnaire& q);
  bool CheckResponseStructure(CQuestionnaire& q, bool onlyAdd);
  void RetypeField(const std::string& table, const CQuestion& e,
                   const platform::jet::FieldDef& want);
  bool ReadInterview(CMasqueSaisie& m, CQuestionnaire& q, std::int32_t id);
  void WriteInterviewRows(const CInterviewLayout& layout, CMasqueSaisie& m, std::int32_t id,
                          const CResponseTableList* touched, bool fresh, bool keepRows);
  bool WriteInterview(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t& id, std::int32_t seed,
                      std::int32_t agent, bool completed, const CResponseTableList* touchedTables,
                      bool part);

  std::string m_path;
  platform::jet::Database m_db;
  std::unique_ptr<CInterviewLayout> m_layout;
  std::string m_layoutKey;  // the questionnaire and file structure the layout was made for
  // The quick check before comparing whole keys: the questionnaire's part of
  // the key and the connection's response table definitions it was made with.
  std::string m_questionnaireKey, m_keyScratch;
  std::vector<std::shared_ptr<const void>> m_structureTokens;
  std::uint64_t m_structureGeneration = 0;  // the connection's, when the tokens were kept
  bool SameStructureTokens();
  void KeepStructureTokens();
  std::map<int, platform::jet::Recordset> m_tables;  // response table recordsets by number
  // The caller's transaction in which the answers' change date was last set (0 none).
  std::uint64_t m_answersMarkedEpoch = 0;
};
