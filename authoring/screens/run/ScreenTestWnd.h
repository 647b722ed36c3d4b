// CScreenTestWnd: a screen shown without an interview engine ("Tester
// l'écran courant"): the controls work and tie together by question, and
// the answers go nowhere. It runs on its own copy of the screen.
#pragma once

#include <memory>

#include "authoring/screens/run/ScreenWnd.h"

namespace duvodi {

class CScreenTestWnd : public CScreenWnd {
 public:
  CScreenTestWnd(const CEcran& screen, CQuestionnaire* questionnaire);
  ~CScreenTestWnd() override;

  // The test command: the window on a copy of `screen`, run and closed.
  static int TestScreen(const CEcran& screen, CQuestionnaire* questionnaire, wxWindow* parent);

  bool StorePosition(int, bool) override { return true; }
  void LoadAnswers() override;
  void PrepareResponseBlock(CElement& block) override;

 private:
  std::unique_ptr<CEcran> m_copy;
};

}  // namespace duvodi
