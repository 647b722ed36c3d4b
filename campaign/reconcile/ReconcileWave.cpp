// The wave reconciliation driver, the application of a volume's matches,
// the repairs of inheriting volumes and the undo and redo of a volume's
// change record.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <span>
#include <type_traits>
#include <unordered_map>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Detach.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CompareLanguages.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/ReconcileInternal.h"
#include "campaign/reconcile/ReportPage.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/WaveAppCore.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"

namespace tide {

using namespace detail;
using nuvra_wave::CCampaign;
using nuvra_wave::CModality;
using nuvra_wave::CVolume;
using nuvra_wave::CWave;
using nuvra_wave::PrefetchLine;
using CampaignQuestion = nuvra_wave::CQuestion;
using SourceQuestion = ::CQuestion;

namespace {

// The question with this identifier is treated apart in two places: ApplyInheritedQuestionMatches
// does not match its responses again in an inheriting volume, and CheckInheritedQuestionMatchingAt
// leaves its response matchings alone when the question's own matching has already ended before
// the inheritor.
constexpr std::int32_t kWaveQuestion = 1;

// These identifiers are handed to Text, which gives the wording. Texts with places for names or
// numbers go through Fill first and through XmlEscape last, so that a volume name with markup
// characters is escaped once, together with the text around it.
constexpr unsigned IDS_PROGRESS_TITLE = 63114;
constexpr unsigned IDS_PROGRESS_TEXT = 63115;
constexpr unsigned IDS_SOURCE_UNREADABLE = 63181;
constexpr unsigned IDS_RECONCILING_VOLUME = 63246;
constexpr unsigned IDS_SKIPPING_VOLUME = 63247;
constexpr unsigned IDS_COMMAND_LINE = 63279;
constexpr unsigned IDS_RUN_TITLE = 63280;
// Each of these six texts belongs to one permission in SUnattendedOptions: breakQuestions,
// breakResponses, addQuestions, addResponses, ignoreQuestions and ignoreResponses. The text is
// used when the permission is off and matching has found a case that needs it.
constexpr unsigned IDS_FAIL_BREAK_QUESTIONS = 63281;
constexpr unsigned IDS_FAIL_BREAK_RESPONSES = 63282;
constexpr unsigned IDS_FAIL_ADD_QUESTIONS = 63283;
constexpr unsigned IDS_FAIL_ADD_RESPONSES = 63284;
constexpr unsigned IDS_FAIL_UNMATCHED_QUESTIONS = 63287;
constexpr unsigned IDS_FAIL_UNMATCHED_RESPONSES = 63288;
constexpr unsigned IDS_MATCHING_OPTIONS = 63403;
constexpr unsigned IDS_STRICT = 63404;
constexpr unsigned IDS_NOT_STRICT = 63405;
constexpr unsigned IDS_CASE_SENSITIVE = 63406;
constexpr unsigned IDS_CASE_INSENSITIVE = 63407;
constexpr unsigned IDS_PARENT_VALUES = 63408;
constexpr unsigned IDS_NO_PARENT_VALUES = 63409;
constexpr unsigned IDS_QUESTION_METHODS = 63410;
constexpr unsigned IDS_RESPONSE_METHODS = 63411;
constexpr unsigned IDS_SKIPPING_UNMATCHED = 63495;
constexpr unsigned IDS_USING_LIBRARIES = 63496;
constexpr unsigned IDS_NOT_USING_LIBRARIES = 63497;
constexpr unsigned IDS_NO_NEW_QUESTIONS = 63570;
constexpr unsigned IDS_SELECTED_SOURCE_IDS = 63572;
constexpr unsigned IDS_NO_SELECTED_SOURCE_IDS = 63573;
constexpr unsigned IDS_NEW_WAVE = 63637;
constexpr unsigned IDS_REPORT_END = 63711;

std::string IdText(std::int32_t id) { return std::to_string(id); }

// Element type 2 is the one LoopDepthAt counts as a loop level. SourceHasResponses tests the same
// two numbers on the source side, so a new question made from a source question and the later
// matching of it go by one rule.
bool HasResponses(const CampaignQuestion& q) { return q.QuestionType == 1 || q.ElementType == 2; }
bool SourceHasResponses(const SourceQuestion& q) {
  return q.GetTypeQuestion() == 1 || q.GetTypeElement() == 2;
}

std::string ErrorParagraph(const std::string& message) {
  return "<p class=\"error\">" + XmlEscape(message) + "</p>\r\n";
}

// The message goes to the front of what has been reported so far, and ReconcileWave later puts the
// page head before it, so the reader meets the error ahead of the volume sections. The throw is
// caught in ReconcileWave's loop over the volumes and ends the run there. What was changed before
// the throw stays changed, and stays listed in the volume's record.
[[noreturn]] void Fail(std::string& report, unsigned id) {
  std::string message = Text(id);
  report.insert(0, ErrorParagraph(message));
  throw SRunFailure{message};
}

// The permissions are checked only when options were given. A run that is not interactive but has
// null options passes over every such check and applies whatever the matching found.
bool Unattended(bool interactive, const SUnattendedOptions* options) {
  return !interactive && options != nullptr;
}

// Both targets are optional and neither is owned: the window belongs to ReconcileWave and the
// counter to its caller. Advance moves whichever of them is there by the same step, so that the
// two stay comparable.
struct SProgress {
  CProgressSink* window = nullptr;
  std::atomic<int>* counter = nullptr;
  void Advance(int step) {
    if (window) window->SetPos(window->GetPos() + step);
    if (counter) *counter += step;
  }
};

// Source identifiers are kept as text in the matchings and turned into numbers here. std::stoi
// reads leading digits and ignores what follows, so "12x" looks up 12; empty text, text without a
// number or a number out of range throws, and the caller gets null as for an identifier the
// question does not have.
const ::CModalite* FindSourceResponse(const SourceQuestion& question, const std::string& idText) {
  std::int32_t id = 0;
  try {
    id = std::stoi(idText);
  } catch (...) {
    return nullptr;
  }
  const ::CModalite* found = nullptr;
  return question.FindModaliteById(id, found) ? found : nullptr;
}

// The appearance only ever moves towards the start of the campaign, and IsVolumeBefore decides
// what is earlier, not the size of the identifiers. oldValue is written only when changed comes
// back true, so callers must test changed before they read it.
void MoveAppearanceEarlier(const CCampaign& campaign, std::int32_t volumeID, std::int32_t& appearance,
                           std::int32_t& oldValue, bool& changed) {
  changed = false;
  if (campaign.IsVolumeBefore(volumeID, appearance)) {
    oldValue = appearance;
    appearance = volumeID;
    changed = true;
  }
}

// The responses a source question carries, made campaign responses with
// their captions and matchings.
void AddSourceResponses(CCampaign& campaign, CVolume& volume, CampaignQuestion& question,
                        const SourceQuestion& source, const std::vector<std::string>* only,
                        bool keepSourceIds, VolumeReconciliationRecord& record) {
  // The raw pointer is taken before the move, because the campaign becomes the owner while the
  // question and the record hold plain pointers. Each object goes into the record as it is made,
  // which is what lets UndoVolumeRecord take out even the part of a volume that was done before a
  // failure.
  auto addOne = [&](const ::CModalite& s) {
    // After every response the question holds, so none of them moves.
    std::int32_t order = question.MaxModalityOrder;
    // MaxModalityOrder can lie below an order that a listed response has, so both are looked at.
    // With a maximum of 4 and responses on orders 3 and 7, order becomes 7 and the new response is
    // asked for at 8. The scan is repeated for each added response, so it also sees those just
    // added.
    for (const CModality* r : question.Modalities) order = std::max(order, r->ModalityOrder);
    auto made = NewModalityFromSource(campaign, volume, question, s, order + 1, keepSourceIds);
    CModality* response = made.get();
    campaign.AddModality(std::move(made));
    question.AddModality(response);
    record.addedModalities.push_back(response);
    CopyResponseCaptions(question, *response, s, &record.addedModalityCaptions);
    // The source code is stored as text, the form FindSourceResponse reads back when captions are
    // completed or an inheritor's fit is checked.
    auto matching = NewModalityMatching(response->ModalityID, IdText(s.GetCode()), volume, question);
    record.addedModalityMatchings.push_back(matching.get());
    volume.AddModalityMatching(std::move(matching));
  };
  if (only) {
    // A list restricts the work to the responses named in it, and an identifier the source
    // question does not have is passed over. A null list, used for questions that are new
    // themselves, takes every response of the source question.
    for (const std::string& id : *only)
      if (const ::CModalite* s = FindSourceResponse(source, id)) addOne(*s);
  } else {
    for (int i = 0; i < source.GetNbreModalite(); ++i) addOne(source.GetModalite(i));
  }
}

// The pairs are read from the volume's matchings, so the callers run this after they have added
// the new response matchings and before AddSourceResponses, whose responses get their captions as
// they are made. Pairs whose campaign response or source response cannot be found are skipped.
// Only captions that were added go to the record, for Undo to take out.
void CopyMissingCaptionsOfMatchedResponses(CVolume& volume, CampaignQuestion& question,
                                           const SourceQuestion& source, CCampaign& campaign,
                                           VolumeReconciliationRecord& record) {
  std::map<std::int32_t, std::string> matched;
  volume.GetModalitySourceIDs(volume.VolumeID, question.QuestionID, matched, true);
  for (const auto& [modalityID, idText] : matched) {
    CModality* response = campaign.FindModality(modalityID);
    const ::CModalite* s = FindSourceResponse(source, idText);
    if (response && s) CopyMissingResponseCaptions(question, *response, *s, &record.addedModalityCaptions);
  }
}

// Settles what the volume takes over from its ancestor, in this order: question matchings that no
// longer hold are ended on the ancestor, then the questions still held are matched again response
// by response. Differences in the responses become matchings or endings, while the inherited
// question matching itself stays with the ancestor. matchingCount and step are changed for the
// caller too, which passes the new step on to ApplyVolumeQuestionMatches.
void ApplyInheritedQuestionMatches(const SReconcileContext& context, CVolume& ancestor,
                                   CVolume& volume, std::int32_t waveID, bool report,
                                   std::string& reportText, bool useLibraries, bool interactive,
                                   const SUnattendedOptions* unattended, SProgress& progress,
                                   int& matchingCount, int share, int& step,
                                   VolumeReconciliationRecord& record) {
  CCampaign& campaign = *context.campaign;
  auto& data = volume.ReconcileData;
  // Matchings are ended at the last inheritor that comes before this volume, so that earlier
  // inheritors keep them. If the ancestor 10 has inheritors 11 and 12 and this volume is 12, the
  // end is 11; if this volume is 11, there is no earlier one, -1 comes back and the end is 10, the
  // ancestor itself.
  std::int32_t end = ancestor.GetLastInheritorBefore(volume.VolumeID);
  if (end == -1) end = ancestor.VolumeID;
  // Tested before EndQuestionMatchingsAt, so that a refused run leaves the ancestor's question
  // matchings as they were.
  if (!data.brokenInheritedQuestions.empty() && Unattended(interactive, unattended) &&
      !unattended->breakQuestions)
    Fail(reportText, IDS_FAIL_BREAK_QUESTIONS);
  // A merged wave's matchings end there too: those that hold are made again
  // in this volume under its own ids.
  std::set<std::int32_t> ending = data.brokenInheritedQuestions;
  for (const auto& remade : data.remadeFrom) ending.insert(remade.first);
  if (!ending.empty())
    ancestor.EndQuestionMatchingsAt(end, ending, record.oldQuestionMatchingEnds,
                                    record.newQuestionMatchingEnds, record.oldModalityMatchingEnds,
                                    record.newModalityMatchingEnds);
  // Read only now, after the endings above, so that the ended matchings are no longer among those
  // held. A question may come with several source ids; the map made from the list keeps one for
  // each question, and the loop below visits each question once.
  std::multimap<std::int32_t, std::string> held;
  volume.GetQuestionSourceIDs(volume.VolumeID, held);
  std::map<std::int32_t, std::string> inherited(held.begin(), held.end());
  // The share was first divided by the volume's own new matchings alone; now the inherited ones
  // are counted in and the step is made smaller. With a share of 7000, 30 new and 40 held
  // matchings, the count becomes 70 and the step 100. The division drops the remainder, and a
  // count of zero gives a step of zero.
  matchingCount += static_cast<int>(inherited.size());
  step = matchingCount > 0 ? share / matchingCount : 0;
  const CQuestionnaire& source = *volume.SourceQuestionnaire;
  for (const auto& [questionID, idText] : inherited) {
    if (questionID == kWaveQuestion) continue;
    CampaignQuestion* question = campaign.FindQuestion(questionID);
    auto si = data.sourceQuestionIndex.find(idText);
    if (question && si != data.sourceQuestionIndex.end()) {
      const SourceQuestion& s = source.GetQuestion(si->second);
      CopyMissingQuestionCaptions(*question, s, &record.addedQuestionCaptions);
      if (HasResponses(*question)) {
        // The result comes in two ways: the returned text is the report's section, and the lists
        // that the following lines act on are left in the question's ReconcileData.
        std::string fragment = MatchResponses(context, volume, *question, s, waveID, useLibraries);
        if (report) reportText += fragment;
        // What the lists lead to here: FirstIDs are campaign responses whose inherited matching is
        // ended, TextsByID pairs a campaign response with the source response it is now matched
        // to, Texts are source responses that become new campaign responses, and a filled
        // SecondIDs stops an unattended run that may not ignore unmatched responses.
        auto& rd = question->ReconcileData;
        if (interactive && progress.window) progress.window->SetPos(progress.window->GetPos() + step);
        if (Unattended(interactive, unattended) && !unattended->ignoreResponses && !rd.SecondIDs.empty())
          Fail(reportText, IDS_FAIL_UNMATCHED_RESPONSES);
        if (progress.counter) *progress.counter += step;
        if (!rd.FirstIDs.empty()) {
          if (Unattended(interactive, unattended) && !unattended->breakResponses)
            Fail(reportText, IDS_FAIL_BREAK_RESPONSES);
          // The response matchings end at the same volume as the broken question matchings above,
          // so earlier inheritors keep them and only this volume and what follows it go without.
          // Old and new ends both go to the record.
          ancestor.EndModalityMatchingsAt(end, questionID, rd.FirstIDs, record.oldModalityMatchingEnds,
                                          record.newModalityMatchingEnds);
        }
        for (const auto& [modalityID, responseID] : rd.TextsByID) {
          auto matching = NewModalityMatching(modalityID, responseID, volume, *question);
          record.addedModalityMatchings.push_back(matching.get());
          volume.AddModalityMatching(std::move(matching));
        }
        CopyMissingCaptionsOfMatchedResponses(volume, *question, s, campaign, record);
        if (Unattended(interactive, unattended) && !unattended->addResponses && !rd.Texts.empty())
          Fail(reportText, IDS_FAIL_ADD_RESPONSES);
        // Texts belongs to the question that AddSourceResponses is about to extend, so the loop
        // there runs over a copy. The false that follows means responses added to an inherited
        // question are made without keepSourceIds, whatever the run was asked for.
        std::vector<std::string> unmatched = rd.Texts;
        AddSourceResponses(campaign, volume, *question, s, &unmatched, false, record);
      }
    }
    if (interactive) progress.Advance(step);
    else if (progress.counter) *progress.counter += step;
  }
}

// Applies the matchings MatchQuestions found for this volume itself. For each one it adds the
// question matching, moves the question's appearance if this volume is earlier, completes captions
// and then handles the responses as for inherited questions, except that no ancestor is involved
// and nothing has to be ended. keepSourceIds is handed on here.
void ApplyVolumeQuestionMatches(const SReconcileContext& context, CVolume& volume,
                                std::int32_t waveID, bool report, std::string& reportText,
                                bool useLibraries, bool interactive,
                                const SUnattendedOptions* unattended, SProgress& progress,
                                bool keepSourceIds, int step, VolumeReconciliationRecord& record) {
  CCampaign& campaign = *context.campaign;
  auto& data = volume.ReconcileData;
  const CQuestionnaire& source = *volume.SourceQuestionnaire;
  for (const auto& [questionID, idText] : data.newQuestionMatchings) {
    auto matching = NewQuestionMatching(questionID, idText, volume);
    // Recorded and added before the lookups below, so a matching stays in the volume, and can be
    // undone, even when its question or source question is not found and the rest of the turn is
    // skipped.
    record.addedQuestionMatchings.push_back(matching.get());
    volume.AddQuestionMatching(std::move(matching));
    CampaignQuestion* question = campaign.FindQuestion(questionID);
    if (!question) continue;
    std::int32_t old = 0;
    bool moved = false;
    MoveAppearanceEarlier(campaign, volume.VolumeID, question->AppearanceVolumeID, old, moved);
    if (moved) {
      // Undo writes the old value back and Redo the new one, both straight through the pointer.
      // emplace keeps a value that is already recorded, so the old one stays the value from before
      // the volume was reconciled, while the assignment holds the latest.
      record.oldQuestionAppearance.emplace(question, old);
      record.newQuestionAppearance[question] = question->AppearanceVolumeID;
    }
    auto si = data.sourceQuestionIndex.find(idText);
    if (si == data.sourceQuestionIndex.end()) continue;
    const SourceQuestion& s = source.GetQuestion(si->second);
    CopyMissingQuestionCaptions(*question, s, &record.addedQuestionCaptions);
    if (!HasResponses(*question)) continue;
    std::string fragment = MatchResponses(context, volume, *question, s, waveID, useLibraries);
    if (report) reportText += fragment;
    // Only questions with responses and a source question get this far, so the steps of the others
    // are not taken and the bar may stay short of the volume's share. ReconcileWave sets the
    // window near its end afterwards.
    if (interactive) progress.Advance(step);
    else if (progress.counter) *progress.counter += step;
    auto& rd = question->ReconcileData;
    if (Unattended(interactive, unattended) && !unattended->ignoreResponses && !rd.SecondIDs.empty())
      Fail(reportText, IDS_FAIL_UNMATCHED_RESPONSES);
    for (const auto& [modalityID, responseID] : rd.TextsByID) {
      auto rm = NewModalityMatching(modalityID, responseID, volume, *question);
      record.addedModalityMatchings.push_back(rm.get());
      volume.AddModalityMatching(std::move(rm));
      // A matched response can be older than this volume or newer. If it first appeared in a later
      // volume, its appearance is moved here, just as for the question above, because the match
      // shows it in use earlier.
      if (CModality* response = campaign.FindModality(modalityID)) {
        MoveAppearanceEarlier(campaign, volume.VolumeID, response->AppearanceVolumeID, old, moved);
        if (moved) {
          record.oldModalityAppearance.emplace(response, old);
          record.newModalityAppearance[response] = response->AppearanceVolumeID;
        }
      }
    }
    CopyMissingCaptionsOfMatchedResponses(volume, *question, s, campaign, record);
    if (Unattended(interactive, unattended) && !unattended->addResponses && !rd.Texts.empty())
      Fail(reportText, IDS_FAIL_ADD_RESPONSES);
    std::vector<std::string> unmatched = rd.Texts;
    AddSourceResponses(campaign, volume, *question, s, &unmatched, keepSourceIds, record);
  }
}

// The campaign's question sequence as FindPlace reads it.
struct SCampaignSequence {
  const CCampaign& campaign;
  std::size_t Size() const { return campaign.Questions.size(); }
  const CampaignQuestion& At(std::size_t i) const { return *campaign.Questions[i]; }
  std::int32_t OrderAt(std::size_t i) const { return campaign.Questions[i]->Order; }
  // The index gives positions in the campaign's own list, which is the sequence read here, so one
  // lookup is enough. -1 means the question is not indexed.
  int PositionOf(const CampaignQuestion& q) const {
    auto it = campaign.QuestionIndex.find(q.QuestionID);
    return it == campaign.QuestionIndex.end() ? -1 : it->second;
  }
};

// While new questions are placed, the sequence they make, kept apart from the
// campaign's: a question is inserted as CCampaign::AddQuestion would insert
// it, with orders held side by side, so that each insertion moves a compact
// array instead of every following question and index entry. The campaign
// takes the sequence once, in Commit.
class CPlacedSequence {
 public:
  // Plain pointers are enough: the questions are held by unique_ptr, so they keep their addresses
  // when the campaign's vector grows or is rearranged. The orders are copied, and the copies are
  // what change until Commit.
  explicit CPlacedSequence(CCampaign& campaign) : m_campaign(campaign) {
    for (const auto& q : campaign.Questions) {
      m_questions.push_back(q.get());
      m_orders.push_back(q->Order);
    }
  }
  std::size_t Size() const { return m_questions.size(); }
  const CampaignQuestion& At(std::size_t i) const { return *m_questions[i]; }
  std::int32_t OrderAt(std::size_t i) const { return m_orders[i]; }
  // The campaign's index cannot answer this while questions are being placed, because Add files a
  // new question under its position at the end of the campaign's list and not under its place in
  // the sequence. So the pointer itself is searched for.
  int PositionOf(const CampaignQuestion& q) const {
    auto it = std::find(m_questions.begin(), m_questions.end(), &q);
    return it == m_questions.end() ? -1 : static_cast<int>(it - m_questions.begin());
  }

