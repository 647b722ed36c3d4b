/*
 * Renumbers a campaign's questions, or the responses of a question, to follow the order of a
 * wave's source questionnaires. Both reorderings work in two passes: matched items are listed in
 * source order, then each remaining item is slotted in behind the item that preceded it in the old
 * numbering. The finished list is written back as orders counting from 1. The response path uses
 * source questionnaires already held by the volumes, while the question path reads those that are
 * empty. The save and restore pairs let a caller put the old orders back.
 */
#include "campaign/reconcile/SourceOrder.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

namespace {

constexpr unsigned IDS_SOURCE_LACKS_QUESTION = 63206;
constexpr unsigned IDS_SOURCE_UNREADABLE = 63181;

// The string's "%s" in turn replaced by the arguments.
std::string FormatMessage(unsigned id, std::initializer_list<const std::string*> args) {
  std::string text = platform::strings::LoadString(id);
  std::size_t at = 0;
  for (const std::string* arg : args) {
    // The search resumes after the inserted text, so a "%s" inside an argument stays as it is:
    // "%s: %s" with "a%s" and "b" gives "a%s: b". Arguments beyond the last placeholder are
    // dropped.
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, *arg);
    at += arg->size();
  }
  return text;
}

int FirstPosition(const std::vector<std::int32_t>& placement, std::int32_t id) {
  auto it = std::find(placement.begin(), placement.end(), id);
  return it == placement.end() ? -1 : static_cast<int>(it - placement.begin());
}

}  // namespace

// Returns the position of the item in `placement`, inserting it first if needed, or -1 with
// nothing inserted when the index does not know it. With old orders 1, 2, 3 for items 1, 2, 3 and
// a placement of [3, 1], item 2 finds item 1 at position 1 and goes in at 2, giving [3, 1, 2].
int PlaceAfterPredecessor(const OrderIndex& index, std::vector<std::int32_t>& placement,
                          std::set<std::int32_t>& placed, std::int32_t id) {
  if (placed.count(id)) return FirstPosition(placement, id);
  auto self = index.left.find(id);
  if (self == index.left.end() || index.right.empty()) return -1;
  int position = 0;
  // The item with the lowest old order has no predecessor and goes to the front.
  if (self->second != index.right.begin()->first) {
    auto predecessor = index.right.find(self->second - 1);
    // Order values are kept consecutive; a gap leaves the item at the end.
    if (predecessor == index.right.end()) {
      position = static_cast<int>(placement.size());
    } else {
      // An unplaced predecessor is placed first, so a run of unmatched items keeps its old
      // sequence.
      int at = PlaceAfterPredecessor(index, placement, placed, predecessor->second);
      position = at < 0 ? static_cast<int>(placement.size()) : at + 1;
    }
  }
  placement.insert(placement.begin() + position, id);
  placed.insert(id);
  return position;
}

bool ReorderResponsesAsInSource(nuvra_wave::CCampaign& campaign, nuvra_wave::CQuestion& question,
                                const nuvra_wave::CWave& wave, std::string* error) {
  (void)campaign;
  const nuvra_wave::CVolume* used = nullptr;
  const nuvra_wave::CQuestionMatching* matching = nullptr;
  for (const auto& volume : wave.Volumes) {
    matching = volume->FindQuestionMatchingAt(question.QuestionID, volume->VolumeID);
    if (matching) {
      used = volume.get();
      break;
    }
  }
  // A question that no volume of the wave matches keeps its response orders, and this counts as
  // success.
  if (!used) return true;

  std::int32_t sourceID = 0;
  const std::string& text = matching->SourceID;
  auto parsed = std::from_chars(text.data(), text.data() + text.size(), sourceID);
  const ::CQuestion* source = nullptr;
  // The whole text must be a number: "12a" parses as 12 but stops short of the end, so it is
  // refused like an id the source lacks.
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() ||
      !used->SourceQuestionnaire || !used->SourceQuestionnaire->FindQuestionById(sourceID, source) ||
      !source) {
    if (error) *error = FormatMessage(IDS_SOURCE_LACKS_QUESTION, {&used->Name, &text});
    return false;
  }

  std::map<std::string, std::int32_t> bySource;
  used->GetModalityIDsBySourceID(used->VolumeID, question.QuestionID, bySource, true);
  std::vector<std::int32_t> placement;
  std::set<std::int32_t> placed;
  std::vector<CModalite*> responses;
  source->DonnerModalites(responses, true);
  // The list holds copies that are ours to free.
  std::vector<std::unique_ptr<CModalite>> owned(responses.begin(), responses.end());
  for (const CModalite* response : responses) {
    auto found = bySource.find(std::to_string(response->GetCode()));
    // Several source responses may lead to one campaign response; the first in source order fixes
    // its place.
    if (found == bySource.end() || placed.count(found->second)) continue;
    placement.push_back(found->second);
    placed.insert(found->second);
  }

  // The index must be filled before any order is rewritten below, since predecessors are found by
  // the old numbers.
  OrderIndex index;
  for (const nuvra_wave::CModality* modality : question.Modalities)
    index.insert({modality->ModalityID, modality->ModalityOrder});
  for (const nuvra_wave::CModality* modality : question.Modalities)
    PlaceAfterPredecessor(index, placement, placed, modality->ModalityID);

  std::int32_t highest = 0;
  for (std::size_t i = 0; i < placement.size(); ++i) {
    for (nuvra_wave::CModality* modality : question.Modalities)
      if (modality->ModalityID == placement[i]) {
        modality->ModalityOrder = static_cast<std::int32_t>(i) + 1;
        highest = std::max(highest, modality->ModalityOrder);
      }
  }
  // The maximum is only ever raised, never lowered to the new count.
  question.MaxModalityOrder = std::max(question.MaxModalityOrder, highest);
  return true;
}

