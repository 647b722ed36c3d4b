/*
 * Runs a four-page wizard that picks waves, takes a name and a backup choice, asks for
 * confirmation, and then merges. The last page holds references to the first two and reads their
 * choices once, when it starts. Its run goes through an optional file copy, an export on its own
 * thread and a command handed to the supplied worker. A 100 ms timer on the UI thread watches the
 * export and then the command through atomics, and it also acts on a cancel. Failure, cancellation
 * and success all end in Finish, which sets the buttons for the last time.
 */
#include "campaign/dialogs/MergeWavesSheet.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/model/Campaign.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;
namespace fs = std::filesystem;
using platform::strings::LoadString;

namespace {

// Fills a string-table text with one value. Only the first "%s" is replaced, so "Failed: %s" with
// "disk full" gives "Failed: disk full". A text without the mark comes back unchanged and the
// value is dropped.
std::string WithText(unsigned id, const std::string& value) {
  std::string text = LoadString(id);
  if (const auto pos = text.find("%s"); pos != std::string::npos) text.replace(pos, 2, value);
  return text;
}

// The waves item is Custom, so the page builds it in CreateCustomControl. Its id there must match
// the one used here.
ui::CDialogTemplate SelectionTemplate() {
  using ui::CtrlKind;
  using P = CMergeWavesSelectionPage;
  return {
      P::IDD,
      "Merge Waves - Wave Selection",
      300,
      160,
      false,
      true,
      {{ui::IDC_STATIC, CtrlKind::Static,
        "Choose the waves to include in the merge. All waves must be contiguous and reconciled.", 7,
        7, 286, 18},
       {P::IDC_WAVES, CtrlKind::Custom, "", 7, 28, 286, 125}}};
}

// The chapters box is created hidden, yet DoDataExchange still names its id, so the item has to
// stay in the template.
ui::CDialogTemplate OptionsTemplate() {
  using ui::CtrlKind;
  using P = CMergeWavesOptionsPage;
  return {
      P::IDD,
      "Merge Waves - Options",
      300,
      160,
      false,
      true,
      {{ui::IDC_STATIC, CtrlKind::Static,
        "Set the name of the wave created by the merge (leave blank to use the default):", 7, 7,
        286, 18},
       {P::IDC_NAME, CtrlKind::Edit, "", 7, 28, 286, 14},
       {P::IDC_BACKUP, CtrlKind::CheckBox, "Create a backup copy of the .vad file", 7, 50, 286, 10},
       {P::IDC_KEEP_CHAPTERS, CtrlKind::CheckBox, "Keep chapters added in Duvodi", 7, 64, 286, 10,
        ui::kCtrlHidden}}};
}

ui::CDialogTemplate ConfirmationTemplate() {
  return {CMergeWavesConfirmationPage::IDD,
          "Merge Waves - Confirmation",
          300,
          160,
          false,
          true,
          {{ui::IDC_STATIC, ui::CtrlKind::Static,
            "Click on the Merge button to merge the selected waves. ", 7, 7, 286, 18}}};
}

// The bar and the status line are Custom and come from CreateCustomControl. The details box starts
// hidden, and Finish shows it when there is an error text.
ui::CDialogTemplate FinalTemplate() {
  using ui::CtrlKind;
  using P = CMergeWavesFinalPage;
  return {P::IDD,
          "Merge Waves",
          300,
          160,
          false,
          true,
          {{ui::IDC_STATIC, CtrlKind::Static, "Merge progress:", 7, 7, 286, 8},
           {P::IDC_PROGRESS, CtrlKind::Custom, "", 7, 18, 286, 12},
           {P::IDC_STATUS, CtrlKind::Custom, "...doing something...", 7, 34, 286, 8},
           {P::IDC_FAILED, CtrlKind::Static, "", 7, 48, 286, 18},
           {P::IDC_DETAILS, CtrlKind::Edit, "", 7, 68, 286, 85,
            ui::kCtrlMultiLine | ui::kCtrlReadOnly | ui::kCtrlHidden}}};
}

// A wizard shows its active page's caption as its title.
void ShowCaption(ui::CPropertyPage& page) {
  if (ui::CPropertySheet* sheet = page.GetSheet()) sheet->SetTitle(page.GetCaption());
}

// The Next button belongs to the sheet and is shared by its pages, so a text set by one page stays
// until another sets its own. That is why the options page sets its text on each activation:
// coming back from the confirmation would otherwise leave the merge text on it.
void SetNextText(ui::CPropertySheet* sheet, unsigned id) {
  if (!sheet) return;
  if (wxWindow* next = sheet->GetDlgItem(ui::ID_WIZNEXT))
    next->SetLabel(wxString::FromUTF8(LoadString(id)));
}

}  // namespace