  // The question goes to the end of the campaign's list, where it can be
  // found by identifier, and to its place in the sequence.
  void Add(std::unique_ptr<CampaignQuestion> question) {
    // The maxima are raised from the order the question came with, before the orders after it are
    // moved.
    m_campaign.MaxQuestionID = std::max(m_campaign.MaxQuestionID, question->QuestionID);
    m_campaign.MaxOrder = std::max(m_campaign.MaxOrder, question->Order);
    const std::int32_t wanted = question->Order;
    auto it =
        std::find_if(m_orders.begin(), m_orders.end(), [&](std::int32_t o) { return o >= wanted; });
    // The offset is kept rather than the iterator, since the insertion into m_orders makes it
    // invalid and the same place is needed in m_questions as well.
    const auto p = it - m_orders.begin();
    // The wanted order stays (all before it are lower); those after move up.
    const std::int32_t order = wanted;
    // With orders 1, 2, 3, 4 and a wanted order of 3, the search stops at the third entry, the
    // last two become 4 and 5, and the new one goes in as 3, giving 1 to 5. The existing
    // questions' own Order fields are not touched until Commit, so OrderAt must be used in the
    // meantime.
    for (auto shifted = it; shifted != m_orders.end(); ++shifted) ++*shifted;
    question->Order = order;
    m_orders.insert(m_orders.begin() + p, order);
    m_questions.insert(m_questions.begin() + p, question.get());
    // The size before the push_back is the position the question is about to get. This entry lets
    // FindQuestion reach the new question at once, which FindPlace needs when the next source
    // question is placed after it.
    m_campaign.QuestionIndex.emplace(question->QuestionID,
                                     static_cast<int>(m_campaign.Questions.size()));
    m_campaign.Questions.push_back(std::move(question));
  }

