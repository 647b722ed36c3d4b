// The campaign: a tracking study with its waves, questions, responses,
// classes, languages, versions and mergings, their identifier indexes and the
// highest identifiers handed out so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "campaign/model/CampaignRecords.h"
#include "campaign/model/CampaignTypes.h"
#include "campaign/model/IdIndex.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Wave.h"
#include "nuvcmn/Objet.h"

namespace nuvra_wave {

class CVolume;

class CCampaign : public CObjet {
 public:
  CCampaign();
  // Deep copy: nothing of the copy points into `other`.
  CCampaign(const CCampaign& other);
  CCampaign& operator=(const CCampaign&) = delete;
  ~CCampaign() override;

  // Deletes every owned object and empties the indexes; header and counters
  // stay.
  void Clear();

  // Version of the program that last wrote the campaign.
  void SetVersionNumber(const std::string& version);
  bool IsOlderThan5320() const;
  // Four numbers separated by "." (or "," in a text without "."); missing 0.
  static void SplitVersion(const std::string& version, std::uint32_t numbers[4]);
  // True when `a` is older than `b`, number by number from the first.
  static bool IsVersionOlder(const std::string& a, const std::string& b);
  // Runs the repairs an older campaign needs and stamps the program version.
  bool UpgradeToCurrentVersion();

  // The campaign archive (.qewx). LoadArchive adds to what the campaign
  // holds and fails without adding anything when the archive is damaged.
  bool SaveArchive(const std::string& path);
  bool LoadArchive(const std::string& path);
  void Serialize(CArchiveVersion& ar, const std::string& path);
  using CObjet::Serialize;
  // Why the last LoadArchive or SaveArchive failed.
  const std::string& GetLastArchiveError() const { return m_lastArchiveError; }

  // Adding; each returns the object's position.
  int AddWave(std::unique_ptr<CWave> wave);
  int InsertWave(std::unique_ptr<CWave> wave);
  int AddQuestion(std::unique_ptr<CQuestion> question);
  int AddQuestionClass(std::unique_ptr<CQuestionClass> questionClass);
  int AddModality(std::unique_ptr<CModality> modality);
  // The same with its id read beforehand: a walk putting many back then
  // reads a flat list, not each response from memory.
  int AddModality(std::unique_ptr<CModality> modality, std::int32_t modalityID);
  int AddLanguage(std::unique_ptr<CLanguage> language);
  int AddVersion(std::unique_ptr<CVersion> version);

  // Finding.
  // The wave and its position; no wave and the number of waves when absent.
  CWave* FindWave(std::int32_t waveID, int& position) const;
  CWave* FindWave(std::int32_t waveID) const;
  CWave* FindWaveOfVolume(std::int32_t volumeID) const;
  CVolume* FindVolume(std::int32_t volumeID) const;
  int GetVolumeCount() const;
  std::int32_t GetMaxVolumeID() const;
  std::int32_t GetFirstVolumeID() const;
  CQuestion* FindQuestion(std::int32_t questionID) const;
  bool HasQuestion(std::int32_t questionID) const;
  CQuestion* FindQuestionByShortcut(const std::string& shortcut) const;
  CQuestion* GetParentQuestion(CQuestion* question) const;
  // The nearest earlier question one indent up; the question itself when none.
  CQuestion* FindParentQuestion(CQuestion* question) const { return GetParentQuestion(question); }
  CModality* FindModality(std::int32_t modalityID) const;
  bool HasModality(std::int32_t modalityID) const;
  CQuestionClass* FindQuestionClass(std::int32_t questionClassID) const;
  CQuestionClass* GetQuestionClassAt(int position) const;
  int GetQuestionClassCount() const;
  CLanguage* FindLanguage(std::int32_t languageID) const;
  CVersion* FindVersion(std::int32_t versionID) const;

  // Order tests.
  bool IsVolumeBefore(std::int32_t a, std::int32_t b) const;
  bool IsWaveBefore(std::int32_t a, std::int32_t b) const;

  // Response mergings.
  bool IsMergeMaster(std::int32_t modalityID) const;
  bool IsMergedChild(std::int32_t modalityID) const;
  bool IsMergedChildAt(std::int32_t modalityID, std::int32_t mergeVolumeID) const;
  std::int32_t GetMergeMaster(std::int32_t childModalityID, std::int32_t mergeVolumeID) const;
  void GetMergedChildren(std::int32_t masterModalityID, std::int32_t mergeVolumeID,
                         std::vector<std::int32_t>& children) const;

