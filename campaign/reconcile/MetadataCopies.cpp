/*
 * Writes reduced copies of the volume sources and of the campaign next to the originals. Each
 * volume's source is loaded if needed, copied, stripped and saved, so the stripping never touches
 * the questionnaire the volume holds. A source that cannot be read or saved is passed over, and
 * only successful saves are counted.
 */
#include "campaign/reconcile/MetadataCopies.h"

#include <filesystem>
#include <memory>

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace tide {

std::string SourceMetadataCopyPath(const std::string& sourcePath) {
  std::filesystem::path path(sourcePath);
  // Only the last extension goes: "study.v2.dat" becomes "study.v2-meta.qex".
  path.replace_extension();
  return path.string() + "-meta.qex";
}

std::string CampaignMetadataCopyPath(const std::string& campaignPath) {
  return campaignPath + "-meta.qewx";
}

void StripQuestionnaire(CQuestionnaire& questionnaire) {
  // Read before DeleteLanguages runs, because the one language added back afterwards is built from
  // it.
  const std::uint32_t language = questionnaire.GetCurrentLanguage();
  questionnaire.DeleteScreenGroups();
  questionnaire.DeleteScreens();
  questionnaire.DeleteRoutings();
  questionnaire.DeleteResources();
  questionnaire.DeleteQuestionClasses();
  questionnaire.DeleteVersions();
  questionnaire.DeleteLanguages();
  questionnaire.DeleteRevisions();
  questionnaire.AddLanguage(std::make_unique<CLanguage>(language, true));
  for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
    ::CQuestion* question = questionnaire.GetAdrQuestion(i);
    question->m_longCaptions.clear();
    question->m_shortCaptions.clear();
    for (auto& response : question->GetAdrModalities()) {
      response->m_shortCaptions.clear();
      response->m_afterCaptionsValue = -1;
    }
  }
}

int WriteMetadataCopies(nuvra_wave::CCampaign& campaign, const std::string& campaignPath,
                        std::uint16_t language) {
  int written = 0;
  for (const auto& wave : campaign.Waves) {
    for (const auto& volume : wave->Volumes) {
      if (!ReadVolumeSourceIfEmpty(*volume, 1, language)) continue;
      // The volume keeps its whole source for matching and display.
      CQuestionnaire copy(*volume->SourceQuestionnaire);
      StripQuestionnaire(copy);
      if (copy.SaveToExchangeFormat(SourceMetadataCopyPath(volume->MetaData.SourceString), ""))
        ++written;
    }
  }
  // Does not depend on the volumes above. With three volumes, one of them unreadable, and a
  // campaign path, the answer is 3 if each save succeeds.
  if (!campaignPath.empty() && campaign.SaveArchive(CampaignMetadataCopyPath(campaignPath)))
    ++written;
  return written;
}

}  // namespace tide
