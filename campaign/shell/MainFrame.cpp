/*
 * Builds the main window of the campaign program and joins the shared core to the panes, bars,
 * dialogs and menu commands. The constructor makes the bars, then the panes, then binds commands
 * and fills the core's hooks, because the hooks and handlers reach into the panes. The core calls
 * back through those hooks, while command and worker results arrive as posted messages handled in
 * the event loop. Layout is restored the first time the window is shown and saved on close. The
 * destructor clears the hooks that captured the frame, since the core is only held by reference.
 */
#include "campaign/shell/MainFrame.h"

#include <wx/artprov.h>
#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <filesystem>

#include "campaign/dialogs/AboutDlg.h"
#include "campaign/dialogs/CaptionLibraryDlg.h"
#include "campaign/dialogs/CheckForDuplicatesDlg.h"
#include "campaign/dialogs/DuplicateQuestionsReportDlg.h"
#include "campaign/dialogs/LanguageDlg.h"
#include "campaign/dialogs/MergeWavesSheet.h"
#include "campaign/dialogs/OptionsSheet.h"
#include "campaign/dialogs/ReportDlg.h"
#include "campaign/dialogs/ValidateCampaignDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/reconcile/Validation.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/shell/BottomView.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/LeftView.h"
#include "campaign/shell/MaximiseDlg.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/RightView.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/ViewLayout.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandState.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/RecentFiles.h"

