/*
 * Writes delimited data into a new survey database and runs the whole text import. A first reading
 * of the file types the columns; their questions are written and read back into TabQuestions; a
 * second reading then turns each line into an interview through CInterviewsColonnes. Columns,
 * fields, TabQuestions and the code tables are matched purely by position. A stop asked by the
 * user travels up as false with an empty error, which callers must keep distinct from a fault.
 */
#include "oldtools/import/Texte.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <unordered_map>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/Ecriture.h"
#include "oldtools/import/InterviewsColonnes.h"
#include "oldtools/import/detail/TexteOutils.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;
using namespace detail;

bool PreparerBaseColonnes(std::vector<ColonneTexte>& colonnes, const std::function<void(std::int32_t)>& montrer,
                          const std::string& autreNombre, std::int32_t& enqueteur, std::string& erreur) {
  if (!EcrireQuestionnaireColonnes(colonnes, erreur)) return false;
  montrer(1287);
  if (!LireQuestionnaire(&erreur)) return false;
  // Fields are later paired with questions by index, so a count that differs ends the import
  // before an interview is written.
  if (NbQuestions != static_cast<std::int16_t>(colonnes.size())) {
    erreur = autreNombre;
    return false;
  }
  montrer(1288);
  enqueteur = 0;
  // The interviewer is looked for only once the response tables have been created, as && stops at
  // the first failure.
  return CreerTablesReponse(&erreur) && AssurerEnqueteurImport(enqueteur, &erreur);
}

// All rows go into one transaction, and CommitTrans is reached only when no sort or write has
// failed. The sorts work on the caller's columns, whose ValeursDistinctes come back reordered.
bool EcrireQuestionnaireColonnes(std::vector<ColonneTexte>& colonnes, std::string& erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.BeginTrans();
    jet::Recordset rq = base.OpenRecordset(nuv::qes::kQuestionnaire, jet::dbOpenTable);
    jet::Recordset rm = base.OpenRecordset(nuv::qes::kModalite, jet::dbOpenTable);
    for (std::size_t i = 0; i < colonnes.size(); ++i) {
      ColonneTexte& c = colonnes[i];
      // Types 1, 6 and 7 are the ones stored with a list of responses; the others get a question
      // row only.
      const bool fermee = c.TypeColonne == 1 || c.TypeColonne == 6 || c.TypeColonne == 7;
      LigneQuestion l;
      l.ordre = static_cast<std::int32_t>(i);
      l.court = l.long_ = c.NomColonne;
      l.picture = c.TypeColonne == -1 ? 0 : 1;
      // A column still at -1 becomes a type 0 row with picture 0, which the interview pass skips.
      // A closed column with several parts becomes a type 1 multiple question: type 6 with 3 parts
      // gives type 1 and nbMax 3, whereas type 4 with 3 parts stays type 4 with nbMax 1.
      l.type = c.TypeColonne == -1 ? 0 : (fermee && c.NbMaxParties >= 2) ? 1 : c.TypeColonne;
      l.multiple = fermee && c.NbMaxParties >= 2 ? kVrai : kFaux;
      l.nbMax = fermee && c.NbMaxParties >= 2 ? c.NbMaxParties : 1;
      l.nonReponse = kVrai;
      EcrireLigneQuestion(rq, l);
      if (!fermee) continue;
      std::int16_t n = static_cast<std::int16_t>(c.ValeursDistinctes.size());
      // The sort follows the column's own type even when the question became type 1, so the
      // numbers of a multiple column remain in numeric order. The rank k of each response comes
      // from this order.
      if (c.TypeColonne == 1) TrierChaines(c.ValeursDistinctes, n);
      else if (c.TypeColonne == 6 && !TrierValeursNumeriques(c.ValeursDistinctes, n, &erreur)) return false;
      else if (c.TypeColonne == 7) TrierIntervalles(c.ValeursDistinctes, n);
      for (std::int16_t k = 0; k < n; ++k)
        EcrireLigneModalite(rm, static_cast<std::int32_t>(i + 1), k, c.ValeursDistinctes[static_cast<std::size_t>(k)]);
    }
    base.CommitTrans();
    base.Close();
    return true;
  } catch (const std::exception& e) {
    erreur = e.what();
    return false;
  }
}

