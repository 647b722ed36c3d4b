// The undoable commands that take work out of a campaign: unreconcile a
// volume, remove a volume, remove an empty wave.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/model/Volume.h"

namespace nuvra_wave {
class CModality;
class CModalityMerging;
class CQuestion;
class CWave;
}  // namespace nuvra_wave

namespace tide {

inline constexpr unsigned IDS_REMOVE_VOLUME_DESCRIPTION = 63350;
inline constexpr unsigned IDS_REMOVE_WAVE_DESCRIPTION = 63351;
inline constexpr unsigned IDS_UNRECONCILE_VOLUME_DESCRIPTION = 63353;

// Objects a command took out of the campaign, or added copies, with the
// ones it owns at the moment.
template <class T>
struct SHeldObjects {
  std::vector<T*> items;
  std::vector<std::unique_ptr<T>> owned;

  void Own(std::unique_ptr<T> object) {
    if (object) owned.push_back(std::move(object));
  }
  // Hands back the owned objects of `items` in one pass, in that order
  // (null where not owned); the others stay owned.
  std::vector<std::unique_ptr<T>> ReleaseItems();
};

// The campaign's question and response sequences with their orders and the
// highest identifiers, to put back exactly: equal orders cannot fix a
// sequence.
struct SCampaignOrders {
  // Side by side with the sequences: the i-th question's order, responses
  // and highest response order, the i-th response's order. Flat lists, read
  // in sequence: maps keyed by address read one node from memory an item.
  std::vector<nuvra_wave::CQuestion*> questions;
  std::vector<nuvra_wave::CModality*> modalities;
  std::vector<std::int32_t> questionOrders;
  std::vector<std::vector<nuvra_wave::CModality*>> responsesOf;
  std::vector<std::int32_t> maxResponseOrders;
  std::vector<std::int32_t> modalityOrders;
  std::vector<const nuvra_wave::CModalityMerging*> mergings;  // their sequence
  std::int32_t maxQuestionID = 0, maxModalityID = 0, maxOrder = 0;

  void Take(const nuvra_wave::CCampaign& campaign);
  // The campaign must hold the same questions and responses as when taken.
  void Restore(nuvra_wave::CCampaign& campaign) const;
};

class CCallBackInfoUnreconcileVolume : public CCallBackInfo {
 public:
  std::int32_t volumeId = -1, waveId = -1;
};
class CCallBackInfoRemoveVolume : public CCallBackInfo {
 public:
  std::int32_t volumeId = -1, waveId = -1;
};
class CCallBackInfoRemoveWave : public CCallBackInfo {
 public:
  std::int32_t waveId = -1;
};

class CCmdUnreconcileVolume : public CCmdVirtual {
 public:
  CCmdUnreconcileVolume(nuvra_wave::CCampaign* campaign, std::int32_t volumeID, bool keepChapters);
  ~CCmdUnreconcileVolume() override;

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

  // Told how far the first execution has come, as items walked of the
  // campaign's responses and questions: a progress bar can move with it.
  using StepSink = std::function<void(std::size_t done, std::size_t total)>;
  void SetStepSink(StepSink sink) { m_steps = std::move(sink); }

