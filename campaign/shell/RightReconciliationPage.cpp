// The page's set-up, layout, display commands and row lookups; loading is in
// RightReconciliationLoad.cpp, the matching commands in
// RightReconciliationCommands.cpp.
#include "campaign/shell/RightReconciliationPage.h"

#include <wx/fontenum.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <cmath>

#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/shell/OverviewBar.h"
#include "campaign/shell/PngImages.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/SplitterBar.h"
#include "campaign/shell/StatusImages.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveGridCtrl.h"
#include "campaign/views/ColumnLayout.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"

namespace tide {

namespace {

// Builds the page's two grids with their overview bars and splitter, sizes them, flips the display
// options and turns grid rows into model objects. The constructor creates the children, wires
// their callbacks and only then sets m_initialised, before which the layout methods do nothing.
// The split is remembered as m_questionGridShare, the question grid's part of the data height
// without the headers; LayOutPage and OnSplitterMoved write it and OnSize reads it. Column widths
// are cached by grid width, so a change of options has to force them. The row lookups return null
// for rows without an item, and callers test for that.
constexpr int kBarWidth = 20;
// Menu number for the question grid's header; OnHeaderMenu takes 211 for the response grid.
constexpr int kHeaderMenu = 201;

// The option flags of the view options (see CTideSettings::LoadViewOptions).
int OptionFlagOf(unsigned id) {
  // These indexes must match the ones LayOutQuestionColumns and LayOutResponseColumns read, or a
  // menu entry would flip one option and show another. -1 means that the id is no display option.
  switch (id) {
    case ID_VIEW_QUESTION_CODES:
      return 9;
    case ID_VIEW_SHORTCUTS:
      return 6;
    case ID_VIEW_SHORT_CAPTIONS:
      return 7;
    case ID_VIEW_LONG_CAPTIONS:
      return 8;
    case ID_VIEW_QUESTION_VOLUMES:
      return 10;
    case ID_VIEW_RESPONSE_CODES:
      return 17;
    case ID_VIEW_ENTRY_CODES:
      return 16;
    case ID_VIEW_RESPONSE_VOLUMES:
      return 18;
    default:
      return -1;
  }
}

wxFont MakeHeaderFont() {
  // Calibri where the desktop has it, else its sans font.
  wxFontInfo info(10);
  info.Bold();
  if (wxFontEnumerator::IsValidFacename("Calibri"))
    info.FaceName("Calibri");
  else
    info.Family(wxFONTFAMILY_SWISS);
  return wxFont(info);
}

}  // namespace

// The order of the steps matters: the grids exist before gestures and callbacks attach to them,
// the fonts before SetUpGrids uses them, and the headers before their heights are read for the
// splitter.
CRightReconciliationPage::CRightReconciliationPage(wxWindow* parent, CWaveAppCore& core,
                                                   int initialQuestionGridHeight)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxWANTS_CHARS),
      m_core(core),
      m_factory(MakePageCommands(core)),
      m_initialQuestionGridHeight(initialQuestionGridHeight),
      m_questionRows(kInvalidKey, kInvalidRow),
      m_sourceQuestionRows(kInvalidSourceKey, kInvalidRow),
      m_responseRows(kInvalidKey, kInvalidRow),
      m_sourceResponseRows(kInvalidSourceKey, kInvalidRow),
      m_flashTimer(this) {
  // The bars, grids and splitter are children of this panel, which deletes them; the page keeps
  // plain pointers.
  m_questionOverview = new COverviewBar(this);
  m_responseOverview = new COverviewBar(this);
  m_questionGrid = new CWaveGridCtrl(this, 0);
  m_responseGrid = new CWaveGridCtrl(this, 1);
  SetUpRematchGestures();
  m_responseGrid->m_headerClicksToOwner = true;

  // The page owns the image lists and the grids only borrow them, so the destructor has to detach
  // them.
  m_questionImages = std::make_unique<wxImageList>(16, 16, true, 0);
  m_responseImages = std::make_unique<wxImageList>(16, 16, true, 0);
  AddStatusImages(*m_questionImages);
  AddStatusImages(*m_responseImages);
  BuildQuestionImageList(*m_questionImages);
  m_questionGrid->SetImageList(m_questionImages.get());
  m_responseGrid->SetImageList(m_responseImages.get());

  m_headerFont = MakeHeaderFont();
  m_normalFont = GetFont();
  m_boldFont = m_normalFont.Bold();
  SetUpGrids();

  m_splitter = new CSplitterBar(this);
  m_splitter->SetPanes({m_questionOverview, m_questionGrid}, {m_responseOverview, m_responseGrid});
  // Neither pane can be made smaller than its own header rows.
  m_splitter->SetMinimumHeights(m_questionGrid->GetFixedRowsHeight(),
                                m_responseGrid->GetFixedRowsHeight());
  m_splitter->onMoved = [this] { OnSplitterMoved(); };

  m_questionGrid->onFocusChanged = [this](int row, int) { OnQuestionFocusChanged(row); };
  m_responseGrid->onFocusChanged = [this](int row, int) { OnResponseFocusChanged(row); };
  m_responseGrid->m_headerClicksToOwner = true;
  m_responseGrid->onHeaderClick = [this](int row, int column) { return OnResponseHeaderClick(row, column) ? 1 : 0; };
  m_questionOverview->onClick = [this](int index) { OnOverviewClick(true, index); };
  m_responseOverview->onClick = [this](int index) { OnOverviewClick(false, index); };
  m_questionGrid->onRightClick = [this](int row, int column) {
    // A right click first ends a re-match waiting for its target, so that the menu does not open
    // in the middle of one.
    CancelQuestionRematch();
    if (row < CWaveGridCtrl::kFixedRows || column < CWaveGridCtrl::kFixedColumns)
      OnHeaderMenu(*m_questionGrid, row, column);
    else
      OnCellMenu(*m_questionGrid, row, column);
  };
  m_responseGrid->onRightClick = [this](int row, int column) {
    CancelResponseRematch();
    if (row < CWaveGridCtrl::kFixedRows || column < CWaveGridCtrl::kFixedColumns)
      OnHeaderMenu(*m_responseGrid, row, column);
    else
      OnCellMenu(*m_responseGrid, row, column);
  };
  Bind(wxEVT_SIZE, &CRightReconciliationPage::OnSize, this);
  Bind(wxEVT_TIMER, &CRightReconciliationPage::OnFlashTimer, this);
  // Escape ends an armed re-match or merge; neither it nor Enter closes the page.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) CancelArmed();
    // Without Skip the key goes no further, so neither the grids nor a surrounding dialog see
    // Escape or Enter here.
    if (event.GetKeyCode() == WXK_ESCAPE || event.GetKeyCode() == WXK_RETURN) return;
    // Ctrl+C and Ctrl+A copy and select in the grid holding the focus.
    if (event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'C' || event.GetKeyCode() == 'A') &&
        RunEditCommand(event.GetKeyCode() == 'C' ? ID_EDIT_COPY : ID_EDIT_SELECT_ALL, wxWindow::FindFocus()))
      return;
    // Ctrl+C and Ctrl+A also get here when the focus is outside both grids or nothing was copied,
    // so other controls still receive them.
    event.Skip();
  });

  // Must come before LayOutPage, which returns at once while this is false.
  m_initialised = true;
  LayOutPage(m_initialQuestionGridHeight);
}

