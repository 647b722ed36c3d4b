/*
 * Holds the main window: a tool bar over a notebook whose tabs are the questionnaire tree, tables,
 * charts, questions and portfolios. Commands are bound once, many of them from the tables of study
 * and analysis commands, which are enabled by the open study, the entry selected in the tree and
 * the dialogs the application can open. Such a command reads the selection, runs its dialogs
 * through RunModal and hands the result to the application; new windows come back as tabs through
 * AddChildFrame. The tree's items point at the study's entries, so RefreshQuestionTree must follow
 * any change to the entry list.
 */
#include "analysis/app/MainFrame.h"
#include "analysis/shell/PopupMenu.h"

#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/ouvwindows/OuvDocuments.h"
#include "analysis/app/InvertDlg.h"
#include "analysis/app/QuestionView.h"
#include "analysis/app/TableauDoc.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/output/ExportTarget.h"
#include "analysis/output/TableCommands.h"
#include "analysis/tables/Presentations.h"
#include "analysis/shell/CurrentLanguageDlg.h"
#include "analysis/shell/ToolPictures.h"
#include "analysis/shell/UtilArbre.h"
#include "nuvcmn/Language.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/Settings.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tablewindow/GraphView.h"
#include "analysis/tablewindow/TableOptionsDlg.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/portfolio/DossierView.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandState.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Timers.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Tables of this kind have no chart form.
constexpr int kNotChartedKind = 14;
constexpr unsigned kNotAvailable = 63471;

// The tree item of an entry keeps the entry's index in the study's list.
struct CEntryData : wxTreeItemData {
  // The tree deletes this object with its item, but not the entry: the pointer is good only until
  // the study drops the entry, and the tree has to be refilled then.
  explicit CEntryData(CQuestionAna* e) : entry(e) {}
  CQuestionAna* entry;
};

// The splash: the program's name over the main window until its tick.
class CSplashWnd : public wxFrame {
 public:
  explicit CSplashWnd(wxWindow* parent)
      : wxFrame(parent, wxID_ANY, "Zizuzoz", wxDefaultPosition, wxSize(360, 160),
                wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_SIMPLE) {
    SetBackgroundColour(wxColour(255, 255, 255));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* name = new wxStaticText(this, wxID_ANY, "Nuvra Zizuzoz");
    name->SetFont(wxFontInfo(20).Bold());
    sizer->AddStretchSpacer();
    sizer->Add(name, 0, wxALIGN_CENTER);
    sizer->AddStretchSpacer();
    SetSizer(sizer);
    CentreOnParent();
  }
};

}  // namespace

CMainFrame::CMainFrame(CAnalyseApp& app)
    : wxFrame(nullptr, wxID_ANY, "Zizuzoz", wxDefaultPosition, wxSize(1000, 700)), m_app(app) {
  platform::ui::BindSubmenuUpdates(*this);
  m_toolbar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT);
  m_toolbar->SetToolBitmapSize(wxSize(16, 15));
  platform::ui::BuildToolBar(*m_toolbar, platform::strings::CommandTable(), kToolBar, ToolPicture);
  m_notebook = new wxAuiNotebook(this, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_toolbar, 0, wxEXPAND);
  sizer->Add(m_notebook, 1, wxEXPAND);
  SetSizer(sizer);
  m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& e) {
    e.Skip();
    UpdateMenus();
    FillWindowMenu();
  });
  // A tab's close button closes its document, or the study for the questionnaire.
  m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, [this](wxAuiNotebookEvent& e) {
    wxWindow* page = e.GetSelection() >= 0 ? m_notebook->GetPage(static_cast<size_t>(e.GetSelection())) : nullptr;
    if (!page) return;
    // The notebook is kept from deleting the page itself, since the document has to close with it
    // and may refuse. The real closing waits until this event has returned, and the weak reference
    // turns null if the window was destroyed in between.
    e.Veto();
    wxWeakRef<wxWindow> gone(page);
    CallAfter([this, gone] {
      wxWindow* window = gone.get();
      if (!window) return;
      if (auto* table = dynamic_cast<CTableauView*>(window)) {
        CloseTableWindow(table);
      } else if (auto* chart = dynamic_cast<CGraphView*>(window)) {
        CloseChartWindow(chart);
      } else if (auto* question = dynamic_cast<CQuestionView*>(window)) {
        CloseQuestionWindow(question);
      } else if (auto* portfolio = dynamic_cast<CDossierView*>(window)) {
        m_app.ClosePortfolio(portfolio->GetDocument());
      } else if (window == m_questionnaire && m_app.SaveAll()) {
        m_app.CloseStudy();
      }
    });
  });
  // The message pane, then the interview count.
  CreateStatusBar(2);
  SetStatusText(wxString::FromUTF8(FormatText(Tx(64410), {"0"})), 1);
  SetMenuBar(platform::ui::BuildMenuBar(platform::strings::CommandTable(), 128));
  wxAcceleratorTable keys;
  if (platform::ui::BuildAccelerators(platform::strings::CommandTable(), 128, keys)) SetAcceleratorTable(keys);
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) {
    if (id != kSplashTimer) return;
    // The timer stops at its first tick, and clearing m_splash lets a later ShowSplash show the
    // splash again.
    m_timers->KillTimer(id);
    if (m_splash) m_splash->Destroy();
    m_splash = nullptr;
  });
  BindCommands();
  // A modified portfolio asks to be saved; Cancel keeps the program open.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    // Portfolios are asked one after another, and the first refusal stops the closing; those
    // already closed by then stay closed. When the event cannot be vetoed, a refusal is passed
    // over and the window closes anyway.
    for (CDossierDoc* portfolio : m_app.Portfolios())
      if (!m_app.ClosePortfolio(*portfolio) && e.CanVeto()) {
        e.Veto();
        return;
      }
    e.Skip();
  });
  platform::ui::SetFrameHost(this);
  DragAcceptFiles(true);
  Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
    if (e.GetNumberOfFiles() > 0) m_app.OpenDocumentFile(e.GetFiles()[0].utf8_string());
  });
}