// ---- the progress bar ------------------------------------------------

CMergeProgressBar::CMergeProgressBar(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE) {
  // With this style wx does not erase the background itself, so the paint handler has to clear the
  // whole area before drawing.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    // The gauge's maximum is 100, the same bound SetValue clamps to, so the filled part cannot
    // exceed the bar.
    wxRendererNative::Get().DrawGauge(this, dc, GetClientRect(), m_value, 100);
  });
}

// Out-of-range values are clamped, not refused: 120 is stored as 100. Refresh only marks the
// window for repainting. A caller that needs the bar drawn at once must call Update as well, as
// the final page's SetProgress does.
void CMergeProgressBar::SetValue(int value) {
  m_value = std::clamp(value, 0, 100);
  Refresh();
}

CMergeStatusText::CMergeStatusText(wxWindow* parent, wxWindowID id, const wxString& text)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
      m_text(text) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetParent()->GetFont());
    dc.SetTextForeground(GetParent()->GetForegroundColour());
    const int height = dc.GetTextExtent(m_text).GetHeight();
    // Centres the line vertically: a 14 pixel text in a 20 pixel window starts at 3. A text taller
    // than the window starts at 0, so its top is not cut off.
    dc.DrawText(m_text, 0, std::max(0, (GetClientSize().GetHeight() - height) / 2));
  });
}

// Stores the text in m_text, which the paint handler and GetLabel read. The same text again
// returns early and causes no repaint.
void CMergeStatusText::SetLabel(const wxString& text) {
  if (text == m_text) return;
  m_text = text;
  Refresh();
}

// ---- wave selection ----------------------------------------------------

CMergeWavesSelectionPage::CMergeWavesSelectionPage(CWaveAppCore& core)
    : CPropertyPage(SelectionTemplate()), m_core(core) {}

wxWindow* CMergeWavesSelectionPage::CreateCustomControl(const ui::CDialogControl& control,
                                                        wxWindow* parent) {
  if (control.id != IDC_WAVES) return CPropertyPage::CreateCustomControl(control, parent);
  auto* list = new ui::CCheckListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                                      wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL);
  // A tick can change which other rows may be ticked and whether the merge is possible, so both
  // are worked out again. OnSetActive is called directly here for its button logic.
  list->Bind(ui::EVT_CHECKLIST_CHECKED, [this](wxCommandEvent&) {
    UpdateRows();
    OnSetActive();
  });
  return list;
}

bool CMergeWavesSelectionPage::OnInitDialog() {
  m_list = Item<ui::CCheckListCtrl>(IDC_WAVES);
  CPropertyPage::OnInitDialog();
  const int width = m_list->GetClientSize().x;
  // The three widths share the client width, with 2 pixels left over. At 286 pixels the first
  // column gets 57 - 2 = 55, the second 143 and the third 286 - 55 - 143 - 2 = 86.
  const int enable = width * 20 / 100 - 2, waves = width * 50 / 100;
  m_list->AppendColumn(wxString::FromUTF8(LoadString(IDS_MERGE_ENABLE)), wxLIST_FORMAT_CENTRE,
                       enable);
  m_list->AppendColumn(wxString::FromUTF8(LoadString(IDS_MERGE_WAVES_COLUMN)), wxLIST_FORMAT_LEFT,
                       waves);
  m_list->AppendColumn(wxString::FromUTF8(LoadString(IDS_MERGE_AVAILABILITY)), wxLIST_FORMAT_LEFT,
                       width - enable - waves - 2);
  // Without a campaign m_rows stays empty and the list shows no rows.
  if (const nuvra_wave::CCampaign* campaign = m_core.GetCampaign())
    m_rows = ListMergeWaves(*campaign);
  // Rows are appended in the order of m_rows, so a list row's index is also its index in m_rows.
  // UpdateRows and GetSelectedWaveIDs rely on this; sorting or filtering the list alone would pick
  // the wrong waves.
  for (const SMergeWaveRow& row : m_rows) {
    const long index = m_list->AppendRow({"", wxString::FromUTF8(row.name), ""});
    m_list->SetCellToolTip(index, 0, wxString::FromUTF8(LoadString(IDS_MERGE_INCLUDE_TIP)));
    m_list->SetCellToolTip(index, 1, wxString::FromUTF8(row.description));
  }
  // The third column was left blank above, and this call fills it and sets which rows are enabled.
  UpdateRows();
  return true;
}