// The members, image lists included, are destroyed before the base class deletes the child grids.
// Without detaching them the grids would hold dangling pointers for that time.
CRightReconciliationPage::~CRightReconciliationPage() {
  m_flashTimer.Stop();
  m_questionGrid->SetImageList(nullptr);
  m_responseGrid->SetImageList(nullptr);
}

std::string CRightReconciliationPage::Text(unsigned id) const {
  return platform::strings::LoadString(id);
}

void CRightReconciliationPage::SetUpGrids() {
  for (CWaveGridCtrl* grid : {m_questionGrid, m_responseGrid}) {
    grid->SetDefaultCellFont(m_normalFont);
    // The columns must exist before the headers are written and the widths set; the width methods
    // return early when the column count differs.
    grid->SetUpColumns(grid == m_questionGrid ? kQuestionColumnCount : kResponseColumnCount);
    grid->SetRowNumberFont(m_headerFont);
  }
  SetUpQuestionHeader();
  SetUpResponseHeader();
  // The question columns go first because the response widths are computed from the question
  // grid's column 0.
  LayOutQuestionColumns(true);
  LayOutResponseColumns(true);
}

namespace {

void WriteHeader(CWaveGridCtrl& grid, const wxFont& font, int row, int column,
                 const std::string& text) {
  grid.SetItemText(row, column, text);
  grid.SetCellFont(row, column, font);
  grid.SetCellAlignment(row, column, wxALIGN_CENTRE, wxALIGN_CENTRE);
}

}  // namespace

