// Loading a wave into the questions grid and a row's responses into the
// responses grid, with the differences taken from the application's cache
// and computed again only where it says so.
#include <wx/utils.h>

#include <algorithm>
#include <set>

#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/OverviewBar.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/views/EntryCodes.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace {

using platform::strings::LoadString;

// On text that does not parse, id keeps the value the caller gave it and the result is false.
bool ParseID(const std::string& text, std::int32_t& id) {
  long value = 0;
  if (!ParseLong(text, value)) return false;
  id = static_cast<std::int32_t>(value);
  return true;
}

// Kind icons follow the ten status images.
constexpr int kKindImageBase = 10;
// Both kinds are added to kKindImageBase by the painters, so a side with no question gets image 36
// and a deleted one image 35.
constexpr int kKindNoQuestion = 26;
constexpr int kKindDeletedSide = 25;

}  // namespace

// Returns null when the application's cache is of another type, so callers have to test the entry.
// In that case created is left as the caller set it.
CampaignDiffsWaveEntry* CRightReconciliationPage::GetWaveDiffs(bool* created) {
  auto* cache = dynamic_cast<CWaveDiffsCache*>(m_core.GetDiffsCache());
  if (!cache) return nullptr;
  // The lookup with false has to come before the one with true: asked afterwards, it would find
  // the entry just made and report it as old.
  if (created) *created = cache->GetWaveEntry(m_waveId, false) == nullptr;
  return cache->GetWaveEntry(m_waveId, true);
}

// The context holds bare pointers to the campaign and to the active option sets in the settings.
// It is built afresh for each comparison and is not meant to be kept across a change of settings.
SDiffsContext CRightReconciliationPage::MakeDiffsContext() const {
  SDiffsContext context;
  context.campaign = m_core.GetCampaign();
  context.questionOptions = &m_core.Settings().GetActiveQuestionDiffsOptions();
  context.modalityOptions = &m_core.Settings().GetActiveModalityDiffsOptions();
  context.compareCaptionsInDefaultLangOnly = m_core.Settings().compareCaptionsInDefaultLangOnly;
  // Both sides compared in the campaign's current language.
  context.campaignCompareLanguage = context.campaign ? context.campaign->CurrentLanguageID : 0;
  context.sourceCompareLanguage = context.campaignCompareLanguage;
  return context;
}

// New means that the appearance volume is one of the volumes of the loaded wave, whichever of them
// it is. With no campaign or an unknown wave nothing counts as new.
bool CRightReconciliationPage::IsNewInWave(std::int32_t appearanceVolumeID) const {
  const nuvra_wave::CWave* wave =
      m_core.GetCampaign() ? m_core.GetCampaign()->FindWave(m_waveId) : nullptr;
  if (!wave) return false;
  for (const auto& volume : wave->Volumes)
    if (volume->VolumeID == appearanceVolumeID) return true;
  return false;
}

// A deletion in the loaded wave counts as well as one in an earlier wave. The two listing methods
// below drop whatever was deleted in an earlier wave, so for a listed row this is true only when
// the deletion wave is the loaded one.
bool CRightReconciliationPage::IsDeletedInWave(std::int32_t deletionWaveID) const {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  return campaign &&
         (deletionWaveID == m_waveId || campaign->IsWaveBefore(deletionWaveID, m_waveId));
}

// Fills out with QuestionID by Order, so that walking it gives display order. It is a multimap
// because two questions may share an Order, and both must then be listed. Without a campaign the
// result is empty, not left over from an earlier call.
void CRightReconciliationPage::CollectListedQuestions(
    const nuvra_wave::CVolume& volume, std::multimap<std::int32_t, std::int32_t>& out) const {
  out.clear();
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!campaign) return;
  for (const auto& question : campaign->Questions) {
    if (question->QuestionID == 1) continue;
    // A question that first appears after the given volume is left out. LoadWave passes the last
    // volume of the wave, which keeps questions that appear in any volume up to that one.
    if (campaign->IsVolumeBefore(volume.VolumeID, question->AppearanceVolumeID)) continue;
    // Only deletions before the loaded wave hide a question. One deleted in this very wave stays
    // listed, and its row is painted as deleted.
    if (campaign->IsWaveBefore(question->DeletionWaveID, m_waveId)) continue;
    out.emplace(question->Order, question->QuestionID);
  }
}