  // The campaign's list in the sequence's order, with its orders.
  void Commit() {
    // Both lists hold the same questions, so each pointer is found and each unique_ptr is moved
    // out once; at would throw for one that is not in the campaign. Positions change for the
    // questions in between, so the index is rebuilt as a whole after the orders have been written
    // back.
    std::unordered_map<const CampaignQuestion*, std::size_t> at;
    for (std::size_t i = 0; i < m_campaign.Questions.size(); ++i)
      at.emplace(m_campaign.Questions[i].get(), i);
    std::vector<std::unique_ptr<CampaignQuestion>> ordered;
    ordered.reserve(m_questions.size());
    for (std::size_t i = 0; i < m_questions.size(); ++i) {
      ordered.push_back(std::move(m_campaign.Questions[at.at(m_questions[i])]));
      ordered.back()->Order = m_orders[i];
    }
    m_campaign.Questions = std::move(ordered);
    m_campaign.RebuildQuestionIndex();
  }

 private:
  CCampaign& m_campaign;
  std::vector<CampaignQuestion*> m_questions;
  std::vector<std::int32_t> m_orders;
};

// The loop depth of the question at position i, as CampaignLoopDepths gives
// it, found by walking back only as far as its parents: the parent of a
// question on indent I is the last one before it on an indent up to I - 1,
// when that one is on I - 1. Questions are added one by one while new ones
// are placed, so the whole table would be stale after each.
template <class Sequence>
int LoopDepthAt(const Sequence& questions, std::size_t i) {
  // The question itself is counted along with its parents. For a loop on indent 1, a loop on
  // indent 2 and a plain question on indent 3, the last one starts with 0, finds the loop on 2 and
  // then the loop on 1, and returns 2.
  int depth = 0;
  for (;;) {
    const CampaignQuestion& q = questions.At(i);
    if (q.ElementType == 2) ++depth;
    if (q.Indent < 2) return depth;
    std::size_t j = i;
    while (j > 0 && questions.At(j - 1).Indent > q.Indent - 1) --j;
    // A question whose indent jumps has no parent here: on indent 3 straight after one on indent
    // 1, the walk stops at the question on 1, sees that it is not on 2 and returns the depth
    // counted so far.
    if (j == 0 || questions.At(j - 1).Indent != q.Indent - 1) return depth;
    i = j - 1;
  }
}

// FindPlaceForNewQuestion with the matched source ids looked up once.
template <class Sequence>
void FindPlace(const CCampaign& campaign, const Sequence& questions,
               const std::map<std::string, std::int32_t>& matched,
               const std::vector<int>& sourceDepth, const CQuestionnaire& source, int k,
               std::int32_t& order, std::int32_t& indent) {
  // Walks back from source question k to the nearest earlier one that can serve as an anchor in
  // the campaign, first through its matching and then through an equal shortcut, in either case
  // only on the same loop depth. order and indent stay at -1 when no anchor is found, which
  // callers must expect, for instance for the first source question.
  order = indent = -1;
  const int level = source.GetQuestion(k).GetLevel();
  for (int p = k - 1; p >= 0; --p) {
    const SourceQuestion& P = source.GetQuestion(p);
    const int pLevel = P.GetLevel();
    auto m = matched.find(IdText(P.GetCodeQuestion()));
    const CampaignQuestion* c = m == matched.end() ? nullptr : campaign.FindQuestion(m->second);
    // A position of -1 counts as depth -1 in the test below. No question has a negative loop
    // depth, so past that test the position is a real one and can be used as an index.
    const int at = c ? questions.PositionOf(*c) : -1;
    if (c &&
        (at == -1 ? -1 : LoopDepthAt(questions, static_cast<std::size_t>(at))) == sourceDepth[p]) {
      // A sibling or a direct child goes straight after the anchor. With the anchor on order 7 and
      // indent 2, source levels 2 for the anchor and 3 for the new question, the result is order 8
      // and indent 3. Inserting moves what stood on 8 and later up by one.
      if (level == pLevel || level == pLevel + 1) {
        order = questions.OrderAt(static_cast<std::size_t>(at)) + 1;
        indent = std::max(1, c->Indent + level - pLevel);
        return;
      }
      // Otherwise the new question goes in before the first later question that is not deeper than
      // its own indent, so it lands after the anchor's whole branch. With the anchor on indent 3
      // and source levels 3 and 1, f is 1; if the next question on indent 1 has order 12, the new
      // one takes 12 and pushes that one up.
      const std::int32_t f = std::max(1, c->Indent + level - pLevel);
      for (std::size_t i = static_cast<std::size_t>(at) + 1; i < questions.Size(); ++i) {
        if (questions.At(i).Indent <= f) {
          order = questions.OrderAt(i);
          indent = f;
          return;
        }
      }
    }
    // Reached when the previous source question is unmatched, lies on another loop depth, or has
    // no later question to stop at. The first campaign question with the same shortcut and depth
    // then stands in for it, matched or not; failing that, the outer loop goes one source question
    // further back.
    for (std::size_t i = 0; i < questions.Size(); ++i) {
      const CampaignQuestion& q = questions.At(i);
      if (EqualNoCase(q.Shortcut, P.GetShortcut()) && LoopDepthAt(questions, i) == sourceDepth[p]) {
        order = questions.OrderAt(i) + 1;
        indent = std::max(1, q.Indent + level - pLevel);
        return;
      }
    }
  }
}

// One source id may have several campaign questions. emplace keeps the first the multimap gives
// for an id, so that each source question has a single anchor.
std::map<std::string, std::int32_t> MatchedBySource(const CVolume& volume) {
  std::multimap<std::string, std::int32_t> all;
  volume.GetQuestionIDsBySourceID(volume.VolumeID, all);
  std::map<std::string, std::int32_t> out;
  for (const auto& [idText, questionID] : all) out.emplace(idText, questionID);
  return out;
}

void AddNewQuestionsForUnmatchedSources(const SReconcileContext& context, CVolume& volume,
                                        std::string& reportText, bool interactive,
                                        const SUnattendedOptions* unattended, bool keepSourceIds,
                                        VolumeReconciliationRecord& record) {
  CCampaign& campaign = *context.campaign;
  auto& data = volume.ReconcileData;
  // Tested before the first question is made, so a refused run adds none. An empty list passes
  // even when adding is not allowed.
  if (Unattended(interactive, unattended) && !unattended->addQuestions &&
      !data.unmatchedSourceQuestions.empty())
    Fail(reportText, IDS_FAIL_ADD_QUESTIONS);
  const CQuestionnaire& source = *volume.SourceQuestionnaire;
  const std::vector<int> sourceDepth = SourceLoopDepths(source);
  std::map<std::string, std::int32_t> matched = MatchedBySource(volume);
  // The placed sequence needs one position for each identifier.
  std::optional<CPlacedSequence> placed;
  // When sizes differ, some identifier stands for more than one question, and the positions Add
  // files in the index would not be one to a question. In that case each question is placed
  // against the campaign directly and inserted by AddQuestion, which is slower but needs no such
  // rule.
  if (campaign.QuestionIndex.size() == campaign.Questions.size()) placed.emplace(campaign);
  for (const std::string& idText : data.unmatchedSourceQuestions) {
    auto si = data.sourceQuestionIndex.find(idText);
    if (si == data.sourceQuestionIndex.end()) continue;
    const SourceQuestion& s = source.GetQuestion(si->second);
    std::int32_t order = -1, indent = -1;
    if (placed)
      FindPlace(campaign, *placed, matched, sourceDepth, source, si->second, order, indent);
    else
      FindPlace(campaign, SCampaignSequence{campaign}, matched, sourceDepth, source, si->second,
                order, indent);
    // Without an anchor the order is handed on as -1 and the indent becomes 1, the outermost.
    auto made = NewQuestionFromSource(campaign, volume, s, order, keepSourceIds, indent == -1 ? 1 : indent);
    CampaignQuestion* question = made.get();
    // The new identifier is already in use, so the rule of one position for each identifier is
    // about to break. The sequence so far is given to the campaign first, and this question and
    // the rest go in through AddQuestion.
    if (placed && campaign.QuestionIndex.count(question->QuestionID)) {
      placed->Commit();
      placed.reset();
    }
    if (placed)
      placed->Add(std::move(made));
    else
      campaign.AddQuestion(std::move(made));
    record.addedQuestions.push_back(question);
    CopyQuestionCaptions(*question, s, &record.addedQuestionCaptions);
    auto matching = NewQuestionMatching(question->QuestionID, idText, volume);
    record.addedQuestionMatchings.push_back(matching.get());
    volume.AddQuestionMatching(std::move(matching));
    // The question just placed becomes an anchor for the source questions after it. Without this,
    // a run of new questions would all be placed after the same old one and come out in reverse:
    // of A, B, C after order 5, each would ask for 6.
    matched[idText] = question->QuestionID;
    if (SourceHasResponses(s)) AddSourceResponses(campaign, volume, *question, s, nullptr, keepSourceIds, record);
  }
  // Until this point the campaign's list has the new questions at its end and the old orders on
  // the others.
  if (placed) placed->Commit();
}

std::string LocalTimeText() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "%x %X", &local);
  return buffer;
}

// i counts from zero and is shown from one. The section lists the settings the volume is matched
// with, and it is written before matching starts, so it also stands above a volume that then
// fails.
std::string VolumeHeader(const CVolume& v, int i, int count) {
  std::string html = "<hr>\r\n<h2>" +
                     XmlEscape(Fill(Text(IDS_RECONCILING_VOLUME), {Num(i + 1), Num(count), v.Name})) +
                     "</h2>";
  html += "<h3>" + XmlEscape(Text(IDS_MATCHING_OPTIONS)) + "</h3>";
  auto item = [](const std::string& text) { return "<li>" + XmlEscape(text) + "</li>\r\n"; };
  std::string items;
  items += item(Text(v.IsMatchingStrict ? IDS_STRICT : IDS_NOT_STRICT));
  items += item(Text(v.CaseSensitiveMatching ? IDS_CASE_SENSITIVE : IDS_CASE_INSENSITIVE));
  items += item(Text(v.MatchUsingAncestorValues ? IDS_PARENT_VALUES : IDS_NO_PARENT_VALUES));
  auto names = [](const nuvra_wave::IdArray& codes, bool questions) {
    std::string out;
    for (std::size_t k = 0; k < codes.size(); ++k) {
      std::string n = questions ? GetQuestionMethodName(static_cast<int>(codes[k]))
                                : GetModalityMethodName(static_cast<int>(codes[k]));
      // tolower takes the value of an unsigned char; a char above 127 can be negative and has to
      // be converted first.
      for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out += (k ? ", " : "") + n;
    }
    return out;
  };
  items += item(Fill(Text(IDS_QUESTION_METHODS), {names(v.QuestionMatchingMethods, true)}));
  items += item(Fill(Text(IDS_RESPONSE_METHODS), {names(v.ResponseMatchingMethods, false)}));
  items += item(Fill(Text(IDS_NO_NEW_QUESTIONS), {v.AddNoNewQuestions ? "true" : "false"}));
  if (v.ReconciliationSourceQuestionIDs.empty()) {
    items += item(Text(IDS_NO_SELECTED_SOURCE_IDS));
  } else {
    std::string ids;
    for (std::int32_t id : v.ReconciliationSourceQuestionIDs) ids += (ids.empty() ? "" : ", ") + Num(id);
    items += item(Text(IDS_SELECTED_SOURCE_IDS) + ids);
  }
  return html + "<ul>" + items + "</ul>\r\n";
}