// Column 0 spans both header rows, campaign columns are 1 to 6 and source columns 7 to 13. Other
// code uses these numbers directly, for example 4 and 10 as the cells to go to and 9 for the
// VolumeID, so moving a column means changing them too.
void CRightReconciliationPage::SetUpQuestionHeader() {
  CWaveGridCtrl& g = *m_questionGrid;
  g.SetCellSize(0, 0, 2, 1);
  g.SetCellSize(0, 1, 1, 6);
  g.SetCellSize(0, 7, 1, 7);
  WriteHeader(g, m_headerFont, 0, 1, Text(IDS_CAMPAIGN_QUESTIONS));
  WriteHeader(g, m_headerFont, 0, 7, Text(IDS_SOURCE_QUESTIONS));
  const unsigned titles[] = {0, 0, IDS_CODE, IDS_SHORTCUT, IDS_SHORT_CAPTION, IDS_LONG_CAPTION};
  // Both sides share one list of titles: for side 1 and i 2 the column is 1 + 6 + 2 = 9, the
  // source code. A 0 in the list gives a blank title.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 6; ++i)
      WriteHeader(g, m_headerFont, 1, 1 + side * 6 + i, titles[i] ? Text(titles[i]) : " ");
  WriteHeader(g, m_headerFont, 1, 13, Text(IDS_VOLUME));
}

// Campaign columns are 1 to 4 and source columns 5 to 9. The header sort and the background
// painting depend on these positions.
void CRightReconciliationPage::SetUpResponseHeader() {
  CWaveGridCtrl& g = *m_responseGrid;
  g.SetCellSize(0, 0, 2, 1);
  g.SetCellSize(0, 1, 1, 4);
  g.SetCellSize(0, 5, 1, 5);
  WriteHeader(g, m_headerFont, 0, 1, Text(IDS_CAMPAIGN_RESPONSES));
  WriteHeader(g, m_headerFont, 0, 5, Text(IDS_SOURCE_RESPONSES));
  WriteHeader(g, m_headerFont, 1, 1, " ");
  WriteHeader(g, m_headerFont, 1, 5, "");
  // The source side lies four columns further on, so the entry codes land in 3 and 7.
  for (int side = 0; side < 2; ++side) {
    WriteHeader(g, m_headerFont, 1, 2 + side * 4, Text(IDS_CODE));
    WriteHeader(g, m_headerFont, 1, 3 + side * 4, Text(IDS_ENTRY_CODE));
    WriteHeader(g, m_headerFont, 1, 4 + side * 4, Text(IDS_SHORT_CAPTION));
  }
  WriteHeader(g, m_headerFont, 1, 9, Text(IDS_VOLUME));
}

void CRightReconciliationPage::WriteRowNumber(CWaveGridCtrl& grid, int row) {
  // Rows 0 and 1 are headers, so row 2 is numbered 1.
  grid.SetItemText(row, 0, std::to_string(row - 1));
}

// ---- Layout ----

int CRightReconciliationPage::GetQuestionGridHeight() const {
  return m_questionGrid->GetClientSize().y;
}

