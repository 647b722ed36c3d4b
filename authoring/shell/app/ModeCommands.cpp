// The application's modes: the layouts of question, routing and screen mode, the
// switches between them and the window finders.
#include "authoring/shell/app/DesignApp.h"

#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/wupdlock.h>

#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/library/ui/LibMainDlg.h"
#include "authoring/media/MediaWindow.h"
#include "authoring/propertybar/ResourceView.h"
#include "authoring/routing/RoutingViews.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/shell/app/AppShared.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

// ---- Mode layouts and window finders ----

void CDesignApp::CloseAllDocuments() {
  for (CMultiDocTemplate* t : {m_screenTemplate, m_mediaTemplate, m_designTemplate})
    if (t) t->CloseAllDocuments();
}

CChildFrameSDI* CDesignApp::GetDesignFrame() const {
  if (!m_docManager || !m_designTemplate) return nullptr;
  for (wxDocument* document : m_docManager->GetDocumentsVector()) {
    if (document->GetDocumentTemplate() != m_designTemplate) continue;
    wxView* view = document->GetFirstView();
    return view ? dynamic_cast<CChildFrameSDI*>(view->GetFrame()) : nullptr;
  }
  return nullptr;
}

namespace {

// A mode's panes in place: the frame laid out anew, the property bar emptied
// and the resources pane filled.
void SettleFrame(CMainFrame* frame) {
  if (!frame) return;
  frame->RecalcLayout();
  frame->ShowProperties(nullptr, {});
  if (auto* pane = dynamic_cast<CResourceView*>(frame->GetResourcesPane())) pane->FillResources();
}

}  // namespace

void CDesignApp::ShowQuestionnaireMode(int question, const std::set<std::int32_t>& collapsed) {
  std::unique_ptr<wxWindowUpdateLocker> lock;
  if (m_mainFrame) lock = std::make_unique<wxWindowUpdateLocker>(m_mainFrame);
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
  SettleFrame(m_mainFrame);
}

// A radio group starts on its first item: the dot goes on the display in
// force as soon as a bar shows, not only once an update has reached it.
void CDesignApp::ShowRoutingDisplayIn(wxMenuBar& bar) const {
  const unsigned ids[] = {kIdNoRoutings, kIdRoutingsAtStart, kIdRoutingsAtTarget};
  if (m_routingDisplay < 0 || m_routingDisplay > 2) return;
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
  SettleFrame(m_mainFrame);
}

void CDesignApp::ShowScreenMode(int index, const std::set<std::int32_t>& collapsed) {
  if (m_imageContainer) m_imageContainer->SetQuestionnaire(GetWorkingCopy());
  // The questionnaire window goes away in screen mode.
  if (m_designTemplate) m_designTemplate->CloseAllDocuments();
  if (!m_mainFrame) return;
  m_mainFrame->RebuildPanes(index, collapsed);
  RebuildScreenList();
  m_mainFrame->ShowPaneBar(true);
  SettleFrame(m_mainFrame);
}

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

// ---- Editing modes ----

namespace {

// The questions the tree shows collapsed, and its caret question.
void SaveTreeState(CLeftView* tree, int& question, std::set<std::int32_t>& collapsed) {
  if (!tree) return;
  question = tree->GetSelectedQuestion();
  if (CMultiTree* control = tree->GetTree(); control && control->GetRootItem().IsOk())
    SaveCollapsedItems(*control, control->GetRootItem(), collapsed);
}

}  // namespace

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
  if (CQuestionnaire* copy = GetWorkingCopy()) main->CopyScreenInformation(*copy);
  LeaveEditingMode();
  m_document->ChangeMode(0);
  ShowQuestionnaireMode(question, collapsed);
  return true;
}

bool CDesignApp::SetRoutingMode(bool validate) {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main) return false;
  const int mode = GetMode();
  if (mode == 1) return true;
  int question = -1;
  std::set<std::int32_t> collapsed;
  if (mode == 2) {
    if (m_mediaTemplate)
      for (wxDocument* document : m_mediaTemplate->GetOpenDocuments())
        if (!document->OnSaveModified()) return false;
    if (CQuestionnaire* copy = GetWorkingCopy()) main->CopyScreenInformation(*copy);
    if (m_mainFrame) m_mainFrame->SaveQuestionTreeState(question, collapsed);
  } else {
    // The working copy is rebuilt from the tree, ready for interviewing, and
    // the tree's check runs on it: it is the questionnaire in tree order the
    // check would otherwise build and prepare for itself.
    m_document->RefreshWorkingCopy(true);
    // The copy it replaced is freed once the page is shown.
    CallAfter([this] {
      if (m_document) m_document->ReleaseRetiredCopy();
    });
    CQuestionnaire* copy = m_document->GetWorkingCopy();
    if (copy) {
      copy->CopyScreenInformation(*main);
      copy->PreparerSaisie();
    }
    if (std::string message; validate && !VerifyTree(message, copy)) {
      AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    SaveTreeState(GetLeftView(false), question, collapsed);
    if (copy) copy->SetDefaultCaptions();
    m_document->ChangeMode(1, true);
  }
  m_document->ChangeMode(1);
  ShowRoutingMode(question, collapsed);
  return true;
}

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

}  // namespace duvodi
