/*
 * Ties the questionnaire designer together: it owns the document, its windows, the automatic save,
 * the extension controls and the test server, and carries out the menu commands on them.
 * InitInstance builds that state; closing the frame and then ExitInstance take it down, in an
 * order where users go before what they use. Editing moves between question mode (0), routing mode
 * (1) and screen mode (2). Modes 1 and 2 work on a working copy, whose routings and screens flow
 * back to the main questionnaire. Opening or importing another questionnaire asks about unsaved
 * work before it closes the old one's windows.
 */
#include "authoring/shell/app/DesignApp.h"

#include "authoring/media/MediaDlg.h"
#include "authoring/media/MediaWindow.h"
#include "authoring/properties/LibraryWizard.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/shell/app/RunTextMeasurer.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/browser/SelectK4QuestionsDlg.h"
#include "authoring/testrun/browser/PreviewView.h"
#include "authoring/testrun/engine/DeviceAddresses.h"
#include "authoring/testrun/engine/LocalRun.h"
#include "authoring/testrun/engine/PageProduction.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "authoring/testrun/engine/RoutingCheck.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/LockWaitWindow.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/uilocale.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include <glib-unix.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <strings.h>
#include <utility>

#include "authoring/export/QuestionnaireExport.h"
#include "authoring/export/RTFImport.h"
#include "authoring/library/DBLibrary.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Language.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/generation/dialog/VerifyDlg.h"
#include "authoring/screens/images/ImageDraw.h"
#include "authoring/screens/run/DesignScreenRunWnd.h"
#include "authoring/screens/run/ScreenTestWnd.h"
#include "authoring/screens/designer/GridSettingDlg.h"
#include "authoring/screens/designer/ScreenPreview.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/run/ScreenRun.h"
#include <wx/sizer.h>
#include <wx/weakref.h>
#include "authoring/screens/run/VorcallDuvodi.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/TextMeasurer.h"
#include <wx/dcscreen.h>
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/files/Files.h"
#include "nuvcmn/StaticTools.h"
#include "authoring/settings/DesignOptions.h"
#include "authoring/settings/IniFile.h"
#include "authoring/properties/KvcPropertyPage.h"
#include "authoring/properties/LanguageListDlg.h"
#include "authoring/properties/NumberingDlg.h"
#include "authoring/properties/RevisionDlg.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/propertybar/ResourceView.h"
#include "authoring/properties/VersionListDlg.h"
#include "nuvcmn/Version.h"
#include "authoring/shell/frame/AboutDlg.h"
#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/document/AutoSave.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/routing/RoutingViews.h"
#include "authoring/document/CommandLine.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/document/LeftPanes.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/properties/elements/DefaultGeneralPage.h"
#include "authoring/properties/elements/DefaultPage.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/screens/generation/dialog/GenerateFromExistingDlg.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/library/ui/LibMainDlg.h"
#include "authoring/library/ui/LibraryManagementDlg.h"
#include "authoring/views/MultiTree.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/Startup.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Revision.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/files/Files.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/ToolkitLanguage.h"
#include "platform/ui/WxPrompter.h"

namespace duvodi {

namespace {

constexpr unsigned kRecovered = 63711;
constexpr unsigned kHelpMissing = 64903;
constexpr unsigned kSaveChanges = 63469;
constexpr unsigned kUntitled = 61443;
constexpr unsigned kNuvraFilesFilter = 63626;
constexpr unsigned kSaveAnyway = 63617;
constexpr unsigned kInterviewsNotCopied = 63815;
constexpr unsigned kScreensName = 63447;
constexpr unsigned kReplaceScreens = 63480;
// "Générer tout" is one undo step: its question says so.
constexpr unsigned kReplaceAllScreens = 67200;
constexpr unsigned kFileNotFound = 64982;
constexpr unsigned kGeneratingScreens = 64300;
constexpr unsigned kGenerateNow = 64185;
// How often the timer looks whether an automatic save is due: 30 * 1000 milliseconds, half a
// minute. The delay itself is m_autoSaveDelay, so a copy can come up to about 30 seconds after it
// falls due.
constexpr int kAutoSaveCheckMs = 30 * 1000;
constexpr int kFrenchLanguage = 0x40C;  // when neither the settings nor the program name one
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
constexpr unsigned kIdNoRoutings = 33089;
constexpr unsigned kIdRoutingsAtStart = 33087;
constexpr unsigned kIdRoutingsAtTarget = 33088;
constexpr unsigned kXmlFilter = 63937;
constexpr unsigned kBadXmlFile = 64040;
constexpr unsigned kCannotWrite = 64902;
constexpr unsigned kReadOnlyTitle = 64962;
constexpr unsigned kCopyName = 67104;  // "%s (copie)"
constexpr unsigned kReplaceExisting = 64970;
constexpr unsigned kHeldElsewhere = 64972;
constexpr const char* kRtfFilter = "Fichiers RTF (*.rtf)|*.rtf|";
constexpr unsigned kOldFileForLanguages = 63596;

// The user's runtime folder (XDG), where the instance locks live.
std::string LockFolder() {
  // An unset variable and an empty one are treated alike: both fall through to the automatic-save
  // folder. The result ends in a separator because the callers append a file name to it directly.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    return platform::files::WithSeparator(runtime);
  return platform::files::WithSeparator(CAutoSave::Folder());
}

std::string LockPath(const std::string& autoSavePath) {
  // Uses the copy's file name without its folder: /x/a.tmp gives Duvodi-a.tmp.lock in the lock
  // folder. InitInstance takes the lock under this name and IsAutoSaveOwnerRunning probes it, so
  // both must keep deriving it here; two different forms would make a running program look dead.
  return LockFolder() + "Duvodi-" + std::filesystem::path(autoSavePath).filename().string() + ".lock";
}

bool SameText(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Seconds on the steady clock, which does not jump when the system time is changed, so the
// interval between automatic saves keeps its length. The value has a meaning as a difference
// between two calls, not as a date.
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
  // The wizard gets functions instead of pointers: the main frame does not exist yet, and the
  // current questionnaire changes with the mode and with each opening. Looking them up when the
  // wizard calls keeps it from holding a pointer to something gone.
  m_templateWizard = std::make_unique<CLibraryTemplateWizard>(
      [this]() -> wxWindow* { return m_mainFrame; }, [this] { return GetCurrentQuestionnaire(); });
  SetTemplateAnswers(m_templateWizard.get());
}

CDesignApp::~CDesignApp() {
  // The slot is emptied just when it still holds this object's wizard; one installed since by
  // other code stays in place. Without this, the slot would point at a wizard destroyed together
  // with this object.
  if (GetTemplateAnswers() == m_templateWizard.get()) SetTemplateAnswers(nullptr);
  // The screen windows' services point at this application's image cache.
  InstallScreenWindowServices({});
}

// Accepts a null app, in which case the startup core runs alone. ReadSettings comes last because
// it hands m_language, set here from the version information, to the settings when it asks for the
// default language.
void CDesignApp::InitInstanceCore(CDesignApp* app) {
  // The version information comes first: its language is the program's.
  if (app && app->m_versionInfo.Read()) app->m_language = app->m_versionInfo.GetTranslation().language;
  InitStartupCore();
  if (app) app->ReadSettings();
}

void CDesignApp::SetTemplateAnswers(nuv::library::TemplateAnswers* answers) {
  // The pointer is kept in a slot of CLeftView that belongs to no instance, so the last one set
  // serves the whole program. Ownership stays with the caller: the constructor's wizard, for
  // instance, lives in m_templateWizard.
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

// Rebuilds two parallel lists from five settings slots. A slot without a path is skipped in both,
// so they keep the same length and an index counts filled slots, not settings slots: with slots 0
// and 3 filled, slot 3 is found at index 1. An entry without a title shows its path instead.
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

// The options are saved first because LoadUserDefinedApps reads the applications back from the
// settings; in the other order the lists would show the values from before the dialog.
void CDesignApp::ApplyOptions(const CDesignOptions& options) {
  options.Save();
  LoadUserDefinedApps();
  m_autoSaveDelay = options.m_autoSaveDelay;
  // The test-interview numbering restarts from the new first number.
  if (m_document) m_document->ResetTestInterviewNumber(options.m_firstSeed);
}

// The prompter and the wait window are put in place before InitInstance, because the start can
// already show message boxes, such as the one for a missing file or for a recovered questionnaire.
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
          // GLib takes a plain function pointer, so the lambda can capture nothing and finds the
          // application through wxTheApp. The cast gives null for another kind of application
          // object, and the signal is then ignored.
          if (auto* app = dynamic_cast<CDesignApp*>(wxTheApp)) app->EndOnSignal();
          // EndOnSignal ends the process, so this return is reached just when no designer
          // application was found. The source is then removed after its first signal.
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
  // Looks the application up on each call instead of keeping it: the one host made in
  // RoutingPaneFactory is a static object and can outlive an application object. Without a
  // designer application the panes get null.
  CQuestionnaire* GetRoutingQuestionnaire() override {
    auto* app = dynamic_cast<CDesignApp*>(wxTheApp);
    return app ? app->GetWorkingCopy() : nullptr;
  }
  // Takes the record over; without a running application or a document it is destroyed on return.
  // Otherwise the two flags mark the routings as unsaved and the automatic copy as out of date, so
  // that closing asks and the next automatic save has something to write.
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

// Going through GetRoutingListView has a side effect: it calls ActivateFrame on the design frame.
// Code that merely asks whether there is a list therefore also touches which window is in front.
routing::CRightTopRoutingView* RoutingList(const CDesignApp& app) {
  return dynamic_cast<routing::CRightTopRoutingView*>(app.GetRoutingListView());
}

}  // namespace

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

// Hands the working copy's routings back by emptying the main questionnaire's list and filling it
// with copies, one for one. It does nothing in mode 0, so it must run while the document is still
// in the mode being left, before ChangeMode(0).
void CDesignApp::LeaveEditingMode() {
  CQuestionnaire* main = GetMainQuestionnaire();
  CQuestionnaire* copy = GetWorkingCopy();
  if (!main || !copy || GetMode() == 0) return;
  // The routings edited in the working copy become the questionnaire's; the
  // deleted ones too, so that undo records keep their indexes.
  main->DeleteRoutings();
  for (int i = 0; i < copy->GetNbreFiltre(); ++i) main->AddFiltre(std::make_unique<CFiltre>(copy->GetFiltre(i)));
}

// True also when there is no working copy or no routing list, in which case nothing was checked;
// callers that need an answer without the list use CheckRoutingsForTest. On a failure, message and
// index come from the list, and the faulty row is brought into view before returning false.
bool CDesignApp::VerifyRoutings(std::string& message, int& index) {
  CQuestionnaire* copy = GetWorkingCopy();
  auto* list = RoutingList(*this);
  if (!copy || !list) return true;
  if (list->VerifyRoutings(*copy, message, index)) return true;
  list->RevealRouting(index);
  return false;
}

// Sets up the part of the program that needs no main frame: settings, locale, recent files,
// document templates, the document and the hooks other classes call. InitInstanceCore comes first
// because the document is made with the language it finds.
void CDesignApp::InitApplicationState() {
  InitInstanceCore(this);
  SetAppName("Duvodi");
  // Dates and texts follow the user's locale (the toolkit's date controls
  // ask its own locale object); numbers stay in the C form, which the file
  // formats write and read.
  wxUILocale::UseDefault();
  std::setlocale(LC_ALL, "");
  // Must follow the LC_ALL call, which sets this category too. Under a French locale printf would
  // otherwise write 1,5 where the files need 1.5, and strtod would stop reading at the point.
  std::setlocale(LC_NUMERIC, "C");
  UseToolkitTranslations();
  m_recentFiles = std::make_unique<CRecentFiles>();
  m_recentFiles->Load();
  RegisterClipboardFormats();
  // The manager, its templates and the window factories are made once; a later call of this method
  // keeps them and renews just what follows the block.
  if (!m_docManager) {
    m_docManager = std::make_unique<wxDocManager>();
    // The templates are taken by position: 0 for screens, 1 for media, 2 for the design window.
    // The document is passed as a function because m_document is made further down, after the
    // templates.
    const auto templates = CreateDocTemplates(*m_docManager, [this] { return m_document.get(); });
    m_screenTemplate = templates[0];
    // A screen's window shows the preview tabs, the editor on the first.
    m_screenTemplate->SetFactories(
        [this] {
          // The screen document asks for the questionnaire document when it needs it, for the same
          // reason as the templates do: the object behind m_document does not exist yet when this
          // factory is set.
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
          // makeEditor below holds a reference to this local variable, so it must run while this
          // factory is still on the stack. The lines after the tabs are made use editor without a
          // null test, which relies on the tabs' constructor having called makeEditor.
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
          // The copies of this lambda share one flag through the shared pointer, so a failed start
          // is remembered for the tabs of this window alone. A screen window opened later has its
          // own flag and tries again.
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
            // The index is asked for when the command runs, not when the window opens, because
            // screens can be added or deleted in between; one outside the questionnaire makes the
            // command do nothing.
            if (!edited || index < 0 || index >= edited->GetNbreEcran()) return;
            if (m_imageContainer) m_imageContainer->SetQuestionnaire(edited);
            const CEcran copy(edited->GetEcran(index));
            CScreenTestWnd::TestScreen(copy, edited, m_mainFrame);
          });
          platform::ui::BindUpdate(*frame, 32804, [this](platform::ui::CCmdUI& cmd) {
            cmd.Enable(GetEditedQuestionnaire() != nullptr);
          });
          // The grid belongs to the application, not to one editor: the toggle changes the shared
          // flag and then repaints the open screen editors, which read it through the grid
          // function they were given.
          editor->m_toggleGrid = [this] {
            m_gridShow = !m_gridShow;
            RefreshScreenEditors();
          };
          editor->m_installedControl = [this](int control) -> const CKvcControl* {
            return control >= 0 && control < GetKvcControlCount() ? &GetKvcControl(control) : nullptr;
          };
          editor->m_addKvcControlResource = [this](int control) { return AddKvcControlResource(control); };
          // The document keeps these callbacks, and they may be called after the window has been
          // destroyed. A weak reference turns null at that moment, so a late notice of a change
          // does nothing instead of reaching a dead view.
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
      // Without a questionnaire there is no resource to show, so the factory answers null and
      // makes no window.
      if (!q) return nullptr;
      return new media::CMediaWindow(&parent, document, *q, document.GetResourceIndex(), [this] { return DoSave(); });
    };
  }
  // The document reaches the application through the callbacks set here. OnFileNew,
  // OpenQuestionnaire and the two imports take m_saveAllModified out while they replace the
  // questionnaire and put it back afterwards, so its value has to survive those exchanges.
  m_document = std::make_unique<CQuestionnaireDocument>(m_language);
  m_document->m_questionnaireChanged = [this] { UpdateTitle(); };
  m_document->m_saveAllModified = [this] { return SaveAllModified(); };
  m_document->m_saveElsewhere = [this] { return DoSaveAs(); };
  m_document->SetUndoWindows(this);
  CLeftView::KorvaneSelector() = [](std::uint32_t language, wxWindow* parent, CQuestionnaire& chosen,
                                    std::vector<CLeftView::SServiceQuestion>& service) {
    // A cancelled dialog or one without a result returns false before either argument is touched.
    // On success the dialog's questionnaire is moved into chosen, so m_result must not be used
    // after that, and the service questions are appended to what the list already holds.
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
    // While the editor reloads, no question is current; the new question is set next and the list
    // is filled last, so that the filling finds the question already in place.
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
    // The container is looked up at each call because ResetImageContainer puts a new one in its
    // place when another questionnaire is shown, and OpenQuestionnaire leaves the pointer null in
    // between.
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
    // The group number comes from the list, so it is checked against the questionnaire's present
    // count before it is turned into a pointer; a number out of range is ignored.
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

// Builds the automatic save, the main frame and its panes, binds the commands, then shows one
// questionnaire: recovered work, the file named on the command line, or a new one. OnInit passes
// the result on, so false, given when an existing file named there does not open, keeps the
// program from starting.
bool CDesignApp::InitInstance() {
  InitApplicationState();
  // PNG stands for the whole set here: when its handler is registered the others are taken to be
  // there too, and the registration is not repeated.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  m_autoSave = std::make_unique<CAutoSave>();
  // Takes a lock named after the automatic copy once that copy is made. Another instance that
  // looks for work to recover finds the lock held and leaves the copy alone. Assigning a new lock
  // object lets the former one go.
  m_autoSave->m_created = [this](const std::string& path) {
    m_autoSaveLock = std::make_unique<platform::files::CInstanceLock>();
    m_autoSaveLock->Acquire(LockPath(path));
  };
  m_autoSave->Start(SteadySeconds());

  m_mainFrame = new CMainFrame(m_document.get());
  // A second hold on the frame, for ExitInstance. OnMainFrameDestroy sets m_mainFrame to null,
  // while this one is what ExitInstance goes through to unbind the handlers from a frame that
  // still stands.
  m_boundFrame = m_mainFrame;
  m_screenListHost = std::make_unique<CAppScreenListHost>(*this);
  // The host is made on the line before because the list takes a reference to it and calls it for
  // as long as the pane lives.
  m_mainFrame->SetTabPage(CMainFrame::kTabScreens, new CScreenListView(m_mainFrame, *m_screenListHost));
  // The screen-group dialog offers the installed extension controls as defaults.
  DefaultPageHooks().installedControls = [this] {
    // Built afresh on each call, so controls installed since are included. The last member is the
    // control's index in the application's list, the number by which the other control functions
    // find it.
    std::vector<SDefaultPageControl> controls;
    for (int i = 0; i < GetKvcControlCount(); ++i)
      controls.push_back({GetKvcControl(i).GetName(), GetKvcControl(i).m_kind, i});
    return controls;
  };
  // Its "..." buttons: the response-block page and the control's properties.
  DefaultPageHooks().editResponseBlock = EditDefaultResponseBlock;
  // These hooks live outside the application object but hold a pointer to it, so ExitInstance
  // empties them. An index that is out of range answers false and leaves the properties text as it
  // was.
  DefaultPageHooks().editControl = [this](int index, std::string& properties, wxWindow* parent) {
    if (index < 0 || index >= GetKvcControlCount()) return false;
    return EditDefaultControlProperties(GetKvcControl(index), GetCurrentQuestionnaire(), properties, parent);
  };
  m_mainFrame->Bind(wxEVT_DESTROY, &CDesignApp::OnMainFrameDestroy, this);
  SetTopWindow(m_mainFrame);
  // Needs m_recentFiles, whose capacity sets the range of the recent-file commands;
  // InitApplicationState has made it by now.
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
    // The plain pointer is taken before the page is moved into the result, because page is null
    // afterwards. It stays usable for as long as the media page keeps the sub-page it receives.
    CKvcPropertyPage* shown = page.get();
    return SKvcSubPage{std::move(page), [shown](const CKvcControl& control) { shown->SetControlForElements(control); }};
  });
  // The recent files follow the File menu's own items, in whichever menu
  // the frame shows.
  auto useFileMenu = [this](wxMenuBar* old, wxMenuBar& bar) {
    m_recentFiles->FollowMenuBar(old, bar);
    ShowRoutingDisplayIn(bar);
  };
  // The bar already on the frame was shown before the callback was set, so it is treated once by
  // hand, with null for the former bar. Later bars go through m_onMenuBarShown.
  if (wxMenuBar* bar = m_mainFrame->GetMenuBar()) useFileMenu(nullptr, *bar);
  m_mainFrame->m_onMenuBarShown = useFileMenu;
  // Every way out (Quit, the close box, the session's end) comes here.
  m_mainFrame->Bind(wxEVT_CLOSE_WINDOW, &CDesignApp::OnMainFrameClose, this);

