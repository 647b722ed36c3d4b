// The document of one screen of screen mode: the designer's screen window
// and its preview tabs open on it.
#pragma once

#include <functional>
#include <string>

#include "authoring/document/FrameServices.h"
#include "authoring/testrun/browser/PreviewView.h"
#include "platform/ui/DocTemplates.h"

namespace duvodi {

class CQuestionnaireDocument;

// The document of one screen: it holds only the screen's index and what the
// preview learnt of its browser; the screen lives in the edited
// questionnaire. Titled "group::caption". Its window shows the preview tabs.
class CScreenDoc : public platform::ui::CArgumentDocument, public testrun::IPreviewDocument {
 public:
  explicit CScreenDoc(QuestionnaireSource questionnaire = {});
  // Refuses an index outside the edited questionnaire's screens.
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  // The screen stays as edited; the property bar is refreshed shortly after.
  bool OnCloseDocument() override;
  int GetScreenIndex() const { return GetArgument().index; }
  // Told by the application to show the screen again (refreshes count).
  void UpdateScreen() {
    ++m_updates;
    if (m_screenChanged) m_screenChanged();
    UpdateAllViews();
    RefreshTabView();
  }
  int GetUpdateCount() const { return m_updates; }
  CQuestionnaireDocument* GetQuestionnaireDocument() const {
    return m_questionnaire ? m_questionnaire() : nullptr;
  }
  // The editor's, told when the screen changed outside it (undo, redo).
  std::function<void()> m_screenChanged;

  // The preview and code tabs show the screen again after an edit.
  void RefreshTabView() {
    if (m_refreshTabView) m_refreshTabView();
  }
  std::function<void()> m_refreshTabView;

  // What the preview needs of the application: the folder of detection.js,
  // the screen as its page (empty when the engine cannot show it), and the
  // list of temporary files removed at exit.
  struct SPreviewServices {
    std::function<std::string()> m_detectionFolder;
    std::function<std::string(CScreenDoc&)> m_renderScreen;
    std::function<void(const std::string&)> m_addTempFile;
  };
  SPreviewServices m_preview;

  int GetCurrentScreen() const override { return GetScreenIndex(); }
  std::string GetPreviewIdentity() const override { return m_webIdentity; }
  std::string GetPreviewResolution() const override { return m_webResolution; }
  std::string GetPreviewCapabilities() const override { return m_webCapabilities; }
  // An empty identity changes nothing; the current tab shows again either way.
  void SetPreviewIdentity(const std::string& identity, const std::string& resolution,
                          const std::string& capabilities) override;
  // The first time, the detection page (its path, then false); afterwards a
  // page file of the screen under a name of its own in the temporary folder.
  bool WritePreviewPage(std::string& path) override;

 private:
  QuestionnaireSource m_questionnaire;
  int m_updates = 0;
  std::string m_webIdentity, m_webResolution, m_webCapabilities;
  std::string m_lastPage;  // the newest page file written
};

}  // namespace duvodi
