/*
 * Exports the chosen questions to a new database holding a single table, with one row per
 * interview. CConstruction first expands the questions into columns, one for each loop iteration
 * and answer position, and builds the table definition alongside. ExporterAccess then walks the
 * first response table, looks up the matching rows of the others and writes the fields by column
 * number, so the column list and the table's fields must keep the same order. The work is done in
 * a temporary file that replaces the target at the very end. CommandeExporterAccess puts the
 * question and file choices in front of this.
 */
#include "oldtools/toolswindow/ExportAccess.h"

#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/export/ValeursBoucle.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace jet = platform::jet;
namespace files = platform::files;
namespace ui = platform::ui;
using Value = jet::Value;

namespace {

constexpr const char* kTableExport = "Exportation Nuvra";
// Stored numeric answers equal to this are left unset in the export, like null ones.
constexpr double kNumeriqueManquant = -999999.99;

void MessageAccess(const std::string& texte, unsigned style = MB_OK | MB_ICONEXCLAMATION) {
  ui::Prompter().MessageBox(texte, ui::AppTitle(), style);
}

bool EstFermee(std::int16_t type) { return type == 1 || type == 6 || type == 7; }
// Type 8 is the date of older files.
bool EstDate(std::int16_t type) { return type == 3 || type == 8; }

// The first W characters (not bytes) of the text without points, W from the
// number of answer positions.
std::string Couper(const std::string& texte, std::int16_t nbMax) {
  // Leaves room for ":" and the position number within 50 characters: with nbMax = 12 the name
  // gets 49 - 2 = 47, and 47 + 1 + 2 = 50.
  const std::size_t largeur = 49 - std::to_string(nbMax).size();
  const std::string t = EnleverPoint(texte);
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut falls on
  // the first byte of the character in excess, so no character is split.
  for (std::size_t i = 0; i < t.size(); ++i)
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80 && ++n > largeur) return t.substr(0, i);
  return t;
}

// One column of the table: its question, the iteration codes of the loops
// around it (outermost first) and the answer position (1 for open and
// numeric questions).
struct Colonne {
  std::int16_t question = 0;
  std::vector<std::int32_t> cles;
  std::int16_t position = 1;
};

// The two vectors are parallel; nombre is the count the loops rely on.
struct Modalites {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t nombre = 0;
};

// The returned reference stays valid while other questions are added, because std::map does not
// move its elements. Champs depends on this: it holds one across recursive calls that may extend
// the cache. A failed read throws and leaves nothing cached.
const Modalites& ModalitesDe(std::int16_t iq, std::map<std::int16_t, Modalites>& cache) {
  auto it = cache.find(iq);
  if (it != cache.end()) return it->second;
  Modalites m;
  std::string erreur;
  if (!DonnerModalites(iq, m.libelles, m.codes, m.nombre, &erreur)) throw std::runtime_error(erreur);
  return cache.emplace(iq, std::move(m)).first->second;
}

class CConstruction {
 public:
  std::vector<Colonne> colonnes;
  jet::TableDef table{kTableExport, {}, {}};
  std::map<std::int16_t, Modalites> modalites;

  // False on a name clash (shown).
  bool Question(std::int16_t iq) {
    std::vector<std::int16_t> boucles = DonnerBouclesQuestion(iq);
    // A loop item itself is not one of its own iterations.
    if (!boucles.empty() && boucles.front() == iq) boucles.erase(boucles.begin());
    if (boucles.size() > 4) throw std::runtime_error("La question " + TabQuestions[static_cast<std::size_t>(iq)].LibelleCourt +
                                                     " est dans plus de quatre boucles.");
    std::vector<std::int32_t> cles;
    return Champs(iq, TabQuestions[static_cast<std::size_t>(iq)].LibelleCourt, boucles, boucles.size(), cles);
  }

 private:
  // Shared by all the questions of one export, so names that differ only in case clash even
  // between two questions.
  std::set<std::string> m_noms;  // upper case

