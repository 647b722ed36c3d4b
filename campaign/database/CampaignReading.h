// Turning rows into campaign objects, the same for both back ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "campaign/database/CampaignRows.h"

namespace nuvra_wave {
class CCampaign;
class CModality;
class CQuestion;
class CVolume;
class CWave;
}  // namespace nuvra_wave

namespace tide {

class CDBAccess;
class CTideVersionUtils;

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

// "Error <operation>: <message>".
std::string ErrorText(const char* operation, const std::string& message);
// The error of a matching row naming a volume the campaign does not hold.
std::string MissingVolumeText(const char* operation, const char* kind, std::int32_t id, std::int32_t volumeID);

}  // namespace tide
