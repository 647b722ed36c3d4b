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

// The toolkit's own buttons (the file dialogs' Cancel, Open, Save) in the
// program's language, from the wxWidgets and GTK catalogues and the messages
// locale; false when the French ones are not installed (they stay English).
bool TraduireBoutons(int langue);

}  // namespace zuzevi
