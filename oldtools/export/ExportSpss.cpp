/*
 * Turns the answers to the chosen questions into an SPSS data file in one pass over the first
 * response table. ExporterSPSS checks the indices and hands them to a CExportSpss object, whose
 * Executer opens the tables, defines the variables, commits the header, fetches the handles and
 * then writes one case per row. Each interview is first gathered in m_valeurs, one slot per export
 * variable, and only then written. The handles follow the order in which the dictionary was built,
 * so definition and writing must walk the variables in exactly the same way. A failure before the
 * close leaves the file handle open for the destructor.
 */
#include "oldtools/export/ExportSpss.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/export/SemiOuvertes.h"
#include "oldtools/export/ValeursBoucle.h"
#include "oldtools/export/VariablesExport.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/spssio/SpssIo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace jet = platform::jet;
namespace ui = platform::ui;
using namespace spssio;

namespace {

// Written for a null numeric answer, the first outside loops and the second inside them.
// VariablesDe declares both as missing values, which keeps them out of SPSS statistics, so reading
// and declaration have to go on sharing these constants.
constexpr double kNumeriqueAbsent = -999999.99;
constexpr double kNumeriqueAbsentBoucle = -888888.88;

enum class Genre { Aucun, Fermee, Ouverte, Numerique, Date };

// A stored date counts days from 30 December 1899; SPSS counts seconds from
// 14 October 1582, 115,859 days earlier.
constexpr double kJoursAvant1899 = 115859;
// Day 0 gives 115859 * 86400 = 10,010,217,600 seconds, and 1 January 1900, which is day 2, gives
// 10,010,390,400. A fraction of a day carries through as the time.
double SecondesSpss(double jours) { return (jours + kJoursAvant1899) * 86400.0; }

// The definition, reading and writing steps all branch on this result, so a new kind needs a case
// in VariablesDe, Lire and EcrireCas together. Aucun gets no SPSS variable and no value.
Genre GenreQuestion(const QuestionQuestionnaire& q) {
  switch (q.TypeQuestion) {
    case 1:
    case 6:
    case 7:
      return Genre::Fermee;
    case 4:
      return Genre::Ouverte;
    case 5:
      return Genre::Numerique;
    case 3:
    case 8:  // dates are 3 as the suite writes them, 8 in older files
      return Genre::Date;
    default:
      return Genre::Aucun;
  }
}

// The first n characters of a UTF-8 text.
std::string Premiers(const std::string& texte, std::size_t n) {
  // Each turn passes one lead byte and then its continuation bytes (10xxxxxx), so the cut cannot
  // split an accented letter. For "été" and n = 2, p becomes 2, then 3, and the three bytes of
  // "ét" are returned. A shorter text comes back whole.
  std::size_t p = 0;
  for (std::size_t k = 0; k < n && p < texte.size(); ++k) {
    ++p;
    while (p < texte.size() && (static_cast<unsigned char>(texte[p]) & 0xC0) == 0x80) ++p;
  }
  return texte.substr(0, p);
}

// The two lists run in parallel. What reaches the file for a closed answer is its position in
// them, counted from 1, and not its code.
struct Modalites {
  std::vector<std::string> libelles;  // UTF-8
  std::vector<std::int32_t> codes;
};

Modalites ChargerModalites(std::int16_t index) {
  Modalites m;
  std::int16_t n = 0;
  // Both lists are then brought to exactly n entries, so the rest of the class can take
  // codes.size() as the number of responses and read libelles at the same index.
  DonnerModalites(index, m.libelles, m.codes, n);
  m.libelles.resize(static_cast<std::size_t>(n));
  m.codes.resize(static_cast<std::size_t>(n));
  return m;
}

// What one export variable holds in a case.
struct Valeur {
  bool present = false;
  std::vector<std::int32_t> positions;  // closed: from 1, -1 the non-response
  // The texts of the semi-open answers, joined by commas in slot order.
  std::string semiOuvertes;
  std::string texte;
  // Empty when no row was found or no date could be read; EcrireCas then sets nothing and the
  // value stays system-missing.
  std::optional<double> nombre;
};

// A library status: warnings (negative, a text cut) are not failures.
bool Echoue(int statut) { return statut > 0; }

// One object serves one export: the names taken, the handles and the failure count build up and
// are not reset, so Executer must be called only once.
class CExportSpss {
 public:
  CExportSpss(std::vector<std::int16_t> selection, bool libellesCourts)
      : m_selection(std::move(selection)), m_libellesCourts(libellesCourts), m_modalites(TabQuestions.size()) {}