// Height the overview bar needs for its data part. With 260 pixels visible below the header, 100
// pixels of rows give 102, while 500 pixels of rows, or none at all, give 264.
int CRightReconciliationPage::NeededDataHeight(const CWaveGridCtrl& grid) const {
  const int d = grid.GetClientSize().y - grid.GetFixedRowsHeight();
  const int s = grid.GetScrollableRowsHeight();
  if (s == 0) return d + 4;
  return s < d ? s + 2 : d + 4;
}

void CRightReconciliationPage::UpdateBarHeights() {
  struct {
    COverviewBar* bar;
    CWaveGridCtrl* grid;
  } pairs[] = {{m_questionOverview, m_questionGrid}, {m_responseOverview, m_responseGrid}};
  for (auto& p : pairs) {
    p.bar->m_headerHeight = p.grid->GetFixedRowsHeight();
    const int needed = NeededDataHeight(*p.grid);
    // The marker is dropped only when the height changes, since its old position belonged to the
    // old height.
    if (needed != p.bar->m_barHeight) {
      p.bar->m_barHeight = needed;
      p.bar->m_marker = -1;
    }
    // Repainted in any case, as the header height may have changed alone.
    p.bar->Refresh();
  }
}

// Places everything for a given question grid height and records the resulting share, whereas
// OnSize goes the other way, from share to height.
void CRightReconciliationPage::LayOutPage(int questionGridHeight) {
  if (!m_initialised) return;
  const wxSize client = GetClientSize();
  int h = questionGridHeight;
  // With -1, or a height that would leave no room below, the question grid takes two thirds: 600
  // of 900 pixels.
  if (h == -1 || h >= client.y) h = client.y * 2 / 3;
  const int gap = CSplitterBar::Thickness();
  // Negative sizes are cut to 0, because wxWidgets reads -1 as a default and not as a size.
  m_questionGrid->SetSize(kBarWidth + 1, 0, std::max(0, client.x - kBarWidth - 1), h);
  m_questionOverview->SetSize(0, 0, kBarWidth, h);
  m_responseGrid->SetSize(kBarWidth + 1, h + gap, std::max(0, client.x - kBarWidth - 1),
                          std::max(0, client.y - h - gap));
  m_responseOverview->SetSize(0, h + gap, kBarWidth, std::max(0, client.y - h - gap));
  m_questionGrid->KeepHeaderFrozen();
  m_responseGrid->KeepHeaderFrozen();
  // Widths come after the grids are sized, as they are worked out from the client width.
  LayOutQuestionColumns(false);
  LayOutResponseColumns(false);
  m_splitter->PlaceSelf();
  const int data =
      client.y - gap - m_questionGrid->GetFixedRowsHeight() - m_responseGrid->GetFixedRowsHeight();
  // With 500 pixels for data, a 40 pixel header and h at 290, the share is 250 / 500 = 0.5. When
  // the headers leave no room, the old share stays and nothing is divided by zero.
  if (data > 0)
    m_questionGridShare =
        static_cast<float>(h - m_questionGrid->GetFixedRowsHeight()) / static_cast<float>(data);
  UpdateBarHeights();
  Refresh();
}

