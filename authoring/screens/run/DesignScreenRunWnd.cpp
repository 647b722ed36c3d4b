/*
 * Gives the run window its designer behaviour through three replaceable hooks and four
 * confirmations. The hooks reach the application and the go-to dialog by default, and the
 * confirmations go through them, so a test can swap them out. New interview returns true on every
 * path, debug and action 7 return false on every path, and go to returns true only after the
 * engine has been moved.
 */
#include "authoring/screens/run/DesignScreenRunWnd.h"

#include "authoring/fastentry/MasqueGotoDlg.h"
#include "authoring/scripts/DebugDialogs.h"
#include "authoring/document/FrameApplication.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {
CFrameApplication* App() { return GetFrameApplication(); }
}  // namespace

CDesignScreenRunWnd::CDesignScreenRunWnd(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info)
    : CScreenRunWnd(screen, engine, info) {
  // The application is looked up at each call, not when the window is built, and its absence
  // counts as no kept interview.
  m_hasKeptInterview = [] { return App() && App()->GetKeptInterview(); };
  m_keepInterview = [](std::unique_ptr<std::string> interview) {
    if (CFrameApplication* app = App()) app->SetKeptInterview(std::move(interview));
  };
  m_chooseGotoPosition = [this](int& position) {
    CMasqueGotoDlg dialog(&m_engine, true, GetDialog());
    dialog.m_freeJump = true;
    // Cancel and a negative position both mean no choice, and the caller's position stays
    // untouched.
    if (dialog.DoModal() != IDOK || dialog.m_position < 0) return false;
    position = dialog.m_position;
    return true;
  };
}

bool CDesignScreenRunWnd::CreateScreenWindow(wxWindow* parent) {
  if (!CScreenRunWnd::CreateScreenWindow(parent)) return false;
  // The script debugger is not in the designer yet.
  if (GetToolbar()) GetToolbar()->SetButtonEnabled(5, false);
  return true;
}

bool CDesignScreenRunWnd::ConfirmNewInterview() {
  // The question appears only when an interview is kept. Yes drops it by storing null; No keeps
  // it, but does not cancel the new interview.
  if (m_hasKeptInterview && m_hasKeptInterview() &&
      AfxMessageBox(kIdsDropKeptInterview, MB_YESNO | MB_ICONQUESTION) == IDYES && m_keepInterview)
    m_keepInterview(nullptr);
  return true;
}

bool CDesignScreenRunWnd::ConfirmGoTo() {
  int position = 0;
  if (!m_chooseGotoPosition || !m_chooseGotoPosition(position)) return false;
  // Positions count from 0, so with 10 answers the last valid one is 9.
  if (position >= m_engine.GetNbreReponse()) return false;
  // Equal positions go back, never forward.
  if (m_engine.m_currentPosition < position)
    m_engine.Reposition(position);
  else
    m_engine.ReculerUpTo(position);
  return true;
}

bool CDesignScreenRunWnd::ConfirmDebug() {
  // The answers reach the engine unchecked, as the debugger would see them.
  m_reporting = false;
  // Stores what is on screen first, so that the dialog works on the current answers. m_reporting
  // is off just for this call and must be on again afterwards.
  StoreScreen(false, true);
  m_reporting = true;
  duvodi::scripts::CMasqueDebugDlg dialog(m_engine, nullptr, 0, m_engine.m_currentPosition, GetDialog());
  dialog.DoModal();
  return false;
}

// Stores the screen, then writes the whole engine to memory in the archive form that
// CScreenRun::RestoreInterview reads.
bool CDesignScreenRunWnd::ConfirmAction7() {
  m_reporting = false;
  StoreScreen(false, false);
  m_reporting = true;
  CMemoryArchiveStream stream;
  try {
    CArchiveVersion archive(&stream, CArchiveVersion::store);
    m_engine.Serialize(archive);
    // Flushed inside the try, so that a failure in the last write is caught as well. On failure
    // the previously kept interview stays.
    archive.Flush();
  } catch (const CArchiveException&) {
    return false;
  }
  if (m_keepInterview) m_keepInterview(std::make_unique<std::string>(stream.TakeBytes()));
  AfxMessageBox(kIdsInterviewKept, MB_OK);
  return false;
}

}  // namespace duvodi