// The host is cleared only if it is still this frame, so a frame that has taken its place keeps
// it.
CMainFrame::~CMainFrame() {
  m_closing = true;
  if (platform::ui::GetFrameHost() == this) platform::ui::SetFrameHost(nullptr);
  m_app.FrameDestroyed();
}

wxWindow* CMainFrame::GetChildFrameParent() { return m_notebook; }

// Takes a window made elsewhere as a new tab in front. A page must be a child of the notebook, so
// a window with another parent is moved first, and a table window gets its application commands
// here, on its way in.
void CMainFrame::AddChildFrame(wxWindow* frame, const wxString& title, int) {
  if (frame->GetParent() != m_notebook) frame->Reparent(m_notebook);
  if (auto* view = dynamic_cast<CTableauView*>(frame)) SetUpTableWindow(*view);
  // Tabs of the same title are told apart by a number.
  auto taken = [this](const wxString& text) {
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
      if (m_notebook->GetPageText(i) == text) return true;
    return false;
  };
  wxString shown = title;
  // With tabs "Age" and "Age (2)" open, a third "Age" tries 2, finds it taken and becomes "Age
  // (3)". Once "Age (2)" closes, its number is free for the next one.
  for (int n = 2; taken(shown); ++n) shown = wxString::Format("%s (%d)", title, n);
  m_notebook->AddPage(frame, shown, true);
  FillWindowMenu();
}

// Rebuilds the list of open windows at the foot of the menu that holds Close All; a menu bar
// without that command is left alone. Position i of m_windowItems answers command kFirstWindow +
// i, so the menu and the vector must be filled together.
void CMainFrame::FillWindowMenu() {
  wxMenuBar* bar = GetMenuBar();
  wxMenu* menu = nullptr;
  if (!bar || !bar->FindItem(platform::ui::WxId(kCloseAll), &menu) || !menu) return;
  // Everything after "Close All" is the previous list.
  bool after = false;
  std::vector<wxMenuItem*> old;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (after) old.push_back(item);
    after = after || item->GetId() == platform::ui::WxId(kCloseAll);
  }
  for (wxMenuItem* item : old) menu->Destroy(item);
  m_windowItems.clear();
  std::vector<size_t> pages;
  // The questionnaire is put in front, so it gets number 1 wherever its tab stands; the other
  // windows keep the order of their tabs.
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
    if (m_questionnaire && m_notebook->GetPage(i) == m_questionnaire) pages.insert(pages.begin(), i);
    else pages.push_back(i);
  if (pages.empty()) return;
  menu->AppendSeparator();
  wxWindow* current = m_notebook->GetSelection() >= 0 ? m_notebook->GetCurrentPage() : nullptr;
  for (size_t page : pages) {
    // Stops when the ids run out: if last minus first were 9, ten windows would be listed and the
    // eleventh left out, so no id falls beyond the bound range.
    if (m_windowItems.size() > kLastWindow - kFirstWindow) break;
    const unsigned id = kFirstWindow + static_cast<unsigned>(m_windowItems.size());
    wxString text = m_notebook->GetPageText(page);
    // An ampersand marks a menu's access key, so those of the title are doubled before the
    // numbered one is added: "R&D" in first place becomes "&1 R&&D". From the tenth window on
    // there is no key.
    text.Replace("&", "&&");
    if (m_windowItems.size() < 9) text = wxString::Format("&%d %s", static_cast<int>(m_windowItems.size()) + 1, text);
    wxWindow* window = m_notebook->GetPage(page);
    menu->AppendCheckItem(platform::ui::WxId(id), text)->Check(window == current);
    m_windowItems.emplace_back(window);
  }
}

// DeletePage destroys the window along with its tab; a window that never became a tab is destroyed
// directly. Either way the caller must not use the pointer afterwards.
void CMainFrame::RemoveChildFrame(wxWindow* frame) {
  const int page = m_notebook->GetPageIndex(frame);
  if (page != wxNOT_FOUND) {
    m_notebook->DeletePage(static_cast<size_t>(page));
  } else {
    frame->Destroy();
  }
  FillWindowMenu();
}

void CMainFrame::ActivateChildFrame(wxWindow* frame) {
  const int page = m_notebook->GetPageIndex(frame);
  if (page != wxNOT_FOUND) m_notebook->SetSelection(static_cast<size_t>(page));
}

