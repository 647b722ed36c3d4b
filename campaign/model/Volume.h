// A volume of a wave: one source of the wave, its matching options and the
// matchings that tie its source to the campaign, with the lookups that walk
// the chain of ancestor volumes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "campaign/model/CampaignTypes.h"
#include "campaign/model/IdIndex.h"
#include "campaign/model/Matching.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "nuvcmn/Objet.h"

class CQuestionnaire;

namespace nuvra_wave {

class CCampaign;
class CWave;

// A merged volume's questions and responses (campaign ids) under their ids
// in the last merged wave's source, which the wave after the merge uses.
struct SMergedSourceIds {
  std::map<std::int32_t, std::string> questions;  // QuestionID -> source id
  std::map<std::int32_t, std::string> responses;  // ModalityID -> source id
  std::string lastSource;  // the last merged wave's questionnaire file
  // That file as read for a reconciliation: the parent's values of the wave
  // after the merge (null when it cannot be read).
  std::shared_ptr<CQuestionnaire> lastQuestionnaire;
};

// What the matching engine keeps per volume during a reconciliation.
struct SVolumeReconcileData {
  std::map<std::int32_t, std::int32_t> FirstMap;
  std::map<std::int32_t, std::int32_t> SecondMap;
  std::map<std::int32_t, std::int32_t> ThirdMap;
  std::map<std::int32_t, std::int32_t> FourthMap;
  std::set<std::int32_t> FirstIDs;
  std::set<std::int32_t> SecondIDs;
  std::vector<std::string> Texts;
  // Question matching of one run. A source id text is the source question's
  // identifier in decimal.
  std::map<std::string, std::int32_t> inheritedQuestionMatchings;  // source id -> QuestionID
  std::set<std::int32_t> brokenInheritedQuestions;
  std::map<std::int32_t, std::string> newQuestionMatchings;  // QuestionID -> source id
  std::map<std::string, std::int32_t> newQuestionMatchingsBySource;
  std::set<std::int32_t> unmatchedCampaignQuestions;
  std::vector<std::string> unmatchedSourceQuestions;  // in source order
  std::map<std::string, int> sourceQuestionIndex;     // source id -> position
  // The merged ancestors' ids, by VolumeID; an inherited matching of one of
  // them is checked under the last merged wave's ids and, when it holds,
  // ended there and made again here under those ids (QuestionID -> VolumeID).
  std::map<std::int32_t, SMergedSourceIds> mergedSources;
  std::map<std::int32_t, std::int32_t> remadeFrom;

  void Clear();
};

// The response matchings of a volume grouped by question, each group in
// list order, in one flat store: a table of the groups in the order their
// questions came, found through an id index, over one array of pointers
// holding each group in a run of its own. A node and a heap array a
// question no longer fitted the caches at study size. The groups of the
// questions a wave's reconciliation adds come last in both, so that its
// Undo takes them off the ends and its Redo appends them again; matchings
// added one at a time in any question order cost no shift. Lookups change
// nothing, so volumes may be read from several threads at once.
class CModalityMatchingGroups {
 public:
  using Group = std::span<CModalityMatching* const>;

  // The question's matchings in list order; empty when it has none.
  Group Find(std::int32_t questionID) const;
  // How many questions have matchings.
  std::size_t size() const { return m_groups.size(); }
  bool empty() const { return m_groups.empty(); }
  // Those questions, ascending.
  std::vector<std::int32_t> Questions() const;

  // After the question's others.
  void Append(std::int32_t questionID, CModalityMatching* matching) {
    AppendRun(questionID, Group(&matching, 1));
  }
  // A run of one question's matchings after its others.
  void AppendRun(std::int32_t questionID, Group run);
  // Room for `count` more matchings.
  void Reserve(std::size_t count);
  // False when the question's group does not hold it.
  bool Remove(std::int32_t questionID, const CModalityMatching* matching);
  // Takes out matchings that left the list, the others keeping their
  // order; null ones are skipped. They are taken a run of one question's at
  // a time, in the order they left: most often that is the groups' order,
  // and a run is its whole group. False when one is not in its question's
  // group: the caller then groups the list again. The questions are read
  // from `keys` when it has one for each.
  bool RemoveLeft(const std::vector<std::unique_ptr<CModalityMatching>>& left,
                  std::span<const SMatchingKeys> keys = {});
  // Grouped again from the list as it stands.
  void Rebuild(const std::vector<std::unique_ptr<CModalityMatching>>& list);
  void Clear();