// Takes down the state Undo returns to, so it has to run before the volume's first change. The
// sequence is kept beside the orders because orders may be equal, and SortAll then goes by the
// sequence. The maxima are kept so that identifiers given out after an Undo continue from the same
// numbers as before.
void BeginRecord(CCampaign& campaign, CVolume& v, VolumeReconciliationRecord& record) {
  for (const auto& q : campaign.Questions) {
    record.questionOrders.emplace_back(q->QuestionID, q->Order);
    record.questionSequence.push_back(q->QuestionID);
  }
  record.linkQuestionId = v.MainVolumeLinkQuestionID;
  record.status = v.Status;
  record.oldDefaultLanguageId = campaign.DefaultLanguageID;
  record.oldCurrentLanguageId = campaign.CurrentLanguageID;
  for (const auto& l : campaign.Languages) record.oldIsDefault[l.get()] = l->IsDefault;
  record.languagesRecorded = true;
  record.oldMaxQuestionID = campaign.MaxQuestionID;
  record.oldMaxModalityID = campaign.MaxModalityID;
  record.oldMaxOrder = campaign.MaxOrder;
  record.oldMaxQuestionClassID = campaign.MaxQuestionClassID;
}

}  // namespace

// Looks up the matchings and the source depths again on each call, which suits placing a single
// question. AddNewQuestionsForUnmatchedSources does both once and calls FindPlace itself.
void FindPlaceForNewQuestion(const CCampaign& campaign, const CVolume& volume,
                             const CQuestionnaire& source, int sourcePosition, std::int32_t& order,
                             std::int32_t& indent) {
  FindPlace(campaign, SCampaignSequence{campaign}, MatchedBySource(volume),
            SourceLoopDepths(source), source, sourcePosition, order, indent);
}

// The context only points to the core's campaign and does not own it. timeText is not set here, so
// a report made with this context shows the local time unless the caller sets it.
SReconcileContext MakeReconcileContext(CWaveAppCore& core) {
  SReconcileContext context;
  context.campaign = core.GetCampaign();
  const CTideSettings& s = core.Settings();
  context.settings.ngram.enableNGramAnalysis = s.enableNGramAnalysis;
  context.settings.ngram.nGramLength = s.nGramLength;
  context.settings.ngram.nGramThreshold = s.nGramThreshold;
  context.settings.ngram.ignoreWhitespace = s.ignoreWhitespace;
  context.settings.checkQuesTypeForMatches = s.checkQuesTypeForMatches;
  context.settings.allowEquivalentLoopTypes = s.allowEquivalentLoopTypes;
  context.settings.createReport = s.viewOptions.flags[0] != 0;
  context.programLanguage = core.GetProgramLanguage();
  context.openProgress = core.Hooks().makeProgress;
  return context;
}

// The count divides the progress among the volumes, so it must pick them by the same status as the
// loop in ReconcileWave. A run for unmatched items works on volumes already reconciled, any other
// on those not yet reconciled.
int CountEligibleVolumes(const CWave& wave, bool unmatchedOnly) {
  int n = 0;
  for (const auto& v : wave.Volumes)
    n += v->Status == (unmatchedOnly ? CVolume::kStatusReconciled : CVolume::kStatusUnreconciled);
  return n;
}

// A context without the hook gives null, and the run then goes on without a window.
std::unique_ptr<CProgressSink> OpenReconcileProgress(const SReconcileContext& context) {
  if (!context.openProgress) return nullptr;
  return context.openProgress(Text(IDS_PROGRESS_TITLE), Text(IDS_PROGRESS_TEXT), kProgressUpper);
}

// Works through the wave's volumes in turn: read the source, match the questions, import versions,
// classes and languages, apply the inherited matches, then the volume's own, then add new
// questions. The first failure ends the run with false; volumes done before it stay reconciled,
// and the failed one keeps its partial changes and its record, from which they can be undone. An
// unknown wave or null campaign also gives false, with an empty report and no records.
bool ReconcileWave(const SReconcileContext& context, std::int32_t waveID, ReconcileRecords& records,
                   std::string& reportText, bool useLibraries, bool interactive,
                   const SUnattendedOptions* unattended, std::atomic<int>* progressCounter, bool keepSourceIds,
                   bool unmatchedOnly) {
  reportText.clear();
  CCampaign* campaignPtr = context.campaign;
  CWave* wave = campaignPtr ? campaignPtr->FindWave(waveID) : nullptr;
  if (!wave) return false;
  CCampaign& campaign = *campaignPtr;
  std::unique_ptr<CProgressSink> window;
  if (interactive) window = OpenReconcileProgress(context);
  SProgress progress{window.get(), progressCounter};
  const int n = CountEligibleVolumes(*wave, unmatchedOnly);
  // A run that is not interactive makes its report whatever the setting says.
  const bool report = context.settings.createReport || !interactive;
  bool ok = true;
  const int count = static_cast<int>(wave->Volumes.size());
  for (int i = 0; i < count && ok; ++i) {
    CVolume& v = *wave->Volumes[i];
    const std::int32_t due = unmatchedOnly ? CVolume::kStatusReconciled : CVolume::kStatusUnreconciled;
    if (v.Status != due) {
      if (report)
        reportText += "<hr>\r\n<h2>" +
                      XmlEscape(Fill(Text(unmatchedOnly ? IDS_SKIPPING_UNMATCHED : IDS_SKIPPING_VOLUME),
                                     {Num(i + 1), Num(count), v.Name})) +
                      "</h2>";
      continue;
    }
    if (report) reportText += VolumeHeader(v, i, count);
    auto made = std::make_unique<VolumeReconciliationRecord>();
    VolumeReconciliationRecord& record = *made;
    // The record is handed over before anything changes, so that it reaches the caller even if the
    // volume fails. The reference stays good because the map owns the record through a pointer. A
    // record already kept under this volume's id is replaced.
    records[v.VolumeID] = std::move(made);
    BeginRecord(campaign, v, record);
    try {
      const bool read = ReadVolumeSourceIfEmpty(v, 3, static_cast<std::uint16_t>(context.programLanguage));
      // The bar is divided by the volumes due: 1500 for reading, 1500 for matching the questions
      // and 7000 for applying the matches. With four volumes due, each gets 375, 375 and 1750.
      const int step = n > 0 ? 1500 / n : 0;
      if (interactive) progress.Advance(step);
      else if (progressCounter) *progressCounter += step;
      if (!read) {
        const std::string message = Fill(Text(IDS_SOURCE_UNREADABLE), {v.MetaData.SourceString, v.Name});
        if (interactive) AfxMessageBox(message, MB_OK);
        else if (report) reportText.insert(0, ErrorParagraph(message));
        throw SRunFailure{message};
      }
      ChooseCompareLanguages(campaign, *v.SourceQuestionnaire, waveID);
      // A negative link is a source question id with its sign turned, still waiting for its
      // campaign question. For -42 the first volume is asked which question it matches to source
      // id 42, and that identifier replaces the link. The first volume comes first in the loop, so
      // its matchings are there by now. The record keeps the negative value for Undo.
      if (i > 0 && v.MainVolumeLinkQuestionID < 0) {
        const CVolume& first = *wave->Volumes[0];
        record.linkQuestionId = v.MainVolumeLinkQuestionID;
        v.MainVolumeLinkQuestionID =
            first.FindQuestionIDBySourceIDAt(first.VolumeID, Num(-v.MainVolumeLinkQuestionID), true);
      }
      // Leaves its findings in the volume's ReconcileData, which the checks and the apply steps
      // below read; the returned text is only for the report.
      std::string fragment = MatchQuestions(context, v, waveID, unmatchedOnly, v.AddNoNewQuestions != 0,
                                            v.ReconciliationSourceQuestionIDs, useLibraries);
      if (report) reportText += fragment;
      if (Unattended(interactive, unattended) && !unattended->ignoreQuestions &&
          !v.ReconcileData.unmatchedCampaignQuestions.empty())
        Fail(reportText, IDS_FAIL_UNMATCHED_QUESTIONS);
      if (interactive) progress.Advance(step);
      else if (progressCounter) *progressCounter += step;
      int m = static_cast<int>(v.ReconcileData.newQuestionMatchings.size());
      const int share = n > 0 ? 7000 / n : 0;
      int perMatching = m > 0 ? share / m : 0;
      // The imports come after the check above, so a run refused for unmatched questions brings in
      // nothing. Each gets the record, since Undo also takes out the versions, classes and
      // languages that were added.
      ImportSourceVersions(campaign, *v.SourceQuestionnaire, &record);
      ImportSourceQuestionClasses(campaign, *v.SourceQuestionnaire, &record);
      ImportSourceLanguages(campaign, *v.SourceQuestionnaire, &record);
      // A run for unmatched items leaves the ancestor's matchings alone; they were settled when
      // the volume was first reconciled. perMatching comes back recalculated with the inherited
      // matchings counted in.
      if (!unmatchedOnly && v.Ancestor && !v.IsRoot())
        ApplyInheritedQuestionMatches(context, *v.Ancestor, v, waveID, report, reportText, useLibraries,
                                      interactive, unattended, progress, m, share, perMatching, record);
      ApplyVolumeQuestionMatches(context, v, waveID, report, reportText, useLibraries, interactive,
                                 unattended, progress, keepSourceIds, perMatching, record);
      if (!v.AddNoNewQuestions)
        AddNewQuestionsForUnmatchedSources(context, v, reportText, interactive, unattended,
                                           keepSourceIds, record);
      // The first volume of a campaign with a single wave sets the campaign's default and current
      // language to that of its source. Languages imported a moment ago were not there when
      // BeginRecord ran, so emplace adds their flags now and leaves those recorded earlier as they
      // are.
      if (campaign.Waves.size() == 1 && i == 0) {
        const auto language = static_cast<std::int32_t>(v.SourceQuestionnaire->GetCurrentLanguage());
        campaign.DefaultLanguageID = campaign.CurrentLanguageID = language;
        for (const auto& l : campaign.Languages) {
          record.oldIsDefault.emplace(l.get(), l->IsDefault);
          l->IsDefault = l->LanguageID == language ? 1 : 0;
        }
      }
      // Set last, so a volume that fails on the way keeps the status it had and is due again in
      // the next run.
      v.Status = CVolume::kStatusReconciled;
    } catch (const SRunFailure&) {
      ok = false;
    }
  }
  if (window) {
    // Near its end, never back from where the work took it.
    window->SetPos(std::max(window->GetPos(), kProgressUpper - 1));
    window->Close();
  }
  // The head and summary are made last and inserted in front, ahead of an error paragraph that
  // Fail may have put at the start of the text. Since the page is opened and closed here, a failed
  // run also yields a complete page.
  if (report) {
    std::string summary;
    auto item = [](const std::string& escaped) { return "<li>" + escaped + "</li>\r\n"; };
    if (!interactive) {
      summary += item(XmlEscape(Fill(Text(IDS_COMMAND_LINE), {unattended ? unattended->commandLine : ""})));
      if (unattended && unattended->createdCampaignFile) {
        std::string name = unattended->campaignPath;
        // Only the file name is shown: "/data/waves/a.cmp" becomes "a.cmp", and a path without a
        // slash is shown whole.
        if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
        summary += item(XmlEscape(name));
      }
      summary += item(XmlEscape(Fill(Text(IDS_NEW_WAVE), {wave->Name})));
    }
    summary += item(XmlEscape(Text(useLibraries ? IDS_USING_LIBRARIES : IDS_NOT_USING_LIBRARIES)));
    const std::string when = context.timeText ? context.timeText() : LocalTimeText();
    std::string head = BuildReportPage("", "", false);
    // The frame's own head, with the question headings' style added and the
    // body left for the run's sections.
    const std::string bodyOpen = "<body>\r\n";
    // The frame is cut right after its opening body tag, because the sections and the closing tags
    // are appended by this function. The two insertions below search the text again, so neither
    // depends on an offset the other has moved. A piece of the frame that is not found leaves that
    // step out.
    std::size_t cut = head.find(bodyOpen);
    head = cut == std::string::npos ? head : head.substr(0, cut + bodyOpen.size());
    if (std::size_t style = head.find("</style>"); style != std::string::npos)
      head.insert(style, "h3.question { background: #F0F0F0; }\r\n");
    if (std::size_t doctype = head.find("\r\n"); doctype != std::string::npos)
      head.insert(doctype + 2, "<!-- saved from url=(0014)about:internet -->\r\n");
    std::string top = head + "<hr>\r\n<h1 class=\"title\">" +
                      XmlEscape(Fill(Text(IDS_RUN_TITLE), {when})) + "</h1>\r\n<ul>" + summary +
                      "</ul>\r\n";
    reportText.insert(0, top);
    reportText += "\t\t<hr>\r\n\t\t<h3>" + XmlEscape(Text(IDS_REPORT_END)) +
                  "</h3>\r\n\t\t<hr>\r\n\t</body>\r\n</html>\r\n";
  }
  return ok;
}