void CMainFrame::BindCommands() {
  using platform::ui::BindCommand;
  using platform::ui::BindUpdate;
  BindCommand(*this, kFileOpen, [this] { m_app.OnFileOpen(); });
  BindCommand(*this, kExit, [this] { Close(); });
  BindCommand(*this, kCloseAll, [this] { m_app.CloseAllTables(); });
  platform::ui::BindCommandRange(*this, kFirstWindow, kLastWindow, [this](unsigned id) {
    const std::size_t i = id - kFirstWindow;
    if (i < m_windowItems.size() && m_windowItems[i]) ActivateChildFrame(m_windowItems[i].get());
  });
  platform::ui::BindUpdateRange(*this, kFirstWindow, kLastWindow, [this](platform::ui::CCmdUI& ui) {
    const std::size_t i = ui.m_nID - kFirstWindow;
    ui.Enable(i < m_windowItems.size() && m_windowItems[i]);
  });
  // The list is read again each time a menu opens: windows come and go.
  Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
    e.Skip();
    FillWindowMenu();
  });
  BindCommand(*this, kTableOptions, [this] {
    CTableOptionsDlg dlg(this);
    dlg.DoModal();
  });
  BindCommand(*this, kAbout, [this] { m_app.OnAppAbout(); });
  BindCommand(*this, kHelpContents, [this] { m_app.WinHelp(0, CAnalyseApp::kHelpFinder); });
  BindCommand(*this, kDelete, [this] { OnDelete(); });
  BindUpdate(*this, kDelete, [this](platform::ui::CCmdUI& ui) {
    ui.Enable(!m_app.IsReadOnly() &&
              SelectionAllows(ESelectionRule::kModifiable, GetSelectedQuestion(), GetSelectedParent()));
  });
  // The update handlers keep a reference to the table's element, not a copy, so the table must
  // stay in place for as long as the frame lives. The enabling test runs afresh at each query and
  // so follows the selection, the open study and a read-only survey.
  for (const SStudyCommand& command : StudyCommands()) {
    const unsigned id = command.id;
    BindCommand(*this, id, [this, id] { OnStudyCommand(id); });
    BindUpdate(*this, id, [this, &command](platform::ui::CCmdUI& ui) {
      ui.Enable(m_app.IsStudyOpen() && !(m_app.IsReadOnly() && WritesToSurvey(command.id)) &&
                SelectionAllows(command.rule, GetSelectedQuestion(), GetSelectedParent()) && IsBuilt(command));
    });
  }
  BindCommand(*this, kSelectLanguage, [this] {
    std::vector<CCurrentLanguageDlg::SLanguage> languages;
    for (const auto& language : m_app.m_languages)
      languages.push_back({language->GetId(), language->GetName(), language->GetAbbreviation()});
    CCurrentLanguageDlg dlg(this, std::move(languages), static_cast<std::uint32_t>(m_app.m_currentLanguage));
    // Nothing is repainted: the next drawing shows the new language.
    if (dlg.DoModal() == IDOK) m_app.m_currentLanguage = static_cast<std::int32_t>(dlg.GetChosen());
  });
  BindCommand(*this, kOpenPortfolio, [this] { m_app.OnOpenPortfolio(); });
  BindCommand(*this, kInvert, [this] {
    CInvertDlg dlg(this, m_app);
    dlg.DoModal();
    // A run that failed says why once its dialog has gone; a stop was the user's.
    if (!dlg.Succeeded() && !dlg.Stopped()) AfxMessageBox(dlg.Error(), MB_OK | MB_ICONEXCLAMATION);
  });
  BindUpdate(*this, kInvert, [this](platform::ui::CCmdUI& ui) { ui.Enable(m_app.IsStudyOpen()); });
  BindCommand(*this, kExportSubPopulation, [this] { OnExportSubPopulation(); });
  BindCommand(*this, kExportQuestionSet, [this] { OnExportQuestionSet(); });
  // The exports go through their dialogs (171, 250).
  for (const auto& [id, dialog] : {std::pair{kExportSubPopulation, 171}, std::pair{kExportQuestionSet, 250}})
    BindUpdate(*this, id, [this, d = dialog](platform::ui::CCmdUI& ui) {
      ui.Enable(m_app.IsStudyOpen() && m_app.HasModalFactory(d));
    });
  BindUpdate(*this, kCloseAll,
             [this](platform::ui::CCmdUI& ui) { ui.Enable(!TableWindows().empty() || !ChartWindows().empty()); });
  for (const SAnalysisCommand& command : AnalysisCommands()) {
    const unsigned id = command.id;
    BindCommand(*this, id, [this, id] { OnAnalysisCommand(id); });
    BindUpdate(*this, id, [this, &command](platform::ui::CCmdUI& ui) {
      ui.Enable(m_app.IsStudyOpen() && SelectionAllows(command.rule, GetSelectedQuestion(), GetSelectedParent()) &&
                IsBuilt(command));
    });
  }
  BindUpdate(*this, kOpenPortfolio, [this](platform::ui::CCmdUI& ui) { ui.Enable(m_app.IsStudyOpen()); });
  // The tool bar's print, presentation, portfolio, chart, export, move and
  // chapter buttons act on the window in front, when it has the command.
  for (unsigned id : std::initializer_list<unsigned>{platform::ui::ID_FILE_PRINT, kPrintPreview, CTableauView::kPresentation,
                      CTableauView::kBackToDefinition, CTableauView::kAddToPortfolio, CTableauView::kSendToGraph,
                      32800u, 32801u, 32806u, 32807u, 32808u, 32809u, 32810u, 32885u, 57603u, 57604u, 57634u, 57637u, 32915u}) {
    // A plain binding: the frame hands the command on and carries out
    // nothing itself, so asking the window finds only the window's handler.
    Bind(wxEVT_MENU, [this, id](wxCommandEvent&) {
      wxWindow* page = m_notebook->GetCurrentPage();
      // A command the page does not handle climbs through its parents back to this frame and would
      // be forwarded again without end. The flag makes that second visit do nothing.
      if (!page || m_forwarding) return;
      m_forwarding = true;
      platform::ui::SendCommand(*page, id);
      m_forwarding = false;
    }, platform::ui::WxId(id));
    BindUpdate(*this, id, [this, id](platform::ui::CCmdUI& ui) {
      wxWindow* page = m_notebook->GetCurrentPage();
      // When the query comes back from the page unanswered, the frame leaves it alone; an answer
      // given here would be mistaken for the page's. Without a page in front, the command is
      // greyed.
      if (m_forwarding) return;
      bool enabled = false;
      if (page) {
        m_forwarding = true;
        enabled = platform::ui::CommandState(*page, id).m_enabled;
        m_forwarding = false;
      }
      ui.Enable(enabled);
    });
    // Bound after, so asked first: only the frame's own menus and tool bar
    // are answered above; a window's query that climbs up to the frame keeps
    // the window's own answer.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
      // Handlers bound later are asked first. Skip hands the query on to the update handler above;
      // returning without it ends the query here, with nothing changed.
      if (e.GetEventObject() != this && e.GetEventObject() != m_toolbar && !dynamic_cast<wxMenu*>(e.GetEventObject()))
        return;
      e.Skip();
    }, platform::ui::WxId(id));
  }
}

