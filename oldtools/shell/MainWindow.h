// mdiMain, Zuzevi's start-up window: the file menu with the three survey
// databases used last, the open button, the status line and the survey
// panel, and the one child, the tools window.
#pragma once

#include <wx/frame.h>

#include <array>
#include <string>
#include <vector>

#include "platform/ui/forms/CommonDialog.h"

class wxMenu;
class wxPanel;
class wxStaticText;

namespace zuzevi {

class CAnalyse;

// Menu ids of the frame (the entries of its layout, in order).
enum IdMenu {
  idFichierOuvrir = wxID_HIGHEST + 100,
  idFichierImporter,
  idImporterTexte,
  idImporterAccess,
  idImporterExcel,
  idImporterDestin,
  idImporterSphynx,
  idImporterQuestion,
  idCompareDB,
  idReplaceFixedAscii,
  idMRU1,
  idMRU2,
  idMRU3,
  idFichierQuitter,
  idAideIndex,
  idAideApropos,
  idOpenButton,
};

class CMdiMain : public wxFrame {
 public:
  CMdiMain();
  ~CMdiMain() override;

  // The load steps: help file, start-up constants, captions, recent entries.
  void Charger();
  void AfficherMenu();
  void LireChaineRessource();
  bool SelectionnerFichierQES(const std::string& titre, std::string& chemin);

  platform::ui::forms::CCommonDialog CMDialog1;
  const std::string& HelpFile() const { return m_helpFile; }

  // The tools window when it is the active child, else nullptr.
  CAnalyse* ActiveChild() const { return m_analyse; }
  void UnloadChild();
  // Runs a menu or button command as the user's click does.
  void RunCommand(int id);

  // What the user sees (tests): the file menu's entries ("-" a separator),
  // with a submenu's entries after "Importer>", the menu titles and the panel.
  std::vector<std::string> FileMenuEntries() const;
  std::vector<std::string> MenuTitles() const;
  std::string SurveyPanelText() const;
  std::string StatusLineText() const;
  bool StatusLineShown() const;

 private:
  struct Entree {
    int id;
    std::string caption;
    bool visible;
  };
  void ConstruireFenetre();
  void ConstruireMenus();
  void ReconstruireMenuFichier();
  Entree& EntreeDe(int id);
  // `dejaLu`: the questionnaire of CheminBaseEnquete is in memory already.
  void MontrerAnalyse(bool dejaLu = false);
  // Every command that opens or makes a survey ends here: the tools window
  // unloaded, then loaded again on CheminBaseEnquete.
  void ChargerEnquete(const std::string& titre, bool dejaLu = false);
  // Opening is all or nothing: the survey of `chemin` is loaded first, and
  // only then do the tools window, the panel and the recent list change; a
  // failure shows its message and leaves the open survey open.
  bool OuvrirFichier(const std::string& chemin, const std::string& titre);

  void OnOuvrir();
  void OnRecent(int index);
  void OnImporter(int id);
  void OnApropos();
  static void OnAide();
  void OnClose(wxCloseEvent& event);

  std::vector<Entree> m_fichier;  // the file menu's entries in order
  std::vector<Entree> m_importer;
  std::string m_titreFichier = "&Fichier", m_titreImporter = "&Importer", m_titreAide = "&?";
  std::string m_aideIndex = "&Rubriques d'aide...", m_aideApropos = "A &propos...";
  wxMenu* m_menuFichier = nullptr;
  wxMenu* m_menuImporter = nullptr;
  wxMenu* m_menuAide = nullptr;
  wxPanel* m_enfants = nullptr;  // the child area
  wxStaticText* m_lblGauge = nullptr;
  wxStaticText* m_lblQuestion = nullptr;
  CAnalyse* m_analyse = nullptr;
  std::array<std::string, 3> m_recents;  // the paths behind the recent entries
  std::string m_helpFile;
};

}  // namespace zuzevi
