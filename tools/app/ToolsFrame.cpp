#include "tools/app/ToolsFrame.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <fstream>
#include <optional>

#include "authoring/export/RTFImport.h"
#include "authoring/settings/VersionInfo.h"
#include "authoring/views/UtilArbre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandState.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/ToolkitLanguage.h"
#include "nuvcmn/store/DBStructure.h"
#include "tools/interchange/ImportDialogs.h"
#include "tools/shell/AppServices.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/ImportTarget.h"
#include "tools/shell/IniFile.h"
#include "tools/spss/SPSSTools.h"
#include "tools/app/AnalyseClosedDlg.h"
#include "tools/app/DataLinkDlg.h"
#include "tools/app/ExportMultimediaDlg.h"
#include "tools/app/ExportSpssSavDlg.h"
#include "tools/app/ExportTripleSDlg.h"
#include "tools/app/ExportWordDlg.h"
#include "tools/app/ImportTripleSDlg.h"
#include "tools/app/OverwriteDlgs.h"
#include "tools/app/StackedExportDlg.h"
#include "tools/app/ImportDimensionsDlg.h"
#include "tools/app/OptionsDlg.h"
#include "tools/app/SelectLanguageDlg.h"
#include "tools/dimensions/DimensionsExport.h"
#include "tools/edits/EnterDialogs.h"
#include "tools/edits/QuestionPickers.h"
#include "tools/edits/RandomGenerationDlg.h"
#include "tools/edits/VerificationScriptDlg.h"
#include "tools/datastore/ToolsData.h"
#include "tools/datamap/DelimitedDlgs.h"
#include "tools/datamap/DetailedDataMapDlg.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

// ---- The tree view -------------------------------------------------------------------------------

namespace {

struct CQuestionItem : wxTreeItemData {
  explicit CQuestionItem(int i) : index(i) {}
  int index;
};

}  // namespace

CNuvraToolsView::CNuvraToolsView(wxWindow* parent, CToolsDocument& document)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE),
      m_document(document), m_icons(std::make_unique<duvodi::CUtilArbre>()) {
  m_icons->SetTreeImageList(*this);
  // Filled before it has a size, the tree would open scrolled past its
  // first rows (the selection made visible in no room): its first size
  // brings the first row back to the top.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (!m_showFirstRow || event.GetSize().GetHeight() <= 0) return;
    m_showFirstRow = false;
    CallAfter([this] {
      wxTreeItemIdValue cookie;
      const wxTreeItemId first = GetFirstChild(GetRootItem(), cookie);
      if (first.IsOk()) ScrollTo(first);
    });
  });
}

CNuvraToolsView::~CNuvraToolsView() = default;

void CNuvraToolsView::FillTree() {
  DeleteAllItems();
  const wxTreeItemId root = AddRoot("");
  const CQuestionnaire* q = m_document.GetQuestionnaire();
  if (!q) return;
  const std::vector<int> parents = TreeParents(*q);
  std::vector<wxTreeItemId> items;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const int parent = parents[static_cast<std::size_t>(i)];
    const wxTreeItemId under = parent < 0 ? root : items[static_cast<std::size_t>(parent)];
    const CQuestion& question = q->GetQuestion(i);
    const int image = duvodi::GetQuestionImageIndex(question);
    items.push_back(
        AppendItem(under, wxString::FromUTF8(question.GetShortcut()), image, image, new CQuestionItem(i)));
  }
  ExpandAll();
  if (!items.empty()) SelectItem(items.front());
}

int CNuvraToolsView::QuestionOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return -1;
  const auto* data = dynamic_cast<const CQuestionItem*>(GetItemData(item));
  return data ? data->index : -1;
}

int CNuvraToolsView::SelectedQuestion() const { return QuestionOf(GetSelection()); }

CChildFrame::CChildFrame(wxWindow* parent, std::unique_ptr<CToolsDocument> document)
    : wxPanel(parent), m_document(std::move(document)) {
  m_view = new CNuvraToolsView(this, *m_document);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_view, 1, wxEXPAND);
  SetSizer(sizer);
  m_view->FillTree();
}

// ---- The main frame ------------------------------------------------------------------------------

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, "NuvraTools", wxDefaultPosition, wxSize(900, 650)) {
  platform::ui::BindSubmenuUpdates(*this);
  auto* toolbar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
  toolbar->SetToolBitmapSize(wxSize(16, 15));
  BindCommands();
  // The tool bar's pictures: the stock ones of the table's rows.
  platform::ui::BuildToolBar(*toolbar, platform::strings::CommandTable(), 128, [this](unsigned id) {
    const wxSize size(16, 15);
    for (const SToolsCommand& row : m_commands)
      if (row.id == id && row.picture) return wxArtProvider::GetBitmapBundle(row.picture, wxART_TOOLBAR, size);
    return wxArtProvider::GetBitmapBundle(wxART_NORMAL_FILE, wxART_TOOLBAR, size);
  });
  toolbar->Realize();
  m_notebook = new wxAuiNotebook(this, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(toolbar, 0, wxEXPAND);
  sizer->Add(m_notebook, 1, wxEXPAND);
  SetSizer(sizer);
  // The message pane, the macro pane (the recorded count while recording),
  // then caps, num and scroll lock.
  CreateStatusBar(5);
  const int widths[5] = {-1, 200, 40, 40, 40};
  GetStatusBar()->SetStatusWidths(5, widths);
  m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSED, [this](wxAuiNotebookEvent&) { ChildrenChanged(); });
  m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent&) { UpdateMacroPane(); });
  m_recent = std::make_unique<platform::ui::CRecentFiles>(4);
  m_recent->Load();
  ShowMenu(128);
  // The import dialogs open the survey they make as a document.
  AppServices().SetOpenSurvey([this](const std::string& path) { return OpenSurvey(path); });
  // The data map's export dialogs choose their questions in the editing dialogs' picker.
  CQuestionChoice::Installed() = [](CToolsData& data, wxWindow* parent, std::vector<int>& chosen) {
    return QuestionPickerOver(data)(parent, chosen);
  };
  // A recording with actions is saved before the program ends.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    for (CChildFrame* child : Children())
      if (e.CanVeto() && !SaveMacro(child->Document())) {
        e.Veto();
        return;
      }
    AppServices().SetOpenSurvey({});
    // A long operation still running stops at its next pump and says why.
    AppServices().SetClosing(true);
    StopDamageChecks(true);
    e.Skip();
  });
}

