// The application's end: the main window's close, a stop asked by a signal, and the
// exit that releases what the sitting held.
#include "authoring/shell/app/DesignApp.h"

#include <wx/docview.h>

#include "authoring/document/AutoSave.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/library/ui/LibMainDlg.h"
#include "authoring/properties/elements/DefaultPage.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/settings/DesignOptions.h"
#include "authoring/shell/app/AppShared.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/KvxObject.h"
#include "platform/files/Files.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/RecentFiles.h"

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
