// The reconciliation page of the right pane: for one wave, every campaign
// question beside the source questions of the wave's volumes matched to
// it, then the unmatched ones; below, the focused row's responses the same
// way; an overview bar beside each grid, a splitter between them.
#pragma once

#include <wx/font.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/shell/ReconciliationPageCommands.h"
#include "campaign/views/ColourFlash.h"
#include "campaign/views/MultiRowMapper.h"
#include "campaign/views/RowMapper.h"
#include "campaign/views/RowPatch.h"
#include "campaign/views/RowStates.h"

class CModalite;
class CQuestion;
class wxImageList;
class wxMenu;

namespace nuvra_wave {
class CCampaign;
class CModality;
class CQuestion;
class CVolume;
class CWave;
}  // namespace nuvra_wave

namespace tide {

class CampaignDiffsWaveEntry;
class COverviewBar;
class CSplitterBar;
class CWaveAppCore;
class CWaveGridCtrl;
struct SDiffsContext;

// Display command ids of the header menus.
inline constexpr unsigned ID_VIEW_QUESTION_CODES = 32909;
inline constexpr unsigned ID_VIEW_SHORTCUTS = 32889;
inline constexpr unsigned ID_VIEW_SHORT_CAPTIONS = 32878;
inline constexpr unsigned ID_VIEW_LONG_CAPTIONS = 32879;
inline constexpr unsigned ID_VIEW_QUESTION_VOLUMES = 32912;
inline constexpr unsigned ID_VIEW_RESPONSE_CODES = 32806;
inline constexpr unsigned ID_VIEW_ENTRY_CODES = 32807;
inline constexpr unsigned ID_VIEW_RESPONSE_VOLUMES = 32914;
inline constexpr unsigned ID_VIEW_QUESTION_DIFFERENCES = 32798;
inline constexpr unsigned ID_VIEW_RESPONSE_DIFFERENCES = 32804;
inline constexpr unsigned ID_BREAK_QUESTION_MATCHING = 32837;
inline constexpr unsigned ID_BREAK_RESPONSE_MATCHING = 32839;
inline constexpr unsigned ID_CREATE_CAMPAIGN_QUESTION = 32847;
inline constexpr unsigned ID_CREATE_CAMPAIGN_RESPONSE = 32841;
inline constexpr unsigned ID_NEXT_DIFFERENCE = 32799;
inline constexpr unsigned ID_PREVIOUS_DIFFERENCE = 32800;
inline constexpr unsigned ID_LAST_DIFFERENCE = 32801;
inline constexpr unsigned ID_FIRST_DIFFERENCE = 32802;
inline constexpr unsigned ID_FIX_ALL_DIFFERENCES = 32824;

inline constexpr unsigned ID_APPLY_CAPTION_LIBRARIES = 32882;

inline constexpr unsigned ID_FIND_QUESTION = 32805;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_SELECT_ALL = 57642;
inline constexpr unsigned ID_REAPPLY_MATCHES_ON_PAGE = 32853;
inline constexpr unsigned ID_REORDER_RESPONSES = 32855;
inline constexpr unsigned ID_SORT_BY_SOURCE_ORDER = 32906;
inline constexpr unsigned ID_MOVE_RESPONSE_DOWN = 32848;
inline constexpr unsigned ID_MOVE_RESPONSE_UP = 32850;
inline constexpr unsigned ID_MOVE_RESPONSE_BOTTOM = 32904;
inline constexpr unsigned ID_MOVE_RESPONSE_TOP = 32905;
inline constexpr unsigned ID_REMATCH_SOURCE_QUESTION = 32812;
inline constexpr unsigned ID_REMATCH_SOURCE_RESPONSE = 32815;
inline constexpr unsigned ID_MERGE_CAMPAIGN_RESPONSE = 32817;
inline constexpr unsigned ID_REMOVE_CAMPAIGN_QUESTION = 32808;
inline constexpr unsigned ID_REMOVE_CAMPAIGN_RESPONSE = 32810;

class IFixAllDialog;
class IQuestionDiffsDialog;
class IResponseDiffsDialog;
class IFindQuestionDialog;
class ICaptionLibraryDialog;

// The questions a page command touches beyond those its records name, and a
// merged response whose caption an undo leaves until the next load.
struct SRefreshHint {
  std::vector<std::int32_t> questions;
  std::int32_t mergedResponse = 0;
};

// Source items as (ID text, VolumeID).
using SourceSet = std::set<std::pair<std::string, std::int32_t>>;

class CRightReconciliationPage : public wxPanel {
 public:
  CRightReconciliationPage(wxWindow* parent, CWaveAppCore& core, int initialQuestionGridHeight);
  ~CRightReconciliationPage() override;