// Applies the rules of CollectListedQuestions to the responses of one question, ordered by
// ModalityOrder, with equal orders both kept.
void CRightReconciliationPage::CollectListedResponses(
    const nuvra_wave::CQuestion& question, const nuvra_wave::CVolume& volume,
    std::multimap<std::int32_t, std::int32_t>& out) const {
  out.clear();
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!campaign) return;
  for (const nuvra_wave::CModality* response : question.Modalities) {
    if (response->QuestionID == 1) continue;
    if (campaign->IsVolumeBefore(volume.VolumeID, response->AppearanceVolumeID)) continue;
    if (campaign->IsWaveBefore(response->DeletionWaveID, m_waveId)) continue;
    out.emplace(response->ModalityOrder, response->ModalityID);
  }
}

// ---- Differences ----

bool CRightReconciliationPage::RecordQuestionDiffs(const nuvra_wave::CVolume& volume,
                                                   const nuvra_wave::CQuestion& question,
                                                   const ::CQuestion& source) {
  // Without a cache entry nothing is compared and the pair counts as not differing.
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  return entry &&
         tide::CollectQuestionDiffs(MakeDiffsContext(), question, source, volume.VolumeID, *entry);
}

// Compares the matched responses of one question in one volume. Details go under each response in
// modalityDiffs, while the question's own key gets one marker 27 for each differing response and
// one 26 when the response counts disagree. Returns true if this call found either.
bool CRightReconciliationPage::RecordResponseDiffs(const nuvra_wave::CVolume& volume,
                                                   const nuvra_wave::CQuestion& question,
                                                   const ::CQuestion& source) {
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!entry || !campaign) return false;
  const SDiffsContext context = MakeDiffsContext();
  const QuestionDiffKey key{question.QuestionID, volume.VolumeID};
  bool any = false;
  // The question's own responses looked up one by one: the volume's whole
  // list of response matchings is not walked for every question.
  std::vector<std::int32_t> ids;
  for (const nuvra_wave::CModality* response : question.Modalities)
    ids.push_back(response->ModalityID);
  // Ascending order matters to the emplace below, which does not replace an existing key. If
  // responses 12 and 7 both match source "3", 7 comes first and stays, and 12 is not compared.
  std::sort(ids.begin(), ids.end());
  std::map<std::string, std::int32_t> matched;  // the lower ModalityID keeps a shared source
  for (std::int32_t id : ids)
    if (const nuvra_wave::CModalityMatching* m = volume.FindModalityMatchingAt(id, volume.VolumeID))
      matched.emplace(m->ModalitySourceID, id);
  for (const auto& [sourceID, modalityID] : matched) {
    const nuvra_wave::CModality* response = campaign->FindModality(modalityID);
    std::int32_t id = 0;
    const CModalite* sourceResponse = nullptr;
    // A matching whose source response cannot be found is reported and passed over; the remaining
    // responses are still compared.
    if (!ParseID(sourceID, id) || !source.FindModaliteById(id, sourceResponse)) {
      AfxMessageBox(FillPercentS(LoadString(IDS_SOURCE_RESPONSE_MISSING), {volume.Name, sourceID}),
                    MB_OK);
      continue;
    }
    if (response && CollectModalityDiffs(context, *response, *sourceResponse, *entry)) {
      // The marker is added again for each differing response, so three differing responses leave
      // three entries of 27 under the same key. SyncResponseDiffMarks relies on this count.
      entry->questionDiffs.emplace(key, PropertyDiff{27, nullptr});
      any = true;
    }
  }
  const CQuestionDiffsOptions& options = m_core.Settings().GetActiveQuestionDiffsOptions();
  // The count is compared only if property 26 is neither excluded nor switched off in the active
  // options.
  if (!IsQuestionDiffPropertyExcluded(26) && options.IsPropertyEnabled(26) &&
      !HaveSameResponseCount(*campaign, m_waveId, volume.VolumeID, question, source)) {
    entry->questionDiffs.emplace(key, PropertyDiff{26, nullptr});
    any = true;
  }
  return any;
}

// Erasing by key removes all of the question's entries for this volume, whatever their property.
// The response entries have no volume in their key, so findings made against other volumes of the
// wave go with them.
void CRightReconciliationPage::ForgetQuestionDiffs(const nuvra_wave::CQuestion& question,
                                                   const nuvra_wave::CVolume& volume) {
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  if (!entry) return;
  entry->questionDiffs.erase(QuestionDiffKey{question.QuestionID, volume.VolumeID});
  for (const nuvra_wave::CModality* response : question.Modalities)
    entry->modalityDiffs.erase(response->ModalityID);
}