void CRightReconciliationPage::OnSize(wxSizeEvent& event) {
  // Lets the default size handling run as well.
  event.Skip();
  const wxSize size = event.GetSize();
  // The first size event counts as no change in width; the test for m_questionWidthsFor being 0
  // below still gets the columns laid out then.
  const int dx = m_previousSize.x == 0 && m_previousSize.y == 0 ? 0 : size.x - m_previousSize.x;
  m_previousSize = size;
  if (!m_initialised) return;
  const wxSize client = GetClientSize();
  const int gap = CSplitterBar::Thickness();
  const int fixedQ = m_questionGrid->GetFixedRowsHeight(),
            fixedR = m_responseGrid->GetFixedRowsHeight();
  const int data = std::max(0, client.y - fixedQ - fixedR - gap);
  // The headers keep their height and only the data part is shared out: 701 pixels at a share of
  // 0.5 give 351, and with a 40 pixel header h is 391. The share itself is not rewritten here, so
  // rounding does not build up over many resizes.
  const int h =
      fixedQ + static_cast<int>(std::ceil(static_cast<float>(data) * m_questionGridShare));
  m_questionGrid->SetSize(kBarWidth + 1, 0, std::max(0, client.x - kBarWidth - 1), h);
  m_questionOverview->SetSize(0, 0, kBarWidth, h);
  m_responseGrid->SetSize(kBarWidth + 1, h + gap, std::max(0, client.x - kBarWidth - 1),
                          std::max(0, client.y - h - gap));
  m_responseOverview->SetSize(0, h + gap, kBarWidth, std::max(0, client.y - h - gap));
  m_questionGrid->KeepHeaderFrozen();
  m_responseGrid->KeepHeaderFrozen();
  // A change in height alone leaves the widths as they are, so the columns are not touched.
  if (dx != 0 || m_questionWidthsFor == 0) {
    LayOutQuestionColumns(false);
    LayOutResponseColumns(false);
  }
  m_splitter->PlaceSelf();
  UpdateBarHeights();
  Refresh();
}

// Takes the share from where the splitter left the grid, so that the next resize keeps the user's
// proportion.
void CRightReconciliationPage::OnSplitterMoved() {
  UpdateBarHeights();
  const wxSize client = GetClientSize();
  const int data = client.y - CSplitterBar::Thickness() - m_questionGrid->GetFixedRowsHeight() -
                   m_responseGrid->GetFixedRowsHeight();
  if (data > 0)
    m_questionGridShare =
        static_cast<float>(m_questionGrid->GetSize().y - m_questionGrid->GetFixedRowsHeight()) /
        static_cast<float>(data);
}

void CRightReconciliationPage::LayOutQuestionColumns(bool force) {
  if (m_questionGrid->GetNumberCols() != kQuestionColumnCount) return;
  const int width = m_questionGrid->GetClientSize().x;
  // A forced call goes on at the same width, which is needed when the options and not the size
  // have changed.
  if (!force && width == m_questionWidthsFor) return;
  m_questionWidthsFor = width;
  const auto& f = m_core.Settings().viewOptions.flags;
  // The flags are listed in the order of the struct's fields, not by number: code, shortcut, short
  // caption, long caption, volume.
  const SQuestionColumnOptions options{f[9] != 0, f[6] != 0, f[7] != 0, f[8] != 0, f[10] != 0};
  const auto widths = QuestionColumnWidths(width, 2, options);
  // Batching holds back repainting until every column has its new width.
  m_questionGrid->BeginBatch();
  for (int column = 0; column < kQuestionColumnCount; ++column)
    m_questionGrid->SetColSize(column, widths[column]);
  m_questionGrid->EndBatch();
}

void CRightReconciliationPage::LayOutResponseColumns(bool force) {
  if (m_responseGrid->GetNumberCols() != kResponseColumnCount) return;
  const int width = m_responseGrid->GetClientSize().x;
  if (!force && width == m_responseWidthsFor) return;
  m_responseWidthsFor = width;
  const auto& f = m_core.Settings().viewOptions.flags;
  const SResponseColumnOptions options{f[17] != 0, f[16] != 0, f[18] != 0};
  // Reads the question grid's column 0, so that grid must have its widths by now.
  const auto widths = ResponseColumnWidths(width, 2, m_questionGrid->GetColSize(0), options);
  m_responseGrid->BeginBatch();
  for (int column = 0; column < kResponseColumnCount; ++column)
    m_responseGrid->SetColSize(column, widths[column]);
  m_responseGrid->EndBatch();
}

bool CRightReconciliationPage::IsDisplayOptionOn(unsigned id) const {
  const int flag = OptionFlagOf(id);
  return flag >= 0 && m_core.Settings().viewOptions.flags[static_cast<std::size_t>(flag)] != 0;
}

