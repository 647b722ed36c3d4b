// Repairs a campaign last written by an older program version, step by step.
#include <algorithm>
#include <cstdio>
#include <set>

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"

namespace nuvra_wave {
namespace {

// Before 5.1.6.15 the later volumes of a wave kept their link to the main
// volume with the wrong sign unless the first volume had been reconciled.
void RepairMainVolumeLinks(CCampaign& campaign) {
  for (const auto& wave : campaign.Waves) {
    bool firstReconciled = false;
    for (std::size_t i = 0; i < wave->Volumes.size(); ++i) {
      CVolume& volume = *wave->Volumes[i];
      if (i == 0) {
        volume.MainVolumeLinkQuestionID = 0;
        firstReconciled = volume.Status == CVolume::kStatusReconciled;
      } else if (volume.MainVolumeLinkQuestionID == -1) {
        volume.MainVolumeLinkQuestionID = 0;
      } else if (!firstReconciled) {
        volume.MainVolumeLinkQuestionID = -volume.MainVolumeLinkQuestionID;
      }
    }
  }
}

// Deletes the matchings that older versions left with the end -1. They are
// taken out by identity, so a sound matching that shares an identifier with a
// broken one is never lost.
template <class M>
void DeleteBroken(std::vector<std::unique_ptr<M>>& list, CIdIndex& index,
                  std::int32_t (*key)(const M&)) {
  std::size_t before = list.size();
  std::erase_if(list, [](const auto& m) { return m->EndVolumeID == -1; });
  if (list.size() == before) return;
  index.clear();
  for (int i = 0; i < static_cast<int>(list.size()); ++i) index.emplace(key(*list[i]), i);
}

void DeleteBrokenMatchings(CCampaign& campaign) {
  for (const auto& wave : campaign.Waves) {
    for (const auto& volume : wave->Volumes) {
      DeleteBroken<CModalityMatching>(volume->ModalityMatchings, volume->ModalityMatchingIndex,
                                      [](const CModalityMatching& m) { return m.ModalityID; });
      volume->ModalityMatchingsByQuestion.Rebuild(volume->ModalityMatchings);
      DeleteBroken<CQuestionMatching>(volume->QuestionMatchings, volume->QuestionMatchingIndex,
                                      [](const CQuestionMatching& m) { return m.QuestionID; });
    }
  }
}

// A response matching must not outlive the matching of its question.
void CutResponseMatchingEnds(CCampaign& campaign) {
  for (const auto& wave : campaign.Waves) {
    for (const auto& volume : wave->Volumes) {
      std::set<CModalityMatching*> matchings;
      volume->CollectModalityMatchingsAt(volume->VolumeID, matchings);
      for (CModalityMatching* m : matchings) {
        if (m->QuestionID == kWaveQuestionID) continue;
        const CQuestionMatching* q =
            volume->FindQuestionMatchingAt(m->QuestionID, volume->VolumeID);
        if (q && campaign.IsVolumeBefore(q->EndVolumeID, m->EndVolumeID))
          m->EndVolumeID = q->EndVolumeID;
      }
    }
  }
}

int DecimalDigits(std::size_t n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// Entry codes must tell a question's responses apart; where two collide the
// responses are numbered again in their order.
void RenumberDuplicateEntryCodes(CCampaign& campaign) {
  for (const auto& question : campaign.Questions) {
    if (question->QuestionID == kWaveQuestionID) continue;
    std::set<std::string> codes;
    bool collide = false;
    for (const CModality* m : question->Modalities)
      if (!codes.insert(m->EntryCode).second) collide = true;
    if (!collide) continue;
    std::vector<CModality*> ordered = question->Modalities;
    std::stable_sort(ordered.begin(), ordered.end(), [](const CModality* a, const CModality* b) {
      return a->ModalityOrder < b->ModalityOrder;
    });
    int width = DecimalDigits(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      char code[32];
      std::snprintf(code, sizeof code, "%0*d", width, static_cast<int>(i + 1));
      ordered[i]->EntryCode = code;
    }
  }
}

// The response of the Wave question takes the name of its wave.
void NameWaveResponses(CCampaign& campaign) {
  for (const auto& wave : campaign.Waves) {
    if (wave->Volumes.empty()) continue;
    const CVolume& first = *wave->Volumes.front();
    std::vector<CModalityMatching*> matchings;
    first.GetQuestionModalityMatchingsAt(first.VolumeID, kWaveQuestionID, matchings, false);
    if (matchings.size() != 1) continue;
    CModality* modality = campaign.FindModality(matchings.front()->ModalityID);
    if (!modality) continue;
    for (const auto& language : campaign.Languages)
      if (CModalityCaption* caption = modality->FindCaption(language->LanguageID))
        caption->ShortCaption = wave->Name;
  }
}

}  // namespace

bool CCampaign::UpgradeToCurrentVersion() {
  if (IsVersionOlder(VersionNumber, "5.1.6.15")) {
    RepairMainVolumeLinks(*this);
    DeleteBrokenMatchings(*this);
  }
  if (IsVersionOlder(VersionNumber, "5.1.9.4")) CutResponseMatchingEnds(*this);
  if (IsVersionOlder(VersionNumber, "5.2.3.6")) RenumberDuplicateEntryCodes(*this);
  if (IsVersionOlder(VersionNumber, "5.3.2.0")) NameWaveResponses(*this);
  if (IsVersionOlder(VersionNumber, kProgramVersion)) SetVersionNumber(kProgramVersion);
  return true;
}

}  // namespace nuvra_wave
