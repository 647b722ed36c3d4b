// A small tracking study the tests share: three waves, volumes that inherit
// from earlier ones, questions and responses captioned in two languages, a
// class, a version, matchings and a merging.
#pragma once

#include <memory>
#include <string>

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"

namespace nuvra_wave::fixture {

inline constexpr std::int32_t kFrench = 1036;
inline constexpr std::int32_t kEnglish = 2057;

// Wave 1 holds volumes 1 and 20 (both roots), wave 2 volume 3 (inherits from
// 1), wave 3 volume 4 (inherits from 3). Questions: 1 the Wave question,
// 2 "CHAP" (chapter), 3 "AGE" (closed, responses 11-13), 4 "BRAND"
// (multiple, responses 14-15). Volume 1 matches questions 3 and 4 and their
// responses from itself on; volume 3 matches question 4 again under another
// source identifier. Response 12 is merged into 11 from volume 3 on.
// Source files lie under `folder` (the campaign's folder in archive tests).
std::unique_ptr<CCampaign> MakeCampaign(const std::string& folder = "/data/study/");

std::unique_ptr<CVolume> MakeVolume(std::int32_t id, std::int32_t inheritsFrom,
                                    const std::string& name);
std::unique_ptr<CWave> MakeWave(std::int32_t id, std::int32_t order, const std::string& name);
std::unique_ptr<CQuestionMatching> MakeQuestionMatching(std::int32_t questionID,
                                                        std::int32_t volumeID,
                                                        const std::string& sourceID,
                                                        std::int32_t start, std::int32_t end);
std::unique_ptr<CModalityMatching> MakeModalityMatching(std::int32_t modalityID,
                                                        std::int32_t questionID,
                                                        std::int32_t volumeID,
                                                        const std::string& sourceID,
                                                        std::int32_t start, std::int32_t end);

}  // namespace nuvra_wave::fixture

namespace nuvra_wave::fixture {

// Everything the archive keeps of a campaign, as text, to compare campaigns.
std::string Describe(const CCampaign& campaign);

}  // namespace nuvra_wave::fixture