  // Recurses from the outermost loop, the last in `boucles`, down to level 0, where the columns
  // are created. With an outer loop of 2 items, an inner one of 3 and a closed question of 2
  // positions, it makes 2 * 3 * 2 = 12 columns, named like "Q x outer x inner:1".
  bool Champs(std::int16_t iq, const std::string& nom, const std::vector<std::int16_t>& boucles, std::size_t niveau,
              std::vector<std::int32_t>& cles) {
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(iq)];
    // The cut is repeated at each level after a label is appended. Long names can become equal
    // this way, and Ajouter then refuses the second one.
    const std::string n = Couper(nom, q.NbMaxReponse);
    if (niveau != 0) {
      const Modalites& m = ModalitesDe(boucles[niveau - 1], modalites);
      for (std::int16_t k = 0; k < m.nombre; ++k) {
        // Pushed and popped around the call so that `cles` holds just the codes of the current
        // path, also when the call fails.
        cles.push_back(m.codes[static_cast<std::size_t>(k)]);
        const bool ok = Champs(iq, n + " x " + m.libelles[static_cast<std::size_t>(k)], boucles, niveau - 1, cles);
        cles.pop_back();
        if (!ok) return false;
      }
      return true;
    }
    if (EstFermee(q.TypeQuestion)) {
      for (std::int16_t k = 1; k <= q.NbMaxReponse; ++k)
        if (!Ajouter(n + ":" + std::to_string(k), jet::FieldType::Text, iq, cles, k)) return false;
    } else if (q.TypeQuestion == 4) {
      return Ajouter(n, jet::FieldType::Memo, iq, cles, 1);
    } else if (q.TypeQuestion == 5) {
      return Ajouter(n, jet::FieldType::Double, iq, cles, 1);
    } else if (EstDate(q.TypeQuestion) && q.PictureType == 1) {
      return Ajouter(n, jet::FieldType::Date, iq, cles, 1);
    }
    // A question type that matches no branch adds no column and is not an error; ExporterAccess
    // reports the case where no column results at all.
    return true;
  }

  bool Ajouter(const std::string& nom, jet::FieldType type, std::int16_t iq, const std::vector<std::int32_t>& cles,
               std::int16_t position) {
    if (!m_noms.insert(Majuscules(nom)).second) {
      MessageAccess("Le champ " + nom + " ne peut etre cree. Il est deja present..");
      return false;
    }
    // The field and its Colonne are added together, which keeps field number i and colonnes[i]
    // about the same thing. A clash returns before either is added.
    jet::FieldDef& f = table.AddField(nom, type, type == jet::FieldType::Text ? 255 : 0);
    f.allowZeroLength = type != jet::FieldType::Double;
    colonnes.push_back({iq, cles, position});
    return true;
  }
};

// The row of a table last sought for the interview: a key and whether a
// row has it.
struct Position {
  bool cherchee = false;
  bool trouvee = false;
  std::vector<std::int32_t> cles;
};

}  // namespace

// Points become spaces before the trim, so those at the ends vanish: ".a.b." gives "a b". A text
// of points and blanks alone gives an empty string.
std::string EnleverPoint(const std::string& texte) {
  std::string t = texte;
  for (char& c : t)
    if (c == '.') c = ' ';
  const std::size_t debut = t.find_first_not_of(' ');
  if (debut == std::string::npos) return {};
  return t.substr(debut, t.find_last_not_of(' ') - debut + 1);
}

// Turns a stored code into its label, or null where there is nothing to show: a null value, -2, a
// code without a label or an unreadable label list. For type 6, -1 is null too and codes from -3
// down are looked up like ordinary ones; for the other types they get the fixed non-response and
// semi-open labels.
Value DonnerModaliteEnClair(const Value& valeur, std::int16_t question) {
  if (valeur.IsNull()) return Value();
  const std::int32_t v = valeur.ToLong(0);
  if (v == -2) return Value();
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(question)];
  if (q.TypeQuestion != 6) {
    if (v == -1) return Value::Text(LibelleNonReponse);
    if (v <= -3) return Value::Text(LibelleSemiOuverte);
  } else if (v == -1) {
    return Value();
  }
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  if (!DonnerModalites(question, libelles, codes, n)) return Value();
  for (std::int16_t k = 0; k < n; ++k)
    if (codes[static_cast<std::size_t>(k)] == v) return Value::Text(libelles[static_cast<std::size_t>(k)]);
  return Value();
}

