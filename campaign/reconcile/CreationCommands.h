// The undoable creation of an empty chapter in the campaign's question list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/reconcile/SourceOrder.h"

class CModalite;
class CQuestion;

namespace nuvra_wave {
class CModality;
class CQuestion;
class CVolume;
}  // namespace nuvra_wave

namespace tide {

inline constexpr unsigned IDS_NEW_CHAPTER_DESCRIPTION = 63523;
inline constexpr unsigned IDS_NEW_QUESTION_DESCRIPTION = 63315;
inline constexpr unsigned IDS_NEW_RESPONSE_DESCRIPTION = 63319;

// The campaign's highest identifier and order, which an insertion may raise
// and its undo gives back.
struct SQuestionListMaxima {
  std::int32_t maxQuestionID = 0, maxOrder = 0;
};

class CCallBackInfoCreateChapter : public CCallBackInfo {
 public:
  nuvra_wave::CQuestion* chapter = nullptr;
};

// Inserting renumbers the questions after it, so every question's order is
// kept from before and after the insertion for undo and redo.
class CCmdCreateChapter : public CCmdVirtual {
 public:
  // `order` -1: after the last question; `volume` may be null.
  CCmdCreateChapter(nuvra_wave::CCampaign* campaign, const nuvra_wave::CVolume* volume, std::string text,
                    std::int32_t order);
  ~CCmdCreateChapter() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  nuvra_wave::CQuestion* GetChapter() const { return m_chapter; }

 private:
  std::unique_ptr<nuvra_wave::CQuestion> m_owned;  // set while undone
  const nuvra_wave::CVolume* m_volume;
  std::string m_text;
  std::int32_t m_order;
  nuvra_wave::CQuestion* m_chapter = nullptr;
  std::int32_t m_questionID = -1;
  SavedQuestionOrders m_before, m_after;
  std::vector<const void*> m_sequenceBefore, m_sequenceAfter;
  SQuestionListMaxima m_maxima, m_maximaAfter;
};

class CCallBackInfoNewQuestion : public CCallBackInfo {
 public:
  nuvra_wave::CQuestion* question = nullptr;
};

// A campaign question made from a question of the volume's source, placed
// after the campaign question matching the nearest earlier source question.
// It has no responses: they come with its question matching.
class CCmdNewQuestion : public CCmdVirtual {
 public:
  CCmdNewQuestion(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                  const ::CQuestion* sourceQuestion);
  ~CCmdNewQuestion() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  nuvra_wave::CQuestion* GetQuestion() const { return m_question; }

 private:
  std::unique_ptr<nuvra_wave::CQuestion> m_owned;  // set while undone
  nuvra_wave::CVolume* m_volume;
  const ::CQuestion* m_sourceQuestion;
  nuvra_wave::CQuestion* m_question = nullptr;
  std::int32_t m_questionID = -1;
  SavedQuestionOrders m_before, m_after;
  std::vector<const void*> m_sequenceBefore, m_sequenceAfter;
  SQuestionListMaxima m_maxima, m_maximaAfter;
};

class CCallBackInfoNewModality : public CCallBackInfo {
 public:
  nuvra_wave::CModality* response = nullptr;
};

// A campaign response made from a source response, at `order` in the
// question (-1: after the last).
class CCmdNewModality : public CCmdVirtual {
 public:
  CCmdNewModality(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                  nuvra_wave::CQuestion* question, const ::CModalite* sourceResponse,
                  std::int32_t order);
  ~CCmdNewModality() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  nuvra_wave::CModality* GetResponse() const { return m_response; }

 private:
  void Reorder(const SavedModalityOrders& orders, const std::vector<nuvra_wave::CModality*>& sequence);
  std::unique_ptr<nuvra_wave::CModality> m_owned;  // set while undone
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CQuestion* m_question;
  const ::CModalite* m_sourceResponse;
  std::int32_t m_order;
  nuvra_wave::CModality* m_response = nullptr;
  std::int32_t m_modalityID = -1;
  SavedModalityOrders m_before, m_after;
  std::vector<nuvra_wave::CModality*> m_sequenceBefore, m_sequenceAfter;
  std::int32_t m_oldMaxModalityID = 0, m_oldMaxModalityOrder = 0;
  std::int32_t m_newMaxModalityID = 0, m_newMaxModalityOrder = 0;
};

}  // namespace tide
