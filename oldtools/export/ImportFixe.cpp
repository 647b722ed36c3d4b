/*
 * Imports a fixed-width file into the survey's answer tables, one interview per line and all lines
 * in one transaction. Executer prepares the tables, opens them and hands each line to Ligne. Ligne
 * saves the row of table 1 first, because the key read from it links the rows of the other tables;
 * it then walks the loops with Boucle and finally fills the loops' own answers with CodesBoucles.
 * Valeurs turns each field into named values, and Assurer finds or adds the row that takes them.
 * The loop steps share m_iterations, which is valid for one line only.
 */
#include "oldtools/export/ImportFixe.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/export/Fixe.h"
#include "oldtools/export/VariablesExport.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/EchecFichier.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

namespace {

// A line this far beyond its record is not a record of this layout.
constexpr std::size_t kMargeLigne = 65536;

// The order of the appended codes fixes the columns of a binary field: with 4 responses, column 5
// is the typed answer (-3) and column 6 the non-response (-1). If the question is not semi-open,
// -1 moves up to column 5.
std::vector<std::int32_t> CodesQuestion(std::int16_t index, bool speciales) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  DonnerModalites(index, libelles, codes, n);
  codes.resize(static_cast<std::size_t>(n));
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(index)];
  if (speciales && q.EstSemiOuverte) codes.push_back(-3);
  if (speciales && q.EstNonReponse) codes.push_back(-1);
  return codes;
}

using Champs = std::vector<std::pair<std::string, Value>>;

// The answer fields one field of the line gives; empty when it gives nothing.
Champs Valeurs(const ColonnageQuestion& e, const std::string& ligne, std::int32_t colonne, bool dansBoucle,
               const OptionsColonnage& o) {
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(e.IndexQuestion)];
  // Answer fields are named by question code and slot: slot 2 of question 12 is "12;2".
  const std::string prefixe = std::to_string(q.CodeQuestion) + ";";
  const std::string champ = LireChamp(ligne, colonne, e.Longueur);
  Champs r;
  switch (q.TypeQuestion) {
    case 4: {
      std::string t = champ;
      const auto d = t.find_first_not_of(' ');
      t = d == std::string::npos ? std::string() : t.substr(d, t.find_last_not_of(' ') - d + 1);
      // Within a loop a blank text gives nothing, since any value returned here makes Boucle
      // create the iteration's row. Outside loops the row exists anyway and receives the empty
      // text.
      if (!dansBoucle || !t.empty()) r.emplace_back(prefixe + "1", Value::Text(DepuisAnsi(t)));
      break;
    }
    case 3:
    case 8: {  // a date written dd/mm/yyyy; anything else is no date
      if (q.PictureType == kPictureBoucle) break;
      const auto d = champ.find_first_not_of(' ');
      const std::string t = d == std::string::npos ? std::string() : champ.substr(d, champ.find_last_not_of(' ') - d + 1);
      double jours = 0;
      if (LireTexteDate(t, jours))
        r.emplace_back(prefixe + "1", Value::Double(jours));
      else if (!dansBoucle)
        r.emplace_back(prefixe + "1", Value::Null());
      break;
    }
    case 5: {
      const ValeurLue v = LireReponseNumerique(champ, e.Longueur, o);
      // The not-asked fill is stored as null only outside loops; within one it must not bring an
      // iteration into being.
      if (v.genre == ValeurLue::Genre::Nul && !dansBoucle) r.emplace_back(prefixe + "1", Value::Null());
      if (v.genre == ValeurLue::Genre::Valeur) r.emplace_back(prefixe + "1", Value::Double(v.nombre));
      break;
    }
    case 1:
    case 6:
    case 7: {
      // At least 1, because the slot width below is divided by it.
      const std::int16_t nbMax = std::max<std::int16_t>(q.NbMaxReponse, 1);
      if (e.EstBinaire) {
        // The typed answer and non-response columns are looked up only outside loops.
        const auto codes = LireReponseBinaire(champ, CodesQuestion(e.IndexQuestion, !dansBoucle), nbMax);
        for (std::size_t k = 0; k < codes.size(); ++k)
          r.emplace_back(prefixe + std::to_string(k + 1), Value::Long(codes[k]));
        break;
      }
      const auto codes = CodesQuestion(e.IndexQuestion, false);
      // A length of 6 for 3 answers gives slots of 2 columns, starting at columns 1, 3 and 5 of
      // the field.
      const std::int64_t s = e.Longueur / nbMax;
      for (int k = 0; k < nbMax; ++k) {
        const ValeurLue v = LireReponseCode(LireChamp(champ, 1 + k * s, s), codes, o, q.EstSemiOuverte != 0);
        // Slots read as Nul or Rien add no field, and the slot number k + 1 is kept, so a gap
        // between two answers stays a gap.
        if (v.genre == ValeurLue::Genre::Valeur)
          r.emplace_back(prefixe + std::to_string(k + 1), Value::Long(static_cast<std::int32_t>(v.nombre)));
      }
      break;
    }
    default:
      break;
  }
  return r;
}