// Passes the ticks of the whole list to MergeRowStates in one call, then writes back each row's
// enabled state and availability text. The ticks themselves are left as they are.
void CMergeWavesSelectionPage::UpdateRows() {
  std::vector<bool> ticked;
  for (long row = 0; row < m_list->GetRowCount(); ++row) ticked.push_back(m_list->IsChecked(row));
  const auto states = MergeRowStates(m_rows, ticked);
  for (long row = 0; row < static_cast<long>(states.size()); ++row) {
    m_list->SetRowEnabled(row, states[row].enabled);
    m_list->SetItem(row, 2, wxString::FromUTF8(states[row].availability));
  }
}

// Runs on activation and again after each tick. Next is the one button this first page can enable,
// and CanMergeTicked decides it from the ticks.
bool CMergeWavesSelectionPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  ShowCaption(*this);
  std::vector<bool> ticked;
  // The list is null until OnInitDialog has run, and then no ticks are collected.
  for (long row = 0; m_list && row < m_list->GetRowCount(); ++row)
    ticked.push_back(m_list->IsChecked(row));
  GetSheet()->SetWizardButtons(0);
  GetSheet()->SetWizardButtons(CanMergeTicked(ticked) ? ui::PSWIZB_NEXT : 0);
  return true;
}

// Gives the ids of the ticked rows in list order, from top to bottom. The result is empty when
// nothing is ticked or the list does not exist yet.
std::vector<std::int32_t> CMergeWavesSelectionPage::GetSelectedWaveIDs() const {
  std::vector<std::int32_t> ids;
  for (long row = 0; m_list && row < m_list->GetRowCount(); ++row)
    if (m_list->IsChecked(row) && row < static_cast<long>(m_rows.size()))
      ids.push_back(m_rows[row].waveId);
  return ids;
}

// ---- options -----------------------------------------------------------

CMergeWavesOptionsPage::CMergeWavesOptionsPage(CWaveAppCore& core)
    : CPropertyPage(OptionsTemplate()), m_core(core) {}

// Ties the controls to the members. GetWaveName and GetBackup return these members, so they give
// the values of the last exchange and not what a control shows at the moment.
void CMergeWavesOptionsPage::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_NAME, m_waveName);
  ui::DDX_Check(dx, IDC_BACKUP, m_backup);
  ui::DDX_Check(dx, IDC_KEEP_CHAPTERS, m_keepChapters);
}

bool CMergeWavesOptionsPage::OnInitDialog() {
  // An unsaved campaign has no file to copy. The choice is cleared before the base class sets up
  // the page, and the box is disabled below, so the user cannot tick it.
  if (!m_core.HasCampaignFile()) m_backup = 0;
  CPropertyPage::OnInitDialog();
  const bool canBackUp = m_core.HasCampaignFile();
  EnableItem(IDC_BACKUP, canBackUp);
  if (wxWindow* box = GetDlgItem(IDC_BACKUP))
    box->SetToolTip(canBackUp
                        ? "Create a backup copy of the campaign (.vad) file."
                        : "The campaign has not yet been saved to file and cannot be backed up.");
  return true;
}

bool CMergeWavesOptionsPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  ShowCaption(*this);
  GetSheet()->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  SetNextText(GetSheet(), IDS_MERGE_NEXT);
  return true;
}

// ---- confirmation ------------------------------------------------------

CMergeWavesConfirmationPage::CMergeWavesConfirmationPage()
    : CPropertyPage(ConfirmationTemplate()) {}

// The Next button carries the merge text here, but this page starts nothing itself. Moving on
// activates the final page, and that activation begins the run.
bool CMergeWavesConfirmationPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  ShowCaption(*this);
  GetSheet()->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  SetNextText(GetSheet(), IDS_MERGE_BUTTON);
  return true;
}

// ---- the run -----------------------------------------------------------

CMergeWavesFinalPage::CMergeWavesFinalPage(SMergeWavesServices services,
                                           CMergeWavesSelectionPage& selection,
                                           CMergeWavesOptionsPage& options)
    : CPropertyPage(FinalTemplate()),
      m_services(std::move(services)),
      m_selection(selection),
      m_options(options) {}