// Prepares one table per question from upper-case label to response code. It relies on NbQuestions
// and TabQuestions, so the questionnaire must have been read back first. The writer itself is not
// opened here but by the first call of Ecrire.
bool CInterviewsColonnes::Ouvrir(const SeparateursTexte& s, std::int32_t enqueteur, std::string& erreur) {
  m_s = s;
  m_enqueteur = enqueteur;
  const std::size_t nq = static_cast<std::size_t>(NbQuestions);
  m_codes.assign(nq, {});
  for (std::size_t q = 0; q < nq; ++q) {
    const QuestionQuestionnaire& tq = TabQuestions[q];
    if (tq.PictureType == 0 || !(tq.TypeQuestion == 1 || tq.TypeQuestion == 6 || tq.TypeQuestion == 7)) continue;
    std::vector<std::string> libelles;
    std::vector<std::int32_t> cs;
    std::int16_t n = 0;
    if (!DonnerModalites(static_cast<std::int16_t>(q), libelles, cs, n, &erreur)) return false;
    // Going backwards lets the first of two labels that differ only in case win: with "Oui" at 0
    // and "OUI" at 1, the code of 1 is stored and then overwritten by that of 0.
    for (std::int16_t k = n - 1; k >= 0; --k)
      m_codes[q][Majuscules(libelles[static_cast<std::size_t>(k)])] = cs[static_cast<std::size_t>(k)];
  }
  return true;
}

bool CInterviewsColonnes::Ecrire(const std::vector<std::string>& champs, std::string& erreur) {
  const SeparateursTexte& s = m_s;
  // The value is trimmed and upper-cased like the keys of the table; a label that is not found
  // gives an empty value, not an error.
  auto code = [&](std::size_t q, const std::string& v) {
    auto it = m_codes[q].find(Majuscules(Rogne(v)));
    return it == m_codes[q].end() ? Value() : Value::Long(it->second);
  };
  // Opening is delayed until there is an interview to write. If none comes, m_ouverte stays false
  // and Terminer succeeds without touching the writer.
  if (!m_ouverte && !(m_ouverte = m_ecriture.Ouvrir(erreur))) return false;
  m_ecriture.Nouvelle(m_enqueteur);
  for (std::size_t q = 0; q < m_codes.size() && q < champs.size(); ++q) {
    const QuestionQuestionnaire& tq = TabQuestions[q];
    if (tq.PictureType == 0) continue;
    const std::string& v = champs[q];
    if (tq.EstMultiple == 0) {
      // The no-answer test comes first, so a text configured for both meanings counts as no
      // answer. Its stored form depends on the type: empty text for 4, kValeurAbsente for 5, the
      // no-answer code for the rest.
      if (EstTexteNonReponse(v, s)) {
        m_ecriture.Valeur(tq, 1, tq.TypeQuestion == 4   ? Value::Text("")
                                 : tq.TypeQuestion == 5 ? Value::Double(kValeurAbsente)
                                                        : Value::Long(nuv::qes::kCodeNoAnswer));
      } else if (EstTexteNonInterroge(v, s)) {
        // not asked: Null
      } else if (tq.TypeQuestion == 4 || tq.TypeQuestion == 8) {
        m_ecriture.Valeur(tq, 1, Value::Text(Rogne(v)));
      } else if (tq.TypeQuestion == 5) {
        double d = 0;
        // Text that is not a number writes no value for this question, and the interview
        // continues.
        if (EstNombre(v, d)) m_ecriture.Valeur(tq, 1, Value::Double(d));
      } else {
        m_ecriture.Valeur(tq, 1, code(q, v));
      }
      continue;
    }
    const std::vector<std::string> parties = Parties(v, s.SeparateurMultiple);
    int ecrites = 0;
    // Parts keep their position: with NbMaxReponse at 2, "A:B:C" fills places 1 and 2 and drops C.
    // A no-answer part ends the reading, while a not-asked part leaves its place unwritten but
    // still counts in ecrites.
    for (std::size_t k = 0; k < parties.size() && k < static_cast<std::size_t>(tq.NbMaxReponse); ++k) {
      if (EstTexteNonReponse(parties[k], s)) break;
      ++ecrites;
      if (!EstTexteNonInterroge(parties[k], s)) m_ecriture.Valeur(tq, static_cast<int>(k + 1), code(q, parties[k]));
    }
    // Reached with zero when the first part is a no-answer text or there are no parts. A field
    // that is only the not-asked text has counted one, so it stays without a value.
    if (ecrites == 0) m_ecriture.Valeur(tq, 1, Value::Long(nuv::qes::kCodeNoAnswer));
  }
  return m_ecriture.Enregistrer(erreur);
}