// The text is passed on byte for byte, so it must already be UTF-8. error is handed through to the
// writer.
bool WriteTextFileUtf8(const std::string& text, const std::string& path, std::string* error) {
  return platform::files::WriteFileAtomic(path, text, error);
}

// ---- Repairs ----

namespace {

// A matching may be cut more than once in a repair. emplace keeps the end it had before the first
// cut and the assignment the end after the last: cut from 20 to 15 and then to 12, it is recorded
// with 20 before and 12 after.
template <class M>
void Cut(M* m, std::int32_t end, std::map<M*, std::int32_t>& before, std::map<M*, std::int32_t>& after) {
  before.emplace(m, m->EndVolumeID);
  m->EndVolumeID = end;
  after[m] = end;
}

// Callers here ignore the result and go on without a source, so code that uses SourceQuestionnaire
// after this must test it for null itself.
bool ReadIfEmpty(CVolume& v) { return ReadVolumeSourceIfEmpty(v, 1, 1033) && v.SourceQuestionnaire; }

bool ResolveQuestion(CVolume& v, CVolume& inheritor, nuvra_wave::CQuestionMatching* seen,
                     nuvra_wave::CQuestionMatching* own, SMatchingRepair& repair);
bool ResolveResponse(CVolume& v, CVolume& inheritor, nuvra_wave::CModalityMatching* seen,
                     nuvra_wave::CModalityMatching* own, SMatchingRepair& repair);

// The inheritor's own matchings that go, out of its list in one pass and
// into the repair's record in the order found.
template <class M>
void TakeOut(CVolume& inheritor, const std::vector<M*>& going, std::vector<M*>& removed) {
  // The objects leave the inheritor's list alive and pass to the repair's record, which from then
  // on holds the only pointers to them as plain pointers. Whoever takes the repair over has to
  // give them back to a volume or delete them.
  if (going.empty()) return;
  std::vector<std::unique_ptr<M>> detached;
  if constexpr (std::is_same_v<M, nuvra_wave::CQuestionMatching>)
    detached = inheritor.DetachQuestionMatchings(going);
  else
    detached = inheritor.DetachModalityMatchings(going);
  for (auto& object : detached)
    if (object) removed.push_back(object.release());
}

// Compares each of the inheritor's own matchings with the one seen from v for the same question or
// response at the inheritor, and settles every pair by its source id. The matchings are collected
// while the lists are walked and removed afterwards, because a removal would shift the positions
// being walked.
void RepairBySource(CVolume& v, CVolume& inheritor, SMatchingRepair& repair) {
  ReadIfEmpty(v);
  ReadIfEmpty(inheritor);
  // The walks look up v's chain only, never the inheritor's lists, so what
  // goes can leave them once each walk is over.
  std::vector<nuvra_wave::CModalityMatching*> responsesOut;
  for (auto k = inheritor.ModalityMatchings.size(); k-- > 0;) {
    nuvra_wave::CModalityMatching* m = inheritor.ModalityMatchings[k].get();
    nuvra_wave::CModalityMatching* seen = v.FindModalityMatchingAt(m->ModalityID, inheritor.VolumeID);
    if (seen && ResolveResponse(v, inheritor, seen, m, repair)) responsesOut.push_back(m);
  }
  TakeOut(inheritor, responsesOut, repair.removedResponses);
  std::vector<nuvra_wave::CQuestionMatching*> questionsOut;
  for (auto k = inheritor.QuestionMatchings.size(); k-- > 0;) {
    nuvra_wave::CQuestionMatching* m = inheritor.QuestionMatchings[k].get();
    nuvra_wave::CQuestionMatching* seen = v.FindQuestionMatchingAt(m->QuestionID, inheritor.VolumeID);
    if (seen && ResolveQuestion(v, inheritor, seen, m, repair)) questionsOut.push_back(m);
  }
  TakeOut(inheritor, questionsOut, repair.removedQuestions);
  // v stays the same for all levels, so each deeper volume is compared with v directly and not
  // with its parent. The list of inheritors is copied, so the recursion does not depend on it
  // staying unchanged.
  for (CVolume* next : std::vector<CVolume*>(inheritor.Inheritors)) RepairBySource(v, *next, repair);
}

// Used for shortcuts and for short captions alike. The gram length is never below 2, whatever the
// setting says. The callers compare the score with the threshold as a fraction.
float ShortcutScore(const SNGramSettings& s, const std::string& a, const std::string& b) {
  NGramComparer c;
  c.SetGramLength(std::max(2, s.nGramLength));
  c.SetFirstText(a);
  c.SetSecondText(b);
  return c.Score(false);
}

// Holds references to the caller's objects and must not outlive the call. The two depth tables are
// made once for a pair of volumes and then serve every question checked for it. sourceDepth is
// empty when the inheritor has no source, and it is read only after a source question has been
// found.
struct SFitContext {
  CCampaign& campaign;
  const SNGramSettings& s;
  CVolume& v;
  CVolume& inheritor;
  SMatchingRepair& repair;
  bool checkQuestionFit, checkResponseFit;
  std::vector<int> campaignDepth, sourceDepth;
};

SFitContext MakeFit(CCampaign& campaign, const SNGramSettings& s, CVolume& v, CVolume& inheritor,
                    SMatchingRepair& repair, bool fitQ, bool fitR) {
  // The source has to be read first, because the depth table two lines on is made from it.
  ReadIfEmpty(inheritor);
  return SFitContext{campaign, s, v, inheritor, repair, fitQ, fitR, CampaignLoopDepths(campaign),
                     inheritor.SourceQuestionnaire ? SourceLoopDepths(*inheritor.SourceQuestionnaire)
                                                   : std::vector<int>{}};
}

// V's matching m of one campaign question, seen from the inheritor.
void CheckInheritedQuestionMatchingAt(SFitContext& f, nuvra_wave::CQuestionMatching* m) {
  CCampaign& campaign = f.campaign;
  CVolume& v = f.v;
  CVolume& inheritor = f.inheritor;
  SMatchingRepair& repair = f.repair;
  // The setting is a percentage: 65 becomes 0.65, and a score has to be above that, not equal to
  // it.
  const float threshold = f.s.nGramThreshold / 100.0f;
  const std::int32_t at = inheritor.VolumeID;
  CampaignQuestion* q = campaign.FindQuestion(m->QuestionID);
  if (!q) return;
  // Cuts v's response matchings of this question, apart from those that end before the inheritor
  // anyway. The flag does one thing only: when it is true, the question with identifier 1 is left
  // out.
  auto cutResponses = [&](bool onlyReaching) {
    if (q->QuestionID == kWaveQuestion && onlyReaching) return;
    for (CModality* r : q->Modalities) {
      nuvra_wave::CModalityMatching* rm = v.FindModalityMatching(r->ModalityID);
      if (!rm || campaign.IsVolumeBefore(rm->EndVolumeID, at)) continue;
      Cut(rm, inheritor.InheritsFromVolumeID, repair.responseBefore, repair.responseAfter);
    }
  };
  // The question matching has already ended before the inheritor and needs no cut, but response
  // matchings may still reach further than it does, so those are ended.
  if (campaign.IsVolumeBefore(m->EndVolumeID, at)) {
    cutResponses(true);
    return;
  }
  const SourceQuestion* sq = nullptr;
  int sp = -1;
  // The matching can only carry over when the inheritor has no matching of its own for the
  // question, the source id leads to a question at the inheritor, and its source is there and has
  // the question. If one of these fails, sq stays null and the matching is cut below.
  if (!inheritor.FindQuestionMatching(q->QuestionID) &&
      inheritor.FindQuestionIDBySourceIDAt(at, m->SourceID, true) != -1 && inheritor.SourceQuestionnaire) {
    std::int32_t id = 0;
    try {
      id = std::stoi(m->SourceID);
    } catch (...) {
      id = 0;
    }
    if (inheritor.SourceQuestionnaire->FindQuestionById(id, sp)) sq = &inheritor.SourceQuestionnaire->GetQuestion(sp);
  }
  bool keep = false;
  if (sq) {
    // With the check switched off, the shared source id is enough. With it on, the element type,
    // question type and loop depth must be equal and the shortcuts similar enough. The index entry
    // is tested before it is used as a position in the depth table.
    keep = !f.checkQuestionFit;
    if (f.checkQuestionFit) {
      auto cp = campaign.QuestionIndex.find(q->QuestionID);
      keep = sq->GetTypeElement() == q->ElementType && sq->GetTypeQuestion() == q->QuestionType &&
             cp != campaign.QuestionIndex.end() && f.campaignDepth[cp->second] == f.sourceDepth[sp] &&
             ShortcutScore(f.s, sq->GetShortcut(), q->Shortcut) > threshold;
    }
  }
  if (keep) {
    for (CModality* r : q->Modalities) {
      nuvra_wave::CModalityMatching* rm = v.FindModalityMatching(r->ModalityID);
      if (!rm || campaign.IsVolumeBefore(rm->EndVolumeID, at)) continue;
      const ::CModalite* sr = FindSourceResponse(*sq, rm->ModalitySourceID);
      // Even where the question carries over, a response matching ends if the inheritor has its
      // own for that response or its source question lacks the response. Only what passes both is
      // compared by short caption, in the campaign's current language, and only when that was
      // asked for.
      bool cut = inheritor.FindModalityMatching(r->ModalityID) != nullptr || !sr;
      if (!cut && f.checkResponseFit)
        cut = !(ShortcutScore(f.s, sr->GetLocalisedShortCaption(static_cast<std::uint32_t>(campaign.CurrentLanguageID)),
                              r->GetShortCaption(campaign.CurrentLanguageID)) > threshold);
      if (cut) Cut(rm, inheritor.InheritsFromVolumeID, repair.responseBefore, repair.responseAfter);
    }
    return;
  }
  // Here the responses of the question with identifier 1 are cut as well, since the question
  // matching itself goes.
  Cut(m, inheritor.InheritsFromVolumeID, repair.questionBefore, repair.questionAfter);
  cutResponses(false);
}

// Checks all of v's own question matchings against the inheritor and then against each volume
// below it, with v as the reference throughout. A null filter takes every question; otherwise only
// the listed identifiers are checked, on all levels. The context is made anew for each inheritor,
// because the source depths are its own.
void CheckFit(CCampaign& campaign, const SNGramSettings& s, CVolume& v, CVolume& inheritor,
              SMatchingRepair& repair, bool checkQuestionFit, bool checkResponseFit,
              const std::set<std::int32_t>* filter) {
  SFitContext f = MakeFit(campaign, s, v, inheritor, repair, checkQuestionFit, checkResponseFit);
  for (const auto& owned : v.QuestionMatchings) {
    if (filter && !filter->count(owned->QuestionID)) continue;
    CheckInheritedQuestionMatchingAt(f, owned.get());
  }
  for (CVolume* next : std::vector<CVolume*>(inheritor.Inheritors))
    CheckFit(campaign, s, v, *next, repair, checkQuestionFit, checkResponseFit, filter);
}

// Same source: v's matching takes the inheritor's own one's end, and the own
// one goes (true; the caller takes it out). Another source: v's ends at v.
bool ResolveQuestion(CVolume& v, CVolume& inheritor, nuvra_wave::CQuestionMatching* seen,
                     nuvra_wave::CQuestionMatching* own, SMatchingRepair& repair) {
  // Both sides can arrive at the same matching, through the chain of ancestors. There is nothing
  // to settle then, and going on would shorten or remove the one matching there is.
  if (seen == own) return false;
  // The own matching is removed only if the inheritor itself owns it. One it sees from elsewhere
  // is not in its list and could not be taken out there, so the other branch applies and v's
  // matching ends at v.
  if (EqualNoCase(seen->SourceID, own->SourceID) && own->VolumeID == inheritor.VolumeID) {
    Cut(seen, own->EndVolumeID, repair.questionBefore, repair.questionAfter);
    return true;
  }
  Cut(seen, v.VolumeID, repair.questionBefore, repair.questionAfter);
  return false;
}

bool ResolveResponse(CVolume& v, CVolume& inheritor, nuvra_wave::CModalityMatching* seen,
                     nuvra_wave::CModalityMatching* own, SMatchingRepair& repair) {
  if (seen == own) return false;
  if (EqualNoCase(seen->ModalitySourceID, own->ModalitySourceID) && own->VolumeID == inheritor.VolumeID) {
    Cut(seen, own->EndVolumeID, repair.responseBefore, repair.responseAfter);
    return true;
  }
  Cut(seen, v.VolumeID, repair.responseBefore, repair.responseAfter);
  return false;
}

// The same repair for a single question, but level by level: the recursion passes the inheritor on
// as the new v, so each volume is compared with its parent and not with the volume the repair
// began at. RepairBySource keeps its first volume instead.
void RepairQuestionBySource(CVolume& v, CVolume& inheritor, const CampaignQuestion& q, SMatchingRepair& repair) {
  ReadIfEmpty(v);
  ReadIfEmpty(inheritor);
  const std::int32_t at = inheritor.VolumeID;
  std::vector<nuvra_wave::CModalityMatching*> own;
  for (const auto& m : inheritor.ModalityMatchings)
    if (m->QuestionID == q.QuestionID && inheritor.IsValidAt(m->StartVolumeID, m->EndVolumeID, at)) own.push_back(m.get());
  std::vector<nuvra_wave::CModalityMatching*> responsesOut;
  for (auto* m : own)
    if (auto* seen = v.FindModalityMatchingAt(m->ModalityID, at))
      if (ResolveResponse(v, inheritor, seen, m, repair)) responsesOut.push_back(m);
  // Out before the deeper levels look at this one.
  TakeOut(inheritor, responsesOut, repair.removedResponses);
  // mine can come from an ancestor and even be the matching seen from v. ResolveQuestion gives
  // true only for one the inheritor owns, so TakeOut gets nothing that is missing from its list.
  nuvra_wave::CQuestionMatching* mine = inheritor.FindQuestionMatchingAt(q.QuestionID, at);
  nuvra_wave::CQuestionMatching* seen = v.FindQuestionMatchingAt(q.QuestionID, at);
  if (mine && seen && mine != seen && ResolveQuestion(v, inheritor, seen, mine, repair))
    TakeOut(inheritor, std::vector<nuvra_wave::CQuestionMatching*>{mine}, repair.removedQuestions);
  for (CVolume* next : std::vector<CVolume*>(inheritor.Inheritors)) RepairQuestionBySource(inheritor, *next, q, repair);
}

// A volume v without a matching of the question has nothing to check, and the recursion then goes
// through the deeper volumes without a change. The flags apply to the first inheritor only.
void CheckQuestionFit(CCampaign& campaign, const SNGramSettings& s, CVolume& v, CVolume& inheritor,
                      const CampaignQuestion& q, SMatchingRepair& repair, bool fitQ, bool fitR) {
  if (nuvra_wave::CQuestionMatching* m = v.FindQuestionMatching(q.QuestionID)) {
    SFitContext f = MakeFit(campaign, s, v, inheritor, repair, fitQ, fitR);
    CheckInheritedQuestionMatchingAt(f, m);
  }
  // Deeper levels always compare.
  for (CVolume* next : std::vector<CVolume*>(inheritor.Inheritors))
    CheckQuestionFit(campaign, s, v, *next, q, repair, true, true);
}

}  // namespace

