#include "analysis/app/MainFrame.h"

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/InvertDlg.h"
#include "analysis/output/ExportTarget.h"
#include "analysis/output/TableCommands.h"
#include "analysis/tables/Presentations.h"
#include "analysis/shell/CurrentLanguageDlg.h"
#include "analysis/shell/UtilArbre.h"
#include "nuvcmn/Language.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tablewindow/TableOptionsDlg.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Timers.h"

namespace zizuzoz {

namespace {

// The tree item of an entry keeps the entry's index in the study's list.
struct CEntryData : wxTreeItemData {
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
  m_notebook = new wxAuiNotebook(this, wxID_ANY);
  // The message pane, then the interview count.
  CreateStatusBar(2);
  SetStatusText("In.: 0", 1);
  SetMenuBar(platform::ui::BuildMenuBar(platform::strings::CommandTable(), 128));
  wxAcceleratorTable keys;
  if (platform::ui::BuildAccelerators(platform::strings::CommandTable(), 128, keys)) SetAcceleratorTable(keys);
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) {
    if (id != kSplashTimer) return;
    m_timers->KillTimer(id);
    if (m_splash) m_splash->Destroy();
    m_splash = nullptr;
  });
  BindCommands();
  DragAcceptFiles(true);
  Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
    if (e.GetNumberOfFiles() > 0) m_app.OpenDocumentFile(e.GetFiles()[0].utf8_string());
  });
}

CMainFrame::~CMainFrame() { m_app.FrameDestroyed(); }

void CMainFrame::BindCommands() {
  using platform::ui::BindCommand;
  using platform::ui::BindUpdate;
  BindCommand(*this, kFileOpen, [this] { m_app.OnFileOpen(); });
  BindCommand(*this, kExit, [this] { Close(); });
  BindCommand(*this, kCloseAll, [this] { m_app.CloseAllTables(); });
  BindCommand(*this, kTableOptions, [this] {
    CTableOptionsDlg dlg(this);
    dlg.DoModal();
  });
  BindCommand(*this, kAbout, [this] { m_app.RunModal(100, this, nullptr); });
  BindCommand(*this, kSelectLanguage, [this] {
    std::vector<CCurrentLanguageDlg::SLanguage> languages;
    for (const auto& language : m_app.m_languages)
      languages.push_back({language->GetId(), language->GetName(), language->GetAbbreviation()});
    CCurrentLanguageDlg dlg(this, std::move(languages), static_cast<std::uint32_t>(m_app.m_currentLanguage));
    // Nothing is repainted: the next drawing shows the new language.
    if (dlg.DoModal() == IDOK) m_app.m_currentLanguage = static_cast<std::int32_t>(dlg.GetChosen());
  });
  BindCommand(*this, kOpenPortfolio, [] {});
  BindCommand(*this, kInvert, [this] {
    CInvertDlg dlg(this, m_app);
    dlg.DoModal();
  });
  BindUpdate(*this, kInvert, [this](platform::ui::CCmdUI& ui) { ui.Enable(m_app.IsStudyOpen()); });
  BindCommand(*this, kExportSubPopulation, [this] { OnExportSubPopulation(); });
  BindCommand(*this, kExportQuestionSet, [this] { OnExportQuestionSet(); });
  for (unsigned id : {kExportSubPopulation, kExportQuestionSet})
    BindUpdate(*this, id, [this](platform::ui::CCmdUI& ui) { ui.Enable(m_app.IsStudyOpen()); });
  BindUpdate(*this, kCloseAll, [this](platform::ui::CCmdUI& ui) { ui.Enable(!TableWindows().empty()); });
  for (const SAnalysisCommand& command : AnalysisCommands()) {
    const unsigned id = command.id;
    BindCommand(*this, id, [this, id] { OnAnalysisCommand(id); });
    BindUpdate(*this, id, [this, rule = command.rule](platform::ui::CCmdUI& ui) {
      ui.Enable(m_app.IsStudyOpen() && SelectionAllows(rule, GetSelectedQuestion(), GetSelectedParent()));
    });
  }
  BindUpdate(*this, kOpenPortfolio, [](platform::ui::CCmdUI& ui) { ui.Enable(false); });
}

void CMainFrame::UpdateMenus() {
  wxMenuBar* old = GetMenuBar();
  SetMenuBar(platform::ui::BuildMenuBar(platform::strings::CommandTable(), m_app.IsStudyOpen() ? 129 : 128));
  delete old;
}

void CMainFrame::ShowSplash() {
  if (m_splash) return;
  m_splash = new CSplashWnd(this);
  m_splash->Show();
  m_timers->SetTimer(kSplashTimer, 1000);
}

