// The undoable commands around reconciliation: reconcile a wave, add a wave
// or a volume, the group placeholders, and the Wave question kept in step
// with the waves.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/commands/MetaCommands.h"
#include "campaign/model/CampaignTypes.h"
#include "campaign/model/Volume.h"
#include "campaign/reconcile/Reconcile.h"

namespace nuvra_wave {
class CModality;
class CModalityMatching;
class CQuestion;
class CQuestionMatching;
class CWave;
}  // namespace nuvra_wave

namespace tide {

// String table ids that the GetDescription methods load.
inline constexpr unsigned IDS_RECONCILE_WAVE_DESCRIPTION = 63349;
inline constexpr unsigned IDS_NEW_WAVE_DESCRIPTION = 63345;
inline constexpr unsigned IDS_NEW_VOLUME_DESCRIPTION = 63344;

// Carries pointers into the command, so it can be read only while the command exists. The records
// are those of the finished run, also when the callback comes from an Undo.
class CCallBackInfoReconcileWave : public CCallBackInfo {
 public:
  const ReconcileRecords* records = nullptr;
  std::int32_t waveId = -1;
  // The command's report, not copied: at study size it runs to megabytes,
  // copied again on each Undo and Redo.
  const std::string* reportText = nullptr;
};

// Reconciles one wave as a single undoable step. Volume records drive both directions, and a
// failed run is rolled back before Execute returns false.
class CCmdReconcileWave : public CCmdVirtual {
 public:
  using WaveGetter = std::function<nuvra_wave::CWave*(CCmdVirtual&)>;

  CCmdReconcileWave(const SReconcileContext& context, nuvra_wave::CWave* wave,
                    bool useCaptionLibraries, bool interactive,
                    const SUnattendedOptions* unattended, std::atomic<int>* progressCounter, bool keepSourceIds,
                    bool unmatchedOnly);
  // The getter is called in Execute, so the wave does not have to exist yet when the command is
  // built. A null result makes Execute fail.
  CCmdReconcileWave(const SReconcileContext& context, WaveGetter getter, bool useCaptionLibraries,
                    bool interactive, const SUnattendedOptions* unattended, std::atomic<int>* progressCounter,
                    bool keepSourceIds, bool unmatchedOnly);
  ~CCmdReconcileWave() override;

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

  // Filled by Execute and left alone by Undo and Redo. After a failed run it holds the text that
  // was also set as the error.
  const std::string& ReportText() const { return m_reportText; }
  // Empty until Execute succeeds; still filled after an Undo.
  const ReconcileRecords& DoneRecords() const { return m_done; }

 private:
  void TakeBack(ReconcileRecords& done);
  // The matching lists of the wave's volumes and of every volume that
  // inherits from them, as they stood before the run: Undo gives the
  // matchings it puts back their places, so the saved file lists them as
  // before.
  void TakeSequences();
  void RestoreSequences();
  struct SSequence {
    std::vector<nuvra_wave::CQuestionMatching*> questions;
    std::vector<nuvra_wave::CModalityMatching*> responses;
  };
  // Keyed by id and not by pointer, so a volume is looked up afresh when its order is restored.
  std::map<std::int32_t, SSequence> m_sequences;  // by VolumeID

  SReconcileContext m_context;
  nuvra_wave::CWave* m_wave = nullptr;
  WaveGetter m_getter;
  bool m_useCaptionLibraries, m_interactive;
  // This pointer and the progress counter below are not owned; whatever they point to has to last
  // through Execute.
  const SUnattendedOptions* m_unattended;
  std::atomic<int>* m_progressCounter;
  bool m_keepSourceIds, m_unmatchedOnly;
  std::string m_reportText;
  // Tells the destructor which objects in m_done belong to the command: the added ones when true,
  // the removed matchings when false.
  bool m_undone = false;
  // Execute builds m_done and gives m_redo an empty record for each volume, which Undo fills and
  // Redo replays.
  ReconcileRecords m_done, m_redo;
};

class CCallBackInfoNewWave : public CCallBackInfo {
 public:
  nuvra_wave::CWave* wave = nullptr;
  nuvra_wave::CWave* followingWave = nullptr;
};

// Appends a wave or inserts it between others. Inserting also splits matchings and cuts
// inheritance at the new boundary, and Undo joins them again.
class CCmdNewWave : public CCmdVirtual, public INewWaveCommand {
 public:
  // A negative order appends the wave after the last one.
  CCmdNewWave(nuvra_wave::CCampaign* campaign, std::int32_t waveOrder, std::string name,
              std::string description, nuvra_wave::SOleDate start, nuvra_wave::SOleDate midpoint,
              nuvra_wave::SOleDate end);
  ~CCmdNewWave() override;

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  // Null before Execute. After an Undo it still points to the wave, which the command then holds.
  nuvra_wave::CWave* GetNewWave() const override { return m_newWave; }