bool CMainFrame::IsBuilt(const SAnalysisCommand& command) const {
  if (command.columnMode >= 0 && !m_app.HasModalFactory(166)) return false;
  return m_app.HasModalFactory(command.dialog);
}

// Tells whether OnStudyCommand has something to open for this command, and follows the same cases.
// A window command is accepted when its id is one opened directly or when a factory is registered
// under the id itself; an id added to OnStudyCommand without its match here stays greyed unless it
// has such a factory.
bool CMainFrame::IsBuilt(const SStudyCommand& command) const {
  const unsigned id = command.id;
  switch (command.action) {
    case EStudyAction::kWindow:
      return id == kCrossTabsCommand || id == kTypologyCommand || id == kNumericTypologyCommand || id == kPcaCommand ||
             id == kDisjunctiveCommand || id == kRegressionCommand || id == kClassificationCommand ||
             id == kNumericClassificationCommand || id == kAllAnswersCommand || OpenEndedTemplateOf(id) != 0 ||
             m_app.HasModalFactory(static_cast<int>(id));
    case EStudyAction::kColumnWindow:
      return m_app.HasModalFactory(166) && (id == kIndependenceCommand || id == kAnswersByQuestionCommand ||
                                            m_app.HasModalFactory(static_cast<int>(id)));
    case EStudyAction::kModify: {
      const CQuestionAna* entry = GetSelectedQuestion();
      const int dialog = entry ? ModifyDialogOf(*entry) : 0;
      return dialog != 0 && m_app.HasModalFactory(dialog);
    }
    case EStudyAction::kRecalculate: return true;
    case EStudyAction::kInterviewNames: return m_app.HasModalFactory(166);
    default: return m_app.HasModalFactory(command.dialog);
  }
}

// Chooses the menu bar from the page in front and the state of the study: a portfolio page wins
// over an open study. Nothing is rebuilt while the choice stays the same, so it can be called on
// every change of tab.
void CMainFrame::UpdateMenus() {
  wxMenuBar* old = GetMenuBar();
  // A portfolio in front shows its template's menu.
  wxWindow* page = m_notebook->GetSelection() >= 0 ? m_notebook->GetCurrentPage() : nullptr;
  const unsigned menu = dynamic_cast<CDossierView*>(page) ? 165 : m_app.IsStudyOpen() ? 129 : 128;
  if (old && menu == m_menu) return;
  m_menu = menu;
  SetMenuBar(platform::ui::BuildMenuBar(platform::strings::CommandTable(), menu));
  // Replacing the bar does not delete the previous one, so the frame does it, after the new bar is
  // in place. The new bar has no window list yet, so the list is filled again.
  delete old;
  FillWindowMenu();
}

void CMainFrame::ShowSplash() {
  if (m_splash) return;
  m_splash = new CSplashWnd(this);
  m_splash->Show();
  m_timers->SetTimer(kSplashTimer, 1000);
}

// Takes the raw id that wxTreeItemId::GetID returns and gives null for no tree, no item or an item
// without data, such as the hidden root. The cast relies on item data being a CEntryData, as
// RefreshQuestionTree makes it.
CQuestionAna* CMainFrame::EntryOf(const void* item) const {
  if (!m_tree || !item) return nullptr;
  auto* data = static_cast<CEntryData*>(m_tree->GetItemData(wxTreeItemId(const_cast<void*>(item))));
  return data ? data->entry : nullptr;
}

// An earlier questionnaire tab is closed first, so there is one at most. The tree is filled before
// the tab is added.
void CMainFrame::ShowQuestionnaire() {
  CloseQuestionnaire();
  auto* panel = new wxPanel(m_notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_tree = new platform::ui::CMultiTree(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
  m_icons = std::make_unique<CUtilArbre>();
  m_icons->InitTreeImages(*m_tree);
  m_interviews = new wxStaticText(panel, wxID_ANY, "");
  sizer->Add(m_tree, 1, wxEXPAND);
  sizer->Add(m_interviews, 0, wxALL, 4);
  panel->SetSizer(sizer);
  m_questionnaire = panel;
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) {
    if (CQuestionAna* q = GetSelectedQuestion()) m_app.ShowQuestion(q);
  });
  m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
    // A right click on an unselected item selects it alone, so the menu's commands apply to what
    // was clicked; a click inside a selection keeps the selection as it is.
    if (e.GetItem().IsOk() && !m_tree->IsSelected(e.GetItem())) m_tree->SelectItemAlone(e.GetItem());
    if (auto menu = BuildTreeMenu()) RunPopupMenu(*this, *menu);
  });
  // The Delete key runs Delete and goes no further.
  m_tree->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_DELETE && !e.HasAnyModifiers()) {
      platform::ui::SendCommand(*this, kDelete);
      return;
    }
    e.Skip();
  });
  RefreshQuestionTree();
  m_notebook->AddPage(panel, wxString::FromUTF8(m_app.GetPath()), true);
  FillWindowMenu();
  UpdateMenus();
}

