// The application's commands that open the dialogs of authoring/dialogs.
#include <memory>

#include <wx/menu.h>

#include "authoring/dialogs/ErrorMessageDlg.h"
#include "authoring/dialogs/FindReplaceDlg.h"
#include "authoring/dialogs/OptionsDlg.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/document/QuestionnaireDocument.h"
#include "authoring/shell/document/ScreenAction.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/shell/tree/LeftView.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/process/Process.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

constexpr unsigned kIdFindReplace = 33067;
constexpr unsigned kIdOptions = 33039;
constexpr unsigned kIdErrorMessages = 32925;
// The placeholder "App1" of the Options menu and the ids of the entries
// that replace it, one per declared program.
constexpr unsigned kIdFirstUserApp = 33094, kIdLastUserApp = 33098;

}  // namespace

// The find window's link to the application: the questionnaire, the undo
// list and the tree pane, and its closing.
class CDesignApp::CFindHost : public CFindReplaceHost {
 public:
  explicit CFindHost(CDesignApp& app) : m_app(app) {}
  CQuestionnaire* GetFindQuestionnaire() override { return m_app.GetCurrentQuestionnaire(); }
  void AddFindUndoAction(std::unique_ptr<CScreenAction> record) override {
    if (!m_app.HasDocument()) return;
    CQuestionnaireDocument& document = m_app.GetDocument();
    document.AddUndoAction(std::move(record));
    document.Flags().m_questionnaire = true;
    document.Flags().m_changedSinceAutoSave = true;
    if (CLeftView* tree = GetFindLeftView()) tree->RefreshSelection();
  }
  // The pane is not activated: that would bring the design window over the find window.
  CLeftView* GetFindLeftView() override {
    CChildFrameSDI* frame = m_app.GetDesignFrame();
    return frame ? frame->GetLeftView() : nullptr;
  }
  void OnFindDialogClosed() override { m_app.m_findDialog = nullptr; }

 private:
  CDesignApp& m_app;
};

void CDesignApp::BindDialogCommands() {
  using namespace platform::ui;
  BindCommand(*this, kIdFindReplace, [this] { OnFindReplace(); });
  BindUpdate(*this, kIdFindReplace,
             [this](CCmdUI& ui) { ui.Enable(m_mainFrame != nullptr && GetCurrentQuestionnaire() && GetMode() == 0); });
  BindCommand(*this, kIdOptions, [this] { OnOptions(); });
  BindCommand(*this, kIdErrorMessages, [this] { OnErrorMessages(); });
  BindUpdate(*this, kIdErrorMessages, [this](CCmdUI& ui) { ui.Enable(GetMainQuestionnaire() != nullptr); });
  BindCommandRange(*this, kIdFirstUserApp, kIdLastUserApp,
                   [this](unsigned id) { OnUserApp(static_cast<int>(id - kIdFirstUserApp)); });
  // The entries are made anew each time a menu opens, so a change of the
  // options shows at the next opening.
  if (m_mainFrame)
    BindMenuOpen(*m_mainFrame, [this](wxMenu& menu) {
      RebuildMenuEntries(menu, kIdFirstUserApp, kIdLastUserApp, m_userAppTitles);
    });
}

void CDesignApp::OnOptions() {
  COptionsDlg dialog([this](const CDesignOptions& options) { ApplyOptions(options); }, m_mainFrame, m_language);
  dialog.DoModal();
}

void CDesignApp::OnErrorMessages() {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || !m_document) return;
  CErrorMessageDlg dialog(*main, m_language, m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  ApplyErrorMessages(*main, dialog.GetCustomMessages());
  m_document->Flags().m_errorMessages = true;
  m_document->Flags().m_changedSinceAutoSave = true;
  if (CQuestionnaire* copy = m_document->GetWorkingCopy()) copy->CopyErrorMessagesInformation(*main);
}

void CDesignApp::OnUserApp(int index) {
  if (index < 0 || index >= static_cast<int>(m_userAppPaths.size())) return;
  const std::string& path = m_userAppPaths[static_cast<std::size_t>(index)];
  const std::string program = platform::process::ResolveProgram(path);
  // The questionnaire's file is the program's one argument; no shell reads it.
  const std::string file = m_document ? m_document->GetFilePath() : std::string();
  if (program.empty() || !platform::process::SpawnDetached({program, file})) {
    AfxMessageBox("Impossible de lancer le programme \"" + path + "\".", MB_OK | MB_ICONEXCLAMATION);
  }
}

void CDesignApp::OnFindReplace() {
  if (m_findDialog || !m_mainFrame) return;
  if (!m_findHost) m_findHost = std::make_shared<CFindHost>(*this);
  auto* dialog = new CFindReplaceDlg(*m_findHost);
  m_findDialog = dialog;
  // A window that could not be made has gone through PostNcDestroy already.
  dialog->Open(m_mainFrame);
}

void CDesignApp::CloseDialogs() {
  if (m_findDialog) m_findDialog->DestroyWindow();
}

}  // namespace duvodi