namespace tide {

namespace ui = platform::ui;
// From campaign/reconcile/CampaignChecks.h, whose string ids this file has
// from TideStrings.h.
void InstallCampaignChecks(SWaveAppHooks& hooks);
using platform::strings::LoadString;

namespace {

// The same number serves the menu bar, its accelerators and the main toolbar; each is looked up by
// its own builder function, so they do not clash.
constexpr unsigned kMainMenu = 128;
constexpr unsigned kMainToolBar = 128, kReconToolBar = 283, kOptionsToolBar = 291;
constexpr unsigned ID_UNDO = 57643, ID_REDO = 57644;
// Passed negated to the horizontal split, so it is the height of the bottom pane and not a
// distance from the top.
constexpr int kSummaryHeight = 240;

// Given to the toolbar builder as a callback. Every path sets a stock art name, so a command
// without its own case still gets the generic icon and not an empty button.
wxBitmapBundle IconFor(unsigned id) {
  const char* art = nullptr;
  switch (id) {
    case ui::ID_FILE_NEW:
      art = wxART_NEW;
      break;
    case ui::ID_FILE_OPEN:
      art = wxART_FILE_OPEN;
      break;
    case ui::ID_FILE_SAVE:
      art = wxART_FILE_SAVE;
      break;
    case ID_UNDO:
      art = wxART_UNDO;
      break;
    case ID_REDO:
      art = wxART_REDO;
      break;
    case ID_BACKUP_CAMPAIGN:
      art = wxART_HARDDISK;
      break;
    case ID_PACKAGE_CAMPAIGN:
      art = wxART_FOLDER;
      break;
    case ID_FIRST_DIFFERENCE:
      art = wxART_GOTO_FIRST;
      break;
    case ID_PREVIOUS_DIFFERENCE:
      art = wxART_GO_BACK;
      break;
    case ID_NEXT_DIFFERENCE:
      art = wxART_GO_FORWARD;
      break;
    case ID_LAST_DIFFERENCE:
      art = wxART_GOTO_LAST;
      break;
    case ID_FIND_QUESTION:
      art = wxART_FIND;
      break;
    case ID_FIX_ALL_DIFFERENCES:
      art = wxART_TICK_MARK;
      break;
    case ID_APPLY_CAPTION_LIBRARIES:
      art = wxART_LIST_VIEW;
      break;
    default:
      art = wxART_EXECUTABLE_FILE;
  }
  return wxArtProvider::GetBitmapBundle(art, wxART_TOOLBAR, wxSize(16, 16));
}

// The current folder with its separator; empty when it cannot be read or
// does not fit a path.
std::string CurrentFolder() {
  // With the error code, a working folder that cannot be read is reported here and does not throw
  // out of a menu update.
  std::error_code ec;
  std::string folder = std::filesystem::current_path(ec).string();
  // Two more characters have to fit: a folder of 4094 characters passes, one of 4095 gives the
  // empty result.
  if (ec || folder.size() + 2 > 4096) return {};
  // The root folder already ends in its separator, so "/" stays "/" while "/work" becomes
  // "/work/".
  return folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

// The core and the recent file list belong to the caller and must outlive the frame; the layout
// manager is the frame's own and is attached to it here.
CMainFrame::CMainFrame(CWaveAppCore& core, ui::CRecentFiles& recentFiles)
    : wxFrame(nullptr, wxID_ANY, "NuvraTide", wxDefaultPosition, wxSize(1000, 700)),
      m_core(core),
      m_recent(recentFiles),
      m_aui(std::make_unique<wxAuiManager>(this)) {
  ui::BindSubmenuUpdates(*this);
  SetName("TideMainFrame");
  CreateBars();
  CreatePanes();
  // Panes added to the manager take their place only at this call, so it comes once, after both
  // the bars and the splitter have been added.
  m_aui->Update();
  BindCommands();
  WireCore();
  Bind(wxEVT_SHOW, &CMainFrame::OnShow, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  // Only the first menu triggers the recent file check. Skipping the event lets the other handlers
  // of an opening menu run too.
  Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
    if (event.GetMenu() == FileMenu()) UpdateRecentFileMenu();
    event.Skip();
  });
  // No campaign path has come through the hook yet, so the untitled caption is set by hand.
  m_title.SetTitle(LoadString(IDS_UNTITLED));
  ShowTitle();
  UpdateRecentFileMenu();
}

// The core can live on after this window, and a hook left behind would call into a destroyed
// object. A new hook that captures the frame has to be cleared or replaced here as well.
CMainFrame::~CMainFrame() {
  // The hooks that name this frame go with it.
  SWaveAppHooks& hooks = m_core.Hooks();
  hooks.setDocumentModified = nullptr;
  hooks.setDocumentPath = nullptr;
  hooks.postCommandExecuted = nullptr;
  hooks.makeProgress = nullptr;
  hooks.chooseMaximiseResponseCount = nullptr;
  hooks.showReport = nullptr;
  hooks.runSkippableValidation = nullptr;
  hooks.showValidation = nullptr;
  hooks.showCampaign = nullptr;
  hooks.refreshReconciliationPage = nullptr;
  hooks.chooseLanguages = nullptr;
  hooks.captureViewSelection = nullptr;
  hooks.restoreViewSelection = nullptr;
  InstallCampaignChecks(hooks);  // the save's question without this frame
  // The manager must let go of the window it manages before that window is destroyed.
  m_aui->UnInit();
}

// Takes the File menu to be the first one on the bar. Gives null when there is no bar or it is
// empty, which callers have to check.
wxMenu* CMainFrame::FileMenu() const {
  wxMenuBar* bar = GetMenuBar();
  return bar && bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
}

// Menu, keys and toolbars are all built from one command table. The window still works without a
// menu bar, because FileMenu and AdjustMenu both test for it.
void CMainFrame::CreateBars() {
  const auto& table = platform::strings::CommandTable();
  if (wxMenuBar* bar = ui::BuildMenuBar(table, kMainMenu)) SetMenuBar(bar);
  wxAcceleratorTable keys;
  if (ui::BuildAccelerators(table, kMainMenu, keys)) SetAcceleratorTable(keys);
  // Each entry holds the address of a member pointer, so the loop below fills m_mainBar,
  // m_reconBar and m_optionsBar themselves.
  struct SBar {
    wxAuiToolBar** bar;
    unsigned id;
    const char* name;
  } bars[] = {{&m_mainBar, kMainToolBar, "MainToolbar"},
              {&m_reconBar, kReconToolBar, "ReconciliationToolbar"},
              {&m_optionsBar, kOptionsToolBar, "OptionsToolbar"}};
  int position = 0;
  for (const SBar& b : bars) {
    *b.bar =
        new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
    ui::BuildToolBar(**b.bar, table, b.id, IconFor);
    // Main, reconciliation and options share one row in that order.
    m_aui->AddPane(*b.bar,
                   wxAuiPaneInfo().Name(b.name).ToolbarPane().Top().Row(0).Position(position++));
  }
  wxStatusBar* status = CreateStatusBar(5);
  // The first field stretches and the other four are fixed in pixels. Field 1 is the one
  // ShowLanguage writes, so its index must stay in step with that method.
  const int widths[] = {-1, 60, 40, 40, 40};
  status->SetStatusWidths(5, widths);
  status->SetStatusText("Lang", 1);
  status->SetStatusText("CAP", 2);
  status->SetStatusText("NUM", 3);
  status->SetStatusText("SCRL", 4);
}

// The window nests two splitters: the tree on the left, and on the right the item pane above the
// summary. The views are linked to each other before the first layout, so a selection in the tree
// reaches both other panes.
void CMainFrame::CreatePanes() {
  m_outer = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxSP_3D | wxSP_LIVE_UPDATE);
  m_leftView = new CLeftView(m_outer, m_core);
  m_left = m_leftView;
  m_inner = new wxSplitterWindow(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxSP_3D | wxSP_LIVE_UPDATE);
  m_rightView = new CRightView(m_inner, m_core);
  m_right = m_rightView;
  m_rightView->InitialUpdate();
  m_leftView->SetRightView(m_rightView);
  m_bottomView = new CBottomView(m_inner, m_core);
  m_bottomView->SetLeftView(m_leftView);
  // The tree tells its listener of each selection change and rebuild, which keeps the summary on
  // the same item as the tree.
  m_leftView->SetSelectionListener([this] { m_bottomView->FollowTree(); });
  m_bottom = m_bottomView;
  // A minimum of zero lets a pane be dragged shut completely.
  m_outer->SetMinimumPaneSize(0);
  m_inner->SetMinimumPaneSize(0);
  // The item pane takes every change of height: the summary keeps its own.
  m_inner->SetSashGravity(1.0);
  // Both positions are provisional; FirstLayout moves the sashes once the window has its real
  // size.
  m_outer->SplitVertically(m_left, m_inner, 200);
  m_inner->SplitHorizontally(m_right, m_bottom, -kSummaryHeight);
  m_aui->AddPane(m_outer, wxAuiPaneInfo().Name("Panes").CenterPane());
}

// Expects the toolbar resource numbers, not the View menu commands that ToggleBar takes. An
// unknown number gives null.
wxAuiToolBar* CMainFrame::GetToolBar(unsigned id) const {
  return id == kMainToolBar      ? m_mainBar
         : id == kReconToolBar   ? m_reconBar
         : id == kOptionsToolBar ? m_optionsBar
                                 : nullptr;
}

// Fills the core's hooks with lambdas that capture this frame, then binds the messages, the lock
// timer and the idle handler. It needs the panes to exist already.
void CMainFrame::WireCore() {
  SWaveAppHooks& hooks = m_core.Hooks();
  // Changes the caption only; the core keeps the modified state itself.
  hooks.setDocumentModified = [this](bool modified) {
    m_title.SetModifiedFlag(modified);
    ShowTitle();
  };
  hooks.setDocumentPath = [this](const std::string& path) { SetDocumentPath(path); };
  // Posted and not called directly, so the modified state is set from the event loop after the
  // command has returned. The 1 arrives below as wParam and means modified.
  hooks.postCommandExecuted = [this] { ui::PostMessage(this, WM_COMMAND_EXECUTED, 1, 0); };
  hooks.showCampaign = [this] { m_leftView->RefreshAllViews(); };
  hooks.refreshReconciliationPage = [this] {
    m_rightView->RefreshDifferences();
    m_bottomView->FollowTree();
  };
  // The choice is written only after OK, so a cancelled dialog leaves the caller's indexes as they
  // were.
  hooks.chooseLanguages = [this](const nuvra_wave::CCampaign& campaign, SLanguageChoice& choice) {
    CLanguageDlg dialog(this, campaign);
    if (dialog.DoModal() != IDOK) return false;
    choice.defaultIndex = dialog.GetDefaultIndex();
    choice.currentIndex = dialog.GetCurrentIndex();
    return true;
  };
  // What a command records of the panes, and gives back before its undo and redo.
  hooks.captureViewSelection = [this] {
    SViewSelection selection;
    selection.pageKind = m_rightView->IsReconciliationPageShown() ? 1 : 0;
    selection.questionID = static_cast<std::int32_t>(m_rightView->GetCurrentQuestionId());
    selection.waveID = m_leftView->GetSelectedWaveID();
    selection.volumeID = m_leftView->GetSelectedVolumeID();
    return selection;
  };
  // The most specific item wins: with volume 0 and wave 3, wave 3 is selected; with both 0, the
  // campaign is. The tree must come first, because its selection decides what the right pane shows
  // and would replace a question picked earlier.
  hooks.restoreViewSelection = [this](const SViewSelection& selection) {
    if (selection.volumeID > 0)
      m_leftView->SelectVolume(selection.volumeID, true);
    else if (selection.waveID > 0)
      m_leftView->SelectWave(selection.waveID, true);
    else
      m_leftView->SelectCampaign(true);
    // The question is brought back only if the reconciliation page was showing when the selection
    // was captured.
    if (selection.pageKind == 1 && selection.questionID > 0)
      m_rightView->SelectQuestion(selection.questionID);
  };
  tide::InstallRuleCommands(hooks);
  // True lets the save go on. Without duplicates nothing is asked; otherwise the report is shown
  // and only OK counts as consent.
  hooks.confirmSave = [this](nuvra_wave::CCampaign& campaign) {
    std::multimap<nuvra_wave::CQuestion*, nuvra_wave::CQuestion*> duplicates;
    if (!FindDuplicateQuestions(campaign, duplicates)) return true;
    CDuplicateQuestionsReportDlg dialog(this, campaign.Name);
    dialog.SetReportHtml(BuildDuplicateQuestionsReport(duplicates));
    // The modal state is entered and left in pairs around the dialog, so the core knows one is
    // open. An early return between the two calls would leave it set.
    m_core.EnterModalState();
    const int answer = dialog.DoModal();
    m_core.LeaveModalState();
    return answer == IDOK;
  };
  hooks.makeProgress = [this](const std::string& title, const std::string& text, int range) {
    return MakeProgressSink(title, text, range, this);
  };
  // The dialog starts from the current choice, which is replaced only on OK.
  hooks.chooseMaximiseResponseCount = [this](int& choice) {
    CMaximiseResponseCountsDlg dialog(this, choice);
    if (dialog.DoModal() != IDOK) return false;
    choice = dialog.GetChoice();
    return true;
  };
  hooks.showReport = [this](const std::string& title, const std::string& html) {
    ShowReportDialog(this, title, html);
  };
  hooks.runSkippableValidation = [this](int range, std::atomic<int>& counter,
                                        std::atomic<bool>& cancel,
                                        const std::function<void()>& work) {
    // The panes leave the campaign just closed before anything is drawn.
    m_leftView->RefreshAllViews();
    RunSkippableValidation(this, range, counter, cancel, work);
  };
  hooks.showValidation = [this](nuvra_wave::CCampaign&, const ValidationFindings& findings,
                                const std::string& html) {
    CValidateCampaignDlg dialog(this, m_core);
    dialog.SetResults(findings);
    dialog.m_html = html;
    m_core.EnterModalState();
    dialog.DoModal();
    m_core.LeaveModalState();
  };
  // Captures nothing of the frame, so the destructor can leave this hook in place.
  hooks.openFolder = [](const std::string& folder) {
    std::string error;
    OpenInBrowser(error, folder);
  };
  ui::BindMessage(*this, WM_COMMAND_EXECUTED, [this](ui::WPARAM wParam, ui::LPARAM) -> ui::LRESULT {
    m_core.SetModified(wParam != 0, true);
    return 0;
  });
  // One handler serves the merge's executed, undone and redone messages, so their numbers must
  // stay together, with executed first and redone last.
  ui::BindMessageRange(
      *this, WM_MERGEWAVES_EXECUTED, WM_MERGEWAVES_REDONE,
      [this](unsigned message, ui::WPARAM wParam, ui::LPARAM) -> ui::LRESULT {
        // Takes back the record that the sender released into the message, and frees it when the
        // handler returns. The listener below only borrows the pointer and must not keep it.
        std::unique_ptr<CCallBackInfo> record(ui::FromParam<CCallBackInfo>(wParam));
        if (m_onMergeWaves) m_onMergeWaves(record.get(), message == WM_MERGEWAVES_UNDONE);
        // An execution is shown once the worker is done; undo and redo now.
        if (!m_core.IsBusy() && m_leftView) m_leftView->RefreshAllViews();
        return 0;
      });
  ui::BindMessage(*this, WM_WORKER_COMMAND_DONE, [this](ui::WPARAM, ui::LPARAM) -> ui::LRESULT {
    std::string error;
    // The command is finished here, on the event loop, before the panes read the campaign and
    // before the caller is told the result.
    const bool ran = m_core.FinishWorkerCommand(&error);
    // Emptied so that the comparison in ShowLanguage cannot skip the next update.
    m_languageShown.clear();  // the panes read the campaign again
    ShowLanguage();
    // Moved into a local first, so a callback that starts another worker command can store its own
    // follow-up without overwriting the one now running.
    if (auto finished = std::move(m_workerFinished)) finished(ran, error);
    return 0;
  });
  // The timer gets its id when the owner is set, so the Bind on that id has to come after this
  // line.
  m_lockTimer.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { WatchCampaignLock(); }, m_lockTimer.GetId());
  m_lockTimer.Start(kLockWatchMs);
  // The language pane: the campaign's current language, read only while no
  // worker holds the campaign.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    ShowLanguage();
    event.Skip();
  });
}