  // Loading (the right pane, refreshes, the commands' callbacks).
  bool LoadWave(std::int32_t waveID);
  void ShowResponses(int row);
  void CollectListedQuestions(const nuvra_wave::CVolume& volume,
                              std::multimap<std::int32_t, std::int32_t>& out) const;
  void CollectListedResponses(const nuvra_wave::CQuestion& question,
                              const nuvra_wave::CVolume& volume,
                              std::multimap<std::int32_t, std::int32_t>& out) const;
  void ResetContents();

  // Differences recording on the application's cache.
  CampaignDiffsWaveEntry* GetWaveDiffs(bool* created = nullptr);
  bool RecordQuestionDiffs(const nuvra_wave::CVolume& volume, const nuvra_wave::CQuestion& question,
                           const ::CQuestion& source);
  bool RecordResponseDiffs(const nuvra_wave::CVolume& volume, const nuvra_wave::CQuestion& question,
                           const ::CQuestion& source);
  void ForgetQuestionDiffs(const nuvra_wave::CQuestion& question,
                           const nuvra_wave::CVolume& volume);
  void SyncResponseDiffMarks(const nuvra_wave::CQuestion& question, std::int32_t volumeID);
  int CollectQuestionDiffs(std::int32_t questionID, std::int32_t volumeID,
                           std::multimap<std::int32_t, std::shared_ptr<class CDiffInfo>>& out);
  int CollectResponseDiffs(std::int32_t modalityID,
                           std::multimap<std::int32_t, std::shared_ptr<class CDiffInfo>>& out);

  // Moving between the rows with differences; fixing them all.
  bool RowHasDiffs(int row);
  int FindNextDiffRow(int row);
  int FindPreviousDiffRow(int row);
  int FindFirstDiffRow();
  int FindLastDiffRow();
  bool IsDiffCommandEnabled(unsigned id);
  bool RunDiffNavigation(unsigned id);
  void RebuildDifferences();
  // True when the dialog fixed something, which stays one undoable group.
  bool OnFixAll(IFixAllDialog& dialog);
  // Folds the responses each enabled caption group names into the one of
  // its base caption, as one undoable group; false when the dialog is
  // cancelled.
  bool OnApplyCaptionLibraries(ICaptionLibraryDialog& dialog);

  // Find, the clipboard and the response order.
  void OnFindQuestion(IFindQuestionDialog& dialog);
  // The grid's selected cells as text, a tab between cells, a line a row.
  static std::string SelectionText(const CWaveGridCtrl& grid);
  bool CopySelection(CWaveGridCtrl& grid);
  // Copy and Select All for the grid holding the focus; nothing elsewhere.
  bool RunEditCommand(unsigned id, wxWindow* focus);
  // The comparison settings in force, as the difference dialogs take them.
  SDiffsContext MakeDiffsContext() const;
  bool CanMoveCurrentResponse(bool down) const;
  bool IsOrderCommandEnabled(unsigned id) const;
  bool MoveResponseToEdge(bool top);
  bool MoveResponseStep(bool up);
  // key 0 short caption, 1 entry code; side 0 campaign, 1 source. Each
  // click on the same header turns the last sort of it round.
  bool SortResponses(int key, int side);
  bool ReorderResponsesLikeSource();
  // The states of Copy, Select All, Re-apply matches and sorting by the
  // source; `focus` is the window with the keyboard focus. `known` false
  // when the page leaves the state as it is.
  bool IsEditCommandEnabled(unsigned id, const wxWindow* focus, bool& known) const;
  bool OnResponseHeaderClick(int row, int column);