// The timer stops first, so no further poll reaches a page being destroyed. The export thread uses
// members through this, and destroying a joinable std::thread ends the program, so it is joined
// here before the members go. After a normal run it has already been joined and this part is
// skipped.
CMergeWavesFinalPage::~CMergeWavesFinalPage() {
  if (m_timer) m_timer->Stop();
  // Never left running behind the wizard.
  if (m_export.joinable()) {
    // Blocks until the export returns. RemoveOutputIfNew reads m_exported, which the thread
    // writes, so it must come second.
    StopExport();
    RemoveOutputIfNew();
  }
}

wxWindow* CMergeWavesFinalPage::CreateCustomControl(const ui::CDialogControl& control,
                                                    wxWindow* parent) {
  if (control.id == IDC_STATUS)
    return new CMergeStatusText(parent, WxIdOf(control.id), wxString::FromUTF8(control.text));
  if (control.id != IDC_PROGRESS) return CPropertyPage::CreateCustomControl(control, parent);
  return new CMergeProgressBar(parent, WxIdOf(control.id));
}

bool CMergeWavesFinalPage::OnInitDialog() {
  // With a colour of its own the page clears its area at each repaint, in
  // the colour its status line and bar clear theirs with; the theme's
  // background left what was drawn before under what is drawn next. The
  // windows it lies in take the same colour, so the wizard shows one.
  if (wxWindow* page = GetSafeHwnd()) {
    const wxColour colour = page->GetBackgroundColour();
    // The test for a top-level window comes after the colouring step, so the wizard's own window
    // is coloured too, and the walk ends there without reaching the window behind it.
    for (wxWindow* w = page; w; w = w->IsTopLevel() ? nullptr : w->GetParent()) w->SetBackgroundColour(colour);
  }
  // Fetched before SetProgress, which does nothing while m_gauge is null.
  m_gauge = Item<CMergeProgressBar>(IDC_PROGRESS);
  CPropertyPage::OnInitDialog();
  SetProgress(1);
  return true;
}

// Back is hidden because the choices must not change once the run has read them. Cancel is enabled
// for the export stage; RunCommand and Finish disable it later.
bool CMergeWavesFinalPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  ShowCaption(*this);
  ui::CPropertySheet* sheet = GetSheet();
  sheet->SetWizardButtons(ui::PSWIZB_DISABLEDFINISH);
  sheet->EnableItem(IDCANCEL, true);
  if (wxWindow* back = sheet->GetDlgItem(ui::ID_WIZBACK)) back->Hide();
  // Queued and not called directly, so the activation can finish before the work starts.
  // StartMerge tests m_started again, so a second queued call does nothing.
  if (!m_started) GetSafeHwnd()->CallAfter([this] { StartMerge(); });
  return true;
}

// Returning false keeps the wizard open while a run is going. The request is acted on at a later
// timer tick, where OnPoll stops the export and reports the cancellation.
bool CMergeWavesFinalPage::OnQueryCancel() {
  if (!m_running) return true;
  RequestCancel();
  return false;
}

void CMergeWavesFinalPage::RequestCancel() {
  // A plain bool is enough, since it is set and read on the UI thread. The export thread watches
  // the atomic m_cancelExport, which StopExport sets.
  if (m_exporting) m_cancel = true;
}

void CMergeWavesFinalPage::SetStatus(unsigned id) { SetDlgItemText(IDC_STATUS, LoadString(id)); }

// Update draws the bar immediately. StartMerge works on the UI thread, so a mere Refresh would not
// show until it returned to the event loop.
void CMergeWavesFinalPage::SetProgress(int position) {
  if (!m_gauge) return;
  m_gauge->SetValue(position);
  m_gauge->Update();
}