 private:
  // Remembers the ancestor of a volume whose own pointer has been cleared, as that is the only way
  // back for Undo.
  struct SLink {
    nuvra_wave::CVolume* volume;
    nuvra_wave::CVolume* ancestor;
  };
  void PrepareInsertion();
  void CutLinks();
  void SetOrders(const std::map<nuvra_wave::CWave*, std::int32_t>& orders);

  nuvra_wave::CWave* m_newWave = nullptr;
  std::unique_ptr<nuvra_wave::CWave> m_owned;  // while undone
  nuvra_wave::CWave* m_followingWave = nullptr;
  // Kept separately because Execute overwrites a negative m_waveOrder with the real one, and the
  // sign could not tell the modes apart on Redo.
  bool m_insertMode;
  std::int32_t m_waveId = -1, m_waveOrder;
  std::int32_t m_oldMaxWaveID = 0;
  std::string m_name, m_description;
  nuvra_wave::SOleDate m_start, m_midpoint, m_end;
  bool m_undone = false;
  // The old map lacks the new wave and the new map includes it, so each fits the wave list of the
  // state it restores.
  std::map<nuvra_wave::CWave*, std::int32_t> m_oldWaveOrders, m_newWaveOrders;
  // The ends of shortened matchings, before and after the cut, for questions here and for
  // modalities below.
  nuvra_wave::QuestionEnds m_oldQuestionEnds, m_newQuestionEnds;
  nuvra_wave::ModalityEnds m_oldModalityEnds, m_newModalityEnds;
  // The later halves of split matchings. The volumes own them while the command is done, the
  // command while it is undone.
  std::vector<nuvra_wave::CQuestionMatching*> m_addedQuestionMatchings;
  std::vector<nuvra_wave::CModalityMatching*> m_addedModalityMatchings;
  std::vector<SLink> m_cutLinks;
};

// What the new-volume wizard collected.
struct SNewVolumeValues {
  std::string name;
  // The value -1 stands for no ancestor and makes the volume a root.
  std::int32_t ancestorId = -1;
  std::int32_t sourceType = 0;
  std::int32_t strict = 0;
  nuvra_wave::IdArray questionMethods, responseMethods;
  nuvra_wave::VolumeSourceInfo questionSource, interviewSource;
  std::int32_t interviewMergeMethod = 0;
  std::int32_t mainVolumeLinkQuestionId = 0;
  std::string thisVolumeLinkQuestionId;
  std::int32_t caseSensitive = 0, ancestorValues = 0, noNewQuestions = 0;
  // The selected source ids count only when this is true.
  bool selective = false;
  std::set<std::int32_t> selectedSourceIds;
};

class CCallBackInfoNewVolume : public CCallBackInfo {
 public:
  std::int32_t volumeId = -1;
  nuvra_wave::CVolume* volume = nullptr;
};

// Adds one unreconciled volume to a wave and links it to its ancestor. The volume object survives
// Undo inside the command, so Redo needs no new one.
class CCmdNewVolume : public CCmdVirtual {
 public:
  using WaveGetter = std::function<nuvra_wave::CWave*(CCmdVirtual&)>;
  CCmdNewVolume(nuvra_wave::CCampaign* campaign, nuvra_wave::CWave* wave, SNewVolumeValues values);
  // As with reconciling, the wave is asked for in Execute and may be created after this command.
  CCmdNewVolume(nuvra_wave::CCampaign* campaign, WaveGetter getter, SNewVolumeValues values);
  ~CCmdNewVolume() override;

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  nuvra_wave::CVolume* GetNewVolume() const { return m_newVolume; }