void RepairInheritorMatchingsBySource(CVolume& v, CVolume& inheritor, SMatchingRepair& repair) {
  RepairBySource(v, inheritor, repair);
}

void CheckInheritorMatchings(CCampaign& campaign, const SNGramSettings& settings, CVolume& v,
                             CVolume& inheritor, SMatchingRepair& repair, bool checkQuestionFit,
                             bool checkResponseFit, const std::set<std::int32_t>* filter) {
  CheckFit(campaign, settings, v, inheritor, repair, checkQuestionFit, checkResponseFit, filter);
}

void RepairInheritorQuestionMatchingsBySource(CVolume& v, CVolume& inheritor, const CampaignQuestion& question,
                                              SMatchingRepair& repair) {
  RepairQuestionBySource(v, inheritor, question, repair);
}

void CheckInheritorQuestionMatchings(CCampaign& campaign, const SNGramSettings& settings, CVolume& v,
                                     CVolume& inheritor, const CampaignQuestion& question,
                                     SMatchingRepair& repair, bool checkQuestionFit, bool checkResponseFit) {
  CheckQuestionFit(campaign, settings, v, inheritor, question, repair, checkQuestionFit, checkResponseFit);
}

int GetQuestionPosition(const CCampaign& campaign, const CampaignQuestion& question) {
  auto it = campaign.QuestionIndex.find(question.QuestionID);
  return it == campaign.QuestionIndex.end() ? -1 : it->second;
}

namespace {

// has reports whether a volume qualifies and fills in start, which stays -1 if none does. For a
// volume in a wave of order 3, sameWave takes in waves from order 3 on and otherwise only from 4
// on. The volume itself is passed over, but others of its wave count wherever they stand in the
// list. The first hit in the campaign's list order is taken.
template <class Has>
bool FindLaterStart(const CCampaign& campaign, std::int32_t volumeID, bool sameWave, Has has,
                    std::int32_t& start) {
  start = -1;
  const CWave* home = campaign.FindWaveOfVolume(volumeID);
  if (!home) return false;
  for (const auto& w : campaign.Waves) {
    if (sameWave ? w->WaveOrder < home->WaveOrder : w->WaveOrder <= home->WaveOrder) continue;
    for (const auto& v : w->Volumes) {
      if (v->VolumeID == volumeID) continue;
      if (has(*v, start)) return true;
    }
  }
  return false;
}

}  // namespace

bool FindLaterQuestionMatchingStart(const CCampaign& campaign, std::int32_t questionID, std::int32_t volumeID,
                                    std::int32_t& start) {
  return FindLaterStart(campaign, volumeID, true, [&](const CVolume& v, std::int32_t& out) {
    const nuvra_wave::CQuestionMatching* m = v.FindQuestionMatching(questionID);
    if (m) out = m->StartVolumeID;
    return m != nullptr;
  }, start);
}

// Unlike the question lookup above, this one leaves out the volume's own wave and looks at later
// waves only.
bool FindLaterResponseMatchingStart(const CCampaign& campaign, std::int32_t modalityID, std::int32_t volumeID,
                                    std::int32_t& start) {
  return FindLaterStart(campaign, volumeID, false, [&](const CVolume& v, std::int32_t& out) {
    const nuvra_wave::CModalityMatching* m = v.FindModalityMatching(modalityID);
    if (m) out = m->StartVolumeID;
    return m != nullptr;
  }, start);
}

// Merges are kept one level deep: a response that already leads a merge or belongs to one cannot
// be merged again. With a volume given, two responses that are both matched there are refused,
// since the volume tells them apart. A null volume skips that last test.
bool CanMergeModalities(const CCampaign& campaign, const CVolume* volume, std::int32_t first, std::int32_t second) {
  if (!campaign.FindModality(first) || !campaign.FindModality(second)) return false;
  for (std::int32_t id : {first, second})
    if (campaign.IsMergeMaster(id) || campaign.IsMergedChild(id)) return false;
  if (volume && volume->FindModalityMatchingAt(first, volume->VolumeID) &&
      volume->FindModalityMatchingAt(second, volume->VolumeID))
    return false;
  return true;
}

// The deletion wave itself no longer counts as part of the lifespan: a question deleted in wave 4
// and another that appears in wave 4 do not overlap, in whichever order they are passed. Two
// questions with equal appearance and equal deletion overlap without a look at the waves.
bool DoQuestionLifespansOverlap(const CCampaign& campaign, const CampaignQuestion& a, const CampaignQuestion& b) {
  if (a.AppearanceVolumeID == b.AppearanceVolumeID && a.DeletionWaveID == b.DeletionWaveID) return true;
  const CWave* wa = campaign.FindWaveOfVolume(a.AppearanceVolumeID);
  const CWave* wb = campaign.FindWaveOfVolume(b.AppearanceVolumeID);
  const std::int32_t ia = wa ? wa->WaveID : -1, ib = wb ? wb->WaveID : -1;
  if (a.DeletionWaveID == ib || campaign.IsWaveBefore(a.DeletionWaveID, ib)) return false;
  if (b.DeletionWaveID == ia || campaign.IsWaveBefore(b.DeletionWaveID, ia)) return false;
  return true;
}

// ---- Undo and redo ----