// Runs once per page. The bar's scale is fixed across the methods: 2 for preparing, 10 to 50 for
// the export, 50 to 99 for the command, and 100 on success.
void CMergeWavesFinalPage::StartMerge() {
  if (m_started) return;
  m_started = true;
  m_running = true;
  m_error.clear();
  SetStatus(IDS_MERGE_PREPARING);
  SetProgress(2);
  // Copied into members, so the export and the later command work with the same ids, and the
  // command gets the name as it was at the start.
  m_waveIds = m_selection.GetSelectedWaveIDs();
  m_waveName = m_options.GetWaveName();
  CWaveAppCore& core = *m_services.core;
  const std::string campaignPath = core.GetCampaignPath();

  // A requested backup that cannot be made ends the run before anything is exported. The reason
  // starts as the not-yet-saved text and is replaced by the system's message when the copy fails.
  if (m_options.GetBackup()) {
    std::string why = LoadString(IDS_NOT_YET_SAVED);
    std::string backup;
    if (core.HasCampaignFile()) {
      backup = MakeBackupFileName(campaignPath);
      if (!backup.empty()) {
        std::error_code ec;
        fs::copy_file(campaignPath, backup, fs::copy_options::overwrite_existing, ec);
        if (ec) why = ec.message();
      }
    }
    std::error_code sizeError;
    // An empty backup name is tested first, so file_size is not asked about it. The call fills
    // sizeError, which is therefore read last. A copy of zero length counts as a failure.
    if (backup.empty() || fs::file_size(backup, sizeError) == 0 || sizeError)
      return Fail(WithText(IDS_MERGE_BACKUP_FAILED, why));
  }

  // The output goes into the campaign file's folder, so a campaign without a file cannot be
  // merged, even when no backup was asked for.
  if (!core.HasCampaignFile())
    return Fail(WithText(IDS_MERGE_DUPLICATE_FAILED, LoadString(IDS_NOT_YET_SAVED)));
  const std::string folder = fs::path(campaignPath).parent_path().string();
  // Set before the thread starts, because the thread reads m_output without a lock.
  m_output = MergedOutputPath(folder, m_waveIds);
  SMergeExport merge;
  if (const nuvra_wave::CCampaign* campaign = core.GetCampaign())
    merge = MakeMergeExport(*campaign, m_waveIds);
  merge.language = static_cast<std::uint16_t>(MakeReconcileContext(core).programLanguage);

  SetStatus(IDS_MERGE_EXPORTING);
  SetProgress(10);
  // The export reads only the sources and what was taken of the campaign
  // above, so the campaign stays the UI thread's.
  m_exporting = true;
  // The thread touches no controls. It stores the result and the error text first and sets
  // m_exportDone last, so a poll that sees the flag finds both complete.
  m_export = std::thread([this, merge = std::move(merge)] {
    std::string error;
    m_exported = ExportMergedWaves(merge, m_output, m_cancelExport, m_exportProgress, error);
    m_exportError = std::move(error);
    m_exportDone = true;
  });
  m_timer = std::make_unique<wxTimer>();
  m_timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnPoll(); });
  // The timer's events arrive on the UI thread, so OnPoll may update controls and start the
  // command.
  m_timer->Start(100);
}

// Serves both to break off an export and to collect one that has finished. In the second case the
// flag comes too late to alter the result. Clearing m_exporting makes later cancel requests do
// nothing.
void CMergeWavesFinalPage::StopExport() {
  m_cancelExport = true;
  if (m_export.joinable()) m_export.join();
  m_exporting = false;
}

// The order of the tests matters. The command stage comes first, because the export's flags are
// stale by then. Cancel is tested before completion, so a cancel made just as the export finishes
// still wins.
void CMergeWavesFinalPage::OnPoll() {
  if (m_commanding) {
    // The command's half of the bar moves with its reconciliation.
    const int done = std::clamp(m_commandProgress.load(), 0, kProgressUpper);
    // Maps the count onto 50 to 99: half of kProgressUpper gives 50 + 24 = 74 and the whole gives
    // 99. Finish sets the 100.
    SetProgress(50 + done * 49 / kProgressUpper);
    return;
  }
  if (m_cancel) {
    m_timer->Stop();
    // The export ends, and its file goes, before the run is reported.
    StopExport();
    RemoveOutputIfNew();
    SetStatus(IDS_MERGE_CANCELLED);
    // An empty error leaves the details box hidden, since a cancel is not a failure.
    return Finish({});
  }
  if (!m_exportDone) {
    // An export at 50 percent shows as 10 + 20 = 30.
    SetProgress(10 + m_exportProgress * 40 / 100);
    return;
  }
  m_timer->Stop();
  StopExport();
  // Success needs both the export's own result and the file on disk. Both are looked at after the
  // join in StopExport.
  if (!m_exported || !fs::exists(m_output)) {
    RemoveOutputIfNew();
    return Fail(WithText(IDS_MERGE_EXPORT_FAILED, m_exportError));
  }
  RunCommand();
}