// Brings the number of 27 markers under the question's key in line with the number of its
// responses that have an entry in modalityDiffs. With three differing responses and one marker,
// two are added; with none differing and two markers, both are removed. Entries for other
// properties stay.
void CRightReconciliationPage::SyncResponseDiffMarks(const nuvra_wave::CQuestion& question,
                                                     std::int32_t volumeID) {
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  if (!entry) return;
  int differing = 0;
  for (const nuvra_wave::CModality* response : question.Modalities)
    if (entry->modalityDiffs.count(response->ModalityID)) ++differing;
  const QuestionDiffKey key{question.QuestionID, volumeID};
  int markers = 0;
  auto [first, last] = entry->questionDiffs.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (it->second.first == 27) ++markers;
  for (; markers < differing; ++markers)
    entry->questionDiffs.emplace(key, PropertyDiff{27, nullptr});
  // One marker is erased in each round and the inner loop is left at once, because the erased
  // iterator can no longer be advanced. The range is then looked up afresh.
  while (markers > differing) {
    auto [from, to] = entry->questionDiffs.equal_range(key);
    for (auto it = from; it != to; ++it)
      if (it->second.first == 27) {
        entry->questionDiffs.erase(it);
        break;
      }
    --markers;
  }
}

// The result counts entries, not distinct properties: two markers 27 and one 26 give 3. Without a
// cache entry it is 0 and out is not touched.
int CRightReconciliationPage::CollectQuestionDiffs(
    std::int32_t questionID, std::int32_t volumeID,
    std::multimap<std::int32_t, std::shared_ptr<CDiffInfo>>& out) {
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  if (!entry) return 0;
  const QuestionDiffKey key{questionID, volumeID};
  CollectQuestionDiffsByProperty(*entry, key, out);
  return static_cast<int>(entry->questionDiffs.count(key));
}

// Works like CollectQuestionDiffs but by response alone, so the count takes in findings from all
// volumes of the wave.
int CRightReconciliationPage::CollectResponseDiffs(
    std::int32_t modalityID, std::multimap<std::int32_t, std::shared_ptr<CDiffInfo>>& out) {
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  if (!entry) return 0;
  CollectModalityDiffsByProperty(*entry, modalityID, out);
  return static_cast<int>(entry->modalityDiffs.count(modalityID));
}

// ---- Entry codes ----

void CRightReconciliationPage::MakeSourceEntryCodes(const ::CQuestion& source,
                                                    std::int32_t volumeID) {
  // The source's flags as the comparison reads them.
  nuvra_wave::CQuestion image;
  // Declared after image, this vector is destroyed before it. Emptying image.Modalities below
  // leaves image with no pointers into it, and only the two flags of image are used from there on.
  std::vector<std::unique_ptr<nuvra_wave::CModality>> responses;
  image.FillFromQuestionnaireQuestion(source, responses);
  image.Modalities.clear();
  const int count = source.GetNbreModalite();
  for (int i = 0; i < count; ++i) {
    const CModalite& response = source.GetModalite(i);
    // A response with its own entry code needs no generated one, but it still counts towards the
    // total and the position of the others. If the first of three has a code, the second is still
    // generated as position 2 of 3.
    if (!response.GetEntryCode().empty()) continue;
    // PaintSourceResponse looks codes up by this same pair of response code and volume, so this
    // has to run for a question before its responses are painted. A pair met again takes the later
    // value.
    m_sourceEntryCodes[{response.GetCode(), volumeID}] =
        SourceGeneratedEntryCode(count, image.IsDontKnow != 0, image.IsSemiOpen != 0, i + 1);
  }
}

std::string CRightReconciliationPage::CampaignEntryCode(
    const nuvra_wave::CModality& response) const {
  // A code stored on the response wins. Otherwise one is generated from the response's place
  // within m_currentQuestion, so that member must already point to the question that owns the
  // response.
  if (!response.EntryCode.empty()) return response.EntryCode;
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!m_currentQuestion || !campaign) return {};
  int live = 0, before = 0;
  for (const nuvra_wave::CModality* other : m_currentQuestion->Modalities) {
    // Only responses whose deletion wave lies after the loaded wave are counted, so one deleted in
    // this wave does not shift the numbering of the rest.
    if (!campaign->IsWaveBefore(m_waveId, other->DeletionWaveID)) continue;
    ++live;
    if (other->ModalityOrder < response.ModalityOrder) ++before;
  }
  // The position passed on starts at 1. With live orders 10, 20 and 30, the response at 30 has two
  // before it and is generated as position 3 of 3.
  return CampaignGeneratedEntryCode(live, m_currentQuestion->IsDontKnow != 0,
                                    m_currentQuestion->IsSemiOpen != 0, before + 1);
}

// ---- Row painters ----

namespace {

// Both first and last are included in the painted range.
void PaintTextCells(CWaveGridCtrl& grid, int row, int first, int last, Colour text,
                    Colour background, bool bold) {
  for (int column = first; column <= last; ++column) {
    grid.SetItemBold(row, column, bold);
    grid.SetItemFgColour(row, column, text);
    grid.SetItemBkColour(row, column, background);
  }
}

}  // namespace