// An empty path means a campaign without a file: it shows the untitled caption and is not added to
// the recent files. For "/work/a.b" the caption is "a.b", while the recent list keeps the full
// path.
void CMainFrame::SetDocumentPath(const std::string& path) {
  m_title.SetTitle(path.empty() ? LoadString(IDS_UNTITLED)
                                : std::filesystem::path(path).filename().string());
  // Read before the title is drawn, as ShowTitle adds the read-only notice from this flag.
  m_readOnlyElsewhere = m_core.HeldElsewhere();
  if (!path.empty()) {
    m_recent.Add(path);
    m_recent.Save();
  }
  UpdateRecentFileMenu();
  ShowTitle();
}

// Returns whether the worker was started; the command's own result comes later through the
// finished callback. The worker's end is only posted to the window, so the callback runs from the
// message handler and may use the panes.
bool CMainFrame::RunWorkerCommand(std::unique_ptr<CCmdVirtual> command,
                                  std::unique_ptr<CPostExecuteDelegatesBase> delegates,
                                  std::function<void(bool, const std::string&)> finished) {
  const ui::WindowHandle self = ui::HandleOf(*this);
  // Stored before the start, so it is in place however soon the done message is handled.
  m_workerFinished = std::move(finished);
  return m_core.StartWorkerCommand(std::move(command), std::move(delegates),
                                   [self] { ui::PostMessage(self, WM_WORKER_COMMAND_DONE, 0, 0); });
}