CMainFrame::~CMainFrame() {
  StopDamageChecks(true);
  for (auto& check : m_damageChecks) check.join();
  AppServices().SetOpenSurvey({});
}

void CMainFrame::ShowMenu(unsigned id) {
  if (m_menuShown == id) return;
  m_menuShown = id;
  wxMenuBar* old = GetMenuBar();
  wxMenuBar* shown = platform::ui::BuildMenuBar(platform::strings::CommandTable(), id);
  if (m_recent) m_recent->FollowMenuBar(old, *shown);
  SetMenuBar(shown);
  delete old;
  DisableUnbuilt(*shown);
  wxAcceleratorTable keys;
  if (platform::ui::BuildAccelerators(platform::strings::CommandTable(), 128, keys)) SetAcceleratorTable(keys);
}

namespace {

void CollectMenuCommands(const wxMenu& menu, std::vector<unsigned>& ids) {
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSubMenu())
      CollectMenuCommands(*item->GetSubMenu(), ids);
    else if (!item->IsSeparator())
      ids.push_back(platform::ui::CommandId(item->GetId()));
  }
}

}  // namespace

void CMainFrame::DisableUnbuilt(const wxMenuBar& bar) {
  std::vector<unsigned> ids;
  for (size_t i = 0; i < bar.GetMenuCount(); ++i) CollectMenuCommands(*bar.GetMenu(i), ids);
  for (const unsigned id : ids) {
    const bool recent = platform::ui::CRecentFiles::CommandOf(0) <= id &&
                        id <= platform::ui::CRecentFiles::CommandOf(platform::ui::CRecentFiles::kMostFiles - 1);
    // The dialogs and operations of these commands come later.
    if (recent || m_built.count(id) || !m_disabled.insert(id).second) continue;
    platform::ui::BindUpdate(*this, id, [](platform::ui::CCmdUI& ui) { ui.Enable(false); });
  }
}

void CMainFrame::StopDamageChecks(bool all) {
  const auto open = Children();
  for (auto& [child, stop] : m_checkStops)
    if (all || std::find(open.begin(), open.end(), child) == open.end()) stop->store(true);
}

void CMainFrame::ChildrenChanged() {
  StopDamageChecks(false);
  ShowMenu(m_notebook->GetPageCount() > 0 ? 129 : 128);
  UpdateMacroPane();
}

CChildFrame* CMainFrame::ActiveChild() const {
  const int page = m_notebook->GetSelection();
  return page < 0 ? nullptr : dynamic_cast<CChildFrame*>(m_notebook->GetPage(static_cast<size_t>(page)));
}

std::vector<CChildFrame*> CMainFrame::Children() const {
  std::vector<CChildFrame*> out;
  for (size_t i = 0; i < m_notebook->GetPageCount(); ++i)
    if (auto* child = dynamic_cast<CChildFrame*>(m_notebook->GetPage(i))) out.push_back(child);
  return out;
}

bool CMainFrame::OpenSurvey(const std::string& path) {
  auto document = std::make_unique<CToolsDocument>();
  std::string error;
  if (!document->Open(path, error)) {
    if (OfferRepairAtOpen(path)) return OpenSurvey(path);
    if (!error.empty()) AfxMessageBox(error, MB_OK);
    return false;
  }
  if (m_recent) {
    m_recent->Add(path);
    m_recent->Save();
  }
  auto* child = new CChildFrame(m_notebook, std::move(document));
  child->SetReadOnly(!platform::jet::CanWriteFile(path));
  m_notebook->AddPage(child, wxString::FromUTF8(std::filesystem::path(path).filename().string()), true);
  ChildrenChanged();
  // A survey this user may not write is read as it is; its writes say why they fail.
  if (child->ReadOnly())
    AfxMessageBox(platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly, {path}),
                  MB_OK | MB_ICONINFORMATION);
  // A damaged survey is found once its window shows, not before.
  CallAfter([this, child] { StartDamageCheck(child); });
  return true;
}

