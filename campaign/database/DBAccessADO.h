// The read-only back end of the campaign file: reads every table into the
// campaign model through forward-only recordsets and writes nothing.
#pragma once

#include <memory>
#include <string>

#include "campaign/database/DBAccess.h"

namespace platform::jet {
class Database;
}

namespace tide {

class CDBAccessADO : public CDBAccess {
 public:
  CDBAccessADO();
  ~CDBAccessADO() override;

  bool Open() override;
  bool Close() override;

 protected:
  bool BeginRead() override;
  void EndRead() override;

 public:
  // Refused: this back end writes nothing (the error text is left as is).
  bool CreateDatabase() override { return false; }
  bool ClearCampaignTables() override { return false; }
  bool SaveAll(const nuvra_wave::CCampaign&) override { return false; }
  bool SaveCampaign(const nuvra_wave::CCampaign&) override { return false; }
  bool ReadCampaign(nuvra_wave::CCampaign& campaign) override;
  bool ReadWaves(nuvra_wave::CCampaign& campaign) override;
  bool ReadVolumes(nuvra_wave::CCampaign& campaign) override;
  bool ReadQuestions(nuvra_wave::CCampaign& campaign) override;
  bool ReadQuestionMatchings(nuvra_wave::CCampaign& campaign) override;
  bool ReadQuestionClasses(nuvra_wave::CCampaign& campaign) override;
  bool ReadQuestionCaptions(nuvra_wave::CCampaign& campaign) override;
  bool ReadModalityMatchings(nuvra_wave::CCampaign& campaign) override;
  bool ReadModalityCaptions(nuvra_wave::CCampaign& campaign) override;
  bool ReadModalities(nuvra_wave::CCampaign& campaign) override;
  bool ReadLanguages(nuvra_wave::CCampaign& campaign) override;
  bool ReadModalityMergings(nuvra_wave::CCampaign& campaign) override;
  bool ReadVersions(nuvra_wave::CCampaign& campaign) override;
  // The path relative source paths are resolved against: the second path
  // when a caller set one, else the opened file's.
  const std::string& GetDatabasePath() const override;
  bool UpgradeDatabase(nuvra_wave::CCampaign&) override { return true; }
  const std::string& GetLastErrorText() const override { return m_lastError; }
  void SetLastErrorText(const std::string& text) override { m_lastError = text; }


  void SetSourceBasePath(std::string path) { m_sourceBasePath = std::move(path); }
  bool IsOpen() const { return m_isOpen; }
  platform::jet::Database* GetConnection() const { return m_connection.get(); }

 private:
  std::unique_ptr<platform::jet::Database> m_connection;
  bool m_reading = false;  // BeginRead began the transaction EndRead ends
  bool m_isOpen = false;
  std::string m_lastError;
  std::string m_sourceBasePath;
};

}  // namespace tide