CQuestionAna* CMainFrame::EntryOf(const void* item) const {
  if (!m_tree || !item) return nullptr;
  auto* data = static_cast<CEntryData*>(m_tree->GetItemData(wxTreeItemId(const_cast<void*>(item))));
  return data ? data->entry : nullptr;
}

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
  RefreshQuestionTree();
  m_notebook->AddPage(panel, wxString::FromUTF8(m_app.GetPath()), true);
  UpdateMenus();
}

void CMainFrame::RefreshQuestionTree(const CQuestionAna* keep) {
  if (!m_tree) return;
  m_tree->DeleteAllItems();
  const wxTreeItemId root = m_tree->AddRoot("");
  std::vector<wxTreeItemId> lastAt{root};
  const int current = m_app.m_currentLevel;
  for (int i = 0; i < m_app.GetQuestionCount(); ++i) {
    CQuestionAna* q = m_app.GetQuestionAt(i);
    const int depth = std::max<int>(1, q->m_level);
    if (static_cast<int>(lastAt.size()) > depth) lastAt.resize(static_cast<std::size_t>(depth));
    while (static_cast<int>(lastAt.size()) < depth) lastAt.push_back(lastAt.back());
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
  const wxString count = wxString::Format("In.: %d", static_cast<int>(m_app.GetInterviewCount()));
  m_interviews->SetLabel(count);
  SetStatusText(count, 1);
}

void CMainFrame::CloseQuestionnaire() {
  if (!m_questionnaire) return;
  const int page = m_notebook->GetPageIndex(m_questionnaire);
  if (page != wxNOT_FOUND) m_notebook->DeletePage(static_cast<size_t>(page));
  m_questionnaire = nullptr;
  m_tree = nullptr;
  m_interviews = nullptr;
  UpdateMenus();
}

CQuestionAna* CMainFrame::GetSelectedQuestion() const {
  if (!m_tree) return nullptr;
  return EntryOf(m_tree->GetFirstSelectedItem().GetID());
}

CQuestionAna* CMainFrame::GetSelectedParent() const {
  if (!m_tree) return nullptr;
  const wxTreeItemId item = m_tree->GetFirstSelectedItem();
  if (!item.IsOk()) return nullptr;
  const wxTreeItemId parent = m_tree->GetItemParent(item);
  if (!parent.IsOk() || parent == m_tree->GetRootItem()) return nullptr;
  return EntryOf(parent.GetID());
}

void CMainFrame::OnAnalysisCommand(unsigned id) {
  const SAnalysisCommand* command = FindAnalysisCommand(id);
  if (!command || !m_app.IsStudyOpen()) return;
  CQuestionAna* question = GetSelectedQuestion();
  if (!SelectionAllows(command->rule, question, GetSelectedParent())) return;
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
  if (command->columnMode >= 0 && (m_app.RunModal(166, this, &request) != IDOK || !request.column)) return;
  // A cancelled definition leaves the remembered choices as they were.
  if (m_app.RunModal(command->dialog, this, &request) != IDOK || !request.definition) return;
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

CTableauView* CMainFrame::AddTableWindow(std::unique_ptr<CTableau> table) {
  const std::string title = table->m_title.substr(0, 255);
  auto* view = new CTableauView(m_notebook, std::move(table));
  view->SetDocumentCommand([this](CTableauView& v, unsigned id) {
    if (id == CTableauView::kPresentation) {
      CPresentationTableau presentation = v.Table().m_presentation;
      if (m_app.RunModal(157, this, &presentation) != IDOK) return true;
      v.Table().SetPresentation(presentation);
      v.Invalidate();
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
  m_notebook->AddPage(view, wxString::FromUTF8(title), true);
  return view;
}

std::vector<CTableauView*> CMainFrame::TableWindows() const {
  std::vector<CTableauView*> out;
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
    if (auto* view = dynamic_cast<CTableauView*>(m_notebook->GetPage(i))) out.push_back(view);
  return out;
}

void CMainFrame::CloseTableWindow(CTableauView* view) {
  const int page = m_notebook->GetPageIndex(view);
  if (page != wxNOT_FOUND) m_notebook->DeletePage(static_cast<size_t>(page));
}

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
  return CheckExportTarget(path, m_app.GetPath());
}

void CMainFrame::OnExportSubPopulation() {
  std::string path;
  if (!AskExportTarget(path)) return;
  m_app.RunModal(171, this, &path);
}

void CMainFrame::OnExportQuestionSet() {
  if (m_app.RunModal(250, this, nullptr) != IDOK) return;
  std::string path;
  if (!AskExportTarget(path)) return;
  m_app.RunModal(-250, this, &path);  // the export itself, with the dialog's choices
}

}  // namespace zizuzoz