  m_instanceLock = std::make_unique<platform::files::CInstanceLock>();
  // The lock tells whether this is the first running instance, and just that one looks for work to
  // recover; two programs could otherwise take up the same copy. An instance that does not get the
  // lock drops the object, so a null m_instanceLock means it is not the first.
  const bool first = m_instanceLock->Acquire(LockFolder() + "Duvodi-VIVIRIDODOD");
  if (!first) m_instanceLock.reset();

  std::vector<std::string> args;
  // Starts at 1 because argv[0] is the program's own name. For an application object the toolkit
  // did not start, the constructor has set argc to 0 and the loop adds nothing.
  for (int i = 1; i < argc; ++i) args.push_back(std::string(argv[i].utf8_str()));
  const CCommandLine line = CCommandLine::Parse(args);
  m_mainFrame->Maximize();
  m_mainFrame->Show();
  if (first) {
    std::string original;
    // The function passed in lets the search skip a copy whose lock is held, since that copy
    // belongs to a program still running. What comes back in original is handed on to MakeUntitled
    // and Adopt, so the questionnaire keeps its identity through a second crash.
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
      // Returns before the command line is looked at, so a file named there is not opened on a
      // start that recovers work.
      return true;
    }
  }
  // A file that is not there is named, in the program's language, and the
  // program starts on a new questionnaire that names no file.
  const bool missing = !line.m_file.empty() && !platform::files::FileExists(line.m_file);
  if (missing) {
    // The text holds a %s for the file name. It is replaced by hand instead of being used as a
    // printf format, so a text without the mark is simply shown as it stands.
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

// Looks through the frame's direct children for the tab control and asks it for its design page.
// Null when the frame is null, has no tabs, or has a design page that is not a screen editor, so
// callers must test the result.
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

// Renders one screen as a web page: a small questionnaire is built around it, prepared as for an
// interview and given to the page engine. An empty string means there is no page, either because
// the document's index is outside the edited questionnaire or because the engine answered with a
// status other than 200.
std::string CDesignApp::RenderScreenPage(CScreenDoc& document) {
  CQuestionnaire* edited = GetEditedQuestionnaire();
  const int index = document.GetScreenIndex();
  if (!edited || index < 0 || index >= edited->GetNbreEcran()) return {};
  // A questionnaire of just what the screen needs, the screen as its screen 0.
  auto copy = std::make_unique<CQuestionnaire>();
  BuildScreenPreviewQuestionnaire(*edited, edited->GetEcran(index), *copy);
  copy->PreparerSaisie();
  // The preview gets its options prepared on the copy, after the copy has been filled, so the
  // paths meant for a test do not find their way into the questionnaire being edited.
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
  // The script goes before the last </body>; rfind keeps an earlier occurrence, inside a script
  // text for example, from being taken for the end of the page. A page without the tag gets the
  // script at its very end.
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
  // The open editors read the grid through the function given to them when they were made, so a
  // repaint is enough to show the new values.
  RefreshScreenEditors();
}

namespace {

// The "Ressources" tab: the pane, its calls into the application, and the
// frame's resource commands, which the pane carries out.
void InstallResourcesPane(CDesignApp& app, CMainFrame& frame) {
  // The functions are gathered in this object and then moved into the pane, which from then on
  // reaches the application through them. They hold references to app and frame, so both must
  // outlive the pane's calls.
  SResourcesHost host;
  host.questionnaire = [&app] { return app.GetEditedQuestionnaire(); };
  host.addUndoAction = [&app](std::unique_ptr<CScreenAction> record) { app.GetDocument().AddUndoAction(std::move(record)); };
  host.tempFolder = [&app] { return app.GetDocument().GetTempFolder(); };
  host.kvcFolder = [&app] { return app.GetKvcFolder(); };
  host.controlCount = [&app] { return app.GetKvcControlCount(); };
  // Checks the index and answers null out of range, so the pane can ask with a number that has
  // become stale.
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
  // Walks up from the window under the pointer to its parents, because the mouse may be over a
  // child of the editor. The drop function below searches in the same way, so what is announced as
  // possible and what is accepted agree.
  host.takesDrop = [](wxWindow* under) {
    for (wxWindow* w = under; w; w = w->GetParent())
      if (dynamic_cast<CScreenView*>(w)) return true;
    return false;
  };
  host.drop = [](wxWindow* under, const wxPoint& screenPoint, bool libraryControl, int index) {
    // Only a screen editor takes a dropped resource.
    for (wxWindow* w = under; w; w = w->GetParent())
      if (auto* view = dynamic_cast<CScreenView*>(w)) {
        // Converts to the coordinates of the editor that was found, not of the child under the
        // pointer, which would shift the drop. The index then counts installed controls when
        // libraryControl is set, and the questionnaire's resources otherwise.
        const wxPoint client = view->ScreenToClient(screenPoint);
        libraryControl ? view->DropKvcControl(index, client) : view->DropResource(index, client);
        return true;
      }
    return false;
  };
  auto* pane = new CResourceView(&frame, std::move(host));
  frame.SetTabPage(CMainFrame::kTabResources, pane);
  pane->LoadControlLibrary();
  // The id is captured by value because the loop variable is gone by the time a command arrives.
  // The pane decides both whether a command is enabled and what it does, so a new command needs
  // its number here and its handling there.
  for (unsigned id : {32812u, 32815u, 32816u, 33056u, 33057u, 33101u, 33117u, 33125u}) {
    platform::ui::BindCommand(app, id, [pane, id] { pane->OnCommand(id); });
    platform::ui::BindUpdate(app, id, [pane, id](platform::ui::CCmdUI& cmd) { cmd.Enable(pane->IsCommandEnabled(id)); });
  }
}

}  // namespace

// Pairs menu commands with their handlers and, for many, with a rule that enables the menu item.
// The rule is about the item's look: handlers such as OnVersions and OnNumbering still test their
// own preconditions, because a state can change between the update and the click.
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
    // The initialiser in the capture gives the lambda a copy of its own; C++17 does not let a
    // lambda capture a structured binding by its plain name.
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
  // Slots count from 0, so the last command is that of slot GetMaxCount() - 1. IndexOfCommand
  // turns the id back into a slot, and OnOpenRecentFile checks that the slot is filled.
  BindCommandRange(*this, ID_FILE_MRU_FILE1, CRecentFiles::CommandOf(m_recentFiles->GetMaxCount() - 1),
                   [this](unsigned id) { OnOpenRecentFile(m_recentFiles->IndexOfCommand(id)); });
  BindDialogCommands();
}

void CDesignApp::OnMainFrameDestroy(wxWindowDestroyEvent& event) {
  // Destroy events of child windows travel up to the frame as well. Without the comparison,
  // closing some pane would clear m_mainFrame while the frame is still in use.
  if (event.GetEventObject() == m_mainFrame) m_mainFrame = nullptr;
  event.Skip();
}

// The question is asked just when the close can still be refused: CanVeto comes first, so a forced
// close goes straight on. Past that point timer, document windows, server and frame go in this
// order, and ExitInstance later releases what does not depend on windows.
void CDesignApp::OnMainFrameClose(wxCloseEvent& event) {
  if (event.CanVeto() && !SaveAllModified()) {
    event.Veto();
    return;
  }
  // Stopped first, so that no automatic save can start while the documents are being taken down.
  if (m_autoSaveTimer) m_autoSaveTimer->Stop();
  // The document windows live in the main frame: they close while it stands.
  CloseAllDocuments();
  // The server's engines send their messages to the frame: they go first.
  StopTestServer();
  if (m_mainFrame) m_mainFrame->Destroy();
}

// Saves at once, whatever the delay says. The test commands call it before they start, so the work
// is in the automatic copy should a test bring the program down. False without a document or
// before the automatic save exists.
bool CDesignApp::AutoSave() { return m_document && m_autoSave && m_autoSave->SaveNow(*m_document, SteadySeconds()); }

void CDesignApp::OnFileNew() {
  // Asked before anything is closed, so that Cancel leaves the windows, the server and the
  // questionnaire as they were.
  if (!SaveAllModified()) return;
  wxBusyCursor wait;
  CloseAllDocuments();
  StopTestServer();
  m_keptInterview.reset();
  // The question has been answered above; with the callback taken out, replacing the questionnaire
  // cannot raise it again. It is put back once the new one is in place, or later closings would
  // lose unsaved work without asking.
  auto ask = std::exchange(m_document->m_saveAllModified, nullptr);
  auto fresh = std::make_unique<CQuestionnaire>();
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  fresh->SetName(CQuestionnaire::MakeNewName(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  // The version has effects later on: OnLanguages refuses a questionnaire of version 400 or below,
  // and PromptRevision asks for no note at 406 or below.
  fresh->SetNewestFileVersion();
  const std::uint32_t language = SettingsLanguage();
  fresh->AddLanguage(std::make_unique<CLanguage>(language, true));
  fresh->SetCurrentLanguage(language);
  ApplyDefaultInternetSettings(fresh->GetInternetOptions());
  m_document->NewQuestionnaire(std::move(fresh));
  m_revisionAsked = false;
  m_document->m_saveAllModified = std::move(ask);
  ResetImageContainer(m_document->GetMainQuestionnaire());
  ShowQuestionnaireMode(-1, {});
  // Building and showing the questionnaire may have set some of these flags. Clearing them last
  // makes an untouched new questionnaire count as unmodified, so that closing it asks nothing.
  m_document->Flags() = CModifiedFlags();
  UpdateTitle();
}

void CDesignApp::CheckLibraries() {
  CIniFile ini;
  CheckLibraryDatabase(ini.GetLibraryPath());
  CheckLibraryDatabase(ini.GetGlobalLibraryPath());
}

void CDesignApp::StartAutoSaveTimer() {
  m_autoSaveTimer = std::make_unique<wxTimer>(this);
  // The timer sends its events to this object, and the binding names the timer's own id, so events
  // from another timer do not end up in the automatic save.
  Bind(wxEVT_TIMER, &CDesignApp::OnAutoSaveTimer, this, m_autoSaveTimer->GetId());
  m_autoSaveTimer->Start(kAutoSaveCheckMs);
}

bool CDesignApp::IsAutoSaveOwnerRunning(const std::string& path) const {
  return platform::files::CInstanceLock::IsHeldElsewhere(LockPath(path));
}

void CDesignApp::OnAutoSaveTimer(wxTimerEvent&) {
  // Comes every 30 seconds and passes the user's delay and the present time on; SaveIfDue decides
  // whether a copy is written this time.
  if (m_document && m_autoSave) m_autoSave->SaveIfDue(*m_document, m_autoSaveDelay, SteadySeconds());
}

// Ends the process without questions and without returning to the event loop. Because the normal
// exit is skipped, it does by hand the parts of ExitInstance that matter to the next start: the
// automatic copy, the locks, the held file, the recent files and the temporary files.
void CDesignApp::EndOnSignal() {
  if (m_autoSaveTimer) m_autoSaveTimer->Stop();
  // Work not yet in its file stays recoverable, as after a crash: the copy
  // is brought up to date and its profile entry kept. Without such work the
  // end is a normal one and leaves nothing to recover.
  const bool unsaved = m_document && m_document->IsOpen() && m_document->Flags().AnyPart();
  if (unsaved && m_autoSave) {
    // A copy that is up to date is not written again. An empty path means that none has been made
    // yet, so one is needed even when nothing has changed since the last automatic save.
    if (m_document->Flags().m_changedSinceAutoSave || m_autoSave->Path().empty()) AutoSave();
    m_autoSave->Keep();
  }
  // Keep has to come before this line: destroying the automatic save otherwise leaves nothing to
  // recover, as it does at a normal end. With no unsaved work Keep is skipped and that is the
  // effect wanted.
  m_autoSave.reset();
  // Released, so the next start sees the copy's owner gone.
  m_autoSaveLock.reset();
  StopTestServer();
  if (m_document) m_document->ReleaseFile();
  m_instanceLock.reset();
  // The _exit below runs no destructors and no exit handlers, so whatever must reach the disk or
  // leave it has to be done in this function.
  if (m_recentFiles) m_recentFiles->Save();
  for (const std::string& path : m_tempFiles) platform::files::RemoveFile(path);
  // Whatever box is up is left unanswered: nothing after it should run.
  std::fflush(nullptr);
  ::_exit(0);
}

int CDesignApp::OnExit() {
  ExitInstance();
  return wxApp::OnExit();
}

// Takes the program down after the windows have gone. Functions held by other classes are cleared
// first, because they point at this object; then dialogs, timer and test services go, then the
// document with its callbacks, and last the lists and the document manager. Several steps test for
// null, since the start may have stopped halfway.
void CDesignApp::ExitInstance() {
  DefaultPageHooks().editResponseBlock = nullptr;
  DefaultPageHooks().editControl = nullptr;
  SetInstalledControls({});
  DefaultPageHooks().installedControls = nullptr;
  SetKvcSubPageFactory({});
  if (m_libraryBrowser) m_libraryBrowser->DestroyWindow();
  CloseDialogs();
  if (m_autoSaveTimer) m_autoSaveTimer->Stop();
  m_testRun.reset();
  // A frame that outlives this object (tests) must not call it back.
  if (wxWindow* frame = m_boundFrame.get()) {
    frame->Unbind(wxEVT_DESTROY, &CDesignApp::OnMainFrameDestroy, this);
    frame->Unbind(wxEVT_CLOSE_WINDOW, &CDesignApp::OnMainFrameClose, this);
  }
  m_boundFrame = nullptr;
  m_mainFrame = nullptr;  // gone with the windows by now
  if (m_document) {
    // The callbacks are cut before the documents are closed below. They would otherwise try to
    // update a title or bring up a mode's windows while there is no main frame any more.
    m_document->m_questionnaireChanged = nullptr;
    m_document->m_switchMode = nullptr;
    m_document->SetUndoWindows(nullptr);
    m_document->DeleteTempFolder();
  }
  // Needs the templates, so it must run before m_docManager is reset, and before m_document goes,
  // because the document windows ask for it through the functions given to their templates.
  CloseAllDocuments();
  m_document.reset();  // both questionnaires, the undo records
  m_imageContainer.reset();
  m_instanceLock.reset();
  m_keptInterview.reset();
  m_autoSave.reset();  // a normal end leaves nothing to recover
  // Released after the automatic save has cleaned up. In the other order another start could, for
  // a moment, see a recoverable copy without an owner and take it.
  m_autoSaveLock.reset();
  if (m_recentFiles) m_recentFiles->Save();
  // A file still in use elsewhere stays; nothing to tell the user.
  for (const std::string& path : m_tempFiles) platform::files::RemoveFile(path);
  m_tempFiles.clear();
  m_kvcControls.clear();
  m_kvxPages.clear();
  m_docManager.reset();
  // The templates belong to the document manager, which deletes them with itself; these plain
  // pointers would dangle if they were not cleared here.
  m_screenTemplate = m_mediaTemplate = m_designTemplate = nullptr;
}

// ---- State ----

CQuestionnaire* CDesignApp::GetCurrentQuestionnaire() { return m_document ? m_document->GetCurrentQuestionnaire() : nullptr; }
CQuestionnaire* CDesignApp::GetMainQuestionnaire() { return m_document ? m_document->GetMainQuestionnaire() : nullptr; }
CQuestionnaire* CDesignApp::GetWorkingCopy() { return m_document ? m_document->GetWorkingCopy() : nullptr; }
// No document counts as question mode, so code that tests for modes 1 and 2 stays out of the way
// during start and exit.
int CDesignApp::GetMode() const { return m_document ? m_document->GetMode() : 0; }
CTestRunServices& CDesignApp::GetTestRunServices() {
  // Made on first use, so a session without a test or a preview does not build it. The reference
  // stays good until ExitInstance resets the pointer.
  if (!m_testRun) m_testRun = std::make_unique<CTestRunServices>(*this);
  return *m_testRun;
}

testrun::CLocalSurveyServer* CDesignApp::StartTestServer() { return GetTestRunServices().StartTestServer(); }

void CDesignApp::StopTestServer() {
  // Tests the pointer instead of calling GetTestRunServices, which would build the services just
  // to stop a server that was never started.
  if (m_testRun) m_testRun->StopTestServer();
}

void CDesignApp::OnTestServerRequest(long requestId, long interviewNumber) {
  GetTestRunServices().OnTestServerRequest(static_cast<int>(requestId), static_cast<int>(interviewNumber));
}

// Checks the edited questionnaire with the routing list. Without a list it answers true with an
// empty error, which means unchecked, not correct; OnTestInBrowser and OnFastTest therefore add
// CheckRoutingsForTest for that case. The faulty row is brought into view in routing mode alone,
// where the list is what the user is looking at.
bool CDesignApp::VerifyTestRoutings(std::string& error) {
  error.clear();
  CQuestionnaire* edited = GetEditedQuestionnaire();
  auto* list = RoutingList(*this);
  if (!edited || !list) return true;
  int index = -1;
  if (list->VerifyRoutings(*edited, error, index)) return true;
  if (GetMode() == 1) list->RevealRouting(index);
  return false;
}

void CDesignApp::OnTestInBrowser() {
  if (!GetEditedQuestionnaire() || !m_mainFrame) return;
  // A test run walks the routings: broken ones stop it with the check's message, before any
  // mode change. The routing list's check keeps the backward jumps already accepted; without
  // the list, the plain check.
  std::string error;
  int routing = -1;
  if (!VerifyTestRoutings(error) ||
      (!RoutingList(*this) && !testrun::CheckRoutingsForTest(*GetEditedQuestionnaire(), error, routing))) {
    if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The test starts from what is saved and from the screen mode's working copy.
  AutoSave();
  SetScreenMode(true);
  // Asked for again because the change of mode can have replaced the edited questionnaire; the
  // pointer from before the change must not be used. The frame is tested again too, since message
  // boxes may have run the event loop.
  CQuestionnaire* edited = GetEditedQuestionnaire();
  if (!edited || !m_mainFrame) return;
  if (edited->GetNbreEcran() == 0) {
    // The test run shows screens: a questionnaire without any gets them first.
    if (AfxMessageBox(63500, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    // AddScreenGroup answers -1 without a questionnaire, and its result is not read here; the
    // second count is what makes sure that there is a group 0 to generate.
    if (edited->GetScreenGroupCount() == 0) AddScreenGroup();
    if (edited->GetScreenGroupCount() == 0 || !GenerateScreens(edited->GetAdrScreenGroup(0))) return;
  }
  // Its interviews are walked in the version chosen now, as NuvraEntry's New asks it.
  GetTestRunServices().ChooseTestVersion(m_mainFrame);
  testrun::CHtmlRunDlg dialog(m_mainFrame, GetTestRunServices());
  dialog.ShowModal();
  // The dialog answers -1 when it names no question; otherwise the tree moves to the question
  // chosen in the run.
  if (dialog.GetQuestionToSelect() != -1) m_mainFrame->SelectQuestion(dialog.GetQuestionToSelect());
}

namespace {
// The run windows of a screen test, with the kept interview and the frame's debugger.
void ConfigureScreenRun(CDesignApp& app, CScreenRun& run, wxWindow* parent) {
  run.m_keptInterview = [&app] { return app.GetKeptInterview(); };
  // Run-time errors and routings to debug reach the frame, as in the web test run.
  run.m_engineReady = [parent](CMasqueSaisie& engine) {
    // The cast gives null when the parent is null or is not a debug window, and the engine is then
    // set up with no debugger to report to.
    engine.SetDebugWindow(dynamic_cast<IMasqueDebugWindow*>(parent));
  };
  run.m_runScreen = [parent](CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info) {
    CDesignScreenRunWnd window(screen, engine, info);
    return window.RunModal(parent);
  };
}
}  // namespace

void CDesignApp::OnTestQuestionnaire() {
  if (!GetMainQuestionnaire()) return;
  AutoSave();
  // The run shows the screens being edited: screen mode first, whatever it answers.
  SetScreenMode(true);
  // Read after the change of mode, which may have been refused: the run then takes whatever
  // questionnaire is being edited in the mode that is left.
  CQuestionnaire* edited = GetEditedQuestionnaire();
  if (!edited) return;
  auto generateAll = [this] { GenerateAllScreens(); };
  // Pictures are fetched by resource index, so the container must look in the very questionnaire
  // the run shows; an index taken from another one could name a different picture.
  if (m_imageContainer) m_imageContainer->SetQuestionnaire(edited);
  wxWindow* parent = m_mainFrame;
  CScreenRun::TestQuestionnaire(edited, &m_screenTestCounter, generateAll,
                                [this, parent](CScreenRun& run) { ConfigureScreenRun(*this, run, parent); });
}

void CDesignApp::TestScreenGroup(int group, int question, int interview) {
  CQuestionnaire* edited = GetEditedQuestionnaire();
  if (!edited) return;
  if (m_imageContainer) m_imageContainer->SetQuestionnaire(edited);
  // The run starts in the given group and at the given question. interview is this method's own
  // copy, so a number the run writes back does not reach the caller.
  CScreenRun run(edited, group, question);
  ConfigureScreenRun(*this, run, m_mainFrame);
  run.Run(&interview);
}

void CDesignApp::OnFastTest() {
  if (!GetMainQuestionnaire() || !m_document) return;
  // The test walks the routings: broken ones stop it with the check's message.
  std::string error;
  int routing = -1;
  if (!VerifyTestRoutings(error) || (!RoutingList(*this) && GetEditedQuestionnaire() &&
                                     !testrun::CheckRoutingsForTest(*GetEditedQuestionnaire(), error, routing))) {
    if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  AutoSave();
  // In question mode the working copy is out of date and is rebuilt from the tree. In the other
  // modes it is the object being edited, and rebuilding it would throw that work away.
  if (GetMode() == 0) m_document->RefreshWorkingCopy();
  CQuestionnaire* copy = GetWorkingCopy();
  if (!copy) return;
  copy->PreparerSaisie();
  copy->SortRoutings();
  // Runs after the sort, so each routing is prepared in the order the form will walk.
  for (int i = 0; i < copy->GetNbreFiltre(); ++i) copy->GetAdrFiltre(i)->Preparer(*copy);
  // The sort has changed the routings' indexes, and the visible rows are found by index, so the
  // list is filled again.
  if (GetMode() == 1) FillRoutingList();
  CFastEntryDlg form(copy, nullptr);
  form.SetInterviewNumbers([this] { return GetNextTestInterviewNumber(); });
  form.SetDebugWindow(dynamic_cast<IMasqueDebugWindow*>(m_mainFrame));
  form.SetStorePath(m_document->GetFileName());
  form.DoModal();
}

// Shows the addresses at which the questionnaire can be tested. The routings must hold first; then
// the version is chosen before the server starts. StartTestServer's null answer ends the command
// here without a further message.
void CDesignApp::OnShowZelphiUrls() {
  std::string error;
  if (!VerifyTestRoutings(error)) {
    if (!error.empty()) AfxMessageBox(error);
    return;
  }
  GetTestRunServices().ChooseTestVersion(m_mainFrame);
  testrun::CLocalSurveyServer* server = StartTestServer();
  if (!server) return;
  // The web side listens on the loopback address only until the designer
  // asks for the network here; then it is started again on every address.
  if (!server->IsOpenToNetwork()) {
    if (AfxMessageBox(64981, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      // Declining the network is not a failure: the server stays on the loopback address, and that
      // address is what the user is shown.
      AfxMessageBox(server->GetStartUrl(), MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (!server->OpenToNetwork([] {
          // Called while the server starts again, so that the windows go on being painted. With
          // true, Yield returns quietly when another yield is already running instead of
          // complaining about it.
          if (wxTheApp) wxTheApp->Yield(true);
        })) {
      // A server that could not be opened to the network is stopped before the message, so that
      // the next request starts from a new one.
      StopTestServer();
      AfxMessageBox(64239, MB_OK);
      return;
    }
  }
  // Other devices reach the web port by the machine's own addresses; a
  // machine with none gets the loopback address rather than an empty box.
  std::vector<std::string> hosts = testrun::ListLocalAddresses();
  AfxMessageBox(hosts.empty() ? server->GetStartUrl()
                              : testrun::StartUrlsForHosts(hosts, server->GetWebPort(),
                                                           server->GetSurveyName()),
                MB_OK | MB_ICONINFORMATION);
}

int CDesignApp::GetNextTestInterviewNumber() { return m_document->GetNextTestInterviewNumber(); }
int CDesignApp::PeekNextTestInterviewNumber() const { return m_document->PeekNextTestInterviewNumber(); }

// Takes the control over and returns its index. Controls are appended, so the indexes handed out
// before stay valid; other code keeps such numbers rather than pointers.
int CDesignApp::AddKvcControl(std::unique_ptr<CKvcControl> control) {
  m_kvcControls.push_back(std::move(control));
  return GetKvcControlCount() - 1;
}

int CDesignApp::AddKvxPage(std::unique_ptr<CKvxPage> page) {
  m_kvxPages.push_back(std::move(page));
  return GetKvxPageCount() - 1;
}

// Finds the first control with this name, letter case aside. index is written on success alone, so
// a caller that reads it after false sees its own starting value; CAppKvcCatalogue::Find relies on
// that.
bool CDesignApp::FindKvcControlByName(const std::string& name, int& index) const {
  for (int i = 0; i < GetKvcControlCount(); ++i)
    if (SameText(m_kvcControls[static_cast<std::size_t>(i)]->GetName(), name)) return index = i, true;
  return false;
}

// Matches by file name and not by display name, the same key by which AddKvcControlResourceTo
// recognises a control the questionnaire already carries.
bool CDesignApp::FindKvcControlOfResource(const CMediaResource& resource, int& index) const {
  const std::string fileName = resource.GetFileName();
  for (int i = 0; i < GetKvcControlCount(); ++i)
    if (SameText(m_kvcControls[static_cast<std::size_t>(i)]->GetFileName(), fileName)) return index = i, true;
  return false;
}

bool CDesignApp::FindKvxPageByName(const std::string& name, int& index) const {
  for (int i = 0; i < GetKvxPageCount(); ++i)
    if (SameText(m_kvxPages[static_cast<std::size_t>(i)]->GetName(), name)) return index = i, true;
  return false;
}

namespace {
// Whether a screen still there names the package in its own web settings.
bool ScreenUsesPackage(const CQuestionnaire& q, const std::string& name) {
  for (int i = 0; i < q.GetNbreEcran(); ++i) {
    const CEcran& screen = q.GetEcran(i);
    if (!screen.IsDeleted() && SameText(screen.GetWebOptions().MainKvp, name)) return true;
  }
  return false;
}
}  // namespace

// Finds the live package resource of this name in the current questionnaire. A resource without
// its unpacked object has no package name to compare and is passed over. As in the other finders,
// index is left alone when the answer is false.
bool CDesignApp::FindPageResource(const std::string& name, int& index) {
  const CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q) return false;
  for (int i = 0; i < q->GetResourceCount(); ++i) {
    const CMediaResource& resource = q->GetResource(i);
    if (resource.GetType() != CMediaResource::kKvp || resource.IsDeleted() || !resource.GetKvxObject()) continue;
    if (SameText(resource.GetKvxObject()->GetName(), name)) return index = i, true;
  }
  return false;
}

// Tries three places in turn: the library path from the settings, controls/ under the script path,
// and scripts/controls/ under the program's folder. The result ends in a slash because file names
// are appended to it: a script path of /srv/s gives /srv/s/controls/.
std::string CDesignApp::GetKvcFolder() const {
  CIniFile ini;
  auto withSeparator = [](std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
  };
  std::string library = ini.GetKvxLibraryPath();
  if (!library.empty()) return withSeparator(library);
  std::string scripts = ini.GetScriptPath();
  if (!scripts.empty()) return withSeparator(scripts) + "controls/";
  return withSeparator(platform::files::ProgramFolder()) + "scripts/controls/";
}

int CDesignApp::AddKvcControlResource(int control) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  return q ? AddKvcControlResourceTo(control, *q) : -1;
}

namespace {
// A new resource for an installed extension file, prepared and read into memory.
std::unique_ptr<CMediaResource> ExtensionResource(const CKvxObject& object, std::int16_t type,
                                                  const std::string& folder, const std::string& tempFolder) {
  auto resource = std::make_unique<CMediaResource>();
  resource->SetName(object.GetName());
  resource->SetPath(folder + object.GetFileName());
  resource->m_type = type;
  // The file is read where it is installed; preparing unpacks it into the temporary folder.
  resource->ReadToMemory(folder);
  resource->PrepareKvxObject(tempFolder);
  return resource;
}
}  // namespace

// A live control resource with the same file name is used again, so adding a control twice gives
// the same index both times. control must be a valid index; it is not checked here, and the
// functions set up in InitInstance test it before they call.
int CDesignApp::AddKvcControlResourceTo(int control, CQuestionnaire& questionnaire) {
  const CKvcControl& kvc = GetKvcControl(control);
  for (int i = 0; i < questionnaire.GetResourceCount(); ++i) {
    const CMediaResource& r = questionnaire.GetResource(i);
    if (r.GetType() == CMediaResource::kKvc && !r.IsDeleted() && SameText(r.GetFileName(), kvc.GetFileName())) return i;
  }
  int index = questionnaire.AddResource(
      ExtensionResource(kvc, CMediaResource::kKvc, GetKvcFolder(), m_document->GetTempFolder()));
  // The resources pane shows the current questionnaire, so adding to another one, such as a copy
  // held by a dialog, must not touch its items.
  if (&questionnaire == GetCurrentQuestionnaire()) RefreshResourceItem(index);
  return index;
}

// Adds the package without looking for one already there, which is the caller's task, and puts the
// undo record in records instead of filing it. OnInternetSettings joins that record with its own,
// so that one undo takes both changes back.
int CDesignApp::AddKvcPageResource(int page, std::vector<std::unique_ptr<CScreenAction>>& records) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q) return -1;
  int index = q->AddResource(
      ExtensionResource(GetKvxPage(page), CMediaResource::kKvp, GetKvcFolder(), m_document->GetTempFolder()));
  // Undoing the caller's group brings back the state before: no resource there.
  auto before = std::make_unique<CMediaResource>();
  before->SetDeleted(true);
  records.push_back(std::make_unique<CScreenAction>(CScreenAction::kMedia, std::move(before), index));
  RefreshResourceItem(index);
  return index;
}

int CDesignApp::AddScreenGroup() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q) return -1;
  auto group = std::make_unique<CScreenGroup>();
  // The group gets its id from the questionnaire before it is added to it.
  group->CreateID(q);
  ApplyDefaultTemplate(*group);
  // A default template may have named the group already; the standard name fills in when it has
  // not.
  if (group->GetName().empty()) group->SetName(platform::strings::LoadString(kScreensName));
  int index = q->AddScreenGroup(std::move(group));
  m_document->SetScreensModified();
  return index;
}

namespace {

// A default named in the settings: "<library>=<record>", the first of the
// items separated by ";". Library 1 is the local one, 2 the global one.
// False for anything else (no default).
bool DefaultRecord(const std::string& setting, std::string& library, std::int32_t& record) {
  // Without a ";" find gives npos and substr takes the whole text. Example: "2=15;1=4" leaves
  // "2=15", which means record 15 of the global library.
  const std::string first = setting.substr(0, setting.find(';'));
  const std::size_t equals = first.find('=');
  // Exactly one "=" is accepted: both "12" and "1=2=3" end here as no default.
  if (equals == std::string::npos || first.find('=', equals + 1) != std::string::npos) return false;
  const auto number = [](std::string text, long& value) {
    // Trims the spaces at both ends. A text of nothing but spaces is emptied by the first erase,
    // since npos takes everything; the second then has position npos + 1, which is 0, and erases
    // nothing more.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars stops at the first character that is no digit, so the end must be reached as
    // well: "15x" reads 15 but is refused. A number too large for long is reported as an error.
    auto [at, error] = std::from_chars(begin, end, value);
    return error == std::errc() && at == end;
  };
  long selector = 0, id = 0;
  if (!number(first.substr(0, equals), selector) || !number(first.substr(equals + 1), id)) return false;
  if (id < INT32_MIN || id > INT32_MAX) return false;  // long is wider on Linux
  const CIniFile ini;
  if (selector == 1) library = ini.GetLibraryPath();
  else if (selector == 2) library = ini.GetGlobalLibraryPath();
  else return false;
  record = static_cast<std::int32_t>(id);
  // A library whose path is not set counts as no default, although the setting itself was well
  // formed.
  return !library.empty();
}

}  // namespace

// Fills the group from the library record named in the settings, its name included. Whatever fails
// on the way, be it the setting, the opening or the record, leads to the same fallback: web and
// Windows screens both turned on and the name left to the caller.
void CDesignApp::ApplyDefaultTemplate(CScreenGroup& group) {
  std::string path;
  std::int32_t id = 0;
  if (DefaultRecord(CIniFile().GetDefaultTemplates(), path, id)) {
    CDBLibrary library(path);
    CGenerationSettings settings;
    if (library.Open(true) && library.GetGenerationSettingsTemplate(id, settings)) {
      group.CopyGenerationSettings(settings);
      group.SetName(settings.GetTemplateName());
      return;
    }
  }
  group.GetGenerationSettings().SetInternetScreens(true);
  group.GetGenerationSettings().SetWindowsScreens(true);
}

void CDesignApp::ApplyDefaultInternetSettings(CInternetOptions& options) {
  std::string path;
  std::int32_t id = 0;
  if (!DefaultRecord(CIniFile().GetDefaultInternet(), path, id)) return;
  CDBLibrary library(path);
  // Read into a local object first, so that a record that cannot be read leaves options as they
  // were.
  CInternetOptions loaded;
  if (!library.Open(true) || !library.GetInternetTemplate(id, loaded)) return;
  options = loaded;
  // Stored with the questionnaire, never over the library's record.
  options.TemplateId = 0;
}

namespace {
// Caption heights as the screens show them: the HTML drawer on the screen's metrics.
class CScreenTextHeights : public CTextHeightSource {
 public:
  int FindHeight(std::string_view text, const CPolice& font, const CRectPixels& rect) const override {
    return CHTMLDrawer::FindHeight(m_measurer, text, font, rect);
  }
  int FindWordWidth(std::string_view text, const CPolice& font) const override {
    // The text is laid out in a box one pixel wide, so that lines break wherever they can; the
    // width that results is that of the widest word. The height of 1 << 16, or 65536 pixels,
    // leaves room for many short lines.
    return CHTMLDrawer::Layout(m_measurer, text, font, 0, CRectPixels{0, 0, 1, 1 << 16}).m_width;
  }
  int InkAbove(const CPolice& font) const override { return CHTMLDrawer::InkAbove(m_measurer, font); }

 private:
  CRunTextMeasurer m_measurer;
};

// The application's installed extension controls, for the generator.
class CAppKvcCatalogue : public CKvcCatalogue {
 public:
  explicit CAppKvcCatalogue(CDesignApp& app) : m_app(app) {}
  const CKvcControl* Find(const std::string& name, int& index) const override {
    // Set before the search because FindKvcControlByName leaves the index alone when it finds
    // nothing; the generator then gets null and -1 together. An empty name does not reach the
    // search at all.
    index = -1;
    if (name.empty() || !m_app.FindKvcControlByName(name, index)) return nullptr;
    return &m_app.GetKvcControl(index);
  }
  int ResourceOf(int index, CQuestionnaire& questionnaire) override {
    return m_app.AddKvcControlResourceTo(index, questionnaire);
  }

 private:
  CDesignApp& m_app;
};
}  // namespace

// False means that the screens were left alone: no questionnaire, no group, or the user declined
// to replace what is there. A group without screens is generated without a question.
bool CDesignApp::GenerateScreens(CScreenGroup* group) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || !group) return false;
  if (group->GetScreensCount() > 0) {
    if (AfxMessageBox(kReplaceScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    // Undo records and screen windows both refer to the screens about to be deleted, so they go
    // first. Turned round, an undo or a repaint could reach a screen that no longer exists.
    m_document->UndoList().ClearUndoList();
    CloseScreenDocuments();
    group->DeleteScreens(q, true);
  }
  // The heights and the catalogue are declared before the generation because it refers to both;
  // being destroyed in reverse order, they outlive it.
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  generation.GenerateGroup(*group);
  m_document->SetScreensModified();
  RebuildScreenList();
  return true;
}

void CDesignApp::VerifyScreens() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  const std::int16_t option = CIniFile().GetVerifyScreen();
  // Option 0 turns the check off, 2 asks before acting, and other values act without asking.
  if (!q || option == 0) return;
  const bool ask = option == 2;
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  if (q->GetNbreEcran() == 0) {
    if (ask && AfxMessageBox(kGenerateNow, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    AddScreenGroup();
    std::vector<CScreenGroup*> groups;
    // The groups are collected after AddScreenGroup, so that the new one is among those generated.
    generation.GetLiveGroups(groups);
    for (CScreenGroup* group : groups) generation.GenerateGroup(*group);
    RebuildScreenList();
    m_document->SetScreensModified();
  } else if (!m_document->Flags().m_screensVerified) {
    bool cancelled = false;
    if (generation.VerifyAll(ask, false, cancelled, MakeVerifyDialogReview(q))) {
      // Repairs replace what undo records point at.
      m_document->UndoList().ClearUndoList();
      m_document->SetScreensModified();
      RebuildScreenList();
    }
  }
  // Set whether or not a repair was made, so the check is not repeated at each call; it runs again
  // once the flag has been cleared.
  m_document->Flags().m_screensVerified = true;
}

namespace {
constexpr unsigned kIdVerifyAll = 32965;
constexpr unsigned kIdGenerateFromExisting = 32966;
constexpr unsigned kIdGenerateActiveGroup = 32973;
constexpr unsigned kIdVerifyActiveGroup = 32974;
constexpr unsigned kIdGenerateAll = 32975;

// A group's list can still name screens that are deleted or lie outside the questionnaire, so its
// length alone does not tell whether it shows anything.
bool HasLiveScreens(const CScreenGroup& group, const CQuestionnaire& q) {
  for (int i = 0; i < group.GetScreensCount(); ++i) {
    const int screen = group.GetScreenIndex(i);
    if (screen >= 0 && screen < q.GetNbreEcran() && !q.GetEcran(screen).IsDeleted()) return true;
  }
  return false;
}
}  // namespace

// OnScreenCommand asks this before it acts, so its branches can count on screen mode, on a
// questionnaire and, for the commands on one group, on an active group. Numbers not listed here
// answer false, so a new screen command has to be added in both places.
bool CDesignApp::CanScreenCommand(unsigned id) {
  CQuestionnaire* q = GetWorkingCopy();
  if (!q || GetMode() != 2) return false;
  const int active = GetCurrentScreenGroup();
  switch (id) {
    case kIdGenerateAll: return q->GetNbreQuestion() > 0;
    case kIdGenerateActiveGroup: return active >= 0;
    case kIdGenerateFromExisting: return active >= 0 && q->GetScreensCount() > 0;
    case kIdVerifyActiveGroup:
      return q->GetScreensCount() > 0 && active >= 0 && HasLiveScreens(q->GetScreenGroup(active), *q);
    case kIdVerifyAll: return q->GetScreensCount() > 0 && CountLiveScreenGroups(*q) > 0;
    default: return false;
  }
}

void CDesignApp::CloseScreenDocuments() {
  if (!m_screenTemplate || !m_docManager) return;
  // The second argument forces the close, so a screen window goes even if its document would
  // refuse. The screens it shows are about to be replaced.
  for (wxDocument* document : m_screenTemplate->GetOpenDocuments()) m_docManager->CloseDocument(document, true);
}

// Replaces the screens by marking, not by removing. Live screens are saved and marked deleted, and
// new ones are appended behind them. With 5 live screens and 3 made, undo brings 0 to 4 back and
// turns 5 to 7 into deleted placeholders. Cancelling the gauge still returns true, because what
// was made so far is kept; false means nothing was changed.
bool CDesignApp::GenerateAllScreens() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || !m_document) return false;
  // The run, finished or cancelled, is one undo step: the screens there
  // were as they stood, the screens made as deleted placeholders.
  ObArray<CObjet> states;
  CDWordArray positions;
  int madeGroup = -1;
  // Without a live group there is nothing to replace, so no question is asked. The new group's
  // index is kept so that undo can take the group away again.
  if (CountLiveScreenGroups(*q) == 0) {
    madeGroup = AddScreenGroup();
  } else {
    if (AfxMessageBox(kReplaceAllScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    // Older records point at the screens replaced here.
    m_document->UndoList().ClearUndoList();
    CloseScreenDocuments();
    for (int i = 0; i < q->GetNbreEcran(); ++i) {
      CEcran& screen = *q->GetAdrEcran(i);
      if (screen.IsDeleted()) continue;
      auto saved = std::make_unique<CEcran>(q);
      // Copied before SetDeleted is called on the original, so that the saved state is the live
      // one; the other order would make undo restore a deleted screen.
      saved->CopyProperties(screen);
      states.push_back(std::move(saved));
      positions.push_back(static_cast<std::uint32_t>(i));
      screen.SetDeleted();
    }
  }
  // New screens are appended, so this count is the border between old and new: an index below it
  // existed before the run, one from it on was made by it.
  const int firstMade = q->GetNbreEcran();
  std::vector<std::vector<std::int32_t>> lists;
  // Copies of the groups' lists from before the run. Generation changes the lists themselves, and
  // the merge below needs the old order.
  for (int g = 0; g < q->GetScreenGroupCount(); ++g) lists.push_back(q->GetScreenGroup(g).m_screens);
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  // Thousands of questions take seconds: their gauge shows from the first
  // question, and moves a few times a second; each move lets the windows be
  // painted. Fewer are done in a blink, with no gauge. Its Cancel stops the
  // run: the screens made so far stay.
  constexpr int kGaugeFrom = 1000;
  std::unique_ptr<wxProgressDialog> gauge;
  auto shown = std::chrono::steady_clock::now();
  generation.SetProgress([&](int done, int total) {
    if (done >= total || total < kGaugeFrom) return true;
    const auto now = std::chrono::steady_clock::now();
    if (!gauge) {
      gauge = std::make_unique<wxProgressDialog>(
          wxString::FromUTF8(platform::strings::LoadString(kGeneratingScreens)), wxString(),
          total, m_mainFrame, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME | wxPD_CAN_ABORT);
      shown = now;
      return true;
    }
    // At most one update in 200 milliseconds, since each one repaints. Cancel is learnt from
    // Update, so it takes effect at the next update rather than at the click.
    if (now - shown < std::chrono::milliseconds(200)) return true;
    shown = now;
    return gauge->Update(done, wxString::Format("%d / %d", done, total));
  });
  {
    wxBusyCursor busy;
    generation.GenerateAll();
  }
  // The gauge blocks the other windows while it exists, so it is destroyed before the lists and
  // the screen pane are rebuilt.
  gauge.reset();
  // A group keeps the screens it had, now deleted, before those made: an
  // undo brings them back in their order, and a save drops the deleted ones.
  for (int g = 0; g < q->GetScreenGroupCount() && g < static_cast<int>(lists.size()); ++g) {
    std::vector<std::int32_t>& screens = q->GetAdrScreenGroup(g)->m_screens;
    std::vector<std::int32_t> kept = lists[static_cast<std::size_t>(g)];
    // Appends just the new screens to the old list. With an old list of 0, 1, a firstMade of 5 and
    // 5, 6 from the run, the group ends with 0, 1, 5, 6. Smaller numbers in the run's list are
    // left out because the old list has them already.
    for (std::int32_t s : screens)
      if (s >= firstMade) kept.push_back(s);
    screens = std::move(kept);
  }
  for (int i = firstMade; i < q->GetNbreEcran(); ++i) {
    auto placeholder = std::make_unique<CEcran>(q);
    // The record holds the new screen as a deleted one, since that is the state an undo has to
    // bring about. The screen itself stays live in the questionnaire.
    placeholder->CopyProperties(q->GetEcran(i));
    placeholder->SetDeleted(true);
    states.push_back(std::move(placeholder));
    positions.push_back(static_cast<std::uint32_t>(i));
  }
  ObArray<CObjet> records;
  if (!states.empty())
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(states), std::move(positions), 0));
  if (madeGroup >= 0) {
    // The state before the run is a group that is not there, written as a deleted one; putting it
    // back takes the added group away.
    auto before = std::make_unique<CScreenGroup>();
    before->SetDeleted(true);
    before->GetGenerationSettings().m_first = true;
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreenGroup, std::move(before), madeGroup));
  }
  if (!records.empty())
    m_document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  RebuildScreenList();
  m_document->SetScreensModified();
  m_document->Flags().m_changedSinceAutoSave = true;
  return true;
}

void CDesignApp::OnScreenCommand(unsigned id) {
  if (!CanScreenCommand(id)) return;
  CQuestionnaire* q = GetCurrentQuestionnaire();
  CScreenGroup* group = GetCurrentScreenGroup() >= 0 ? q->GetAdrScreenGroup(GetCurrentScreenGroup()) : nullptr;
  if (id == kIdGenerateAll) {
    GenerateAllScreens();
  } else if (id == kIdGenerateFromExisting && group) {
    GenerateScreensOfGroup(group);
  } else if (id == kIdGenerateActiveGroup && group) {
    // An empty group goes straight to generation. For one with screens the same order holds as in
    // GenerateScreens: question, undo list, windows, and then the deletion.
    if (group->GetScreensCount() > 0) {
      if (AfxMessageBox(kReplaceScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      m_document->UndoList().ClearUndoList();
      CloseScreenDocuments();
      group->DeleteScreens(q, true);
    }
    CScreenTextHeights heights;
    CAppKvcCatalogue catalogue(*this);
    CScreenGeneration generation(q, heights);
    generation.SetKvcCatalogue(&catalogue);
    generation.GenerateGroup(*group);
    RebuildScreenList();
    m_document->SetScreensModified();
    m_document->Flags().m_changedSinceAutoSave = true;
  } else if (id == kIdVerifyActiveGroup || id == kIdVerifyAll) {
    CScreenTextHeights heights;
    CAppKvcCatalogue catalogue(*this);
    CScreenGeneration generation(q, heights);
    generation.SetKvcCatalogue(&catalogue);
    bool cancelled = false;
    // Repairs replace what undo records point at.
    const bool applied = id == kIdVerifyActiveGroup && group
                             ? generation.VerifyGroup(*group, MakeVerifyDialogReview(q))
                             : generation.VerifyAll(true, true, cancelled, MakeVerifyDialogReview(q));
    // Without a repair the undo records still point at the right screens, so they are kept and the
    // questionnaire is not marked as changed.
    if (applied) {
      m_document->UndoList().ClearUndoList();
      m_document->SetScreensModified();
    }
    // cancelled is set by VerifyAll alone, so checking one group leads to a rebuilt list each
    // time, while a cancelled check of the whole questionnaire leaves the list as it is.
    if (id == kIdVerifyActiveGroup || !cancelled) RebuildScreenList();
  }
}

// Makes the group's screens from those of another group chosen in a dialog. False covers a
// cancelled dialog, a declined question and a generation that did not succeed; the flags are set
// and the list is rebuilt after success alone.
bool CDesignApp::GenerateScreensOfGroup(CScreenGroup* group) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || !group) return false;
  CGenerateScreensFromexistingDlg dialog(*q, *group, m_mainFrame);
  if (dialog.DoModal() != IDOK || !dialog.GetSource()) return false;
  // The group's screens go for good: asked first, and nothing points at them afterwards.
  if (HasLiveScreens(*group, *q)) {
    if (AfxMessageBox(kReplaceScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    m_document->UndoList().ClearUndoList();
    CloseScreenDocuments();
  }
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  if (!generation.GenerateFromExistingGroup(*dialog.GetSource(), *group)) return false;
  m_document->SetScreensModified();
  m_document->Flags().m_changedSinceAutoSave = true;
  RebuildScreenList();
  return true;
}

void CDesignApp::RegenerateSelectedScreens(const std::vector<const CEcran*>& screens) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || screens.empty()) return;
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  if (generation.RegenerateScreens(screens)) {
    // Regenerated screens replace what undo records point at.
    m_document->UndoList().ClearUndoList();
    m_document->SetScreensModified();
    // The windows stay open here and are told to show the new content, whereas generating a whole
    // group closes them.
    UpdateScreenDocuments();
  }
  RebuildScreenList();
}

void CDesignApp::VerifyScreenGroup(int group) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || group < 0 || group >= q->GetScreenGroupCount()) return;
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(q, heights);
  generation.SetKvcCatalogue(&catalogue);
  // The open windows are updated, not closed, after a repair. Nothing is touched when the check
  // finds nothing to apply, so the undo list survives a clean result.
  if (generation.VerifyGroup(*q->GetAdrScreenGroup(group), MakeVerifyDialogReview(q))) {
    m_document->UndoList().ClearUndoList();
    m_document->SetScreensModified();
    UpdateScreenDocuments();
  }
}

