// The read-write back end of the campaign file: reads a campaign table by
// table, saves it in one transaction and brings older files up to date.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campaign/database/DBAccess.h"

namespace platform::jet {
class Database;
class JetError;
}  // namespace platform::jet

namespace nuvra_wave {
class CVolume;
}

namespace tide {

class CDBAccessDAO : public CDBAccess {
 public:
  CDBAccessDAO();
  ~CDBAccessDAO() override;

  bool Open() override;
  bool Close() override;

 protected:
  bool BeginRead() override;
  void EndRead() override;

 public:
  bool CreateDatabase() override;
  bool ClearCampaignTables() override;
  bool SaveAll(const nuvra_wave::CCampaign& campaign) override;
  bool SaveCampaign(const nuvra_wave::CCampaign& campaign) override;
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
  bool UpgradeDatabase(nuvra_wave::CCampaign& campaign) override;
  const std::string& GetLastErrorText() const override { return m_lastError; }
  void SetLastErrorText(const std::string& text) override {
    m_lastError = text;
    m_lastCase = platform::jet::FailCase::kOther;
  }
  platform::jet::FailCase GetLastCase() const override { return m_lastCase; }
  // The error text of a failure of the layer: a case of the file in the
  // user's words with the engine's text as the detail, else the text the
  // campaign file's messages have always had.
  void SetLastFailure(const char* operation, const platform::jet::JetError& e);


  // The questionnaire part only: never touches waves, volumes, matchings or
  // mergings, and keeps every question and response row the campaign does
  // not hold (the deleted ones that were skipped on reading among them).
  bool SaveQuestionsOnly(const nuvra_wave::CCampaign& campaign);
  bool SaveLanguages(const nuvra_wave::CCampaign& campaign);
  bool SaveQuestionClasses(const nuvra_wave::CCampaign& campaign);
  bool SaveWaves(const nuvra_wave::CCampaign& campaign);
  bool SaveModalityMergings(const nuvra_wave::CCampaign& campaign);
  bool SaveVersions(const nuvra_wave::CCampaign& campaign);
  bool SaveQuestions(const nuvra_wave::CCampaign& campaign, bool writeVolumeReferences);
  bool SaveModalities(const nuvra_wave::CCampaign& campaign, bool writeVolumeReferences);

  // Set the deleted flag of the rows with these identifiers.
  bool DeleteQuestions(const nuvra_wave::CCampaign& campaign, const std::vector<std::int32_t>& ids);
  bool DeleteModalities(const nuvra_wave::CCampaign& campaign, const std::vector<std::int32_t>& ids);

  // Remove the rows the campaign no longer holds.
  bool DeleteRemovedWaves(const nuvra_wave::CCampaign& campaign);
  bool DeleteRemovedVolumes(const nuvra_wave::CCampaign& campaign);
  bool DeleteRemovedQuestions(const nuvra_wave::CCampaign& campaign);
  bool DeleteRemovedModalities(const nuvra_wave::CCampaign& campaign);
  bool DeleteRemovedModalityMatchings(const nuvra_wave::CCampaign& campaign);
  bool DeleteRemovedModalityMatchings(const nuvra_wave::CVolume& volume);
  bool DeleteRemovedQuestionMatchings(const nuvra_wave::CVolume& volume);

  bool IsOpen() const;
  // The open database, for callers that need more than this interface.
  platform::jet::Database* GetDatabase() const { return m_database.get(); }

 protected:
  // Called inside each save and upgrade step once its rows are written, with
  // the step's name; a test throws from it to make that step fail.
  virtual void OnStepWritten(const char* step);

 private:
  // Runs a step: inside its own (possibly nested) transaction, catching the
  // engine's errors into the error text; false leaves the file as it was.
  bool RunStep(const char* operation, const std::function<bool()>& body);
  bool Fail(const char* operation, const std::string& message);
  bool FailJet(const char* operation, const platform::jet::JetError& e);
  bool SaveQuestionsRows(const nuvra_wave::CCampaign& campaign, bool writeVolumeReferences,
                         bool removeRows);
  bool SaveModalitiesRows(const nuvra_wave::CCampaign& campaign, bool writeVolumeReferences,
                          bool removeRows);
  bool SaveWavesRows(const nuvra_wave::CCampaign& campaign);
  // The tables whose texts CheckTexts checks.
  enum : unsigned {
    kCheckCampaign = 1, kCheckLanguages = 2, kCheckClasses = 4, kCheckVersions = 8,
    kCheckQuestions = 16, kCheckModalities = 32, kCheckWaves = 64,
    kCheckQuestionnaire = 63, kCheckAll = 127,
  };
  bool CheckTexts(const nuvra_wave::CCampaign& campaign, unsigned tables);
  bool RunUpgradeStep(const char* threshold, const std::function<bool(std::string&)>& step);

  std::unique_ptr<platform::jet::Database> m_database;
  bool m_reading = false;  // BeginRead began the transaction EndRead ends
  bool m_readOnly = false;
  std::string m_lastError;
  platform::jet::FailCase m_lastCase = platform::jet::FailCase::kOther;
};

}  // namespace tide