// Starts the second half of the run. Cancel is disabled first, because from here a cancel request
// has no effect.
void CMergeWavesFinalPage::RunCommand() {
  GetSheet()->EnableItem(IDCANCEL, false);
  SetStatus(IDS_MERGE_RECONCILING);
  SetProgress(50);
  CWaveAppCore& core = *m_services.core;
  std::unique_ptr<CCmdVirtual> command;
  // The command gets a pointer to m_commandProgress and writes its count there from the worker, so
  // this page must stay alive while the command runs.
  if (nuvra_wave::CCampaign* campaign = core.GetCampaign())
    command = MakeMergeWavesCommand(*campaign, MakeReconcileContext(core), m_waveIds, m_waveName,
                                    m_output, &m_commandProgress);
  // No campaign, or no command made from it, ends the run here. The timer was already stopped by
  // OnPoll.
  if (!command) return Fail(WithText(IDS_MERGE_COMMAND_FAILED, ""));
  m_commandProgress = 0;
  m_commanding = true;
  const auto stopPolling = [this] {
    m_commanding = false;
    if (m_timer) m_timer->Stop();
  };
  // Polled from before the start: a worker that ends at once stops it.
  if (m_timer) m_timer->Start(100);
  // Both services are optional function objects. Without makeDelegates the worker gets a null
  // pointer, and without runWorker the run fails below as not started.
  auto delegates = m_services.makeDelegates ? m_services.makeDelegates() : nullptr;
  const bool started =
      m_services.runWorker &&
      m_services.runWorker(std::move(command), std::move(delegates),
                           [this, stopPolling](bool ran, const std::string& error) {
                             // Polling ends before the outcome is shown, so no later tick can set
                             // the bar back.
                             stopPolling();
                             if (!ran) {
                               // The command undid itself: its source goes too.
                               RemoveOutputIfNew();
                               return Fail(WithText(IDS_MERGE_COMMAND_FAILED, error));
                             }
                             // Where the command's count ended, before the bar fills: a
                             // command shorter than one poll still moves it through its half.
                             SetProgress(50 + std::clamp(m_commandProgress.load(), 0, kProgressUpper) * 49 /
                                                  kProgressUpper);
                             SetStatus(IDS_MERGE_SUCCEEDED);
                             // The exported file stays on disk after a success: neither this path
                             // nor the destructor removes it.
                             Finish({}, true);
                           });
  // When the worker refuses the command, the polling started above has to be ended here.
  if (!started) {
    stopPolling();
    Fail(WithText(IDS_MERGE_COMMAND_FAILED, ""));
  }
}

// Call it after the export thread has been joined, because it reads m_exported. The error code
// overload keeps a file that cannot be deleted from throwing.
void CMergeWavesFinalPage::RemoveOutputIfNew() {
  // Only a file this run's export wrote: a failed export left none, and
  // never touched one that was there.
  if (m_output.empty() || !m_exported) return;
  std::error_code ec;
  fs::remove(m_output, ec);
}

void CMergeWavesFinalPage::Fail(const std::string& error) {
  SetStatus(IDS_MERGE_DID_NOT_SUCCEED);
  Finish(error);
}

// The common end of a run. Clearing m_running lets OnQueryCancel close the wizard again, and
// Finish becomes the enabled button. An empty error means success or a cancel, and then the
// failure texts stay untouched.
void CMergeWavesFinalPage::Finish(const std::string& error, bool merged) {
  m_running = false;
  m_error = error;
  // Full only for a merge done: a failed or cancelled run leaves the bar
  // where the run stopped.
  if (merged) SetProgress(100);
  ui::CPropertySheet* sheet = GetSheet();
  sheet->SetWizardButtons(ui::PSWIZB_FINISH);
  sheet->EnableItem(IDCANCEL, false);
  if (!error.empty()) {
    SetDlgItemText(IDC_FAILED, LoadString(IDS_MERGE_FAILED_DETAILS));
    SetDlgItemText(IDC_DETAILS, error);
    if (wxWindow* details = GetDlgItem(IDC_DETAILS)) details->Show();
  }
}

// ---- the sheet ---------------------------------------------------------

CMergeWavesSheet::CMergeWavesSheet(wxWindow* parent, SMergeWavesServices services)
    : CPropertySheet("Sheet", parent),
      m_selection(*services.core),
      m_optionsPage(*services.core),
      m_final(services, m_selection, m_optionsPage) {
  // The pages appear in the order they are added. The final page refers to the first two, so it is
  // declared after them in the class: it is built last and destroyed first, while they still
  // exist.
  AddPage(&m_selection);
  AddPage(&m_optionsPage);
  AddPage(&m_confirmation);
  AddPage(&m_final);
  SetWizardMode();
}

}  // namespace tide
