// The page after a command, its undo and its redo: the rows of the items
// the command touched are patched in place (a matching that ended splits
// its row, a new one joins two rows, a changed item is painted again)
// instead of loading the wave again.
#include <algorithm>
#include <chrono>
#include <climits>
#include <iterator>
#include <set>

#include "campaign/commands/MetaCmd.h"
#include "campaign/commands/MetaCommands.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/OrderingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/shell/OverviewBar.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/views/MatchingRules.h"
#include "campaign/views/RowPatch.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace tide {

namespace {

// Image numbers for the kind column of a question row. PaintQuestionRowFromModel starts both sides
// at kKindNoQuestion and replaces the number on a side that has a question. kKindDeletedSide goes
// on the source side of an unmatched question deleted in this wave.
constexpr int kKindImageBase = 10;
constexpr int kKindNoQuestion = 26;
constexpr int kKindDeletedSide = 25;
// The numbers by which m_flashes tells the two grids apart. They must stay distinct, since
// DropGrid for the responses would otherwise end the fades of the questions as well.
constexpr int kQuestionsGrid = 1, kResponsesGrid = 0;
constexpr int kFlashTickMilliseconds = 40;
// More than a colour: RemovedByChange reads it back from the row to tell a row greyed by an
// earlier change from one that already looked deleted or merged in other colours.
constexpr Colour kRemovedBackground = 0xC8C8C8;  // RGB(200, 200, 200)
// Row images read back from column 1 before a row is painted again. They are how a repaint learns
// that the row already showed a deleted or merged item.
constexpr int kImageDeleted = 4, kImageMerged = 5;

// A row whose item the change deleted or merged, keeping the light grey of
// an earlier change until the next load.
bool RemovedByChange(bool gone, int imageBefore, Colour backgroundBefore, bool undoing) {
  // Example: a row with image 4 and an ordinary background already showed a deleted item, so it
  // keeps its usual look. A row with image 4 on the light grey stays grey, and a row with some
  // other image turns grey now. An undo gives false in each case.
  const bool wasGone = imageBefore == kImageDeleted || imageBefore == kImageMerged;
  return gone && !undoing && (!wasGone || backgroundBefore == kRemovedBackground);
}

// Source keys are kept as text, while the questionnaire is searched by number. When the text does
// not parse, the result is false and id keeps the value the caller gave it.
bool ParseKey(const std::string& text, std::int32_t& id) {
  long value = 0;
  if (!ParseLong(text, value)) return false;
  id = static_cast<std::int32_t>(value);
  return true;
}

// The question a record names, 0 when it names none.
std::int32_t QuestionOfRecord(const CCallBackInfo* r) {
  // Both helpers turn a null item into 0. A null record ends at 0 as well, because dynamic_cast of
  // a null pointer yields null and each test below fails.
  auto ofResponse = [](const nuvra_wave::CModality* m) { return m ? m->QuestionID : 0; };
  auto ofQuestion = [](const nuvra_wave::CQuestion* q) { return q ? q->QuestionID : 0; };
  if (auto* x = dynamic_cast<const CCallBackInfoBreakModMatching*>(r))
    return ofResponse(x->response);
  if (auto* x = dynamic_cast<const CCallBackInfoCreateModMatching*>(r))
    return ofResponse(x->response);
  if (auto* x = dynamic_cast<const CCallBackInfoBreakQuesMatching*>(r))
    return ofQuestion(x->question);
  if (auto* x = dynamic_cast<const CCallBackInfoCreateQuesMatching*>(r))
    return ofQuestion(x->question);
  // The deep break of responses is recorded against their question, so it is read with ofQuestion
  // although the single break above goes through the response.
  if (auto* x = dynamic_cast<const CCallBackInfoDeepBreakModMatching*>(r))
    return ofQuestion(x->question);
  if (auto* x = dynamic_cast<const CCallBackInfoDeepBreakQuesMatching*>(r))
    return ofQuestion(x->question);
  if (auto* x = dynamic_cast<const CCallBackInfoChangeModality*>(r)) return ofResponse(x->target);
  if (auto* x = dynamic_cast<const CCallBackInfoChangeQuestion*>(r)) return ofQuestion(x->target);
  // For a merge the child gives the question. The master is looked up again when the rows are
  // painted, so it is not needed here.
  if (auto* x = dynamic_cast<const CCallBackInfoMergeModalities*>(r)) return ofResponse(x->child);
  if (auto* x = dynamic_cast<const CCallBackInfoRemoveDuplicateModality*>(r))
    return ofResponse(x->kept);
  if (auto* x = dynamic_cast<const CCallBackInfoNewQuestion*>(r)) return ofQuestion(x->question);
  if (auto* x = dynamic_cast<const CCallBackInfoNewModality*>(r)) return ofResponse(x->response);
  if (auto* x = dynamic_cast<const CCallBackInfoMetaChangeQuesAppVolIDCmd*>(r))
    return ofQuestion(x->question);
  if (auto* x = dynamic_cast<const CCallBackInfoMetaChangeModAppVolIDCmd*>(r))
    return ofResponse(x->modality);
  if (auto* x = dynamic_cast<const CCallBackInfoMetaChangeModalityCmd*>(r))
    return ofResponse(x->modality);
  if (auto* x = dynamic_cast<const CCallBackInfoMetaChangeQuestionCmd*>(r))
    return ofQuestion(x->question);
  if (auto* x = dynamic_cast<const CCallBackInfoOrdering*>(r)) return ofQuestion(x->question);
  // Record types without a branch above name no question. The refresh then relies on the hint and
  // on the last created items.
  return 0;
}

}  // namespace

// Runs a command and hooks the page's refresh onto its execution, undo and redo. The hint is taken
// by value because the current question is added to it before the three callbacks copy it. A null
// command returns false without reaching the history.
bool CRightReconciliationPage::Execute(std::unique_ptr<CCmdVirtual> command, bool withCallbacks,
                                       SRefreshHint hint) {
  if (!command) return false;
  std::unique_ptr<CPostExecuteDelegatesBase> delegates;
  if (withCallbacks) {
    // The question in focus is refreshed after every phase even if the command does not name it,
    // because its responses are on display.
    if (m_currentQuestion) hint.questions.push_back(m_currentQuestion->QuestionID);
    // The sources the command may take from their questions, kept from one
    // phase to the next: a pair the display options hide leaves no row to
    // find its source by once the matching is gone.
    auto held = std::make_shared<SourceSet>(SourcesHeldBy(hint.questions));
    // The source in focus may belong to no question, in which case SourcesHeldBy cannot find it.
    // It is added by its own code and volume.
    if (m_currentSourceQuestion && m_currentVolume)
      held->emplace(std::to_string(m_currentSourceQuestion->GetCodeQuestion()),
                    m_currentVolume->VolumeID);
    // Each callback has its own copy of the hint but shares the one source set through the
    // shared_ptr. PatchRows adds to that set, so a source met while executing is still known when
    // the command is undone or redone later.
    auto phase = [this, hint, held](ERefreshPhase when) {
      return [this, hint, held, when](CallBackInfoPtr info) {
        OnCommandRecord(std::move(info), when, hint, *held);
      };
    };
    delegates = std::make_unique<CPostExecuteDelegates>(
        phase(ERefreshPhase::Executed), phase(ERefreshPhase::Undone), phase(ERefreshPhase::Redone));
  }
  // A command the history refuses is dropped with its delegates.
  return m_core.ExecuteCommand(command, delegates, nullptr, m_core.CaptureViewSelection());
}

