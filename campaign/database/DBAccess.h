// The interface through which a campaign is created in, read from and
// written to a campaign file, with the helpers that turn a volume's source
// descriptions and matching-method lists into their stored texts.
#pragma once

#include <string>

#include "campaign/model/CampaignTypes.h"
#include "platform/jet/Error.h"

namespace nuvra_wave {
class CCampaign;
class VolumeSourceInfo;
}  // namespace nuvra_wave

namespace tide {

class CDBAccess {
 public:
  CDBAccess() = default;
  CDBAccess(const CDBAccess&) = delete;
  CDBAccess& operator=(const CDBAccess&) = delete;
  virtual ~CDBAccess();

  virtual bool Open() = 0;
  virtual bool Close() = 0;
  // The new database is left open.
  virtual bool CreateDatabase() = 0;
  virtual bool ClearCampaignTables() = 0;
  virtual bool SaveAll(const nuvra_wave::CCampaign& campaign) = 0;
  virtual bool SaveCampaign(const nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadCampaign(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadWaves(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadVolumes(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadQuestions(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadQuestionMatchings(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadQuestionClasses(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadQuestionCaptions(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadModalityMatchings(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadModalityCaptions(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadModalities(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadLanguages(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadModalityMergings(nuvra_wave::CCampaign& campaign) = 0;
  virtual bool ReadVersions(nuvra_wave::CCampaign& campaign) = 0;
  virtual const std::string& GetDatabasePath() const { return m_databasePath; }
  virtual bool UpgradeDatabase(nuvra_wave::CCampaign& campaign) = 0;
  virtual const std::string& GetLastErrorText() const = 0;
  virtual void SetLastErrorText(const std::string& text) = 0;
  // What the last failure was about: a case of the file itself (held by
  // another program, read-only ...) has its whole message in the error
  // text; kOther, a failure of its own kind.
  virtual platform::jet::FailCase GetLastCase() const { return platform::jet::FailCase::kOther; }

  // Every table, in the order the links between them need; stops at the
  // first read that fails.
  bool ReadAll(nuvra_wave::CCampaign& campaign);
  // The questionnaire: no waves, volumes, matchings or mergings.
  bool ReadQuestionsOnly(nuvra_wave::CCampaign& campaign);

  // The campaign file the object opens; set before Open or CreateDatabase.
  // Kept absolute: the sources' stored forms are computed from it.
  void SetDatabasePath(const std::string& path);

  // Volume source descriptions: the property form and the older bare path.
  bool IsSourceInfoPropertyText(const std::string& text) const;
  void ReadSourceInfo(const std::string& text, nuvra_wave::VolumeSourceInfo& info) const;
  void ReadLegacySourceInfo(const std::string& text, nuvra_wave::VolumeSourceInfo& info) const;
  // The campaign is given for the interview-data description only.
  std::string GetSourceInfoText(const nuvra_wave::VolumeSourceInfo& info,
                                const nuvra_wave::CCampaign* campaign) const;
  // Matching-method lists as "1;3;5".
  static std::string GetIdListText(const nuvra_wave::IdArray& list);
  static bool ReadIdList(const std::string& text, nuvra_wave::IdArray& list);

 protected:
  // Around ReadAll and ReadQuestionsOnly: the 13 reads run in one read
  // transaction, so a read beside another program's save sees one save's
  // state, never the tables of two.
  virtual bool BeginRead() { return true; }
  virtual void EndRead() {}

  std::string m_databasePath;
};

}  // namespace tide