// When the campaign cannot be read, the last text stays. A language without an abbreviation is
// shown by its number, so id 9 gives "9", and a current language that is not found gives "Lang".
void CMainFrame::ShowLanguage() {
  std::string shown;
  if (!m_core.ReadCampaign([&shown](const nuvra_wave::CCampaign& campaign) {
        if (const nuvra_wave::CLanguage* language =
                campaign.FindLanguage(campaign.CurrentLanguageID))
          shown = language->Abbreviation.empty() ? std::to_string(language->LanguageID)
                                                 : language->Abbreviation;
      }))
    return;
  if (shown.empty()) shown = "Lang";
  if (shown == m_languageShown || !GetStatusBar()) return;
  m_languageShown = shown;
  GetStatusBar()->SetStatusText(wxString::FromUTF8(shown), 1);
}

// Puts together the caption, the read-only notice if the campaign is held elsewhere, and the
// program's title, for example "a.b", a space and the notice, then " - " and the title. Call it
// after any change to m_title or m_readOnlyElsewhere.
void CMainFrame::ShowTitle() {
  std::string title = m_title.Title();
  if (m_readOnlyElsewhere) title += " " + LoadString(IDS_READ_ONLY_ELSEWHERE);
  SetTitle(wxString::FromUTF8(title + " - " + LoadString(IDS_APP_TITLE)));
}

void CMainFrame::WatchCampaignLock() {
  // A campaign opened while another program held it is taken over once that
  // program lets it go; meanwhile the title says it is read-only here.
  m_core.TakeCampaignLockIfFree();
  // Asked after the attempt to take the lock, so a lock just gained clears the notice on the same
  // tick. The title is redrawn only when the state flips.
  const bool elsewhere = m_core.HeldElsewhere();
  if (elsewhere == m_readOnlyElsewhere) return;
  m_readOnlyElsewhere = elsewhere;
  ShowTitle();
}