  // The difference dialogs of the focus rows; true when a change ran.
  bool OnViewQuestionDifferences(IQuestionDiffsDialog& dialog);
  bool OnViewResponseDifferences(IResponseDiffsDialog& dialog);
  // "New Question" / "New Response" of those dialogs.
  bool SplitIntoNewQuestion(nuvra_wave::CQuestion& question, ::CQuestion& source,
                            nuvra_wave::CVolume& volume);
  bool SplitIntoNewResponse(nuvra_wave::CModality& response, const CModalite& source);

  // Removals as of the shown wave; true when the command ran.
  bool RemoveCampaignResponse(nuvra_wave::CModality* response);
  bool RemoveCampaignQuestion(nuvra_wave::CQuestion* question, bool ask);
  bool CollectSubQuestions(const nuvra_wave::CQuestion& question,
                           std::set<std::int32_t>& out) const;

  // Layout.
  void LayOutPage(int questionGridHeight);
  void LayOutQuestionColumns(bool force);
  void LayOutResponseColumns(bool force);
  void OnSplitterMoved();
  // The display commands of the header menus: flip, force the widths, repaint.
  bool RunDisplayCommand(unsigned id);
  bool IsDisplayOptionOn(unsigned id) const;

  // The four commands of the context menus.
  void OnBreakQuestionMatching();
  void OnBreakResponseMatching();
  void OnCreateCampaignQuestion();
  void OnCreateCampaignResponse();
  SPageCommandFactory& CommandFactory() { return m_factory; }
  // One entry of a cell menu, as if chosen there; false for another id.
  bool RunCellCommand(unsigned id);
  // The context menu of a data cell's row, its entries' states set.
  bool BuildCellMenu(bool questions, int row, wxMenu& menu) const;

  // Re-matching by drag and drop or by an armed command and a click.
  // 0 when the source row's question may go to the target cell, else the
  // reasons' flags (-1: a side is missing).
  int QuestionRematchCheck(int sourceRow, int targetRow, int targetColumn) const;
  bool CanStartQuestionDrag(int row, int column) const;
  bool CanStartResponseRematch(int row, int column) const;
  bool IsResponseRematchTarget(int sourceRow, int targetRow, int targetColumn) const;
  bool ConfirmQuestionRematch(int sourceRow, int targetRow);
  bool ConfirmResponseRematch(int sourceRow, int targetRow);
  // True when the composite ran; `previous` the item the source was matched to.
  bool RematchQuestion(std::pair<int, int> source, std::pair<int, int> target,
                       nuvra_wave::CQuestion** previous);
  bool RematchResponse(std::pair<int, int> source, std::pair<int, int> target,
                       nuvra_wave::CModality** previous);
  void OfferQuestionRemoval(nuvra_wave::CQuestion* question);
  void OfferResponseRemoval(nuvra_wave::CModality* response);
  void OnQuestionGridClick(int row, int column);
  void OnResponseGridClick(int row, int column);
  void CancelQuestionRematch();
  void CancelResponseRematch();
  bool IsQuestionRematchArmed() const { return m_pendingQuestionRematch; }
  bool IsResponseRematchArmed() const { return m_pendingResponseRematch; }
  bool IsMergeArmed() const { return m_pendingMerge; }
  bool IsMergeTarget(int mergeRow, int targetRow, int targetColumn) const;
  bool ConfirmMerge(int mergeRow, int targetRow);
  // The response of `merge` folded into that of `target` as of the shown wave.
  bool MergeResponses(int mergeRow, int targetRow);
  void CancelMerge();
  // Escape: every armed re-match and merge ends.
  void CancelArmed();
  // A campaign response dragged onto another is removed as its duplicate.
  bool CanStartDuplicateDrag(int row, int column) const;
  bool IsDuplicateTarget(int draggedRow, int targetRow, int targetColumn) const;
  bool ConfirmDuplicate(int draggedRow, int targetRow);
  bool RemoveDuplicateResponse(int draggedRow, int targetRow);
  // The cursor over the grids while an operation waits for its target.
  enum class EArmedCursor { None, Hand, Refused };
  EArmedCursor GetArmedCursor() const { return m_cursor; }
  void OnGridHover(bool questions, int row, int column);

