// CDesignScreenRunWnd: the designer's run window, a CScreenRunWnd with the
// designer's confirmations: a new interview offers to drop the interview kept
// in memory; go to opens the go-to dialog and moves the engine there; debug
// stays off until the designer has a script debugger; the toolbar's save
// button keeps the interview in memory for the next test run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "authoring/screens/run/ScreenRunWnd.h"

namespace duvodi {

class CDesignScreenRunWnd : public CScreenRunWnd {
 public:
  enum : unsigned { kIdsInterviewKept = 63859, kIdsDropKeptInterview = 63860 };

  CDesignScreenRunWnd(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info);

  bool ConfirmNewInterview() override;
  bool ConfirmGoTo() override;
  bool ConfirmDebug() override;
  bool ConfirmAction7() override;

  // The go-to dialog: true with the chosen position (tests give their own;
  // the default is the fast entry's dialog).
  std::function<bool(int& position)> m_chooseGotoPosition;
  // The application's kept interview (tests give their own).
  std::function<bool()> m_hasKeptInterview;
  std::function<void(std::unique_ptr<std::string>)> m_keepInterview;

 protected:
  bool CreateScreenWindow(wxWindow* parent) override;
};

}  // namespace duvodi
