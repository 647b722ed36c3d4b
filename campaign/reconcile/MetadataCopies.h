// "Improve Metadata Speed": stripped copies of every volume's source (the
// questions and responses without captions, one language) and of the
// campaign, written beside the originals for other programs to read fast.
#pragma once

#include <cstdint>
#include <string>

class CQuestionnaire;
namespace nuvra_wave {
class CCampaign;
}

namespace tide {

// "<source path without its last extension>-meta.qex".
std::string SourceMetadataCopyPath(const std::string& sourcePath);
// "<campaign path>-meta.qewx".
std::string CampaignMetadataCopyPath(const std::string& campaignPath);

// Leaves the questions and responses without captions, with one language
// (the current one, flagged) and nothing else of the questionnaire.
void StripQuestionnaire(CQuestionnaire& questionnaire);

// Writes the copy of each volume source that can be read (reading it into
// the volume when it has none yet; the volume's own stays whole) and, with
// a campaign path, the campaign's archive copy. Failures are skipped;
// answers how many files were written.
int WriteMetadataCopies(nuvra_wave::CCampaign& campaign, const std::string& campaignPath,
                        std::uint16_t language);

}  // namespace tide
