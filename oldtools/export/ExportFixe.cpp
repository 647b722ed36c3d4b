/*
 * Writes each interview of the survey database as one line of fixed columns. CExport::Executer
 * walks the first answer table, starts every interview from a line of blanks and hands each
 * exported question to Ecrire, directly or through the recursion of Boucle when loops surround it.
 * The answer tables are opened once and shared by all questions, so a search leaves its recordset
 * standing on a row for the reads that follow. A value that does not fit its columns is counted
 * and put to the user, whose refusal travels back as false and ends the run.
 */
#include "oldtools/export/ExportFixe.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/export/Fixe.h"
#include "oldtools/export/ValeursBoucle.h"
#include "oldtools/export/VariablesExport.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace zuzevi {

namespace jet = platform::jet;

namespace {

// Null becomes an empty optional rather than 0, so that the writers can tell an unanswered field
// from a stored code 0.
std::optional<std::int32_t> EnCode(const jet::Value& v) {
  if (v.IsNull()) return std::nullopt;
  return v.ToLong(0);
}

// Gives the codes in the order of DonnerModalites, cut to the n entries it reports. With
// speciales, -3 is added first and -1 after it, each under its own flag of the question. Ecrire
// asks for them in the binary layout alone; Boucle walks the codes as loop iterations and must not
// get them.
std::vector<std::int32_t> Codes(std::int16_t index, bool speciales) {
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

class CExport {
 public:
  CExport(const std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre) : m_colonnage(colonnage), m_nombre(nombre) {}

  // Writes the answer of the entry standing on the recordset; false when
  // the user stops.
  bool Ecrire(std::string& ligne, const ColonnageQuestion& e, const jet::Recordset& rs, std::int32_t colonne) {
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(e.IndexQuestion)];
    // Answer fields are named by question code and rank, the rank counted from 1: code 12 gives
    // "12;1", then "12;2".
    const std::string prefixe = std::to_string(q.CodeQuestion) + ";";
    const auto champ = [&](int r) -> const jet::Value& { return LireChamp(rs, prefixe + std::to_string(r)); };
    std::int64_t rapporte = 0;
    switch (q.TypeQuestion) {
      case 4: {
        const jet::Value& v = champ(1);
        std::optional<std::string> texte;
        if (!v.IsNull()) texte = VersAnsi(v.ToText(), '#');  // as the other ANSI writers
        // On a misfit the message shows the text read back from the columns of the line, not the
        // full answer.
        if (!EcrireReponseOuverte(ligne, texte, colonne, e.Longueur))
          return PasAJour(q, DepuisAnsi(LireChamp(ligne, colonne, e.Longueur)), e.Longueur);
        return true;
      }
      case 3:
      case 8: {  // a date, as dd/mm/yyyy (a loop of type 3 writes nothing)
        if (q.PictureType == kPictureBoucle) return true;
        const jet::Value& v = champ(1);
        std::optional<std::string> texte;
        if (!v.IsNull()) texte = TexteDate(v.ToDouble(0));
        if (!EcrireReponseOuverte(ligne, texte, colonne, e.Longueur)) return PasAJour(q, *texte, e.Longueur);
        return true;
      }
      case 5: {
        const jet::Value& v = champ(1);
        std::optional<double> nombre;
        if (!v.IsNull()) nombre = v.AsDouble();
        if (!EcrireReponseNumerique(ligne, nombre, colonne, e.Longueur, m_options))
          return PasAJour(q, TexteNombre(*nombre), e.Longueur);
        return true;
      }
      case 1:
      case 6:
      case 7: {
        // At least one slot, which also keeps the division by nbMax below valid.
        const std::int16_t nbMax = std::max<std::int16_t>(q.NbMaxReponse, 1);
        if (e.EstBinaire) {
          const std::vector<std::int32_t> codes = Codes(e.IndexQuestion, true);
          // The zeros go in before the answers: each answer then marks its own place, and filling
          // later would wipe the marks.
          EcrireDansLigne(ligne, colonne, std::string(static_cast<std::size_t>(e.Longueur), '0'));
          for (int r = 1; r <= nbMax; ++r)
            if (!EcrireReponseBinaire(ligne, EnCode(champ(r)), colonne, e.Longueur, codes, rapporte) &&
                !PasAJour(q, std::to_string(rapporte), e.Longueur))
              return false;
          return true;
        }
        const std::vector<std::int32_t> codes = Codes(e.IndexQuestion, false);
        // The width is shared equally between the slots: 6 columns for 3 answers give 2 each, at
        // colonne, colonne + 2 and colonne + 4. A remainder, as with 7 columns, stays blank at the
        // end.
        const std::int64_t s = e.Longueur / nbMax;
        for (int k = 0; k < nbMax; ++k)
          if (!EcrireReponseCode(ligne, EnCode(champ(k + 1)), colonne + k * s, s, codes, m_options, rapporte) &&
              !PasAJour(q, std::to_string(rapporte), e.Longueur))
            return false;
        return true;
      }
      default:
        return true;
    }
  }

  // Counts the misfit before asking, so that accepted and refused ones are both in the total.
  // False means stop and climbs through Ecrire and Boucle to Executer.
  bool PasAJour(const QuestionQuestionnaire& q, const std::string& valeur, std::int64_t largeur) {
    ++m_nonConformes;
    return DemanderPoursuite(m_continuer, q.LibelleCourt, valeur, largeur);
  }

  // The occurrences of a looped entry, outermost loop slowest.
  bool Boucle(std::string& ligne, const ColonnageQuestion& e, const std::vector<std::int16_t>& boucles, std::size_t m,
              std::vector<jet::Recordset>& tables, std::int32_t cle, std::vector<std::int32_t>& cles,
              std::size_t& occurrence) {
    // m is the number of loops still to fix. The last entry of boucles is taken first and so
    // varies slowest; the resize drops codes left by deeper levels. With two loops of codes 1 and
    // 2, cles runs through (1,1), (1,2), (2,1), (2,2).
    if (m > 0) {
      for (std::int32_t code : Codes(boucles[m - 1], false)) {
        cles.resize(boucles.size() - m + 1);
        cles.back() = code;
        if (!Boucle(ligne, e, boucles, m - 1, tables, cle, cles, occurrence)) return false;
      }
      return true;
    }
    // The occurrence is counted before any test that may skip it, so an iteration without a row
    // leaves its own columns blank and does not shift the following ones.
    const std::size_t occ = occurrence++;
    if (occ >= e.Positions.size()) return true;
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(e.IndexQuestion)];
    if (q.NroTableReponse < 1 || static_cast<std::size_t>(q.NroTableReponse) > tables.size()) return true;
    jet::Recordset& rs = tables[static_cast<std::size_t>(q.NroTableReponse - 1)];
    // ChercherCleReponse returns true when there is no such row; that is no reason to stop the
    // export.
    if (ChercherCleReponse(rs, cle, cles, static_cast<std::int16_t>(cles.size()))) return true;
    return Ecrire(ligne, e, rs, e.Positions[occ]);
  }