void CMainFrame::OnCheckForDuplicates() {
  // The dialog gets a direct reference to the campaign, so it must not open while a worker holds
  // it.
  if (m_core.IsBusy()) return;
  m_core.EnterModalState();
  CCheckForDuplicatesDlg dialog(this, m_core.GetCampaign(),
                                [this](std::unique_ptr<CCmdVirtual> command) {
                                  // ExecuteCommand takes both pointers as named variables, so an
                                  // empty one is passed for a command without follow-ups.
                                  std::unique_ptr<CPostExecuteDelegatesBase> delegates;
                                  return m_core.ExecuteCommand(command, delegates);
                                });
  dialog.DoModal();
  m_core.LeaveModalState();
}

void CMainFrame::OnOptions() {
  // The sheet changes the recent list only through these two callbacks, and reports in the result
  // which parts of the window need redrawing.
  const SOptionsRefresh refresh = RunOptionsSheet(
      m_core, this, [this] { m_recent.Clear(); },
      [this](int size, int length) {
        m_recent.SetMaxCount(size);
        m_recent.SetMaxDisplayLength(length);
      });
  m_recentShown.clear();  // the display length may have changed the labels
  UpdateRecentFileMenu();
  // The page shows the grids again from the new flags and differences.
  if (refresh.fullRefresh || refresh.viewChanged || refresh.responseRedraw)
    m_rightView->RefreshDifferences();
}

void CMainFrame::OnCaptionLibraries() {
  CCaptionLibraryPrompt(this, m_core).DoModal(CCaptionLibraryDlg::kModeEdit);
}

void CMainFrame::OnAppAbout() {
  m_core.EnterModalState();
  CAboutDlg dialog(this);
  dialog.DoModal();
  m_core.LeaveModalState();
}

// Opens the merge sheet with services that let it run the merge on the worker without knowing the
// frame. The record of each execution, undo or redo comes back as a message to WireCore's handler.
void CMainFrame::OnMergeWaves() {
  if (m_core.IsBusy()) return;
  // Tide writes the merge's export itself: nothing outside has to be found.
  SMergeWavesServices services;
  services.core = &m_core;
  services.runWorker = [this](std::unique_ptr<CCmdVirtual> command,
                              std::unique_ptr<CPostExecuteDelegatesBase> delegates,
                              std::function<void(bool, const std::string&)> finished) {
    // The caller's callback is wrapped so that the tree shows the merged campaign before the sheet
    // hears that the work is done.
    return RunWorkerCommand(std::move(command), std::move(delegates),
                            [this, finished](bool ran, const std::string& error) {
                              m_leftView->RefreshAllViews();
                              finished(ran, error);
                            });
  };
  const ui::WindowHandle self = ui::HandleOf(*this);
  services.makeDelegates = [self]() -> std::unique_ptr<CPostExecuteDelegatesBase> {
    // Builds one callback per message number. Each releases its record into the message, and from
    // then on the handler bound in WireCore owns it.
    auto post = [self](unsigned message) {
      return [self, message](CallBackInfoPtr info) {
        ui::PostMessage(self, message, ui::ToWParam(info.release()), 0);
      };
    };
    return std::make_unique<CPostExecuteDelegates>(
        post(WM_MERGEWAVES_EXECUTED), post(WM_MERGEWAVES_UNDONE), post(WM_MERGEWAVES_REDONE));
  };
  m_core.EnterModalState();
  CMergeWavesSheet sheet(this, std::move(services));
  sheet.DoModal();
  m_core.LeaveModalState();
}

