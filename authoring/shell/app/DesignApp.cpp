#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/AppShared.h"

#include "authoring/media/MediaWindow.h"
#include "authoring/properties/LibraryWizard.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/browser/SelectK4QuestionsDlg.h"
#include "authoring/testrun/browser/PreviewView.h"
#include "authoring/testrun/engine/LocalRun.h"
#include "authoring/testrun/engine/PageProduction.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/LockWaitWindow.h"

#include <wx/docview.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include <glib-unix.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <utility>

#include "authoring/library/DBLibrary.h"
#include "nuvcmn/Language.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/images/ImageDraw.h"
#include "authoring/screens/run/ScreenTestWnd.h"
#include "authoring/screens/designer/GridSettingDlg.h"
#include "authoring/screens/designer/ScreenPreview.h"
#include "authoring/screens/designer/ScreenView.h"
#include <wx/sizer.h>
#include <wx/weakref.h>
#include "authoring/screens/run/VorcallDuvodi.h"
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/files/Files.h"
#include "nuvcmn/StaticTools.h"
#include "authoring/settings/DesignOptions.h"
#include "authoring/settings/IniFile.h"
#include "authoring/properties/KvcPropertyPage.h"
#include "authoring/properties/LanguageListDlg.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/propertybar/ResourceView.h"
#include "nuvcmn/Version.h"
#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/document/AutoSave.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/routing/RoutingViews.h"
#include "authoring/document/CommandLine.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/properties/elements/DefaultGeneralPage.h"
#include "authoring/properties/elements/DefaultPage.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/library/ui/LibraryManagementDlg.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/Startup.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/ToolkitLanguage.h"
#include "platform/ui/WxPrompter.h"