namespace {

// Questions by order, equal orders in the sequence's order, the rest after
// them as they stood. The keys are read once into one flat array, and only
// the positions that moved are indexed again: a map of ranks and a whole
// index refilled cost more than the rest of an Undo at study size.
void SortAll(CCampaign& campaign, const std::vector<std::int32_t>& sequence) {
  // QuestionID -> its position in the sequence, the first of an id named
  // twice, as a map filled by emplace kept it. A flat table: a sorted array
  // searched for each question read a dozen of its entries from memory.
  nuvra_wave::CIdIndex rank;
  rank.reserve(sequence.size());
  for (std::size_t i = 0; i < sequence.size(); ++i) rank.emplace(sequence[i], static_cast<int>(i));
  struct SKey {
    std::int32_t order;
    std::size_t rank, at;
    std::int32_t id;
  };
  auto& questions = campaign.Questions;
  std::vector<SKey> keys;
  keys.reserve(questions.size());
  for (std::size_t i = 0; i < questions.size(); ++i) {
    if (i + 8 < questions.size()) PrefetchLine(&questions[i + 8]->Order);
    const std::int32_t id = questions[i]->QuestionID;
    const auto it = rank.find(id);
    // A question that the sequence does not name gets a rank past its end and so comes after the
    // named ones of equal order. at breaks the remaining ties, which makes the order total:
    // std::sort is not stable, but no two keys are equal, so the result is fixed.
    keys.push_back({questions[i]->Order, it != rank.end() ? static_cast<std::size_t>(it->second) : sequence.size(),
                    i, id});
  }
  const auto before = [](const SKey& a, const SKey& b) {
    return a.order != b.order ? a.order < b.order : a.rank != b.rank ? a.rank < b.rank : a.at < b.at;
  };
  // Mostly the list stands in order up to the questions a Redo appended:
  // only those are sorted and then merged in, the order being total.
  if (const auto sortedUntil = std::is_sorted_until(keys.begin(), keys.end(), before); sortedUntil != keys.end()) {
    std::sort(sortedUntil, keys.end(), before);
    std::inplace_merge(keys.begin(), sortedUntil, keys.end(), before);
    std::remove_reference_t<decltype(questions)> sorted;
    sorted.reserve(questions.size());
    // Each key still knows the position its question had, so every unique_ptr is moved exactly
    // once into its new place.
    for (const SKey& k : keys) sorted.push_back(std::move(questions[k.at]));
    questions = std::move(sorted);
    // When the index holds every question once, only entries whose position changed are written.
    // This relies on the other entries being right already, which is why RedoVolumeRecord indexes
    // its questions as it appends them. When sizes differ, only a full rebuild is reliable.
    if (campaign.QuestionIndex.size() == questions.size()) {
      for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].at != i) campaign.QuestionIndex[keys[i].id] = static_cast<int>(i);
    } else {
      campaign.RebuildQuestionIndex();
    }
  } else if (campaign.QuestionIndex.size() != questions.size()) {
    campaign.RebuildQuestionIndex();
  }
  // A list already in order is left as it is, as the sort would leave it;
  // the sort allocated a buffer for each question. The check reads every
  // response of the campaign, each anywhere in memory: a question some
  // places on is asked for, its list nearer, its responses nearer still, so
  // that the reads overlap.
  const auto byOrder = [](const CModality* a, const CModality* b) { return a->ModalityOrder < b->ModalityOrder; };
  const auto& all = campaign.Questions;
  constexpr std::size_t kQuestionAhead = 12, kListAhead = 8, kResponsesAhead = 4;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i + kQuestionAhead < all.size()) PrefetchLine(&all[i + kQuestionAhead]->Modalities);
    if (i + kListAhead < all.size()) PrefetchLine(all[i + kListAhead]->Modalities.data());
    if (i + kResponsesAhead < all.size())
      for (const CModality* m : all[i + kResponsesAhead]->Modalities) PrefetchLine(&m->ModalityOrder);
    auto& list = all[i]->Modalities;
    // The stable sort leaves responses of equal order as they stood.
    if (!std::is_sorted(list.begin(), list.end(), byOrder)) std::stable_sort(list.begin(), list.end(), byOrder);
  }
}

// Each question's order given back. The index's line and then the question
// are asked for some places ahead: the questions lie anywhere in memory,
// and each lookup waited for both in turn.
void GiveOrdersBack(CCampaign& campaign, const std::vector<std::pair<std::int32_t, std::int32_t>>& orders) {
  constexpr std::size_t kIndexAhead = 16, kQuestionAhead = 4;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    if (i + kIndexAhead < orders.size()) campaign.QuestionIndex.Prefetch(orders[i + kIndexAhead].first);
    if (i + kQuestionAhead < orders.size())
      if (const auto* ahead = campaign.FindQuestion(orders[i + kQuestionAhead].first))
        PrefetchLine(&ahead->Order);
    if (auto* q = campaign.FindQuestion(orders[i].first)) q->Order = orders[i].second;
  }
}

// Each matching back to the volume its VolumeID names, in turn; a run of one
// volume's is added at once. The keys, one for each, are read in place of
// the matchings.
void GiveBack(CCampaign& campaign, const std::vector<nuvra_wave::CModalityMatching*>& matchings,
              const std::vector<nuvra_wave::SMatchingKeys>& keys) {
  // keys runs parallel to matchings and must have the same length. For volume ids 4, 4, 4, 7 there
  // are two runs, positions 0 to 2 and position 3. If a volume is not found, its run is skipped
  // and those matchings stay with the record.
  for (std::size_t i = 0; i < matchings.size();) {
    const std::int32_t volumeID = keys[i].volumeID;
    std::size_t j = i;
    while (j < matchings.size() && keys[j].volumeID == volumeID) ++j;
    if (CVolume* owner = campaign.FindVolume(volumeID))
      owner->AddModalityMatchings(std::span(matchings).subspan(i, j - i), std::span(keys).subspan(i, j - i));
    i = j;
  }
}

void CopyKeys(const std::vector<nuvra_wave::CModalityMatching*>& matchings,
              std::vector<nuvra_wave::SMatchingKeys>& keys) {
  keys.clear();
  keys.reserve(matchings.size());
  for (std::size_t i = 0; i < matchings.size(); ++i) {
    nuvra_wave::PrefetchAhead(matchings, i);
    const nuvra_wave::CModalityMatching* m = matchings[i];
    keys.push_back({m->VolumeID, m->QuestionID, m->ModalityID});
  }
}

void GiveBack(CCampaign& campaign, const std::vector<nuvra_wave::CModalityMatching*>& matchings) {
  std::vector<nuvra_wave::SMatchingKeys> keys;
  CopyKeys(matchings, keys);
  GiveBack(campaign, matchings, keys);
}

// The records keep owning what the campaign gives up.
template <class T>
void Release(std::vector<std::unique_ptr<T>> detached) {
  // Letting the unique_ptrs go out of scope would delete the objects and leave the records with
  // dangling pointers, so each one is released.
  for (auto& object : detached) static_cast<void>(object.release());
}

// A record that never took the state down is skipped, as its fields would otherwise overwrite the
// campaign with values nobody recorded. A language's flag is set only if the campaign holds that
// very object; one that Undo has just removed is left alone, though it still exists in the record.
void SetLanguageState(CCampaign& campaign, const VolumeReconciliationRecord& from) {
  if (!from.languagesRecorded) return;
  campaign.DefaultLanguageID = from.oldDefaultLanguageId;
  campaign.CurrentLanguageID = from.oldCurrentLanguageId;
  for (const auto& [language, flag] : from.oldIsDefault)
    if (campaign.FindLanguage(language->LanguageID) == language) language->IsDefault = flag;
  campaign.MaxQuestionID = from.oldMaxQuestionID;
  campaign.MaxModalityID = from.oldMaxModalityID;
  campaign.MaxOrder = from.oldMaxOrder;
  campaign.MaxQuestionClassID = from.oldMaxQuestionClassID;
}

// Fills a redo record with the state just before the Undo. The fields are named old, but in such a
// record they hold the reconciled state, which SetLanguageState gives back on Redo.
void TakeLanguageState(const CCampaign& campaign, VolumeReconciliationRecord& into) {
  into.oldDefaultLanguageId = campaign.DefaultLanguageID;
  into.oldCurrentLanguageId = campaign.CurrentLanguageID;
  into.oldIsDefault.clear();
  for (const auto& l : campaign.Languages) into.oldIsDefault[l.get()] = l->IsDefault;
  into.languagesRecorded = true;
  into.oldMaxQuestionID = campaign.MaxQuestionID;
  into.oldMaxModalityID = campaign.MaxModalityID;
  into.oldMaxOrder = campaign.MaxOrder;
  into.oldMaxQuestionClassID = campaign.MaxQuestionClassID;
}

}  // namespace

// The keys are plain copies of a few identifiers, so that taking many objects out or putting them
// in need not read each one. Equal counts are taken to mean that the copies are there already, and
// a second call then does no work.
void TakeAddedKeys(VolumeReconciliationRecord& record) {
  if (record.addedModalityMatchingKeys.size() != record.addedModalityMatchings.size())
    CopyKeys(record.addedModalityMatchings, record.addedModalityMatchingKeys);
  if (record.addedModalityKeys.size() == record.addedModalities.size()) return;
  record.addedModalityKeys.clear();
  record.addedModalityKeys.reserve(record.addedModalities.size());
  for (std::size_t i = 0; i < record.addedModalities.size(); ++i) {
    nuvra_wave::PrefetchAhead(record.addedModalities, i);
    const CModality* m = record.addedModalities[i];
    record.addedModalityKeys.push_back({m->ModalityID, m->QuestionID, m->ModalityOrder});
  }
}

// Takes back what record d lists and fills r with what RedoVolumeRecord needs. Added objects leave
// the campaign but are not deleted; d and r then both point to the same ones. An old value is
// replaced only after the present one has been put in r. If the volume is not found, the
// campaign's part is still undone and only the volume's own fields are left out.
void UndoVolumeRecord(CCampaign& campaign, std::int32_t volumeID, VolumeReconciliationRecord& d,
                      VolumeReconciliationRecord& r) {
  CVolume* v = campaign.FindVolume(volumeID);
  TakeLanguageState(campaign, r);
  r.addedVersions = d.addedVersions;
  for (auto* x : d.addedVersions) campaign.RemoveVersion(x->VersionID).release();
  r.oldVersionShortCaptions.clear();
  r.oldVersionLongCaptions.clear();
  for (const auto& [id, text] : d.oldVersionShortCaptions)
    if (auto* x = campaign.FindVersion(id)) r.oldVersionShortCaptions[id] = x->ShortCaption, x->ShortCaption = text;
  for (const auto& [id, text] : d.oldVersionLongCaptions)
    if (auto* x = campaign.FindVersion(id)) r.oldVersionLongCaptions[id] = x->LongCaption, x->LongCaption = text;
  r.addedQuestionClasses = d.addedQuestionClasses;
  for (auto* x : d.addedQuestionClasses) campaign.RemoveQuestionClass(x->QuestionClassID).release();
  r.oldQuestionClassCaptions.clear();
  for (const auto& [id, text] : d.oldQuestionClassCaptions)
    if (auto* x = campaign.FindQuestionClass(id)) r.oldQuestionClassCaptions[id] = x->Caption, x->Caption = text;
  r.addedLanguages = d.addedLanguages;
  for (auto* x : d.addedLanguages) campaign.RemoveLanguage(x->LanguageID).release();

  r.oldModalityMatchingEnds.clear();
  r.redoModalityMatchingEnds.clear();
  r.redoModalityMatchingEnds.reserve(d.oldModalityMatchingEnds.size());
  // Ends are set through the pointers while every matching is still alive, and the present end is
  // saved as a flat list for Redo. The map of the same purpose in r was cleared, so Redo finds the
  // ends in one of the two.
  for (const auto& [m, end] : d.oldModalityMatchingEnds) {
    r.redoModalityMatchingEnds.emplace_back(m, m->EndVolumeID);
    m->EndVolumeID = end;
  }
  r.addedModalityMatchings = d.addedModalityMatchings;
  // The keys must be complete in d before they are copied, because the detaching on the next lines
  // goes by them.
  TakeAddedKeys(d);
  r.addedModalityMatchingKeys = d.addedModalityMatchingKeys;
  Release(campaign.DetachModalityMatchings(d.addedModalityMatchings, r.addedModalityMatchingKeys));
  // The new matchings are out before the removed ones come back, so a volume does not hold both
  // sets at once. With GiveBack the volumes own the removed ones again, although r still lists
  // them for Redo to take out.
  r.removedModalityMatchings = d.removedModalityMatchings;
  GiveBack(campaign, d.removedModalityMatchings);
  r.oldQuestionMatchingEnds.clear();
  r.redoQuestionMatchingEnds.clear();
  r.redoQuestionMatchingEnds.reserve(d.oldQuestionMatchingEnds.size());
  for (const auto& [m, end] : d.oldQuestionMatchingEnds) {
    r.redoQuestionMatchingEnds.emplace_back(m, m->EndVolumeID);
    m->EndVolumeID = end;
  }
  r.addedQuestionMatchings = d.addedQuestionMatchings;
  Release(campaign.DetachQuestionMatchings(d.addedQuestionMatchings));
  r.removedQuestionMatchings = d.removedQuestionMatchings;
  for (auto* m : d.removedQuestionMatchings)
    if (CVolume* owner = campaign.FindVolume(m->VolumeID))
      owner->AddQuestionMatching(std::unique_ptr<nuvra_wave::CQuestionMatching>(m));

  // A caption of a response that leaves stays with it, held by the record
  // as the response is (DeleteAddedObjects frees each once), and Redo gives
  // the response back with it: taking each out and putting it back again
  // looked up every new response twice.
  SplitAddedCaptions(d);
  r.addedModalityCaptions = d.addedModalityCaptions;
  r.captionsOfEarlierResponses = d.captionsOfEarlierResponses;
  r.captionsOfEarlierQuestions = d.captionsOfEarlierQuestions;
  r.captionsSplit = true;
  // These are captions added to responses that were there before. The caption is taken out only if
  // it is still the one the response has for that language; another one put there since stays.
  for (auto* c : d.captionsOfEarlierResponses) {
    CModality* owner = campaign.FindModality(c->ModalityID);
    if (owner && owner->FindCaption(c->LanguageID) == c) owner->RemoveCaption(c->LanguageID).release();
  }
  r.addedModalities = d.addedModalities;
  r.addedModalityKeys = d.addedModalityKeys;
  Release(campaign.DetachModalities(d.addedModalities, r.addedModalityKeys));
  // Taken while the added questions are still in the campaign and before the old orders come back,
  // so that r describes the whole reconciled sequence, new questions included.
  r.questionOrders.clear();
  r.questionSequence.clear();
  r.questionOrders.reserve(campaign.Questions.size());
  r.questionSequence.reserve(campaign.Questions.size());
  for (const auto& q : campaign.Questions) {
    r.questionOrders.emplace_back(q->QuestionID, q->Order);
    r.questionSequence.push_back(q->QuestionID);
  }
  r.addedQuestionCaptions = d.addedQuestionCaptions;
  for (auto* c : d.captionsOfEarlierQuestions) {
    CampaignQuestion* owner = campaign.FindQuestion(c->QuestionID);
    if (owner && owner->FindCaption(c->LanguageID) == c) owner->RemoveCaption(c->LanguageID).release();
  }
  r.addedQuestions = d.addedQuestions;
  Release(campaign.DetachQuestions(d.addedQuestions));

  r.newQuestionAppearance = d.newQuestionAppearance;
  for (const auto& [q, old] : d.oldQuestionAppearance) q->AppearanceVolumeID = old;
  r.newModalityAppearance = d.newModalityAppearance;
  for (const auto& [m, old] : d.oldModalityAppearance) m->AppearanceVolumeID = old;
  // Orders first, then the sort that reads them, and both after the added questions have left. The
  // recorded sequence settles equal orders, so the list comes out as it stood when BeginRecord
  // ran.
  GiveOrdersBack(campaign, d.questionOrders);
  SortAll(campaign, d.questionSequence);
  // Comes after all adding and removing, since those steps can raise the maxima. The recorded
  // values have to be the last ones written.
  SetLanguageState(campaign, d);
  if (v) {
    r.linkQuestionId = v->MainVolumeLinkQuestionID;
    v->MainVolumeLinkQuestionID = d.linkQuestionId;
    r.status = v->Status;
    v->Status = d.status;
    // Moved, not copied: the volume's data is replaced on the next line.
    static_cast<nuvra_wave::SVolumeReconcileData&>(r) = std::move(v->ReconcileData);
    // Copied, not moved: d keeps its data, because the same record serves again when this Undo is
    // redone and then undone once more.
    v->ReconcileData = static_cast<const nuvra_wave::SVolumeReconcileData&>(d);
  }
}