void CMainFrame::OnCompact(bool agreed) {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  std::string error, keptAs;
  CToolsDocument& doc = child->Document();
  // A damaged file is repaired only when the user agrees; it is kept beside.
  // The compaction's own check, under its progress window, finds the damage:
  // the file is read once and the window shows from the start. A check
  // another program's lock kept from running ends the command: its Annuler,
  // or the store's limit, is not met twice.
  std::function<bool(const std::string&)> ask;
  if (!agreed)
    ask = [&doc](const std::string& finding) {
      return AfxMessageBox(ToolsText(61907, {DamageWords(finding), DamagedCopyName(doc.GetPath())}),
                           MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
  std::vector<platform::jet::Database::RepairedTable> lost;
  bool done = false;
  {
    CGaugeDlg gauge(this);
    done = doc.Compact(error, &lost, &keptAs, &gauge, ask);
  }
  if (!done) {
    if (!error.empty()) AfxMessageBox(error, MB_OK);
    return;
  }
  AfxMessageBox(CompactionReport(lost, RepairLossLabels(*doc.GetQuestionnaire(), doc.GetPath(), lost), keptAs),
                MB_OK);
}

bool CMainFrame::OfferRepairAtOpen(const std::string& path) {
  std::error_code ec;
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext != ".qes" || !std::filesystem::is_regular_file(path, ec)) return false;
  // A file that is no SQLite database at all is no damaged survey: the
  // open's own message says what it is.
  {
    std::ifstream f(path, std::ios::binary);
    char head[16] = {};
    if (!f.read(head, sizeof head) || std::string_view(head, sizeof head) != std::string_view("SQLite format 3\0", 16))
      return false;
  }
  // A survey that does not open and whose check finds damage; a lock or a
  // file that cannot be read keeps the open's own message.
  std::string finding;
  try {
    finding = platform::jet::Database::CheckIntegrity(path, true);
  } catch (const platform::jet::JetError&) {
    return false;
  }
  if (finding.empty() ||
      AfxMessageBox(ToolsText(61907, {ToolsText(66703), DamagedCopyName(path)}), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  std::string report, error;
  bool done = false;
  {
    CGaugeDlg gauge(this);
    done = RepairUnopenedSurvey(path, report, error, &gauge);
  }
  if (!done) {
    AfxMessageBox(error, MB_OK);
    return false;
  }
  AfxMessageBox(report, MB_OK);
  return true;
}

void CMainFrame::StartDamageCheck(CChildFrame* child) {
  CToolsDocument& doc = child->Document();
  if (doc.GetSourceType() != CToolsData::questionnaireFile) return;
  const std::string path = doc.GetPath();
  // Read beside the programs writing the survey, never holding them up;
  // closing the survey or the program ends it.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  m_checkStops.emplace_back(child, stop);
  m_damageChecks.emplace_back([this, child, path, stop] {
    std::string finding;
    try {
      finding = platform::jet::Database::CheckIntegrityBeside(path, stop.get());
    } catch (const platform::jet::JetError& e) {
      // Another program's lock is no damage: nothing to repair.
      if (e.Case() == platform::jet::FailCase::kHeld || e.Case() == platform::jet::FailCase::kCancelled) return;
      finding = platform::jet::texts::FrenchDescription(e);
    }
    if (stop->load()) return;
    if (!finding.empty()) CallAfter([this, child, finding] { OfferRepair(child, DamageWords(finding)); });
  });
}

void CMainFrame::OfferRepair(CChildFrame* child, const std::string& finding) {
  const auto open = Children();
  if (std::find(open.begin(), open.end(), child) == open.end()) return;  // closed meanwhile
  CToolsDocument& doc = child->Document();
  if (AfxMessageBox(ToolsText(61907, {finding, DamagedCopyName(doc.GetPath())}), MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  m_notebook->SetSelection(static_cast<size_t>(m_notebook->GetPageIndex(child)));
  OnCompact(true);
}

void CMainFrame::UpdateMacroPane() {
  CChildFrame* child = ActiveChild();
  // While recording, the count of actions; else a blank text of the pane's width.
  std::string text(14, ' ');
  if (child && child->Document().IsRecording())
    text = ToolsText(64058, {std::to_string(child->Document().GetMacroActions().size())});
  SetStatusText(wxString::FromUTF8(text), kMacroPane);
}

bool CMainFrame::AskFile(bool open, unsigned filter, const std::string& extension, std::string& path) {
  platform::ui::FileDialogRequest request;
  request.open = open;
  request.filter = ToolsText(filter);
  request.defaultExtension = extension;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}

bool CommandAllowed(ECommandRule rule, CChildFrame* child) {
  using R = ECommandRule;
  if (rule == R::kAlways) return true;
  if (!child) return false;
  const int type = child->Document().GetSourceType();
  switch (rule) {
    case R::kSurvey: return true;
    case R::kSurveyFile: return type == CToolsData::questionnaireFile;
    case R::kSurveyFileOrInverted: return type == CToolsData::questionnaireFile || type == CToolsData::inverted;
    case R::kInverted: return type == CToolsData::inverted;
    case R::kNotInverted: return type != CToolsData::inverted;
    case R::kNotWebInterview: return type != CToolsData::webInterview;
    case R::kRecording: return child->Document().IsRecording();
    case R::kQuestionSelected: return child->View().SelectedQuestion() >= 0;
    case R::kOpenQuestionSelected: {
      // A chapter or a closed question has no text to code.
      const int selected = child->View().SelectedQuestion();
      const CQuestionnaire* q = child->Document().GetQuestionnaire();
      return q && selected >= 0 && selected < q->GetNbreQuestion() && q->GetQuestion(selected).EstOuverte();
    }
    default: return false;
  }
}

bool WritesToSurvey(unsigned id) {
  using C = CMainFrame;
  static constexpr unsigned kWrites[] = {
      C::kRecoverInterview,      C::kDeleteAll,          C::kDeleteIncompletes,      C::kCompact,
      C::kMergeConsecutive,      C::kOverwriteFromSurvey, C::kConsolidateWithId,     C::kDeleteDuplicatesById,
      C::kOverwriteWithTable,    C::kOverwriteFromDelimited, C::kImportInterviews,   C::kMergeById,
      C::kImportLevel,           C::kDeleteDuplicatesBySeed, C::kDeleteVariables,    C::kMergeQuestionnaires,
      C::kTranslateQuestionnaire, C::kTranslateInterviews, C::kFixInverted,          C::kRunEditsAll,
      C::kRandomGeneration,      C::kImportDelimitedInto, C::kImportFixedLength,     C::kImportDetailed,
      C::kImportCards,           C::kReduceMultiples,    C::kReorderFromMatch,       C::kRebuildFromMatch,
      C::kBlankQuestions,        C::kInvertLoop,         C::kPostCode,
  };
  return std::find(std::begin(kWrites), std::end(kWrites), id) != std::end(kWrites);
}

void CMainFrame::BindCommands() {
  m_commands.clear();
  AddFileAndDataCommands(m_commands);
  AddEditingCommands(m_commands);
  AddRestructureCommands(m_commands);
  AddRemoteCommands(m_commands);
  // The recent files, one row each.
  for (unsigned i = 0; i < platform::ui::CRecentFiles::kMostFiles; ++i) {
    const unsigned id = platform::ui::CRecentFiles::CommandOf(i);
    m_commands.push_back({id, ECommandRule::kAlways, [this, id] {
                            const int index = m_recent->IndexOfCommand(id);
                            if (index < 0) return;
                            const std::string path = m_recent->GetPath(index);
                            // A file that no longer opens leaves the list.
                            if (!OpenSurvey(path)) {
                              m_recent->Remove(m_recent->IndexOfCommand(id));
                              m_recent->Save();
                            }
                          }});
  }
  // The tool bar's clipboard tools: the tree has nothing to cut, copy or paste.
  m_commands.push_back({platform::ui::ID_EDIT_CUT, ECommandRule::kAlways, nullptr, wxART_CUT});
  m_commands.push_back({platform::ui::ID_EDIT_COPY, ECommandRule::kAlways, nullptr, wxART_COPY});
  m_commands.push_back({platform::ui::ID_EDIT_PASTE, ECommandRule::kAlways, nullptr, wxART_PASTE});
  for (const SToolsCommand& row : m_commands) {
    // A tool with nothing to run is greyed: the bar would leave it live.
    if (!row.run) {
      platform::ui::BindUpdate(*this, row.id, [](platform::ui::CCmdUI& ui) { ui.Enable(false); });
      continue;
    }
    m_built.insert(row.id);
    const bool writes = WritesToSurvey(row.id);
    // A key that reaches a greyed command finds it refused too.
    platform::ui::BindCommand(*this, row.id, [this, writes, run = row.run] {
      if (writes && ActiveChild() && ActiveChild()->ReadOnly()) return;
      run();
    });
    platform::ui::BindUpdate(*this, row.id, [this, rule = row.rule, writes](platform::ui::CCmdUI& ui) {
      CChildFrame* child = ActiveChild();
      ui.Enable(CommandAllowed(rule, child) && !(writes && child && child->ReadOnly()));
    });
  }
}

void CMainFrame::AddFileAndDataCommands(CommandRows& rows) {
  using R = ECommandRule;
  const auto add = [&rows](unsigned id, R rule, std::function<void()> run, const char* picture = nullptr) {
    rows.push_back({id, rule, std::move(run), picture});
  };
  add(kFileOpen, R::kAlways, [this] {
    std::string path;
    if (AskFile(true, 61902, "qes", path)) OpenSurvey(path);
  }, wxART_FILE_OPEN);
  add(kOpenInverted, R::kAlways, [this] {
    std::string path;
    if (!AskFile(true, 61232, "qes", path) || !OpenSurvey(path)) return;
    if (CChildFrame* child = ActiveChild()) child->Document().GetData()->UseInvertedDB(true);
  });
  add(kFileClose, R::kSurvey, [this] { CloseActive(); });
  // Every tool saves what it changes: Save has nothing left to write.
  add(kFileSave, R::kSurvey, [] {}, wxART_FILE_SAVE);
  add(kExit, R::kAlways, [this] { Close(); });
  add(kHelpContents, R::kAlways, [] {
    std::error_code ec;
    (void)std::filesystem::status(CNuvraToolsApp::HelpFilePath(), ec);
  });
  add(kAbout, R::kAlways, [] { AfxMessageBox(AppServices().GetVersionText(), MB_OK); }, wxART_HELP);
  add(kImportXml, R::kAlways, [this] { OnImportXml(); });
  add(kImportSav, R::kAlways, [this] { OnImportSav(); });
  add(kImportRtf, R::kAlways, [this] { OnImportRtf(); });
  add(kImportDatabase, R::kAlways, [this] {
    CImportDatabaseDlg dlg(this);
    dlg.DoModal();
  });
  add(kImportExcel, R::kAlways, [this] {
    CImportExcelDlg dlg(this);
    dlg.DoModal();
  });
  add(kOptions, R::kAlways, [this] {
    COptionsDlg dlg(this);
    dlg.DoModal();
  });
  add(kImportDimensions, R::kAlways, [this] {
    CImportDimensionsDlg dlg(this);
    dlg.DoModal();
  });
  for (const unsigned id : {kImportTripleS, kImportTripleSXml})
    add(id, R::kAlways, [this, id] {
      CImportTripleSDlg dlg(id == kImportTripleSXml ? 1 : 0, AppServices().GetCurrentLanguage(), this);
      dlg.DoModal();
    });
  // The data map's commands; the delimited import into a new survey needs none open.
  for (const unsigned id : {kImportDelimited, kDataMapEditor, kExportFixedLength, kImportFixedLength,
                            kImportDelimitedInto, kExportDelimited})
    add(id, id == kImportDelimited ? R::kAlways : R::kSurvey, [this, id] {
      CChildFrame* child = ActiveChild();
      RunDataMapCommand(id, child ? child->Document().GetData() : nullptr, this);
    });
  for (const unsigned id : {kDetailedMap, kExportDetailed, kImportDetailed, kImportCards})
    add(id, R::kSurvey, [this, id] {
      CChildFrame* child = ActiveChild();
      RunDetailedMapCommand(id, child ? child->Document().GetData() : nullptr, this);
    });
  add(kRecoverInterview, R::kSurvey, [this] {
    CChildFrame* child = ActiveChild();
    if (!child) return;
    platform::ui::FileDialogRequest request;
    request.open = true;
    request.filter = "Interview files|in*.dat;in*;||All files|*.*||";
    std::vector<std::string> paths;
    if (!nuvratools::ChooseFiles(request, paths) || paths.empty()) return;
    std::string error;
    if (!child->Document().RecoverInterview(paths.front(), error)) AfxMessageBox(error, MB_OK);
  });
  add(kCheckStructure, R::kSurvey, [this] {
    CChildFrame* child = ActiveChild();
    if (!child) return;
    CToolsDocument& doc = child->Document();
    if (doc.GetSourceType() != CToolsData::questionnaireFile) {
      AfxMessageBox(ToolsText(61860), MB_OK);
      return;
    }
    CDBStructure db(doc.GetPath());
    if (!db.Open(false) || !db.VerifyResponseStructure(*doc.GetQuestionnaire())) AfxMessageBox(db.GetLastError(), MB_OK);
  });
  add(kDeleteAll, R::kSurvey, [this] { OnDeleteAll(); });
  add(kDeleteIncompletes, R::kSurvey, [this] { OnDeleteIncompletes(); });
  add(kCompact, R::kSurvey, [this] { OnCompact(false); });
  add(kExportXml, R::kSurvey, [this] {
    CChildFrame* child = ActiveChild();
    std::string path, error;
    if (!child || !AskFile(false, 61870, "xml", path)) return;
    // A file that cannot be written is reported.
    if (!child->Document().ExportQuestionnaireXml(path, error)) AfxMessageBox(error, MB_OK);
  });
  add(kExportDimensions, R::kSurvey, [this] { OnExportDimensions(); });
  for (const unsigned id : {kExportXmlInterviews, kImportDatAll, kImportDatNewer, kImportXmlInterviews,
                            kExportInterviewFiles})
    add(id, R::kSurvey, [this, id] { OnInterviewFolder(id); });
  add(kExportTiming, R::kSurvey, [this] { OnExportTiming(); });
  add(kMergeConsecutive, R::kSurvey, [this] { OnMergeConsecutive(); });
  add(kOverwriteFromSurvey, R::kSurvey, [this] { OnOverwriteFromSurvey(); });
  add(kConsolidateWithId, R::kSurvey, [this] { OnDuplicatesById(true); });
  add(kDeleteDuplicatesById, R::kSurvey, [this] { OnDuplicatesById(false); });
  add(kExportMultimedia, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CExportMultimediaDlg dlg(*child->Document().GetData(), this);
      dlg.DoModal();
    }
  });
  add(kExportWord, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CExportWordDlg dlg(*child->Document().GetData(), this);
      dlg.DoModal();
    }
  });
  add(kStackedExport, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CStackedExportDlg dlg(*child->Document().GetData(), this);
      dlg.DoModal();
    }
  });
  add(kOverwriteWithTable, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      COverwriteDataWithTableDlg dlg(*child->Document().GetData(), this);
      dlg.DoModal();
    }
  });
  add(kOverwriteFromDelimited, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      COverwriteFromDelimitedAsciiDlg dlg(*child->Document().GetData(), this);
      dlg.DoModal();
    }
  });
  add(kImportInterviews, R::kSurvey, [this] { OnImportInterviews(); });
  // Pairing by id rewrites a survey file or a column-wise store only.
  add(kMergeById, R::kSurveyFileOrInverted, [this] { OnImportLevel(0); });
  add(kImportLevel, R::kSurveyFileOrInverted, [this] { OnImportLevel(1); });
  add(kDeleteDuplicatesBySeed, R::kSurvey, [this] { OnDeleteDuplicatesBySeed(); });
  add(kDeleteVariables, R::kSurvey, [this] { OnDeleteVariables(); });
  // The merge appends to a survey file only.
  add(kMergeQuestionnaires, R::kSurveyFile, [this] { OnMergeQuestionnaires(); });
  // The questionnaire is saved into a survey file; the answers are
  // rewritten interview by interview in any store but an inverted folder.
  add(kTranslateQuestionnaire, R::kSurveyFile, [this] { OnTranslateQuestionnaire(); });
  add(kTranslateInterviews, R::kNotInverted, [this] { OnTranslateInterviews(); });
  // The repair reads and writes a column-wise folder only.
  add(kFixInverted, R::kInverted, [this] { OnFixInverted(); });
  // Every store but the web-interview database, whose interviews are not
  // written back from here.
  add(kRunEditsAll, R::kNotWebInterview, [this] { OnRunEdits(); });
  add(kAnalyseClosed, R::kSurvey, [this] {
    CChildFrame* child = ActiveChild();
    if (!child) return;
    CAnalyseClosedDlg dlg(*child->Document().GetData(), &child->View());
    dlg.DoModal();
    // A restored response is back in the questionnaire.
    child->View().FillTree();
  });
  add(kRandomGeneration, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CRandomGenerationDlg dlg(*child->Document().GetData());
      dlg.DoModal();
    }
  });
  add(kVerificationScripts, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CVerificationScriptDlg dlg(*child->Document().GetData(), &child->View());
      dlg.DoModal();
    }
  });
  add(kExportTripleS, R::kSurvey, [this] {
    CChildFrame* child = ActiveChild();
    if (!child) return;
    CToolsData& data = *child->Document().GetData();
    // The export writes the columns of the survey's data map.
    if (!HasExportedColumns(data)) {
      // No map yet: the simplified map's editor opens to lay one out.
      AfxMessageBox(ToolsText(64053), MB_OK);
      RunDataMapCommand(kDataMapEditor, &data, this);
      return;
    }
    CExportTripleSDlg dlg(data, this);
    dlg.DoModal();
  });
  add(kExportSav, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CExportSpssSavDlg dlg(*child->Document().GetData(), this);
      dlg.DoModal();
    }
  });
  add(kExportSas, R::kSurvey, [this] { OnExportSas(); });
  add(kCompare, R::kSurvey, [this] { OnCompare(); });
  add(kCurrentLanguage, R::kSurvey, [this] { OnCurrentLanguage(); });
  // The recorder's Stop and Cancel follow its state.
  add(kMacroRecord, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) child->Document().SetRecording(true);
    UpdateMacroPane();
  });
  add(kMacroCancel, R::kRecording, [this] {
    if (CChildFrame* child = ActiveChild()) {
      child->Document().SetRecording(false);
      child->Document().ClearMacroActions();
    }
    UpdateMacroPane();
  });
  add(kMacroStop, R::kRecording, [this] { OnMacroStop(); });
  add(kMacroRun, R::kSurvey, [this] { OnMacroRun(); });
}