// Binds each command to its action and, where its state can change, to an update handler that
// enables, checks or relabels it. Handlers that also guard themselves do so because a shortcut key
// can arrive while the item is greyed.
void CMainFrame::BindCommands() {
  // A failure that comes without a text stays silent; only one with a message is shown.
  auto showError = [](bool ok, const std::string& error) {
    if (!ok && !error.empty()) AfxMessageBox(error, MB_ICONWARNING);
  };
  ui::BindCommand(*this, ui::ID_FILE_NEW, [this] { m_core.NewCampaign(); });
  ui::BindCommand(*this, ui::ID_FILE_OPEN, [this] { m_core.OnFileOpen(); });
  ui::BindCommand(*this, ui::ID_FILE_SAVE, [this, showError] {
    if (m_core.IsReadOnly()) return;  // greyed: a key that reaches it finds it so too
    std::string error;
    // The modified marker is off the title while the save runs. It is handed back whether the save
    // worked or not, and the caption is drawn only after that.
    m_title.StripMarker();
    const bool ok = m_core.SaveCampaign(error);
    m_title.RestoreMarker();
    ShowTitle();
    showError(ok, error);
  });
  // Has no read-only test, so a campaign that is read-only here can still be saved under another
  // name.
  ui::BindCommand(*this, ui::ID_FILE_SAVE_AS, [this, showError] {
    std::string error;
    m_title.StripMarker();
    const bool ok = m_core.SaveCampaignAs(error);
    m_title.RestoreMarker();
    ShowTitle();
    showError(ok, error);
  });
  ui::BindUpdate(*this, ui::ID_FILE_SAVE, [this](ui::CCmdUI& cmd) { cmd.Enable(!m_core.IsReadOnly()); });
  ui::BindCommand(*this, ui::ID_APP_EXIT, [this] { Close(); });
  ui::BindCommand(*this, ID_BACKUP_CAMPAIGN, [this] { m_core.OnBackupCampaign(); });
  ui::BindCommand(*this, ID_LANGUAGES, [this] { m_core.OnLanguages(); });
  ui::BindUpdate(*this, ID_LANGUAGES, [this](ui::CCmdUI& cmd) {
    cmd.Enable(!m_core.IsBusy() && m_core.Hooks().chooseLanguages != nullptr);
  });
  ui::BindCommand(*this, ID_MAXIMISE_DECIMALS, [this] { m_core.OnMaximiseNumericDecimals(); });
  ui::BindCommand(*this, ID_MAXIMISE_RESPONSE_COUNTS,
                  [this] { m_core.OnMaximiseResponseCounts(); });
  ui::BindUpdate(*this, ID_MAXIMISE_DECIMALS, [this](ui::CCmdUI& cmd) {
    cmd.Enable(m_core.CanMaximise() && m_core.Hooks().makeMaximiseDecimalsCommand);
  });
  ui::BindUpdate(*this, ID_MAXIMISE_RESPONSE_COUNTS, [this](ui::CCmdUI& cmd) {
    cmd.Enable(m_core.CanMaximise() && m_core.Hooks().makeMaximiseResponseCountCommand);
  });
  ui::BindCommand(*this, ID_CHECK_FOR_DUPLICATES, [this] { OnCheckForDuplicates(); });
  ui::BindUpdate(*this, ID_CHECK_FOR_DUPLICATES,
                 [this](ui::CCmdUI& cmd) { cmd.Enable(!m_core.IsBusy()); });
  // The number and the id are captured by value, as the loop variables are gone by the time a
  // handler runs.
  for (int which : {1, 2}) {
    const unsigned id = which == 1 ? ID_USER_APP1 : ID_USER_APP2;
    ui::BindCommand(*this, id, [this, which] { m_core.OnUserApp(which); });
    ui::BindUpdate(*this, id, [this, which](ui::CCmdUI& cmd) {
      std::string title;
      bool enabled = false;
      m_core.GetUserAppState(which, title, enabled);
      // The toolkit refuses a menu item an empty label (it asserts and puts
      // a stock text there): a blank one shows the same.
      cmd.SetText(title.empty() ? " " : title);
      cmd.Enable(enabled);
    });
  }
  ui::BindCommand(*this, ID_APP_ABOUT, [this] { OnAppAbout(); });
  ui::BindCommand(*this, ID_TOOLS_OPTIONS, [this] { OnOptions(); });
  ui::BindCommand(*this, ID_CAPTION_LIBRARIES, [this] { OnCaptionLibraries(); });
  ui::BindCommand(*this, ID_MERGE_WAVES, [this] { OnMergeWaves(); });
  ui::BindUpdate(*this, ID_MERGE_WAVES, [this](ui::CCmdUI& cmd) {
    // Stays false if the campaign cannot be read, so the command is greyed while a worker holds it
    // as well as when there are no waves.
    bool hasWave = false;
    m_core.ReadCampaign(
        [&hasWave](const nuvra_wave::CCampaign& campaign) { hasWave = !campaign.Waves.empty(); });
    cmd.Enable(hasWave);
  });
  ui::BindCommand(*this, ID_OPEN_TUTORIAL_FOLDER, [this] { m_core.OnOpenTutorialFolder(); });
  ui::BindCommand(*this, ID_HELP_TOPICS, [this] { m_core.OnHelpTopics(); });
  ui::BindCommand(*this, ID_TIDE_WIKI, [this] { m_core.OnWiki(); });
  ui::BindCommand(*this, ID_PACKAGE_CAMPAIGN, [this] { m_core.OnPackageCampaign(); });
  ui::BindCommand(*this, ID_IMPROVE_METADATA_SPEED, [this] {
    wxBusyCursor wait;
    m_core.OnImproveMetadataSpeed();
  });
  ui::BindUpdate(*this, ID_IMPROVE_METADATA_SPEED,
                 [this](ui::CCmdUI& cmd) { cmd.Enable(m_core.CanImproveMetadataSpeed()); });
  ui::BindCommand(*this, ID_USE_GLOBAL_OPTIONS, [this] { m_core.OnUseGlobalOptions(); });
  ui::BindCommand(*this, ID_USE_LOCAL_OPTIONS, [this] { m_core.OnUseLocalOptions(); });
  ui::BindUpdate(*this, ID_USE_GLOBAL_OPTIONS,
                 [this](ui::CCmdUI& cmd) { cmd.SetRadio(m_core.IsUsingGlobalOptions()); });
  ui::BindUpdate(*this, ID_USE_LOCAL_OPTIONS, [this](ui::CCmdUI& cmd) {
    cmd.Enable(m_core.CanUseLocalOptions());
    cmd.SetRadio(!m_core.IsUsingGlobalOptions());
  });
  // Backup and packaging work from the campaign's file, so both wait until it has a path.
  auto needsPath = [this](ui::CCmdUI& cmd) { cmd.Enable(!m_core.GetCampaignPath().empty()); };
  ui::BindUpdate(*this, ID_BACKUP_CAMPAIGN, needsPath);
  ui::BindUpdate(*this, ID_PACKAGE_CAMPAIGN, needsPath);
  ui::BindCommand(*this, ID_UNDO, [this] { UndoOrRedo(m_core, true); });
  ui::BindCommand(*this, ID_REDO, [this] { UndoOrRedo(m_core, false); });
  // The label follows the step that would be undone, so it is set on each update. The part after
  // the tab is the shortcut and has to be added again each time.
  ui::BindUpdate(*this, ID_UNDO, [this](ui::CCmdUI& cmd) {
    cmd.SetText(m_core.GetUndoMenuText() + "\tCtrl+Z");
    cmd.Enable(m_core.CanUndo());
  });
  ui::BindUpdate(*this, ID_REDO, [this](ui::CCmdUI& cmd) {
    cmd.SetText(m_core.GetRedoMenuText() + "\tCtrl+Y");
    cmd.Enable(m_core.CanRedo());
  });
  for (unsigned id : {ID_VIEW_TOOLBAR, ID_RECONCILIATION_TOOLBAR, ID_OPTIONS_TOOLBAR}) {
    ui::BindCommand(*this, id, [this, id] { ToggleBar(id); });
    ui::BindUpdate(*this, id, [this, id](ui::CCmdUI& cmd) {
      wxAuiToolBar* bar = id == ID_VIEW_TOOLBAR             ? m_mainBar
                          : id == ID_RECONCILIATION_TOOLBAR ? m_reconBar
                                                            : m_optionsBar;
      cmd.SetCheck(m_aui->GetPane(bar).IsShown() ? 1 : 0);
    });
  }
  ui::BindCommand(*this, ID_VIEW_STATUS_BAR, [this] {
    GetStatusBar()->Show(!GetStatusBar()->IsShown());
    // Hiding or showing the bar does not lay the frame out again; the size event makes the panes
    // take up or give back its space.
    SendSizeEvent();
  });
  ui::BindUpdate(*this, ID_VIEW_STATUS_BAR, [this](ui::CCmdUI& cmd) {
    cmd.SetCheck(GetStatusBar() && GetStatusBar()->IsShown() ? 1 : 0);
  });
  // The reconciliation commands go to the item pane, which decides their state.
  for (unsigned id : CRightView::ForwardedCommands())
    ui::BindUpdate(*this, id, [this, id](ui::CCmdUI& cmd) {
      cmd.Enable(!m_core.IsBusy() && m_rightView->IsForwardedCommandEnabled(id));
    });
  for (unsigned id : {ID_NEXT_DIFFERENCE, ID_PREVIOUS_DIFFERENCE, ID_LAST_DIFFERENCE, ID_FIRST_DIFFERENCE,
                      ID_MOVE_RESPONSE_DOWN, ID_MOVE_RESPONSE_UP, ID_MOVE_RESPONSE_BOTTOM, ID_MOVE_RESPONSE_TOP,
                      ID_SORT_BY_SOURCE_ORDER, ID_FIND_QUESTION, ID_FIX_ALL_DIFFERENCES,
                      ID_APPLY_CAPTION_LIBRARIES, ID_EDIT_COPY, ID_EDIT_SELECT_ALL})
    ui::BindCommand(*this, id, [this, id] {
      // Tested again at the moment of running, since a worker may have started after the state was
      // last updated.
      if (!m_core.IsBusy()) m_rightView->RunForwardedCommand(id);
    });
  ui::BindCommand(*this, ID_FIND_OPEN_NUMERIC_EQUIVALENTS,
                  [this] { m_rightView->OnFindOpenNumericEquivalents(); });
  ui::BindCommand(*this, ID_VALIDATE_MATCHES, [] {});
  ui::BindCommandRange(*this, ui::ID_FILE_MRU_FILE1, ui::ID_FILE_MRU_FILE16,
                       [this](unsigned id) { OpenRecentFile(id); });
}

