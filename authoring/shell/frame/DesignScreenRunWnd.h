// CDesignScreenRunWnd: the window of a screen test run in the designer. It
// answers four of the run's actions: new interview, go to, debug and keep
// in memory. Each returns true when the window must refresh its screen.
#pragma once

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>

class CMasqueSaisie;
class wxStaticText;

namespace duvodi {

class CDesignScreenRunWnd : public wxFrame {
 public:
  enum Action { kNewInterview = 3, kGoTo = 4, kDebug = 5, kKeepInMemory = 7 };

  CDesignScreenRunWnd(wxWindow* parent, CMasqueSaisie& engine);

  // The run's action dispatcher; false for actions it does not answer.
  bool DoAction(int action);
  bool OnNewInterview();
  bool OnGoTo();
  bool OnDebug();
  bool OnKeepInMemory();

  // The go-to dialog: true with the chosen position.
  std::function<bool(int& position)> m_chooseGotoPosition;
  // Stores the answers shown into the engine (the screen window's step).
  std::function<void()> m_storeAnswers;
  // The kept interview of the application (tests give their own).
  std::function<bool()> m_hasKeptInterview;
  std::function<void(std::unique_ptr<std::string>)> m_keepInterview;
  // The window's entry checks; off while answers are stored for debugging.
  bool m_checksEnabled = true;

  CMasqueSaisie& GetEngine() { return m_engine; }
  void SetScreenText(const wxString& text);

 private:
  void StoreWithoutChecks();

  CMasqueSaisie& m_engine;
  wxStaticText* m_screen = nullptr;
};

}  // namespace duvodi