  // Row lookups shared by every operation.
  nuvra_wave::CQuestion* QuestionOfRow(int row) const;
  ::CQuestion* SourceQuestionOfRow(int row) const;
  nuvra_wave::CVolume* VolumeOfRow(int row) const;
  nuvra_wave::CModality* ResponseOfRow(int row) const;
  const CModalite* SourceResponseOfRow(int row) const;
  long GetCurrentResponseID() const;
  long GetCurrentQuestionID() const;
  void GoToQuestion(std::int32_t questionID);

  CWaveGridCtrl& QuestionGrid() const { return *m_questionGrid; }
  CWaveGridCtrl& ResponseGrid() const { return *m_responseGrid; }
  COverviewBar& QuestionOverview() const { return *m_questionOverview; }
  COverviewBar& ResponseOverview() const { return *m_responseOverview; }
  CSplitterBar& Splitter() const { return *m_splitter; }
  std::int32_t GetWaveID() const { return m_waveId; }
  int GetShownQuestionRow() const { return m_shownQuestionRow; }
  float GetQuestionGridShare() const { return m_questionGridShare; }
  int GetQuestionGridHeight() const;
  CQuestionRowMultiMapper& QuestionRows() { return m_questionRows; }
  CQuestionSourceRowMultiMapper& SourceQuestionRows() { return m_sourceQuestionRows; }
  CModalityRowMapper& ResponseRows() { return m_responseRows; }
  CModalitySourceRowMultiMapper& SourceResponseRows() { return m_sourceResponseRows; }
  CColourFlashes& Flashes() { return m_flashes; }
  // Running fades end at once on their colours.
  void FinishFlashes();
  // Commands' records handled since the page was made (tests, the bench).
  int GetRefreshCount() const { return m_refreshCount; }
  double GetRefreshMilliseconds() const { return m_refreshMilliseconds; }
  // Loads of a wave since the page was made.
  int GetLoadCount() const { return m_loadCount; }
  const wxFont& HeaderFont() const { return m_headerFont; }

 private:
  void SetUpGrids();
  void SetUpQuestionHeader();
  void SetUpResponseHeader();
  void WriteRowNumber(CWaveGridCtrl& grid, int row);
  std::string Text(unsigned id) const;
  bool IsNewInWave(std::int32_t appearanceVolumeID) const;
  bool IsDeletedInWave(std::int32_t deletionWaveID) const;
  void MakeSourceEntryCodes(const ::CQuestion& source, std::int32_t volumeID);
  std::string CampaignEntryCode(const nuvra_wave::CModality& response) const;

  void PaintCampaignQuestion(int row, int image, int kind, Colour text, Colour background,
                             bool bold, const nuvra_wave::CQuestion* question);
  void PaintSourceQuestion(int row, int image, int kind, Colour text, Colour background, bool bold,
                           const ::CQuestion* question, const nuvra_wave::CVolume* volume);
  void PaintCampaignResponse(int row, int image, Colour text, Colour background, bool bold,
                             const nuvra_wave::CModality* response,
                             const nuvra_wave::CModality* master);
  void PaintSourceResponse(int row, int image, Colour text, Colour background, bool bold,
                           const CModalite* response, const nuvra_wave::CVolume* volume);
  int AddQuestionRow(const SRowLook& look, const nuvra_wave::CQuestion* question,
                     const ::CQuestion* source, const nuvra_wave::CVolume* volume, long key,
                     int campaignKind, int sourceKind);

  void OnQuestionFocusChanged(int row);
  void OnResponseFocusChanged(int row);
  void OnOverviewClick(bool questions, int index);
  void OnSize(wxSizeEvent& event);
  void OnFlashTimer(wxTimerEvent& event);
  void PaintFlashes(const std::vector<SFlashPaint>& paints);
  void SetRowBackground(CWaveGridCtrl& grid, int row, Colour colour);
  void OnHeaderMenu(CWaveGridCtrl& grid, int row, int column);
  void OnCellMenu(CWaveGridCtrl& grid, int row, int column);
  void UpdateBarHeights();
  void SetUpRematchGestures();
  void CompleteQuestionRematch(int sourceRow, int targetRow);
  void SetArmedCursor(EArmedCursor cursor);
  void CompleteResponseRematch(int sourceRow, int targetRow);
  int NeededDataHeight(const CWaveGridCtrl& grid) const;