// An id other than the first two is taken as the options bar, so call it only with the three View
// commands. The pane's flag has no effect until the manager is updated.
void CMainFrame::ToggleBar(unsigned id) {
  wxAuiToolBar* bar = id == ID_VIEW_TOOLBAR             ? m_mainBar
                      : id == ID_RECONCILIATION_TOOLBAR ? m_reconBar
                                                        : m_optionsBar;
  wxAuiPaneInfo& pane = m_aui->GetPane(bar);
  pane.Show(!pane.IsShown());
  m_aui->Update();
}

void CMainFrame::OpenRecentFile(unsigned id) {
  const int index = m_recent.IndexOfCommand(id);
  // An id that matches no entry of the list, for instance after it was cleared, is ignored.
  if (index < 0 || index >= m_recent.GetFileCount()) return;
  m_core.OpenCampaign(m_recent.GetPath(index));
}

// The text compared is the current folder followed by one path per line, because the menu is built
// from both. The display length is not part of it, which is why OnOptions empties m_recentShown.
// It is recorded only after a successful rebuild, so a failed one is tried again next time.
void CMainFrame::UpdateRecentFileMenu() {
  // Rebuilt only when what it shows changed: items changed in a menu that is
  // opening are laid out after GTK sized it, cutting its end.
  std::string shown = CurrentFolder();
  for (int i = 0; i < m_recent.GetFileCount(); ++i) shown += '\n' + m_recent.GetPath(i);
  if (shown == m_recentShown) return;
  if (wxMenu* menu = FileMenu(); menu && m_recent.RebuildMenu(*menu, CurrentFolder()))
    m_recentShown = shown;
}

