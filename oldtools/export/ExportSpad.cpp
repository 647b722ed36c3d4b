/*
 * Writes the selected questions as a SPAD base in text form: header, variables, individuals, then
 * the data matrix. CExportSpad::Executer first reads the interview keys, whose order fixes the row
 * of each individual, then EcrireEntete counts the variables and so sets the width of the matrix.
 * EcrireVariables goes through the same questions and loop combinations again, and the methods it
 * calls fill the matrix cells while they compute the statistics, which is why the matrix comes
 * last in the file. Closed questions become nominal variables, those of type 5 continuous ones,
 * and other types are passed over in both passes.
 */
#include "oldtools/export/ExportSpad.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/export/FichierSortie.h"
#include "oldtools/export/Speciales.h"
#include "oldtools/export/ValeursBoucle.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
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

// Marks a bound that is not set, and is also treated as missing when met as a value. It is
// compared by equality, so it must be this exact constant.
constexpr double kAbsent = -999999.99;
// Fills the numeric slots for which no answer was read; Continue turns it into the missing value
// declared in the header.
constexpr double kSansValeur = -888888.88;
// Lies outside the positions in the list of modalities, which start at 0.
constexpr std::int16_t kSansReponse = -2;
constexpr char kCrLf[] = "\r\n";

std::string N(std::int64_t n) { return std::to_string(n); }
std::string F(double x) { return FormaterNombreSpad(x); }

// A double quote would end the quoted text early: SPAD gets an apostrophe.
std::string Cite(std::string texte) {
  std::replace(texte.begin(), texte.end(), '"', '\'');
  return "\"" + texte + "\"";
}

bool EstFermee(const QuestionQuestionnaire& q) {
  return q.TypeQuestion == 1 || q.TypeQuestion == 6 || q.TypeQuestion == 7;
}

// The two vectors run in parallel. An entry's position is what counts: position + 1 is the value
// written to the matrix and the number given to the modality.
struct ModalitesSpad {
  std::vector<std::string> libelles;  // UTF-8
  std::vector<std::int32_t> codes;
};

class CExportSpad {
 public:
  // m_modalites gets one slot per question at once and is not resized later, so the references
  // that Modalites returns stay valid while other questions are loaded.
  CExportSpad(std::vector<std::int16_t> selection, std::string date)
      : m_selection(std::move(selection)), m_date(std::move(date)), m_modalites(TabQuestions.size()) {}