// Refills the whole tree from the study's flat list, where each entry's m_level gives its depth.
// Question windows whose entry has left the list are closed first, even when there is no tree. The
// entry passed as keep is only compared by address, so it may already have left the study; the
// first top-level item is then selected.
void CMainFrame::RefreshQuestionTree(const CQuestionAna* keep) {
  CloseStaleQuestionWindows();
  if (!m_tree) return;
  m_tree->DeleteAllItems();
  const wxTreeItemId root = m_tree->AddRoot("");
  std::vector<wxTreeItemId> lastAt{root};
  const int current = m_app.m_currentLevel;
  for (int i = 0; i < m_app.GetQuestionCount(); ++i) {
    CQuestionAna* q = m_app.GetQuestionAt(i);
    // lastAt holds the last item at each depth, the root at 0, so its back is the parent once it
    // is cut to depth elements. Levels 1, 2, 2, 1 give A with children B and C, then D beside A. A
    // jump from 1 to 3 repeats A in the gap, so the entry still hangs under A, and a level below 1
    // counts as 1.
    const int depth = std::max<int>(1, q->m_level);
    if (static_cast<int>(lastAt.size()) > depth) lastAt.resize(static_cast<std::size_t>(depth));
    while (static_cast<int>(lastAt.size()) < depth) lastAt.push_back(lastAt.back());
    // The icon depends on the current level, which is why a change of level has to come through
    // here.
    const bool atLevel = m_app.GetQuestionLevelIndex(*q) == current;
    const int icon = QuestionImageIndex(*q, atLevel);
    const wxTreeItemId item = m_tree->AppendItem(lastAt.back(), wxString::FromUTF8(q->GetDisplayCaption()),
                                                 icon, icon, new CEntryData(q));
    lastAt.push_back(item);
  }
  m_tree->ExpandAll();
  wxTreeItemIdValue cookie;
  wxTreeItemId chosen = m_tree->GetFirstChild(root, cookie);
  if (keep) {
    std::vector<wxTreeItemId> pending{root};
    while (!pending.empty()) {
      const wxTreeItemId at = pending.back();
      pending.pop_back();
      if (at != root && EntryOf(at.GetID()) == keep) {
        chosen = at;
        break;
      }
      wxTreeItemIdValue c;
      for (wxTreeItemId child = m_tree->GetFirstChild(at, c); child.IsOk(); child = m_tree->GetNextChild(at, c))
        pending.push_back(child);
    }
  }
  if (chosen.IsOk()) m_tree->SelectItemAlone(chosen);
  const wxString count = wxString::FromUTF8(FormatText(Tx(64410), {std::to_string(m_app.GetInterviewCount())}));
  m_interviews->SetLabel(count);
  SetStatusText(count, 1);
}

// Deleting the page destroys the panel with the tree and the count label in it. The pointers are
// cleared with it, since the selection functions and RefreshQuestionTree take a null m_tree to
// mean that no questionnaire is open.
void CMainFrame::CloseQuestionnaire() {
  if (!m_questionnaire) return;
  const int page = m_notebook->GetPageIndex(m_questionnaire);
  if (page != wxNOT_FOUND) m_notebook->DeletePage(static_cast<size_t>(page));
  m_questionnaire = nullptr;
  m_tree = nullptr;
  m_interviews = nullptr;
  UpdateMenus();
  FillWindowMenu();
}

// With several items selected, the first one decides; with none, the invalid item's null id makes
// EntryOf return null.
CQuestionAna* CMainFrame::GetSelectedQuestion() const {
  if (!m_tree) return nullptr;
  return EntryOf(m_tree->GetFirstSelectedItem().GetID());
}

// A top-level entry has the hidden root as its parent item, which counts as no parent.
CQuestionAna* CMainFrame::GetSelectedParent() const {
  if (!m_tree) return nullptr;
  const wxTreeItemId item = m_tree->GetFirstSelectedItem();
  if (!item.IsOk()) return nullptr;
  const wxTreeItemId parent = m_tree->GetItemParent(item);
  if (!parent.IsOk() || parent == m_tree->GetRootItem()) return nullptr;
  return EntryOf(parent.GetID());
}

