// The undoable commands that break an item's matchings from a volume on,
// through every later volume, and that match an item again in every volume
// inheriting from a volume, each by its own source.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/Reconcile.h"

namespace tide {

// Key of the command's text in the string table; GetDescription loads it, so the table needs an
// entry under this number.
inline constexpr unsigned IDS_REMATCH_RESPONSE_DESCRIPTION = 63342;
inline constexpr unsigned IDS_REMATCH_QUESTION_DESCRIPTION = 63343;

using ResponseEnds = std::map<nuvra_wave::CModalityMatching*, std::int32_t>;
using QuestionEndsMap = std::map<nuvra_wave::CQuestionMatching*, std::int32_t>;

// Tells the receiver which response was broken and from where. Its fields are the same after
// Execute, Undo and Redo, so they do not show which of the three ran. The pointers are borrowed.
class CCallBackInfoDeepBreakModMatching : public CCallBackInfo {
 public:
  nuvra_wave::CQuestion* question = nullptr;
  nuvra_wave::CModality* response = nullptr;
  CModalite* sourceResponse = nullptr;
  // -1 stands until the command writes its own first volume here.
  std::int32_t firstVolumeId = -1;
};
// The counterpart for a question. It does not list the responses whose matchings were broken along
// with it.
class CCallBackInfoDeepBreakQuesMatching : public CCallBackInfo {
 public:
  nuvra_wave::CQuestion* question = nullptr;
  ::CQuestion* sourceQuestion = nullptr;
  std::int32_t firstVolumeId = -1;
};
// Names the volume where the rematch began, not the inheritors that were changed.
class CCallBackInfoDeepRematchModality : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CQuestion* question = nullptr;
  nuvra_wave::CModality* response = nullptr;
};
class CCallBackInfoDeepRematchQuestion : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CQuestion* question = nullptr;
};

// Works on one response. The question and source response are just passed on to the callback
// record; the break itself needs the response and the first volume.
class CCmdDeepBreakModMatching : public CCmdVirtual {
 public:
  CCmdDeepBreakModMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CQuestion* question,
                           nuvra_wave::CModality* response, CModalite* sourceResponse,
                           std::int32_t firstVolumeId);
  ~CCmdDeepBreakModMatching() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CQuestion* m_question;
  nuvra_wave::CModality* m_response;
  CModalite* m_sourceResponse;
  std::int32_t m_firstVolumeId;
  // Matchings that started at a visited volume, taken out whole and kept for Undo to put back.
  CDetachedMatchings<nuvra_wave::CModalityMatching> m_detached;
  // End volumes of the shortened matchings: the first value seen for Undo, the last one set for
  // Redo. Both maps have the same keys.
  ResponseEnds m_endBefore, m_endAfter;
};

// Breaks a question together with its responses, so that no response is left matched past the
// point where its question's matching was cut.
class CCmdDeepBreakQuesMatching : public CCmdVirtual {
 public:
  CCmdDeepBreakQuesMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CQuestion* question,
                            ::CQuestion* sourceQuestion, std::int32_t firstVolumeId);
  ~CCmdDeepBreakQuesMatching() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CQuestion* m_question;
  ::CQuestion* m_sourceQuestion;
  std::int32_t m_firstVolumeId;
  // Questions and responses need separate holders, since each holder takes one type of matching.
  CDetachedMatchings<nuvra_wave::CQuestionMatching> m_detachedQuestions;
  CDetachedMatchings<nuvra_wave::CModalityMatching> m_detachedResponses;
  // Filled in pairs, like the response ends below: each shortened matching has an entry in both
  // maps.
  QuestionEndsMap m_questionEndBefore, m_questionEndAfter;
  ResponseEnds m_responseEndBefore, m_responseEndAfter;
};

// The rematches take the engine's context (settings, libraries, language)
// first, as the reconcile command does.
class CCmdDeepRematchModality : public CCmdVirtual {
 public:
  // The starting volume's own matching is not rematched; work begins with its inheritors. The
  // source question is looked up in each volume through the question's matching there.
  CCmdDeepRematchModality(const SReconcileContext& context, nuvra_wave::CVolume* volume,
                          nuvra_wave::CQuestion* question, ::CQuestion* sourceQuestion,
                          nuvra_wave::CModality* response);
  ~CCmdDeepRematchModality() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  // Calls itself for each inheritor after the whole level is done, and adds to the records below
  // as it goes.
  void Rematch(nuvra_wave::CVolume& parent);

  // Held by value, so the command does not depend on the caller's context object; the campaign is
  // the one the context names.
  SReconcileContext m_context;
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CQuestion* m_question;
  nuvra_wave::CModality* m_response;
  // Created matchings are noted while they stay in their volume, whereas replaced ones are taken
  // out at once. Undo and Redo swap the two groups.
  CDetachedMatchings<nuvra_wave::CModalityMatching> m_created, m_replaced;
  ResponseEnds m_endBefore, m_endAfter;
};

// Rematches the question alone; matchings of its responses are not touched.
class CCmdDeepRematchQuestion : public CCmdVirtual {
 public:
  CCmdDeepRematchQuestion(const SReconcileContext& context, nuvra_wave::CVolume* volume,
                          nuvra_wave::CQuestion* question);
  ~CCmdDeepRematchQuestion() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  void Rematch(nuvra_wave::CVolume& parent);

  SReconcileContext m_context;
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CQuestion* m_question;
  CDetachedMatchings<nuvra_wave::CQuestionMatching> m_created, m_replaced;
  // May hold matchings that are also in m_created, when a deeper level shortened one just made.
  QuestionEndsMap m_endBefore, m_endAfter;
};

}  // namespace tide
