// What the main window and the document windows ask of the application.
// The application object implements it, and the windows find it as the
// running application, so the window library holds no application code.
#pragma once

#include <memory>
#include <string>

namespace duvodi {

class CQuestionnaireDocument;

class CFrameApplication {
 public:
  virtual ~CFrameApplication() = default;
  // The questionnaire the windows show; null without one.
  virtual CQuestionnaireDocument* GetQuestionnaireDocument() = 0;
  // The file and editing commands of the menus.
  virtual void OnFileNew() = 0;
  // The test run (the application gives them; stand-ins need not).
  virtual void OnTestInBrowser() {}
  virtual void OnTestQuestionnaire() {}
  virtual void OnShowZelphiUrls() {}
  // The screen commands of screen mode: generate all (32975) or the active
  // group (32973), verify the active group (32974) or all (32965).
  virtual void OnScreenCommand(unsigned /*id*/) {}
  // Whether that screen command applies to the questionnaire being edited.
  virtual bool CanScreenCommand(unsigned /*id*/) { return false; }
  // Opens the screen of that question (the questions view's double click and 32943).
  virtual bool OpenScreenOfQuestion(int /*question*/) { return false; }
  virtual void OnTestServerRequest(long /*requestId*/, long /*interviewNumber*/) {}
  virtual void OnOpen() = 0;
  virtual void OnSave() = 0;
  virtual void OnSaveAs() = 0;
  virtual void OnUndo() = 0;
  virtual void OnRedo() = 0;
  // The editing modes; true when the designer is in that mode afterwards.
  virtual bool SetQuestionMode(bool validate) = 0;
  virtual bool SetRoutingMode(bool validate) = 0;
  virtual bool SetScreenMode(bool validate) = 0;
  virtual void UpdateScreenDocuments() = 0;
  // Message 1127: the routing list selects and shows that routing.
  virtual void ShowRoutingOfList(int /*routing*/) {}
  // A dropped questionnaire file; `remember`: it joins the recent files.
  virtual bool OpenQuestionnaire(const std::string& path, bool silent, bool remember) = 0;
  // The interview kept from a test run; the previous one is freed.
  virtual const std::string* GetKeptInterview() const = 0;
  virtual void SetKeptInterview(std::unique_ptr<std::string> interview) = 0;
};

// The running application's, or null (window tests without one).
CFrameApplication* GetFrameApplication();

}  // namespace duvodi
