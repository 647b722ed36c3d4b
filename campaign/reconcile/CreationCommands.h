// The undoable creation of an empty chapter in the campaign's question list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/reconcile/SourceOrder.h"

namespace nuvra_wave {
class CQuestion;
class CVolume;
}  // namespace nuvra_wave

namespace tide {

inline constexpr unsigned IDS_NEW_CHAPTER_DESCRIPTION = 63523;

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
};

}  // namespace tide