  enum class ERefreshPhase { Executed, Undone, Redone };
  bool Execute(std::unique_ptr<CCmdVirtual> command, bool withCallbacks = true,
               SRefreshHint hint = {});
  void OnCommandRecord(CallBackInfoPtr info, ERefreshPhase phase, const SRefreshHint& hint,
                       SourceSet& held);
  SourceSet SourcesHeldBy(const std::vector<std::int32_t>& questionIDs) const;
  void RefreshResponseOrder(const nuvra_wave::CQuestion* question,
                            const nuvra_wave::CModality* response);
  void RecomputeQuestionDiffs(std::int32_t questionID);
  // `sources` (in and out): the sources to bring to their rows too, with
  // every source the touched questions show or hold added.
  void PatchRows(const std::set<std::int32_t>& questionIDs, SourceSet& sources, bool flash,
                 std::int32_t keepCaption);
  void PatchResponseRows(bool flash, std::int32_t keepCaption);
  void ApplyRowSteps(bool questions, const std::vector<SRowStep>& steps);
  void UnmapQuestionRow(int row);
  void RemapResponseRows(const std::vector<SPatchRow>& before, const std::vector<SPatchRow>& rows,
                         const std::vector<SRowStep>& steps);
  void FadeRow(bool questions, int row, Colour from, bool flash);
  void PaintQuestionRowFromModel(int row, bool flash);
  void PaintResponseRowFromModel(int row, bool flash, std::int32_t keepCaption);
  // Loads the wave again and goes back to the question, else to the row.
  void ReloadAndReselect(std::int32_t questionID);

  CWaveAppCore& m_core;
  SPageCommandFactory m_factory;
  int m_initialQuestionGridHeight;
  std::unique_ptr<wxImageList> m_questionImages, m_responseImages;
  COverviewBar* m_questionOverview = nullptr;
  COverviewBar* m_responseOverview = nullptr;
  CWaveGridCtrl* m_questionGrid = nullptr;
  CWaveGridCtrl* m_responseGrid = nullptr;
  CSplitterBar* m_splitter = nullptr;
  float m_questionGridShare = 0.5f;
  wxFont m_normalFont, m_boldFont, m_headerFont;
  std::int32_t m_waveId = -1;
  int m_shownQuestionRow = -1;
  int m_currentResponseRow = -1;
  bool m_initialised = false;
  long m_lastQuestionId = 0, m_lastResponseId = 0;
  int m_refreshCount = 0, m_loadCount = 0;
  // While a refresh fades: whether rows of deleted or merged items fade too
  // (not for the response a duplicate drop removed).
  bool m_fadeDeletedRows = true;
  // Whether the refresh under way is an undo: an item the change deleted or
  // merged shows light grey until the next load, except after an undo.
  bool m_refreshUndoes = false;
  double m_refreshMilliseconds = 0;
  nuvra_wave::CQuestion* m_currentQuestion = nullptr;
  ::CQuestion* m_currentSourceQuestion = nullptr;
  nuvra_wave::CVolume* m_currentVolume = nullptr;
  CQuestionRowMultiMapper m_questionRows;
  CQuestionSourceRowMultiMapper m_sourceQuestionRows;
  long m_nextQuestionPlaceholder = -1;
  long m_nextResponsePlaceholder = -1;
  CModalityRowMapper m_responseRows;
  CModalitySourceRowMultiMapper m_sourceResponseRows;
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> m_sourceEntryCodes;
  wxTimer m_flashTimer;
  CColourFlashes m_flashes;
  int m_questionWidthsFor = 0, m_responseWidthsFor = 0;
  wxSize m_previousSize{0, 0};
  bool m_pendingQuestionRematch = false, m_pendingResponseRematch = false;
  std::pair<int, int> m_rematchQuestionCell{-1, -1}, m_rematchResponseCell{-1, -1};
  bool m_questionDragging = false, m_responseDragging = false;
  bool m_draggingSourceResponse = false, m_draggingCampaignResponse = false;
  std::pair<int, int> m_draggedCampaignResponseCell{-1, -1};
  EArmedCursor m_cursor = EArmedCursor::None;
  bool m_pendingMerge = false;
  std::pair<int, int> m_mergeCell{-1, -1};
};

}  // namespace tide