bool CInterviewsColonnes::Terminer(std::string& erreur) { return !m_ouverte || m_ecriture.Terminer(erreur); }

bool EcrireInterviewsTexte(const std::string& chemin, const SeparateursTexte& s, bool noms, std::int32_t totalLignes,
                           std::int32_t enqueteur, std::string& erreur) {
  const std::size_t nq = static_cast<std::size_t>(NbQuestions);
  CInterviewsColonnes ecriture;
  if (!ecriture.Ouvrir(s, enqueteur, erreur)) return false;
  CLecteurLignes f;
  if (!f.Ouvrir(chemin, erreur)) return false;
  f.DefinirSeparateur(s.SeparateurChamp);
  std::string ligne;
  std::int32_t compteur = 0;
  // The line of names is consumed and counted, so that compteur can reach totalLignes.
  if (noms && f.LireLigne(ligne)) ++compteur;
  while (f.LireLigne(ligne)) {
    const std::vector<std::string> champs = DecouperChamps(ligne, s);
    // A line with another number of fields is passed over without a question, since the first pass
    // has already put it to the user. It still counts for the progress.
    if (champs.size() == nq && !ecriture.Ecrire(champs, erreur)) {
      erreur = "« " + NomFichier(chemin) + " », ligne " + std::to_string(compteur + 1) + " : " + erreur;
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
  // LireLigne returns false both at the end and on a fault, so the error must be checked before
  // the interviews are completed.
  if (!f.Erreur().empty()) {
    erreur = f.Erreur();
    return false;
  }
  return ecriture.Terminer(erreur);
}

bool ImporterTexteFichier(const std::string& chemin, const SeparateursTexte& s, bool noms, const std::string& cible,
                          const DemandeLigne& demander, std::string& erreur) {
  if (MemeFichier(cible, {chemin})) {
    erreur = "La base d'enquête « " + cible + " » ne peut pas remplacer le fichier texte importé.";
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
    if (!AnalyserTexte(chemin, s, noms, demander, colonnes, total, e)) {
      // An empty error at this point means the user stopped the import. The flag keeps that fact
      // until ConstruireBase has returned.
      arret = e.empty();
      return false;
    }
    std::int32_t enqueteur = 0;
    if (!PreparerBaseColonnes(colonnes, montrer, "Le questionnaire relu n'a pas le nombre de colonnes du fichier.",
                              enqueteur, e))
      return false;
    montrer(1329);
    if (!EcrireInterviewsTexte(chemin, s, noms, total, enqueteur, e)) {
      arret = e.empty();
      return false;
    }
    MasquerMessageEtat();
    return true;
  }, erreur);
  // A user stop leaves with an empty error, so the caller has nothing to report; a real fault gets
  // the name of the step in front.
  if (!ok && arret) erreur.clear();
  else if (!ok && !etape.empty()) erreur = etape + " : " + erreur;
  return ok;
}

}  // namespace zuzevi