// Fills columns 1 to 6, the campaign half of a question row. A null question puts the "not
// matched" text in all four text columns. The campaign is dereferenced without a test, so a row
// may be painted only while one is loaded.
void CRightReconciliationPage::PaintCampaignQuestion(int row, int image, int kind, Colour text,
                                                     Colour background, bool bold,
                                                     const nuvra_wave::CQuestion* question) {
  CWaveGridCtrl& g = *m_questionGrid;
  g.SetItemImage(row, 1, image);
  g.SetItemImage(row, 2, kKindImageBase + kind);
  PaintTextCells(g, row, 3, 6, text, background, bold);
  const std::string none = LoadString(IDS_NOT_MATCHED);
  const nuvra_wave::CCampaign& campaign = *m_core.GetCampaign();
  g.SetItemText(row, 3, question ? std::to_string(question->QuestionID) : none);
  g.SetItemText(row, 4, question ? question->Shortcut : none);
  g.SetItemText(row, 5, question ? GetQuestionDisplayShortCaption(campaign, *question) : none);
  g.SetItemText(row, 6, question ? GetQuestionDisplayLongCaption(campaign, *question) : none);
}

// Fills columns 7 to 13, the source half of the same row. The question and the volume are tested
// separately, so the volume name can be shown even where the question is null.
void CRightReconciliationPage::PaintSourceQuestion(int row, int image, int kind, Colour text,
                                                   Colour background, bool bold,
                                                   const ::CQuestion* question,
                                                   const nuvra_wave::CVolume* volume) {
  CWaveGridCtrl& g = *m_questionGrid;
  g.SetItemImage(row, 7, image);
  g.SetItemImage(row, 8, kKindImageBase + kind);
  PaintTextCells(g, row, 9, 13, text, background, bold);
  const std::string none = LoadString(IDS_NOT_MATCHED);
  const nuvra_wave::CCampaign& campaign = *m_core.GetCampaign();
  const int items = m_core.Settings().sourceItems;
  g.SetItemText(row, 9, question ? std::to_string(question->GetCodeQuestion()) : none);
  g.SetItemText(row, 10, question ? question->GetShortcut() : none);
  g.SetItemText(row, 11,
                question ? GetSourceQuestionDisplayShortCaption(campaign, items, *question) : none);
  g.SetItemText(row, 12,
                question ? GetSourceQuestionDisplayLongCaption(campaign, items, *question) : none);
  g.SetItemText(row, 13, volume ? volume->Name : none);
}

// Fills columns 1 to 4 of a response row. The entry code goes through CampaignEntryCode and so
// depends on m_currentQuestion being set for the row's question.
void CRightReconciliationPage::PaintCampaignResponse(int row, int image, Colour text,
                                                     Colour background, bool bold,
                                                     const nuvra_wave::CModality* response,
                                                     const nuvra_wave::CModality* master) {
  CWaveGridCtrl& g = *m_responseGrid;
  g.SetItemImage(row, 1, image);
  PaintTextCells(g, row, 2, 4, text, background, bold);
  const std::string none = LoadString(IDS_NOT_MATCHED);
  const nuvra_wave::CCampaign& campaign = *m_core.GetCampaign();
  g.SetItemText(row, 2, response ? std::to_string(response->ModalityID) : none);
  g.SetItemText(row, 3, response ? CampaignEntryCode(*response) : none);
  std::string caption = response ? GetModalityDisplayCaption(campaign, *response) : none;
  // For a merged response the caption becomes a sentence made from its own caption and that of its
  // master, in this order.
  if (response && master)
    caption = FillPercentS(LoadString(IDS_MERGED_TO),
                           {caption, GetModalityDisplayCaption(campaign, *master)});
  g.SetItemText(row, 4, caption);
}

void CRightReconciliationPage::PaintSourceResponse(int row, int image, Colour text,
                                                   Colour background, bool bold,
                                                   const CModalite* response,
                                                   const nuvra_wave::CVolume* volume) {
  CWaveGridCtrl& g = *m_responseGrid;
  g.SetItemImage(row, 5, image);
  PaintTextCells(g, row, 6, 9, text, background, bold);
  const std::string none = LoadString(IDS_NOT_MATCHED);
  g.SetItemText(row, 6, response ? std::to_string(response->GetCode()) : none);
  std::string code;
  if (response) {
    // Without a volume there is no key to look up, and the end iterator then stands for "no
    // generated code".
    auto it = volume ? m_sourceEntryCodes.find({response->GetCode(), volume->VolumeID})
                     : m_sourceEntryCodes.end();
    code = SourceEntryCodeText(response->GetEntryCode(),
                               it == m_sourceEntryCodes.end() ? nullptr : &it->second);
  }
  // An empty code covers two cases, a response that has none and a row without a source response;
  // both show the same text.
  g.SetItemText(row, 7, code.empty() ? LoadString(IDS_NO_ENTRY_CODE) : code);
  g.SetItemText(row, 8, response ? GetSourceResponseShortCaption(*response) : none);
  g.SetItemText(row, 9, volume ? volume->Name : none);
}