 private:
  struct SGroup {
    std::int32_t questionID;
    std::uint32_t begin;     // in m_items
    std::uint32_t size;
    std::uint32_t capacity;  // the run's room in m_items
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t Locate(std::int32_t questionID) const;
  // The group for a run to be appended, made when the question has none.
  std::size_t GroupForAppend(std::int32_t questionID);
  // Room in the group for `count` more.
  void Widen(std::size_t at, std::size_t count);
  // Takes out the groups emptied from `from` on, the others keeping their
  // order.
  void DropEmptied(std::size_t from);
  // Writes the runs again tightly once more than half the array is room no
  // group uses.
  void CompactIfSparse();

  std::vector<SGroup> m_groups;  // in the order their questions came
  CIdIndex m_where;              // QuestionID -> position in m_groups
  std::vector<CModalityMatching*> m_items;
  std::size_t m_used = 0;  // the groups' capacities together
  std::size_t m_hint = 0;  // the group last appended to
};

using QuestionEnds = std::map<CQuestionMatching*, std::int32_t>;
using ModalityEnds = std::map<CModalityMatching*, std::int32_t>;

class CVolume : public CObjet {
 public:
  static constexpr std::int32_t kStatusUnreconciled = 0;
  static constexpr std::int32_t kStatusIncomplete = 1;
  static constexpr std::int32_t kStatusReconciled = 2;

  CVolume();
  // Copies the fields, the working data and the matchings; the copy has no
  // ancestor, no inheritors and keeps the source's wave pointer.
  CVolume(const CVolume& other);
  CVolume& operator=(const CVolume&) = delete;
  ~CVolume() override;

  // Own matchings.
  int AddQuestionMatching(std::unique_ptr<CQuestionMatching> matching);
  int AddModalityMatching(std::unique_ptr<CModalityMatching> matching);
  // Takes each of them as AddModalityMatching does, in turn, room made once
  // for all of them and for each question's run in its group.
  void AddModalityMatchings(std::span<CModalityMatching* const> matchings);
  // The same with each one's keys read beforehand, one for each.
  void AddModalityMatchings(std::span<CModalityMatching* const> matchings, std::span<const SMatchingKeys> keys);
  CQuestionMatching* FindQuestionMatching(std::int32_t questionID) const;
  CModalityMatching* FindModalityMatching(std::int32_t modalityID) const;
  CModalityMatching* FindModalityMatchingBySource(std::int32_t modalityID,
                                                  const std::string& sourceID) const;

  // Lookups at volume v along the ancestor chain (the nearest volume wins).
  CQuestionMatching* FindQuestionMatchingAt(std::int32_t questionID, std::int32_t v) const;
  CModalityMatching* FindModalityMatchingAt(std::int32_t modalityID, std::int32_t v) const;
  std::int32_t FindQuestionIDBySourceIDAt(std::int32_t v, const std::string& sourceID,
                                          bool followAncestors) const;
  bool GetQuestionSourceIDAt(std::int32_t v, std::int32_t questionID, std::string& sourceID,
                             const std::set<std::string>* excluded = nullptr) const;
  void GetMatchedQuestionIDsAt(std::int32_t v, std::set<std::int32_t>& questionIDs) const;
  void GetQuestionSourceIDs(std::int32_t v, std::multimap<std::int32_t, std::string>& out) const;
  void GetQuestionIDsBySourceID(std::int32_t v,
                                std::multimap<std::string, std::int32_t>& out) const;
  void GetModalitySourceIDs(std::int32_t v, std::int32_t questionID,
                            std::map<std::int32_t, std::string>& out, bool followAncestors) const;
  void GetModalityIDsBySourceID(std::int32_t v, std::int32_t questionID,
                                std::map<std::string, std::int32_t>& out,
                                bool followAncestors) const;
  void GetQuestionModalityMatchingsAt(std::int32_t v, std::int32_t questionID,
                                      std::vector<CModalityMatching*>& out,
                                      bool followAncestors) const;
  void GetQuestionModalityMatchingsInInheritors(std::int32_t v, std::int32_t questionID,
                                                std::vector<CModalityMatching*>& out,
                                                bool followInheritors) const;
  void CollectQuestionMatchingsAt(std::int32_t v, std::set<CQuestionMatching*>& out) const;
  void CollectModalityMatchingsAt(std::int32_t v, std::set<CModalityMatching*>& out) const;
  std::int32_t GetLastInheritorBefore(std::int32_t v) const;

  // Ending matchings at v, recording the old and new ends for undo.
  void EndQuestionMatchingsAt(std::int32_t v, const std::set<std::int32_t>& questionIDs,
                              QuestionEnds& oldEnds, QuestionEnds& newEnds,
                              ModalityEnds& oldResponseEnds, ModalityEnds& newResponseEnds);
  void EndModalityMatchingsAt(std::int32_t v, std::int32_t questionID,
                              const std::set<std::int32_t>& modalityIDs, ModalityEnds& oldEnds,
                              ModalityEnds& newEnds);

