// Zuzevi's application: the texts' language, the prompter, the main window.
#pragma once

#include <wx/app.h>

namespace zuzevi {

class CMdiMain;

class CZuzeviApp : public wxApp {
 public:
  bool OnInit() override;
  CMdiMain* GetMainWindow() const { return m_main; }

 private:
  CMdiMain* m_main = nullptr;
};

// French unless the user's messages locale is English.
int LangueUtilisateur();

}  // namespace zuzevi