SourceSet CRightReconciliationPage::SourcesHeldBy(
    const std::vector<std::int32_t>& questionIDs) const {
  // Collects the (source, volume) pairs matched to the questions at this moment, so it must run
  // before the command. Without a campaign or wave the set is empty, and a question matched in two
  // volumes gives two entries.
  SourceSet out;
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  if (!wave) return out;
  for (std::int32_t id : questionIDs)
    for (const auto& volume : wave->Volumes)
      if (const auto* m = volume->FindQuestionMatchingAt(id, volume->VolumeID))
        out.emplace(m->SourceID, volume->VolumeID);
  return out;
}

// Common entry of the three phases. It works out which questions the record concerns, drops their
// cached differences, and then either loads the wave, shows the responses in a new order or
// patches the rows. The caller's source set is passed on by reference and may grow.
void CRightReconciliationPage::OnCommandRecord(CallBackInfoPtr info, ERefreshPhase phase,
                                               const SRefreshHint& hint, SourceSet& held) {
  ++m_refreshCount;
  const auto started = std::chrono::steady_clock::now();
  // The destructor adds the elapsed time, so each early return below is measured too without a
  // line of its own.
  struct SClock {
    std::chrono::steady_clock::time_point from;
    double& total;
    ~SClock() {
      total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
                   .count();
    }
  } clock{started, m_refreshMilliseconds};
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  auto* cache = dynamic_cast<CWaveDiffsCache*>(m_core.GetDiffsCache());
  const CCallBackInfo* record = info.get();
  if (!campaign) return;
  // QuestionOfRecord has no branch for this record, so there is no question to limit a patch to.
  // The cached differences are dropped and the wave is loaded whole.
  if (dynamic_cast<const CCallBackInfoFixAllPlaceHolderCmd*>(record)) {
    if (cache) cache->InvalidateFromWave(nullptr);
    LoadWave(m_waveId);
    return;
  }
  // The created question is remembered beyond this record: later refreshes include it as well,
  // whatever command they follow.
  if (auto* created = dynamic_cast<const CCallBackInfoNewQuestion*>(record);
      created && created->question)
    m_lastQuestionId = created->question->QuestionID;
  if (auto* made = dynamic_cast<const CCallBackInfoNewModality*>(record); made && made->response)
    m_lastResponseId = made->response->ModalityID;

  // A set, because the hint, the record and the last created items often name the same question
  // and each should be worked on once.
  std::set<std::int32_t> questions(hint.questions.begin(), hint.questions.end());
  if (const std::int32_t id = QuestionOfRecord(record)) questions.insert(id);
  if (m_lastQuestionId > 0) questions.insert(static_cast<std::int32_t>(m_lastQuestionId));
  if (const nuvra_wave::CModality* last =
          campaign->FindModality(static_cast<std::int32_t>(m_lastResponseId)))
    questions.insert(last->QuestionID);
  // A hint may carry 0 for no question. It must not reach the cache or the patcher as if it were
  // an item.
  questions.erase(0);
  // The cached differences go before anything is computed or painted again. Questions that
  // PatchRows finds later are invalidated there.
  if (cache)
    for (std::int32_t id : questions) cache->InvalidateItem(0, id);

  // A new order of the responses: the question's responses shown again.
  if (auto* ordering = dynamic_cast<const CCallBackInfoOrdering*>(record)) {
    RefreshResponseOrder(ordering->question, ordering->response);
    return;
  }
  // A new execution fades what it made or changed; a matching it only
  // ended, or an item moved back to appear in this volume, takes its
  // colours at once, as undo and redo do.
  const bool breaksOnly = dynamic_cast<const CCallBackInfoBreakModMatching*>(record) ||
                          dynamic_cast<const CCallBackInfoBreakQuesMatching*>(record) ||
                          dynamic_cast<const CCallBackInfoDeepBreakModMatching*>(record) ||
                          dynamic_cast<const CCallBackInfoDeepBreakQuesMatching*>(record) ||
                          dynamic_cast<const CCallBackInfoMetaChangeQuesAppVolIDCmd*>(record) ||
                          dynamic_cast<const CCallBackInfoMetaChangeModAppVolIDCmd*>(record);
  // Example: an executed property change flashes, an executed break does not, and the undo or redo
  // of either does not.
  const bool flash = phase == ERefreshPhase::Executed && !breaksOnly;
  // Both members are read by the paint methods further down, so they must be set before PatchRows.
  // After the removal of a duplicate, an unmatched row that was deleted takes its colours without
  // a fade.
  m_fadeDeletedRows = !dynamic_cast<const CCallBackInfoRemoveDuplicateModality*>(record);
  m_refreshUndoes = phase == ERefreshPhase::Undone;
  // An undone merge keeps its merged caption until the next load.
  const std::int32_t keepCaption = phase == ERefreshPhase::Undone ? hint.mergedResponse : 0;
  PatchRows(questions, held, flash, keepCaption);
}

// Shows the responses of a question again after their order changed, then puts the focus on the
// response that moved. The rows of the questions grid keep their pairs, so no patcher is involved.
void CRightReconciliationPage::RefreshResponseOrder(const nuvra_wave::CQuestion* question,
                                                    const nuvra_wave::CModality* response) {
  int row = m_questionGrid->GetFocusRow();
  if (question) {
    // A question matched in several volumes has several rows, and the first one is taken. With
    // rows 5 and 6 and the focus on 6, the focus moves to 5 and the responses of row 5 are shown.
    const int first = m_questionRows.GetFirstRowOfKey(question->QuestionID);
    if (first != kInvalidRow && first != row) {
      m_questionGrid->GoToCell(first, 4);
      row = first;
    }
  }
  // Column and row are read before ShowResponses fills the grid again, as they serve as the
  // fallback when the moved response has no row.
  const int column = std::max(m_responseGrid->GetFocusColumn(), 2);
  const int focus = m_responseGrid->GetFocusRow();
  // The cached differences of this question were dropped by the caller, so they are computed again
  // before the rows that depend on them are shown.
  RecomputeQuestionDiffs(question ? question->QuestionID : 0);
  ShowResponses(row);
  LayOutResponseColumns(true);
  // The row of the response comes first. If it is not listed, the former focus row is used,
  // provided the refilled grid still reaches that far; otherwise the focus is left alone.
  int target = response ? m_responseRows.GetRowOfKey(response->ModalityID) : kInvalidRow;
  if (target == kInvalidRow && focus >= CWaveGridCtrl::kFixedRows &&
      focus < m_responseGrid->GetRowCount())
    target = focus;
  if (target != kInvalidRow) m_responseGrid->GoToCell(target, response ? 4 : column);
}