  ResultatExportFixe Executer(const std::string& chemin, std::int32_t fin) {
    ResultatExportFixe r;
    const std::string temp = chemin + ".tmp";
    std::error_code ec;
    try {
      m_options = LireOptionsColonnage();
      jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
      const std::int16_t nbTables = DonnerNbTablesReponse(base);
      std::ofstream sortie(temp, std::ios::binary | std::ios::trunc);
      if (!sortie) {
        r.erreur = "Impossible d'écrire " + temp + ".";
        return r;
      }
      if (nbTables == 0) {
        // The stream was opened before this test, so an empty file exists to take the target's
        // place.
        sortie.close();
        std::filesystem::rename(temp, chemin);
        r.issue = IssueExport::SansTables;
        return r;
      }
      std::vector<jet::Recordset> tables;
      for (std::int16_t t = 1; t <= nbTables; ++t) {
        tables.push_back(base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
        tables.back().SetIndex("PrimaryKey");
      }
      std::vector<std::vector<std::int16_t>> boucles;
      // From the parent: an exported loop's answer is stored once per
      // iteration of the loops around it, not keyed by its own codes.
      for (std::int16_t k = 0; k < m_nombre; ++k)
        boucles.push_back(DonnerBouclesParentes(m_colonnage[static_cast<std::size_t>(k)].IndexQuestion));
      AfficherMessageEtat(LireTexteRessource(1342));
      // The reference stays valid because tables receives no more elements from here on.
      jet::Recordset& premiere = tables[0];
      const double total = static_cast<double>(premiere.RecordCount());
      bool arrete = false;
      if (!premiere.IsEOF()) premiere.MoveFirst();
      while (!arrete && !premiere.IsEOF()) {
        // fin is one past the last column: 81 gives 80 blanks. Whatever is not written later stays
        // blank.
        std::string ligne(static_cast<std::size_t>(std::max(fin - 1, 0)), ' ');
        const std::int32_t cle = premiere.GetField("Cle1").ToLong(0);
        // 0 not sought yet, 1 standing on the interview, 2 no row for it.
        std::vector<int> places(tables.size(), 0);
        // The first table is the one being walked, so it needs no search.
        places[0] = 1;
        // A refused identifier leaves the loop without setting arrete; m_arreteCle carries the
        // stop to the final result.
        if (m_options.EstId && !EcrireIdentifiant(ligne, cle, m_options.SizId) &&
            !PasAJourCle(std::to_string(cle), m_options.SizId))
          break;
        for (std::int16_t k = 0; k < m_nombre && !arrete; ++k) {
          const ColonnageQuestion& e = m_colonnage[static_cast<std::size_t>(k)];
          if (!e.EstExporte) continue;
          if (!boucles[static_cast<std::size_t>(k)].empty()) {
            std::vector<std::int32_t> cles;
            std::size_t occurrence = 0;
            const auto& b = boucles[static_cast<std::size_t>(k)];
            arrete = !Boucle(ligne, e, b, b.size(), tables, cle, cles, occurrence);
            continue;
          }
          const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(e.IndexQuestion)];
          if (q.NroTableReponse < 1 || q.NroTableReponse > nbTables) continue;
          const std::size_t t = static_cast<std::size_t>(q.NroTableReponse - 1);
          // One search per table and interview serves all its questions outside loops.
          if (places[t] == 0) places[t] = ChercherCleReponse(tables[t], cle, {}, 0) ? 2 : 1;
          if (places[t] == 2) continue;
          arrete = !Ecrire(ligne, e, tables[t], e.Debut);
        }
        // The unfinished line is dropped, so the file holds whole interviews only.
        if (arrete) break;
        ligne += "\r\n";
        sortie.write(ligne.data(), static_cast<std::streamsize>(ligne.size()));
        premiere.MoveNext();
        AfficherProgression(++r.interviews, total);
      }
      MasquerMessageEtat();
      sortie.close();
      // Stream errors persist, so this one test after closing covers every write. It must come
      // before the rename, which would otherwise put a truncated file over the earlier one.
      if (!sortie) throw std::runtime_error("Écriture de " + temp + " impossible.");
      for (jet::Recordset& t : tables) t.Close();
      base.Close();
      std::filesystem::rename(temp, chemin);
      r.issue = arrete || m_arreteCle ? IssueExport::Arrete : IssueExport::Fini;
    } catch (const std::exception& ex) {
      MasquerMessageEtat();
      // The stream is already closed by unwinding, and the error_code form keeps a failed removal
      // from throwing out of the handler.
      std::filesystem::remove(temp, ec);
      r.issue = IssueExport::Echec;
      r.erreur = ex.what();
    }
    r.nonConformes = m_nonConformes;
    return r;
  }

 private:
  bool PasAJourCle(const std::string& valeur, std::int64_t largeur) {
    ++m_nonConformes;
    m_arreteCle = !DemanderPoursuite(m_continuer, "Id", valeur, largeur);
    return !m_arreteCle;
  }

  // Held by reference: the caller's vector must outlive this object.
  const std::vector<ColonnageQuestion>& m_colonnage;
  std::int16_t m_nombre;
  OptionsColonnage m_options;
  bool m_continuer = true;
  bool m_arreteCle = false;
  std::int32_t m_nonConformes = 0;
};

}  // namespace

ResultatExportFixe ExporterFixe(const std::string& chemin, const std::vector<ColonnageQuestion>& colonnage,
                                std::int16_t nombre, std::int32_t finEnregistrement) {
  CExport x(colonnage, nombre);
  return x.Executer(chemin, finEnregistrement);
}

}  // namespace zuzevi
