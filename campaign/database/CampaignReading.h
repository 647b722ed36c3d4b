// Turning rows into campaign objects, the same for both back ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "campaign/database/CampaignRows.h"

namespace nuvra_wave {
class CCampaign;
class CModality;
class CModalityCaption;
class CModalityMerging;
class CQuestion;
class CQuestionCaption;
class CQuestionClass;
class CVersion;
class CVolume;
class CWave;
}  // namespace nuvra_wave

namespace tide {

class CDBAccess;
class CTideVersionUtils;

// Name, description and version number of the campaign row.
void ReadCampaignRow(const SCampaignsRow& row, nuvra_wave::CCampaign& campaign);
std::unique_ptr<nuvra_wave::CVersion> MakeVersion(const SVersionsRow& row);
std::unique_ptr<nuvra_wave::CQuestionClass> MakeQuestionClass(const SQuestionClassesRow& row);
std::unique_ptr<nuvra_wave::CQuestionCaption> MakeQuestionCaption(const SQuestionCaptionsRow& row);
std::unique_ptr<nuvra_wave::CModalityCaption> MakeModalityCaption(const SModalityCaptionsRow& row);
std::unique_ptr<nuvra_wave::CModalityMerging> MakeModalityMerging(const SModalityMergingsRow& row);
// Adds the matching to the volume it names; false, with `error` set to the
// operation's text, when the campaign does not hold that volume.
bool AddQuestionMatching(nuvra_wave::CCampaign& campaign, const SQuestionMatchingsRow& row,
                         const char* operation, std::string& error);
bool AddModalityMatching(nuvra_wave::CCampaign& campaign, const SModalityMatchingsRow& row,
                         const char* operation, std::string& error);

std::unique_ptr<nuvra_wave::CWave> MakeWave(const SWavesRow& row);
// Every bound column but the ancestor link; the version says which.
std::unique_ptr<nuvra_wave::CVolume> MakeVolume(const SVolumesRow& row, const CTideVersionUtils& version,
                                                const CDBAccess& access);
// Links every volume read to its ancestor, wherever the ancestor lies in the
// campaign; false, naming the volume, when one is missing or they circle.
bool LinkVolumes(nuvra_wave::CCampaign& campaign, std::string& error);
// A Null AppearanceVolumeID is the campaign's first volume, a Null
// DeletionWaveID the open end.
std::unique_ptr<nuvra_wave::CQuestion> MakeQuestion(const SQuestionsRow& row, const CTideVersionUtils& version,
                                                    bool appearanceNull, bool deletionNull,
                                                    const nuvra_wave::CCampaign& campaign, std::int32_t order);
// A Null AppearanceVolumeID or DeletionWaveID takes the question's.
std::unique_ptr<nuvra_wave::CModality> MakeModality(const SModalitiesRow& row, const CTideVersionUtils& version,
                                                    bool appearanceNull, bool deletionNull,
                                                    const nuvra_wave::CQuestion& question, std::int32_t order);
// Adds the response to the campaign's list and index, then to its question.
void AddModality(nuvra_wave::CCampaign& campaign, nuvra_wave::CQuestion& question,
                 std::unique_ptr<nuvra_wave::CModality> modality);

// Question and response orders are kept as stored when they are unique
// within their list, so a save writes back what it read; a list holding ties
// is numbered afresh in reading order from the base new items get.
inline constexpr std::int32_t kFirstOrder = 1;
// The questions read, sorted by their stored order, into the campaign.
void AddReadQuestions(nuvra_wave::CCampaign& campaign,
                      std::vector<std::unique_ptr<nuvra_wave::CQuestion>> questions);

// Response rows come sorted by question, then order: each question's rows are
// gathered, their orders settled as above, then added to it; rows of a
// question the campaign does not hold are skipped. Finish adds the last.
class CModalityRowReader {
 public:
  explicit CModalityRowReader(nuvra_wave::CCampaign& campaign) : m_campaign(campaign) {}

  template <class Recordset>
  void Add(const Recordset& rs) {
    nuvra_wave::CQuestion* question = QuestionOf(rs.m_QuestionID);
    if (!question) return;
    m_pending.push_back(MakeModality(rs, rs, rs.IsFieldNull("AppearanceVolumeID"),
                                     rs.IsFieldNull("DeletionWaveID"), *question, rs.m_ModalityOrder));
  }
  void Finish();

 private:
  // The row's question, looked up once per run of its rows.
  nuvra_wave::CQuestion* QuestionOf(std::int32_t questionID);

  nuvra_wave::CCampaign& m_campaign;
  nuvra_wave::CQuestion* m_question = nullptr;
  std::int32_t m_questionID = 0;
  bool m_first = true;
  std::vector<std::unique_ptr<nuvra_wave::CModality>> m_pending;
};

// "Error <operation>: <message>".
std::string ErrorText(const char* operation, const std::string& message);
// The error of a matching row naming a volume the campaign does not hold.
std::string MissingVolumeText(const char* operation, const char* kind, std::int32_t id, std::int32_t volumeID);

}  // namespace tide