// ---- Differences of the touched questions ----

void CRightReconciliationPage::RecomputeQuestionDiffs(std::int32_t questionID) {
  // Rebuilds the differences of one question in every volume of the wave. When the wave, its entry
  // or the question cannot be found it returns early, and the question is not marked as up to
  // date.
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  nuvra_wave::CQuestion* question = campaign ? campaign->FindQuestion(questionID) : nullptr;
  if (!wave || !entry || !question) return;
  // Forgetting is a pass of its own over every volume. The loop below skips volumes without a
  // usable matching, and a matching that has just ended would otherwise leave its old differences
  // behind.
  for (const auto& volume : wave->Volumes) ForgetQuestionDiffs(*question, *volume);
  for (const auto& volume : wave->Volumes) {
    const nuvra_wave::CQuestionMatching* matching =
        volume->FindQuestionMatchingAt(questionID, volume->VolumeID);
    std::int32_t sourceID = 0;
    ::CQuestion* source = nullptr;
    // A volume counts only when it has a matching, a questionnaire, a numeric source key and a
    // question under that number. Otherwise it contributes no differences and the next volume is
    // tried.
    if (!matching || !volume->SourceQuestionnaire || !ParseKey(matching->SourceID, sourceID) ||
        !volume->SourceQuestionnaire->FindQuestionById(sourceID, source) || !source)
      continue;
    MakeSourceEntryCodes(*source, volume->VolumeID);
    RecordQuestionDiffs(*volume, *question, *source);
    RecordResponseDiffs(*volume, *question, *source);
  }
  // Cleared last, once each volume has been gone through, so that the mark does not come off a
  // half-built result.
  entry->ClearQuestionDirty(questionID);
}

// ---- Patching ----

namespace {

// A grid's rows as the patcher sees them.
template <class CampaignMapper, class SourceMapper>
std::vector<SPatchRow> ReadRows(const CWaveGridCtrl& grid, CampaignMapper& campaign,
                                SourceMapper& source, int volumeColumn) {
  // Index 0 of the result is the first row below the fixed ones; GridRow converts back. A row
  // without a source gets an empty key and volume -1, so the patcher does not meet the mapper's
  // own marker for no source.
  std::vector<SPatchRow> rows;
  for (int row = CWaveGridCtrl::kFixedRows; row < grid.GetRowCount(); ++row) {
    const std::string key = source.GetKeyOfRow(row);
    rows.push_back({campaign.GetKeyOfRow(row), key == kInvalidSourceKey ? std::string() : key,
                    key == kInvalidSourceKey
                        ? -1
                        : static_cast<std::int32_t>(grid.GetItemData(row, volumeColumn))});
  }
  return rows;
}

// Positions in the patcher's vectors and steps start at 0 under the fixed rows, while the grid and
// the mappers count the fixed rows too. Mixing the two shifts a change onto the wrong row.
int GridRow(std::size_t index) { return static_cast<int>(index) + CWaveGridCtrl::kFixedRows; }

// The row a change leaves the focus on, as its own: the one pair it made,
// else the item of the one pair it ended (index into `after`), else -1
// and the focus goes back to what it showed.
// Only the rows of `items` (all items when null) can have changed.
int RowOfChange(const std::vector<SPatchRow>& before, const std::vector<SPatchRow>& after,
                const std::set<std::int32_t>* items = nullptr) {
  // Keeps the rows that have both a real item and a source. A key that is not above 0 belongs to a
  // row showing a source alone, which cannot be a pair.
  auto pairsOf = [items](const std::vector<SPatchRow>& rows) {
    std::set<SPatchRow> out;
    for (const SPatchRow& row : rows)
      if (row.campaignKey > 0 && !row.sourceKey.empty() &&
          (!items || items->count(static_cast<std::int32_t>(row.campaignKey))))
        out.insert(row);
    return out;
  };
  const std::set<SPatchRow> was = pairsOf(before), is = pairsOf(after);
  std::vector<SPatchRow> made, ended;
  // set_difference needs both ranges sorted in the same order, which the two sets guarantee.
  std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(made));
  std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(ended));
  // Example: if 12 goes from source "3" to "5", one pair was made and one ended, and the made one
  // wins. If 12 only loses "3", the first row of 12 is returned. If two pairs were made, no row
  // stands for the change and the result is -1.
  for (std::size_t i = 0; i < after.size(); ++i)
    if (made.size() == 1 ? after[i] == made.front()
                         : made.empty() && ended.size() == 1 &&
                               after[i].campaignKey == ended.front().campaignKey)
      return static_cast<int>(i);
  return -1;
}

}  // namespace

// The grid, its overview bar and its running flashes follow the patcher's
// steps; on the questions grid the mappers' pairs move with their rows.
void CRightReconciliationPage::ApplyRowSteps(bool questions, const std::vector<SRowStep>& steps) {
  // Plays the steps strictly in order: each row number is valid only once the steps before it have
  // been applied. Rewrite steps move nothing and are passed over here; their rows are mapped and
  // painted by the callers.
  CWaveGridCtrl& grid = questions ? *m_questionGrid : *m_responseGrid;
  COverviewBar& bar = questions ? *m_questionOverview : *m_responseOverview;
  for (const SRowStep& step : steps) {
    const int row = step.row + CWaveGridCtrl::kFixedRows;
    if (step.kind == SRowStep::Insert) {
      grid.InsertDataRow(row);
      bar.InsertIndicator(step.row, kIndicatorUnmatched);
      if (questions) {
        // The pairs below the new row move down with their rows. The new row has no pair yet;
        // PatchRows adds it afterwards.
        m_questionRows.ShiftRows(row, 1);
        m_sourceQuestionRows.ShiftRows(row, 1);
        m_flashes.ShiftQuestionRows(row, 1, grid.GetRowCount());
      } else {
        // Fades of the responses are dropped rather than moved. The mappers of that grid are not
        // touched here either, as RemapResponseRows brings them up to date after the last step.
        m_flashes.DropGrid(kResponsesGrid);
      }
    } else if (step.kind == SRowStep::Delete) {
      if (questions) {
        // The row's own pair has to go before the rows below move up, or it would end up sharing
        // the row number with the pair that moves into its place.
        UnmapQuestionRow(row);
        m_questionRows.ShiftRows(row + 1, -1);
        m_sourceQuestionRows.ShiftRows(row + 1, -1);
      }
      grid.DeleteDataRow(row);
      bar.RemoveIndicator(step.row);
      if (questions) {
        m_flashes.DropRow(kQuestionsGrid, row);
        // The deleted row is gone from the count by now, so 1 is added to give the count from
        // before. With 10 rows and one deleted, GetRowCount says 9 and the shift still covers the
        // tenth.
        m_flashes.ShiftQuestionRows(row + 1, -1, grid.GetRowCount() + 1);
      } else {
        m_flashes.DropGrid(kResponsesGrid);
      }
    }
  }
}

