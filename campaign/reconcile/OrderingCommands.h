// The undoable commands that change question and response orders: as the
// wave's sources have them, sorted, moved to an end, or swapped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"

namespace nuvra_wave {
class CModality;
class CQuestion;
class CWave;
}  // namespace nuvra_wave

namespace tide {

inline constexpr unsigned IDS_REORDER_RESPONSES_DESCRIPTION = 63346;
inline constexpr unsigned IDS_REORDER_QUESTIONS_DESCRIPTION = 63347;
inline constexpr unsigned IDS_SWAP_RESPONSES_DESCRIPTION = 63352;
inline constexpr unsigned IDS_MOVE_RESPONSE_DESCRIPTION = 63575;
inline constexpr unsigned IDS_SORT_RESPONSES_DESCRIPTION = 63576;

using QuestionOrderSnapshot = std::map<nuvra_wave::CQuestion*, std::int32_t>;
using ResponseOrderSnapshot = std::map<nuvra_wave::CModality*, std::int32_t>;

class CCallBackInfoOrdering : public CCallBackInfo {
 public:
  nuvra_wave::CWave* wave = nullptr;
  nuvra_wave::CQuestion* question = nullptr;
  nuvra_wave::CModality* response = nullptr;
  nuvra_wave::CModality* other = nullptr;
};

// The kinds share one pattern: Execute takes the snapshot before, changes
// orders and takes the one after; undo and redo write a snapshot back.
class CCmdOrdering : public CCmdVirtual {
 public:
  enum class EKind { kQuestions, kAllResponses, kQuestionResponses, kSort, kMove, kSwap };
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

  nuvra_wave::CQuestion* question = nullptr;
  int sortKey = 0, sortBasis = 0;
  bool descending = false;

 protected:
  CCmdOrdering(nuvra_wave::CCampaign* campaign, EKind kind) : CCmdVirtual(campaign), m_kind(kind) {}
  void Take(QuestionOrderSnapshot& questions, ResponseOrderSnapshot& responses) const;
  void Write(const QuestionOrderSnapshot& questions, const ResponseOrderSnapshot& responses);
  bool Change();
  void SortBySource();
  // The kinds that order one question's responses put its list in the new
  // order too, so the list is the order the file keeps.
  bool ListFollowsOrders() const {
    return (m_kind == EKind::kQuestionResponses || m_kind == EKind::kSort || m_kind == EKind::kMove ||
            m_kind == EKind::kSwap) &&
           question;
  }
  std::vector<nuvra_wave::CModality*> m_listBefore, m_listAfter;
  // The campaign-wide kinds put the campaign's question list, or every
  // question's response list, in the new order as well.
  void TakeLists(std::vector<nuvra_wave::CQuestion*>& questions,
                 std::map<nuvra_wave::CQuestion*, std::vector<nuvra_wave::CModality*>>& responses) const;
  void GiveLists(const std::vector<nuvra_wave::CQuestion*>& questions,
                 const std::map<nuvra_wave::CQuestion*, std::vector<nuvra_wave::CModality*>>& responses);
  std::vector<nuvra_wave::CQuestion*> m_questionListBefore, m_questionListAfter;
  std::map<nuvra_wave::CQuestion*, std::vector<nuvra_wave::CModality*>> m_responseListsBefore,
      m_responseListsAfter;
  struct SOrderMaxima {
    std::int32_t maxOrder = 0;
    std::map<nuvra_wave::CQuestion*, std::int32_t> maxModalityOrders;
  };
  void TakeMaxima(SOrderMaxima& maxima) const;
  void GiveMaxima(const SOrderMaxima& maxima);
  SOrderMaxima m_maximaBefore, m_maximaAfter;

  EKind m_kind;
  nuvra_wave::CWave* m_wave = nullptr;
  nuvra_wave::CModality* m_response = nullptr;
  nuvra_wave::CModality* m_other = nullptr;
  bool m_toTop = false;
  QuestionOrderSnapshot m_questionsBefore, m_questionsAfter;
  ResponseOrderSnapshot m_responsesBefore, m_responsesAfter;
};

class CCmdOrderCampaignQuestions : public CCmdOrdering {
 public:
  CCmdOrderCampaignQuestions(nuvra_wave::CCampaign* campaign, nuvra_wave::CWave* wave)
      : CCmdOrdering(campaign, EKind::kQuestions) { m_wave = wave; }
};
class CCmdOrderCampaignModalities : public CCmdOrdering {
 public:
  CCmdOrderCampaignModalities(nuvra_wave::CCampaign* campaign, nuvra_wave::CWave* wave)
      : CCmdOrdering(campaign, EKind::kAllResponses) { m_wave = wave; }
};
class CCmdReorderQuesModalities : public CCmdOrdering {
 public:
  CCmdReorderQuesModalities(nuvra_wave::CCampaign* campaign, nuvra_wave::CWave* wave, nuvra_wave::CQuestion* q)
      : CCmdOrdering(campaign, EKind::kQuestionResponses) {
    m_wave = wave;
    question = q;
  }
};
// Sorts by caption (key 0) or entry code (key 1) of the campaign's
// responses (basis 0) or of the source responses they are matched to in the
// wave's first volume that matches the question (basis 1); the orders are
// numbered from 1.
class CCmdSortResponses : public CCmdOrdering {
 public:
  CCmdSortResponses(nuvra_wave::CCampaign* campaign, nuvra_wave::CWave* wave, nuvra_wave::CQuestion* q, int key,
                    int basis, bool down)
      : CCmdOrdering(campaign, EKind::kSort) {
    m_wave = wave;
    question = q;
    sortKey = key;
    sortBasis = basis;
    descending = down;
  }
};
class CCmdMoveResponse : public CCmdOrdering {
 public:
  CCmdMoveResponse(nuvra_wave::CCampaign* campaign, nuvra_wave::CQuestion* q, nuvra_wave::CModality* response,
                   bool toTop)
      : CCmdOrdering(campaign, EKind::kMove) {
    question = q;
    m_response = response;
    m_toTop = toTop;
  }
};
class CCmdSwapResponseOrder : public CCmdOrdering {
 public:
  CCmdSwapResponseOrder(nuvra_wave::CCampaign* campaign, nuvra_wave::CModality* a, nuvra_wave::CModality* b)
      : CCmdOrdering(campaign, EKind::kSwap) {
    m_response = a;
    m_other = b;
  }
};

}  // namespace tide