ResultatExportAccess ExporterAccess(const std::string& chemin, const std::vector<std::int16_t>& questions) {
  ResultatExportAccess r;
  // Checked before anything is created, since the later steps index TabQuestions without a test.
  for (const std::int16_t iq : questions)
    if (iq < 0 || iq >= NbQuestions || static_cast<std::size_t>(iq) >= TabQuestions.size()) {
      r.erreur = "Question hors du questionnaire.";
      return r;
    }
  const std::filesystem::path cible(chemin);
  std::string dossier = cible.parent_path().string();
  // A bare file name has no parent path; the current folder is used then.
  if (dossier.empty()) dossier = ".";
  // While not empty, it names a partial file that the handler below has to delete.
  std::string temp;
  try {
    CConstruction c;
    for (const std::int16_t iq : questions)
      if (!c.Question(iq)) {
        // Ajouter has already shown the message, so the error is only recorded here.
        r.erreur = "Nom de champ en double.";
        return r;
      }
    if (c.colonnes.empty()) {
      r.erreur = "Le choix ne donne aucune colonne à exporter.";
      MessageAccess(r.erreur);
      return r;
    }
    // A free name beside the target; the engine wants to create the file.
    temp = files::CreateTempFile("." + cible.filename().string() + ".", ".tmp", dossier);
    if (temp.empty() || !files::RemoveFile(temp)) throw std::runtime_error("Impossible d'écrire dans le dossier de " + chemin + ".");
    jet::Database sortie = jet::Database::Create(temp, jet::dbLangGeneral);
    sortie.CreateTable(c.table);
    r.colonnes = static_cast<std::int32_t>(c.colonnes.size());

    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    const std::int16_t nbTables = DonnerNbTablesReponse(base);
    // Without response tables the export still succeeds, with a table that has no rows; text 1341
    // is shown once the file is in place.
    bool sansTables = nbTables == 0;
    if (!sansTables) {
      std::vector<jet::Recordset> tables;
      for (std::int16_t t = 1; t <= nbTables; ++t) {
        tables.push_back(base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
        tables.back().SetIndex("PrimaryKey");
      }
      // Each column's table and field, found once.
      std::vector<std::int16_t> tableDe(c.colonnes.size(), -1);
      std::vector<std::string> champDe(c.colonnes.size());
      for (std::size_t i = 0; i < c.colonnes.size(); ++i) {
        const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(c.colonnes[i].question)];
        // NroTableReponse counts from 1, the vector from 0. A column left at -1 is skipped for
        // each interview and stays unset.
        if (q.NroTableReponse >= 1 && q.NroTableReponse <= nbTables) tableDe[i] = static_cast<std::int16_t>(q.NroTableReponse - 1);
        // Question code 12 at position 3 is read from the field "12;3".
        champDe[i] = std::to_string(q.CodeQuestion) + ";" + std::to_string(c.colonnes[i].position);
      }
      jet::Recordset export_ = sortie.OpenRecordset(kTableExport, jet::dbOpenTable);
      // One transaction spans the rows of all the interviews and is committed after the last.
      sortie.BeginTrans();
      jet::Recordset& premiere = tables[0];
      const double total = static_cast<double>(premiere.RecordCount());
      std::vector<Position> positions(tables.size());
      if (!premiere.IsEOF()) premiere.MoveFirst();
      while (!premiere.IsEOF()) {
        const std::int32_t cle = premiere.GetField("Cle1").ToLong(0);
        // What was found for the previous interview says nothing about this one, so the search
        // results are forgotten.
        for (Position& p : positions) p = Position();
        // The first table already stands on this interview's row, so a column outside any loop
        // reads it without a search.
        positions[0] = {true, true, {}};
        export_.AddNew();
        for (std::size_t i = 0; i < c.colonnes.size(); ++i) {
          if (tableDe[i] < 0) continue;
          const Colonne& col = c.colonnes[i];
          const std::size_t t = static_cast<std::size_t>(tableDe[i]);
          Position& p = positions[t];
          // Neighbouring columns with the same table and loop codes share one search: three answer
          // positions of one iteration cost one lookup and three reads.
          if (!p.cherchee || p.cles != col.cles) {
            // The result is negated: true from ChercherCleReponse means that no row was found.
            p.trouvee = !ChercherCleReponse(tables[t], cle, col.cles, static_cast<std::int16_t>(col.cles.size()));
            p.cherchee = true;
            p.cles = col.cles;
          }
          if (!p.trouvee) continue;
          const Value& v = LireChamp(tables[t], champDe[i]);
          const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(col.question)];
          if (q.TypeQuestion == 4) {
            export_.SetField(static_cast<int>(i), v);
          } else if (q.TypeQuestion == 5) {
            if (!v.IsNull() && v.ToDouble(0) != kNumeriqueManquant) export_.SetField(static_cast<int>(i), v);
          } else if (EstDate(q.TypeQuestion) && q.PictureType == 1) {
            // The stored number is wrapped as an OLE date to suit the Date column Champs created
            // for this type.
            if (!v.IsNull()) export_.SetField(static_cast<int>(i), Value::Date(jet::OleDate{v.ToDouble(0)}));
          } else {
            export_.SetField(static_cast<int>(i), DonnerModaliteEnClair(v, col.question));
          }
        }
        export_.Update();
        premiere.MoveNext();
        AfficherProgression(++r.interviews, total);
      }
      sortie.CommitTrans();
      export_.Close();
      for (jet::Recordset& t : tables) t.Close();
    }
    // Both databases are closed before the replacement, because Windows can refuse to replace a
    // file that is still open.
    base.Close();
    sortie.Close();
    if (!files::ReplaceFile(temp, chemin)) throw std::runtime_error("Impossible de remplacer " + chemin + ".");
    // The temporary name is gone after the replacement; clearing it leaves the handler nothing to
    // delete.
    temp.clear();
    MasquerMessageEtat();
    if (sansTables) MessageAccess(LireTexteRessource(1341));
    r.fini = true;
    return r;
  } catch (const std::exception& e) {
    // The recordsets and databases of the try block are already destroyed here, so their files are
    // released before the deletion. The suffixed names are side files an engine may leave next to
    // the database.
    MasquerMessageEtat();
    if (!temp.empty()) {
      files::RemoveFile(temp);
      for (const char* s : {"-journal", "-wal", "-shm"}) files::RemoveFile(temp + s);
    }
    r.erreur = e.what();
    // Rows counted before the failure went into the discarded file, so none are reported.
    r.interviews = 0;
    MessageAccess(r.erreur, MB_OK | MB_ICONSTOP);
    return r;
  }
}

bool CommandeExporterAccess(const std::function<void()>& montrer,
                            const std::function<std::optional<std::string>()>& choisirFichier) {
  Echange.ValeurDialogue = true;
  Echange.ModeDialogue = 0;
  // Set before the dialog is shown, so that one which writes no answer counts as cancelled.
  Echange.RetourDialogue = kFaux;
  montrer();
  if (Echange.RetourDialogue == kFaux) return false;
  // Copied out of Echange, and narrowed to question indexes, before the file choice runs; later
  // changes to the shared list cannot affect the export.
  const std::vector<std::int16_t> choix(Echange.TabSelection.begin(), Echange.TabSelection.end());
  const std::optional<std::string> chemin = choisirFichier();
  if (!chemin) return false;
  AfficherMessageEtat(LireTexteRessource(1792));
  const ResultatExportAccess r = ExporterAccess(*chemin, choix);
  if (r.fini)
    MessageAccess(FormaterTexteRessource(1795, {{"|1", *chemin}, {"|2", static_cast<double>(r.interviews)}}),
                  MB_OK | MB_ICONINFORMATION);
  return r.fini;
}

}  // namespace zuzevi