int CDesignApp::CountLiveScreenGroups(const CQuestionnaire& questionnaire) {
  int count = 0;
  for (int i = 0; i < questionnaire.GetScreenGroupCount(); ++i)
    if (!questionnaire.GetScreenGroup(i).IsDeleted()) ++count;
  return count;
}

void CDesignApp::ResetImageContainer(CQuestionnaire* questionnaire) {
  // A new container is made instead of pointing the old one elsewhere: pictures are found by
  // resource index, and the same number names another picture in another questionnaire.
  m_imageContainer = std::make_unique<CImageContainer>();
  m_imageContainer->SetQuestionnaire(questionnaire);
}

// ---- Opening ----

bool CDesignApp::OpenQuestionnaire(const std::string& path, bool silent, bool remember) {
  // Comes before anything is closed, so a Cancel leaves the open questionnaire and its windows
  // untouched.
  if (!SaveAllModified()) return false;
  CloseAllDocuments();
  StopTestServer();
  m_imageContainer.reset();
  m_keptInterview.reset();
  // Asked above already: the document must not ask a second time.
  auto ask = std::exchange(m_document->m_saveAllModified, nullptr);
  const bool opened = m_document->OpenQuestionnaire(path, silent);
  m_revisionAsked = false;
  m_document->m_saveAllModified = std::move(ask);
  // Done even when the opening failed, because the container was dropped above and later code
  // expects one. The mode decides which questionnaire it serves, since a file may open straight
  // into screen mode.
  ResetImageContainer(GetMode() == 2 ? GetWorkingCopy() : GetMainQuestionnaire());
  if (!opened) return false;
  if (GetMode() == 2)
    ShowScreenMode(-1, {});
  else
    ShowQuestionnaireMode(-1, {});
  // Reached after a successful opening alone. The start passes remember as false for a recovered
  // copy, whose path would mean nothing to the user.
  if (remember) m_recentFiles->Add(path);
  return true;
}