  ResultatExportSpad Executer(const std::string& chemin) {
    ResultatExportSpad r;
    try {
      jet::Database base = jet::Database::Open(CheminBaseEnquete);
      const std::int16_t nbTables = DonnerNbTablesReponse(base);
      if (nbTables == 0) {
        base.Close();
        ui::Prompter().MessageBox(LireTexteRessource(1341), ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
        r.issue = IssueExport::SansTables;
        return r;
      }
      for (std::int16_t t = 1; t <= nbTables; ++t) {
        m_tables.push_back(base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
        m_tables.back().SetIndex("PrimaryKey");
      }
      m_tableSemi = EstTableExistante("NUV SemiOuverte", base);
      for (std::int16_t iq : m_selection) {
        m_boucles.push_back(DonnerBouclesQuestion(iq));
        // This and the next check come before the output is opened, so a refused selection does
        // not touch the target. LireFermees and LireNumeriques rely on the table number checked
        // here and do not test it again.
        if (m_boucles.back().size() > 4) return Echec(r, "Une question est dans plus de quatre boucles.");
        const QuestionQuestionnaire& q = Q(iq);
        if ((EstFermee(q) || q.TypeQuestion == 5) && (q.NroTableReponse < 1 || q.NroTableReponse > nbTables))
          return Echec(r, "La question " + q.LibelleCourt + " n'a pas de table de réponses.");
      }
      if (!m_sortie.Ouvrir(chemin, &r.erreur)) return Echec(r, r.erreur);
      EcrireDebut();
      // The order matters: the header needs the number of keys, and EcrireVariables needs the
      // m_nbVariables that the header pass sets.
      LireCles();
      std::string titre = std::filesystem::path(CheminBaseEnquete).filename().string();
      // Drops the last four characters, the dot and a three-letter extension: "etude.mdb" gives
      // "etude". A name shorter than four gives an empty title.
      titre.resize(titre.size() >= 4 ? titre.size() - 4 : 0);
      EcrireEntete(titre, base);
      EcrireVariables(base);
      for (jet::Recordset& t : m_tables) t.Close();
      m_tables.clear();
      base.Close();
      MasquerMessageEtat();
      // The export counts as finished only once the output has been completed without error.
      if (!m_sortie.Terminer(&r.erreur)) return Echec(r, r.erreur);
      r.issue = IssueExport::Fini;
      r.individus = static_cast<std::int32_t>(m_cles.size());
      r.variables = m_nbVariables;
      return r;
    } catch (const std::exception& e) {
      return Echec(r, e.what());
    }
  }

 private:
  static const QuestionQuestionnaire& Q(std::int16_t iq) { return TabQuestions[static_cast<std::size_t>(iq)]; }

  // Returns r itself so that callers can fail in one statement; the status message is hidden here
  // for every failing path.
  ResultatExportSpad& Echec(ResultatExportSpad& r, const std::string& erreur) {
    MasquerMessageEtat();
    r.issue = IssueExport::Echec;
    r.erreur = erreur;
    return r;
  }

  // Loads the modalities of a question once and keeps them. The header counts and the variable
  // lists must agree, and both take this one list: the ordinary codes, then -1 if non-response is
  // allowed, then the semi-open answers for type 1.
  const ModalitesSpad& Modalites(std::int16_t iq, jet::Database& base) {
    std::optional<ModalitesSpad>& m = m_modalites[static_cast<std::size_t>(iq)];
    if (m) return *m;
    const QuestionQuestionnaire& q = Q(iq);
    std::vector<std::string> libelles;
    std::vector<std::int32_t> codes;
    std::int16_t n = 0;
    DonnerModalites(iq, libelles, codes, n);
    libelles.resize(static_cast<std::size_t>(n));
    codes.resize(static_cast<std::size_t>(n));
    if (q.EstNonReponse) {
      libelles.push_back(LibelleNonReponse);
      codes.push_back(-1);
      ++n;
    }
    if (q.TypeQuestion == 1 && q.EstSemiOuverte) LireReponsesSemiOuvertes(iq, libelles, codes, n, m_tableSemi, base);
    // The slot is filled only after the reads, so one that throws does not leave an empty list
    // looking loaded.
    m.emplace();
    for (std::int16_t k = 0; k < n; ++k) {
      m->libelles.push_back(libelles[static_cast<std::size_t>(k)]);
      m->codes.push_back(codes[static_cast<std::size_t>(k)]);
    }
    return *m;
  }

  void EcrireDebut() {
    for (const char* l : {"BASE = (", "CONTENU = (", "MEMO , FICHIER, ENTETE, VARIABLES, INDIVIDUS, MATRICE_RECTANGLE",
                          "),", "MEMO =(", "\"\"", "),", "FICHIER =("})
      m_sortie.Ligne(l);
    std::string date = m_date;
    // Without a given date, today's local date is used, in the form dd/mm/yyyy.
    if (date.empty()) {
      const std::time_t t = std::time(nullptr);
      std::tm tm{};
      localtime_r(&t, &tm);
      char b[16];
      std::strftime(b, sizeof b, "%d/%m/%Y", &tm);
      date = b;
    }
    m_sortie.Ligne("date_creation = \"" + date + "\"");
    m_sortie.Ligne("),");
  }

  // Keeps the keys in the order of the first table. Index i in m_cles is the individual everywhere
  // below: in the answer blocks, the matrix rows and the numbered list.
  void LireCles() {
    jet::Recordset& rs = m_tables[0];
    if (rs.IsEOF()) return;
    rs.MoveFirst();
    m_cles.reserve(static_cast<std::size_t>(std::max<std::int64_t>(rs.RecordCount(), 0)));
    for (; !rs.IsEOF(); rs.MoveNext()) m_cles.push_back(rs.GetField("Cle1").ToLong(0));
  }

  void EcrireEntete(const std::string& titre, jet::Database& base) {
    std::int64_t variables = 0, nominales = 0, continues = 0, modalites = 0, maximum = 0;
    for (std::size_t i = 0; i < m_selection.size(); ++i) {
      const QuestionQuestionnaire& q = Q(m_selection[i]);
      const std::int64_t c = DonnerNbCombinaisons(m_boucles[i]);
      if (EstFermee(q)) {
        const std::int64_t m = static_cast<std::int64_t>(Modalites(m_selection[i], base).codes.size());
        // A multiple question gives one yes/no variable per modality and combination, a single one
        // gives one variable per combination. With 3 combinations and 5 modalities that is 15
        // variables and 30 modalities for the multiple question, but 3 and 15 for the single one.
        if (q.EstMultiple) {
          variables += c * m, nominales += c * m, modalites += 2 * c * m, maximum = std::max<std::int64_t>(maximum, 2);
        } else {
          variables += c, nominales += c, modalites += c * m, maximum = std::max(maximum, m);
        }
      } else if (q.TypeQuestion == 5) {
        variables += c, continues += c;
      }
    }
    const std::size_t ni = m_cles.size();
    // The matrix is held whole: past 2^29 cells (4 GB) the export is refused.
    if (variables > kMax16 * 64LL || static_cast<double>(variables) * static_cast<double>(ni) > 536870912.0)
      throw std::runtime_error("La base SPAD serait trop grande (" + N(variables) + " variables, " +
                               N(static_cast<std::int64_t>(ni)) + " individus).");
    m_nbVariables = static_cast<std::int32_t>(variables);
    // The missing values declared here must match the cells: Continue stores 999999, while
    // Nominale and OuiNon leave 0 for no answer.
    for (const std::string& l :
         {std::string("ENTETE =("), "titre = " + Cite(titre) + ",", std::string("sous_titre = \"\","),
          "nombre_individus = " + N(static_cast<std::int64_t>(ni)) + ",", std::string("long_ident_individus = 6,"),
          std::string("long_libel_individus = 4,"), "nombre_variables = " + N(variables) + ",",
          std::string("long_ident_variables = 4,"), std::string("long_libel_variables = 60,"),
          "nombre_variables_continues = " + N(continues) + ",", std::string("nombre_intervalles = 60,"),
          std::string("maximum_intervalles = 5,"), "nombre_variables_nominales = " + N(nominales) + ",",
          std::string("nombre_variables_texte = 0,"), "nombre_modalites = " + N(modalites) + ",",
          std::string("long_ident_modalites = 4,"), std::string("long_libel_modalites = 20,"),
          "maximum_modalites = " + N(maximum) + ",", std::string("type_mesure = nil,"),
          std::string("libel_type_mesure = \"\","), std::string("manquante_continue = 999999.0,"),
          std::string("manquante_nominale = 0,"), std::string("recodage_nominale = non,"),
          std::string("manquante_texte = \"\""), std::string("),")})
      m_sortie.Ligne(l);
  }

  // Rows are individuals from 0, columns are variables from 1, as SPAD numbers them. With 10
  // variables, individual 2 and variable 3 fall on cell 22.
  double& Cellule(std::size_t i, std::int64_t v) {
    return m_matrice[i * static_cast<std::size_t>(m_nbVariables) + static_cast<std::size_t>(v - 1)];
  }

  // A fraction, not a percentage: 5 missing out of 20 give 0.25. With no individuals it is 0
  // instead of a division by zero.
  double Ratio(std::int64_t manquants) const {
    return m_cles.empty() ? 0.0 : static_cast<double>(manquants) / static_cast<double>(m_cles.size());
  }

  // The SPAD positions of every individual's slots for one combination.
  std::vector<std::int16_t> LireFermees(std::int16_t iq, const std::vector<std::int32_t>& cles, jet::Database& base) {
    const QuestionQuestionnaire& q = Q(iq);
    const ModalitesSpad& m = Modalites(iq, base);
    const std::size_t slots = static_cast<std::size_t>(std::max<std::int16_t>(q.NbMaxReponse, 1));
    // Slots of one individual lie side by side, at i * slots + s. Everything starts as unanswered,
    // so a missing row, a null field or an unknown code needs no further handling.
    std::vector<std::int16_t> bloc(m_cles.size() * slots, kSansReponse);
    jet::Recordset& rs = m_tables[static_cast<std::size_t>(q.NroTableReponse - 1)];
    const std::string prefixe = std::to_string(q.CodeQuestion) + ";";
    std::vector<std::string> champs;
    for (std::size_t s = 0; s < slots; ++s) champs.push_back(prefixe + std::to_string(s + 1));
    for (std::size_t i = 0; i < m_cles.size(); ++i) {
      if (ChercherCleReponse(rs, m_cles[i], cles, static_cast<std::int16_t>(cles.size()))) continue;
      for (std::size_t s = 0; s < static_cast<std::size_t>(q.NbMaxReponse); ++s) {
        const jet::Value& v = LireChamp(rs, champs[s]);
        if (v.IsNull()) continue;
        // The code is replaced by its position in the list: with codes 1, 2, 5, -1 an answer 5
        // becomes 2, which Nominale writes as 3.
        const auto it = std::find(m.codes.begin(), m.codes.end(), v.ToLong(0));
        if (it != m.codes.end()) bloc[i * slots + s] = static_cast<std::int16_t>(it - m.codes.begin());
      }
    }
    return bloc;
  }

  // Gives one value per individual in the order of m_cles; kSansValeur remains where the row is
  // absent or the field null.
  std::vector<double> LireNumeriques(std::int16_t iq, const std::vector<std::int32_t>& cles) {
    const QuestionQuestionnaire& q = Q(iq);
    std::vector<double> valeurs(m_cles.size(), kSansValeur);
    jet::Recordset& rs = m_tables[static_cast<std::size_t>(q.NroTableReponse - 1)];
    const std::string champ = std::to_string(q.CodeQuestion) + ";1";
    for (std::size_t i = 0; i < m_cles.size(); ++i) {
      if (ChercherCleReponse(rs, m_cles[i], cles, static_cast<std::int16_t>(cles.size()))) continue;
      const jet::Value& v = LireChamp(rs, champ);
      if (!v.IsNull()) valeurs[i] = v.ToDouble(kSansValeur);
    }
    return valeurs;
  }

  // Fills column v of the matrix and returns the rest of the variable's entry, to be put after the
  // text of Debut. Only the first slot of each individual is read.
  std::string Nominale(const ModalitesSpad& m, const std::vector<std::int16_t>& bloc, std::size_t slots,
                       std::int64_t v) {
    std::vector<std::int64_t> comptes(m.codes.size(), 0);
    std::int64_t manquants = 0;
    for (std::size_t i = 0; i < m_cles.size(); ++i) {
      const std::int16_t p = bloc[i * slots];
      if (p == kSansReponse) {
        Cellule(i, v) = 0;
        ++manquants;
      } else {
        Cellule(i, v) = p + 1;
        ++comptes[static_cast<std::size_t>(p)];
      }
    }
    const std::size_t nm = m.codes.size();
    std::string t = N(manquants) + "," + F(Ratio(manquants)) + ", 1, " + N(static_cast<std::int64_t>(nm)) + "," +
                    kCrLf + N(static_cast<std::int64_t>(nm)) + ",(" + kCrLf;
    for (std::size_t k = 0; k < nm; ++k) {
      const std::string c = N(comptes[k]);
      t += "(" + N(static_cast<std::int64_t>(k + 1)) + ", " + Cite(m.libelles[k]) + "," + Cite(m.libelles[k]) + "," +
           c + "," + c + ")";
      // The last modality also closes the list and the variable; with no modality at all, the line
      // after the loop does it.
      t += k + 1 < nm ? std::string(",") + kCrLf : std::string(")),");
    }
    if (nm == 0) t += ")),";
    return t;
  }

  // Fills the nm columns from v on and writes their entries itself, unlike Nominale and Continue.
  // In the cells 1 is yes and 2 is no, the order in which the two modalities are listed.
  void OuiNon(const QuestionQuestionnaire& q, const ModalitesSpad& m, const std::vector<std::int16_t>& bloc,
              std::size_t slots, std::int64_t v) {
    const std::size_t nm = m.codes.size();
    std::vector<std::int64_t> oui(nm, 0);
    std::int64_t sansReponse = 0;
    for (std::size_t i = 0; i < m_cles.size(); ++i) {
      // An empty first slot makes the individual unanswered for all the modalities. The cells are
      // left at the 0 they got when the matrix was allocated.
      if (bloc[i * slots] == kSansReponse) {
        ++sansReponse;
        continue;
      }
      for (std::size_t r = 0; r < nm; ++r) Cellule(i, v + static_cast<std::int64_t>(r)) = 2;
      // A code given twice counts once.
      for (std::size_t s = 0; s < slots; ++s) {
        const std::int16_t p = bloc[i * slots + s];
        // Empty slots after the first are negative and must not be used as an index.
        if (p < 0 || static_cast<std::size_t>(p) >= nm) continue;
        double& c = Cellule(i, v + p);
        if (c != 1) ++oui[static_cast<std::size_t>(p)];
        c = 1;
      }
    }
    for (std::size_t r = 0; r < nm; ++r) {
      // Those who answered without choosing this modality: out of 100 individuals, 10 unanswered
      // and 30 yes leave 60 no.
      const std::int64_t non = static_cast<std::int64_t>(m_cles.size()) - sansReponse - oui[r];
      m_sortie.Ligne("(" + N(v + static_cast<std::int64_t>(r)) + ", nominal, \"\", " +
                     Cite(q.LibelleCourt + N(static_cast<std::int64_t>(r + 1))) + "," +
                     Cite(q.LibelleLong + " " + m.libelles[r]) + "," + N(sansReponse) + "," + F(Ratio(sansReponse)) +
                     ", 1, 2,");
      m_sortie.Ligne("2,(");
      m_sortie.Ligne("  (1,\"Oui\",\"Oui\"," + N(oui[r]) + "," + N(oui[r]) + "),");
      m_sortie.Ligne("  (2,\"Non\",\"Non\"," + N(non) + "," + N(non) + "))),");
    }
  }

  // Fills column v and gathers sums in one pass, leaving missing values out of the statistics but
  // counting them. The returned text completes the one from Debut.
  std::string Continue(const QuestionQuestionnaire& q, const std::vector<double>& valeurs, std::int64_t v) {
    double somme = 0, carres = 0, mini = 1E+30, maxi = -1E+30;
    std::int64_t n = 0, manquants = 0;
    for (std::size_t i = 0; i < m_cles.size(); ++i) {
      const double x = valeurs[i];
      if (x == kAbsent || x == kSansValeur) {
        Cellule(i, v) = 999999;
        ++manquants;
        continue;
      }
      somme += x, carres += x * x, ++n;
      maxi = std::max(maxi, x), mini = std::min(mini, x);
      Cellule(i, v) = x;
    }
    // No value at all: the statistics are 0 rather than undefined.
    double moyenne = 0, ecart = 0;
    if (n > 0) {
      moyenne = somme / static_cast<double>(n);
      // Standard deviation over n, from the mean of squares: values 2 and 4 give 10 - 9, so 1.
      // Rounding can make the difference slightly negative when the values are nearly equal, hence
      // the floor at 0 before the root.
      ecart = std::sqrt(std::max(0.0, carres / static_cast<double>(n) - moyenne * moyenne));
    } else {
      mini = maxi = 0;
    }
    // Bounds set on the question take precedence; otherwise the observed extremes stand in for
    // them.
    const double bas = q.BorneMin != kAbsent ? q.BorneMin : mini;
    const double haut = q.BorneMax != kAbsent ? q.BorneMax : maxi;
    return N(manquants) + "," + F(Ratio(manquants)) + "," + F(bas) + "," + F(haut) + "," + kCrLf + F(moyenne) + "," +
           F(ecart) + "," + F(mini) + "," + F(maxi) + "," + "1,(" + kCrLf + "(0.0, 0))),";
  }

  std::string Debut(std::int64_t v, const char* genre, const QuestionQuestionnaire& q, const std::string& ident,
                    const std::string& libelle) {
    return "(" + N(v) + ", " + genre + ", \"\", " + Cite(q.LibelleCourt + ident) + "," + Cite(q.LibelleLong + libelle) +
           ",";
  }

  void EcrireVariables(jet::Database& base) {
    m_sortie.Ligne("VARIABLES = (");
    // Must be zeroed here: OuiNon does not write the cells of unanswered individuals.
    m_matrice.assign(m_cles.size() * static_cast<std::size_t>(m_nbVariables), 0.0);
    AfficherMessageEtat(LireTexteRessource(1289));
    // v is the number of the next variable. It must advance exactly as EcrireEntete counted, since
    // the matrix has just that many columns.
    std::int64_t v = 1;
    for (std::size_t i = 0; i < m_selection.size(); ++i) {
      const std::int16_t iq = m_selection[i];
      const QuestionQuestionnaire& q = Q(iq);
      const std::int32_t c = DonnerNbCombinaisons(m_boucles[i]);
      // A question outside loops has one combination with no keys; a loop without modalities gives
      // none, and the question then adds no variable.
      for (std::int32_t j = 0; j < c; ++j) {
        std::vector<std::int32_t> cles;
        std::string ident, libelle;
        DecoderCombinaison(j, m_boucles[i], cles, ident, libelle);
        if (EstFermee(q)) {
          const ModalitesSpad& m = Modalites(iq, base);
          const std::vector<std::int16_t> bloc = LireFermees(iq, cles, base);
          const std::size_t slots = static_cast<std::size_t>(std::max<std::int16_t>(q.NbMaxReponse, 1));
          if (q.EstMultiple) {
            OuiNon(q, m, bloc, slots, v);
            v += static_cast<std::int64_t>(m.codes.size());
          } else {
            const std::string stats = Nominale(m, bloc, slots, v);
            m_sortie.Ligne(Debut(v, "nominal", q, ident, libelle) + stats);
            ++v;
          }
        } else if (q.TypeQuestion == 5) {
          const std::string stats = Continue(q, LireNumeriques(iq, cles), v);
          m_sortie.Ligne(Debut(v, "continu", q, ident, libelle) + stats);
          ++v;
        }
      }
      AfficherProgression(static_cast<double>(i + 1), static_cast<double>(m_selection.size()));
    }
    m_sortie.Ligne("),");
    m_sortie.Ligne("INDIVIDUS = (");
    for (std::size_t k = 1; k <= m_cles.size(); ++k)
      m_sortie.Ligne("(" + N(static_cast<std::int64_t>(k)) + ", \"" + IdentifiantIndividuSpad(static_cast<std::int32_t>(k)) +
                     "\",\"\"),");
    m_sortie.Ligne("),");
    m_sortie.Ligne("MATRICE_RECTANGLE = (");
    AfficherMessageEtat(LireTexteRessource(1724));
    const std::size_t nv = static_cast<std::size_t>(m_nbVariables);
    for (std::size_t i = 0; i < m_cles.size(); ++i) {
      std::string ligne = "(";
      for (std::size_t k = 0; k < nv; ++k) {
        ligne += F(m_matrice[i * nv + k]);
        if (k + 1 < nv) {
          ligne += ",";
          // Long rows are broken after a comma, so a number is not split; one individual may take
          // several lines.
          if (ligne.size() > 4000) {
            m_sortie.Ligne(ligne);
            ligne.clear();
          }
        } else {
          ligne += ")";
        }
      }
      // Without variables the loop does not run, and the bracket is closed here.
      if (nv == 0) ligne += ")";
      m_sortie.Ligne(ligne);
      AfficherProgression(static_cast<double>(i), static_cast<double>(m_cles.size()));
    }
    m_sortie.Ligne("),");
    m_sortie.Ligne(");");
    m_matrice.clear();
    m_matrice.shrink_to_fit();
  }

  std::vector<std::int16_t> m_selection;
  std::string m_date;
  std::vector<std::optional<ModalitesSpad>> m_modalites;
  std::vector<jet::Recordset> m_tables;
  std::vector<std::vector<std::int16_t>> m_boucles;
  std::vector<std::int32_t> m_cles;
  std::vector<double> m_matrice;
  std::int32_t m_nbVariables = 0;
  bool m_tableSemi = false;
  CFichierSortie m_sortie;
};

}  // namespace

std::string FormaterNombreSpad(double x) {
  if (x == kAbsent) return "0.";
  // Infinities become the largest power of ten in range, and NaN becomes 0, as neither has digits
  // to lay out.
  if (x == 0 || !std::isfinite(x)) return x == 0 ? "0" : (std::isnan(x) ? "0" : (x > 0 ? "1E+308" : "-1E+308"));
  char b[64];
  auto [fin, ec] = std::to_chars(b, b + sizeof b, x, std::chars_format::scientific, 14);
  std::string s(b, fin);
  // Mantissa and exponent of the 15 significant digits.
  const std::size_t e = s.find('e');
  std::string mantisse = s.substr(0, e);
  int exposant = 0;
  // from_chars does not accept a leading plus, so it is stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exposant);
  const bool negatif = mantisse[0] == '-';
  if (negatif) mantisse.erase(0, 1);
  // Joins the digit before the point to those after it; the fixed precision of 14 guarantees that
  // the point is there.
  std::string chiffres = mantisse.substr(0, 1) + mantisse.substr(2);
  while (chiffres.size() > 1 && chiffres.back() == '0') chiffres.pop_back();
  std::string r;
  if (exposant >= 15 || exposant < -5) {
    r = chiffres.substr(0, 1);
    if (chiffres.size() > 1) r += "." + chiffres.substr(1);
    const int a = std::abs(exposant);
    r += std::string("E") + (exposant < 0 ? "-" : "+") + (a < 10 ? "0" : "") + std::to_string(a);
  } else if (exposant < 0) {
    // For 0.05 the digits are "5" and the exponent -2, so one zero goes between the point and the
    // digit.
    r = "0." + std::string(static_cast<std::size_t>(-exposant - 1), '0') + chiffres;
  } else {
    const std::size_t entiers = static_cast<std::size_t>(exposant) + 1;
    if (chiffres.size() <= entiers) {
      // For 1500 the digits are "15" and four whole places are needed, so two zeros are added.
      r = chiffres + std::string(entiers - chiffres.size(), '0');
    } else {
      r = chiffres.substr(0, entiers) + "." + chiffres.substr(entiers);
    }
  }
  return negatif ? "-" + r : r;
}

// Pads the number to five digits: 7 gives "I00007".
std::string IdentifiantIndividuSpad(std::int32_t k) {
  std::string numero = std::to_string(k);
  if (numero.size() < 5) numero.insert(0, 5 - numero.size(), '0');
  return "I" + numero;
}

// The product of the modality counts, which is 1 for no loops and 0 as soon as one loop has none.
// Capping at each step keeps the product from overflowing, however many loops there are.
std::int32_t DonnerNbCombinaisons(const std::vector<std::int16_t>& boucles) {
  std::int64_t produit = 1;
  for (std::int16_t b : boucles) {
    produit *= std::max<std::int16_t>(DonnerNbModalites(b), 0);
    produit = std::min<std::int64_t>(produit, kMax16);
  }
  return static_cast<std::int32_t>(produit);
}

// Reads j as a number with one digit per loop, the first loop slowest. With loops of 3 and 4
// modalities, j = 6 gives digits 1 and 2, so the identifier suffix is "23". Valid j run from 0 to
// DonnerNbCombinaisons - 1.
void DecoderCombinaison(std::int32_t j, const std::vector<std::int16_t>& boucles, std::vector<std::int32_t>& cles,
                        std::string& suffixeIdent, std::string& suffixeLibelle) {
  suffixeIdent.clear();
  suffixeLibelle.clear();
  cles.assign(boucles.size(), 0);
  const std::size_t n = boucles.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::int64_t diviseur = 1;
    for (std::size_t a = k + 1; a < n; ++a) diviseur *= std::max<std::int16_t>(DonnerNbModalites(boucles[a]), 1);
    const std::int64_t q = j / diviseur;
    std::vector<std::string> libelles;
    std::vector<std::int32_t> codes;
    std::int16_t nb = 0;
    DonnerModalites(boucles[k], libelles, codes, nb);
    if (q < nb) {
      // The keys are stored in the reverse order of boucles: the code of the first loop goes last,
      // as the row search receives them.
      cles[n - 1 - k] = codes[static_cast<std::size_t>(q)];
      suffixeLibelle += libelles[static_cast<std::size_t>(q)] + " ";
    }
    suffixeIdent += std::to_string(q + 1);
    // Leaves the remainder for the next loops: after the first digit, 6 becomes 2.
    j -= static_cast<std::int32_t>(diviseur * q);
  }
}

ResultatExportSpad ExporterBaseSpad(const std::string& chemin, std::int16_t nombre,
                                    const std::vector<std::int32_t>& questions, const std::string& date) {
  std::vector<std::int16_t> selection;
  for (std::int16_t i = 0; i < nombre && static_cast<std::size_t>(i) < questions.size(); ++i) {
    const std::int32_t iq = questions[static_cast<std::size_t>(i)];
    // Checked before the narrowing to 16 bits, which could turn a bad index into a plausible one.
    // One bad index refuses the whole export before any file or database is opened.
    if (iq < 0 || iq >= NbQuestions || static_cast<std::size_t>(iq) >= TabQuestions.size()) {
      ResultatExportSpad r;
      r.erreur = "Question hors du questionnaire.";
      return r;
    }
    selection.push_back(static_cast<std::int16_t>(iq));
  }
  CExportSpad x(std::move(selection), date);
  return x.Executer(chemin);
}

}  // namespace zuzevi