// Appends one row and keeps the lookup tables, the cell data and the overview in step with it.
// Each row adds exactly one indicator, in row order; the selection methods below turn an indicator
// index into a row by adding kFixedRows and would point at the wrong row otherwise.
int CRightReconciliationPage::AddQuestionRow(const SRowLook& look,
                                             const nuvra_wave::CQuestion* question,
                                             const ::CQuestion* source,
                                             const nuvra_wave::CVolume* volume, long key,
                                             int campaignKind, int sourceKind) {
  const int row = m_questionGrid->AppendDataRow();
  WriteRowNumber(*m_questionGrid, row);
  // A question matched in several volumes gets a row for each of them, so the same key can be
  // mapped to more than one row.
  m_questionRows.AddMapping(key, row);
  if (source) m_sourceQuestionRows.AddMapping(std::to_string(source->GetCodeQuestion()), row);
  PaintCampaignQuestion(row, look.campaignImage, campaignKind, look.campaignText, look.background,
                        look.bold, question);
  PaintSourceQuestion(row, look.sourceImage, sourceKind, look.sourceText, look.background,
                      look.bold, source, volume);
  // Campaign-only rows carry -1 here, as they belong to no volume.
  m_questionGrid->SetItemData(row, 9, source && volume ? volume->VolumeID : -1);
  m_questionOverview->AddIndicator(static_cast<std::uint32_t>(look.indicator));
  return row;
}

// ---- Loading ----