// Both keys are read from the mappers themselves, so this must run while the row still has its old
// number. A side without a mapping is skipped, which lets it be called on a freshly inserted row.
void CRightReconciliationPage::UnmapQuestionRow(int row) {
  const long key = m_questionRows.GetKeyOfRow(row);
  if (key != kInvalidKey) m_questionRows.RemoveMapping(key, row);
  const std::string source = m_sourceQuestionRows.GetKeyOfRow(row);
  if (source != kInvalidSourceKey) m_sourceQuestionRows.RemoveMapping(source, row);
}

// The responses grid's mappers and volume data follow the patched rows.
// Rows above the first inserted or deleted one keep their places: only
// those of them the patch rewrote are mapped again, with every row from
// that first one on.
void CRightReconciliationPage::RemapResponseRows(const std::vector<SPatchRow>& before,
                                                 const std::vector<SPatchRow>& rows,
                                                 const std::vector<SRowStep>& steps) {
  // Example: with 6 rows, a rewrite at 1 and an insert at 3, first is 3. Row 1 is mapped again by
  // itself, the old rows 3 to 5 are unmapped and the new rows 3 to 6 are mapped.
  std::size_t first = rows.size();
  for (const SRowStep& step : steps)
    if (step.kind != SRowStep::Rewrite) first = std::min(first, static_cast<std::size_t>(step.row));
  // Limited to both lengths, so the loops below cannot start past the end of either list. With no
  // insert or delete it becomes the shorter length.
  first = std::min({first, before.size(), rows.size()});
  std::set<std::size_t> changed;
  // Nothing above first has moved, so a rewritten position there names the same row in before and
  // in rows. Those from first on are covered by the full pass.
  for (const SRowStep& step : steps)
    if (step.kind == SRowStep::Rewrite && static_cast<std::size_t>(step.row) < first)
      changed.insert(static_cast<std::size_t>(step.row));
  // Unmapping goes by the old pairs and mapping by the new ones. The two vectors must therefore be
  // separate copies, taken before and after the patch.
  auto unmap = [&](std::size_t i) {
    m_responseRows.RemoveRow(GridRow(i));
    if (!before[i].sourceKey.empty())
      m_sourceResponseRows.RemoveMapping(before[i].sourceKey, GridRow(i));
  };
  auto map = [&](std::size_t i) {
    const SPatchRow& now = rows[i];
    m_responseRows.AddMapping(now.campaignKey, GridRow(i));
    if (!now.sourceKey.empty()) m_sourceResponseRows.AddMapping(now.sourceKey, GridRow(i));
    m_responseGrid->SetItemData(GridRow(i), 6, now.sourceKey.empty() ? -1 : now.volume);
  };
  // Everything is unmapped before anything is mapped. Done row by row, removing an old pair could
  // strike a mapping that had just been made for the same key or row.
  for (std::size_t i : changed) unmap(i);
  for (std::size_t i = first; i < before.size(); ++i) unmap(i);
  for (std::size_t i : changed) map(i);
  for (std::size_t i = first; i < rows.size(); ++i) map(i);
}

