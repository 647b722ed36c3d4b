/*
 * Imports a worksheet by reading it twice. AnalyserExcel first deduces the columns and the row
 * count, from which the questionnaire and tables are prepared; the second pass then writes one
 * interview per row. Both run inside ConstruireBase, so a failure in either leaves the target
 * alone. A false result with an empty error means the user stopped the import, and that convention
 * is carried up to the caller.
 */
#include "oldtools/import/Excel.h"

#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/InterviewsColonnes.h"
#include "oldtools/import/LectureExcel.h"
#include "oldtools/import/detail/TexteOutils.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"

namespace zuzevi {

using detail::NomFichier;

// Needs the questionnaire already loaded, because NbQuestions sets the width of every row.
bool EcrireInterviewsExcel(const std::string& chemin, const SeparateursTexte& s, bool noms, std::int32_t totalLignes,
                           std::int32_t enqueteur, std::string& erreur) {
  const std::size_t nq = static_cast<std::size_t>(NbQuestions);
  CLecteurExcel f;
  if (!f.Ouvrir(chemin, erreur)) {
    erreur = LireTexteRessource(1385) + " " + erreur;
    return false;
  }
  std::vector<std::string> cellules;
  std::uint32_t ligne = 0;
  // The heading row is read only to be passed over.
  if (noms && !f.LireLigne(cellules, ligne)) {
    erreur = f.Erreur().empty() ? LireTexteRessource(1384) : f.Erreur();
    return false;
  }
  CInterviewsColonnes ecriture;
  if (!ecriture.Ouvrir(s, enqueteur, erreur)) return false;
  std::int32_t compteur = 0;
  while (f.LireLigne(cellules, ligne)) {
    // Rows are brought to one cell per question: with five questions, a row of three cells gets
    // two empty ones, and cells past the fifth are dropped.
    cellules.resize(nq);
    if (!ecriture.Ecrire(cellules, erreur)) {
      erreur = "« " + NomFichier(chemin) + " », ligne " + std::to_string(ligne + 1) + " : " + erreur;
      return false;
    }
    ++compteur;
    // The status line repaints: every 256th line is enough.
    if (compteur % 256 == 0 || compteur == totalLignes) AfficherProgression(compteur, totalLignes);
    if (!AvancerImport(compteur, totalLignes)) {
      erreur.clear();  // stopped by the user
      return false;
    }
  }
  // LireLigne returns false both at the end of the sheet and on a read error; only the error text
  // tells them apart.
  if (!f.Erreur().empty()) {
    erreur = f.Erreur();
    return false;
  }
  return ecriture.Terminer(erreur);
}

bool ImporterExcelFichier(const std::string& chemin, const SeparateursTexte& s, bool noms, const std::string& cible,
                          std::string& erreur) {
  if (MemeFichier(cible, {chemin})) {
    erreur = "La base d'enquête « " + cible + " » ne peut pas remplacer le classeur importé.";
    return false;
  }
  std::string etape;
  auto montrer = [&](std::int32_t texte) {
    etape = LireTexteRessource(texte);
    AfficherMessageEtat(etape);
  };
  std::vector<ColonneTexte> colonnes;
  std::int32_t total = 0;
  bool arret = false;
  const bool ok = ConstruireBase(cible, [&](std::string& e) {
    montrer(1285);
    if (!CreerBaseEnquete(&e)) return false;
    montrer(1328);
    if (!AnalyserExcel(chemin, s, noms, colonnes, total, e)) {
      // The empty text is noted here because the final error would otherwise get the step's name
      // in front and look like a failure.
      arret = e.empty();
      return false;
    }
    if (colonnes.size() > 32767) {
      e = "« " + NomFichier(chemin) + " » : trop de colonnes.";
      return false;
    }
    std::int32_t enqueteur = 0;
    if (!PreparerBaseColonnes(colonnes, montrer, "Le questionnaire relu n'a pas le nombre de colonnes du classeur.",
                              enqueteur, e))
      return false;
    montrer(1329);
    if (!EcrireInterviewsExcel(chemin, s, noms, total, enqueteur, e)) {
      arret = e.empty();
      return false;
    }
    MasquerMessageEtat();
    return true;
  }, erreur);
  if (!ok && arret) erreur.clear();
  else if (!ok && !etape.empty()) erreur = etape + " : " + erreur;
  return ok;
}

}  // namespace zuzevi