namespace duvodi {

namespace {

constexpr unsigned kRecovered = 63711;
constexpr int kAutoSaveCheckMs = 30 * 1000;
constexpr unsigned kIdHelpFinder = 57667;
constexpr unsigned kIdVersions = 32944;
constexpr unsigned kIdNumbering = 33058;
constexpr unsigned kIdFastTest = 32847;
constexpr unsigned kIdLanguages = 32842;
constexpr unsigned kIdInternetSettings = 32983;
constexpr unsigned kIdLibraryBrowser = 32853;
constexpr unsigned kIdLibraryManagement = 32947;
constexpr unsigned kIdGridSettings = 32778;
constexpr unsigned kIdImportRtf = 33040;
constexpr unsigned kIdExportWord = 32848;
constexpr unsigned kIdImportXml = 33090;
constexpr unsigned kIdExportXml = 33093;
constexpr unsigned kReadOnlyTitle = 64962;

// The user's runtime folder (XDG), where the instance locks live.
std::string LockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return platform::files::WithSeparator(runtime);
  return platform::files::WithSeparator(CAutoSave::Folder());
}

std::string LockPath(const std::string& autoSavePath) {
  return LockFolder() + "Duvodi-" + std::filesystem::path(autoSavePath).filename().string() + ".lock";
}

long long SteadySeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CDesignApp::CDesignApp()
    : m_openBrowser([](const std::string& url) { return wxLaunchDefaultBrowser(wxString::FromUTF8(url)); }),
      m_helpFolder(platform::files::ProgramFolder() + "help/") {
  // The framework fills the arguments when it starts the program; an
  // application object made otherwise has none.
  argc = 0;
  m_templateWizard = std::make_unique<CLibraryTemplateWizard>(
      [this]() -> wxWindow* { return m_mainFrame; }, [this] { return GetCurrentQuestionnaire(); });
  SetTemplateAnswers(m_templateWizard.get());
}

CDesignApp::~CDesignApp() {
  if (GetTemplateAnswers() == m_templateWizard.get()) SetTemplateAnswers(nullptr);
  // The screen windows' services point at this application's image cache.
  InstallScreenWindowServices({});
}

void CDesignApp::InitInstanceCore(CDesignApp* app) {
  // The version information comes first: its language is the program's.
  if (app && app->m_versionInfo.Read()) app->m_language = app->m_versionInfo.GetTranslation().language;
  InitStartupCore();
  if (app) app->ReadSettings();
}

void CDesignApp::SetTemplateAnswers(nuv::library::TemplateAnswers* answers) {
  CLeftView::TemplateWizard() = answers;
}

nuv::library::TemplateAnswers* CDesignApp::GetTemplateAnswers() const {
  return CLeftView::TemplateWizard();
}

void CDesignApp::ReadSettings() {
  CIniFile ini;
  m_defaultLanguage = ini.GetLanguage(m_language);
  ini.GetGridSettings(m_gridWidth, m_gridHeight, m_gridSnap, m_gridShow);
  m_autoSaveDelay = ini.GetAutoSaveDelay();
  LoadUserDefinedApps();
}

void CDesignApp::LoadUserDefinedApps() {
  m_userAppPaths.clear();
  m_userAppTitles.clear();
  CIniFile ini;
  for (int i = 0; i < 5; ++i) {
    const std::string path = ini.GetUserAppPath(i);
    if (path.empty()) continue;
    const std::string title = ini.GetUserAppTitle(i);
    m_userAppPaths.push_back(path);
    m_userAppTitles.push_back(title.empty() ? path : title);
  }
}

void CDesignApp::ApplyOptions(const CDesignOptions& options) {
  options.Save();
  LoadUserDefinedApps();
  m_autoSaveDelay = options.m_autoSaveDelay;
  // The test-interview numbering restarts from the new first number.
  if (m_document) m_document->ResetTestInterviewNumber(options.m_firstSeed);
}

bool CDesignApp::OnInit() {
  platform::ui::UseWxPrompterByDefault();
  platform::ui::InstallLockWaitWindow();
  // A stop asked by a signal (a logout, a shutdown, Ctrl+C) ends at once,
  // keeping the unsaved work as the automatic copy. The display's own loop
  // delivers it, so it also comes while a modal box runs its loop.
  // Set before the open: a signal meanwhile waits for the event loop.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(
        signal,
        [](gpointer) -> gboolean {
          if (auto* app = dynamic_cast<CDesignApp*>(wxTheApp)) app->EndOnSignal();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  return InitInstance();
}

namespace {

// The routing panes' road to the application: the working copy, the undo
// list and the prompter.
class CAppRoutingHost : public routing::CRoutingHost {
 public:
  CQuestionnaire* GetRoutingQuestionnaire() override {
    auto* app = dynamic_cast<CDesignApp*>(wxTheApp);
    return app ? app->GetWorkingCopy() : nullptr;
  }
  void AddRoutingUndo(std::unique_ptr<CScreenAction> record) override {
    auto* running = dynamic_cast<CDesignApp*>(wxTheApp);
    if (!running || !running->HasDocument()) return;
    CDesignApp& app = *running;
    app.GetDocument().AddUndoAction(std::move(record));
    app.GetDocument().Flags().m_routings = true;
    app.GetDocument().Flags().m_changedSinceAutoSave = true;
  }
  bool AskYesNo(const std::string& text) override {
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  void ShowMessage(const std::string& text) override { AfxMessageBox(text); }
};

}  // namespace

routing::CRightTopRoutingView* RoutingList(const CDesignApp& app) {
  return dynamic_cast<routing::CRightTopRoutingView*>(app.GetRoutingListView());
}

void CDesignApp::RemoveRoutingRow(int routing) {
  if (auto* list = RoutingList(*this)) list->RemoveRoutingRow(routing);
}
void CDesignApp::AddRoutingRow(int routing) {
  if (auto* list = RoutingList(*this)) list->AddRoutingRow(routing);
}
void CDesignApp::FillRoutingList() {
  if (auto* list = RoutingList(*this)) list->FillRoutingList();
}
void CDesignApp::SelectRouting(int routing, bool show) {
  if (auto* list = RoutingList(*this)) list->SelectRouting(routing, show);
}

void CDesignApp::LeaveEditingMode() {
  CQuestionnaire* main = GetMainQuestionnaire();
  CQuestionnaire* copy = GetWorkingCopy();
  if (!main || !copy || GetMode() == 0) return;
  // The routings edited in the working copy become the questionnaire's; the
  // deleted ones too, so that undo records keep their indexes.
  main->DeleteRoutings();
  for (int i = 0; i < copy->GetNbreFiltre(); ++i) main->AddFiltre(std::make_unique<CFiltre>(copy->GetFiltre(i)));
}

bool CDesignApp::VerifyRoutings(std::string& message, int& index) {
  CQuestionnaire* copy = GetWorkingCopy();
  auto* list = RoutingList(*this);
  if (!copy || !list) return true;
  if (list->VerifyRoutings(*copy, message, index)) return true;
  list->RevealRouting(index);
  return false;
}

void CDesignApp::InitApplicationState() {
  InitInstanceCore(this);
  SetAppName("Duvodi");
  // Dates and texts follow the user's locale (the toolkit's date controls
  // ask its own locale object); numbers stay in the C form, which the file
  // formats write and read.
  wxUILocale::UseDefault();
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  UseToolkitTranslations();
  m_recentFiles = std::make_unique<CRecentFiles>();
  m_recentFiles->Load();
  RegisterClipboardFormats();
  if (!m_docManager) {
    m_docManager = std::make_unique<wxDocManager>();
    const auto templates = CreateDocTemplates(*m_docManager, [this] { return m_document.get(); });
    m_screenTemplate = templates[0];
    // A screen's window shows the preview tabs, the editor on the first.
    m_screenTemplate->SetFactories(
        [this] {
          auto* screen = new CScreenDoc([this] { return m_document.get(); });
          screen->m_preview.m_detectionFolder = [this] {
            return GetTestRunServices().GetLocalRunSettings().m_detectionFolder;
          };
          screen->m_preview.m_renderScreen = [this](CScreenDoc& document) { return RenderScreenPage(document); };
          screen->m_preview.m_addTempFile = [this](const std::string& path) { AddTempFile(path); };
          return screen;
        },
        [] { return new platform::ui::CFrameView; },
        [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
          auto* screen = dynamic_cast<CScreenDoc*>(&document);
          if (!screen) return nullptr;
          auto* frame = new platform::ui::CChildFrame(&parent);
          CScreenView* editor = nullptr;
          auto makeEditor = [this, screen, &editor](wxWindow* tabs) -> wxWindow* {
            editor = new CScreenView(
                tabs, *screen, [this] { return SDesignerGrid{m_gridWidth, m_gridHeight, m_gridSnap, m_gridShow}; },
                [this](int resource) {
                  CImageCP* image = m_imageContainer ? m_imageContainer->GetImage(resource) : nullptr;
                  return image ? MakeBitmap(*image) : wxBitmap();
                });
            return editor;
          };
          // A server that could not be started is not asked again by this
          // window: its previews fall back to page files without a message each time.
          auto refused = std::make_shared<bool>(false);
          auto server = [this, refused]() -> testrun::CLocalSurveyServer* {
            if (*refused) return nullptr;
            testrun::CLocalSurveyServer* started = StartTestServer();
            *refused = started == nullptr;
            return started;
          };
          auto* tabs = new testrun::CCustomTabCtrlView(frame, *screen, makeEditor, server);
          auto* sizer = new wxBoxSizer(wxVERTICAL);
          sizer->Add(tabs, 1, wxEXPAND);
          frame->SetSizer(sizer);
          // "Tester l'écran": a copy of the screen shown without an interview.
          platform::ui::BindCommand(*frame, 32804, [this, screen] {
            CQuestionnaire* edited = GetEditedQuestionnaire();
            const int index = screen->GetScreenIndex();
            if (!edited || index < 0 || index >= edited->GetNbreEcran()) return;
            if (m_imageContainer) m_imageContainer->SetQuestionnaire(edited);
            const CEcran copy(edited->GetEcran(index));
            CScreenTestWnd::TestScreen(copy, edited, m_mainFrame);
          });
          platform::ui::BindUpdate(*frame, 32804, [this](platform::ui::CCmdUI& cmd) {
            cmd.Enable(GetEditedQuestionnaire() != nullptr);
          });
          editor->m_toggleGrid = [this] {
            m_gridShow = !m_gridShow;
            RefreshScreenEditors();
          };
          editor->m_installedControl = [this](int control) -> const CKvcControl* {
            return control >= 0 && control < GetKvcControlCount() ? &GetKvcControl(control) : nullptr;
          };
          editor->m_addKvcControlResource = [this](int control) { return AddKvcControlResource(control); };
          wxWeakRef<CScreenView> weak(editor);
          screen->m_screenChanged = [weak] {
            if (weak) weak->RebuildView();
          };
          wxWeakRef<testrun::CCustomTabCtrlView> weakTabs(tabs);
          screen->m_refreshTabView = [weakTabs] {
            if (weakTabs) weakTabs->RefreshAndRedraw();
          };
          return frame;
        });
    m_mediaTemplate = templates[1];
    m_designTemplate = templates[2];
    MediaFrameFactory() = [this](wxWindow& parent, CMediaDoc& document) -> wxWindow* {
      CQuestionnaire* q = GetCurrentQuestionnaire();
      if (!q) return nullptr;
      return new media::CMediaWindow(&parent, document, *q, document.GetResourceIndex(), [this] { return DoSave(); });
    };
  }
  m_document = std::make_unique<CQuestionnaireDocument>(m_language);
  m_document->m_questionnaireChanged = [this] { UpdateTitle(); };
  m_document->m_saveAllModified = [this] { return SaveAllModified(); };
  m_document->m_saveElsewhere = [this] { return DoSaveAs(); };
  m_document->SetUndoWindows(this);
  CLeftView::KorvaneSelector() = [](std::uint32_t language, wxWindow* parent, CQuestionnaire& chosen,
                                    std::vector<CLeftView::SServiceQuestion>& service) {
    testrun::CSelectK4QuestionsDlg dialog(static_cast<int>(language), parent);
    if (dialog.DoModal() != IDOK || !dialog.m_result) return false;
    chosen = std::move(*dialog.m_result);
    for (const auto& sent : dialog.m_service) service.push_back({sent.id, sent.code});
    return true;
  };
  CChildFrameSDI::RoutingPaneFactory() = [](wxWindow* parent) {
    static CAppRoutingHost host;
    auto* list = new routing::CRightTopRoutingView(parent, host);
    auto* editor = new routing::CRightBottomRoutingView(parent, host, *list);
    list->SetEditor(editor);
    CChildFrameSDI::SRoutingPanes panes;
    panes.list = list;
    panes.editor = editor;
    panes.shown = [list, editor](int question) {
      list->SetCurrentQuestion(-1);
      editor->RefreshQuestionnaire();
      list->SetCurrentQuestion(question);
      list->FillRoutingList();
    };
    panes.questionSelected = [list](int question) { list->SetCurrentQuestion(question); };
    return panes;
  };
  // Undo and redo bring their mode's windows up, without validation.
  m_document->m_switchMode = [this](int mode) {
    if (mode == 0) SetQuestionMode(false);
    else if (mode == 1) SetRoutingMode(false);
    else if (mode == 2) SetScreenMode(false);
  };
  m_imageContainer = std::make_unique<CImageContainer>();
  InstallDuvodiVorcallServices();
  CScreenWindowServices screens;
  screens.isFullScreen = [] { return CIniFile().GetIsFullScreen(); };
  screens.picture = [this](int resource) {
    CImageCP* image = m_imageContainer ? m_imageContainer->GetImage(resource) : nullptr;
    return image ? MakeBitmap(*image) : wxBitmap();
  };
  InstallScreenWindowServices(std::move(screens));
}

void CDesignApp::UseToolkitTranslations() {
  // The toolkit's own buttons and dialogs (the colour chooser) speak the program's language.
  platform::ui::UseToolkitLanguage();
}

void CDesignApp::RegisterClipboardFormats() {
  m_clipboardFormats.m_question = platform::ui::RegisterClipboardFormat("NuvraQuestion");
  m_clipboardFormats.m_response = platform::ui::RegisterClipboardFormat("NuvraResponse");
  m_clipboardFormats.m_routing = platform::ui::RegisterClipboardFormat("NuvraRouting");
  m_clipboardFormats.m_control = platform::ui::RegisterClipboardFormat("NuvraControl");
}

namespace {
// What the screen list asks of the application.
class CAppScreenListHost : public CScreenListHost {
 public:
  explicit CAppScreenListHost(CDesignApp& app) : m_app(app) {}
  CQuestionnaireDocument* GetQuestionnaireDocument() override { return &m_app.GetDocument(); }
  void OpenScreen(int screen) override { m_app.GetScreenView(screen, true); }
  void CloseScreenWindow(int screen) override { m_app.CloseScreenView(screen); }
  void UpdateScreenWindow(int screen) override { m_app.RefreshScreenView(screen); }
  void TestScreen(int group, int question, int interview) override {
    m_app.TestScreenGroup(group, question, interview);
  }
  void GenerateScreens(int group) override {
    CQuestionnaire* q = m_app.GetCurrentQuestionnaire();
    if (q && group >= 0 && group < q->GetScreenGroupCount()) m_app.GenerateScreens(q->GetAdrScreenGroup(group));
  }
  bool IsShown() const override { return m_app.GetMode() == 2; }
  void RegenerateScreens(const std::vector<const CEcran*>& screens) override {
    m_app.RegenerateSelectedScreens(screens);
  }
  void VerifyGroup(int group) override { m_app.VerifyScreenGroup(group); }
  void GenerateScreensFromExisting(int group) override {
    CQuestionnaire* q = m_app.GetCurrentQuestionnaire();
    if (q && group >= 0 && group < q->GetScreenGroupCount()) m_app.GenerateScreensOfGroup(q->GetAdrScreenGroup(group));
  }
  void SelectionChanged() override { m_app.RequestPropertyRefresh(); }
  void ApplyDefaultTemplate(CScreenGroup& group) override { m_app.ApplyDefaultTemplate(group); }

 private:
  CDesignApp& m_app;
};

void InstallResourcesPane(CDesignApp& app, CMainFrame& frame);
}  // namespace

bool CDesignApp::InitInstance() {
  InitApplicationState();
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  m_autoSave = std::make_unique<CAutoSave>();
  m_autoSave->m_created = [this](const std::string& path) {
    m_autoSaveLock = std::make_unique<platform::files::CInstanceLock>();
    m_autoSaveLock->Acquire(LockPath(path));
  };
  m_autoSave->Start(SteadySeconds());

  m_mainFrame = new CMainFrame(m_document.get());
  m_boundFrame = m_mainFrame;
  m_screenListHost = std::make_unique<CAppScreenListHost>(*this);
  m_mainFrame->SetTabPage(CMainFrame::kTabScreens, new CScreenListView(m_mainFrame, *m_screenListHost));
  // The screen-group dialog offers the installed extension controls as defaults.
  DefaultPageHooks().installedControls = [this] {
    std::vector<SDefaultPageControl> controls;
    for (int i = 0; i < GetKvcControlCount(); ++i)
      controls.push_back({GetKvcControl(i).GetName(), GetKvcControl(i).m_kind, i});
    return controls;
  };
  // Its "..." buttons: the response-block page and the control's properties.
  DefaultPageHooks().editResponseBlock = EditDefaultResponseBlock;
  DefaultPageHooks().editControl = [this](int index, std::string& properties, wxWindow* parent) {
    if (index < 0 || index >= GetKvcControlCount()) return false;
    return EditDefaultControlProperties(GetKvcControl(index), GetCurrentQuestionnaire(), properties, parent);
  };
  m_mainFrame->Bind(wxEVT_DESTROY, &CDesignApp::OnMainFrameDestroy, this);
  SetTopWindow(m_mainFrame);
  BindCommands();
  InstallResourcesPane(*this, *m_mainFrame);
  // The element sheet's media page offers the installed extension controls.
  SetInstalledControls({[this] {
                          std::vector<const CKvcControl*> controls;
                          for (int i = 0; i < GetKvcControlCount(); ++i) controls.push_back(&GetKvcControl(i));
                          return controls;
                        },
                        [this](int control, CQuestionnaire& questionnaire) {
                          if (control < 0 || control >= GetKvcControlCount()) return -1;
                          return AddKvcControlResourceTo(control, questionnaire);
                        }});
  // Its extension-control sub-page is the control's property grid, held by
  // the media page (which deletes it) and marking that page changed on each edit.
  SetKvcSubPageFactory([this](const std::vector<CElement*>& copies, platform::ui::CDialog& media) {
    auto page = std::make_unique<CKvcPropertyPage>(copies, media.GetSafeHwnd(), GetEditedQuestionnaire(),
                                                   CKvcPropertyPage::EOwner::Maker);
    CKvcPropertyPage* shown = page.get();
    return SKvcSubPage{std::move(page), [shown](const CKvcControl& control) { shown->SetControlForElements(control); }};
  });
  // The recent files follow the File menu's own items, in whichever menu
  // the frame shows.
  auto useFileMenu = [this](wxMenuBar* old, wxMenuBar& bar) {
    m_recentFiles->FollowMenuBar(old, bar);
    ShowRoutingDisplayIn(bar);
  };
  if (wxMenuBar* bar = m_mainFrame->GetMenuBar()) useFileMenu(nullptr, *bar);
  m_mainFrame->m_onMenuBarShown = useFileMenu;
  // Every way out (Quit, the close box, the session's end) comes here.
  m_mainFrame->Bind(wxEVT_CLOSE_WINDOW, &CDesignApp::OnMainFrameClose, this);

  m_instanceLock = std::make_unique<platform::files::CInstanceLock>();
  const bool first = m_instanceLock->Acquire(LockFolder() + "Duvodi-VIVIRIDODOD");
  if (!first) m_instanceLock.reset();

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(std::string(argv[i].utf8_str()));
  const CCommandLine line = CCommandLine::Parse(args);
  m_mainFrame->Maximize();
  m_mainFrame->Show();
  if (first) {
    std::string original;
    const std::string recovered = CAutoSave::TakeRecoverable(
        [this](const std::string& path) { return IsAutoSaveOwnerRunning(path); }, &original);
    if (!recovered.empty()) {
      // The automatic-save file is no questionnaire of the user's: it stays
      // out of the recent files, and the questionnaire keeps its own name.
      if (OpenQuestionnaire(recovered, false, false)) {
        m_document->MakeUntitled(original);
        if (m_mainFrame)
          if (CChildFrameSDI* frame = GetDesignFrame())
            m_mainFrame->RenameChildFrame(frame, wxString::FromUTF8(m_document->GetFileName()));
        UpdateTitle();
        // Recoverable again should this run end badly too.
        m_autoSave->Adopt(recovered, original);
      }
      AfxMessageBox(kRecovered, MB_OK);
      CheckLibraries();
      StartAutoSaveTimer();
      return true;
    }
  }
  // A file that is not there is named, in the program's language, and the
  // program starts on a new questionnaire that names no file.
  const bool missing = !line.m_file.empty() && !platform::files::FileExists(line.m_file);
  if (missing) {
    std::string text = platform::strings::LoadString(kFileNotFound);
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, line.m_file);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  if (!line.m_file.empty() && !missing) {
    if (!OpenQuestionnaire(line.m_file, false)) return false;
  } else {
    m_document->NewQuestionnaire();
    ResetImageContainer(m_document->GetMainQuestionnaire());
    ShowQuestionnaireMode(-1, {});
  }
  CheckLibraries();

  StartAutoSaveTimer();
  return true;
}

CScreenView* FindScreenEditor(wxWindow* frame) {
  if (!frame) return nullptr;
  for (wxWindow* child : frame->GetChildren())
    if (auto* tabs = dynamic_cast<testrun::CCustomTabCtrlView*>(child))
      return dynamic_cast<CScreenView*>(tabs->GetDesign());
  return nullptr;
}

void CDesignApp::RefreshScreenEditors() {
  if (!m_screenTemplate) return;
  for (wxDocument* document : m_screenTemplate->GetOpenDocuments())
    for (wxView* view : document->GetViewsVector())
      if (CScreenView* editor = FindScreenEditor(view->GetFrame())) editor->Refresh();
}

std::string CDesignApp::RenderScreenPage(CScreenDoc& document) {
  CQuestionnaire* edited = GetEditedQuestionnaire();
  const int index = document.GetScreenIndex();
  if (!edited || index < 0 || index >= edited->GetNbreEcran()) return {};
  // A questionnaire of just what the screen needs, the screen as its screen 0.
  auto copy = std::make_unique<CQuestionnaire>();
  BuildScreenPreviewQuestionnaire(*edited, edited->GetEcran(index), *copy);
  copy->PreparerSaisie();
  PrepareInternetOptionsForTest(copy->GetInternetOptions(), CIniFile().GetScriptPath(),
                                platform::files::ProgramFolder(), m_document->GetTempFolder());
  PendingRequest request;
  testrun::SPageContext context;
  context.m_surveyName = copy->GetName();
  context.m_pageFile = true;
  PageResult page = testrun::BuildScreenPreview(
      request, *copy, 0, GetNextTestInterviewNumber(), document.GetPreviewIdentity(),
      document.GetPreviewResolution(), document.GetPreviewCapabilities(), context);
  // The engine cannot show the screen: the page stays empty.
  if (page.m_status != 200) return {};
  // The page's buttons come back to the preview as page messages.
  const auto end = page.m_message.rfind("</body>");
  page.m_message.insert(end == std::string::npos ? page.m_message.size() : end, testrun::PageFilePostScript());
  return page.m_message;
}

void CDesignApp::OnGridSettings() {
  CGridSettingDlg dialog(SDesignerGrid{m_gridWidth, m_gridHeight, m_gridSnap, m_gridShow}, m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  const SDesignerGrid grid = dialog.GetGrid();
  m_gridWidth = grid.m_width;
  m_gridHeight = grid.m_height;
  m_gridSnap = grid.m_snap;
  m_gridShow = grid.m_show;
  CIniFile().SetGridSettings(m_gridWidth, m_gridHeight, m_gridSnap, m_gridShow);
  RefreshScreenEditors();
}

namespace {

// The "Ressources" tab: the pane, its calls into the application, and the
// frame's resource commands, which the pane carries out.
void InstallResourcesPane(CDesignApp& app, CMainFrame& frame) {
  SResourcesHost host;
  host.questionnaire = [&app] { return app.GetEditedQuestionnaire(); };
  host.addUndoAction = [&app](std::unique_ptr<CScreenAction> record) { app.GetDocument().AddUndoAction(std::move(record)); };
  host.tempFolder = [&app] { return app.GetDocument().GetTempFolder(); };
  host.kvcFolder = [&app] { return app.GetKvcFolder(); };
  host.controlCount = [&app] { return app.GetKvcControlCount(); };
  host.control = [&app](int i) -> CKvcControl* {
    return i >= 0 && i < app.GetKvcControlCount() ? &app.GetKvcControl(i) : nullptr;
  };
  host.addControl = [&app](std::unique_ptr<CKvcControl> control) { return app.AddKvcControl(std::move(control)); };
  host.addPage = [&app](std::unique_ptr<CKvxPage> page) { return app.AddKvxPage(std::move(page)); };
  host.findControlOfResource = [&app](const CMediaResource& r, int& index) {
    return app.FindKvcControlOfResource(r, index);
  };
  host.closeMediaView = [&app](int resource) { app.CloseMediaView(resource); };
  host.refreshProperties = [&frame] { frame.RefreshProperties(); };
  host.showTab = [&frame] { frame.SetActiveTab(CMainFrame::kTabResources); };
  host.openResource = [&app](int resource) { app.ShowResourceDocument(resource); };
  host.editResource = [&app, &frame](int resource) { return app.EditResource(resource, &frame); };
  host.takesDrop = [](wxWindow* under) {
    for (wxWindow* w = under; w; w = w->GetParent())
      if (dynamic_cast<CScreenView*>(w)) return true;
    return false;
  };
  host.drop = [](wxWindow* under, const wxPoint& screenPoint, bool libraryControl, int index) {
    // Only a screen editor takes a dropped resource.
    for (wxWindow* w = under; w; w = w->GetParent())
      if (auto* view = dynamic_cast<CScreenView*>(w)) {
        const wxPoint client = view->ScreenToClient(screenPoint);
        libraryControl ? view->DropKvcControl(index, client) : view->DropResource(index, client);
        return true;
      }
    return false;
  };
  auto* pane = new CResourceView(&frame, std::move(host));
  frame.SetTabPage(CMainFrame::kTabResources, pane);
  pane->LoadControlLibrary();
  for (unsigned id : {32812u, 32815u, 32816u, 33056u, 33057u, 33101u, 33117u, 33125u}) {
    platform::ui::BindCommand(app, id, [pane, id] { pane->OnCommand(id); });
    platform::ui::BindUpdate(app, id, [pane, id](platform::ui::CCmdUI& cmd) { cmd.Enable(pane->IsCommandEnabled(id)); });
  }
}

}  // namespace

void CDesignApp::BindCommands() {
  using namespace platform::ui;
  BindCommand(*this, kIdGridSettings, [this] { OnGridSettings(); });
  BindCommand(*this, ID_APP_ABOUT, [this] { OnAppAbout(); });
  BindCommand(*this, kIdVersions, [this] { OnVersions(); });
  BindUpdate(*this, kIdVersions, [this](CCmdUI& ui) { ui.Enable(GetMainQuestionnaire() != nullptr); });
  BindCommand(*this, kIdLanguages, [this] { OnLanguages(); });
  BindCommand(*this, kIdInternetSettings, [this] { OnInternetSettings(); });
  BindCommand(*this, kIdLibraryBrowser, [this] { OnLibraryBrowser(); });
  BindCommand(*this, kIdLibraryManagement, [this] {
    if (m_mainFrame) CLibraryManagementDlg(m_mainFrame).DoModal();
  });
  BindUpdate(*this, kIdLibraryManagement, [this](CCmdUI& ui) { ui.Enable(m_mainFrame != nullptr); });
  BindUpdate(*this, kIdLibraryBrowser, [this](CCmdUI& ui) { ui.Enable(m_mainFrame != nullptr && GetMode() == 0); });
  BindUpdate(*this, kIdInternetSettings,
             [this](CCmdUI& ui) { ui.Enable(GetCurrentQuestionnaire() != nullptr); });
  BindUpdate(*this, kIdLanguages, [this](CCmdUI& ui) { ui.Enable(GetMainQuestionnaire() != nullptr); });
  for (const auto& [id, display] : {std::pair{kIdNoRoutings, 0}, std::pair{kIdRoutingsAtStart, 1},
                                    std::pair{kIdRoutingsAtTarget, 2}}) {
    BindCommand(*this, id, [this, display = display] { SetRoutingDisplay(display); });
    BindUpdate(*this, id, [this, display = display](CCmdUI& ui) { ui.SetRadio(m_routingDisplay == display); });
  }
  BindCommand(*this, kIdNumbering, [this] { OnNumbering(); });
  BindUpdate(*this, kIdNumbering, [this](CCmdUI& ui) { ui.Enable(GetMainQuestionnaire() != nullptr && GetMode() == 0); });
  BindCommand(*this, kIdExportWord, [this] { OnExportToWord(); });
  BindUpdate(*this, kIdExportWord, [this](CCmdUI& ui) { ui.Enable(GetMainQuestionnaire() != nullptr); });
  BindCommand(*this, kIdImportXml, [this] { OnImportXml(); });
  BindUpdate(*this, kIdImportXml, [this](CCmdUI& ui) { ui.Enable(m_document != nullptr); });
  BindCommand(*this, kIdExportXml, [this] { OnExportXml(); });
  BindUpdate(*this, kIdExportXml, [this](CCmdUI& ui) { ui.Enable(GetMainQuestionnaire() != nullptr); });
  BindCommand(*this, kIdImportRtf, [this] { OnImportRtf(); });
  BindUpdate(*this, kIdImportRtf, [this](CCmdUI& ui) { ui.Enable(m_document != nullptr); });
  BindCommand(*this, kIdFastTest, [this] { OnFastTest(); });
  BindUpdate(*this, kIdFastTest, [this](CCmdUI& ui) { ui.Enable(GetMainQuestionnaire() != nullptr); });
  BindCommand(*this, ID_HELP_INDEX, [this] { ShowHelp(); });
  BindCommand(*this, ID_HELP, [this] { ShowHelp(); });
  BindCommand(*this, kIdHelpFinder, [this] { ShowHelp(); });
  BindCommandRange(*this, ID_FILE_MRU_FILE1, CRecentFiles::CommandOf(m_recentFiles->GetMaxCount() - 1),
                   [this](unsigned id) { OnOpenRecentFile(m_recentFiles->IndexOfCommand(id)); });
  BindDialogCommands();
}

bool CDesignApp::AutoSave() { return m_document && m_autoSave && m_autoSave->SaveNow(*m_document, SteadySeconds()); }

void CDesignApp::CheckLibraries() {
  CIniFile ini;
  CheckLibraryDatabase(ini.GetLibraryPath());
  CheckLibraryDatabase(ini.GetGlobalLibraryPath());
}

void CDesignApp::StartAutoSaveTimer() {
  m_autoSaveTimer = std::make_unique<wxTimer>(this);
  Bind(wxEVT_TIMER, &CDesignApp::OnAutoSaveTimer, this, m_autoSaveTimer->GetId());
  m_autoSaveTimer->Start(kAutoSaveCheckMs);
}

bool CDesignApp::IsAutoSaveOwnerRunning(const std::string& path) const {
  return platform::files::CInstanceLock::IsHeldElsewhere(LockPath(path));
}

void CDesignApp::OnAutoSaveTimer(wxTimerEvent&) {
  if (m_document && m_autoSave) m_autoSave->SaveIfDue(*m_document, m_autoSaveDelay, SteadySeconds());
}

// ---- State ----

CQuestionnaire* CDesignApp::GetCurrentQuestionnaire() { return m_document ? m_document->GetCurrentQuestionnaire() : nullptr; }
CQuestionnaire* CDesignApp::GetMainQuestionnaire() { return m_document ? m_document->GetMainQuestionnaire() : nullptr; }
CQuestionnaire* CDesignApp::GetWorkingCopy() { return m_document ? m_document->GetWorkingCopy() : nullptr; }
int CDesignApp::GetMode() const { return m_document ? m_document->GetMode() : 0; }
void CDesignApp::UpdateTitle() {
  if (!m_mainFrame) return;
  wxString title = "Duvodi";
  if (m_document && m_document->IsOpen() && m_document->GetMainQuestionnaire())
    title += " - " + wxString::FromUTF8(m_document->GetMainQuestionnaire()->GetName());
  if (m_document && m_document->IsOpen() && m_document->IsReadOnly())
    title += " " + wxString::FromUTF8(platform::strings::LoadString(kReadOnlyTitle));
  m_mainFrame->SetTitle(title);
}

void CDesignApp::OnUndo() {
  if (!m_document->UndoList().Undo()) return;
  // A routing the step made or took away shows or goes under its question,
  // in whichever mode the tree shows.
  if (CChildFrameSDI* frame = GetDesignFrame())
    if (CLeftView* tree = frame->GetLeftView()) tree->RefreshRoutingItems();
  if (GetMode() == 0)
    if (CLeftView* tree = GetLeftView(false)) tree->RefreshSelection();
  // The property pane shows values the record may have put back.
  if (m_mainFrame) m_mainFrame->RefreshProperties();
}

void CDesignApp::OnRedo() {
  if (!m_document->UndoList().Redo()) return;
  // A routing the step made or took away shows or goes under its question,
  // in whichever mode the tree shows.
  if (CChildFrameSDI* frame = GetDesignFrame())
    if (CLeftView* tree = frame->GetLeftView()) tree->RefreshRoutingItems();
  if (GetMode() == 0)
    if (CLeftView* tree = GetLeftView(false)) tree->RefreshSelection();
  if (m_mainFrame) m_mainFrame->RefreshProperties();
}

}  // namespace duvodi
