/*
 * Writes the interviews of the survey database to a delimited text file, one line per record of
 * the first response table. The selection is checked first, then the output and the response
 * tables are opened, and ConstruireVariablesExport lays out the columns that names and values
 * share. For each interview, questions inside loops go through ExtraireValeursBoucle, and the
 * others are read from their own table, sought by the interview's key. The result carries the line
 * count, the outcome and the error text, and the output is completed by Terminer once the data has
 * been read.
 */
#include "oldtools/export/ExportAscii.h"

#include <exception>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/export/FichierSortie.h"
#include "oldtools/export/ValeursBoucle.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace jet = platform::jet;
namespace ui = platform::ui;

namespace {

// The list must hold at least n values. Empty values keep their place: a, nothing and b joined
// with ; give a;;b.
std::string Joindre(const std::vector<std::string>& valeurs, std::size_t n, const std::string& separateur) {
  std::string ligne;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) ligne += separateur;
    ligne += valeurs[k];
  }
  return ligne;
}

void Message(const std::string& texte) {
  ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

ResultatExportAscii ExporterAscii(const std::string& chemin, const SeparateursExport& sep, std::int16_t nombre,
                                  const std::vector<std::int32_t>& questions, bool noms, bool enNumeros) {
  ResultatExportAscii r;
  std::vector<std::int16_t> selection;
  for (std::int16_t i = 0; i < nombre && static_cast<std::size_t>(i) < questions.size(); ++i) {
    const std::int32_t iq = questions[static_cast<std::size_t>(i)];
    // The whole selection is checked before anything is opened, because the code below indexes
    // TabQuestions with these values directly.
    if (iq < 0 || iq >= NbQuestions || static_cast<std::size_t>(iq) >= TabQuestions.size()) {
      r.erreur = "Question hors du questionnaire.";
      return r;
    }
    selection.push_back(static_cast<std::int16_t>(iq));
  }
  try {
    CFichierSortie sortie;
    if (!sortie.Ouvrir(chemin, &r.erreur)) return r;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    const std::int16_t nbTables = DonnerNbTablesReponse(base);
    // With no response table the output is still completed, without any line, and the outcome is
    // SansTables.
    if (nbTables == 0) {
      base.Close();
      if (!sortie.Terminer(&r.erreur)) return r;
      Message(LireTexteRessource(1341));
      r.issue = IssueExport::SansTables;
      return r;
    }
    std::vector<jet::Recordset> tables;
    // Table numbers start at 1 and the vector at 0, so table t sits in cell t - 1. The index is
    // set here for the seeks by key.
    for (std::int16_t t = 1; t <= nbTables; ++t) {
      tables.push_back(base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
      tables.back().SetIndex("PrimaryKey");
    }
    AfficherMessageEtat(LireTexteRessource(1342));
    const std::vector<std::vector<std::int16_t>> boucles = DonnerBouclesSelection(selection);
    VariablesExport variables;
    if (!ConstruireVariablesExport(selection, boucles, sep, variables, &r.erreur)) {
      MasquerMessageEtat();
      return r;
    }
    // Done before the first line is written, because the table number is used below as a position
    // in tables without another test.
    for (std::size_t i = 0; i < selection.size(); ++i) {
      const std::int16_t nt = TabQuestions[static_cast<std::size_t>(selection[i])].NroTableReponse;
      if (boucles[i].size() > 4 || nt < 1 || nt > nbTables) {
        MasquerMessageEtat();
        r.erreur = "La question " + TabQuestions[static_cast<std::size_t>(selection[i])].LibelleCourt +
                   " ne peut pas être lue.";
        return r;
      }
    }
    const std::size_t nbColonnes = static_cast<std::size_t>(variables.nbVariables);
    if (noms) sortie.Ligne(Joindre(variables.noms, nbColonnes, sep.DelimiteurChamp));
    // This table drives the export. The reference stays valid because tables no longer grows from
    // here on.
    jet::Recordset& premiere = tables[0];
    const double total = static_cast<double>(premiere.RecordCount());
    std::vector<std::string> valeurs;
    if (!premiere.IsEOF()) premiere.MoveFirst();
    while (!premiere.IsEOF()) {
      // Emptied for each interview, so a question with no record leaves an empty column and not
      // the previous interview's value.
      valeurs.assign(nbColonnes, std::string());
      const std::int32_t cle = premiere.GetField("Cle1").ToLong(0);
      // 0 not sought, 1 standing on the interview; a failed seek is tried again.
      std::vector<int> places(tables.size(), 0);
      places[0] = 1;
      for (std::size_t i = 0; i < selection.size(); ++i) {
        const std::int16_t iq = selection[i];
        if (!boucles[i].empty()) {
          std::vector<std::int32_t> cles;
          std::int16_t combinaison = 0;
          ExtraireValeursBoucle(iq, boucles[i].size(), boucles[i], tables, cle, cles, valeurs, variables, i,
                                combinaison, sep, enNumeros);
          continue;
        }
        const std::size_t t = static_cast<std::size_t>(TabQuestions[static_cast<std::size_t>(iq)].NroTableReponse - 1);
        if (places[t] == 0) {
          // A true result means the interview was not found in that table: the column stays empty
          // and the next question of the same table seeks again.
          if (ChercherCleReponse(tables[t], cle, {}, 0)) continue;
          places[t] = 1;
        }
        // A question outside loops fills one column, the first one assigned to its place in the
        // selection.
        const std::size_t colonne = static_cast<std::size_t>(variables.premieresColonnes[i][0]);
        if (colonne < nbColonnes) valeurs[colonne] = LireValeurQuestion(iq, tables[t], sep, enNumeros, false);
      }
      sortie.Ligne(Joindre(valeurs, nbColonnes, sep.DelimiteurChamp));
      premiere.MoveNext();
      AfficherProgression(++r.lignes, total);
    }
    for (jet::Recordset& t : tables) t.Close();
    base.Close();
    MasquerMessageEtat();
    if (!sortie.Terminer(&r.erreur)) return r;
    // Set only once Terminer has succeeded; if it fails, the function returns with the outcome
    // untouched and the reason in erreur.
    r.issue = IssueExport::Fini;
    Message(FormaterTexteRessource(1343, {{"|1", 0.0}}));
    return r;
  } catch (const std::exception& e) {
    // The exception may come while the status message is showing, so it is taken down here too.
    // The count of lines written so far stays in the result.
    MasquerMessageEtat();
    r.issue = IssueExport::Echec;
    r.erreur = e.what();
    return r;
  }
}

}  // namespace zuzevi