void CDesignApp::OnOpenRecentFile(int index) {
  // The menu command may name a slot that is not filled, so the index is checked against the
  // entries really there.
  if (index < 0 || index >= m_recentFiles->GetFileCount()) return;
  const std::string path = m_recentFiles->GetPath(index);
  // A file that is gone is named, and its entry dropped.
  if (!platform::files::FileExists(path)) {
    std::string text = platform::strings::LoadString(kFileNotFound);
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    m_recentFiles->Remove(index);
    return;
  }
  // As the framework did: an entry that no longer opens is dropped.
  if (!OpenQuestionnaire(path, false) && !platform::files::FileExists(path))
    m_recentFiles->Remove(index);
}

// ---- Mode layouts and window finders ----

void CDesignApp::CloseAllDocuments() {
  for (CMultiDocTemplate* t : {m_screenTemplate, m_mediaTemplate, m_designTemplate})
    if (t) t->CloseAllDocuments();
}

// Finds the design window through its document template. Null is an ordinary answer:
// ShowScreenMode closes this window, and callers use the null to tell that it must be opened again
// or that there is no tree to update.
CChildFrameSDI* CDesignApp::GetDesignFrame() const {
  if (!m_docManager || !m_designTemplate) return nullptr;
  for (wxDocument* document : m_docManager->GetDocumentsVector()) {
    if (document->GetDocumentTemplate() != m_designTemplate) continue;
    wxView* view = document->GetFirstView();
    return view ? dynamic_cast<CChildFrameSDI*>(view->GetFrame()) : nullptr;
  }
  return nullptr;
}

