// Postrel_FR's application: texts, prompter and input box, the main window.
#pragma once

#include <wx/app.h>

#include <string>

namespace postrel {

class CMdiMenu;

class CPostrelApp : public wxApp {
 public:
  bool OnInit() override;
  CMdiMenu* GetMainWindow() const { return m_main; }

 private:
  CMdiMenu* m_main = nullptr;
};

// What the program sets up before its main window, shared with the tests.
void InitPostrel();
// The program's start on its command line, as OnInit makes it: the main
// window, its questions and its document. Null when the start ends the
// program (no server given).
CMdiMenu* StartPostrel(const std::string& commandLine);
// The toolkit's own texts (the file dialogs' buttons, GTK's places) in the
// language of the program's texts, from the installed catalogues.
void UseToolkitLanguage();

}  // namespace postrel