// Brings the questions grid in line with the model for the given questions: it widens the set to
// those sharing a source, recomputes differences, has the patcher work out row steps, applies and
// paints them, and finally settles the focus and the responses. Sources found on the way are added
// to the caller's set.
void CRightReconciliationPage::PatchRows(const std::set<std::int32_t>& questionIDs,
                                         SourceSet& sources, bool flash, std::int32_t keepCaption) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  // Without a wave or a volume there is nothing to patch against, and the code below takes the
  // last volume without asking again.
  if (!wave || wave->Volumes.empty()) {
    ReloadAndReselect(m_currentQuestion ? m_currentQuestion->QuestionID : 0);
    return;
  }
  const auto& flags = m_core.Settings().viewOptions.flags;
  const bool listDiffs = flags[2] != 0, listSame = flags[3] != 0, listCampaignOnly = flags[4] != 0,
             listSourceOnly = flags[5] != 0;
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  auto* cache = dynamic_cast<CWaveDiffsCache*>(m_core.GetDiffsCache());

  std::vector<SPatchRow> rows = ReadRows(*m_questionGrid, m_questionRows, m_sourceQuestionRows, 9);
  // The sources the touched questions show or hold, and every question that
  // shows or holds one of them: a source passing from one question to
  // another changes the rows of both, named by the command or not.
  std::set<std::int32_t> touched = questionIDs;
  std::map<std::int32_t, std::multimap<std::string, std::int32_t>> holders;
  // The holders of a volume are collected once and kept for the whole patch. The returned
  // reference stays valid as further volumes are added, because a std::map does not move its
  // elements. A volume that is not found gives an empty list.
  auto holdersAt = [&](std::int32_t volumeID) -> const std::multimap<std::string, std::int32_t>& {
    auto found = holders.find(volumeID);
    if (found == holders.end()) {
      found = holders.emplace(volumeID, std::multimap<std::string, std::int32_t>()).first;
      if (nuvra_wave::CVolume* v = campaign->FindVolume(volumeID))
        v->GetQuestionIDsBySourceID(volumeID, found->second);
    }
    return found->second;
  };
  // Spreads in rounds until no new question turns up. Example: 7 gives source "3" to 9 and only 7
  // is named. Round one finds "3" on the row of 7, and 9 as its holder in the model; round two
  // looks at the sources of 9. It ends because a question enters touched only once.
  for (std::set<std::int32_t> added = touched; !added.empty();) {
    for (const SPatchRow& row : rows)
      if (row.campaignKey > 0 && added.count(static_cast<std::int32_t>(row.campaignKey)) &&
          !row.sourceKey.empty())
        sources.emplace(row.sourceKey, row.volume);
    for (std::int32_t id : added)
      for (const auto& volume : wave->Volumes)
        if (const auto* m = volume->FindQuestionMatchingAt(id, volume->VolumeID))
          sources.emplace(m->SourceID, volume->VolumeID);
    // New questions come from both the rows still on screen (the state before) and the matchings
    // in the model (the state after). Either alone would miss one end of a source that changed
    // hands.
    std::set<std::int32_t> more;
    for (const SPatchRow& row : rows)
      if (row.campaignKey > 0 && !touched.count(static_cast<std::int32_t>(row.campaignKey)) &&
          sources.count({row.sourceKey, row.volume}))
        more.insert(static_cast<std::int32_t>(row.campaignKey));
    for (const auto& [source, volumeID] : sources) {
      const auto& byID = holdersAt(volumeID);
      for (auto [it, last] = byID.equal_range(source); it != last; ++it)
        if (!touched.count(it->second)) more.insert(it->second);
    }
    for (std::int32_t id : more) {
      touched.insert(id);
      if (cache) cache->InvalidateItem(0, id);
    }
    added = std::move(more);
  }
  // Must come before the listing below, which asks the differences whether a pair counts as
  // changed or unchanged, and before painting, which uses them for the look.
  for (std::int32_t id : touched) RecomputeQuestionDiffs(id);

  // What the focus showed, to find it again.
  const int focusRow = m_questionGrid->GetFocusRow();
  const int focusColumn = std::max(m_questionGrid->GetFocusColumn(), 3);
  // A copy is taken because the patcher changes rows in place. It stays empty when the focus is on
  // a fixed row or outside the grid.
  SPatchRow focused;
  if (focusRow >= CWaveGridCtrl::kFixedRows && focusRow < m_questionGrid->GetRowCount())
    focused = rows[static_cast<std::size_t>(focusRow - CWaveGridCtrl::kFixedRows)];

  // The touched questions' pairs before the patch, to find the change's own row.
  std::vector<SPatchRow> shownBefore;
  for (const SPatchRow& row : rows)
    if (row.campaignKey > 0 && touched.count(static_cast<std::int32_t>(row.campaignKey)))
      shownBefore.push_back(row);
  // The patcher works on rows itself: after SyncItems and KeepListed the vector describes the grid
  // as it should become, and the grid catches up through ApplyRowSteps.
  CRowPatcher patcher(rows, m_nextQuestionPlaceholder);
  std::map<long, CRowPatcher::PairSet> items;
  std::set<long> listed;
  // The listing rules of a load, for the touched questions only.
  const std::int32_t lastVolume = wave->Volumes.back()->VolumeID;
  for (std::int32_t id : touched) {
    const nuvra_wave::CQuestion* question = campaign->FindQuestion(id);
    // Not listed are a question the campaign no longer finds, question 1, one that appears after
    // the last volume of the wave, and one whose deletion wave comes before this wave.
    if (question && id != 1 &&
        !campaign->IsVolumeBefore(lastVolume, question->AppearanceVolumeID) &&
        !campaign->IsWaveBefore(question->DeletionWaveID, m_waveId))
      listed.insert(id);
  }
  std::vector<SPatchRow> wanted;
  for (std::int32_t id : touched) {
    // The entry is made before the test for listing, so a question that is not listed still
    // reaches SyncItems, with no pairs. Leaving it out would keep its ended pairs out of the
    // patcher's view.
    CRowPatcher::PairSet& pairs = items[id];
    if (!listed.count(id)) continue;
    for (const auto& volume : wave->Volumes)
      if (const auto* m = volume->FindQuestionMatchingAt(id, volume->VolumeID)) {
        // The pair goes into items whether or not the display options show it, since it exists in
        // the model. Only wanted follows the options: an unchanged pair with listSame off is in
        // items but not in wanted.
        pairs.emplace(m->SourceID, volume->VolumeID);
        const bool differs = entry && entry->questionDiffs.count({id, volume->VolumeID}) > 0;
        if (differs ? listDiffs : listSame) wanted.push_back({id, m->SourceID, volume->VolumeID});
      }
    // A question gets a row without a source only if no volume of the wave matches it. Matched in
    // one of two volumes, it has the one matched row and no empty one.
    if (pairs.empty() && listCampaignOnly) wanted.push_back({id, {}, -1});
  }
  // A source gets a row of its own once no question holds it in that volume. The set kept since
  // before the command is what brings back sources whose pair was hidden.
  for (const auto& [source, volumeID] : sources)
    if (listSourceOnly && holdersAt(volumeID).count(source) == 0)
      wanted.push_back({0, source, volumeID});
  // Matchings ended and made, the split source beside its partner...
  std::vector<SRowStep> steps = patcher.SyncItems(items);
  // ...then only the rows the display options list, new ones at a load's place.
  std::map<long, long> rank;
  std::map<std::int32_t, long> volumeIndex;
  std::map<std::pair<std::string, std::int32_t>, long> sourcePlace;
  // Gives a row the place a load would give it. Example: the third listed question with a source
  // from the second volume is at {0, 2, 1}; the fifth question of that volume's questionnaire,
  // unmatched, is at {1, 1, 4}. Unknown items get LONG_MAX as their place.
  auto placeOf = [&](const SPatchRow& row) -> CRowPatcher::Place {
    // The order of the listed questions is built on the first call, so a patch that has no row to
    // place does not pay for it.
    if (rank.empty()) {
      std::multimap<std::int32_t, std::int32_t> order;
      CollectListedQuestions(*wave->Volumes.back(), order);
      // Numbers the questions by their order in the listing: the size before insertion is the
      // rank, so the first gets 0 and the second 1.
      for (const auto& [position, id] : order) rank.emplace(id, static_cast<long>(rank.size()));
      for (const auto& volume : wave->Volumes)
        volumeIndex.emplace(volume->VolumeID, static_cast<long>(volumeIndex.size()));
    }
    const auto v = volumeIndex.find(row.volume);
    const long atVolume = v == volumeIndex.end() ? LONG_MAX : v->second;
    if (row.campaignKey > 0) {
      const auto r = rank.find(row.campaignKey);
      return {0, r == rank.end() ? LONG_MAX : r->second, atVolume};
    }
    const auto key = std::make_pair(row.sourceKey, row.volume);
    auto found = sourcePlace.find(key);
    // The questionnaire is searched from the start for each source, so the result is kept,
    // including LONG_MAX for a source that is not in it.
    if (found == sourcePlace.end()) {
      long position = LONG_MAX;
      nuvra_wave::CVolume* volume = campaign->FindVolume(row.volume);
      if (CQuestionnaire* questionnaire = volume ? volume->SourceQuestionnaire.get() : nullptr)
        for (int i = 0; i < questionnaire->GetNbreQuestion(); ++i)
          if (const ::CQuestion* q = questionnaire->GetAdrQuestion(i);
              q && std::to_string(q->GetCodeQuestion()) == row.sourceKey) {
            position = i;
            break;
          }
      found = sourcePlace.emplace(key, position).first;
    }
    return {1, atVolume, found->second};
  };
  // Limits KeepListed to the rows of this change. The wanted list covers only these questions and
  // sources, so other rows must not be judged by it.
  auto isTouched = [&](const SPatchRow& row) {
    return row.campaignKey > 0 ? touched.count(static_cast<std::int32_t>(row.campaignKey)) > 0
                               : sources.count({row.sourceKey, row.volume}) > 0;
  };
  const std::vector<SRowStep> listing = patcher.KeepListed(isTouched, wanted, placeOf);
  // The listing steps count rows as SyncItems left them, so they have to follow its steps and
  // cannot be applied first or on their own.
  steps.insert(steps.end(), listing.begin(), listing.end());

  m_questionGrid->BeginBatch();
  ApplyRowSteps(true, steps);
  // Collects the rows in a set, since a row can be both changed by a step and part of a touched
  // question, and painting it twice would make it compare its colours with its own new look.
  std::set<int> repaint;
  for (int r : RowsToRepaint(steps)) repaint.insert(GridRow(r));
  // The rows made or rewritten take their new pairs; the others moved with theirs.
  for (int row : repaint) {
    // The grid and rows now agree line by line, so the pair for a grid row is found by taking off
    // the fixed rows.
    const SPatchRow& now = rows[static_cast<std::size_t>(row - GridRow(0))];
    UnmapQuestionRow(row);
    m_questionRows.AddMapping(now.campaignKey, row);
    if (!now.sourceKey.empty()) m_sourceQuestionRows.AddMapping(now.sourceKey, row);
    m_questionGrid->SetItemData(row, 9, now.sourceKey.empty() ? -1 : now.volume);
  }
  // Rows of touched questions are painted even when their pair stayed the same, because a changed
  // text or difference leaves no row step behind.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].campaignKey > 0 && touched.count(static_cast<std::int32_t>(rows[i].campaignKey)))
      repaint.insert(GridRow(i));
  for (int row : repaint) PaintQuestionRowFromModel(row, flash);
  m_questionGrid->EndBatch();

  // The focus goes to the change's own row, else back to what it showed,
  // else to its question, else stays in place.
  const int changed = RowOfChange(shownBefore, rows, &touched);
  // The search runs from the most exact answer to the loosest, and each step acts only while row
  // is still invalid. An earlier hit is never overruled.
  int row = changed >= 0 ? GridRow(static_cast<std::size_t>(changed)) : kInvalidRow;
  for (std::size_t i = 0;
       i < rows.size() && focusRow >= CWaveGridCtrl::kFixedRows && row == kInvalidRow; ++i)
    if (rows[i].campaignKey == focused.campaignKey && rows[i].sourceKey == focused.sourceKey &&
        rows[i].volume == focused.volume)
      row = GridRow(i);
  if (row == kInvalidRow && focused.campaignKey > 0)
    row = m_questionRows.GetFirstRowOfKey(focused.campaignKey);
  for (std::size_t i = 0; i < rows.size() && row == kInvalidRow && !focused.sourceKey.empty(); ++i)
    if (rows[i].sourceKey == focused.sourceKey && rows[i].volume == focused.volume)
      row = GridRow(i);
  // The last resort keeps the position, pulled back to the last row if the grid became shorter: a
  // focus on row 8 in a grid that now ends at row 7 goes to 7.
  if (row == kInvalidRow && focusRow >= CWaveGridCtrl::kFixedRows)
    row = std::min(focusRow, m_questionGrid->GetRowCount() - 1);
  // The same row number is not enough, since another pair may have moved into it. The responses
  // can be patched only if the row also holds exactly what it held before.
  const bool sameRow = row == focusRow && row != kInvalidRow && GridRow(0) <= row &&
                       rows[static_cast<std::size_t>(row - GridRow(0))] == focused;
  if (row != kInvalidRow && row >= CWaveGridCtrl::kFixedRows) {
    if (sameRow) {
      // Taken again from the row although the pair is unchanged, so that the pointers kept by the
      // page follow the model as it is after the command.
      m_currentQuestion = QuestionOfRow(row);
      m_currentVolume = VolumeOfRow(row);
      m_currentSourceQuestion = m_currentVolume ? SourceQuestionOfRow(row) : nullptr;
      if (m_currentQuestion && touched.count(m_currentQuestion->QuestionID))
        PatchResponseRows(flash, keepCaption);
    } else {
      // The -1 works as a signal. If moving the focus does not lead to a new shown row, for
      // instance because the focus was already there, it is still -1 afterwards and the responses
      // are shown by the direct call.
      m_shownQuestionRow = -1;
      m_questionGrid->GoToCell(row, focusColumn);
      if (m_shownQuestionRow == -1) OnQuestionFocusChanged(row);
    }
  }
  UpdateBarHeights();
  m_questionGrid->ForceRefresh();
  m_responseGrid->ForceRefresh();
  m_questionOverview->Refresh();
  m_responseOverview->Refresh();
}

