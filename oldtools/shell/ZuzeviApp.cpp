/*
 * Starts the program by choosing French or English from the environment, giving that choice to the
 * toolkit, the resource texts and the string tables, and then opening the main window. OnInit
 * settles the language and the prompter factory before it creates the window, so whatever the
 * window reads or asks while loading already uses them.
 */
#include "oldtools/shell/ZuzeviApp.h"

#include <wx/translation.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "nuvsai/TextesRessource.h"
#include "oldtools/shell/BoiteMessage.h"
#include "oldtools/shell/MainWindow.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/WxPrompter.h"

namespace zuzevi {

int LangueUtilisateur() {
  // The first variable that is not empty decides alone: LC_ALL=de_DE gives French even when LANG
  // is en_US.
  for (const char* nom : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(nom);
    if (!v || !*v) continue;
    return std::string(v).rfind("en", 0) == 0 ? nuvsai::kLangueAnglais : nuvsai::kLangueFrancais;
  }
  return nuvsai::kLangueFrancais;
}

bool TraduireBoutons(int langue) {
  const bool anglais = langue == nuvsai::kLangueAnglais;
  auto* t = new wxTranslations;
  t->SetLanguage(anglais ? wxLANGUAGE_ENGLISH : wxLANGUAGE_FRENCH);
  bool trouve = anglais || t->AddStdCatalog();
  // Set takes ownership of the object, so it is not deleted here.
  wxTranslations::Set(t);
  // GTK labels its stock buttons through the messages locale alone (the
  // numeric one stays as it is).
  if (anglais) {
    std::setlocale(LC_MESSAGES, "C");
  } else {
    bool locale = false;
    for (const char* nom : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "fr"})
      if ((locale = std::setlocale(LC_MESSAGES, nom) != nullptr)) break;
    // French needs both the catalogue and one of the locale names above to count as found.
    trouve = trouve && locale;
  }
  return trouve;
}

bool CZuzeviApp::OnInit() {
  const int langue = LangueUtilisateur();
  TraduireBoutons(langue);
  nuvsai::NUVDefinirLangue(langue);
  platform::strings::SetLanguage(langue);
  platform::ui::SetAppTitle("Zuzevi");
  platform::ui::InstallLockWaitWindow();
  // The wxWidgets prompter, with message boxes over the window that asks.
  platform::ui::SetDefaultPrompterFactory(
      []() -> std::unique_ptr<platform::ui::CPrompter> { return std::make_unique<CPrompteurZuzevi>(); });
  m_main = new CMdiMain;
  m_main->Charger();
  m_main->Show();
  SetTopWindow(m_main);
  return true;
}

}  // namespace zuzevi