  // Removing: detached objects pass to the caller.
  std::unique_ptr<CWave> RemoveWave(std::int32_t waveID);
  std::unique_ptr<CQuestion> RemoveQuestion(std::int32_t questionID);
  std::unique_ptr<CModality> RemoveModality(std::int32_t modalityID);
  std::vector<std::unique_ptr<CModality>> RemoveModalities(
      const std::vector<CModality*>& modalities);
  std::unique_ptr<CQuestionClass> RemoveQuestionClass(std::int32_t questionClassID);
  std::unique_ptr<CVersion> RemoveVersion(std::int32_t versionID);
  std::unique_ptr<CLanguage> RemoveLanguage(std::int32_t languageID);
  std::unique_ptr<CModalityMerging> RemoveMerging(std::int32_t master, std::int32_t child,
                                                  std::int32_t mergeVolumeID);
  void DetachMergingsOfVolume(std::int32_t mergeVolumeID,
                              std::vector<std::unique_ptr<CModalityMerging>>& detached);
  // The same two under the names the commands use.
  std::unique_ptr<CModalityMerging> RemoveModalityMerging(std::int32_t mergeVolumeID,
                                                          std::int32_t master, std::int32_t child) {
    return RemoveMerging(master, child, mergeVolumeID);
  }
  void TakeMergingsOfVolume(std::int32_t mergeVolumeID,
                            std::vector<std::unique_ptr<CModalityMerging>>& taken) {
    DetachMergingsOfVolume(mergeVolumeID, taken);
  }
  // Many at once, each list walked and each index rebuilt once; the others
  // keep their sequence. The objects come back in the order given, null for
  // one the campaign does not hold. A response also leaves its question's
  // list; a matching leaves the volume its VolumeID names.
  std::vector<std::unique_ptr<CQuestion>> DetachQuestions(const std::vector<CQuestion*>& questions);
  std::vector<std::unique_ptr<CModality>> DetachModalities(const std::vector<CModality*>& modalities);
  // The same with each response's keys read beforehand, one for each.
  std::vector<std::unique_ptr<CModality>> DetachModalities(const std::vector<CModality*>& modalities,
                                                           const std::vector<SModalityKeys>& keys);
  std::vector<std::unique_ptr<CQuestionMatching>> DetachQuestionMatchings(
      const std::vector<CQuestionMatching*>& matchings);
  std::vector<std::unique_ptr<CModalityMatching>> DetachModalityMatchings(
      const std::vector<CModalityMatching*>& matchings);
  // The same with each one's keys read beforehand, one for each.
  std::vector<std::unique_ptr<CModalityMatching>> DetachModalityMatchings(
      const std::vector<CModalityMatching*>& matchings, const std::vector<SMatchingKeys>& keys);
  void DeleteModalitiesOfVolume(std::int32_t volumeID);
  void DeleteQuestionsOfVolume(std::int32_t volumeID);

  // Sorting (unstable).
  void SortQuestionsByOrder();
  void SortWavesByOrder();
  void SortAllModalitiesByOrder();

  // The Wave question.
  CQuestion* CreateWaveQuestion(std::int32_t volumeID, const std::string& text,
                                std::int32_t languageID);
  CQuestionMatching* AddWaveQuestionMatching(CVolume& volume);
  CModality* AddWaveModality(CVolume& volume, const std::string& text, std::int32_t languageID);
  CModalityMatching* AddWaveModalityMatching(CVolume& volume);
  // The same under the names the commands use; each adds what it makes.
  CQuestionMatching* CreateWaveQuestionMatching(CVolume& volume) {
    return AddWaveQuestionMatching(volume);
  }
  CModality* CreateWaveModality(CVolume& volume, const std::string& text,
                                std::int32_t languageID) {
    return AddWaveModality(volume, text, languageID);
  }
  CModalityMatching* CreateWaveModalityMatching(CVolume& volume) {
    return AddWaveModalityMatching(volume);
  }

  // Links every non-root volume to its ancestor. False, linking nothing, when
  // an ancestor is missing or the ancestors run in a circle; `error` names
  // the volume.
  bool LinkAncestors(std::string* error = nullptr);

  void RebuildQuestionIndex();
  void RebuildModalityIndex();
  void RebuildLanguageIndex();
  void RebuildQuestionClassIndex();
  void RebuildVersionIndex();

  std::string Name;
  std::string Description;
  std::string VersionNumber;
  std::int32_t VersionMajor = 0;
  std::int32_t VersionMinor = 0;
  std::int32_t VersionThird = 0;
  std::int32_t VersionFourth = 0;
  std::int32_t DefaultLanguageID = 0;
  std::int32_t CurrentLanguageID = 0;
  std::int32_t MaxWaveID = 0;
  std::int32_t MaxWaveOrder = 0;
  std::int32_t MaxQuestionID = 1;
  std::int32_t MaxQuestionClassID = 0;
  std::int32_t MaxModalityID = 0;
  std::int32_t MaxOrder = 0;
  std::vector<std::unique_ptr<CWave>> Waves;          // ascending WaveOrder
  std::vector<std::unique_ptr<CQuestion>> Questions;  // ascending Order
  std::vector<std::unique_ptr<CQuestionClass>> QuestionClasses;
  std::vector<std::unique_ptr<CModality>> Modalities;  // every response
  std::vector<std::unique_ptr<CLanguage>> Languages;
  std::vector<std::unique_ptr<CVersion>> Versions;
  std::vector<std::unique_ptr<CModalityMerging>> ModalityMergings;
  CIdIndex QuestionIndex;
  CIdIndex ModalityIndex;
  CIdIndex LanguageIndex;
  CIdIndex QuestionClassIndex;
  CIdIndex VersionIndex;
  std::int32_t SpareValue = 0;  // opaque; copied with the campaign only

 private:
  int PlaceWave(std::unique_ptr<CWave> wave);
  void RecomputeMaxWaveOrder();
  void ReadArchive(CArchiveVersion& ar, const std::string& path);
  void WriteArchive(CArchiveVersion& ar, const std::string& path);

  std::string m_lastArchiveError;
};

// The campaign's volume order taken once, for many order tests in a row; it
// holds while no wave or volume is added, removed or moved.
class CVolumeOrder {
 public:
  explicit CVolumeOrder(const CCampaign& campaign);
  // The same answers as CCampaign::IsVolumeBefore.
  bool IsBefore(std::int32_t a, std::int32_t b) const;
  // A span start..end (both inclusive) holds at v.
  bool IsValidAt(std::int32_t start, std::int32_t end, std::int32_t v) const;

 private:
  std::unordered_map<std::int32_t, int> m_positions;  // first volume of an identifier
};

}  // namespace nuvra_wave