bool CRightReconciliationPage::LoadWave(std::int32_t waveID) {
  wxBusyCursor wait;
  ++m_loadCount;
  // Has to be set before GetWaveDiffs, which looks up the entry for m_waveId.
  m_waveId = waveID;
  bool created = false;
  CampaignDiffsWaveEntry* entry = GetWaveDiffs(&created);
  // Everything is compared again when there is no entry, when it was made just now and holds
  // nothing yet, or when a full pass was asked for. Otherwise only questions marked dirty are.
  const bool recomputeAll = !entry || created || entry->needsFullPass;
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(waveID) : nullptr;
  if (!wave || wave->Volumes.empty()) return false;

  ResetContents();
  m_flashes.Clear();
  m_flashTimer.Stop();
  m_questionGrid->BeginBatch();
  m_responseGrid->BeginBatch();
  m_questionGrid->DeleteDataRows();
  m_responseGrid->DeleteDataRows();
  m_questionOverview->m_headerHeight = m_questionGrid->GetFixedRowsHeight();
  m_responseOverview->m_headerHeight = m_responseGrid->GetFixedRowsHeight();
  // From the BeginBatch calls on, each way out of the method has to pass through this, or the
  // grids stay in their batch and are not redrawn.
  auto endBatches = [this] {
    m_questionGrid->EndBatch();
    m_responseGrid->EndBatch();
  };

  std::multimap<std::int32_t, std::int32_t> listed;
  CollectListedQuestions(*wave->Volumes.back(), listed);
  // All sources are read before the first row is added. One unreadable source therefore leaves
  // both grids empty instead of half filled, and the loops below can use SourceQuestionnaire
  // without testing it.
  for (const auto& volume : wave->Volumes) {
    if (!ReadVolumeSourceIfEmpty(*volume, 3,
                                 static_cast<std::uint16_t>(m_core.GetProgramLanguage())) ||
        !volume->SourceQuestionnaire) {
      endBatches();
      AfxMessageBox(FillPercentS(LoadString(IDS_SOURCE_FILE_UNREADABLE),
                                 {volume->MetaData.SourceString, volume->Name}),
                    MB_OK);
      return false;
    }
  }

  const auto& flags = m_core.Settings().viewOptions.flags;
  // Flags 2 to 5 steer the question rows; ShowResponses uses 11 to 15 for the responses.
  const bool listDiffs = flags[2] != 0, listSame = flags[3] != 0, listCampaignOnly = flags[4] != 0,
             listSourceOnly = flags[5] != 0;
  for (const auto& [order, questionID] : listed) {
    nuvra_wave::CQuestion* question = campaign->FindQuestion(questionID);
    if (!question) continue;
    // Stale or not, the question is taken for all its volumes at once, so a
    // later volume is never read from a cache the first one just rewrote.
    // Response differences are kept per response, not per volume: forgetting
    // them before the first volume lets every volume's findings gather.
    const bool recompute = !entry || recomputeAll || entry->IsQuestionDirty(question->QuestionID);
    // Without an entry, forgetting does nothing and both recording calls return false, so matched
    // pairs are then listed as not differing.
    if (recompute)
      for (const auto& volume : wave->Volumes) ForgetQuestionDiffs(*question, *volume);
    bool matchedAny = false;
    for (const auto& volume : wave->Volumes) {
      const nuvra_wave::CQuestionMatching* matching =
          volume->FindQuestionMatchingAt(question->QuestionID, volume->VolumeID);
      if (!matching) continue;
      // Set before the view filter further down, so a matched question whose row is hidden does
      // not come back as campaign only.
      matchedAny = true;
      std::int32_t sourceID = 0;
      ::CQuestion* source = nullptr;
      if (!ParseID(matching->SourceID, sourceID) ||
          !volume->SourceQuestionnaire->FindQuestionById(sourceID, source)) {
        endBatches();
        AfxMessageBox(FillPercentS(LoadString(IDS_SOURCE_QUESTION_MISSING),
                                   {volume->Name, matching->SourceID}),
                      MB_OK);
        // Rows already added are taken away again. At this point some questions may have been
        // compared afresh and others not, so the entry is cleared as a whole.
        ResetContents();
        m_questionGrid->DeleteDataRows();
        if (entry) entry->Clear();
        return false;
      }
      MakeSourceEntryCodes(*source, volume->VolumeID);
      bool differs = false;
      if (!recompute) {
        // The pair's own entries, which hold a marker for each response
        // differing in this volume: another volume's responses stay out.
        differs = entry->questionDiffs.count({question->QuestionID, volume->VolumeID}) > 0;
      } else {
        // The two results are kept in separate variables on purpose: joined directly with ||, a
        // differing question would skip the second call and its response differences would never
        // be recorded.
        const bool questionDiffers = RecordQuestionDiffs(*volume, *question, *source);
        const bool responsesDiffer = RecordResponseDiffs(*volume, *question, *source);
        differs = questionDiffers || responsesDiffer;
      }
      // The filter comes after recording, so the cache also holds the differences of pairs that
      // the view does not show.
      if (differs ? !listDiffs : !listSame) continue;
      SRowState state{ERowKind::Matched, IsNewInWave(question->AppearanceVolumeID), false, false,
                      differs};
      AddQuestionRow(QuestionRowLook(state), question, source, volume.get(), question->QuestionID,
                     GetQuestionImage(*question), GetSourceQuestionImage(*source));
    }
    // The mark is removed only after the question has been through all volumes of the wave.
    if (recompute && entry) entry->ClearQuestionDirty(question->QuestionID);
    if (!matchedAny && listCampaignOnly) {
      const bool deleted = IsDeletedInWave(question->DeletionWaveID);
      SRowState state{ERowKind::CampaignOnly, IsNewInWave(question->AppearanceVolumeID), deleted};
      AddQuestionRow(QuestionRowLook(state), question, nullptr, nullptr, question->QuestionID,
                     GetQuestionImage(*question), deleted ? kKindDeletedSide : kKindNoQuestion);
    }
  }

  if (listSourceOnly) {
    for (const auto& volume : wave->Volumes) {
      // The matched IDs come from the volume's matchings and not from the rows on screen, so a
      // source question whose pair was filtered out above is not listed as unmatched.
      std::multimap<std::int32_t, std::string> matched;
      volume->GetQuestionSourceIDs(volume->VolumeID, matched);
      std::set<std::string> matchedIDs;
      for (const auto& [questionID, sourceID] : matched) matchedIDs.insert(sourceID);
      CQuestionnaire& questionnaire = *volume->SourceQuestionnaire;
      for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        ::CQuestion* source = questionnaire.GetAdrQuestion(i);
        if (!source || matchedIDs.count(std::to_string(source->GetCodeQuestion()))) continue;
        MakeSourceEntryCodes(*source, volume->VolumeID);
        // A source-only row has no QuestionID to serve as its key. It takes a placeholder instead,
        // counted down by one each time so that no two such rows share it.
        const int row = AddQuestionRow(QuestionRowLook({ERowKind::SourceOnly}), nullptr, source,
                                       volume.get(), m_nextQuestionPlaceholder--, kKindNoQuestion,
                                       GetSourceQuestionImage(*source));
        (void)row;
      }
    }
  }

  // Reached only when the load has run to its end. After a stop at an unreadable source the flag
  // is still as it was, so a requested full pass is done by the next load.
  if (entry) entry->needsFullPass = false;
  endBatches();
  UpdateBarHeights();
  m_questionGrid->ForceRefresh();
  m_responseGrid->ForceRefresh();
  // With no data rows there is no cell to go to, so the focus is moved only if at least one row
  // lies below the fixed ones.
  if (m_questionGrid->GetRowCount() > CWaveGridCtrl::kFixedRows)
    m_questionGrid->GoToCell(CWaveGridCtrl::kFixedRows, 4);
  return true;
}