// The same patch for the responses of the question in focus, which relies on m_currentQuestion and
// m_currentSourceQuestion having been set by PatchRows. It differs in judging the whole grid
// instead of a touched part.
void CRightReconciliationPage::PatchResponseRows(bool flash, std::int32_t keepCaption) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  const int questionRow = m_questionGrid->GetFocusRow();
  nuvra_wave::CVolume* volume = VolumeOfRow(questionRow);
  // Two matched sides are needed to pair responses. If either is missing, the grid is filled again
  // for the row instead.
  if (!wave || !m_currentQuestion || !m_currentSourceQuestion || !volume) {
    ShowResponses(questionRow);
    return;
  }
  const int focusRow = m_responseGrid->GetFocusRow();
  const int focusColumn = std::max(m_responseGrid->GetFocusColumn(), 2);
  // The focused pair is noted before any row moves, since the row number alone would point at
  // another response afterwards.
  const long focusedKey =
      focusRow >= CWaveGridCtrl::kFixedRows ? m_responseRows.GetKeyOfRow(focusRow) : 0;
  const std::string focusedSource = focusRow >= CWaveGridCtrl::kFixedRows
                                        ? m_sourceResponseRows.GetKeyOfRow(focusRow)
                                        : kInvalidSourceKey;

  std::vector<SPatchRow> rows = ReadRows(*m_responseGrid, m_responseRows, m_sourceResponseRows, 6);
  // Source-only rows carry the volume too, as the patcher pairs them.
  for (SPatchRow& row : rows)
    if (!row.sourceKey.empty()) row.volume = volume->VolumeID;
  // RemapResponseRows and RowOfChange both need the rows as they were, and the patcher overwrites
  // its own vector.
  const std::vector<SPatchRow> before = rows;
  CRowPatcher patcher(rows, m_nextResponsePlaceholder);
  const auto& flags = m_core.Settings().viewOptions.flags;
  const bool listDiffs = flags[11] != 0, listSame = flags[12] != 0,
             listCampaignOnly = flags[13] != 0, listSourceOnly = flags[14] != 0,
             listNew = flags[15] != 0;
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  std::multimap<std::int32_t, std::int32_t> listing;
  CollectListedResponses(*m_currentQuestion, *wave->Volumes.back(), listing);
  std::map<long, long> rank;
  std::map<long, CRowPatcher::PairSet> items;
  std::vector<SPatchRow> wanted;
  for (const auto& [order, id] : listing) {
    rank.emplace(id, static_cast<long>(rank.size()));
    CRowPatcher::PairSet& pairs = items[id];
    const nuvra_wave::CModality* response = campaign->FindModality(id);
    // With listNew on, a response new in this wave is shown even when the other options would hide
    // it. Example: new, matched and unchanged with listSame off still gets its row.
    const bool regardless = listNew && response && IsNewInWave(response->AppearanceVolumeID);
    if (const auto* m = volume->FindModalityMatchingAt(id, volume->VolumeID)) {
      pairs.emplace(m->ModalitySourceID, volume->VolumeID);
      const bool differs = entry && entry->modalityDiffs.count(id) > 0;
      if ((differs ? listDiffs : listSame) || regardless)
        wanted.push_back({id, m->ModalitySourceID, volume->VolumeID});
    } else if (listCampaignOnly || regardless) {
      wanted.push_back({id, {}, -1});
    }
  }
  std::map<std::string, long> sourcePlace;
  if (listSourceOnly) {
    // Sources already matched to a response of this question are left out of wanted, so a source
    // is not listed beside the pair it belongs to.
    std::map<std::string, std::int32_t> matched;
    volume->GetModalityIDsBySourceID(volume->VolumeID, m_currentQuestion->QuestionID, matched,
                                     true);
    for (int i = 0; i < m_currentSourceQuestion->GetNbreModalite(); ++i) {
      const std::string key = std::to_string(m_currentSourceQuestion->GetModalite(i).GetCode());
      // The position is stored for each source response, matched or not, so that a row returning
      // as source-only can be put back in questionnaire order.
      sourcePlace.emplace(key, i);
      if (!matched.count(key)) wanted.push_back({0, key, volume->VolumeID});
    }
  }
  // Items shown that are listed no more (a new response undone).
  for (const SPatchRow& row : rows)
    if (row.campaignKey > 0 && !rank.count(row.campaignKey)) items[row.campaignKey];
  std::vector<SRowStep> steps = patcher.SyncItems(items);
  // Responses use {0, rank, 0} and source-only rows {1, position, 0}. The last value is constant,
  // because one question row shows a single volume.
  auto placeOf = [&](const SPatchRow& row) -> CRowPatcher::Place {
    if (row.campaignKey > 0) {
      const auto r = rank.find(row.campaignKey);
      return {0, r == rank.end() ? LONG_MAX : r->second, 0};
    }
    const auto p = sourcePlace.find(row.sourceKey);
    return {1, p == sourcePlace.end() ? LONG_MAX : p->second, 0};
  };
  // Each row of this grid is judged, since wanted was built from the full listing of the question.
  const std::vector<SRowStep> listed =
      patcher.KeepListed([](const SPatchRow&) { return true; }, wanted, placeOf);
  steps.insert(steps.end(), listed.begin(), listed.end());
  m_responseGrid->BeginBatch();
  // The order matters: first the grid gets its rows, then the mappers and volume data are matched
  // to them, and only then can painting ask which response stands on a row.
  ApplyRowSteps(false, steps);
  RemapResponseRows(before, rows, steps);
  // Every row of the question: entry codes and property 27 depend on the others.
  for (int row = CWaveGridCtrl::kFixedRows; row < m_responseGrid->GetRowCount(); ++row)
    PaintResponseRowFromModel(row, flash, keepCaption);
  m_responseGrid->EndBatch();

  // No item filter is passed, as the rows of this grid all belong to the one question.
  const int changed = RowOfChange(before, rows);
  int target = changed >= 0 ? GridRow(static_cast<std::size_t>(changed)) : kInvalidRow;
  // The mapper reports a missing source with kInvalidSourceKey while the patch rows use an empty
  // string, so the empty one is translated before the comparison.
  for (std::size_t i = 0; i < rows.size() && target == kInvalidRow; ++i)
    if (rows[i].campaignKey == focusedKey &&
        (rows[i].sourceKey.empty() ? kInvalidSourceKey : rows[i].sourceKey) == focusedSource)
      target = GridRow(i);
  // If the exact pair is gone, the response is looked for by itself, then its source, and finally
  // the old position within the new length. A response that lost its match keeps the focus this
  // way.
  if (target == kInvalidRow && focusedKey > 0) target = m_responseRows.GetRowOfKey(focusedKey);
  for (std::size_t i = 0;
       i < rows.size() && target == kInvalidRow && focusedSource != kInvalidSourceKey; ++i)
    if (rows[i].sourceKey == focusedSource) target = GridRow(i);
  if (target == kInvalidRow && focusRow >= CWaveGridCtrl::kFixedRows)
    target = std::min(focusRow, m_responseGrid->GetRowCount() - 1);
  if (target >= CWaveGridCtrl::kFixedRows) {
    // Forgotten first, because the same row number may now show a different response.
    m_currentResponseRow = -1;
    m_responseGrid->SetFocusCell(target, focusColumn);
    m_responseGrid->SelectCell(target, focusColumn);
  }
}