void CMainFrame::OnShow(wxShowEvent& event) {
  event.Skip();
  if (!event.IsShown()) return;
  // The saved layout is applied only the first time, so hiding and showing the window again keeps
  // the sizes the user has set since.
  if (!m_firstLayoutDone) {
    m_firstLayoutDone = true;
    FirstLayout();
  }
  AdjustMenu();
}

// Goes from the outside in: window size, then the bars, then the sashes, then the panes' own
// layout. Each step measures space that the one before has settled.
void CMainFrame::FirstLayout() {
  std::vector<std::uint8_t> bytes;
  platform::profile::GetProfileBinary("Layout", "WindowPlacement", bytes);
  const SFirstLayout plan = PlanFirstLayout(bytes);
  if (plan.placement) {
    const SWindowPlacement& p = *plan.placement;
    // An empty or inverted rectangle is ignored and the default size stays; a maximised state is
    // still honoured.
    if (p.right > p.left && p.bottom > p.top)
      SetSize(p.left, p.top, p.right - p.left, p.bottom - p.top);
    if (p.showCmd == SW_SHOWMAXIMIZED) Maximize(true);
  }
  // The client sizes read below are right only once the bars and the splitters have been laid out
  // at the new window size.
  m_aui->Update();
  Layout();
  int width = -1, height = -1;
  m_left->GetSavedSize(width, height);
  m_outer->SetSashPosition(LeftColumnWidth(width, plan.resetPaneSizes, m_outer->GetClientSize().x));
  m_right->GetSavedSize(width, height);
  m_inner->SetSashPosition(TopRowHeight(height, plan.resetPaneSizes, m_inner->GetClientSize().y,
                                        m_inner->GetSashSize(), 0));
  // Comes last, because the panes arrange their contents within the sizes the sashes have just
  // given them.
  for (CPaneView* view : {m_left, m_right, m_bottom}) view->ApplyLayout();
}

void CMainFrame::AdjustMenu() {
  wxMenuBar* bar = GetMenuBar();
  if (!bar) return;
  for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) {
    // The label is compared with its mnemonic sign, so a changed or translated Edit caption would
    // leave the menu as it is.
    if (bar->GetMenuLabel(i) != "&Edit") continue;
    wxMenu* edit = bar->GetMenu(i);
    for (unsigned id : {ID_REAPPLY_MATCHES, ID_VALIDATE_MATCHES})
      if (wxMenuItem* item = edit->FindChildItem(ui::WxId(id))) edit->Destroy(item);
    // A separator left at the end goes with them.
    const std::size_t count = edit->GetMenuItemCount();
    if (count > 0 && edit->FindItemByPosition(count - 1)->IsSeparator())
      edit->Destroy(edit->FindItemByPosition(count - 1));
    break;
  }
}

// Keeps the rectangle as edges and not as a size: x 100 and width 1000 are stored as left 100 and
// right 1100, and FirstLayout subtracts them again.
void CMainFrame::SaveLayout() {
  SWindowPlacement p;
  const wxRect r = GetRect();
  p.showCmd = IsIconized() ? SW_SHOWMINIMIZED : IsMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  p.left = r.x;
  p.top = r.y;
  p.right = r.x + r.width;
  p.bottom = r.y + r.height;
  platform::profile::WriteProfileBinary("Layout", "WindowPlacement", p.ToBytes());
  platform::profile::WriteProfileInt("Layout", "MainFrameState", p.showCmd);
  for (CPaneView* view : {m_left, m_right, m_bottom}) view->SaveLayout();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  // When the close cannot be refused, the save question is skipped altogether and the window goes
  // on closing.
  if (event.CanVeto() && !m_core.SaveModifiedCampaign()) {
    event.Veto();
    return;
  }
  // The layout is read from the live window and panes, so it has to be saved before they are
  // destroyed.
  SaveLayout();
  Destroy();
}

// Shared by the menu commands and the key filter. Returns false at once when there is no step to
// take, before any busy cursor appears; otherwise it passes on the core's result.
bool UndoOrRedo(CWaveAppCore& core, bool undo) {
  if (undo ? !core.CanUndo() : !core.CanRedo()) return false;
  // The busy cursor at once, and what the menu covered painted before the
  // work; a long step shows its progress window as well.
  wxBusyCursor wait;
  for (wxWindow* window : wxTopLevelWindows)
    if (window->IsShown()) window->Update();
  return undo ? core.Undo() : core.Redo();
}

// Tells the caller whether the key was used up. The modifiers must be exactly Ctrl, so
// Ctrl+Shift+Z passes through.
bool FilterUndoRedoKey(CWaveAppCore& core, const wxKeyEvent& event) {
  if (event.GetEventType() != wxEVT_KEY_DOWN) return false;
  if (event.GetModifiers() != wxMOD_CONTROL) return false;
  const int key = event.GetKeyCode();
  if (key != 'Z' && key != 'Y') return false;
  // The result is dropped on purpose of the return below: Ctrl+Z counts as handled even with
  // nothing to undo, and so does not reach the focused control.
  UndoOrRedo(core, key == 'Z');
  return true;
}

}  // namespace tide