  // Drops the unfinished file when the dictionary, the header or an exception stopped the run.
  // Executer puts m_fichier back to -1 after a failed open and after the close, so that a handle
  // no longer valid is not abandoned here.
  ~CExportSpss() {
    if (m_fichier >= 0) spssAbandonWrite(m_fichier);
  }

  ResultatExportSpss Executer(const std::string& chemin) {
    ResultatExportSpss r;
    try {
      jet::Database base = jet::Database::Open(CheminBaseEnquete);
      const std::int16_t nbTables = DonnerNbTablesReponse(base);
      if (nbTables == 0) {
        base.Close();
        Message(LireTexteRessource(1341), MB_OK | MB_ICONEXCLAMATION);
        r.issue = IssueExport::SansTables;
        return r;
      }
      // Table t sits at index t - 1 and stays open for the whole run. The index serves the key
      // searches and also sets the order in which Cas walks the first table, hence the order of
      // the cases.
      for (std::int16_t t = 1; t <= nbTables; ++t) {
        m_tables.push_back(base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
        m_tables.back().SetIndex("PrimaryKey");
      }
      std::string erreur;
      if (!ChargerSemiOuvertes(&erreur)) return Echec(r, erreur);
      m_boucles = DonnerBouclesSelection(m_selection);
      for (const std::vector<std::int16_t>& b : m_boucles)
        if (b.size() > 4) return Echec(r, "Une question est dans plus de quatre boucles.");
      if (!ConstruireVariablesExport(m_selection, m_boucles, SeparateursExport{}, m_variables, &erreur))
        return Echec(r, erreur);
      // Reading later indexes m_tables with NroTableReponse - 1 and does not check it again, so a
      // bad table number has to stop the export here, before the file is opened.
      for (std::int16_t iq : m_selection) {
        const QuestionQuestionnaire& q = Question(iq);
        if (q.NroTableReponse < 1 || q.NroTableReponse > nbTables)
          return Echec(r, "La question " + q.LibelleCourt + " n'a pas de table de réponses.");
      }
      AfficherMessageEtat(LireTexteRessource(1285));
      if (Echoue(spssOpenWrite(chemin, &m_fichier))) {
        m_fichier = -1;
        MasquerMessageEtat();
        Message(LireTexteRessource(2203), MB_OK | MB_ICONEXCLAMATION);
        r.erreur = LireTexteRessource(2203);
        return r;
      }
      // Bytecode compression: the 255-wide texts would otherwise take their
      // full width in every case.
      spssSetCompression(m_fichier, 1);
      if (!Dictionnaire(r)) return r;
      // Variables, labels and missing values must all be defined before this commit, and handles
      // can be asked for only after it.
      if (Echoue(spssCommitHeader(m_fichier))) return EchecEntete(r);
      m_poignees.resize(m_crees.size());
      for (std::size_t j = 0; j < m_crees.size(); ++j)
        if (Echoue(spssGetVarHandle(m_fichier, m_crees[j], &m_poignees[j]))) return EchecEntete(r);
      AfficherMessageEtat(LireTexteRessource(1342));
      Cas(r);
      for (jet::Recordset& t : m_tables) t.Close();
      m_tables.clear();
      base.Close();
      // The issue depends on this status alone. Refused values only raise the count: a run with 3
      // of them and a good close ends as Fini with echecs = 3.
      const int statut = spssCloseWrite(m_fichier);
      if (Echoue(statut)) {
        // Nothing reached the target: an earlier file is whole.
        ++m_echecs;
        r.erreur = spssLastErrorText(m_fichier);
      }
      m_fichier = -1;
      MasquerMessageEtat();
      r.echecs = m_echecs;
      r.issue = Echoue(statut) ? IssueExport::Echec : IssueExport::Fini;
      Message(FormaterTexteRessource(1343, {{"|1", static_cast<double>(m_echecs)}}), MB_OK | MB_ICONEXCLAMATION);
      return r;
    } catch (const std::exception& e) {
      return Echec(r, e.what());
    }
  }

 private:
  static const QuestionQuestionnaire& Question(std::int16_t iq) { return TabQuestions[static_cast<std::size_t>(iq)]; }

  static void Message(const std::string& texte, unsigned type) { ui::Prompter().MessageBox(texte, ui::AppTitle(), type); }

  ResultatExportSpss& Echec(ResultatExportSpss& r, const std::string& erreur) {
    MasquerMessageEtat();
    r.issue = IssueExport::Echec;
    r.erreur = erreur;
    Message(erreur, MB_OK | MB_ICONEXCLAMATION);
    return r;
  }

  // The issue keeps its initial Echec, and the file stays open until the destructor abandons it.
  ResultatExportSpss& EchecEntete(ResultatExportSpss& r) {
    MasquerMessageEtat();
    r.erreur = LireTexteRessource(2204);
    Message(r.erreur, MB_OK | MB_ICONEXCLAMATION);
    return r;
  }

  // Responses are read once per question for the whole export.
  const Modalites& LireModalites(std::int16_t iq) {
    // The vector gets its full size in the constructor and is not resized, so a returned reference
    // stays valid while LireBoucle recurses and loads the responses of other questions.
    std::optional<Modalites>& m = m_modalites[static_cast<std::size_t>(iq)];
    if (!m) m = ChargerModalites(iq);
    return *m;
  }

  // Names are compared in capitals because SPSS takes Age and AGE for the same variable.
  bool Libre(const std::string& nom) const {
    return std::find(m_utilises.begin(), m_utilises.end(), Majuscules(nom)) == m_utilises.end();
  }
  void Prendre(const std::string& nom) { m_utilises.push_back(Majuscules(nom)); }

  // Without short labels the name is the variable's rank, Q1 for k = 0. With them, the cleaned
  // label is cut to 8 characters, and a name already taken becomes its first 5 characters and a
  // number: "Satisfaction" gives Satisfac, and a second one Satis1. The iterations of a looped
  // question share a label, so they are told apart this way.
  std::string NomDeBase(std::int16_t k, const QuestionQuestionnaire& q) {
    if (!m_libellesCourts) return "Q" + std::to_string(k + 1);
    const std::string propre = NettoyerNomVariable(q.LibelleCourt);
    std::string nom = propre.substr(0, 8);
    // TO is a reserved word of the SPSS language and cannot name a variable.
    if (nom.empty()) nom = "Q";
    else if (Majuscules(nom) == "TO") nom = "To2";
    if (!Libre(nom)) {
      const std::string racine = propre.substr(0, 5);
      for (int n = 1;; ++n)
        if (Libre(racine + std::to_string(n))) {
          nom = racine + std::to_string(n);
          break;
        }
    }
    Prendre(nom);
    return nom;
  }

  bool Variable(const std::string& nom, int largeur, const std::string& libelle) {
    // Width 0 makes a numeric variable, a positive width a text. This call comes first because it
    // creates the variable that the label is attached to.
    if (Echoue(spssSetVarName(m_fichier, nom, largeur))) return false;
    return !Echoue(spssSetVarLabel(m_fichier, nom, Premiers(libelle, 256)));
  }

  bool Dictionnaire(ResultatExportSpss& r) {
    const std::int16_t v = m_variables.nbVariables;
    for (std::int16_t k = 0; k < v; ++k) {
      const std::int16_t iq = m_variables.questionsVariables[static_cast<std::size_t>(k)];
      const QuestionQuestionnaire& q = Question(iq);
      const Genre genre = GenreQuestion(q);
      // A skipped kind still takes its name.
      const std::string nom = NomDeBase(k, q);
      if (genre != Genre::Aucun && !VariablesDe(nom, iq, q, genre)) {
        MasquerMessageEtat();
        r.erreur = "Error while creating question " + q.LibelleCourt;
        Message(r.erreur, MB_OK);
        return false;
      }
      AfficherProgression(k, v);
    }
    return true;
  }

  // Names go into m_crees in the order in which EcrireCas uses up the handles: the yes/no set or
  // the single variable, then the semi-open text. A multiple, semi-open question with 4 responses
  // therefore takes 5 handles.
  bool VariablesDe(const std::string& nom, std::int16_t iq, const QuestionQuestionnaire& q, Genre genre) {
    if (genre == Genre::Ouverte) {
      if (!Variable(nom, 255, q.LibelleLong)) return false;
      m_crees.push_back(nom);
      return true;
    }
    // A date is a numeric variable holding seconds; the print format of width 11 makes SPSS show
    // it as dd-mmm-yyyy.
    if (genre == Genre::Date) {
      if (!Variable(nom, 0, q.LibelleLong) || Echoue(spssSetVarPrintFormat(m_fichier, nom, SPSS_FMT_DATE, 0, 11)))
        return false;
      m_crees.push_back(nom);
      return true;
    }
    if (genre == Genre::Numerique) {
      if (!Variable(nom, 0, q.LibelleLong) ||
          Echoue(spssSetVarNMissingValues(m_fichier, nom, 2, kNumeriqueAbsent, kNumeriqueAbsentBoucle, 0)))
        return false;
      m_crees.push_back(nom);
      return true;
    }
    const Modalites& m = LireModalites(iq);
    if (q.EstMultiple) {
      // The number search starts at r, so Q3 with three responses gives Q3_0, Q3_1 and Q3_2 when
      // these are free. Names with the same first four characters share a root, and a second set
      // then continues from the next free number, here 3.
      const std::string racine = nom.substr(0, 4) + "_";
      for (std::size_t r = 0; r < m.codes.size(); ++r) {
        std::size_t s = r;
        while (!Libre(racine + std::to_string(s))) ++s;
        const std::string d = racine + std::to_string(s);
        Prendre(d);
        // -2 (not asked) is declared missing, so a dummy's mean counts the asked only.
        if (!Variable(d, 0, q.LibelleLong + "-" + m.libelles[r]) ||
            Echoue(spssSetVarNMissingValues(m_fichier, d, 1, -2, 0, 0)) ||
            Echoue(spssSetVarNValueLabel(m_fichier, d, 0, LireTexteRessource(1339))) ||
            Echoue(spssSetVarNValueLabel(m_fichier, d, 1, LireTexteRessource(1338))))
          return false;
        m_crees.push_back(d);
      }
    } else {
      if (!Variable(nom, 0, q.LibelleLong) || Echoue(spssSetVarNMissingValues(m_fichier, nom, 2, -1, -2, 0)))
        return false;
      // Value labels go on positions, the first response being 1 whatever its code, to match what
      // LireFermee stores.
      for (std::size_t j = 0; j < m.codes.size(); ++j)
        if (Echoue(spssSetVarNValueLabel(m_fichier, nom, static_cast<double>(j + 1), Premiers(m.libelles[j], 60))))
          return false;
      m_crees.push_back(nom);
    }
    if (q.EstSemiOuverte) {
      const std::string racine = nom.substr(0, 5) + "_";
      int n = 1;
      while (!Libre(racine + std::to_string(n))) ++n;
      const std::string so = racine + std::to_string(n);
      Prendre(so);
      if (!Variable(so, 255, q.LibelleLong)) return false;
      m_crees.push_back(so);
    }
    return true;
  }

  // A closed answer's slots; a non-response is kept inside loops too, so
  // it is written -1 (declared missing) there as well.
  void LireFermee(std::int16_t iq, const jet::Recordset& rs, Valeur& v) {
    const QuestionQuestionnaire& q = Question(iq);
    const Modalites& m = LireModalites(iq);
    const std::string prefixe = std::to_string(q.CodeQuestion) + ";";
    v.present = true;
    for (int b = 1; b <= q.NbMaxReponse; ++b) {
      const jet::Value& champ = LireChamp(rs, prefixe + std::to_string(b));
      if (champ.IsNull()) continue;
      const std::int32_t code = champ.ToLong(0);
      // A non-response ends the reading, and later slots are ignored. In a yes/no set, -1 matches
      // no response, so on its own it leaves all the dummies at 0.
      if (code == -1) {
        v.positions.push_back(-1);
        break;
      }
      // Semi-open answers share the position after the last response. With 4 responses that is 5:
      // a single question is written 5, while a multiple one has no dummy for it and keeps only
      // the text.
      if (code <= -3) {
        v.positions.push_back(static_cast<std::int32_t>(m.codes.size()) + 1);
        if (!v.semiOuvertes.empty()) v.semiOuvertes += ",";
        v.semiOuvertes += DonnerLibelleSemiOuverte(code);
        continue;
      }
      // A code that is not in the response list is dropped. If no position is left at all,
      // EcrireCas writes -2.
      const auto it = std::find(m.codes.begin(), m.codes.end(), code);
      if (it != m.codes.end()) v.positions.push_back(static_cast<std::int32_t>(it - m.codes.begin()) + 1);
    }
  }

  void Lire(std::int16_t iq, const jet::Recordset& rs, Valeur& v, bool dansBoucle) {
    const QuestionQuestionnaire& q = Question(iq);
    const std::string champ1 = std::to_string(q.CodeQuestion) + ";1";
    switch (GenreQuestion(q)) {
      case Genre::Ouverte: {
        const jet::Value& c = LireChamp(rs, champ1);
        if (!c.IsNull()) v.texte = c.ToText();
        v.present = true;
        break;
      }
      case Genre::Numerique: {
        const jet::Value& c = LireChamp(rs, champ1);
        // These codes need an existing row with a null field. When the row itself is missing, Lire
        // is not called and the number stays system-missing.
        v.nombre = c.IsNull() ? (dansBoucle ? kNumeriqueAbsentBoucle : kNumeriqueAbsent) : c.ToDouble(0);
        v.present = true;
        break;
      }
      case Genre::Date: {
        // No date is system-missing.
        const jet::Value& c = LireChamp(rs, champ1);
        if (!c.IsNull()) {
          try {
            v.nombre = SecondesSpss(c.AsDate().days);
          } catch (const std::exception&) {
            // A text that is no date stays missing.
          }
        }
        v.present = true;
        break;
      }
      case Genre::Fermee:
        LireFermee(iq, rs, v);
        break;
      case Genre::Aucun:
        break;
    }
  }

  // Walks the loop list from its last entry to its first, adding one key per level, so the first
  // entry changes fastest. With 2 responses in the first loop and 3 in the second, it makes 6
  // visits, and cles holds the second loop's code, then the first's. That order must agree with
  // premieresColonnes, which combinaison indexes.
  void LireBoucle(std::size_t i, std::size_t w, std::int32_t cle, std::vector<std::int32_t>& cles,
                  std::size_t& combinaison) {
    const std::vector<std::int16_t>& boucles = m_boucles[i];
    if (w > 0) {
      const Modalites& m = LireModalites(boucles[w - 1]);
      const std::size_t niveau = cles.size();
      for (std::int32_t code : m.codes) {
        cles.resize(niveau);
        cles.push_back(code);
        LireBoucle(i, w - 1, cle, cles, combinaison);
      }
      cles.resize(niveau);
      return;
    }
    const std::int16_t iq = m_selection[i];
    jet::Recordset& rs = m_tables[static_cast<std::size_t>(Question(iq).NroTableReponse - 1)];
    const std::vector<std::int16_t>& colonnes = m_variables.premieresColonnes[i];
    if (combinaison < colonnes.size() && !ChercherCleReponse(rs, cle, cles, static_cast<std::int16_t>(cles.size())))
      Lire(iq, rs, m_valeurs[static_cast<std::size_t>(colonnes[combinaison])], true);
    // Counted even when no row was found; otherwise every later iteration would land in the wrong
    // column.
    ++combinaison;
  }

  void Compter(int statut) {
    if (Echoue(statut)) ++m_echecs;
  }

  void Cas(ResultatExportSpss& r) {
    jet::Recordset& premiere = m_tables[0];
    const double total = static_cast<double>(premiere.RecordCount());
    if (!premiere.IsEOF()) premiere.MoveFirst();
    while (!premiere.IsEOF()) {
      // Fresh slots for each interview, so that an unanswered question cannot inherit the previous
      // case's value.
      m_valeurs.assign(static_cast<std::size_t>(m_variables.nbVariables) + 1, Valeur{});
      const std::int32_t cle = premiere.GetField("Cle1").ToLong(0);
      // 0 not sought yet, 1 standing on the interview, 2 no row for it.
      std::vector<int> places(m_tables.size(), 0);
      places[0] = 1;
      for (std::size_t i = 0; i < m_selection.size(); ++i) {
        const std::int16_t iq = m_selection[i];
        if (!m_boucles[i].empty()) {
          std::vector<std::int32_t> cles;
          std::size_t combinaison = 0;
          LireBoucle(i, m_boucles[i].size(), cle, cles, combinaison);
          continue;
        }
        const std::size_t t = static_cast<std::size_t>(Question(iq).NroTableReponse - 1);
        // A true result means that no row was found. The position is remembered per table, so
        // questions sharing a table cost one search per interview. LireBoucle moves its recordsets
        // without updating places, which relies on looped and unlooped questions being in
        // different tables.
        if (places[t] == 0) places[t] = ChercherCleReponse(m_tables[t], cle, {}, 0) ? 2 : 1;
        if (places[t] == 2) continue;
        Lire(iq, m_tables[t], m_valeurs[static_cast<std::size_t>(m_variables.premieresColonnes[i][0])], false);
      }
      EcrireCas();
      Compter(spssCommitCaseRecord(m_fichier));
      premiere.MoveNext();
      AfficherProgression(++r.cas, total);
    }
  }

  // Here j runs over SPSS variables and k over export variables; they drift apart as soon as a
  // question has several variables or none.
  void EcrireCas() {
    std::size_t j = 0;
    for (std::int16_t k = 0; k < m_variables.nbVariables; ++k) {
      const std::int16_t iq = m_variables.questionsVariables[static_cast<std::size_t>(k)];
      const QuestionQuestionnaire& q = Question(iq);
      const Valeur& v = m_valeurs[static_cast<std::size_t>(k)];
      switch (GenreQuestion(q)) {
        case Genre::Ouverte:
          Compter(spssSetValueChar(m_fichier, m_poignees[j++], Premiers(v.texte, 255)));
          break;
        case Genre::Numerique:
        case Genre::Date:
          // The handle is passed over even without a value, to keep j in step with the dictionary.
          if (v.nombre) Compter(spssSetValueNumeric(m_fichier, m_poignees[j], *v.nombre));
          ++j;
          break;
        case Genre::Fermee: {
          const std::size_t nb = LireModalites(iq).codes.size();
          if (q.EstMultiple) {
            for (std::size_t r = 0; r < nb; ++r) {
              // No position at all means not asked, and the whole set gets -2. With positions {1,
              // 3} and 4 responses, the set is written 1, 0, 1, 0.
              double d = -2;
              if (!v.positions.empty())
                d = std::find(v.positions.begin(), v.positions.end(), static_cast<std::int32_t>(r + 1)) !=
                            v.positions.end()
                        ? 1
                        : 0;
              Compter(spssSetValueNumeric(m_fichier, m_poignees[j++], d));
            }
          } else {
            Compter(spssSetValueNumeric(m_fichier, m_poignees[j++], v.positions.empty() ? -2.0 : v.positions[0]));
          }
          if (q.EstSemiOuverte) Compter(spssSetValueChar(m_fichier, m_poignees[j++], Premiers(v.semiOuvertes, 255)));
          break;
        }
        case Genre::Aucun:
          break;
      }
    }
  }

  std::vector<std::int16_t> m_selection;
  bool m_libellesCourts;
  std::vector<jet::Recordset> m_tables;
  std::vector<std::vector<std::int16_t>> m_boucles;
  VariablesExport m_variables;
  // -1 while no file is open.
  int m_fichier = -1;
  // In capitals. It also holds the base names of multiple questions, which become no variable
  // themselves.
  std::vector<std::string> m_utilises;
  std::vector<std::string> m_crees;
  // Parallel to m_crees.
  std::vector<double> m_poignees;
  std::vector<Valeur> m_valeurs;
  std::vector<std::optional<Modalites>> m_modalites;
  std::int32_t m_echecs = 0;
};

}  // namespace

// Accented letters are lost, since each of their bytes falls outside the ASCII ranges: "Âge 18-25"
// gives "ge1825", and "2e choix" gives "echoix". A text without ASCII letters gives an empty
// result.
std::string NettoyerNomVariable(const std::string& texte) {
  std::string r;
  for (char c : texte) {
    const bool lettre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool chiffre = c >= '0' && c <= '9';
    if (lettre || (chiffre && !r.empty())) r += c;
  }
  return r;
}

ResultatExportSpss ExporterSPSS(const std::string& chemin, std::int16_t nombre,
                                const std::vector<std::int32_t>& questions, bool libellesCourts) {
  std::vector<std::int16_t> selection;
  // Stops at the shorter of nombre and the list. One index outside the questionnaire refuses the
  // whole export before the database is opened, since the class uses these indices unchecked.
  for (std::int16_t i = 0; i < nombre && static_cast<std::size_t>(i) < questions.size(); ++i) {
    const std::int32_t iq = questions[static_cast<std::size_t>(i)];
    if (iq < 0 || iq >= NbQuestions || static_cast<std::size_t>(iq) >= TabQuestions.size()) {
      ResultatExportSpss r;
      r.erreur = "Question hors du questionnaire.";
      ui::Prompter().MessageBox(r.erreur, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
      return r;
    }
    selection.push_back(static_cast<std::int16_t>(iq));
  }
  CExportSpss x(std::move(selection), libellesCourts);
  return x.Executer(chemin);
}

}  // namespace zuzevi