  // Detaching; the caller owns what comes out.
  std::unique_ptr<CQuestionMatching> RemoveQuestionMatching(std::int32_t questionID);
  std::unique_ptr<CModalityMatching> RemoveModalityMatching(std::int32_t modalityID);
  std::vector<std::unique_ptr<CModalityMatching>> RemoveModalityMatchings(
      const std::vector<CModalityMatching*>& matchings);
  // Many of the volume's own at once, by identity, the list walked and
  // indexed again once; in the order given, null for one it does not hold.
  std::vector<std::unique_ptr<CQuestionMatching>> DetachQuestionMatchings(
      const std::vector<CQuestionMatching*>& matchings);
  std::vector<std::unique_ptr<CModalityMatching>> DetachModalityMatchings(
      const std::vector<CModalityMatching*>& matchings);
  // The same with each one's keys read beforehand, one for each: the
  // matchings that leave are not read again.
  std::vector<std::unique_ptr<CModalityMatching>> DetachModalityMatchings(
      const std::vector<CModalityMatching*>& matchings, std::span<const SMatchingKeys> keys);
  CVolume* RemoveInheritor(std::int32_t volumeID);
  void AddInheritingVolume(CVolume* volume) { Inheritors.push_back(volume); }
  CVolume* RemoveInheritingVolume(std::int32_t volumeID) { return RemoveInheritor(volumeID); }
  void ReindexQuestionMatchings();
  void ReindexModalityMatchings();

  // A matching with this span holds at v (both ends inclusive).
  bool IsValidAt(std::int32_t startVolumeID, std::int32_t endVolumeID, std::int32_t v) const;
  bool IsRoot() const { return InheritsFromVolumeID == VolumeID; }
  // A copy of the metadata source description.
  VolumeSourceInfo GetSourceInfo() const { return MetaData; }
  // The campaign of the volume's wave, null when detached.
  CCampaign* GetCampaign() const;

  // The volume record of the campaign archive; `path` is the archive file's.
  virtual void Serialize(CArchiveVersion& ar, const std::string& path, CCampaign* campaign);
  using CObjet::Serialize;

  std::int32_t VolumeID = 0;
  std::string Name;
  std::int32_t WaveID = 0;
  std::int32_t InheritsFromVolumeID = -1;
  std::int32_t SourceType = 0;
  std::int32_t IsMatchingStrict = 0;
  IdArray QuestionMatchingMethods;
  IdArray ResponseMatchingMethods;
  std::int32_t IsMainVolume = 0;
  std::int32_t InterviewMergeMethod = 0;
  std::int32_t MainVolumeLinkQuestionID = 0;
  std::string ThisVolumeLinkQuestionID;
  std::int32_t Status = kStatusUnreconciled;
  VolumeSourceInfo MetaData;
  VolumeSourceInfo CaseData;
  std::int32_t CaseSensitiveMatching = 0;
  std::int32_t MatchUsingAncestorValues = 0;
  std::int32_t AddNoNewQuestions = 0;
  std::set<std::int32_t> ReconciliationSourceQuestionIDs;
  CVolume* Ancestor = nullptr;
  SVolumeReconcileData ReconcileData;
  // The source questionnaire once the matching engine has read it from
  // MetaData; never copied with the volume.
  std::unique_ptr<CQuestionnaire> SourceQuestionnaire;
  std::vector<std::unique_ptr<CQuestionMatching>> QuestionMatchings;
  CIdIndex QuestionMatchingIndex;  // QuestionID -> position
  std::vector<std::unique_ptr<CModalityMatching>> ModalityMatchings;
  CIdIndex ModalityMatchingIndex;  // ModalityID -> position
  // The response matchings of each question, in list order; kept by the
  // methods that change the list and by ReindexModalityMatchings.
  CModalityMatchingGroups ModalityMatchingsByQuestion;
  std::vector<CVolume*> Inheritors;
  CWave* Wave = nullptr;

 private:
  // The two AddModalityMatchings, the question and response of the i-th
  // read from it or from its keys.
  template <class QuestionOf, class ModalityOf>
  void AddModalityMatchingsBy(std::span<CModalityMatching* const> matchings, QuestionOf questionOf,
                              ModalityOf modalityOf);
};

// The text shown for a volume status; empty for an unknown one.
const char* VolumeStatusText(std::int32_t status);

}  // namespace nuvra_wave
