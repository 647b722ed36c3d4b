/*
 * Exports interviews as a text corpus by walking the first response table in key order and looking
 * up the same interview in the other tables as questions need them. CommandeExporterAlceste
 * collects the two question lists and the path, then hands them to ALCExporter, which checks them,
 * writes the lines and reports through ResultatAlceste. Questions are passed as indexes into
 * TabQuestions, whose NroTableReponse tells which table holds the answers. Failures inside the
 * export are thrown and turned into an error text in one place.
 */
#include "oldtools/toolswindow/Alceste.h"

#include <exception>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/FichierSortie.h"
#include "oldtools/export/ValeursBoucle.h"
#include "oldtools/shell/Modalites.h"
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

void MessageAlceste(const std::string& texte) {
  ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

// CR LF, CR and LF each become one space.
std::string SansSautsDeLigne(const std::string& texte) {
  std::string r;
  r.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    // Skips to the LF of a CR LF pair while c still holds the CR, so the pair adds one space:
    // "a\r\nb" gives "a b".
    if (c == '\r' && i + 1 < texte.size() && texte[i + 1] == '\n') ++i;
    r += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return r;
}

}  // namespace

// Works byte by byte, which is sound for UTF-8 because 0x20 never occurs inside a multibyte
// character. Tabs and no-break spaces stay.
std::string EnleverBlanc(const std::string& texte) {
  std::string r;
  for (const char c : texte)
    if (c != ' ') r += c;
  return r;
}