// Puts back what UndoVolumeRecord took out, owners before what belongs to them: questions, their
// responses, then captions and matchings. The plain pointers in r are handed to new unique_ptrs,
// so a record may be redone only once after each Undo; a second time would give the same objects
// two owners.
void RedoVolumeRecord(CCampaign& campaign, std::int32_t volumeID, VolumeReconciliationRecord& r) {
  CVolume* v = campaign.FindVolume(volumeID);
  for (auto* x : r.addedVersions) campaign.AddVersion(std::unique_ptr<nuvra_wave::CVersion>(x));
  for (const auto& [id, text] : r.oldVersionShortCaptions)
    if (auto* x = campaign.FindVersion(id)) x->ShortCaption = text;
  for (const auto& [id, text] : r.oldVersionLongCaptions)
    if (auto* x = campaign.FindVersion(id)) x->LongCaption = text;
  for (auto* x : r.addedQuestionClasses) campaign.AddQuestionClass(std::unique_ptr<nuvra_wave::CQuestionClass>(x));
  for (const auto& [id, text] : r.oldQuestionClassCaptions)
    if (auto* x = campaign.FindQuestionClass(id)) x->Caption = text;
  for (auto* x : r.addedLanguages) campaign.AddLanguage(std::unique_ptr<nuvra_wave::CLanguage>(x));
  // Appended: the orders given back below and the sort place them, as
  // inserting each at its order would. The index takes the new ones alone
  // while it held every question once: indexing the whole list again read
  // every question of the campaign.
  const bool indexHeld = campaign.QuestionIndex.size() == campaign.Questions.size();
  for (std::size_t i = 0; i < r.addedQuestions.size(); ++i) {
    nuvra_wave::PrefetchAhead(r.addedQuestions, i);
    CampaignQuestion* q = r.addedQuestions[i];
    campaign.MaxQuestionID = std::max(campaign.MaxQuestionID, q->QuestionID);
    campaign.MaxOrder = std::max(campaign.MaxOrder, q->Order);
    // The size before the append is the question's position. If the identifier is already indexed,
    // emplace changes nothing, the sizes then differ and the index is rebuilt below.
    if (indexHeld) campaign.QuestionIndex.emplace(q->QuestionID, static_cast<int>(campaign.Questions.size()));
    campaign.Questions.emplace_back(q);
  }
  if (!r.addedQuestions.empty() && (!indexHeld || campaign.QuestionIndex.size() != campaign.Questions.size()))
    campaign.RebuildQuestionIndex();
  // The new questions' and responses' own captions came back with them.
  for (auto* c : r.captionsOfEarlierQuestions) {
    if (CampaignQuestion* owner = campaign.FindQuestion(c->QuestionID))
      owner->AddCaption(std::unique_ptr<nuvra_wave::CQuestionCaption>(c));
  }
  // A question's responses come one after another: its lookup is kept. The
  // keys Undo copied out are read, not the responses themselves.
  if (r.addedModalityKeys.size() != r.addedModalities.size()) {
    r.addedModalityKeys.clear();
    for (const CModality* m : r.addedModalities)
      r.addedModalityKeys.push_back({m->ModalityID, m->QuestionID, m->ModalityOrder});
  }
  // Each run's owner is found first and asked for some runs ahead, its list
  // once it is in: the questions and their lists lie anywhere in memory,
  // and taking them in turn waited for each.
  struct SRun {
    std::size_t end;
    CampaignQuestion* owner;
  };
  std::vector<SRun> runs;
  // A run is a stretch of responses of one question, stored by its end alone, as the next one
  // starts there. Question ids 3, 3, 8 give the ends 2 and 3. An owner that is not found stays
  // null; its responses still go to the campaign but into no question's list.
  for (std::size_t i = 0; i < r.addedModalityKeys.size();) {
    const std::int32_t questionID = r.addedModalityKeys[i].questionID;
    std::size_t j = i;
    while (j < r.addedModalityKeys.size() && r.addedModalityKeys[j].questionID == questionID) ++j;
    runs.push_back({j, campaign.FindQuestion(questionID)});
    i = j;
  }
  constexpr std::size_t kAhead = 8;
  for (std::size_t run = 0, i = 0; run < runs.size(); ++run) {
    if (run + kAhead < runs.size() && runs[run + kAhead].owner) {
      PrefetchLine(&runs[run + kAhead].owner->Modalities);
      PrefetchLine(&runs[run + kAhead].owner->MaxModalityOrder);
    }
    if (run + kAhead / 2 < runs.size() && runs[run + kAhead / 2].owner) {
      const auto& list = runs[run + kAhead / 2].owner->Modalities;
      // This is the slot the next push_back writes to. It is only asked for, not read, so a list
      // without spare room does no harm.
      PrefetchLine(list.data() + list.size());
    }
    CampaignQuestion* q = runs[run].owner;
    for (; i < runs[run].end; ++i) {
      if (i + 2 * kAhead < r.addedModalityKeys.size())
        campaign.ModalityIndex.Prefetch(r.addedModalityKeys[i + 2 * kAhead].modalityID);
      CModality* m = r.addedModalities[i];
      const nuvra_wave::SModalityKeys& k = r.addedModalityKeys[i];
      // The campaign takes ownership, and the identifier comes from the key so that the response
      // itself need not be read.
      campaign.AddModality(std::unique_ptr<CModality>(m), k.modalityID);
      if (q) {
        q->Modalities.push_back(m);  // its order is kept; the sort below places it
        q->MaxModalityOrder = std::max(q->MaxModalityOrder, k.order);
      }
    }
  }
  for (auto* c : r.captionsOfEarlierResponses) {
    if (CModality* owner = campaign.FindModality(c->ModalityID))
      owner->AddCaption(std::unique_ptr<nuvra_wave::CModalityCaption>(c));
  }
  // Out first, then in, the reverse of what Undo did, so that a volume does not hold the replaced
  // and the new matchings together.
  Release(campaign.DetachQuestionMatchings(r.removedQuestionMatchings));
  for (std::size_t i = 0; i < r.addedQuestionMatchings.size(); ++i) {
    nuvra_wave::PrefetchAhead(r.addedQuestionMatchings, i);
    nuvra_wave::CQuestionMatching* m = r.addedQuestionMatchings[i];
    if (CVolume* owner = campaign.FindVolume(m->VolumeID))
      owner->AddQuestionMatching(std::unique_ptr<nuvra_wave::CQuestionMatching>(m));
  }
  // A record filled by UndoVolumeRecord has its ends in the flat list and the map is empty; a
  // record that holds them in the map is served by the first loop. Response matchings are treated
  // alike further down.
  for (const auto& [m, end] : r.oldQuestionMatchingEnds) m->EndVolumeID = end;
  for (const auto& [m, end] : r.redoQuestionMatchingEnds) m->EndVolumeID = end;
  Release(campaign.DetachModalityMatchings(r.removedModalityMatchings));
  if (r.addedModalityMatchingKeys.size() != r.addedModalityMatchings.size())
    CopyKeys(r.addedModalityMatchings, r.addedModalityMatchingKeys);
  GiveBack(campaign, r.addedModalityMatchings, r.addedModalityMatchingKeys);
  for (const auto& [m, end] : r.oldModalityMatchingEnds) m->EndVolumeID = end;
  for (const auto& [m, end] : r.redoModalityMatchingEnds) m->EndVolumeID = end;
  for (const auto& [q, value] : r.newQuestionAppearance) q->AppearanceVolumeID = value;
  for (const auto& [m, value] : r.newModalityAppearance) m->AppearanceVolumeID = value;
  GiveOrdersBack(campaign, r.questionOrders);
  // The questions were appended at the end and the responses pushed to the end of their lists, so
  // until this sort neither stands in its place. It needs the orders given back on the line
  // before.
  SortAll(campaign, r.questionSequence);
  SetLanguageState(campaign, r);
  if (v) {
    v->MainVolumeLinkQuestionID = r.linkQuestionId;
    v->Status = r.status;
    // Moved: the next Undo, which alone comes before another Redo, fills
    // the record's copy again from the volume.
    v->ReconcileData = std::move(static_cast<nuvra_wave::SVolumeReconcileData&>(r));
  }
}

}  // namespace tide