 private:
  void Link();
  nuvra_wave::CWave* m_wave = nullptr;
  WaveGetter m_getter;
  SNewVolumeValues m_values;
  std::int32_t m_volumeId = -1;
  nuvra_wave::CVolume* m_newVolume = nullptr;
  std::unique_ptr<nuvra_wave::CVolume> m_owned;  // while undone
  bool m_undone = false;
};

class CCallBackInfoFixAllPlaceHolderCmd : public CCallBackInfo {};
class CCallBackInfoNewVolumePlaceHolder : public CCallBackInfo {
 public:
  std::int32_t volumeId = -1;
};

// Changes nothing: stands at an end of a command group so its view
// callbacks run once the whole group is done, undone or redone.
class CCmdPlaceHolder : public CCmdVirtual {
 public:
  // Works without a campaign, so the base class gets null. The group id ties the placeholder to
  // the commands it stands beside.
  CCmdPlaceHolder(unsigned descriptionId, const nuvra_wave::SGuid& group);
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 protected:
  unsigned m_descriptionId;
};

// Differs only in the callback record, which also names the volume concerned.
class CCmdNewVolumePlaceHolder : public CCmdPlaceHolder {
 public:
  CCmdNewVolumePlaceHolder(unsigned descriptionId, const nuvra_wave::SGuid& group,
                           std::int32_t volumeId)
      : CCmdPlaceHolder(descriptionId, group), volumeId(volumeId) {}
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  std::int32_t volumeId;
};

// ---- The Wave question ----
using ModalityOrders = std::map<nuvra_wave::CModality*, std::int32_t>;

// Shared base for commands that renumber the Wave question's responses: save the orders, correct
// them, save again, and later restore either snapshot.
class CCmdBaseAnalyseMatching : public CCmdVirtual {
 public:
  using CCmdVirtual::CCmdVirtual;
  ~CCmdBaseAnalyseMatching() override = default;

 protected:
  // Adds to the map without overwriting, so a response already saved keeps its first order.
  void SaveWaveResponseOrders(ModalityOrders& orders) const;
  void CorrectWaveResponseOrder();
  static void RestoreSavedModalityOrders(const ModalityOrders& orders);
  ModalityOrders m_before, m_after;
};

class CCallBackInfoAddVolAnalyseMatchingCmd : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
};
class CCallBackInfoCorrectWaveModalityOrderCmd : public CCallBackInfo {};

// Gives a wave's first volume its place in the Wave question: the question itself if it is
// missing, a matching, a response and the response's matching. Later volumes of the wave only
// trigger the order correction.
class CCmdAddVolAnalyseMatching : public CCmdBaseAnalyseMatching {
 public:
  using VolumeGetter = std::function<nuvra_wave::CVolume*(CCmdVirtual&)>;
  // The Wave question's captions are in `language` (the program's).
  CCmdAddVolAnalyseMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                            std::int32_t language);
  CCmdAddVolAnalyseMatching(nuvra_wave::CCampaign* campaign, VolumeGetter getter,
                            std::int32_t language);
  ~CCmdAddVolAnalyseMatching() override;

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CVolume* m_volume = nullptr;
  VolumeGetter m_getter;
  std::int32_t m_language;
  // True only between Undo and Redo, when the four objects below are out of the campaign and the
  // destructor has to delete them.
  bool m_owned = false;
  // Where the Wave question appeared before this command moved it; -1 means it was not moved, and
  // Undo and Redo leave it alone.
  std::int32_t m_oldAppearance = -1;
  std::int32_t m_oldMaxModalityID = 0;
  nuvra_wave::CQuestion* m_waveQuestion = nullptr;  // when created here
  nuvra_wave::CQuestionMatching* m_questionMatching = nullptr;
  nuvra_wave::CModality* m_response = nullptr;
  nuvra_wave::CModalityMatching* m_responseMatching = nullptr;
};

// Does the order correction alone, without creating anything, for when the waves have changed but
// no volume was added.
class CCmdCorrectWaveModalityOrder : public CCmdBaseAnalyseMatching {
 public:
  explicit CCmdCorrectWaveModalityOrder(nuvra_wave::CCampaign* campaign)
      : CCmdBaseAnalyseMatching(campaign) {}
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
};

}  // namespace tide