void CDesignApp::ShowQuestionnaireMode(int question, const std::set<std::int32_t>& collapsed) {
  // The locker stops painting for as long as it lives, so the closing, opening and filling below
  // appear as one change. It sits in a pointer so that it can be left out when there is no frame.
  std::unique_ptr<wxWindowUpdateLocker> lock;
  if (m_mainFrame) lock = std::make_unique<wxWindowUpdateLocker>(m_mainFrame);
  // No design window means a start or a return from screen mode. The remaining windows are closed,
  // the pane bar that screen mode showed is hidden, and the window is opened anew. When it is
  // there, just its panes change.
  if (!GetDesignFrame()) {
    CloseAllDocuments();
    if (m_mainFrame) m_mainFrame->ShowPaneBar(false);
    if (m_designTemplate) m_designTemplate->OpenDocumentFile(m_document->GetFilePath());
  }
  if (CChildFrameSDI* frame = GetDesignFrame()) {
    // The panes fill the tree once, with the display in force, and keep the
    // collapsed items and the caret they are given.
    if (CLeftView* tree = frame->GetLeftView()) tree->SetRoutingDisplay(m_routingDisplay);
    frame->ShowQuestionPanes(question, collapsed);
  }
  if (m_mainFrame) m_mainFrame->RecalcLayout();
  if (m_mainFrame) m_mainFrame->ShowProperties(nullptr, {});
  if (auto* pane = m_mainFrame ? dynamic_cast<CResourceView*>(m_mainFrame->GetResourcesPane()) : nullptr)
    pane->FillResources();
}

// A radio group starts on its first item: the dot goes on the display in
// force as soon as a bar shows, not only once an update has reached it.
void CDesignApp::ShowRoutingDisplayIn(wxMenuBar& bar) const {
  const unsigned ids[] = {kIdNoRoutings, kIdRoutingsAtStart, kIdRoutingsAtTarget};
  if (m_routingDisplay < 0 || m_routingDisplay > 2) return;
  // The toolkit complains when an item that cannot be checked is checked, so that is tested first.
  // A bar without the item, such as that of another window, is left alone.
  if (wxMenuItem* item = bar.FindItem(platform::ui::WxId(ids[m_routingDisplay])); item && item->IsCheckable())
    item->Check(true);
}

void CDesignApp::SetRoutingDisplay(int display) {
  m_routingDisplay = display;
  if (m_mainFrame)
    if (wxMenuBar* bar = m_mainFrame->GetMenuBar()) ShowRoutingDisplayIn(*bar);
  if (GetMode() == 0) {
    ShowQuestionnaireMode(-1, {});
    return;
  }
  // The routing and screen modes keep their panes: only the tree is drawn again.
  if (CChildFrameSDI* frame = GetDesignFrame())
    if (CLeftView* tree = frame->GetLeftView()) {
      tree->SetRoutingDisplay(display);
      tree->OnUpdate();
    }
}

// Coming from question mode, the window and its tree are kept and the right side changes to the
// routing panes. Coming from screen mode the window is gone, so ShowQuestionnaireMode opens it
// first with the same selection and collapsed items.
void CDesignApp::ShowRoutingMode(int item, const std::set<std::int32_t>& collapsed) {
  std::unique_ptr<wxWindowUpdateLocker> lock;
  if (m_mainFrame) lock = std::make_unique<wxWindowUpdateLocker>(m_mainFrame);
  if (!GetDesignFrame()) ShowQuestionnaireMode(item, collapsed);
  if (CChildFrameSDI* frame = GetDesignFrame()) {
    // The tree keeps the main questionnaire's indexes; the routing panes
    // work on the working copy, whose order the tree had when it was built.
    if (CLeftView* tree = frame->GetLeftView()) {
      tree->SetQuestionIndexes(m_document->GetQuestionOrder());
      tree->SelectTreeItem(item);
    }
    frame->ShowRoutingPanes();
  }
  if (m_mainFrame) m_mainFrame->RecalcLayout();
  if (m_mainFrame) m_mainFrame->ShowProperties(nullptr, {});
  if (auto* pane = m_mainFrame ? dynamic_cast<CResourceView*>(m_mainFrame->GetResourcesPane()) : nullptr)
    pane->FillResources();
}

void CDesignApp::ShowScreenMode(int index, const std::set<std::int32_t>& collapsed) {
  // Screen mode edits the working copy, so the pictures must come from that questionnaire from
  // here on.
  if (m_imageContainer) m_imageContainer->SetQuestionnaire(GetWorkingCopy());
  // The questionnaire window goes away in screen mode.
  if (m_designTemplate) m_designTemplate->CloseAllDocuments();
  if (!m_mainFrame) return;
  // The design window has just been closed, so the main frame's own panes take over the selected
  // question and the collapsed items saved from its tree.
  m_mainFrame->RebuildPanes(index, collapsed);
  RebuildScreenList();
  m_mainFrame->ShowPaneBar(true);
  m_mainFrame->RecalcLayout();
  m_mainFrame->ShowProperties(nullptr, {});
  if (auto* pane = dynamic_cast<CResourceView*>(m_mainFrame->GetResourcesPane())) pane->FillResources();
}

// Answers null without a design window unless create is set; then the window is opened and the
// method calls itself with false, so it goes one level deep at most. Finding the tree also
// activates its frame, which is why OnUndo goes through GetDesignFrame when it just wants to
// refresh the items.
CLeftView* CDesignApp::GetLeftView(bool create) {
  if (CChildFrameSDI* frame = GetDesignFrame()) {
    frame->ActivateFrame(-1);
    return frame->GetLeftView();
  }
  if (!create) return nullptr;
  ShowQuestionnaireMode(-1, {});
  return GetLeftView(false);
}

CRightView* CDesignApp::GetRightView() const {
  CChildFrameSDI* frame = GetDesignFrame();
  if (!frame) return nullptr;
  frame->ActivateFrame(-1);
  return frame->GetRightView();
}

wxWindow* CDesignApp::GetRoutingListView() const {
  CChildFrameSDI* frame = GetDesignFrame();
  if (!frame) return nullptr;
  frame->ActivateFrame(-1);
  return frame->GetRoutingListView();
}

// ---- Screen and resource windows ----

namespace {

wxView* ActivatedView(wxDocument* document) {
  if (!document) return nullptr;
  auto* view = dynamic_cast<platform::ui::CFrameView*>(document->GetFirstView());
  if (view) view->ActivateFrame();
  return view;
}

}  // namespace

// Keeps one window per screen: the pair of kind and index is looked up among the open documents
// first, and a hit is brought forward instead of opening a second window. With create false, null
// means that the screen is not open.
wxView* CDesignApp::GetScreenView(int screen, bool create) {
  if (!m_screenTemplate) return nullptr;
  const platform::ui::SDocumentArgument argument{kArgumentScreen, screen};
  if (wxDocument* open = m_screenTemplate->FindArgumentDocument(argument)) return ActivatedView(open);
  return create ? ActivatedView(m_screenTemplate->OpenDocumentArgument(argument)) : nullptr;
}