bool ReorderAllResponsesAsInSource(nuvra_wave::CCampaign& campaign,
                                   const nuvra_wave::CWave& wave, std::string* error) {
  for (const auto& question : campaign.Questions) {
    if (question->QuestionID == 1 || question->Modalities.size() < 2) continue;
    // A failure stops the loop with the earlier questions already renumbered; SaveModalityOrders
    // beforehand allows going back.
    if (!ReorderResponsesAsInSource(campaign, *question, wave, error)) return false;
  }
  return true;
}

bool ReorderQuestionsAsInSource(nuvra_wave::CCampaign& campaign, const nuvra_wave::CWave& wave,
                                std::string* error) {
  std::vector<std::int32_t> placement;
  std::set<std::int32_t> placed;
  for (const auto& volume : wave.Volumes) {
    if (!volume->SourceQuestionnaire)
      volume->SourceQuestionnaire = std::make_unique<CQuestionnaire>();
    CQuestionnaire& source = *volume->SourceQuestionnaire;
    if (source.GetNbreQuestion() == 0 &&
        !ReadVolumeSource(source, volume->MetaData, volume->SourceType, 1,
                          static_cast<std::uint16_t>(campaign.CurrentLanguageID))) {
      if (error)
        *error = FormatMessage(IDS_SOURCE_UNREADABLE, {&volume->MetaData.SourceString, &volume->Name});
      // No order has been written yet, so a source that cannot be read leaves the numbering
      // unchanged.
      return false;
    }
    std::multimap<std::string, std::int32_t> bySource;
    volume->GetQuestionIDsBySourceID(volume->VolumeID, bySource);
    for (int i = 0; i < source.GetNbreQuestion(); ++i) {
      // One source question may match several campaign questions; they are listed side by side.
      auto [first, last] = bySource.equal_range(std::to_string(source.GetQuestion(i).GetCodeQuestion()));
      for (auto it = first; it != last; ++it) {
        // The link question takes no place from this volume's source; unless another volume places
        // it, the second pass puts it behind its old predecessor.
        if (it->second == volume->MainVolumeLinkQuestionID) continue;
        placement.push_back(it->second);
        placed.insert(it->second);
      }
    }
  }

  OrderIndex index;
  // Taking 1 off every order keeps the differences, so each question still finds the same
  // predecessor.
  for (const auto& question : campaign.Questions)
    if (question->QuestionID != 1) index.insert({question->QuestionID, question->Order - 1});
  for (const auto& question : campaign.Questions)
    if (question->QuestionID != 1)
      PlaceAfterPredecessor(index, placement, placed, question->QuestionID);

  // The numbers start at 1 after the wave question, which goes first: a
  // chapter made before it would otherwise share its number.
  if (nuvra_wave::CQuestion* wave = campaign.FindQuestion(1)) wave->Order = 0;
  std::int32_t highest = 0;
  for (std::size_t i = 0; i < placement.size(); ++i) {
    nuvra_wave::CQuestion* question = campaign.FindQuestion(placement[i]);
    // An id without a question is skipped but still uses up its number.
    if (!question) continue;
    question->Order = static_cast<std::int32_t>(i) + 1;
    highest = std::max(highest, question->Order);
  }
  campaign.MaxOrder = std::max(campaign.MaxOrder, highest);
  return true;
}

void SaveQuestionOrders(SavedQuestionOrders& saved, const nuvra_wave::CCampaign& campaign) {
  for (const auto& question : campaign.Questions) saved.emplace(question.get(), question->Order);
}

void RestoreSavedQuestionOrders(const SavedQuestionOrders& saved) {
  // Writes through the saved pointers, so the questions must still exist. Questions added since
  // the save keep their order, and the campaign's MaxOrder is not touched.
  for (const auto& [question, order] : saved) question->Order = order;
}

void SaveModalityOrders(SavedModalityOrders& saved, const nuvra_wave::CCampaign& campaign) {
  for (const auto& modality : campaign.Modalities)
    saved.emplace(modality.get(), modality->ModalityOrder);
}

void RestoreSavedModalityOrders(const SavedModalityOrders& saved) {
  // The same conditions hold here: the saved responses must still be alive, and MaxModalityOrder
  // stays as it is.
  for (const auto& [modality, order] : saved) modality->ModalityOrder = order;
}

}  // namespace tide