ResultatAlceste ALCExporter(const std::string& chemin, const std::vector<std::int16_t>& textes,
                            const std::vector<std::int16_t>& descripteurs) {
  ResultatAlceste r;
  if (textes.empty()) {
    r.erreur = "Aucune question ouverte n'est choisie.";
    return r;
  }
  // Both lists are checked before the output is opened, because the code below indexes
  // TabQuestions without a test.
  for (const std::vector<std::int16_t>* liste : {&textes, &descripteurs})
    for (const std::int16_t iq : *liste)
      if (iq < 0 || iq >= NbQuestions || static_cast<std::size_t>(iq) >= TabQuestions.size()) {
        r.erreur = "Question hors du questionnaire.";
        return r;
      }
  try {
    CFichierSortie sortie;
    if (!sortie.Ouvrir(chemin, &r.erreur)) return r;
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    const std::int16_t nbTables = DonnerNbTablesReponse(base);
    if (nbTables == 0) {
      base.Close();
      // Terminer runs although no line was written, which is what leaves the empty file.
      // sansTables is set only after it succeeds, so a failure here is reported as an error.
      if (!sortie.Terminer(&r.erreur)) return r;
      MessageAlceste(LireTexteRessource(1341));
      r.sansTables = true;
      return r;
    }
    // Turns the 1-based table number into an index into tables: with 3 tables, number 3 gives 2,
    // while 0 or 4 throws.
    auto table = [&](std::int16_t iq) {
      const std::int16_t nt = TabQuestions[static_cast<std::size_t>(iq)].NroTableReponse;
      if (nt < 1 || nt > nbTables)
        throw std::runtime_error("La question " + TabQuestions[static_cast<std::size_t>(iq)].LibelleCourt +
                                 " ne peut pas être lue.");
      return static_cast<std::size_t>(nt - 1);
    };
    // The results are dropped; the calls are made for their exception, so that a question without
    // a readable table stops the export before the first interview.
    for (const std::vector<std::int16_t>* liste : {&textes, &descripteurs})
      for (const std::int16_t iq : *liste) table(iq);
    std::vector<jet::Recordset> tables;
    for (std::int16_t t = 1; t <= nbTables; ++t) {
      tables.push_back(base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
      // With the index set, the first table is walked in primary key order.
      tables.back().SetIndex("PrimaryKey");
    }
    AfficherMessageEtat(LireTexteRessource(1342));
    // This table decides which interviews are exported: one that has rows only in later tables
    // gets no lines.
    jet::Recordset& premiere = tables[0];
    const double total = static_cast<double>(premiere.RecordCount());
    if (!premiere.IsEOF()) premiere.MoveFirst();
    while (!premiere.IsEOF()) {
      const std::int32_t cle = premiere.GetField("Cle1").ToLong(0);
      // -1 not sought yet, 0 no row for this interview, 1 standing on it.
      std::vector<int> places(tables.size(), -1);
      places[0] = 1;
      auto placer = [&](std::size_t t) {
        // A true result from the search means no row, hence the reversed 0 and 1. The outcome is
        // kept in places, so a table is searched at most once per interview however many questions
        // it serves.
        if (places[t] < 0) places[t] = ChercherCleReponse(tables[t], cle, {}, 0) ? 0 : 1;
        return places[t] == 1;
      };
      std::string marque = "****";
      for (const std::int16_t iq : descripteurs) {
        const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(iq)];
        const std::size_t t = table(iq);
        // "NI" stays when the interview has no row or the field is Null, and -1 gives "NR".
        // Another code gives its label without spaces, or nothing after the underscore if the list
        // lacks it.
        std::string m = "NI";
        if (placer(t)) {
          const jet::Value& v = LireChamp(tables[t], std::to_string(q.CodeQuestion) + ";1");
          if (!v.IsNull()) {
            const std::int32_t code = v.ToLong(0);
            m.clear();
            if (code == -1) {
              m = "NR";
            } else {
              std::vector<std::string> libelles;
              std::vector<std::int32_t> codes;
              std::int16_t n = 0;
              if (!DonnerModalites(iq, libelles, codes, n, &r.erreur)) throw std::runtime_error(r.erreur);
              for (std::int16_t k = 0; k < n; ++k)
                if (codes[static_cast<std::size_t>(k)] == code) {
                  m = EnleverBlanc(libelles[static_cast<std::size_t>(k)]);
                  break;
                }
            }
          }
        }
        // Spaces separate the descriptors on this line, so label and value must hold none: "Avis
        // global" answered "Très bien" gives " *Avisglobal_Trèsbien".
        marque += " *" + EnleverBlanc(q.LibelleCourt) + "_" + m;
      }
      sortie.Ligne(marque);
      for (const std::int16_t iq : textes) {
        const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(iq)];
        const std::size_t t = table(iq);
        std::string ligne;
        if (placer(t)) {
          const jet::Value& v = LireChamp(tables[t], std::to_string(q.CodeQuestion) + ";1");
          if (!v.IsNull()) ligne = SansSautsDeLigne(v.ToText());
        }
        // Written even when empty, so an interview takes a fixed number of lines: with 2 open
        // questions, 1 marker and 2 answers.
        sortie.Ligne(ligne);
      }
      premiere.MoveNext();
      AfficherProgression(++r.interviews, total);
    }
    for (jet::Recordset& t : tables) t.Close();
    base.Close();
    MasquerMessageEtat();
    if (!sortie.Terminer(&r.erreur)) return r;
    r.fini = true;
    MessageAlceste(FormaterTexteRessource(1343, {{"|1", 0.0}}));
    return r;
  } catch (const std::exception& e) {
    MasquerMessageEtat();
    r.erreur = e.what();
    // The count goes back to zero because the interviews counted so far did not reach the target
    // file.
    r.interviews = 0;
    return r;
  }
}

bool CommandeExporterAlceste(const MontrerSelection& montrer, const ChoisirFichier& choisirFichier) {
  auto choisir = [&](std::int16_t mode, std::int32_t legende, std::vector<std::int16_t>& liste) {
    Echange.ValeurDialogue = false;
    Echange.ModeDialogue = mode;
    // Preset to false so that a picker closed without setting it counts as cancelled.
    Echange.RetourDialogue = kFaux;
    montrer(mode, legende);
    if (Echange.RetourDialogue == kFaux) return false;
    // Copied at once, because the second picker leaves its result in the same Echange.
    liste.assign(Echange.TabSelection.begin(), Echange.TabSelection.end());
    return true;
  };
  std::vector<std::int16_t> textes, descripteurs;
  if (!choisir(2, 1793, textes) || !choisir(1, 1794, descripteurs)) return false;
  const std::optional<std::string> chemin = choisirFichier();
  if (!chemin) return false;
  const ResultatAlceste r = ALCExporter(*chemin, textes, descripteurs);
  // The case without tables has already shown its own message in ALCExporter.
  if (!r.fini && !r.sansTables && !r.erreur.empty()) MessageAlceste(r.erreur);
  return r.fini;
}

}  // namespace zuzevi