// The dialog works on a copy, and the questionnaire changes after the chosen file has been copied.
// A cancel or a file that cannot be read or written therefore returns false with the resource as
// it was.
bool CDesignApp::EditResource(int resource, wxWindow* parent) {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || resource < 0 || resource >= q->GetResourceCount()) return false;
  CMediaResource copy(q->GetResource(resource));
  media::CMediaDlg dialog(copy, *q, parent);
  if (dialog.DoModal() != IDOK) return false;
  const CMediaResource& before = q->GetResource(resource);
  // A resource stored outside the questionnaire keeps pointing at the user's file. Otherwise a new
  // path means that another file was chosen; a path differing in letter case alone does not count
  // as one.
  if (!copy.m_storedExternally && !CStaticTools::EqualsNoCase(copy.GetPath(), before.GetPath())) {
    // The chosen file joins the questionnaire's own files under its name.
    const std::string target = platform::files::WithSeparator(m_document->GetTempFolder()) + copy.GetFileName();
    std::string bytes, error;
    if (!platform::files::ReadFile(copy.GetPath(), bytes, &error) ||
        !platform::files::WriteFileAtomic(target, bytes, &error)) {
      AfxMessageBox("Impossible de copier le fichier " + copy.GetPath() + (error.empty() ? "" : " : " + error),
                    MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    copy.SetPath(target);
    // Bytes kept in memory are what a save writes: they follow the new file.
    if (copy.HasMemory()) copy.SetMemory(std::move(bytes));
  }
  // before is a reference into the questionnaire, so the record has to copy it now; after the
  // assignment below it would hold the new state and undo would change nothing.
  m_document->AddUndoAction(
      std::make_unique<CScreenAction>(CScreenAction::kMedia, std::make_unique<CMediaResource>(before), resource));
  *q->GetAdrResource(resource) = copy;
  // Both steps follow the assignment because they work on the stored resource: type 0 has its
  // picture loaded again, types 5 and 6 have their object prepared anew from the file now in
  // place.
  if (copy.GetType() == 0 && m_imageContainer) m_imageContainer->ReloadImage(resource);
  if (copy.GetType() == 5 || copy.GetType() == 6) q->GetAdrResource(resource)->PrepareKvxObject(m_document->GetTempFolder());
  if (m_mainFrame) m_mainFrame->RefreshProperties();
  return true;
}

wxView* CDesignApp::GetMediaView(int resource, bool create) {
  if (!m_mediaTemplate) return nullptr;
  const platform::ui::SDocumentArgument argument{kArgumentResource, resource};
  if (wxDocument* open = m_mediaTemplate->FindArgumentDocument(argument)) return ActivatedView(open);
  return create ? ActivatedView(m_mediaTemplate->OpenDocumentArgument(argument)) : nullptr;
}

void CDesignApp::CloseScreenView(int screen) {
  if (!m_screenTemplate || !m_docManager) return;
  if (wxDocument* open = m_screenTemplate->FindArgumentDocument({kArgumentScreen, screen}))
    m_docManager->CloseDocument(open, true);
}

void CDesignApp::CloseMediaView(int resource) {
  if (!m_mediaTemplate || !m_docManager) return;
  if (wxDocument* open = m_mediaTemplate->FindArgumentDocument({kArgumentResource, resource}))
    m_docManager->CloseDocument(open, true);
}

// Closes the window when its screen is deleted or lies beyond the questionnaire's count, and
// updates it otherwise. RefreshScreenWindow further down updates without that test, so it suits
// callers that know the screen is there.
void CDesignApp::RefreshScreenView(int screen) {
  if (!m_screenTemplate) return;
  auto* open = dynamic_cast<CScreenDoc*>(m_screenTemplate->FindArgumentDocument({kArgumentScreen, screen}));
  if (!open) return;
  const CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || screen >= q->GetNbreEcran() || q->GetEcran(screen).IsDeleted())
    CloseScreenView(screen);
  else
    open->UpdateScreen();
}

// ---- The screens list and the resources pane ----

namespace {

CScreenListPane* ScreenList(CMainFrame* frame) { return frame ? frame->GetScreenListPane() : nullptr; }
CResourcesPane* Resources(CMainFrame* frame) { return frame ? frame->GetResourcesPane() : nullptr; }

}  // namespace

wxWindow* CDesignApp::GetScreenListView() const { return dynamic_cast<wxWindow*>(ScreenList(m_mainFrame)); }

void CDesignApp::RefreshScreenList() {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->RefreshItems();
  RequestPropertyRefresh();
}

void CDesignApp::RebuildScreenList() {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->Refill();
  RequestPropertyRefresh();
}

void CDesignApp::AddScreenToScreenList(int screen) {
  // Outside screen mode the insertion is left out; nothing is lost, because ShowScreenMode fills
  // the whole list again when that mode is entered.
  if (CScreenListPane* list = ScreenList(m_mainFrame); list && GetMode() == 2) list->InsertScreenItem(screen);
}

void CDesignApp::RemoveScreenFromScreenList(int screen) {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->RemoveScreenItem(screen);
}

void CDesignApp::AddScreenGroupToScreenList(int group, bool select) {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->InsertScreenGroupItem(group, select);
}

void CDesignApp::RemoveScreenGroupFromScreenList(int group) {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->RemoveScreenGroupItem(group);
}

void CDesignApp::SelectScreenInList(int screen) {
  if (CScreenListPane* list = ScreenList(m_mainFrame); list && GetMode() == 2) list->SelectScreen(screen);
}

void CDesignApp::UpdateScreenInList(int screen) {
  if (CScreenListPane* list = ScreenList(m_mainFrame)) list->UpdateScreenItem(screen);
}

void CDesignApp::ShowResourceInList(int resource) {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->ShowResource(resource);
}

void CDesignApp::HideResourceInList(int resource) {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->HideResource(resource);
}

void CDesignApp::RepaintResourceView() {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->Redraw();
}

void CDesignApp::RefreshResourceItem(int resource) {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->RefreshResource(resource);
}

void CDesignApp::ReloadResourceItem(int resource) {
  if (CResourcesPane* pane = Resources(m_mainFrame)) pane->ReloadResource(resource);
}

// With a screen list, its active group is taken, or -1 when that number does not fit the
// questionnaire. Without a list, as before the frame exists, the first group that is not deleted
// stands in. Callers must be ready for -1.
int CDesignApp::GetCurrentScreenGroup() const {
  const CQuestionnaire* q = m_document ? m_document->GetCurrentQuestionnaire() : nullptr;
  if (!q) return -1;
  if (const CScreenListPane* list = ScreenList(m_mainFrame)) {
    const int group = list->GetActiveGroup();
    return group >= 0 && group < q->GetScreenGroupCount() ? group : -1;
  }
  for (int i = 0; i < q->GetScreenGroupCount(); ++i)
    if (!q->GetScreenGroup(i).IsDeleted()) return i;
  return -1;
}

// question is an index in the main questionnaire. The search goes by the question's code instead,
// because the working copy may order its questions differently. The first live screen for that
// code, in the order of the current group, is opened.
bool CDesignApp::OpenScreenOfQuestion(int question) {
  const CQuestionnaire* main = GetMainQuestionnaire();
  const CQuestionnaire* q = GetCurrentQuestionnaire();
  const int group = GetCurrentScreenGroup();
  if (!main || !q || group < 0 || question < 0 || question >= main->GetNbreQuestion()) return false;
  const std::int32_t id = main->GetQuestion(question).GetCodeQuestion();
  const CScreenGroup& screens = q->GetScreenGroup(group);
  for (int i = 0; i < screens.GetScreensCount(); ++i) {
    const int screen = screens.GetScreenIndex(i);
    if (screen < 0 || screen >= q->GetNbreEcran()) continue;
    const CEcran& candidate = q->GetEcran(screen);
    if (!candidate.IsDeleted() && candidate.EstPourCodeQuestion(id)) return GetScreenView(screen, true) != nullptr;
  }
  return false;
}

void CDesignApp::RefreshScreenWindow(int screen) {
  if (!m_screenTemplate) return;
  if (auto* open = dynamic_cast<CScreenDoc*>(m_screenTemplate->FindArgumentDocument({kArgumentScreen, screen})))
    open->UpdateScreen();
}

void CDesignApp::RepaintMediaWindow(int resource) {
  if (!m_mediaTemplate) return;
  if (wxDocument* open = m_mediaTemplate->FindArgumentDocument({kArgumentResource, resource})) open->UpdateAllViews();
}

void CDesignApp::UpdateScreenDocuments() {
  if (!m_screenTemplate) return;
  for (wxDocument* document : m_screenTemplate->GetOpenDocuments())
    if (auto* screen = dynamic_cast<CScreenDoc*>(document)) screen->UpdateScreen();
}

void CDesignApp::RedrawScreenDocuments() {
  if (!m_screenTemplate) return;
  for (wxDocument* document : m_screenTemplate->GetOpenDocuments()) document->UpdateAllViews();
}

// ---- Editing modes ----

namespace {

// The questions the tree shows collapsed, and its caret question.
void SaveTreeState(CLeftView* tree, int& question, std::set<std::int32_t>& collapsed) {
  // Without a tree both results stay as the caller set them, so -1 and the empty set go on to mean
  // no selection and nothing collapsed.
  if (!tree) return;
  question = tree->GetSelectedQuestion();
  if (CMultiTree* control = tree->GetTree(); control && control->GetRootItem().IsOk())
    SaveCollapsedItems(*control, control->GetRootItem(), collapsed);
}

}  // namespace

