// What the tools window's GUI tests share: a small survey opened from the
// main window, a driver that cancels a dialog, and a screenshot on demand
// (NUV_SCREENSHOT_DIR).
#pragma once

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "oldtools/shell/Analyse.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/MainWindow.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "oldtools/toolswindow/FenetreOutils.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/HeldCommand.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace zuzevitest {

using namespace zuzevi;

// A command of `fenetre`'s bar chosen with the pointer, the window on top
// (the main window and the tools window overlap). False when the item is
// greyed or on no menu.
inline bool Choisir(wxFrame& fenetre, int id) {
  EXPECT_FALSE(nuvtest::MenuPath(fenetre, id).empty()) << id << " is on no menu";
  return nuvtest::CMenuUser().ChooseMenuId(fenetre, id);
}

// A command of Zuzevi's on `fichier` while another program holds it: the
// box says the survey is in use (its text 5007), the layer's words in
// parentheses after it.
inline nuvtest::SHeldCommand EnqueteTenue(const std::string& fichier, nuvtest::HeldMode mode, const std::string& image) {
  nuvtest::SHeldCommand c;
  c.file = fichier;
  c.mode = mode;
  const std::string tenu = LireTexteRessource(5007);
  c.said = tenu.substr(0, tenu.find("|1"));
  c.detail = " (";
  c.picture = image + (mode == nuvtest::HeldMode::kWrite ? "_write" : "_exclusive");
  return c;
}

// Zuzevi's main window over a survey at `chemin`, which the tools window
// opens from Fichier > Ouvrir as the user does. A fixture makes its survey,
// then calls Montrer().
struct CFenetrePrincipale {
  zuzevitest::CModule module;
  CMdiMain* frame = nullptr;
  std::string chemin;
  CFenetrePrincipale() = default;
  CFenetrePrincipale(const CFenetrePrincipale&) = delete;
  CFenetrePrincipale& operator=(const CFenetrePrincipale&) = delete;
  ~CFenetrePrincipale() {
    CreerFenetreOutils = nullptr;
    if (frame) frame->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  void Montrer() {
    CreerFenetreOutils = OuvrirFenetreOutils;
    frame = new CMdiMain;
    frame->Charger();
    frame->Show();
  }
  CFenetreOutils* Ouvrir() {
    nuvtest::Prompter().AnswerFile({chemin});
    EXPECT_TRUE(Choisir(*frame, idFichierOuvrir));
    if (!frame->ActiveChild()) return nullptr;
    return dynamic_cast<CFenetreOutils*>(frame->ActiveChild()->Outils());
  }
};

// Chapter Profil { closed Sexe, open Avis }, loop Produit (2) { numeric Note }.
struct COutilsOuverts : CFenetrePrincipale {
  COutilsOuverts() {
    chemin = module.Dossier().File("enquete.qes");
    CheminBaseEnquete = chemin;
    EXPECT_TRUE(CreerBaseEnquete());
    {
      zuzevitest::CEnqueteEcrite e(chemin);
      e.Question(0, 10, "Profil", 0, 1, 1);
      e.Question(1, 20, "Sexe", 1, 1, 2, {{"NbMaxReponse", 1}});
      e.Reponse(20, 0, "Homme", 21);
      e.Reponse(20, 1, "Femme", 22);
      e.Question(2, 30, "Avis", 1, 4, 2);
      e.Question(3, 40, "Produit", 2, 1, 1, {{"NbMaxReponse", 2}});
      e.Reponse(40, 0, "Lait", 41);
      e.Reponse(40, 1, "Pain", 42);
      e.Question(4, 50, "Note", 1, 5, 2);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    CheminBaseEnquete.clear();
    Montrer();
  }
};

inline void Annuler(platform::ui::CModalWindow& w) {
  nuvtest::CDialogUser u(w);
  ASSERT_TRUE(u.Ready());
  u.Click(IDCANCEL);
  u.WaitClosed();
}

inline void Capturer(wxWindow& window, const std::string& nom) {
  const char* dossier = std::getenv("NUV_SCREENSHOT_DIR");
  if (!dossier) return;
  window.Raise();
  window.Refresh();
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  window.Update();
  wxScreenDC ecran;
  const wxRect r = window.GetScreenRect();
  const wxPoint origine = window.ClientToScreen(wxPoint(0, 0));
  wxBitmap image(r.GetSize());
  {
    wxMemoryDC dc(image);
    dc.Blit(0, 0, r.width, r.height, &ecran, std::min(r.x, origine.x), std::min(r.y, origine.y));
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  image.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(dossier) + "/" + nom), wxBITMAP_TYPE_PNG);
}

}  // namespace zuzevitest
