// fAnalyse, the tools window over the open survey (CheminBaseEnquete): the
// questionnaire as an outline, one item per question in questionnaire order
// (an item's position is its question's index), and the menus that run the
// tools on it.
#pragma once

#include <wx/frame.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/forms/CommonDialog.h"

class wxMenu;
class wxMenuBar;

namespace zuzevi {

class CMdiMain;

enum IdOutils {
  idOutilsOuvrir = wxID_HIGHEST + 400,
  idOutilsCompacter,
  idOutilsReparer,
  idOutilsImporterFixe,
  idOutilsExporterSpad,
  idOutilsExporterAscii,
  idOutilsExporterAsciiValeurs,
  idOutilsExporterFixe,
  idOutilsExporterAccess,
  idOutilsExporterAlceste,
  idOutilsExporterSPSS,
  idOutilsColonnage,
  idOutilsQuitter,
  idOutilsSupprimerTous,
  idOutilsSupprimerSelection,
  idOutilsFusionInterviews,
  idOutilsFusionMasque,
  idOutilsFusionMasqueId,
  idOutilsAnalyserQuestion,
  idOutilsAnalyserToutes,
  idOutilsModifierLC,
  idOutilsCoderOuverte,
  idOutilsInterviewsAleatoires,
  idOutilsInverserBoucle,
  idOutilsTransformerBoucle,
  idOutilsAideIndex,
  idOutilsAideApropos,
};

class CFenetreOutils : public wxFrame {
 public:
  explicit CFenetreOutils(CMdiMain& principale);

  // The load steps: captions, database test, then the questionnaire already
  // in memory (`questionnaireLu`) or read again, outline and filters.
  void Charger(bool questionnaireLu);
  void LireChaineRessource();
  bool TesterOuvertureBase();
  void AfficherQuestions();

  // Runs a menu command as the user's click does (the menu is opened first,
  // as a click on its title does).
  void RunCommand(int id);
  void OuvrirMenuOutils();

  // What the user sees (tests): per menu, its title then "title>entry" for
  // each entry ("-" a separator), with "!" before a disabled one.
  std::vector<std::string> Menus() const;
  std::vector<std::string> Outline() const;
  // Per item: the indent and picture kind the outline shows.
  std::vector<std::pair<int, int>> OutlineNiveaux() const;
  int Selection() const;
  void Selectionner(int position);
  bool MenuActif(int idOuTitre) const;
  bool MenuTitreActif(std::size_t position) const;

 private:
  void ConstruireMenus();
  void OnCommande(int id);
  // Whether this user cannot write the open survey.
  bool LectureSeule() const;
  bool QuestionOuverteChoisie() const;
  void MontrerSelection();
  bool ChoisirSortie(const std::string& extension, const std::string& filtre, bool sauver, std::string& chemin);
  void ExporterAscii(bool valeurs);
  void ExporterSpad();
  void ExporterSPSS();
  void LongueurFixe(bool exporter);
  void Maintenance(int id);
  void Analyser(bool toutes);
  void Fusionner(int id);
  void OutilBoucle(int id);
  void CoderOuverte();
  void InterviewsAleatoires();

  CMdiMain& m_principale;
  // The name of the command running, the title of its file dialogs.
  std::string m_commande;
  // The window's own file dialog: its titles never reach the main window's.
  platform::ui::forms::CCommonDialog m_dialogue;
  class COutlineQuestions* m_outline = nullptr;
  wxMenuBar* m_barre = nullptr;
};

}  // namespace zuzevi

namespace zuzevi {

// The main window's maker of this window (set at start by the program).
wxWindow* OuvrirFenetreOutils(CMdiMain& principale);

}  // namespace zuzevi