// Serves one import: Executer fills m_tables and m_boucles once, and both are then indexed by
// position, table t at t - 1 and question k of the layout at k.
class CImport {
 public:
  CImport(const std::vector<ColonnageQuestion>& c, std::int16_t n) : m_colonnage(c), m_nombre(n) {}

  void Ligne(const std::string& ligne, std::int32_t enqueteur) {
    jet::Recordset& t1 = m_tables[0];
    t1.AddNew();
    t1.SetField("CodeEnqueteur", Value::Long(enqueteur));
    std::map<std::size_t, Champs> nouvelles;  // table -> fields of its new row
    // `ordre` lists each table once, starting with table 1 (index 0), which gets a row even when
    // no field of the line belongs to it.
    std::vector<std::size_t> ordre{0};
    nouvelles[0];
    // Table 1's row must exist for its key: its own fields go in first.
    for (std::int16_t k = 0; k < m_nombre; ++k) {
      const ColonnageQuestion& e = m_colonnage[static_cast<std::size_t>(k)];
      // Questions inside loops wait for the second pass, as their rows need the interview key and
      // the loop codes.
      if (!e.EstExporte || !m_boucles[static_cast<std::size_t>(k)].empty()) continue;
      const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(e.IndexQuestion)];
      if (q.NroTableReponse < 1 || static_cast<std::size_t>(q.NroTableReponse) > m_tables.size()) continue;
      const std::size_t t = static_cast<std::size_t>(q.NroTableReponse - 1);
      if (!nouvelles.count(t)) ordre.push_back(t);
      Champs& c = nouvelles[t];
      for (auto& v : Valeurs(e, ligne, e.Debut, false, m_options)) c.push_back(std::move(v));
    }
    for (auto& [nom, v] : nouvelles[0]) t1.SetField(nom, v);
    t1.Update();
    // After Update the new row is not the current one; the bookmark moves to it so that its key
    // can be read.
    t1.SetBookmark(t1.LastModified());
    const std::int32_t cle = t1.GetLong("Cle1", 0);
    for (std::size_t t : ordre) {
      if (t == 0) continue;
      jet::Recordset& rs = m_tables[t];
      // No loop keys at this level: the row is identified by the interview key alone.
      AjouterCleReponse(rs, cle, {}, 0);
      for (auto& [nom, v] : nouvelles[t]) rs.SetField(nom, v);
      rs.Update();
    }
    // The map's keys do not contain the interview key, so entries left from the previous line
    // would mix two interviews.
    m_iterations.clear();
    for (std::int16_t k = 0; k < m_nombre; ++k) {
      const ColonnageQuestion& e = m_colonnage[static_cast<std::size_t>(k)];
      const auto& b = m_boucles[static_cast<std::size_t>(k)];
      if (!e.EstExporte || b.empty()) continue;
      std::vector<std::int32_t> cles;
      // Counts the leaf positions of one question across all its nested loops, so it restarts for
      // each question but not for each level.
      std::size_t occurrence = 0;
      Boucle(e, b, b.size(), cle, cles, occurrence, ligne);
    }
    // Runs last because a loop can hold several questions, and each of them may have added
    // iterations.
    CodesBoucles(cle);
  }

  // The codes a loop linked to a question of the interview level follows,
  // in that question's slots' order (empty when there is none).
  std::vector<std::int32_t> OrdreSource(const QuestionQuestionnaire& boucle, std::int32_t cle) {
    std::vector<std::int32_t> ordre;
    std::int16_t s = 0;
    if (boucle.TypeLiaison == 0 || !TrouverQuestionParCode(boucle.CodeQuestionSource, s, NbQuestions)) return ordre;
    const QuestionQuestionnaire& source = TabQuestions[static_cast<std::size_t>(s)];
    // A source that is itself inside a loop has a row per iteration and thus no single order to
    // follow.
    if (!DonnerBouclesQuestion(s).empty() || source.NroTableReponse < 1 ||
        static_cast<std::size_t>(source.NroTableReponse) > m_tables.size())
      return ordre;
    jet::Recordset& rs = m_tables[static_cast<std::size_t>(source.NroTableReponse - 1)];
    // A true result means that no row has these keys.
    if (ChercherCleReponse(rs, cle, {}, 0)) return ordre;
    for (std::int16_t k = 1; k <= source.NbMaxReponse; ++k) {
      const Value v = rs.GetField(std::to_string(source.CodeQuestion) + ";" + std::to_string(k));
      if (!v.IsNull()) ordre.push_back(v.ToLong(0));
    }
    return ordre;
  }

  // A loop over responses gets its own codes back from the iterations the
  // line gave rows to: in the order of the answers of the question it is
  // linked to (as the routing that sets it hands them), then of its
  // responses; its unused slots -2.
  void CodesBoucles(std::int32_t cle) {
    for (const auto& [boucleCles, codes] : m_iterations) {
      const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(boucleCles.first)];
      if (q.TypeQuestion < 1 || q.TypeQuestion > 3) continue;
      Champs c;
      std::int32_t k = 0;
      // Only a loop with no loop above it follows its source question; a nested one keeps the
      // order of its responses.
      std::vector<std::int32_t> ordre = boucleCles.second.empty() ? OrdreSource(q, cle) : std::vector<std::int32_t>{};
      for (std::int32_t code : CodesQuestion(boucleCles.first, false))
        if (std::find(ordre.begin(), ordre.end(), code) == ordre.end()) ordre.push_back(code);
      std::set<std::int32_t> pris;
      // With responses 1 to 5, source answers 5 then 2, and rows for 2, 3 and 5, `ordre` is 5, 2,
      // 1, 3, 4 and the slots receive 5, 2, 3. `pris` keeps a code repeated in the source from
      // taking two slots.
      for (std::int32_t code : ordre)
        if (codes.count(code) && pris.insert(code).second && k < q.NbMaxReponse)
          c.emplace_back(std::to_string(q.CodeQuestion) + ";" + std::to_string(++k), Value::Long(code));
      while (k < q.NbMaxReponse) c.emplace_back(std::to_string(q.CodeQuestion) + ";" + std::to_string(++k), Value::Long(-2));
      Assurer(q.NroTableReponse, cle, boucleCles.second, c);
    }
  }

  // Walks the loops from the last entry of b, the outermost, down to the first, trying each
  // response as a key. It returns true when something was stored below, so the levels above know
  // that their iteration needs a row too. At m = 0 all keys are set and one field is read.
  bool Boucle(const ColonnageQuestion& e, const std::vector<std::int16_t>& b, std::size_t m, std::int32_t cle,
              std::vector<std::int32_t>& cles, std::size_t& occurrence, const std::string& ligne) {
    if (m > 0) {
      bool stocke = false;
      const std::int16_t boucle = b[m - 1];
      const std::vector<std::int32_t> codes = CodesQuestion(boucle, false);
      for (std::size_t k = 0; k < codes.size(); ++k) {
        const std::int32_t code = codes[k];
        // Deeper levels leave `cles` longer, so it is cut back to this level before its last key
        // is set. With two loops it holds 1 key at m = 2 and 2 keys at m = 1.
        cles.resize(b.size() - m + 1);
        cles.back() = code;
        if (Boucle(e, b, m - 1, cle, cles, occurrence, ligne)) {
          stocke = true;
          cles.resize(b.size() - m + 1);
          cles.back() = code;
          // Filed under the loop and the keys above it, so the same inner loop has a separate set
          // for each outer iteration.
          m_iterations[{boucle, std::vector<std::int32_t>(cles.begin(), cles.end() - 1)}].insert(code);
          // The iteration's order is its response's place in the loop, as
          // data entry writes it.
          Assurer(TabQuestions[static_cast<std::size_t>(boucle)].NroTableReponseBoucle, cle, cles, {},
                  static_cast<std::int32_t>(k + 1));
        }
      }
      return stocke;
    }
    // The counter moves even when the field is empty, which keeps positions and keys in step: with
    // 3 inner responses, the second outer and third inner one read Positions[1 * 3 + 2], index 5.
    const std::size_t occ = occurrence++;
    if (occ >= e.Positions.size()) return false;
    const Champs c = Valeurs(e, ligne, e.Positions[occ], true, m_options);
    if (c.empty()) return false;
    Assurer(TabQuestions[static_cast<std::size_t>(e.IndexQuestion)].NroTableReponse, cle, cles, c);
    return true;
  }

  // The row of the keys in the table, edited or added; an added row's
  // Ordre is 1 unless `ordre` says, and `ordre` is set on a row found too
  // (its questions' answers may have made it first).
  void Assurer(std::int16_t table, std::int32_t cle, const std::vector<std::int32_t>& cles, const Champs& c,
               std::optional<std::int32_t> ordre = std::nullopt) {
    if (table < 1 || static_cast<std::size_t>(table) > m_tables.size()) return;
    jet::Recordset& rs = m_tables[static_cast<std::size_t>(table - 1)];
    const std::int16_t n = static_cast<std::int16_t>(cles.size());
    // Not every table needs an Ordre field; where it is absent, the order is left out.
    const bool avecOrdre = rs.FieldIndex("Ordre") >= 0;
    if (ChercherCleReponse(rs, cle, cles, n)) {
      AjouterCleReponse(rs, cle, cles, n);
      if (avecOrdre) rs.SetField("Ordre", Value::Long(ordre.value_or(1)));
    } else {
      // A row already there with nothing to change is not opened for editing.
      if (c.empty() && !(ordre && avecOrdre)) return;
      rs.Edit();
      if (ordre && avecOrdre) rs.SetField("Ordre", Value::Long(*ordre));
    }
    for (const auto& [nom, v] : c) rs.SetField(nom, v);
    rs.Update();
  }

  ResultatImportFixe Executer(const std::string& chemin, std::int32_t fin) {
    ResultatImportFixe r;
    // Number of the line being read, blank ones included. It is 0 until reading starts, which
    // tells the error text below whether a line can be named.
    std::int32_t numero = 0;
    AfficherMessageEtat(LireTexteRessource(1371));
    // Hides the status message on the early returns as well.
    struct Etat {
      ~Etat() { MasquerMessageEtat(); }
    } etat;
    try {
      bool existe = false;
      if (!ExisteTablesReponse(existe, &r.erreur)) return r;
      std::int32_t avant = 0;
      // Existing answer tables are prepared for the import and absent ones created; both happen
      // before the transaction starts.
      if (existe ? !PreparerTablesReponse(avant, &r.erreur) : !CreerTablesReponse(&r.erreur)) return r;
      std::int32_t enqueteur = 0;
      if (!AssurerEnqueteurImport(enqueteur, &r.erreur)) return r;
      std::ifstream f(chemin, std::ios::binary);
      if (!f) {
        r.erreur = "Impossible d'ouvrir " + chemin + ".";
        return r;
      }
      m_options = LireOptionsColonnage();
      // One entry per layout question, in the same order, so index k serves both vectors. An empty
      // entry means a question outside loops.
      for (std::int16_t k = 0; k < m_nombre; ++k)
        m_boucles.push_back(DonnerBouclesQuestion(m_colonnage[static_cast<std::size_t>(k)].IndexQuestion));
      jet::Database base = jet::Database::Open(CheminBaseEnquete);
      // The recordsets go before their database, also on a failure.
      struct Fermeture {
        std::vector<jet::Recordset>& tables;
        ~Fermeture() { tables.clear(); }
      } fermeture{m_tables};
      const std::int16_t nbTables = DonnerNbTablesReponse(base);
      for (std::int16_t t = 1; t <= nbTables; ++t) {
        // Choosing an index requires a table-type recordset, hence dbOpenTable.
        m_tables.push_back(base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
        m_tables.back().SetIndex("PrimaryKey");
      }
      // Ligne takes m_tables[0] without a test, so at least one table must be open.
      if (m_tables.empty()) throw std::runtime_error(LireTexteRessource(1341));
      AfficherMessageEtat(LireTexteRessource(1372));
      base.BeginTrans();
      std::string ligne;
      for (;;) {
        ligne.clear();
        char c = 0;
        // Tells an empty line from the end of the file, and lets a last line without a line feed
        // be imported.
        bool lu = false;
        ++numero;
        while (f.get(c)) {
          lu = true;
          if (c == '\n') break;
          // Dropping CR makes files with CR LF and with LF alone read the same.
          if (c == '\r') continue;
          // Bounds the memory used when the file has no line breaks; a negative `fin` counts as 0.
          if (ligne.size() >= static_cast<std::size_t>(std::max(fin, 0)) + kMargeLigne)
            throw std::runtime_error("ligne trop longue pour le colonnage.");
          ligne.push_back(c);
        }
        if (!lu) {
          --numero;
          break;
        }
        // Blank lines and a line holding a single zero byte are skipped, but they still count in
        // `numero`.
        if (ligne.find_first_not_of(' ') == std::string::npos || ligne == std::string(1, '\0')) continue;
        // With fin = 81 a line of 79 characters is short and one of 80 is not. The user is told,
        // and the line is imported all the same, its missing columns reading as empty fields.
        if (static_cast<std::int64_t>(ligne.size()) < std::int64_t{fin} - 1) {
          ++r.lignesCourtes;
          platform::ui::Prompter().MessageBox(LireTexteRessource(1373), platform::ui::AppTitle(),
                                              MB_OK | MB_ICONEXCLAMATION);
        }
        Ligne(ligne, enqueteur);
        ++r.lignes;
        AfficherProgression(r.lignes, 0);
      }
      base.CommitTrans();
      // The recordsets are closed after the commit and before the database properties are updated
      // and the database itself is closed.
      for (jet::Recordset& t : m_tables) t.Close();
      MajProprietesSaisie(base);
      base.Close();
      MasquerMessageEtat();
      r.ok = true;
    } catch (const std::exception& ex) {
      // The database rolls the open transaction back when it closes.
      MasquerMessageEtat();
      m_tables.clear();
      r.ok = false;
      r.ligneEnErreur = numero;
      // Nothing of the file is kept after a failure, so the count of imported lines goes back to
      // 0.
      r.lignes = 0;
      // A failed write concerns the database file, so its text names that file instead of a line
      // of the import.
      if (EstEchecEcriture(ex))
        r.erreur = TexteEchecFichier(CheminBaseEnquete, ex);
      else
        r.erreur = numero > 0 ? "Ligne " + std::to_string(numero) + " : " + ex.what() : std::string(ex.what());
    }
    return r;
  }

 private:
  // Held by reference: the caller's layout must outlive this object.
  const std::vector<ColonnageQuestion>& m_colonnage;
  std::int16_t m_nombre;
  OptionsColonnage m_options;
  std::vector<std::vector<std::int16_t>> m_boucles;
  std::vector<jet::Recordset> m_tables;
  // Per loop and keys of the levels above it: the codes the line gave rows to.
  std::map<std::pair<std::int16_t, std::vector<std::int32_t>>, std::set<std::int32_t>> m_iterations;
};

}  // namespace

ResultatImportFixe ImporterFixe(const std::string& chemin, const std::vector<ColonnageQuestion>& colonnage,
                                std::int16_t nombre, std::int32_t finEnregistrement) {
  // A new object for each call, since Executer appends to m_tables and m_boucles and expects them
  // empty.
  CImport x(colonnage, nombre);
  return x.Executer(chemin, finEnregistrement);
}

}  // namespace zuzevi