// Leaves routing or screen mode for the tree. With validate set, faulty routings raise a question
// and not a refusal, so the user can go back and correct the questionnaire itself. False means
// that the mode has not changed.
bool CDesignApp::SetQuestionMode(bool validate) {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main) return false;
  const int mode = GetMode();
  if (mode == 0) return true;
  int question = -1;
  std::set<std::int32_t> collapsed;
  if (mode == 1) {
    std::string message;
    int routing = -1;
    if (validate && !VerifyRoutings(message, routing) &&
        AfxMessageBox(message + ". Souhaitez-vous quand même changer de mode?",
                                    MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    // The script editors edit the working copy: they close before it goes.
    duvodi::scripts::CloseRoutingScriptEditors();
    if (CLeftView* tree = GetLeftView(false)) question = tree->GetSelectedQuestion();
  } else {
    // Resource windows may keep the user from leaving.
    if (m_mediaTemplate)
      for (wxDocument* document : m_mediaTemplate->GetOpenDocuments())
        if (!document->OnSaveModified()) return false;
    if (m_mainFrame) m_mainFrame->SaveQuestionTreeState(question, collapsed);
  }
  // Screens and routings go back to the main questionnaire while the mode is still 1 or 2:
  // LeaveEditingMode does nothing once the document is in mode 0, and the edited routings would
  // then not be handed over.
  if (CQuestionnaire* copy = GetWorkingCopy()) main->CopyScreenInformation(*copy);
  LeaveEditingMode();
  m_document->ChangeMode(0);
  ShowQuestionnaireMode(question, collapsed);
  return true;
}

// From screen mode the existing working copy is kept and its screens are handed back to the main
// questionnaire. From question mode the copy is built afresh, after the tree has passed its check
// if validate is set.
bool CDesignApp::SetRoutingMode(bool validate) {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main) return false;
  const int mode = GetMode();
  if (mode == 1) return true;
  if (std::string message; mode == 0 && validate && !VerifyTree(message)) {
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  int question = -1;
  std::set<std::int32_t> collapsed;
  if (mode == 2) {
    if (m_mediaTemplate)
      for (wxDocument* document : m_mediaTemplate->GetOpenDocuments())
        if (!document->OnSaveModified()) return false;
    if (CQuestionnaire* copy = GetWorkingCopy()) main->CopyScreenInformation(*copy);
    if (m_mainFrame) m_mainFrame->SaveQuestionTreeState(question, collapsed);
  } else {
    SaveTreeState(GetLeftView(false), question, collapsed);
    // The working copy is rebuilt from the tree, ready for interviewing.
    m_document->ChangeMode(1);
    if (CQuestionnaire* copy = GetWorkingCopy()) {
      // The rebuilt copy takes its screens over from the main questionnaire before it is prepared;
      // screens are edited in copies and kept in the main one between modes.
      copy->CopyScreenInformation(*main);
      copy->PreparerSaisie();
      copy->SetDefaultCaptions();
    }
  }
  m_document->ChangeMode(1);
  ShowRoutingMode(question, collapsed);
  return true;
}

// From question mode the way leads through routing mode: the copy is built, and VerifyRoutings
// runs even when validate is false. A fault found there leaves the user in routing mode with the
// row in view and the answer false, so callers should ask for the mode afterwards and not assume
// 2.
bool CDesignApp::SetScreenMode(bool validate) {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main) return false;
  const int mode = GetMode();
  if (mode == 2) return true;
  std::string message;
  if (mode == 0 && validate && !VerifyTree(message)) {
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  int question = -1;
  std::set<std::int32_t> collapsed;
  // Saved at the top because the design window with its tree is closed on the way into screen
  // mode; afterwards there would be nothing left to read.
  SaveTreeState(GetLeftView(false), question, collapsed);
  int routing = -1;
  if (mode == 1 && validate && !VerifyRoutings(message, routing)) {
    AfxMessageBox(message);
    return false;
  }
  if (mode == 1) duvodi::scripts::CloseRoutingScriptEditors();
  if (mode == 0) {
    // The fresh working copy is routing mode's until its routings pass.
    m_document->ChangeMode(1);
    if (CQuestionnaire* copy = GetWorkingCopy()) {
      copy->CopyScreenInformation(*main);
      copy->PreparerSaisie();
      copy->SetDefaultCaptions();
    }
    if (!VerifyRoutings(message, routing)) {
      ShowRoutingMode(question, collapsed);
      if (auto* list = RoutingList(*this)) list->RevealRouting(routing);
      AfxMessageBox(message);
      return false;
    }
  }
  if (CQuestionnaire* copy = GetWorkingCopy()) {
    // The routings are prepared after the sort, so that the preparation finds them in their final
    // order. Undo records made in routing mode name routings by index, which is why
    // CheckQuestionnaire leaves out this sort in mode 1.
    copy->SortRoutings();
    for (int i = 0; i < copy->GetNbreFiltre(); ++i) copy->GetAdrFiltre(i)->Preparer(*copy);
    copy->FindResourcesNewIndex();
  }
  m_document->ChangeMode(2);
  ShowScreenMode(question, collapsed);
  return true;
}

void CDesignApp::SetCurrentLanguage(std::uint32_t language) {
  if (!GetMainQuestionnaire()) return;
  m_document->SetCurrentLanguage(language);
  if (CLeftView* tree = GetLeftView(false)) tree->OnUpdate();
}

void CDesignApp::RequestPropertyRefresh() {
  if (m_mainFrame) m_mainFrame->RequestPropertyRefresh();
}

// ---- About and help ----

void CDesignApp::OnVersions() {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || !m_document) return;
  CVersionListDlg dialog(*main, m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  if (dialog.IsModified()) {
    main->DeleteVersions();
    // The dialog still owns its versions, so the questionnaire receives copies of its own that
    // outlive the dialog.
    for (const CVersion* version : dialog.GetVersions()) main->AddVersion(std::make_unique<CVersion>(*version));
    m_document->Flags().m_questionnaire = true;
    m_document->Flags().m_changedSinceAutoSave = true;
  }
  // Runs whether or not the list was modified, so that the working copy agrees with the main
  // questionnaire when a mode is entered or a test starts.
  if (CQuestionnaire* working = m_document->GetWorkingCopy()) working->CopyVersionInformation(*main);
  if (CLeftView* tree = GetLeftView(false)) tree->OnUpdate();
}

void CDesignApp::OnLanguages() {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || !m_document) return;
  if (main->GetFileVersion() <= 400) {
    AfxMessageBox(kOldFileForLanguages, MB_OK);
    return;
  }
  CLanguageListDlg dialog(*main, m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  if (dialog.IsModified()) {
    main->DeleteLanguages();
    for (const CLanguage& language : dialog.GetLanguages()) main->AddLanguage(std::make_unique<CLanguage>(language));
    // A language added in the dialog has no captions yet. They are filled in before the working
    // copy takes over the language information below.
    FillMissingCaptions(*main);
    m_document->Flags().m_questionnaire = true;
    m_document->Flags().m_changedSinceAutoSave = true;
  }
  // Set after the list has been replaced, because the chosen language may be one that was just
  // added.
  main->SetCurrentLanguage(dialog.GetCurrentLanguage());
  if (CQuestionnaire* working = m_document->GetWorkingCopy()) working->CopyLanguageInformation(*main);
  if (CLeftView* tree = GetLeftView(false)) tree->OnUpdate();
}

// Repeats until a library file exists or the user gives up. Yes creates the file, No leads back to
// the chooser, and Cancel returns false. A path picked in the chooser goes into the settings at
// once, even if the file is not made afterwards.
bool CDesignApp::EnsureLibraryFile() {
  CIniFile ini;
  std::string path = ini.GetLibraryPath();
  if (path.empty()) AfxMessageBox(platform::strings::LoadString(63823), MB_OK | MB_ICONINFORMATION);
  for (;;) {
    if (path.empty()) {
      // A save-style chooser, so that a new library can be named on a fresh install.
      platform::ui::FileDialogRequest request;
      request.open = false;
      request.overwritePrompt = false;
      request.defaultExtension = "bib";
      request.filter = platform::strings::LoadString(63813);
      std::vector<std::string> paths;
      if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
      path = paths.front();
      ini.SetLibraryPath(path);
    }
    std::error_code error;
    // With an error code passed in, exists does not throw; a path that cannot be examined counts
    // as missing and leads to the question.
    if (std::filesystem::exists(path, error)) return true;
    std::string question = platform::strings::LoadString(63824);
    if (const auto at = question.find("%s"); at != std::string::npos) question.replace(at, 2, path);
    const int answer = AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) {
      CDBLibrary library(path);
      if (library.Create() && library.CreateResponseBlockTable(true)) return true;
      std::string failed = platform::strings::LoadString(64905);
      if (const auto at = failed.find("%s"); at != std::string::npos) failed.replace(at, 2, path);
      AfxMessageBox(failed + "\n" + library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    }
    // Reached after No and after a creation that failed; the empty path makes the next round open
    // the chooser again.
    path.clear();
  }
}

void CDesignApp::OnLibraryBrowser() {
  if (!m_mainFrame || GetMode() != 0) return;
  // One browser at a time: a window that still stands is brought to the front. The handle is
  // tested as well, because the object may exist without a window.
  if (m_libraryBrowser && m_libraryBrowser->GetSafeHwnd()) {
    m_libraryBrowser->GetSafeHwnd()->Show();
    m_libraryBrowser->GetSafeHwnd()->Raise();
    return;
  }
  {
    CIniFile ini;
    const std::string local = ini.GetLibraryPath(), global = ini.GetGlobalLibraryPath();
    if (const std::string missing = MissingLibraryText(local, global); !missing.empty()) {
      AfxMessageBox(missing, MB_OK | MB_ICONINFORMATION);
      std::error_code ec;
      // With neither library there is nothing to browse.
      if (!std::filesystem::is_regular_file(local, ec) && !std::filesystem::is_regular_file(global, ec)) return;
    }
  }
  auto* browser = new CLibMainDlg(m_mainFrame, [this] { ClearLibraryBrowser(); });
  browser->SetLanguage(static_cast<std::uint32_t>(GetDefaultLanguage()));
  // Stored before Create, since a failed Create already calls ClearLibraryBrowser. Storing it
  // afterwards would put the address of a browser that has gone back into the member.
  m_libraryBrowser = browser;
  // A window that could not be made has gone through PostNcDestroy already.
  browser->Create(m_mainFrame);
}

// Edits the web settings on the dialog's own copy and applies them as one undo step, together with
// the theme package that comes in and the one that goes out. EnsureLibraryFile runs first because
// the dialog is given the libraries' paths.
void CDesignApp::OnInternetSettings() {
  CQuestionnaire* q = GetCurrentQuestionnaire();
  if (!q || !m_document) return;
  if (!EnsureLibraryFile()) return;
  CIniFile ini;
  CInternetSettingsDlg dialog(q->GetInternetOptions(), ini.GetLibraryPath(),
                              ini.GetGlobalLibraryPath(), m_mainFrame);
  // The packages: the installed ones, then those the questionnaire carries.
  SKvpPackages packages;
  for (int i = 0; i < GetKvxPageCount(); ++i) packages.names.push_back(GetKvxPage(i).GetName());
  for (int i = 0; i < q->GetResourceCount(); ++i) {
    const CMediaResource& resource = q->GetResource(i);
    if (resource.IsDeleted()) continue;
    if (resource.GetType() == CMediaResource::kKvp)
      packages.names.push_back(resource.GetKvxObject() ? resource.GetKvxObject()->GetName()
                                                       : resource.GetName());
    else if (resource.GetType() != CMediaResource::kKvc)
      packages.media.push_back(resource.GetName());
  }
  // A package the questionnaire carries wins over an installed one of the same name. Null tells
  // the dialog that neither place has it.
  packages.find = [this](const std::string& name) -> const CKvxObject* {
    int index = 0;
    if (FindPageResource(name, index))
      return GetCurrentQuestionnaire()->GetResource(index).GetKvxObject();
    if (FindKvxPageByName(name, index)) return &GetKvxPage(index);
    return nullptr;
  };
  dialog.SetPackages(std::move(packages));
  const std::string previous = q->GetInternetOptions().MainKvp;
  // Pressing OK without a change ends here as well, so that it leaves neither an undo step nor a
  // changed flag behind.
  if (dialog.DoModal() != IDOK || dialog.GetWorkingCopy() == q->GetInternetOptions()) return;
  // A package the questionnaire lacks comes with it, in the same undo step.
  std::vector<std::unique_ptr<CScreenAction>> records;
  const std::string& main = dialog.GetWorkingCopy().MainKvp;
  int resource = 0, page = 0;
  if (!main.empty() && !FindPageResource(main, resource) && FindKvxPageByName(main, page))
    AddKvcPageResource(page, records);
  // The package left behind goes too unless a screen still renders with it.
  int left = 0;
  // The names compare without regard to case, so a name retyped in other letters is not taken for
  // a change of package. ScreenUsesPackage looks at the live screens, since one of them may name
  // the old package in its own settings.
  if (!previous.empty() && !SameText(previous, main) && FindPageResource(previous, left) &&
      !ScreenUsesPackage(*q, previous)) {
    // The record copies the resource while it is still live. It has to come before SetDeleted, or
    // undo would restore a deleted package.
    records.push_back(std::make_unique<CScreenAction>(
        CScreenAction::kMedia, std::make_unique<CMediaResource>(q->GetResource(left)), left));
    q->GetAdrResource(left)->SetDeleted(true);
    CloseMediaView(left);
    RefreshResourceItem(left);
  }
  // Holds the settings as they were, so it has to be made before the assignment further down
  // overwrites them.
  auto settings = std::make_unique<CScreenAction>(
      CScreenAction::kWebSettings, std::make_unique<CInternetOptions>(q->GetInternetOptions()));
  // Without package changes the settings record is filed alone. Otherwise the records go into one
  // group with the settings last, and a single undo takes back the whole choice.
  if (records.empty()) {
    m_document->AddUndoAction(std::move(settings));
  } else {
    ObArray<CObjet> group;
    for (auto& r : records) group.push_back(std::move(r));
    group.push_back(std::move(settings));
    m_document->AddUndoAction(
        std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(group)));
  }
  q->GetInternetOptions() = dialog.GetWorkingCopy();
  m_document->Flags().m_webSettings = true;
  m_document->Flags().m_changedSinceAutoSave = true;
  UpdateScreenDocuments();
  // The property pane shows the questionnaire's theme.
  if (m_mainFrame) m_mainFrame->RefreshProperties();
}

void CDesignApp::OnNumbering() {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || !m_document) return;
  // The questionnaire check before it comes with the application's other
  // commands; the run needs only the tree's order.
  m_document->RefreshWorkingCopy();
  const CQuestionnaire* tree = m_document->GetWorkingCopy();
  if (!tree) return;
  CNumberingDlg dialog(*main, *tree, m_document->GetQuestionOrder(), m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  std::vector<CNumberingChange> changes = dialog.TakeChanges();
  if (changes.empty()) return;
  ObArray<CObjet> records;
  // Each renumbered question gets a record of its own, with one saved state and its index, and the
  // group made below ties them together.
  for (CNumberingChange& change : changes) {
    ObArray<CObjet> saved;
    saved.push_back(std::move(change.saved));
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                                      CDWordArray{static_cast<std::uint32_t>(change.question)}, 0));
  }
  // One step undoes the whole run.
  m_document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  m_document->Flags().m_questionnaire = true;
  m_document->Flags().m_changedSinceAutoSave = true;
  // The refill selects the first item: the numbered question is selected
  // after it, so the tree, the box and the page show the same question.
  if (CLeftView* tree = GetLeftView(false)) {
    tree->OnUpdate();
    tree->SelectTreeItem(changes.front().question);
  } else if (CRightView* right = GetRightView()) {
    right->ShowQuestion(changes.front().question);
  }
}

void CDesignApp::OnAppAbout() {
  CAboutDlg about(m_mainFrame, m_versionInfo);
  about.DoModal();
}

// A context request opens a page named after data plus the base 0xD4240, which is 868928: data 10
// asks for 868938.html. A topic without its own page falls back to the index, the finder opens the
// index directly, and other commands do nothing.
void CDesignApp::WinHelp(unsigned long data, unsigned command) {
  constexpr unsigned kHelpContext = 1, kHelpFinder = 11;
  constexpr unsigned long kContextBase = 0xD4240;
  const std::string index = m_helpFolder + "index.html";
  // Without the help pages a help request does nothing.
  if (!platform::files::FileExists(index)) return;
  std::string page = index;
  if (command == kHelpContext) {
    const std::string topic = m_helpFolder + std::to_string(data + kContextBase) + ".html";
    if (platform::files::FileExists(topic)) page = topic;
  } else if (command != kHelpFinder) {
    return;
  }
  m_openBrowser(std::string(wxFileName::FileNameToURL(wxString::FromUTF8(page)).utf8_str()));
}

void CDesignApp::UpdateTitle() {
  if (!m_mainFrame) return;
  wxString title = "Duvodi";
  if (m_document && m_document->IsOpen() && m_document->GetMainQuestionnaire())
    title += " - " + wxString::FromUTF8(m_document->GetMainQuestionnaire()->GetName());
  if (m_document && m_document->IsOpen() && m_document->IsReadOnly())
    title += " " + wxString::FromUTF8(platform::strings::LoadString(kReadOnlyTitle));
  m_mainFrame->SetTitle(title);
}

void CDesignApp::ShowHelp() {
  const std::string help = m_helpFolder + "index.html";
  // Unlike WinHelp, which stays silent, this command was chosen by the user, so missing pages are
  // reported.
  if (!platform::files::FileExists(help)) {
    AfxMessageBox(kHelpMissing, MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_openBrowser(std::string(wxFileName::FileNameToURL(wxString::FromUTF8(help)).utf8_str()));
}

namespace {

// A name ending in a questionnaire extension is kept as typed; any other gets
// the chosen filter's extension (.qex when the filter names several).
std::string SaveAsTarget(const std::string& typed, const std::string& filter, int chosen) {
  // Only the last part of the path is examined, so a dot in a folder name is not taken for an
  // extension. Example: "plan.v2" ends in none of the known ones and becomes plan.v2.qex under a
  // filter that adds .qex, while "Plan.XML" is kept as typed.
  const std::string name = std::filesystem::path(typed).filename().string();
  const std::size_t dot = name.rfind('.');
  // A dot in first place starts a hidden file's name, not an extension, so a file called ".qes"
  // still gets one added.
  if (dot != std::string::npos && dot > 0) {
    const wxString extension = wxString::FromUTF8(name.substr(dot + 1)).Lower();
    if (extension == "qes" || extension == "qex" || extension == "vad" || extension == "xml") return typed;
  }
  // What the filter adds to a bare name.
  const std::string bare = platform::ui::PathForChosenFilter("x", filter, chosen, "qex");
  // The helper was given the name "x", so dropping the first letter leaves what the filter adds:
  // "x.qex" gives ".qex".
  return typed + bare.substr(1);
}

}  // namespace

// True means that the caller may go on: nothing was changed, the work was saved, or the user gave
// it up. Cancel and a save that did not succeed both return false, and the caller must then leave
// the questionnaire open.
bool CDesignApp::SaveAllModified() {
  if (!m_document || !m_document->IsOpen() || !m_document->Flags().AnyPart()) return true;
  std::string text = platform::strings::LoadString(kSaveChanges);
  // A recovered questionnaire has no file yet but keeps its name, as its title shows.
  std::string name = m_document->GetFilePath();
  if (name.empty()) name = m_document->GetFileName();
  if (name.empty()) name = platform::strings::LoadString(kUntitled);
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return DoSave();
    case IDNO:
      return true;
    default:
      return false;
  }
}

void CDesignApp::OnOpen() {
  platform::ui::FileDialogRequest request;
  request.filter =
      "Questionnaires (*.qes;*.qex;*.vad;*.xml)|*.qes;*.qex;*.vad;*.xml|Tous les fichiers (*.*)|*.*||";
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  OpenQuestionnaire(paths.front(), false);
}

void CDesignApp::OnSave() { DoSave(); }

bool CDesignApp::DoSave() {
  // A questionnaire without a file, or one opened read-only, cannot be written in place and goes
  // through the dialog instead.
  if (m_document->GetFilePath().empty() || m_document->IsReadOnly()) return DoSaveAs();
  // Each step runs just when the one before agreed: the check, the revision note, then the
  // writing. A cancel anywhere leaves the file as it was.
  return PrepareForSave() && PromptRevision(false) && m_document->SaveQuestionnaire();
}

// True also when there is no tree, as in screen mode, so the answer then means that nothing was
// checked. On a fault, the question and response concerned are selected; a question of -1 means
// that the fault belongs to none.
bool CDesignApp::VerifyTree(std::string& message) {
  CLeftView* tree = GetLeftView(false);
  if (!tree) return true;
  int question = -1, response = -1;
  if (tree->VerifyQuestionnaire(message, question, response)) return true;
  if (question >= 0) tree->SelectQuestionAndResponse(question, response);
  return false;
}

// What is checked depends on the mode. Mode 0 checks the tree, rebuilds the working copy from it
// and checks the routings; mode 1 checks the routings as they stand; mode 2 goes straight to the
// screens. A routing fault found in mode 0 switches the program to routing mode, so callers must
// not assume that the mode is unchanged.
bool CDesignApp::CheckQuestionnaire(bool verifyScreens, std::string& message) {
  message.clear();
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main) return true;
  int routing = -1;
  if (GetMode() == 0) {
    // Checked before the refresh because the working copy is built from the tree; a fault would
    // otherwise be carried into the copy.
    if (!VerifyTree(message)) return false;
    m_document->RefreshWorkingCopy();
    CQuestionnaire* copy = GetWorkingCopy();
    if (!copy) return true;
    copy->CopyScreenInformation(*main);
    copy->PreparerSaisie();
    copy->SetDefaultCaptions();
    const auto* list = RoutingList(*this);
    const bool sound = list ? VerifyRoutings(message, routing) : testrun::CheckRoutingsForTest(*copy, message, routing);
    if (!sound) {
      // The faulty routing is shown where it can be mended.
      SetRoutingMode(false);
      if (auto* shown = RoutingList(*this); shown && routing >= 0) shown->RevealRouting(routing);
      return false;
    }
    copy->SortRoutings();
  } else if (GetMode() == 1) {
    // The routings stay in their order here: the list's rows and the undo
    // records name them by index.
    if (!VerifyRoutings(message, routing)) return false;
  }
  return !verifyScreens || VerifyScreensBeforeSave();
}