// Rebuilds the response grid from m_currentQuestion and m_currentSourceQuestion, which
// OnQuestionFocusChanged sets beforehand. Differences are only read from the cache here, never
// computed.
void CRightReconciliationPage::ShowResponses(int row) {
  m_responseRows.RemoveAll();
  m_sourceResponseRows.RemoveAll();
  m_responseOverview->Clear();
  m_responseGrid->BeginBatch();
  m_responseGrid->DeleteDataRows();
  // Closes the batch opened above, so each early return goes through it; the grid is then simply
  // left empty.
  auto finish = [this] {
    m_responseGrid->EndBatch();
    UpdateBarHeights();
    m_responseGrid->ForceRefresh();
  };
  if (row < CWaveGridCtrl::kFixedRows) return finish();
  // Forgetting the old focus row matters because OnResponseFocusChanged ignores a repeated number,
  // and the same number now stands for a different response.
  m_currentResponseRow = -1;
  if (m_questionRows.GetKeyOfRow(row) == kInvalidKey) return finish();
  // Stops early only if both sides are present and neither has responses. With one side missing,
  // the responses of the other are still listed.
  if (m_currentQuestion && m_currentSourceQuestion && !QuestionHasResponses(*m_currentQuestion) &&
      !SourceQuestionHasResponses(*m_currentSourceQuestion))
    return finish();
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  if (!wave || wave->Volumes.empty()) return finish();
  nuvra_wave::CVolume* volume = VolumeOfRow(row);
  CampaignDiffsWaveEntry* entry = GetWaveDiffs();
  const auto& flags = m_core.Settings().viewOptions.flags;
  const bool listDiffs = flags[11] != 0, listSame = flags[12] != 0,
             listCampaignOnly = flags[13] != 0, listSourceOnly = flags[14] != 0,
             listNew = flags[15] != 0;

  auto addRow = [this](long key) {
    const int added = m_responseGrid->AppendDataRow();
    WriteRowNumber(*m_responseGrid, added);
    m_responseRows.AddMapping(key, added);
    return added;
  };

  if (m_currentQuestion) {
    std::multimap<std::int32_t, std::int32_t> listed;
    CollectListedResponses(*m_currentQuestion, *wave->Volumes.back(), listed);
    for (const auto& [order, modalityID] : listed) {
      nuvra_wave::CModality* response = campaign->FindModality(modalityID);
      if (!response) continue;
      const bool isNew = IsNewInWave(response->AppearanceVolumeID);
      // A new response is shown under flag 15 even where flags 11 to 13 would hide it.
      const bool regardless = isNew && listNew;
      const bool deleted = IsDeletedInWave(response->DeletionWaveID);
      const nuvra_wave::CModality* master = nullptr;
      // The last volume that names a master decides: with 5 from the first volume and 9 from the
      // second, the caption names 9. Results of 0 or less are passed over.
      for (const auto& v : wave->Volumes) {
        const std::int32_t masterID = campaign->GetMergeMaster(response->ModalityID, v->VolumeID);
        if (masterID > 0) master = campaign->FindModality(masterID);
      }
      const nuvra_wave::CModalityMatching* matching =
          volume ? volume->FindModalityMatchingAt(response->ModalityID, volume->VolumeID) : nullptr;
      // Rows without a volume have no matching either, so all their responses fall into the
      // campaign-only branch.
      if (matching) {
        const bool differs = entry && entry->modalityDiffs.count(response->ModalityID) > 0;
        if ((differs ? !listDiffs : !listSame) && !regardless) continue;
        const int added = addRow(response->ModalityID);
        m_sourceResponseRows.AddMapping(matching->ModalitySourceID, added);
        // Stays null if the source ID does not parse or is not found. The row is still added, with
        // the "not matched" text on its source side and the volume's name.
        const CModalite* source = nullptr;
        std::int32_t sourceID = 0;
        // The cast to const selects the lookup that fills a pointer to a const response.
        if (m_currentSourceQuestion && ParseID(matching->ModalitySourceID, sourceID))
          static_cast<const ::CQuestion*>(m_currentSourceQuestion)
              ->FindModaliteById(sourceID, source);
        const SRowLook look =
            ResponseRowLook({ERowKind::Matched, isNew, deleted, master != nullptr, differs});
        PaintCampaignResponse(added, look.campaignImage, look.campaignText, look.background,
                              look.bold, response, master);
        PaintSourceResponse(added, look.sourceImage, look.sourceText, look.background, look.bold,
                            source, volume);
        m_responseGrid->SetItemData(added, 6, volume->VolumeID);
        m_responseOverview->AddIndicator(static_cast<std::uint32_t>(look.indicator));
      } else if (listCampaignOnly || regardless) {
        const int added = addRow(response->ModalityID);
        const SRowLook look =
            ResponseRowLook({ERowKind::CampaignOnly, isNew, deleted, master != nullptr, false});
        PaintCampaignResponse(added, look.campaignImage, look.campaignText, look.background, false,
                              response, master);
        PaintSourceResponse(added, look.sourceImage, look.sourceText, look.background, false,
                            nullptr, nullptr);
        m_responseGrid->SetItemData(added, 6, -1);
        m_responseOverview->AddIndicator(static_cast<std::uint32_t>(look.indicator));
      }
    }
  }

  if (m_currentSourceQuestion && listSourceOnly) {
    std::map<std::string, std::int32_t> matched;
    // With no campaign question or no volume the map stays empty, so a source-only question lists
    // all of its responses here.
    if (m_currentQuestion && volume)
      volume->GetModalityIDsBySourceID(volume->VolumeID, m_currentQuestion->QuestionID, matched,
                                       true);
    for (int i = 0; i < m_currentSourceQuestion->GetNbreModalite(); ++i) {
      const CModalite& source = m_currentSourceQuestion->GetModalite(i);
      const std::string key = std::to_string(source.GetCode());
      if (matched.count(key)) continue;
      const int added = addRow(m_nextResponsePlaceholder--);
      m_responseOverview->AddIndicator(kIndicatorUnmatched);
      m_sourceResponseRows.AddMapping(key, added);
      const SRowLook look = ResponseRowLook({ERowKind::SourceOnly});
      PaintCampaignResponse(added, look.campaignImage, look.campaignText, look.background, false,
                            nullptr, nullptr);
      PaintSourceResponse(added, look.sourceImage, look.sourceText, look.background, false, &source,
                          volume);
      m_responseGrid->SetItemData(added, 6, volume ? volume->VolumeID : -1);
    }
  }
  finish();
}