void CMainFrame::OnDeleteAll() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CToolsDocument& doc = child->Document();
  const int type = doc.GetSourceType();
  if (type != CToolsData::questionnaireFile && type != CToolsData::inverted) {
    AfxMessageBox(ToolsText(61860), MB_OK);
    return;
  }
  if (AfxMessageBox(ToolsText(61491), MB_YESNO) != IDYES) return;
  std::string error;
  if (!doc.DeleteAllInterviews(error)) AfxMessageBox(error, MB_OK);
}

// The metadata file asked, the connection string shown in the data-link
// editor, the earlier case data removed when the user says so, then the
// export and its closing message.
void CMainFrame::OnExportDimensions() {
  CChildFrame* child = ActiveChild();
  std::string path;
  if (!child || !AskFile(false, 61532, "mdd", path)) return;
  CDataLinkDlg link(dimensions::ExportConnectionString(path), this);
  if (link.DoModal() != IDOK || link.GetConnection().empty()) return;
  const std::string connection = link.GetConnection();
  const std::string location = GetConnectionPropertyValue(connection, "Location");
  bool keep = false;
  if (!location.empty() && platform::files::FileExists(location)) {
    const int answer = AfxMessageBox(ToolsText(64075, {location}), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    keep = answer == IDNO;
  }
  CToolsDocument& doc = child->Document();
  dimensions::SDimensionsExportResult result;
  bool exported = false;
  {
    CGaugeDlg gauge(this);
    // Only the progress window answers while the export runs.
    exported = dimensions::ExportDimensions(path, *doc.GetData(), *doc.GetQuestionnaire(), true, result, nullptr,
                                            connection, keep, &gauge);
  }
  // Cancelled: the files are as they were.
  if (result.cancelled) return;
  if (!exported) {
    AfxMessageBox(result.message, MB_OK);
    return;
  }
  AfxMessageBox(ToolsText(61485, {std::to_string(result.errors), std::to_string(result.exported)}), MB_OK);
}

void CMainFrame::OnDeleteIncompletes() {
  CChildFrame* child = ActiveChild();
  if (!child || AfxMessageBox(ToolsText(61495), MB_YESNO) != IDYES) return;
  int deleted = 0, left = 0;
  std::string error;
  if (!child->Document().DeleteIncompleteInterviews(deleted, left, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  AfxMessageBox(ToolsText(61496, {std::to_string(deleted), std::to_string(left)}), MB_OK);
}

void CMainFrame::OnCompare() {
  CChildFrame* child = ActiveChild();
  std::string other, error;
  if (!child || !AskFile(true, 61232, "qes", other)) return;
  CQuestionnaire first;
  if (!ReadToolsQuestionnaire(first, other, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  const auto lines = CompareQuestionnaires(first, *child->Document().GetQuestionnaire());
  if (lines.empty()) {
    AfxMessageBox(ToolsText(61556), MB_OK);
    return;
  }
  std::string report;
  if (!AskFile(false, 61246, "txt", report)) return;
  if (!WriteComparisonReport(report, lines, error)) AfxMessageBox(ToolsText(61900, {report, error}), MB_OK);
}

bool CMainFrame::SaveMacro(CToolsDocument& doc) {
  // Stopping without an action keeps the recorder on.
  if (!doc.IsRecording() || doc.GetMacroActions().empty()) return true;
  std::string path, error;
  if (!AskFile(false, 61870, "xml", path)) return false;
  if (!platform::files::WriteFileAtomic(path, MacroFileBytes(doc.GetMacroActions()), &error)) {
    AfxMessageBox(ToolsText(61900, {path, error}), MB_OK);
    return false;
  }
  doc.ClearMacroActions();
  doc.SetRecording(false);
  UpdateMacroPane();
  return true;
}

void CMainFrame::OnMacroStop() {
  if (CChildFrame* child = ActiveChild()) SaveMacro(child->Document());
}

bool CMainFrame::CloseActive() {
  const int page = m_notebook->GetSelection();
  CChildFrame* child = ActiveChild();
  if (!child) return true;
  if (!SaveMacro(child->Document())) return false;
  m_notebook->DeletePage(static_cast<size_t>(page));
  ChildrenChanged();
  return true;
}

void CMainFrame::OnImportXml() {
  std::string source, target, error;
  if (!AskFile(true, 61870, "xml", source)) return;
  CQuestionnaire q;
  if (!ReadQuestionnaireXmlFile(source, q, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  if (!AskFile(false, 61232, "qes", target)) return;
  if (!CreateSurveyFile(target, q, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  OpenSurvey(target);
}

// A styled document made into a new survey in the program's language.
void CMainFrame::OnImportRtf() {
  std::string source, target;
  if (!AskFile(true, 61457, "rtf", source) || !AskFile(false, 61232, "qes", target)) return;
  CQuestionnaire q;
  q.SetNewestFileVersion();
  q.AddLanguage(std::make_unique<CLanguage>(AppServices().GetCurrentLanguage(), true));
  q.SetCurrentLanguage(AppServices().GetCurrentLanguage());
  duvodi::CRTFImport import(q);
  // An unreadable file was reported by the import itself.
  if (!import.ImportFile(source)) return;
  // A broken document makes no survey: half a questionnaire would pass for the whole.
  if (!import.GetError().empty()) {
    AfxMessageBox(import.GetError(), MB_OK);
    return;
  }
  std::string error;
  if (!CreateSurveyFile(target, q, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  OpenSurvey(target);
}

void CMainFrame::OnImportSav() {
  std::string source, target;
  if (!AskFile(true, 61533, "sav", source) || !AskFile(false, 61232, "qes", target)) return;
  CSPSSTools tools;
  CSpssBoxPrompter prompter;
  tools.SetPrompter(&prompter);
  bool imported = false;
  {
    CGaugeDlg gauge(this);
    tools.SetProgress(&gauge);
    // Only the progress window answers while the import runs: no other command starts.
    imported = tools.ImportSav(source, target, !CIniFile().IsSAVCreateScaled(), kToolsLanguage);
  }
  // Failures were shown by the engine; either way the target is as it was.
  if (!imported) SayImportCancelled(target);
  if (imported) OpenSurvey(target);
}

// The interview files of a folder: written out as XML, or read in from XML
// or data files, under the progress window; the closing summary is shown.
void CMainFrame::OnInterviewFolder(unsigned id) {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  platform::ui::FolderDialogRequest request;
  if (id == kImportDatAll || id == kImportDatNewer || id == kExportInterviewFiles) request.title = ToolsText(61455);
  if (id == kExportInterviewFiles) request.initialFolder = platform::files::FolderOf(child->Document().GetPath());
  std::string folder;
  if (!nuvratools::ChooseFolder(request, folder) || folder.empty()) return;
  CToolsData& data = *child->Document().GetData();
  CMergeSurvey engine;
  engine.SetNotice([](const std::string& text) { AfxMessageBox(text, MB_OK); });
  std::string summary;
  bool ok = false;
  {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    if (id == kExportXmlInterviews)
      ok = engine.ExportInterviewsToXml(data, folder, summary);
    else if (id == kExportInterviewFiles)
      ok = engine.ExportInterviewFiles(data, folder, summary);
    else if (id == kImportXmlInterviews)
      ok = engine.ImportXmlInterviews(data, folder, false, summary);
    else
      ok = engine.ImportInterviewFiles(data, folder, id == kImportDatAll, false, summary);
  }
  // New interviews leave the survey's inverted copy behind.
  if (ok && id != kExportXmlInterviews && id != kExportInterviewFiles && data.GetSourceType() == CToolsData::questionnaireFile)
    data.ResetInvertedDB();
  AfxMessageBox(ok ? summary : engine.GetLastError(), MB_OK);
}

// Each question's time per interview of the survey into the file chosen,
// the first column the seed; the file is then opened.
void CMainFrame::OnExportTiming() {
  CChildFrame* child = ActiveChild();
  std::string path;
  if (!child || !AskFile(false, 61246, "txt", path)) return;
  CToolsData& data = *child->Document().GetData();
  CMergeSurvey engine;
  std::vector<std::int32_t> ids;
  CSurveySelection all;
  bool ok = all.Choose(data, ids);
  if (ok) {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    ok = engine.ExportTiming(data, path, ids, "");
  }
  if (!ok) {
    AfxMessageBox(all.GetLastError().empty() ? engine.GetLastError() : all.GetLastError(), MB_OK);
    return;
  }
  std::string error;
  if (!platform::files::OpenWithAssociatedProgram(path, &error)) AfxMessageBox(error, MB_OK);
}

// The copies of an interview (same seed, interviewer and start) removed
// under the progress window, the last ended kept; the counts are shown.
void CMainFrame::OnDeleteDuplicatesBySeed() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CToolsData& data = *child->Document().GetData();
  CMergeSurvey engine;
  std::string summary;
  bool ok = false;
  {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    ok = engine.DeleteDuplicateInterviews(data, summary);
  }
  if (ok && data.GetSourceType() == CToolsData::questionnaireFile) data.ResetInvertedDB();
  AfxMessageBox(ok ? summary : engine.GetLastError(), MB_OK);
}

// The copies of each answer to the question chosen merged into one
// (consolidation, survey files only) or reduced to the one kept; the
// summary or the engine's error is shown.
void CMainFrame::OnDuplicatesById(bool consolidate) {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CToolsData& data = *child->Document().GetData();
  if (consolidate && data.GetSourceType() != CToolsData::questionnaireFile) {
    AfxMessageBox("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.", MB_OK);
    return;
  }
  CSelQuestionDlg pick(*data.GetQuestionnaire(), 7, -1, this);
  if (pick.DoModal() != IDOK || pick.GetSelectedQuestion() < 0) return;
  CMergeSurvey engine;
  std::string summary;
  bool ok = false;
  {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    ok = consolidate ? engine.ConsolidateInterviews(data, pick.GetSelectedQuestion(), summary)
                     : engine.DeleteDuplicatesByQuestion(data, pick.GetSelectedQuestion(), summary);
  }
  if (ok && data.GetSourceType() == CToolsData::questionnaireFile) data.ResetInvertedDB();
  AfxMessageBox(ok ? summary : engine.GetLastError(), MB_OK);
}

// The questions a SuppressedVariables file names removed with their
// answers; the tree then shows what is left.
void CMainFrame::OnDeleteVariables() {
  CChildFrame* child = ActiveChild();
  std::string path;
  if (!child || !AskFile(true, 61870, "xml", path)) return;
  CToolsData& data = *child->Document().GetData();
  CMergeSurvey engine;
  int removed = 0;
  if (!engine.DeleteVariables(data, path, removed)) {
    // A document of another root removes nothing and says nothing.
    if (!engine.GetLastError().empty()) AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  if (removed > 0) data.ResetInvertedDB();
  child->View().FillTree();
  if (!engine.NotFoundShortcuts().empty()) {
    std::string text;
    for (const std::string& name : engine.NotFoundShortcuts())
      text += "The question " + name + " does not exist; it was not removed.\n";
    AfxMessageBox(text, MB_OK);
  }
}

// A second survey's questions appended behind the open survey's, each
// interview taking the answers of the source interview at its position,
// under the progress window; the tree then shows the appended questions.
void CMainFrame::OnMergeQuestionnaires() {
  CChildFrame* child = ActiveChild();
  std::string path, error;
  if (!child || !AskFile(true, 61232, "qes", path)) return;
  CToolsData& data = *child->Document().GetData();
  if (path == data.GetSurveyPath()) {
    AfxMessageBox(ToolsText(61446), MB_OK);
    return;
  }
  CQuestionnaire second;
  if (!ReadToolsQuestionnaire(second, path, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  second.PreparerSaisie();
  CToolsData source(&second, path, 0);
  CMergeSurvey engine;
  bool ok = false;
  {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    ok = engine.MergeQuestionnaire(data, source);
  }
  if (!ok) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  data.ResetInvertedDB();
  child->View().FillTree();
}

// Every N consecutive interviews of the open survey file become one
// interview of a new survey file, built under the progress window.
void CMainFrame::OnMergeConsecutive() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CToolsData& data = *child->Document().GetData();
  if (data.GetSourceType() != CToolsData::questionnaireFile) {
    AfxMessageBox("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.", MB_OK);
    return;
  }
  CEnterNumberDlg prompt("Fusionner N interviews", "Interviews:", this);
  prompt.m_minimum = 2;
  prompt.m_maximum = 300;
  prompt.m_value = 2;
  std::string path;
  if (prompt.DoModal() != IDOK || !AskFile(false, 61232, "qes", path)) return;
  // The new file replaces its name once whole: never the open survey.
  if (path == data.GetSurveyPath()) {
    AfxMessageBox(ToolsText(61446), MB_OK);
    return;
  }
  CMergeSurvey engine;
  bool ok = false;
  {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    ok = engine.MergeConsecutiveInterviews(*data.GetQuestionnaire(), data.GetSurveyPath(), path, prompt.m_value);
  }
  if (!ok) AfxMessageBox(engine.GetLastError(), MB_OK);
}

// The answers of a second survey file written into the open survey's
// interviews of the same answer to the id question chosen, under the
// progress window; the summary is shown.
void CMainFrame::OnOverwriteFromSurvey() {
  CChildFrame* child = ActiveChild();
  std::string path, error;
  if (!child || !AskFile(true, 61232, "qes", path)) return;
  CToolsData& data = *child->Document().GetData();
  if (path == data.GetSurveyPath()) {
    AfxMessageBox(ToolsText(61446), MB_OK);
    return;
  }
  CQuestionnaire second;
  if (!ReadToolsQuestionnaire(second, path, error)) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  second.PreparerSaisie();
  CSelQuestionDlg pick(*data.GetQuestionnaire(), 1, -1, this);
  if (pick.DoModal() != IDOK || pick.GetSelectedQuestion() < 0) return;
  const std::string id = data.GetQuestionnaire()->GetQuestion(pick.GetSelectedQuestion()).GetShortcut();
  if (second.FindQuestionByShortcut(id) < 0) {
    AfxMessageBox(ToolsText(61555, {id}), MB_OK);
    return;
  }
  CToolsData source(&second, path, 0);
  CMergeSurvey engine;
  CMergeSurvey::SOverwriteRun run;
  bool ok = false;
  {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    ok = engine.OverwriteFromSurvey(data, source, id, run);
  }
  if (!ok) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  std::string text = run.summary;
  for (const std::string& line : engine.Messages()) text += "\n" + line;
  AfxMessageBox(text, MB_OK);
}

void CMainFrame::OnTranslateQuestionnaire() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CMergeSurvey engine;
  if (!engine.TranslateCharacterReferencesInQuestionnaire(*child->Document().GetData())) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  child->View().FillTree();
  AfxMessageBox("Terminé", MB_OK);
}

void CMainFrame::OnTranslateInterviews() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CMergeSurvey engine;
  bool ok = false;
  {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    ok = engine.DecodeOpenAnswers(*child->Document().GetData());
  }
  if (!ok) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  std::string text;
  for (const std::string& m : engine.Messages()) text += m + "\n";
  AfxMessageBox(text + "Terminé", MB_OK);
}

void CMainFrame::OnFixInverted() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CMergeSurvey engine;
  int repaired = 0;
  wxBusyCursor busy;
  if (!engine.FixInverted(*child->Document().GetData(), repaired))
    AfxMessageBox(engine.GetLastError(), MB_OK);
  else if (repaired == 0)
    AfxMessageBox("Aucune erreur n\u2019a été trouvée !", MB_OK);
  else
    AfxMessageBox(std::to_string(repaired) + " fichiers ont été réparés", MB_OK);
}

void CMainFrame::OnRunEdits(int maximum) {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CMergeSurvey engine;
  CMergeSurvey::SEditRun run;
  bool ok = false;
  {
    CGaugeDlg gauge(this);
    engine.SetProgress(&gauge);
    ok = engine.RunEdits(*child->Document().GetData(), maximum, run);
  }
  if (!ok) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  std::string text = run.summary;
  for (const std::string& m : engine.Messages()) text += "\n" + m;
  AfxMessageBox(text, MB_OK);
}

void CMainFrame::OnMacroRun() {
  CChildFrame* child = ActiveChild();
  std::string path;
  if (!child || !AskFile(true, 61870, "xml", path)) return;
  const SMacroRun run = RunMacroFile(*child->Document().GetData(), path, false, false);
  // A failing action is reported; a file or XML error was shown already.
  if (run.ran && run.failed) {
    std::string text;
    for (const auto& e : run.errors) text += e + "\n";
    AfxMessageBox(text, MB_OK);
  }
  if (run.ran) child->View().FillTree();
}

void CMainFrame::OnCurrentLanguage() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CToolsData& data = *child->Document().GetData();
  CSelectLanguageDlg dlg(*child->Document().GetQuestionnaire(), data.GetCurrentLanguage(), this);
  if (dlg.DoModal() == IDOK) data.SetCurrentLanguage(dlg.GetLanguage());
}

// ---- The application -----------------------------------------------------------------------------

std::string CNuvraToolsApp::HelpFilePath() {
  return (std::filesystem::path(wxStandardPaths::Get().GetExecutablePath().utf8_string()).parent_path() /
          "NuvraTools.chm")
      .string();
}


bool CNuvraToolsApp::InitInstance(const std::vector<std::string>& arguments) {
  RegisterToolsStrings();
  platform::ui::UseToolkitLanguage();
  // Long operations serve the window while they run.
  InstallPump();
  // A window opened again in the same process starts with nothing closing.
  AppServices().SetClosing(false);
  // The program's own version for the About box.
  duvodi::CVersionInfo version;
  if (version.Read() && !version.GetFileVersion().empty())
    AppServices().SetVersionText("NuvraTools " + version.GetFileVersion());
  m_frame = new CMainFrame();
  m_frame->Maximize(true);
  m_frame->Show();
  // The survey of the command line; a file that cannot be opened ends the start.
  if (!arguments.empty() && !arguments.front().empty() && !m_frame->OpenSurvey(arguments.front())) {
    m_frame->Destroy();
    m_frame = nullptr;
    return false;
  }
  return true;
}

void CNuvraToolsApp::ExitInstance() {
  if (m_frame) m_frame->Destroy();
  m_frame = nullptr;
  platform::ui::RestoreCallerLanguage();
}

}  // namespace nuvratools
