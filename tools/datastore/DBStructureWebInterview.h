// The web interviews of a survey, kept by the web interviewing runtime in
// one table of an SQL database (one row per interview: its number in Seed,
// IsCompleted, InterviewType, the interview's data file as InterviewData):
// a read-only survey store over it.
#pragma once

#include <string>

#include "nuvcmn/store/DBStructureAdo.h"

namespace nuvratools {

class CDBStructureWebInterview : public CDBStructureAdo {
 public:
  // The survey path is not used: the interviews are all in the table.
  CDBStructureWebInterview(const std::string& surveyPath, std::string connection,
                           std::string table);
  ~CDBStructureWebInterview() override;

  bool Open(bool readOnly) override;
  bool GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                       std::vector<std::int32_t>& agents,
                       std::vector<std::uint8_t>& completed) override;
  using CDBStructureVirtual::GetInterviewIds;
  bool GetInterviewDetails(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                           std::vector<std::int32_t>& agents, std::vector<std::uint8_t>& completed,
                           std::vector<CInterviewTime>& starts,
                           std::vector<CInterviewTime>& ends) override;
  bool VerifyResponseStructure(CQuestionnaire&) override { return true; }
  bool WriteMasque(CQuestionnaire& q, CMasqueSaisie& interview, std::int32_t& id, std::int32_t seed,
                   std::int32_t agent, bool completed, bool flag,
                   const std::vector<CObjet*>& objects,
                   const CResponseTableList* touchedTables) override;
  using CDBStructureVirtual::WriteMasque;
  bool ReadMasque(CMasqueSaisie& interview, std::int32_t id, bool integrate) override;
  bool DeleteAllInterviews(CQuestionnaire&) override { return false; }
  bool DeleteInterview(std::int32_t id, CQuestionnaire& q) override;
  bool SetInterviewCompleted(std::int32_t id, bool completed) override;

  const std::string& GetTable() const { return m_table; }

 private:
  bool Refuse();

  std::string m_webConnection;
  std::string m_table;
};

}  // namespace nuvratools