// ---- Selection ----

void CRightReconciliationPage::OnQuestionFocusChanged(int row) {
  // The same row reported twice is not loaded again. A row of -1 is remembered too, so coming back
  // to the former row does load it afresh.
  if (row == m_shownQuestionRow) return;
  m_shownQuestionRow = row;
  m_flashes.DropGrid(0);
  // Losing the focus leaves the current question and its responses as they are; only a move to
  // another row replaces them.
  if (row == -1) return;
  m_questionOverview->HighlightIndicator(row - CWaveGridCtrl::kFixedRows);
  m_currentQuestion = nullptr;
  m_currentSourceQuestion = nullptr;
  m_currentVolume = nullptr;
  // On a fixed row all three members stay null, and ShowResponses then just empties the grid.
  if (row >= CWaveGridCtrl::kFixedRows) {
    m_currentQuestion = QuestionOfRow(row);
    m_currentVolume = VolumeOfRow(row);
    // A source question is looked up only together with a volume, so a campaign-only row leaves
    // m_currentSourceQuestion null.
    if (m_currentVolume) m_currentSourceQuestion = SourceQuestionOfRow(row);
  }
  // Must follow the assignments above, since it reads the current question and source question
  // from the members.
  ShowResponses(row);
  LayOutResponseColumns(false);
}

void CRightReconciliationPage::OnResponseFocusChanged(int row) {
  if (row == m_currentResponseRow) return;
  m_currentResponseRow = row;
  if (row != -1) m_responseOverview->HighlightIndicator(row - CWaveGridCtrl::kFixedRows);
}

// Turns an indicator back into its row, the reverse of the highlighting above: index 0 is the
// first row below the fixed ones. An index past the last row or on the focused row does nothing.
void CRightReconciliationPage::OnOverviewClick(bool questions, int index) {
  if (index < 0) return;
  CWaveGridCtrl& grid = questions ? *m_questionGrid : *m_responseGrid;
  const int row = index + CWaveGridCtrl::kFixedRows;
  if (row >= grid.GetRowCount() || row == grid.GetFocusRow()) return;
  int column = grid.GetFocusColumn();
  // The focus column is kept where possible. If it lies among the fixed columns, the jump goes to
  // the ID column instead, 3 for questions and 2 for responses.
  if (column < CWaveGridCtrl::kFixedColumns) column = questions ? 3 : 2;
  grid.GoToCell(row, column);
}

}  // namespace tide