 protected:
  std::int32_t m_volumeId;
  std::int32_t m_waveId = -1;
  bool m_keepChapters;
  nuvra_wave::CVolume* m_volume = nullptr;
  bool m_executed = false;
  std::int32_t m_oldStatus = nuvra_wave::CVolume::kStatusUnreconciled;
  std::int32_t m_oldLinkQuestionId = 0, m_newLinkQuestionId = 0;
  nuvra_wave::QuestionEnds m_oldQuestionEnds, m_newQuestionEnds;
  nuvra_wave::ModalityEnds m_oldModalityEnds, m_newModalityEnds;
  SHeldObjects<nuvra_wave::CModalityMerging> m_removedMergings;
  SHeldObjects<nuvra_wave::CQuestionMatching> m_addedQuestionMatchings, m_removedQuestionMatchings;
  SHeldObjects<nuvra_wave::CModalityMatching> m_addedModalityMatchings, m_removedModalityMatchings;
  SHeldObjects<nuvra_wave::CQuestion> m_removedQuestions;
  SHeldObjects<nuvra_wave::CModality> m_removedModalities;
  std::vector<nuvra_wave::CQuestion*> m_keptChapters;
  std::map<nuvra_wave::CModality*, std::int32_t> m_oldModalityAppearance, m_newModalityAppearance;
  std::map<nuvra_wave::CQuestion*, std::int32_t> m_oldQuestionAppearance, m_newQuestionAppearance;
  std::map<nuvra_wave::CQuestion*, std::int32_t> m_indentChanges;
  SCampaignOrders m_oldOrders, m_newOrders;
  std::vector<nuvra_wave::CQuestionMatching*> m_oldQuestionSequence;
  std::vector<nuvra_wave::CModalityMatching*> m_oldModalitySequence;
  StepSink m_steps;

  // Takes a response or a question out of the campaign (and its question).
  void TakeOutQuestion(nuvra_wave::CQuestion* question);
  // Many at once: each list of the campaign in one pass, indexed once.
  void TakeOutModalities(const std::vector<nuvra_wave::CModality*>& modalities);
  void TakeOutQuestions(const std::vector<nuvra_wave::CQuestion*>& questions);
  // Takes out the mergings joining one of the responses taken out: a
  // merging in a later volume cannot outlive its responses.
  void TakeOutMergingsOf(const std::vector<nuvra_wave::CModality*>& removed);
};

// After every volume of a wave is unreconciled, opens again the matchings of
// earlier volumes that were cut for the wave alone, so the wave's volumes
// inherit them as they did before it was first reconciled. A matching is
// opened when its end is where the cut for the wave's first volume falls and
// every later volume inheriting from its owner is in the wave.
class CCmdReopenWaveInheritance : public CCmdVirtual {
 public:
  CCmdReopenWaveInheritance(nuvra_wave::CCampaign* campaign, std::int32_t waveID);

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  std::int32_t m_waveId;
  nuvra_wave::QuestionEnds m_oldQuestionEnds;
  nuvra_wave::ModalityEnds m_oldModalityEnds;
};

class CCmdRemoveVolume : public CCmdUnreconcileVolume {
 public:
  CCmdRemoveVolume(nuvra_wave::CCampaign* campaign, std::int32_t volumeID, bool keepChapters);
  ~CCmdRemoveVolume() override;

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  void Detach();
  void SetKeptChaptersAppearance(std::int32_t volumeID);

  bool m_hasSuccessor = false;
  std::int32_t m_successorVolumeId = -1;
  std::unique_ptr<nuvra_wave::CVolume> m_ownedVolume;  // while removed
  std::vector<nuvra_wave::CVolume*> m_inheritors;      // at the removal, in order
  int m_position = -1;                                 // in its wave
};

class CCmdRemoveWave : public CCmdVirtual {
 public:
  CCmdRemoveWave(nuvra_wave::CCampaign* campaign, std::int32_t waveID);
  ~CCmdRemoveWave() override;

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  void SetOrders(const std::map<nuvra_wave::CWave*, std::int32_t>& orders);
  void ClearDeletions();

  std::int32_t m_waveId;
  nuvra_wave::CWave* m_wave = nullptr;
  std::unique_ptr<nuvra_wave::CWave> m_removedWave;  // while removed
  bool m_executed = false;
  std::int32_t m_oldMaxWaveOrder = 0;
  std::map<nuvra_wave::CWave*, std::int32_t> m_oldWaveOrders, m_newWaveOrders;
  std::vector<nuvra_wave::CModality*> m_restoredModalities;
  std::vector<nuvra_wave::CQuestion*> m_restoredQuestions;
};

}  // namespace tide