// Works on a copy of the options, flips one flag and assigns the whole set back. False means the
// id is no display command and nothing changed.
bool CRightReconciliationPage::RunDisplayCommand(unsigned id) {
  const int flag = OptionFlagOf(id);
  if (flag < 0) return false;
  SViewOptions options = m_core.Settings().viewOptions;
  auto& value = options.flags[static_cast<std::size_t>(flag)];
  value = value ? 0 : 1;
  m_core.Settings().viewOptions.Assign(options);
  // These three flags belong to the response grid, all others to the question grid. The layout is
  // forced because the width is unchanged and the cache would skip it.
  if (flag == 17 || flag == 16 || flag == 18) {
    LayOutResponseColumns(true);
    m_responseGrid->ForceRefresh();
  } else {
    LayOutQuestionColumns(true);
    m_questionGrid->ForceRefresh();
  }
  return true;
}

void CRightReconciliationPage::OnHeaderMenu(CWaveGridCtrl& grid, int, int) {
  wxMenu menu;
  const bool questions = &grid == m_questionGrid;
  if (!platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(),
                                    questions ? kHeaderMenu : 211, 1))
    return;
  // The check marks are set each time from the current settings, so the menu needs no state of its
  // own.
  for (wxMenuItem* item : menu.GetMenuItems())
    if (item->IsCheckable()) item->Check(IsDisplayOptionOn(platform::ui::CommandId(item->GetId())));
  unsigned chosen = 0;
  // The handler only notes the choice. PopupMenu returns once the menu is closed, and the command
  // then runs outside the menu's event; 0 means the menu was dismissed.
  menu.Bind(wxEVT_MENU, [&chosen](wxCommandEvent& event) { chosen = platform::ui::CommandId(event.GetId()); });
  PopupMenu(&menu);
  if (chosen) RunDisplayCommand(chosen);
}

// ---- Row lookups ----

nuvra_wave::CQuestion* CRightReconciliationPage::QuestionOfRow(int row) const {
  // Placeholder rows have keys below 0 and give null, as does a page without a campaign.
  const long key = m_questionRows.GetKeyOfRow(row);
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  return key > 0 && campaign ? campaign->FindQuestion(static_cast<std::int32_t>(key)) : nullptr;
}

nuvra_wave::CVolume* CRightReconciliationPage::VolumeOfRow(int row) const {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  // The row is checked before the grid is asked for its item data, so a focus row of -1 can be
  // passed in.
  if (!campaign || row < CWaveGridCtrl::kFixedRows || row >= m_questionGrid->GetRowCount())
    return nullptr;
  return campaign->FindVolume(static_cast<std::int32_t>(m_questionGrid->GetItemData(row, 9)));
}

::CQuestion* CRightReconciliationPage::SourceQuestionOfRow(int row) const {
  // A source ID is looked up within its volume's questionnaire, so the volume has to be found
  // first.
  nuvra_wave::CVolume* volume = VolumeOfRow(row);
  if (!volume || !volume->SourceQuestionnaire) return nullptr;
  const std::string key =
      const_cast<CQuestionSourceRowMultiMapper&>(m_sourceQuestionRows).GetKeyOfRow(row);
  if (key == kInvalidSourceKey) return nullptr;
  ::CQuestion* question = nullptr;
  // std::stoi throws on text that is no number or is out of range; such a key then counts as a row
  // without a source question.
  try {
    if (!volume->SourceQuestionnaire->FindQuestionById(std::stoi(key), question)) return nullptr;
  } catch (...) {
    return nullptr;
  }
  return question;
}

nuvra_wave::CModality* CRightReconciliationPage::ResponseOfRow(int row) const {
  const long key = m_responseRows.GetKeyOfRow(row);
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  return key > 0 && campaign ? campaign->FindModality(static_cast<std::int32_t>(key)) : nullptr;
}

