/*
 * Runs four actions of a screen test on an interview engine that the window only refers to, so the
 * engine must outlive it. DoAction picks the handler, and the handlers reach the application and
 * the screen through replaceable std::function hooks. The constructor fills the two for the kept
 * interview; choosing a position and storing answers do nothing until their hooks are set.
 */
#include "authoring/shell/frame/DesignScreenRunWnd.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "authoring/shell/frame/FrameApplication.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {
constexpr unsigned kIdsDropKeptInterview = 63860;
constexpr unsigned kIdsInterviewKept = 63859;

CFrameApplication* App() { return GetFrameApplication(); }
}  // namespace

CDesignScreenRunWnd::CDesignScreenRunWnd(wxWindow* parent, CMasqueSaisie& engine)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(640, 480)), m_engine(engine) {
  m_hasKeptInterview = [] { return App() && App()->GetKeptInterview(); };
  m_keepInterview = [](std::unique_ptr<std::string> interview) {
    if (CFrameApplication* app = App()) app->SetKeptInterview(std::move(interview));
  };
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_screen = new wxStaticText(this, wxID_ANY, wxString());
  sizer->Add(m_screen, 1, wxEXPAND | wxALL, 8);
  SetSizer(sizer);
}

void CDesignScreenRunWnd::SetScreenText(const wxString& text) { m_screen->SetLabel(text); }

bool CDesignScreenRunWnd::DoAction(int action) {
  switch (action) {
    case kNewInterview: return OnNewInterview();
    case kGoTo: return OnGoTo();
    case kDebug: return OnDebug();
    case kKeepInMemory: return OnKeepInMemory();
    default: return false;
  }
}

bool CDesignScreenRunWnd::OnNewInterview() {
  // The question is asked only when an interview is kept. Yes drops it by passing null; with No it
  // stays, and the new interview goes ahead either way.
  if (m_hasKeptInterview && m_hasKeptInterview() &&
      AfxMessageBox(kIdsDropKeptInterview, MB_YESNO | MB_ICONQUESTION) == IDYES && m_keepInterview)
    m_keepInterview(nullptr);
  return true;
}

bool CDesignScreenRunWnd::OnGoTo() {
  int position = 0;
  if (!m_chooseGotoPosition || !m_chooseGotoPosition(position)) return false;
  // Equal positions go back, never forward.
  if (m_engine.m_currentPosition < position)
    m_engine.Reposition(position);
  else
    m_engine.ReculerUpTo(position);
  return true;
}

void CDesignScreenRunWnd::StoreWithoutChecks() {
  // The former value is put back rather than true, so checks that were already off stay off.
  const bool checks = m_checksEnabled;
  m_checksEnabled = false;
  if (m_storeAnswers) m_storeAnswers();
  m_checksEnabled = checks;
}

bool CDesignScreenRunWnd::OnDebug() {
  StoreWithoutChecks();
  // The script debugger comes with the test-run dialogs.
  return false;
}

bool CDesignScreenRunWnd::OnKeepInMemory() {
  // The answers on screen must reach the engine first, or the serialized interview would lack
  // them.
  StoreWithoutChecks();
  CMemoryArchiveStream stream;
  try {
    CArchiveVersion archive(&stream, CArchiveVersion::store);
    m_engine.Serialize(archive);
    // Flushing inside the try means that a failure while writing the last bytes is caught too. On
    // failure the interview kept earlier stays in place and no message appears.
    archive.Flush();
  } catch (const CArchiveException&) {
    return false;
  }
  if (m_keepInterview) m_keepInterview(std::make_unique<std::string>(stream.TakeBytes()));
  AfxMessageBox(kIdsInterviewKept, MB_OK);
  return false;
}

}  // namespace duvodi
