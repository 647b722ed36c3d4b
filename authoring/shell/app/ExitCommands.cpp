// The application's end: the main window's close, a stop asked by a signal, and the
// exit that releases what the sitting held.
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/AppShared.h"

#include "authoring/shell/app/AppShared.h"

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

void CDesignApp::OnMainFrameDestroy(wxWindowDestroyEvent& event) {
  if (event.GetEventObject() == m_mainFrame) m_mainFrame = nullptr;
  event.Skip();
}

void CDesignApp::OnMainFrameClose(wxCloseEvent& event) {
  if (event.CanVeto() && !SaveAllModified()) {
    event.Veto();
    return;
  }
  if (m_autoSaveTimer) m_autoSaveTimer->Stop();
  // The document windows live in the main frame: they close while it stands.
  CloseAllDocuments();
  // The server's engines send their messages to the frame: they go first.
  StopTestServer();
  if (m_mainFrame) m_mainFrame->Destroy();
}

void CDesignApp::EndOnSignal() {
  if (m_autoSaveTimer) m_autoSaveTimer->Stop();
  // Work not yet in its file stays recoverable, as after a crash: the copy
  // is brought up to date and its profile entry kept. Without such work the
  // end is a normal one and leaves nothing to recover.
  const bool unsaved = m_document && m_document->IsOpen() && m_document->Flags().AnyPart();
  if (unsaved && m_autoSave) {
    if (m_document->Flags().m_changedSinceAutoSave || m_autoSave->Path().empty()) AutoSave();
    m_autoSave->Keep();
  }
  m_autoSave.reset();
  // Released, so the next start sees the copy's owner gone.
  m_autoSaveLock.reset();
  StopTestServer();
  if (m_document) m_document->ReleaseFile();
  m_instanceLock.reset();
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
    m_document->m_questionnaireChanged = nullptr;
    m_document->m_switchMode = nullptr;
    m_document->SetUndoWindows(nullptr);
    m_document->DeleteTempFolder();
  }
  CloseAllDocuments();
  m_document.reset();  // both questionnaires, the undo records
  m_imageContainer.reset();
  m_instanceLock.reset();
  m_keptInterview.reset();
  m_autoSave.reset();  // a normal end leaves nothing to recover
  m_autoSaveLock.reset();
  if (m_recentFiles) m_recentFiles->Save();
  // A file still in use elsewhere stays; nothing to tell the user.
  for (const std::string& path : m_tempFiles) platform::files::RemoveFile(path);
  m_tempFiles.clear();
  m_kvcControls.clear();
  m_kvxPages.clear();
  m_docManager.reset();
  m_screenTemplate = m_mediaTemplate = m_designTemplate = nullptr;
}

}  // namespace duvodi
