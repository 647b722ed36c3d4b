// Zuzevi's message boxes: a dialog over the window that asks (the innermost
// modal dialog, else the window holding the focus, else the last one shown),
// sized to its text within the screen, run through the prompter like the
// other dialogs.
#pragma once

#include <string>

#include "platform/ui/WxPrompter.h"

class wxWindow;

namespace zuzevi {

enum {
  kBoiteMessageDialogue = 3450,
  kLblBoiteMessage = 3451,
};

// The window a message belongs over.
wxWindow* FenetreDemandeuse();

// MB_* type in, ID* answer out, as a message box; Escape answers Cancel
// where there is one (OK where it is alone).
int AfficherBoiteMessage(const std::string& texte, const std::string& titre, unsigned type);

// The application's prompter: the wxWidgets one with these message boxes.
class CPrompteurZuzevi : public platform::ui::CWxPrompter {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    return AfficherBoiteMessage(text, caption, type);
  }
};

}  // namespace zuzevi