// ---- One row painted as a load paints it ----

void CRightReconciliationPage::FadeRow(bool questions, int row, Colour from, bool flash) {
  // Called after the row has been painted: the final colour is read from the row itself and the
  // old one is passed in. Reading it earlier would give the old colour twice and no fade.
  CWaveGridCtrl& grid = questions ? *m_questionGrid : *m_responseGrid;
  // The text cells carry the row's background; the image cells keep the grid's.
  const Colour target = grid.GetItemBkColour(row, questions ? 3 : 2);
  if (!flash || from == target) return;
  // If the fade is not started, the row simply keeps the final colour it was painted with.
  if (!m_flashes.Start(questions ? kQuestionsGrid : kResponsesGrid, row, from, target,
                       grid.DefaultBackground()))
    return;
  // The row goes back to its old colour, and the timer carries it to the new one. A timer already
  // running for other rows serves this one too.
  SetRowBackground(grid, row, from);
  if (!m_flashTimer.IsRunning()) m_flashTimer.Start(kFlashTickMilliseconds);
}

void CRightReconciliationPage::PaintQuestionRowFromModel(int row, bool flash) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  if (!campaign) return;
  // The old colour must be read before the paint calls below overwrite it. RemovedByChange and
  // FadeRow both depend on it.
  const Colour before = m_questionGrid->GetItemBkColour(row, 3);
  const long key = m_questionRows.GetKeyOfRow(row);
  nuvra_wave::CQuestion* question =
      key > 0 ? campaign->FindQuestion(static_cast<std::int32_t>(key)) : nullptr;
  nuvra_wave::CVolume* volume = VolumeOfRow(row);
  ::CQuestion* source = SourceQuestionOfRow(row);
  // A source counts only together with its volume, whose ID is needed for the differences and the
  // row data below.
  if (source && !volume) source = nullptr;
  SRowLook look;
  int campaignKind = kKindNoQuestion, sourceKind = kKindNoQuestion;
  // Two sides make a matched row, a question alone a campaign row, and anything else a source row.
  // The difference is looked up for this volume, so one question can look changed on one row and
  // unchanged on another.
  if (question && source) {
    const bool differs =
        entry && entry->questionDiffs.count({question->QuestionID, volume->VolumeID}) > 0;
    look = QuestionRowLook(
        {ERowKind::Matched, IsNewInWave(question->AppearanceVolumeID), false, false, differs});
    campaignKind = GetQuestionImage(*question);
    sourceKind = GetSourceQuestionImage(*source);
  } else if (question) {
    const bool deleted = IsDeletedInWave(question->DeletionWaveID);
    look = QuestionRowLook(
        {ERowKind::CampaignOnly, IsNewInWave(question->AppearanceVolumeID), deleted});
    campaignKind = GetQuestionImage(*question);
    sourceKind = deleted ? kKindDeletedSide : kKindNoQuestion;
    // The image in column 1 is still the one from before, as painting comes later. It shows
    // whether the row already looked deleted before this change.
    if (RemovedByChange(deleted, m_questionGrid->GetItemImage(row, 1), before, m_refreshUndoes))
      look.background = kRemovedBackground;
  } else {
    look = QuestionRowLook({ERowKind::SourceOnly});
    if (source) sourceKind = GetSourceQuestionImage(*source);
  }
  PaintCampaignQuestion(row, look.campaignImage, campaignKind, look.campaignText, look.background,
                        look.bold, question);
  PaintSourceQuestion(row, look.sourceImage, sourceKind, look.sourceText, look.background,
                      look.bold, source, source ? volume : nullptr);
  // The volume is written back with -1 for a row without a source, the same convention ReadRows
  // uses when the next patch reads the column.
  m_questionGrid->SetItemData(row, 9, source && volume ? volume->VolumeID : -1);
  m_questionOverview->SetIndicatorKind(row - CWaveGridCtrl::kFixedRows,
                                       static_cast<std::uint32_t>(look.indicator));
  // A pair joined or changed fades, as does an item deleted by the change;
  // a row left without one of its sides takes its colours at once.
  const bool fades =
      question && (source || (m_fadeDeletedRows && IsDeletedInWave(question->DeletionWaveID)));
  FadeRow(true, row, before, flash && fades);
}