const CModalite* CRightReconciliationPage::SourceResponseOfRow(int row) const {
  // Source responses are looked up only in the current source question, so the result is valid
  // just for the rows shown for it.
  if (!m_currentSourceQuestion) return nullptr;
  const std::string key =
      const_cast<CModalitySourceRowMultiMapper&>(m_sourceResponseRows).GetKeyOfRow(row);
  if (key == kInvalidSourceKey) return nullptr;
  const CModalite* response = nullptr;
  try {
    // The cast selects the const lookup, which fits the const result pointer.
    if (!static_cast<const ::CQuestion*>(m_currentSourceQuestion)
             ->FindModaliteById(std::stoi(key), response))
      return nullptr;
  } catch (...) {
    return nullptr;
  }
  return response;
}

// Placeholder keys are turned into -1, so callers meet a single value for no response.
long CRightReconciliationPage::GetCurrentResponseID() const {
  const long key = m_responseRows.GetKeyOfRow(m_responseGrid->GetFocusRow());
  return key > 0 ? key : -1;
}

long CRightReconciliationPage::GetCurrentQuestionID() const {
  return m_currentQuestion ? m_currentQuestion->QuestionID : -1;
}

// A question shown in several rows is entered at its first; one not on the page leaves the focus
// where it is.
void CRightReconciliationPage::GoToQuestion(std::int32_t questionID) {
  const int row = m_questionRows.GetFirstRowOfKey(questionID);
  if (row == kInvalidRow) return;
  m_questionGrid->GoToCell(row, 4);
}

// Drops the model pointers together with the row maps, so no lookup can reach objects of the
// former contents. The wave id and the grids' own rows are left alone.
void CRightReconciliationPage::ResetContents() {
  m_currentQuestion = nullptr;
  m_currentSourceQuestion = nullptr;
  m_currentVolume = nullptr;
  m_questionOverview->Clear();
  m_responseOverview->Clear();
  m_questionRows.RemoveAll();
  m_sourceQuestionRows.RemoveAll();
  m_responseRows.RemoveAll();
  m_sourceResponseRows.RemoveAll();
  m_sourceEntryCodes.clear();
  m_shownQuestionRow = -1;
  m_currentResponseRow = -1;
}

// ---- Flashes ----

void CRightReconciliationPage::SetRowBackground(CWaveGridCtrl& grid, int row, Colour colour) {
  // The text cells carry a row's background, as the row painters set it.
  const bool questions = &grid == m_questionGrid;
  for (int column = 1; column < grid.GetNumberCols(); ++column) {
    // The columns left out, 1, 2, 7 and 8 for questions and 1 and 5 for responses, are the ones
    // with blank titles and keep their background.
    const bool text = questions ? (column >= 3 && column <= 6) || (column >= 9 && column <= 13)
                                : (column >= 2 && column <= 4) || (column >= 6 && column <= 9);
    if (text) grid.SetItemBkColour(row, column, colour);
  }
}

// Paints the end colours before stopping the timer, so no row is left halfway through a fade.
void CRightReconciliationPage::FinishFlashes() {
  PaintFlashes(m_flashes.FinishAll());
  m_flashTimer.Stop();
}

void CRightReconciliationPage::OnFlashTimer(wxTimerEvent&) {
  PaintFlashes(m_flashes.Tick());
  // The timer runs only while something fades; whoever adds a flash has to start it again.
  if (m_flashes.IsEmpty()) m_flashTimer.Stop();
}

void CRightReconciliationPage::PaintFlashes(const std::vector<SFlashPaint>& paints) {
  for (const SFlashPaint& paint : paints) {
    CWaveGridCtrl& grid = paint.grid == 1 ? *m_questionGrid : *m_responseGrid;
    // A fade remembers a row number, and the grid may have become shorter since it began.
    if (paint.row >= grid.GetRowCount()) continue;
    // A fade that ends on the grid's own colour leaves the cells to it.
    const Colour colour =
        paint.done && paint.colour == grid.DefaultBackground() ? kDefaultColour : paint.colour;
    SetRowBackground(grid, paint.row, colour);
    grid.ForceRefresh();
  }
}

}  // namespace tide
