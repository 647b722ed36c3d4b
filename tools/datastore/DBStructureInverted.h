// CDBStructureInverted: the survey-data store of an inverted folder. To its
// callers it is any store (open, write and read interviews, lists); inside,
// answers live column-wise, one vector per question, loop records in
// level-id vectors. Interviews are buffered, merged into the vectors in
// memory in batches, and the files are written at the caller's flush and at
// the end (the main file last), so each file is rewritten once per flush.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/store/DBStructureVirtual.h"
#include "tools/datastore/InvertedDB.h"

namespace nuvratools {

class CDBStructureInverted : public CDBStructureVirtual, public CInvertedDB {
 public:
  CDBStructureInverted(const std::string& surveyPath, std::int32_t mode);
  ~CDBStructureInverted() override;

  using CDBStructureVirtual::GetLastError;
  using CDBStructureVirtual::GetInterviewIds;
  const std::string& GetFolderError() const { return CInvertedDB::m_lastError; }

  bool Open(bool readOnly) override;
  bool GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                       std::vector<std::int32_t>& agents, std::vector<std::uint8_t>& completed) override;
  bool GetInterviewDetails(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                           std::vector<std::int32_t>& agents, std::vector<std::uint8_t>& completed,
                           std::vector<CInterviewTime>& starts, std::vector<CInterviewTime>& ends) override;
  bool VerifyResponseStructure(CQuestionnaire& q) override;
  using CDBStructureVirtual::WriteMasque;
  // Buffers a copy; an id > 0 updates that stored interview. `id` is not set:
  // ids are given when the batch is merged.
  bool WriteMasque(CQuestionnaire& q, CMasqueSaisie& interview, std::int32_t& id, std::int32_t seed,
                   std::int32_t agent, bool completed, bool flag, const std::vector<CObjet*>& objects,
                   const CResponseTableList* touchedTables) override;
  bool ReadMasque(CMasqueSaisie& interview, std::int32_t id, bool integrate) override;
  // Deletes the files this store writes, then the folder when it is empty.
  bool DeleteAllInterviews(CQuestionnaire& q) override;
  bool DeleteInterview(std::int32_t id, CQuestionnaire& q) override;
  bool SetInterviewCompleted(std::int32_t id, bool completed) override;

  // From here on the caller reads each interview once, in the store's order
  // (an export): the answers come from the files as their rows go by, a few
  // kilobytes a vector held, never the vectors whole. A read further back
  // starts the files again; a write, or a read that needs the store whole,
  // loads it whole as before.
  void StreamReads();
  // Merges the buffered interviews and writes every file of the folder.
  bool FlushPendingInterviews();
  void UpdateMemoryBudget(const CMasqueSaisie& interview);
  // Kept for the callers that register loop contents before writing updated
  // interviews: every vector of a loop follows its rows without it.
  void TransferQuestions(const CQuestionnaire& a, const CQuestionnaire& b);

  std::int32_t GetInterviewCount() const { return m_count; }
  std::int32_t GetWriteBufferLimit() const { return m_writeLimit; }
  std::int32_t GetReadCacheLimit() const { return m_readLimit; }
  // For tests of the budget: the physical memory the budget divides.
  void SetAvailableMemory(std::uint32_t bytes) { m_availableMemory = bytes; }
  // Whether files wait to be written (merged interviews not yet on disk).
  bool HasUnwrittenData() const { return m_unwritten; }

  double m_memoryShare = 0.5;

  struct SColumn;
  struct SLevel;
  struct SPlan;
  struct SRowStream;

 private:
  bool Integrate();
  bool WriteFiles();
  // Loads the vectors of `q`, all from one state of the folder.
  bool EnsureLoaded(CQuestionnaire& q);
  bool LoadVectors(CQuestionnaire& q);
  std::string ChangingFolderError() const;
  // The completion flags alone, or every system value.
  void LoadSystemValues(bool all);
  bool EnsureSystemValues();
  SLevel& Level(std::int32_t loopId);
  bool MergeLoop(const CQuestionnaire& q, int loopIndex, const CMasqueSaisie& m, std::int32_t v, bool isNew);
  void StoreAnswers(const CQuestionnaire& q, const CMasqueSaisie& m, std::int32_t v, std::int32_t row);
  void StoreSystemValues(const CMasqueSaisie& m, std::int32_t row);
  void ReplaceBlock(std::int32_t levelId, std::int32_t first, std::int32_t oldCount,
                    const std::vector<std::vector<std::int32_t>>& rows);
  bool WriteLoopPaths(const CQuestionnaire& q, int questionIndex, const SColumn& column);
  void ResetMemory();
  void StopStreaming();
  void ForgetColumns();
  bool Streaming() const { return m_streaming && m_new.empty() && m_updated.empty() && !m_unwritten; }
  // Streamed reads: each vector's rows of interview `id` (at `row`).
  bool ReadStreamedRows(std::int32_t id, std::int32_t row);
  bool StartStream(SRowStream& stream);
  std::int32_t BaseOf(std::int32_t levelId) const;

  std::vector<std::unique_ptr<CMasqueSaisie>> m_new;
  std::vector<std::unique_ptr<CMasqueSaisie>> m_updated;
  std::int32_t m_count = -1;
  std::uint32_t m_availableMemory = 0;
  std::uint32_t m_largestInterview = 2048;
  std::int32_t m_writeCounter = 0;
  std::int32_t m_writeLimit = 10;
  std::int32_t m_readLimit = 10;
  bool m_opened = false;
  // The first vector file there that did not read: the store stops there,
  // and nothing is written over it.
  std::string m_damaged;
  void NoteRead(bool ok, const std::string& path, const std::string& why);
  bool Damaged();
  bool m_unwritten = false;
  CQuestionnaire* m_questionnaire = nullptr;
  int m_questionCount = -1;
  std::vector<SPlan> m_plan;
  std::map<std::int32_t, std::unique_ptr<SLevel>> m_levels;  // 0 = the interview ids
  std::map<std::int32_t, std::unique_ptr<SColumn>> m_columns;  // by question id
  std::map<int, CVectorLong> m_systemLong;
  std::map<int, CVectorNumeric> m_systemNumeric;
  std::map<int, CVectorOpen> m_systemText;
  bool m_streaming = false;        // asked for by the caller
  bool m_columnsStreamed = false;  // the vectors in memory are streamed ones
  bool m_systemLoaded = false;     // every system value held, not the flags alone
  std::map<int, std::unique_ptr<SRowStream>> m_systemStreams;
  std::map<std::int32_t, std::int32_t> m_bases;  // streamed: a level's first row held
};

}  // namespace nuvratools