void CRightReconciliationPage::PaintResponseRowFromModel(int row, bool flash,
                                                         std::int32_t keepCaption) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  if (!wave) return;
  // Colour and caption are both taken before painting. The caption is needed at the end if this is
  // the response of an undone merge.
  const Colour before = m_responseGrid->GetItemBkColour(row, 2);
  const std::string caption = m_responseGrid->GetItemText(row, 4);
  nuvra_wave::CModality* response = ResponseOfRow(row);
  // Response rows do not decide their volume themselves: it comes from the question row in focus,
  // so that focus must be settled before responses are painted.
  nuvra_wave::CVolume* volume = VolumeOfRow(m_questionGrid->GetFocusRow());
  const CModalite* source = SourceResponseOfRow(row);
  SRowLook look;
  const nuvra_wave::CModality* master = nullptr;
  if (response) {
    // Each volume of the wave is asked and a later answer replaces an earlier one. If the second
    // and the third volume both name a master, that of the third is shown, unless the campaign
    // does not find it.
    for (const auto& v : wave->Volumes) {
      const std::int32_t masterID = campaign->GetMergeMaster(response->ModalityID, v->VolumeID);
      if (masterID > 0) master = campaign->FindModality(masterID);
    }
    const bool isNew = IsNewInWave(response->AppearanceVolumeID);
    const bool deleted = IsDeletedInWave(response->DeletionWaveID);
    // Without a source there is nothing to compare, so an entry left in the differences does not
    // mark the row as changed.
    const bool differs = source && entry && entry->modalityDiffs.count(response->ModalityID) > 0;
    look = ResponseRowLook({source ? ERowKind::Matched : ERowKind::CampaignOnly, isNew, deleted,
                            master != nullptr, differs});
    if (!source) look.bold = false;
    // A merged response counts as gone just like a deleted one, so both kinds of row turn grey
    // after the change that caused it.
    if (RemovedByChange(deleted || master, m_responseGrid->GetItemImage(row, 1), before,
                        m_refreshUndoes))
      look.background = kRemovedBackground;
  } else {
    look = ResponseRowLook({ERowKind::SourceOnly});
    look.bold = false;
  }
  PaintCampaignResponse(row, look.campaignImage, look.campaignText, look.background, look.bold,
                        response, master);
  PaintSourceResponse(row, look.sourceImage, look.sourceText, look.background, look.bold, source,
                      source ? volume : nullptr);
  m_responseGrid->SetItemData(row, 6, source && volume ? volume->VolumeID : -1);
  m_responseOverview->SetIndicatorKind(row - CWaveGridCtrl::kFixedRows,
                                       static_cast<std::uint32_t>(look.indicator));
  // Painting has already written the caption the model gives now, so the saved one is put back
  // over it. For other responses the new caption stands.
  if (response && response->ModalityID == keepCaption) m_responseGrid->SetItemText(row, 4, caption);
  // A matched response may fade after any flashing change. One without a source fades only if it
  // was merged or deleted and m_fadeDeletedRows allows it, and a row showing a source alone does
  // not fade.
  const bool fades =
      response &&
      (source || (m_fadeDeletedRows && (master || IsDeletedInWave(response->DeletionWaveID))));
  FadeRow(false, row, before, flash && fades);
}

}  // namespace tide
