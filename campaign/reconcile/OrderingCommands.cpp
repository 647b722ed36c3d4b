/*
 * Runs the reorderings of questions and responses behind one undoable command. Execute records
 * order numbers, maxima and list sequences, lets Change write new numbers, sorts the lists to
 * match and records everything again. Undo and Redo replay those records instead of computing
 * anew, so they need an Execute that succeeded; a swap has no recorded numbers and is simply
 * swapped again. Numbers and list sequences are stored separately because a list need not have
 * been in the order of its numbers before the command.
 */
#include "campaign/reconcile/OrderingCommands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>
#include <vector>

#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/SourceOrder.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

using nuvra_wave::CModality;
using nuvra_wave::CQuestion;

namespace {

// Lowers case byte by byte and, with trim, drops leading blanks only: "  Yes " becomes "yes ". For
// text of blanks alone the search gives npos and the erase empties it.
std::string Folded(std::string text, bool trim) {
  if (trim) text.erase(0, text.find_first_not_of(" \t\r\n"));
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void CCmdOrdering::Take(QuestionOrderSnapshot& questions, ResponseOrderSnapshot& responses) const {
  questions.clear();
  responses.clear();
  switch (m_kind) {
    case EKind::kQuestions:
      for (const auto& q : m_campaign->Questions) questions[q.get()] = q->Order;
      break;
    case EKind::kAllResponses:
      for (const auto& r : m_campaign->Modalities) responses[r.get()] = r->ModalityOrder;
      break;
    // Nothing to record: swapping the two numbers a second time restores them.
    case EKind::kSwap:
      break;
    default:
      // Reached by the kinds that work on one question. Execute has already refused a null
      // question for them.
      for (CModality* r : question->Modalities) responses[r] = r->ModalityOrder;
  }
}

// Fills a list only for the two campaign-wide kinds. For the others both stay empty, which
// GiveLists takes as nothing to put back.
void CCmdOrdering::TakeLists(std::vector<CQuestion*>& questions,
                             std::map<CQuestion*, std::vector<CModality*>>& responses) const {
  questions.clear();
  responses.clear();
  if (m_kind == EKind::kQuestions)
    for (const auto& q : m_campaign->Questions) questions.push_back(q.get());
  if (m_kind == EKind::kAllResponses)
    for (const auto& q : m_campaign->Questions) responses[q.get()] = q->Modalities;
}

void CCmdOrdering::GiveLists(const std::vector<CQuestion*>& questions,
                             const std::map<CQuestion*, std::vector<CModality*>>& responses) {
  if (!questions.empty()) {
    // The campaign's list holds owning pointers, so it cannot be assigned from raw ones and is
    // sorted by recorded position instead. With B, A recorded and A, B present, B ranks 0 and A
    // ranks 1, which gives B, A. This relies on the campaign having the same questions as when the
    // list was recorded.
    std::map<const CQuestion*, std::size_t> rank;
    for (std::size_t i = 0; i < questions.size(); ++i) rank[questions[i]] = i;
    std::stable_sort(m_campaign->Questions.begin(), m_campaign->Questions.end(),
                     [&](const auto& a, const auto& b) { return rank[a.get()] < rank[b.get()]; });
    m_campaign->RebuildQuestionIndex();
  }
  for (const auto& [q, list] : responses) q->Modalities = list;
}

// Whether the before or the after lists are used is decided by the address of the arguments, so
// callers must pass the member snapshots themselves. A copy of m_questionsBefore would be taken
// for the after state.
void CCmdOrdering::Write(const QuestionOrderSnapshot& questions, const ResponseOrderSnapshot& responses) {
  for (const auto& [q, order] : questions) q->Order = order;
  for (const auto& [r, order] : responses) r->ModalityOrder = order;
  if (&questions == &m_questionsBefore) GiveLists(m_questionListBefore, m_responseListsBefore);
  else GiveLists(m_questionListAfter, m_responseListsAfter);
  // Values only for most kinds; these two put their list back in the
  // sequence recorded with the values, so undo gives the list from before
  // and redo the one the execute left, orders not renumbered.
  if (ListFollowsOrders()) question->Modalities = &responses == &m_responsesBefore ? m_listBefore : m_listAfter;
}

// Writes the new order numbers and answers whether the command may go on. The source orderings
// need a wave and fail without one; Execute then puts the recorded numbers back.
bool CCmdOrdering::Change() {
  switch (m_kind) {
    case EKind::kQuestions:
      return m_wave && ReorderQuestionsAsInSource(*m_campaign, *m_wave, nullptr);
    case EKind::kAllResponses:
      return m_wave && ReorderAllResponsesAsInSource(*m_campaign, *m_wave, nullptr);
    case EKind::kQuestionResponses:
      return m_wave && question && ReorderResponsesAsInSource(*m_campaign, *question, *m_wave, nullptr);
    case EKind::kSort: {
      // An unknown key or basis still counts as success: the numbers stay, and Execute goes on to
      // put the list in their sequence.
      if ((sortBasis != 0 && sortBasis != 1) || (sortKey != 0 && sortKey != 1)) return true;  // nothing sorted
      if (sortBasis == 1) {
        SortBySource();
        return true;
      }
      // Sorted on a copy, since only the numbers are written here; Execute sorts the question's
      // own list by them afterwards.
      std::vector<CModality*> sorted = question->Modalities;
      auto key = [&](const CModality* r) {
        return sortKey == 0 ? Folded(GetModalityDisplayCaption(*m_campaign, *r), true) : Folded(r->EntryCode, false);
      };
      std::stable_sort(sorted.begin(), sorted.end(), [&](const CModality* a, const CModality* b) {
        // Descending swaps the operands instead of reversing the result, so responses with equal
        // keys keep their present sequence both ways. Keys b, a, a come out as a, a, b or b, a, a,
        // with the two a's never exchanged.
        return descending ? key(b) < key(a) : key(a) < key(b);
      });
      // Numbered from 1, as every new response and the source orderings are.
      for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i]->ModalityOrder = static_cast<std::int32_t>(i) + 1;
      return true;
    }
    case EKind::kMove: {
      // Orders 1, 2, 3, 4 for A, B, C, D serve as example. C to the top: A and B, below 3, rise to
      // 2 and 3, D stays, and C takes 1. B to the bottom: C and D, above 2, drop to 2 and 3, and B
      // takes 4.
      const std::int32_t p = m_response->ModalityOrder;
      if (m_toTop) {
        // The top keeps the list's base: the lowest order there is.
        std::int32_t lowest = p;
        for (CModality* r : question->Modalities) lowest = std::min(lowest, r->ModalityOrder);
        for (CModality* r : question->Modalities)
          if (r != m_response && r->ModalityOrder < p) ++r->ModalityOrder;
        m_response->ModalityOrder = lowest;
      } else {
        for (CModality* r : question->Modalities)
          if (r != m_response && r->ModalityOrder > p) --r->ModalityOrder;
        // Taken after the others have moved down, so that the gap left by the response is already
        // closed when its new number is chosen.
        std::int32_t highest = p;
        for (CModality* r : question->Modalities) highest = std::max(highest, r->ModalityOrder);
        m_response->ModalityOrder = highest + 1;
      }
      return true;
    }
    case EKind::kSwap:
      std::swap(m_response->ModalityOrder, m_other->ModalityOrder);
      return true;
  }
  return false;
}

// Numbers the question's responses in the sorted order of the source responses they are matched
// to. It returns without writing a number when there is no wave, no volume with a matching, or no
// source question to be found, and Change reports success all the same.
void CCmdOrdering::SortBySource() {
  if (!m_wave) return;
  // The first volume of the wave that sees a matching of the question.
  nuvra_wave::CVolume* volume = nullptr;
  const nuvra_wave::CQuestionMatching* matching = nullptr;
  for (const auto& v : m_wave->Volumes) {
    matching = v->FindQuestionMatchingAt(question->QuestionID, v->VolumeID);
    if (matching) {
      volume = v.get();
      break;
    }
  }
  if (!volume) return;
  // The result is not tested here; the null check on SourceQuestionnaire below covers a source
  // that could not be loaded.
  ReadVolumeSourceIfEmpty(*volume, 1, 1033);
  std::int32_t sourceID = 0;
  const auto [end, error] =
      std::from_chars(matching->SourceID.data(), matching->SourceID.data() + matching->SourceID.size(), sourceID);
  const ::CQuestion* source = nullptr;
  if (error != std::errc() || !volume->SourceQuestionnaire ||
      !volume->SourceQuestionnaire->FindQuestionById(sourceID, source))
    return;
  // Maps a source response's code, as text, to the id of the campaign response it is matched to.
  std::map<std::string, std::int32_t> campaignIDs;
  volume->GetModalityIDsBySourceID(volume->VolumeID, question->QuestionID, campaignIDs, true);
  std::vector<const CModalite*> sorted;
  for (int i = 0; i < source->GetNbreModalite(); ++i) sorted.push_back(&source->GetModalite(i));
  auto key = [&](const CModalite* r) {
    return sortKey == 0 ? Folded(GetSourceResponseShortCaption(*r), false) : Folded(r->GetEntryCode(), false);
  };
  std::stable_sort(sorted.begin(), sorted.end(), [&](const CModalite* a, const CModalite* b) {
    return descending ? key(b) < key(a) : key(a) < key(b);
  });
  std::set<CModality*> placed;
  std::int32_t next = 1;
  for (const CModalite* r : sorted) {
    auto id = campaignIDs.find(std::to_string(r->GetCode()));
    if (id == campaignIDs.end()) continue;
    CModality* response = nullptr;
    for (CModality* candidate : question->Modalities)
      if (candidate->ModalityID == id->second) response = candidate;
    // Several source responses can lead to one campaign response, and the first in sorted order
    // decides its place. If the sorted sources lead to X, Y, X, then X gets 1, Y gets 2 and the
    // third is skipped; an unmatched Z gets 3 below.
    if (!response || !placed.insert(response).second) continue;
    response->ModalityOrder = next++;
  }
  // The unplaced ones follow in the list's order.
  for (CModality* response : question->Modalities)
    if (!placed.count(response)) response->ModalityOrder = next++;
}

// The highest orders the source orderings may raise, given back with the
// orders themselves.
void CCmdOrdering::TakeMaxima(SOrderMaxima& maxima) const {
  maxima.maxOrder = m_campaign->MaxOrder;
  maxima.maxModalityOrders.clear();
  for (const auto& q : m_campaign->Questions) maxima.maxModalityOrders[q.get()] = q->MaxModalityOrder;
}

void CCmdOrdering::GiveMaxima(const SOrderMaxima& maxima) {
  m_campaign->MaxOrder = maxima.maxOrder;
  for (const auto& [q, highest] : maxima.maxModalityOrders) q->MaxModalityOrder = highest;
}

bool CCmdOrdering::Execute(CallBackInfoPtr& info) {
  if (m_kind != EKind::kSwap && m_kind != EKind::kQuestions && m_kind != EKind::kAllResponses && !question)
    return false;
  if (m_kind == EKind::kSwap && (!m_response || !m_other)) return false;
  // A swap may come without a question. It is looked up only when both responses belong to the
  // same one, and before the list is recorded; across two questions it stays null, so numbers
  // change but no list is resequenced.
  if (m_kind == EKind::kSwap && !question && m_response->QuestionID == m_other->QuestionID)
    question = m_campaign->FindQuestion(m_response->QuestionID);
  // Everything from before has to be recorded ahead of Change, which overwrites the numbers.
  Take(m_questionsBefore, m_responsesBefore);
  TakeMaxima(m_maximaBefore);
  if (ListFollowsOrders()) m_listBefore = question->Modalities;
  TakeLists(m_questionListBefore, m_responseListsBefore);
  if (!Change()) {
    // A failed run leaves every order as it was.
    for (const auto& [q, order] : m_questionsBefore) q->Order = order;
    for (const auto& [r, order] : m_responsesBefore) r->ModalityOrder = order;
    return false;
  }
  Take(m_questionsAfter, m_responsesAfter);
  TakeMaxima(m_maximaAfter);
  if (ListFollowsOrders()) {
    // Stable, so responses with equal numbers keep their sequence. The result is recorded because
    // redo assigns this list and does not sort again.
    std::stable_sort(question->Modalities.begin(), question->Modalities.end(),
                     [](const CModality* a, const CModality* b) { return a->ModalityOrder < b->ModalityOrder; });
    m_listAfter = question->Modalities;
  }
  if (m_kind == EKind::kQuestions) {
    std::stable_sort(m_campaign->Questions.begin(), m_campaign->Questions.end(),
                     [](const auto& a, const auto& b) { return a->Order < b->Order; });
    // The list has just been resequenced, so the index has to be built again from it.
    m_campaign->RebuildQuestionIndex();
  }
  if (m_kind == EKind::kAllResponses)
    for (const auto& q : m_campaign->Questions)
      std::stable_sort(q->Modalities.begin(), q->Modalities.end(),
                       [](const CModality* a, const CModality* b) { return a->ModalityOrder < b->ModalityOrder; });
  // Has to follow the sorts above, or redo would bring back the old sequence with the new numbers.
  TakeLists(m_questionListAfter, m_responseListsAfter);
  CreateCallBackInfo(info);
  return true;
}

// A swap exchanges the two numbers again and restores the list, if one question was involved; the
// other kinds write back the recorded state. The maxima are given back for every kind.
bool CCmdOrdering::Undo(CallBackInfoPtr& info) {
  if (m_kind == EKind::kSwap) {
    std::swap(m_response->ModalityOrder, m_other->ModalityOrder);
    if (ListFollowsOrders()) question->Modalities = m_listBefore;
  } else {
    Write(m_questionsBefore, m_responsesBefore);
  }
  GiveMaxima(m_maximaBefore);
  CreateCallBackInfo(info);
  return true;
}

// Does not call Change, so the sources are not consulted again and the result is the one Execute
// recorded.
bool CCmdOrdering::Redo(CallBackInfoPtr& info) {
  if (m_kind == EKind::kSwap) {
    std::swap(m_response->ModalityOrder, m_other->ModalityOrder);
    if (ListFollowsOrders()) question->Modalities = m_listAfter;
  } else {
    Write(m_questionsAfter, m_responsesAfter);
  }
  GiveMaxima(m_maximaAfter);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdOrdering::GetDescription() const {
  switch (m_kind) {
    case EKind::kQuestions: return platform::strings::LoadString(IDS_REORDER_QUESTIONS_DESCRIPTION);
    case EKind::kSort: return platform::strings::LoadString(IDS_SORT_RESPONSES_DESCRIPTION);
    case EKind::kMove: return platform::strings::LoadString(IDS_MOVE_RESPONSE_DESCRIPTION);
    case EKind::kSwap: return platform::strings::LoadString(IDS_SWAP_RESPONSES_DESCRIPTION);
    // Shared by the campaign-wide and the single-question ordering of responses.
    default: return platform::strings::LoadString(IDS_REORDER_RESPONSES_DESCRIPTION);
  }
}

// Fields that do not apply to the kind stay null, such as the response when questions are ordered,
// or the question when a swap spans two of them. The pointers are not owned by the record.
void CCmdOrdering::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoOrdering>();
  record->wave = m_wave;
  record->question = question;
  record->response = m_response;
  record->other = m_other;
  info = std::move(record);
}

}  // namespace tide
