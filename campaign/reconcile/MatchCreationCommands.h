// The undoable commands that match a campaign response or question to an
// item of a volume's source, repairing the volumes that inherit the new
// matching. A question matching also matches its responses, takes their
// missing captions and makes campaign responses for the source responses
// left over, so one command leaves the question reconciled in the volume.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/Reconcile.h"

class CModalite;
class CQuestion;

namespace nuvra_wave {
class CModality;
class CModalityCaption;
class CQuestion;
class CVolume;
}  // namespace nuvra_wave

namespace tide {

inline constexpr unsigned IDS_CREATE_RESPONSE_MATCHING_DESCRIPTION = 63340;
inline constexpr unsigned IDS_CREATE_QUESTION_MATCHING_DESCRIPTION = 63341;

// What repairing the inheriting volumes changed: the first End of each
// matching and its last, and the matchings taken out of them.
struct SInheritorRepairRecord {
  QuestionEndsMap questionBefore, questionAfter;
  ResponseEnds responseBefore, responseAfter;
  CDetachedMatchings<nuvra_wave::CQuestionMatching> questions;
  CDetachedMatchings<nuvra_wave::CModalityMatching> responses;

  // Every volume inheriting directly from `volume`, and below it.
  void Run(nuvra_wave::CCampaign& campaign, const SNGramSettings& settings, nuvra_wave::CVolume& volume,
           const nuvra_wave::CQuestion& question, bool checkQuestionFit, bool checkResponseFit);
  void Undo(nuvra_wave::CCampaign& campaign);
  void Redo(nuvra_wave::CCampaign& campaign);
};

class CCallBackInfoCreateModMatching : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CModality* response = nullptr;
  const CModalite* sourceResponse = nullptr;
};

class CCallBackInfoCreateQuesMatching : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CQuestion* question = nullptr;
  const ::CQuestion* sourceQuestion = nullptr;
};

// The engine's context comes first, as for the rematch commands: the repair
// of inheriting volumes compares captions with its settings.
class CCmdCreateModMatching : public CCmdVirtual {
 public:
  CCmdCreateModMatching(const SReconcileContext& context, nuvra_wave::CVolume* volume,
                        nuvra_wave::CModality* response, const CModalite* sourceResponse);
  ~CCmdCreateModMatching() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  nuvra_wave::CModalityMatching* GetMatching() const { return m_matching; }

 private:
  SReconcileContext m_context;
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CModality* m_response;
  const CModalite* m_sourceResponse;
  nuvra_wave::CModalityMatching* m_matching = nullptr;
  CDetachedMatchings<nuvra_wave::CModalityMatching> m_made;
  std::vector<nuvra_wave::CModalityCaption*> m_captions;
  std::vector<std::unique_ptr<nuvra_wave::CModalityCaption>> m_ownedCaptions;  // while undone
  SInheritorRepairRecord m_repair;
};

class CCmdCreateQuesMatching : public CCmdVirtual {
 public:
  CCmdCreateQuesMatching(const SReconcileContext& context, nuvra_wave::CVolume* volume,
                         nuvra_wave::CQuestion* question, const ::CQuestion* sourceQuestion);
  ~CCmdCreateQuesMatching() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  nuvra_wave::CQuestionMatching* GetMatching() const { return m_matching; }
  const std::vector<nuvra_wave::CModality*>& GetCreatedResponses() const { return m_responses; }

 private:
  void MatchTheResponses();
  SReconcileContext m_context;
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CQuestion* m_question;
  const ::CQuestion* m_sourceQuestion;
  nuvra_wave::CQuestionMatching* m_matching = nullptr;
  CDetachedMatchings<nuvra_wave::CQuestionMatching> m_made;
  CDetachedMatchings<nuvra_wave::CModalityMatching> m_responseMatchings;
  std::vector<nuvra_wave::CModality*> m_responses;
  std::vector<std::unique_ptr<nuvra_wave::CModality>> m_ownedResponses;  // while undone
  std::multimap<nuvra_wave::CModality*, nuvra_wave::CModalityCaption*> m_captions;
  std::vector<std::pair<nuvra_wave::CModality*, std::unique_ptr<nuvra_wave::CModalityCaption>>>
      m_ownedCaptions;  // while undone
  std::int32_t m_oldMaxModalityID = 0, m_oldMaxModalityOrder = 0;
  std::int32_t m_newMaxModalityID = 0, m_newMaxModalityOrder = 0;
  std::map<nuvra_wave::CModality*, std::int32_t> m_ordersBefore, m_ordersAfter;
  std::vector<nuvra_wave::CModality*> m_sequenceBefore, m_sequenceAfter;
  SInheritorRepairRecord m_repair;
};

}  // namespace tide