// Checks the working copy's screens unless the setting is off, there are no screens, or the check
// has been made already. The answer is false when the user cancelled, and that alone holds the
// save back; repairs by themselves do not.
bool CDesignApp::VerifyScreensBeforeSave() {
  const std::int16_t option = CIniFile().GetVerifyScreen();
  CQuestionnaire* copy = GetWorkingCopy();
  if (option == 0 || !copy || copy->GetNbreEcran() == 0 || m_document->Flags().m_screensVerified) return true;
  CScreenTextHeights heights;
  CAppKvcCatalogue catalogue(*this);
  CScreenGeneration generation(copy, heights);
  generation.SetKvcCatalogue(&catalogue);
  bool cancelled = false;
  if (generation.VerifyAll(option == 2, false, cancelled, MakeVerifyDialogReview(copy))) {
    if (GetMode() == 0) {
      // In question mode PrepareForSave rebuilds the working copy and takes the screens from the
      // main questionnaire. Repairs not copied there first would be lost before the file is
      // written.
      if (CQuestionnaire* main = GetMainQuestionnaire(); main && main != copy) main->CopyScreenInformation(*copy);
    } else {
      // Repairs replace what the screen records point at.
      m_document->UndoList().ClearUndoList();
      RefreshScreenList();
    }
    m_document->SetScreensModified();
  }
  // Set after a cancel too: until the flag is cleared, the next save goes ahead without this
  // check.
  m_document->Flags().m_screensVerified = true;
  return !cancelled;
}

std::uint32_t CDesignApp::SettingsLanguage() const {
  const int id = CIniFile().GetLanguage(m_language);
  // A number of zero or below means that no language is known, and French is used, so the result
  // can be given to CLanguage as it is.
  return static_cast<std::uint32_t>(id > 0 ? id : kFrenchLanguage);
}

bool CDesignApp::PrepareForSave() {
  // A questionnaire is never written without a language: its captions would have none.
  if (CQuestionnaire* main = GetMainQuestionnaire(); main && main->GetLanguageCount() == 0) {
    const std::uint32_t id = SettingsLanguage();
    main->AddLanguage(std::make_unique<CLanguage>(id, true));
    main->SetCurrentLanguage(id);
    // The working copy gets the same language when it is a separate object that has none either,
    // so that the two agree on the language of the captions.
    if (CQuestionnaire* copy = GetWorkingCopy(); copy && copy != main && copy->GetLanguageCount() == 0) {
      copy->AddLanguage(std::make_unique<CLanguage>(id, true));
      copy->SetCurrentLanguage(id);
    }
  }
  std::string message;
  // A failed check does not forbid the save: the user is told what was found and may save anyway,
  // since refusing could cost the work.
  if (!CheckQuestionnaire(true, message)) {
    std::string text = platform::strings::LoadString(kSaveAnyway);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, message);
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }
  // The mode is asked for again because the check may have moved the program to routing mode. In
  // that mode the working copy holds the edits and must not be rebuilt.
  if (GetMode() == 0 && GetWorkingCopy() && GetMainQuestionnaire()) {
    m_document->RefreshWorkingCopy();
    if (CQuestionnaire* copy = GetWorkingCopy()) copy->CopyScreenInformation(*GetMainQuestionnaire());
  }
  return true;
}

// Asks for a revision note before a save; false means that the user cancelled and nothing should
// be written. Versions up to 406 and .vad files get no question. Otherwise it is asked once for
// each questionnaire opened, unless force is set, as it is when saving under a new name.
bool CDesignApp::PromptRevision(bool force) {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || main->GetFileVersion() <= 406) return true;
  const std::string& path = m_document->GetFilePath();
  // The length test comes first because substr would throw on a start beyond the text; a path
  // shorter than four characters cannot end in .vad.
  if (path.size() >= 4 && wxString::FromUTF8(path.substr(path.size() - 4)).Lower() == ".vad") return true;
  if (!force && m_revisionAsked) return true;
  // The main questionnaire's revision holds every note of the sitting; the
  // working copy takes it for the writers.
  CRevisionDlg dialog(*main, m_mainFrame);
  if (dialog.DoModal() != IDOK) return false;
  m_document->SyncRevisions();
  m_revisionAsked = true;
  return true;
}

void CDesignApp::OnSaveAs() { DoSaveAs(); }

// Chooses a target and writes there. Saving under the questionnaire's own path keeps the document
// as it is, while another path moves the document to the new file. False is returned for a cancel
// at one of the questions as well as for a write that failed.
bool CDesignApp::DoSaveAs() {
  if (!PrepareForSave()) return false;
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.title = "Enregistrer sous";
  // No default extension: the toolkit would add it before the filter's is chosen.
  // The file's own folder, name and extension; an untitled document offers
  // the name it was made from.
  const std::string proposed =
      m_document->GetFilePath().empty() ? m_document->GetSuggestedPath() : m_document->GetFilePath();
  request.filter = platform::strings::LoadString(kNuvraFilesFilter);
  const std::filesystem::path proposedPath(proposed);
  if (proposedPath.has_parent_path()) request.initialFolder = proposedPath.parent_path().string();
  request.fileName = proposedPath.filename().string();
  // A read-only copy proposes a name of its own beside the held file.
  if (m_document->IsReadOnly() && !m_document->GetFilePath().empty()) {
    // With the copy text given above, a read-only cafe.qex proposes "cafe (copie).qex": the stem
    // goes into the text, and the extension is added behind it.
    std::string name = platform::strings::LoadString(kCopyName);
    if (auto at = name.find("%s"); at != std::string::npos) name.replace(at, 2, proposedPath.stem().string());
    request.fileName = name + proposedPath.extension().string();
  }
  int filter = platform::ui::FilterIndexForPath(proposed, request.filter);
  // The dialog reads its starting filter here and writes the chosen one back, so the choice also
  // holds for the next round of the loop.
  request.chosenFilter = &filter;
  std::vector<std::string> paths;
  std::string path;
  for (;;) {
    if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
    // The name typed is kept; the format follows its extension.
    path = SaveAsTarget(paths.front(), request.filter, filter);
    // A file another Duvodi edits is never written over, the read-only
    // copy's own included: it says so and asks for another name. Nor is
    // the file a newer version wrote or one this user may not write.
    const bool newer = m_document->KeepsItsFileUnwritten() && path == m_document->GetFilePath();
    if (!newer && !CQuestionnaireDocument::IsHeldByAnotherDuvodi(path)) break;
    std::string text = newer ? m_document->UnwrittenFileText() : platform::strings::LoadString(kHeldElsewhere);
    if (auto at = text.find("%s"); !newer && at != std::string::npos) text.replace(at, 2, path);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    // The dialog opens again on the folder and the completed name that were refused, so the user
    // can change the name instead of typing it anew.
    const std::filesystem::path refused(path);
    if (refused.has_parent_path()) request.initialFolder = refused.parent_path().string();
    request.fileName = refused.filename().string();
  }
  // The dialog asked about the name typed, not about the one completed here.
  if (path != paths.front() && platform::files::FileExists(path)) {
    std::string text = platform::strings::LoadString(kReplaceExisting);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
  }
  // The copy opened read-only while another Duvodi held its file writes it
  // once that Duvodi has let it go: the lock is taken first.
  if (wxString::FromUTF8(path).CmpNoCase(wxString::FromUTF8(m_document->GetFilePath())) == 0) {
    // If the lock cannot be taken, the file still belongs to the other program and the save ends
    // here with nothing written.
    if (m_document->IsReadOnly() && !m_document->LockFile(path)) return false;
    const bool saved = PromptRevision(false) && m_document->SaveQuestionnaire();
    UpdateTitle();
    return saved;
  }
  // Asked before the document moves to its new path, so a No leaves it attached to the file that
  // holds the interviews.
  if (m_document->IsDataInFile() && AfxMessageBox(kInterviewsNotCopied, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  if (!PromptRevision(true)) return false;
  // SaveQuestionnaire writes to the path that ChangeFilePath has just set, so it runs only if that
  // change succeeded.
  const bool saved = m_document->ChangeFilePath(path, false) && m_document->SaveQuestionnaire();
  // Done even if the write failed, because the path or the read-only state may have changed by
  // then; the recent files wait for a success.
  UpdateTitle();
  if (saved) {
    m_recentFiles->Add(m_document->GetFilePath());
    if (m_mainFrame)
      if (CChildFrameSDI* frame = GetDesignFrame())
        m_mainFrame->RenameChildFrame(frame, wxString::FromUTF8(m_document->GetFileName()));
  }
  return saved;
}

// The record puts the tree's items back itself; a refill would lose the
// selection and the collapsed chapters.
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

void CDesignApp::OnExportToWord() {
  if (!m_document || !GetMainQuestionnaire()) return;
  // The export prints the working copy, rebuilt from the tree; its tree and
  // its routings must hold, as for a test run, so what is printed is what
  // the interviews will walk.
  if (GetMode() == 0) m_document->RefreshWorkingCopy();
  CQuestionnaire* copy = GetWorkingCopy();
  if (!copy) return;
  std::string message;
  int routing = -1;
  // The three checks run in turn and stop at the first fault, whose message is shown. The plain
  // routing check is the last and is needed just when there is no routing list, since
  // VerifyTestRoutings answers true in that case.
  if (!copy->CheckTree(message) || !VerifyTestRoutings(message) ||
      (!RoutingList(*this) && !testrun::CheckRoutingsForTest(*copy, message, routing))) {
    if (!message.empty()) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CDWordArray versions;
  // A questionnaire without versions skips the dialog, and the export gets an empty list.
  if (copy->GetVersionCount() > 0) {
    CVersionListDlg dialog(*copy, m_mainFrame);
    dialog.m_checkMode = true;
    if (dialog.DoModal() != IDOK) return;
    versions = dialog.GetCheckedIds();
  }
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "rtf";
  request.filter = kRtfFilter;
  request.fileName = m_document->GetFileName().empty() ? std::string() : m_document->GetFileName() + ".rtf";
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  const std::string& path = paths.front();
  CDesignOptions options(m_language);
  std::string error;
  bool exported = false;
  {
    // The block ends the busy cursor before a message box can appear.
    wxBusyCursor wait;
    exported = ExportToRTF(path, *copy, options, versions, m_document->GetFilePath(), &error);
  }
  // A document that was not written is not opened: the old file, if any, is not what was asked for.
  if (!exported) {
    if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!platform::files::OpenWithAssociatedProgram(path, &error))
    AfxMessageBox("Impossible d'ouvrir le fichier " + path + (error.empty() ? "" : " : " + error),
                  MB_OK | MB_ICONEXCLAMATION);
}

void CDesignApp::OnImportXml() {
  if (!m_document) return;
  platform::ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "xml";
  request.filter = platform::strings::LoadString(kXmlFilter);
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  // Asked before the file is read; a No here means giving up the changes, yet the old
  // questionnaire stays open if the import then fails.
  if (!SaveAllModified()) return;
  // Read aside: a file that does not read leaves the open questionnaire as it is.
  auto imported = std::make_unique<CQuestionnaire>();
  if (!imported->ReadXMLFile(paths.front())) {
    std::string text = platform::strings::LoadString(kBadXmlFile);
    if (!imported->GetLastError().empty()) text += "\n" + imported->GetLastError();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Values skipped on the way (a bad byte among them) are told once the questionnaire is shown.
  const std::string warnings = imported->GetLastErrorCode() == 10 ? imported->GetLastError() : std::string();
  {
    wxBusyCursor wait;
    CloseAllDocuments();
    StopTestServer();
    m_keptInterview.reset();
    auto ask = std::exchange(m_document->m_saveAllModified, nullptr);
    // imported is null after the move, which is why the warnings were copied out above and the
    // later lines go through m_document.
    m_document->NewQuestionnaire(std::move(imported));
    m_revisionAsked = false;
    m_document->m_saveAllModified = std::move(ask);
    ResetImageContainer(m_document->GetMainQuestionnaire());
    ShowQuestionnaireMode(-1, {});
    UpdateTitle();
  }
  if (!warnings.empty()) AfxMessageBox(warnings, MB_OK | MB_ICONINFORMATION);
}

void CDesignApp::OnExportXml() {
  if (!m_document || !GetMainQuestionnaire()) return;
  std::string message;
  // The check does more than test: in question mode it also rebuilds the working copy that is
  // written below. With false the screens are not verified for an export.
  if (!CheckQuestionnaire(false, message)) {
    if (!message.empty()) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CQuestionnaire* copy = GetWorkingCopy();
  if (!copy) return;
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.title = "Exporter en XML";
  request.defaultExtension = "xml";
  request.filter = platform::strings::LoadString(kXmlFilter);
  request.overwritePrompt = true;
  // Beside the questionnaire, under its name.
  if (const std::string& current = m_document->GetFilePath(); !current.empty()) {
    // Proposes a neighbour of the questionnaire: /d/cafe.qex gives the folder /d and the name
    // cafe.xml.
    const std::filesystem::path at(current);
    if (at.has_parent_path()) request.initialFolder = at.parent_path().string();
    request.fileName = at.stem().string() + ".xml";
  } else if (!m_document->GetFileName().empty()) {
    request.fileName = m_document->GetFileName() + ".xml";
  }
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  // Written beside the file and renamed over it: a failed or killed export
  // leaves the old file whole, and the failure is told.
  if (!copy->SaveXMLFile(paths.front(), true, true)) {
    std::string text = platform::strings::LoadString(kCannotWrite);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, paths.front());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
}

// Reads the document into a separate questionnaire first, and replaces the open one after
// something was read and the user has settled the unsaved work. A text broken partway is still
// shown as far as it was read, with the message afterwards.
void CDesignApp::OnImportRtf() {
  if (!m_document) return;
  platform::ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "rtf";
  request.filter = kRtfFilter;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  auto imported = std::make_unique<CQuestionnaire>();
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  imported->SetName(CQuestionnaire::MakeNewName(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  imported->SetNewestFileVersion();
  const CDesignOptions options(m_language);
  // Without a language in the options none is added here; PrepareForSave gives the questionnaire
  // one before it is first written.
  if (options.m_language > 0) {
    imported->AddLanguage(std::make_unique<CLanguage>(static_cast<std::uint32_t>(options.m_language), true));
    imported->SetCurrentLanguage(static_cast<std::uint32_t>(options.m_language));
  }
  CRTFImport import(*imported);
  if (!import.ImportFile(paths.front())) return;  // the message is shown; the open questionnaire stays
  // An error alone is no reason to stop; it is the error together with no question at all that
  // leaves nothing worth showing.
  if (imported->GetNbreQuestion() == 0 && !import.GetError().empty()) {
    // Nothing read: no document, not even an empty one, replaces the open one.
    AfxMessageBox(import.GetError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Asked after the reading, so an import that yields nothing does not raise the question of
  // saving.
  if (!SaveAllModified()) return;
  {
    wxBusyCursor wait;
    CloseAllDocuments();
    StopTestServer();
    m_keptInterview.reset();
    auto ask = std::exchange(m_document->m_saveAllModified, nullptr);
    m_document->NewQuestionnaire(std::move(imported));
    m_document->m_saveAllModified = std::move(ask);
    // The import ends in question mode, where the main questionnaire is the one shown, so the
    // pictures come from it.
    ResetImageContainer(m_document->GetMainQuestionnaire());
    ShowQuestionnaireMode(-1, {});
    UpdateTitle();
  }
  // What was read before a broken part stays in the new questionnaire.
  if (!import.GetError().empty()) AfxMessageBox(import.GetError(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace duvodi
