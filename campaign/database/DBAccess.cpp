/*
 * Fixes the order in which a campaign is read, while the derived class supplies the single table
 * reads and the transaction around them. The conversions between source descriptions or ID lists
 * and their stored texts are passed on to the model's functions, with the database path added
 * where paths are involved.
 */
#include "campaign/database/DBAccess.h"

#include "campaign/model/CampaignPaths.h"
#include "campaign/model/SourceInfoText.h"
#include "campaign/model/VolumeSourceInfo.h"

namespace tide {

CDBAccess::~CDBAccess() = default;

// Made absolute at once, so that a later change of the current directory does not change which
// file is meant.
void CDBAccess::SetDatabasePath(const std::string& path) {
  m_databasePath = nuvra_wave::AbsoluteFilePath(path);
}

bool CDBAccess::ReadAll(nuvra_wave::CCampaign& campaign) {
  if (!BeginRead()) return false;
  // The campaign row comes first because the ADO reads of volumes, questions and modalities take
  // the campaign's version number. Parents come before the rows that look them up: waves before
  // volumes, questions and modalities before their captions. After a failure the campaign keeps
  // what was read so far.
  const bool ok = ReadCampaign(campaign) && ReadLanguages(campaign) && ReadVersions(campaign) &&
                  ReadQuestionClasses(campaign) && ReadWaves(campaign) && ReadVolumes(campaign) &&
                  ReadQuestions(campaign) && ReadQuestionCaptions(campaign) &&
                  ReadQuestionMatchings(campaign) && ReadModalities(campaign) &&
                  ReadModalityMatchings(campaign) && ReadModalityCaptions(campaign) &&
                  ReadModalityMergings(campaign);
  // Reached after a failed read too, so the transaction does not stay open.
  EndRead();
  return ok;
}

bool CDBAccess::ReadQuestionsOnly(nuvra_wave::CCampaign& campaign) {
  if (!BeginRead()) return false;
  const bool ok = ReadCampaign(campaign) && ReadLanguages(campaign) && ReadVersions(campaign) &&
                  ReadQuestionClasses(campaign) && ReadQuestions(campaign) &&
                  ReadQuestionCaptions(campaign) && ReadModalities(campaign) &&
                  ReadModalityCaptions(campaign);
  EndRead();
  return ok;
}

bool CDBAccess::IsSourceInfoPropertyText(const std::string& text) const {
  return nuvra_wave::IsSourceInfoPropertyText(text);
}

void CDBAccess::ReadSourceInfo(const std::string& text, nuvra_wave::VolumeSourceInfo& info) const {
  // GetDatabasePath is virtual, so a derived class can have sources resolved against a path other
  // than that of the opened file.
  nuvra_wave::ParseSourceInfoText(text, GetDatabasePath(), info);
}

void CDBAccess::ReadLegacySourceInfo(const std::string& text, nuvra_wave::VolumeSourceInfo& info) const {
  nuvra_wave::ParseLegacySourceInfoText(text, GetDatabasePath(), info);
}

std::string CDBAccess::GetSourceInfoText(const nuvra_wave::VolumeSourceInfo& info,
                                         const nuvra_wave::CCampaign* campaign) const {
  return nuvra_wave::FormatSourceInfoText(info, GetDatabasePath(), campaign);
}

std::string CDBAccess::GetIdListText(const nuvra_wave::IdArray& list) {
  return nuvra_wave::FormatIdListText(list);
}

bool CDBAccess::ReadIdList(const std::string& text, nuvra_wave::IdArray& list) {
  return nuvra_wave::ParseIdListText(text, list);
}

}  // namespace tide