// Runs one analysis from selection to result: the selection test once more, a possible change of
// level, the column question, the definition dialog, then the calculation. A refusal or cancel on
// the way ends it with no calculation started.
void CMainFrame::OnAnalysisCommand(unsigned id) {
  const SAnalysisCommand* command = FindAnalysisCommand(id);
  if (!command || !m_app.IsStudyOpen() || (m_app.IsReadOnly() && WritesToSurvey(id))) return;
  CQuestionAna* question = GetSelectedQuestion();
  if (!SelectionAllows(command->rule, question, GetSelectedParent())) return;
  // Some analyses ask to move the study to the level of the selected question. No gives the
  // command up. Yes takes effect at once and remains even if a later dialog is cancelled; the tree
  // is refilled for its icons, with the same question kept selected.
  if (command->levelCheck && question) {
    const int level = m_app.GetQuestionLevelIndex(*question);
    if (level != m_app.m_currentLevel) {
      if (AfxMessageBox(63408u, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      m_app.m_currentLevel = level;
      RefreshQuestionTree(question);
    }
  }
  SDefinitionRequest request;
  request.command = command;
  request.dialog = command->dialog;
  request.columnMode = command->columnMode;
  request.kind = command->kind;
  request.row = command->rule == ESelectionRule::kNone ? nullptr : question;
  if (command->columnMode >= 0) {
    SQuestionChoice column;
    column.mode = command->columnMode;
    if (m_app.RunModal(166, this, &column) != IDOK || !column.question) return;
    request.column = column.question;
  }
  // A cancelled definition leaves the remembered choices as they were.
  if (m_app.RunModal(command->dialog, this, &request) != IDOK || !request.definition) return;
  // The definition is still owned by the request here. Its first dimension holds the rows and its
  // second the columns, and everything to be remembered must be read before the move below, after
  // which d must not be used.
  CTraitement& d = *request.definition;
  if (command->rememberRows && request.row) m_app.RememberResponseChoices(*request.row, d.m_dims[0].lines, 0);
  if (command->rememberColumns && request.column)
    m_app.RememberResponseChoices(*request.column, d.m_dims[1].lines, 1);
  switch (command->calculations) {
    case ERemember::kCount: m_app.RememberCountCalculations(d.m_calculations); break;
    case ERemember::kCross: m_app.RememberCrossCalculations(d.m_calculations); break;
    case ERemember::kStatistics: m_app.RememberStatisticsCalculations(d.m_calculations); break;
    case ERemember::kCrossStatistics: m_app.RememberCrossStatisticsCalculations(d.m_calculations); break;
    case ERemember::kNothing: break;
  }
  m_app.RunTraitement(std::move(request.definition));
}

// Carries out one study command according to its action, after the same selection test as the
// menu. Some cases below dereference question, so a table entry with such an action needs a rule
// that refuses an empty selection.
void CMainFrame::OnStudyCommand(unsigned id) {
  const SStudyCommand* command = FindStudyCommand(id);
  if (!command || !m_app.IsStudyOpen()) return;
  CQuestionAna* question = GetSelectedQuestion();
  CQuestionAna* parent = GetSelectedParent();
  if (!SelectionAllows(command->rule, question, parent)) return;
  SQuestionRequest request;
  request.command = id;
  request.question = command->rule == ESelectionRule::kNone ? nullptr : question;
  request.parent = request.question ? parent : nullptr;
  request.flag = command->flag;
  switch (command->action) {
    case EStudyAction::kDialog: m_app.RunModal(command->dialog, this, nullptr); break;
    case EStudyAction::kQuestionDialog:
      // The recode dialogs reach the tree through the study's recode hooks.
      request.question = question;
      request.parent = parent;
      m_app.RunModal(command->dialog, this, &request);
      break;
    case EStudyAction::kWindow:
      // Ids with a window of their own are opened directly. The rest fall through to RunModal with
      // the command id itself in place of a dialog number, which is also what IsBuilt looks up.
      if (id == kCrossTabsCommand) m_app.OpenCrossTabsWindow();
      else if (id == kTypologyCommand || id == kNumericTypologyCommand) m_app.OpenTypologyWindow(id == kNumericTypologyCommand);
      else if (id == kPcaCommand || id == kDisjunctiveCommand) m_app.OpenFactorialWindow(id == kPcaCommand ? 4 : 5);
      else if (id == kRegressionCommand) m_app.OpenRegressionWindow();
      else if (id == kClassificationCommand || id == kNumericClassificationCommand)
        m_app.OpenClassificationWindow(id == kNumericClassificationCommand);
      else if (id == kAllAnswersCommand) m_app.ShowAllAnswers(*question);
      else if (OpenEndedTemplateOf(id)) m_app.OpenOpenEndedWindow(id, question);
      else m_app.RunModal(static_cast<int>(id), this, &request);
      break;
    case EStudyAction::kColumnWindow: {
      SQuestionChoice choice;
      choice.mode = command->columnMode;
      if (m_app.RunModal(166, this, &choice) != IDOK || !choice.question) return;
      request.column = choice.question;
      if (id == kIndependenceCommand) m_app.ShowIndependenceTest(question, choice.question);
      else if (id == kAnswersByQuestionCommand) m_app.ShowAnswersByQuestion(*question, *choice.question);
      else m_app.RunModal(static_cast<int>(id), this, &request);
      break;
    }
    case EStudyAction::kModify:
      if (const int dialog = ModifyDialogOf(*question)) m_app.RunModal(dialog, this, &request);
      break;
    case EStudyAction::kRecalculate: m_app.RecalculateVariables(); break;
    case EStudyAction::kLevel: {
      SChoiceRequest choice;
      choice.id = m_app.m_currentLevel;
      if (m_app.RunModal(command->dialog, this, &choice) != IDOK) return;
      // With 3 levels only 0 to 2 are accepted; another answer leaves the current level alone.
      if (choice.id < 0 || choice.id >= m_app.GetNiveauCount()) return;
      m_app.m_currentLevel = choice.id;
      RefreshQuestionTree(question);
      break;
    }
    case EStudyAction::kSubPopulation: {
      // The request only tells the dialog which sub-population is current; its answer is not read
      // back here. The weighting below works the same way.
      SChoiceRequest choice;
      choice.id = m_app.m_subPopulation;
      choice.name = m_app.m_subPopulationName;
      m_app.RunModal(command->dialog, this, &choice);
      break;
    }
    case EStudyAction::kWeighting: {
      SChoiceRequest choice;
      choice.id = m_app.m_weighting;
      choice.name = m_app.m_weightingName;
      m_app.RunModal(command->dialog, this, &choice);
      break;
    }
    case EStudyAction::kInterviewNames: {
      SQuestionChoice choice;
      choice.mode = command->columnMode;
      choice.question = m_app.m_interviewNameQuestion;
      // Here no question is a valid answer: after OK a null choice is stored and clears the
      // interview-name question, unlike the column choices, where it cancels.
      choice.allowNone = true;
      if (m_app.RunModal(166, this, &choice) != IDOK) return;
      m_app.m_interviewNameQuestion = choice.question;
      m_app.RefreshInterviewNames();
      break;
    }
    case EStudyAction::kGeneralOptions: {
      SChoiceRequest choice;
      choice.id = GetTotalType();
      if (m_app.RunModal(command->dialog, this, &choice) != IDOK) return;
      // Only 0 and 1 are stored; another answer leaves the total type as it was.
      if (choice.id == 0 || choice.id == 1) SetTotalType(choice.id);
      break;
    }
  }
}

// The conditions are tested again because the Delete key in the tree sends this command too. A
// computed variable is deleted by its entry; otherwise the entry's regrouping code finds the
// stored recode, whose recoded questions are removed. A code with no stored recode deletes
// nothing.
void CMainFrame::OnDelete() {
  CQuestionAna* entry = GetSelectedQuestion();
  if (m_app.IsReadOnly() || !SelectionAllows(ESelectionRule::kModifiable, entry, GetSelectedParent())) return;
  if (AfxMessageBox(63267u, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (entry->GetQuestionCalculee()) {
    m_app.DeleteCalculatedQuestion(entry);
  } else if (CRecodage* recode = m_app.FindStoredRecode(entry->m_regroupingCode)) {
    m_app.RemoveRecodedQuestions(*recode);
  }
}

std::unique_ptr<wxMenu> CMainFrame::BuildTreeMenu() const {
  auto menu = std::make_unique<wxMenu>();
  if (!platform::ui::BuildPopupMenu(*menu, platform::strings::CommandTable(), kTreeMenu, 0)) return nullptr;
  return menu;
}

// Connects a table window to what the application does for it; AddChildFrame calls it as the
// window becomes a tab. The availability callback refuses commands whose dialog has no factory.
// The command callback returns true when it took the command, cancelled or not, and false for the
// others.
void CMainFrame::SetUpTableWindow(CTableauView& view) {
  // Bound after the window's own rules, so these are asked first.
  platform::ui::BindCommand(view, CTableauView::kAddToPortfolio, [this, &view] { m_app.SendToPortfolio(view.Table()); });
  platform::ui::BindUpdate(view, CTableauView::kAddToPortfolio, [](platform::ui::CCmdUI& ui) { ui.Enable(true); });
  view.SetCommandAvailable([this](CTableauView& v, unsigned id) {
    if (id == CTableauView::kPresentation) return m_app.HasModalFactory(157);
    if (id == CTableauView::kBackToDefinition) {
      const CTraitement* definition = v.Table().GetDefinition();
      return definition && m_app.HasModalFactory(DefinitionDialogOfKind(definition->m_tableKind));
    }
    return true;
  });
  view.SetDocumentCommand([this](CTableauView& v, unsigned id) {
    if (id == CTableauView::kPresentation) {
      // The dialog edits a copy, so a cancel leaves the table's presentation untouched.
      CPresentationTableau presentation = v.Table().m_presentation;
      if (m_app.RunModal(157, this, &presentation) != IDOK) return true;
      v.ApplyPresentation(presentation);
      m_app.PresentationChanged(v.Table());
      return true;
    }
    if (id == CTableauView::kSendToGraph) {
      SendToGraph(v.Table());
      return true;
    }
    if (id == CTableauView::kSendToAcp || id == CTableauView::kSendToAfc) {
      m_app.AnalyseTable(id == CTableauView::kSendToAcp ? 4 : 6, v.Table());
      return true;
    }
    if (id == CTableauView::kBackToDefinition) {
      const CTraitement* definition = v.Table().GetDefinition();
      const int dialog = definition ? DefinitionDialogOfKind(definition->m_tableKind) : 0;
      if (!dialog) return true;
      SDefinitionRequest request;
      request.dialog = dialog;
      request.kind = definition->m_tableKind;
      request.definition = std::make_unique<CTraitement>(*definition);
      if (m_app.RunModal(dialog, this, &request) != IDOK || !request.definition) return true;
      m_app.RunTraitement(std::move(request.definition));
      // This window goes once its command has returned.
      CallAfter([this, &v] { CloseTableWindow(&v); });
      return true;
    }
    return false;
  });
}

// With a definition, the chart is made by running it again with the chart flag set, on a copy so
// the table's own definition stays as it is. A table without a definition cannot be run again, so
// the table itself is copied and shown as a chart directly.
void CMainFrame::SendToGraph(const CTableau& table) {
  const CTraitement* definition = table.GetDefinition();
  if (!definition) {
    auto copy = std::make_unique<CTableau>(table);
    copy->m_asChart = 1;
    copy->m_ownedByWindow = 1;
    copy->m_owner = nullptr;
    m_app.ShowTableau(std::move(copy));
    return;
  }
  if (definition->m_tableKind == kNotChartedKind) {
    AfxMessageBox(kNotAvailable, MB_OK | MB_ICONINFORMATION);
    return;
  }
  auto copy = std::make_unique<CTraitement>(*definition);
  // A chart shows one calculation. With several, dialog 197 picks one from the copy's list and the
  // others are dropped; with one or none, no question is asked.
  if (copy->m_calculations.size() > 1) {
    SCalculationChoice choice;
    choice.calculations = &copy->m_calculations;
    if (m_app.RunModal(197, this, &choice) != IDOK) return;
    copy->KeepCalculation(choice.code);
  }
  // A chart shows the cells: the totals and the profiles would flatten them.
  copy->RemoveTotalLines();
  for (auto& dimension : copy->m_dims) dimension.profile.reset();
  copy->m_asChart = 1;
  m_app.RunTraitement(std::move(copy));
}

CTableauView* CMainFrame::AddTableWindow(std::unique_ptr<CTableau> table) {
  return m_app.OpenTableDocument(std::move(table));
}

// The windows are read from the tabs each time, in tab order, so there is no second list to keep
// in step when one closes.
std::vector<CTableauView*> CMainFrame::TableWindows() const {
  std::vector<CTableauView*> out;
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
    if (auto* view = dynamic_cast<CTableauView*>(m_notebook->GetPage(i))) out.push_back(view);
  return out;
}

// Keeps one window per question: an open document for the same entry, compared by address, has its
// tab brought forward, and only otherwise is a new document opened. Null means that the template
// is absent or the opening failed.
CQuestionView* CMainFrame::ShowQuestionWindow(CQuestionAna& question) {
  platform::ui::CMultiDocTemplate* t = m_app.GetDocTemplate(CAnalyseApp::kQuestionTemplate);
  if (!t) return nullptr;
  for (wxDocument* document : t->GetOpenDocuments())
    if (auto* doc = dynamic_cast<CQuestionDoc*>(document); doc && doc->GetQuestion() == &question && doc->GetView()) {
      ActivateChildFrame(doc->GetView());
      return doc->GetView();
    }
  platform::ui::SDocumentArgument argument;
  argument.kind = CQuestionDoc::kArgumentQuestion;
  argument.object = &question;
  auto* doc = dynamic_cast<CQuestionDoc*>(t->OpenDocumentArgument(argument));
  return doc ? doc->GetView() : nullptr;
}

std::vector<CQuestionView*> CMainFrame::QuestionWindows() const {
  std::vector<CQuestionView*> out;
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
    if (auto* view = dynamic_cast<CQuestionView*>(m_notebook->GetPage(i))) out.push_back(view);
  return out;
}

// An entry missing from the study's list may be gone, so its address alone is compared.
// QuestionWindows returns a list of its own, which closing tabs does not disturb.
void CMainFrame::CloseStaleQuestionWindows() {
  for (CQuestionView* view : QuestionWindows()) {
    bool listed = false;
    for (int i = 0; i < m_app.GetQuestionCount() && !listed; ++i) listed = m_app.GetQuestionAt(i) == &view->Question();
    if (!listed) CloseQuestionWindow(view);
  }
}

// Closes through the document when there is one: it is made to forget its view, then its views are
// deleted. The function returns at once because the document may be deleted with its last view. A
// view without a document just loses its tab.
void CMainFrame::CloseQuestionWindow(CQuestionView* view) {
  if (platform::ui::CMultiDocTemplate* t = m_app.GetDocTemplate(CAnalyseApp::kQuestionTemplate))
    for (wxDocument* document : t->GetOpenDocuments())
      if (auto* doc = dynamic_cast<CQuestionDoc*>(document); doc && doc->GetView() == view) {
        doc->SetView(nullptr);
        doc->DeleteAllViews();
        return;
      }
  const int page = m_notebook->GetPageIndex(view);
  if (page != wxNOT_FOUND) m_notebook->DeletePage(static_cast<size_t>(page));
}

void CMainFrame::CloseTableWindow(CTableauView* view) {
  // A window of the table template goes with its document.
  if (platform::ui::CMultiDocTemplate* t = m_app.GetDocTemplate(CAnalyseApp::kTableTemplate))
    for (wxDocument* document : t->GetOpenDocuments())
      if (auto* doc = dynamic_cast<CTableauDoc*>(document); doc && doc->GetView() == view) {
        doc->SetView(nullptr);
        doc->DeleteAllViews();
        return;
      }
  const int page = m_notebook->GetPageIndex(view);
  if (page != wxNOT_FOUND) m_notebook->DeletePage(static_cast<size_t>(page));
}

std::vector<CGraphView*> CMainFrame::ChartWindows() const {
  std::vector<CGraphView*> out;
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
    if (auto* view = dynamic_cast<CGraphView*>(m_notebook->GetPage(i))) out.push_back(view);
  return out;
}

void CMainFrame::CloseChartWindow(CGraphView* view) {
  if (platform::ui::CMultiDocTemplate* t = m_app.GetDocTemplate(CAnalyseApp::kGraphTemplate))
    for (wxDocument* document : t->GetOpenDocuments())
      if (auto* doc = dynamic_cast<CGraphDoc*>(document); doc && doc->GetView() == view) {
        doc->SetView(nullptr);
        doc->DeleteAllViews();
        return;
      }
}

// Returns true only when the user has chosen a file that CheckExportTarget accepts. The path is
// filled before the check, so it must not be used after false; a refused target is explained and
// not asked for again.
bool CMainFrame::AskExportTarget(std::string& path) {
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "qes";
  request.filter = platform::strings::LoadString(63000);
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
  path = paths.front();
  // The open survey is never a target, however its name is written.
  SMessage refusal;
  if (CheckExportTarget(path, m_app.GetPath(), &refusal)) return true;
  AfxMessageBox(Tx(refusal), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CMainFrame::OnExportSubPopulation() {
  std::string path;
  if (!AskExportTarget(path)) return;
  SChoiceRequest choice;  // no sub-population chosen beforehand
  choice.path = path;
  if (m_app.RunModal(171, this, &choice) != IDOK) return;
  m_app.ExportSubPopulationTo(path, choice.id);
}

// Here the questions come first: dialog 250 fills the request, then the target goes into the same
// request. A cancel at either step exports nothing.
void CMainFrame::OnExportQuestionSet() {
  SQuestionSetRequest request;
  if (m_app.RunModal(250, this, &request) != IDOK) return;
  if (!AskExportTarget(request.path)) return;
  m_app.ExportQuestionSetTo(request.path, request.questions, request.version, request.number);
}

}  // namespace zizuzoz
