/*
 * Appends the interviews of another survey to the open one, translating answer codes on the way.
 * FusionnerInterviews opens both databases in one transaction, has IMPComparerQuestionnaires check
 * that the questionnaires match, merges the semi-open answers and the interviewers into
 * translation maps, then adds a row to table 1 for each source interview and lets CCopieInterviews
 * copy its answers and loops. Questions pair by index and responses by position, so the comparison
 * has to pass before anything is copied. The recordsets are shared by the whole copy and must be
 * closed before the transaction ends.
 */
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "nuvcmn/store/QesSchema.h"
#include "oldtools/merge/Fusion.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/Services.h"
#include "platform/jet/Error.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

namespace {

// The answers to these types are response codes, which Traduire has to convert; the types of
// EstRecopiee are copied as they are.
bool EstFermee(std::int16_t type) { return type == 1 || type == 6 || type == 7; }

// Dates are type 3 as the suite writes them, 8 in older files.
bool EstRecopiee(std::int16_t type) { return type == 3 || type == 4 || type == 5 || type == 8; }

// Names the column of slot k: question 12, slot 3 gives "12;3". Answers start at slot 1.
std::string Champ(std::int32_t code, int k) { return std::to_string(code) + ";" + std::to_string(k); }

// Returns false so that the comparison can show the message and leave in one statement. A `second`
// of 0 means that the text has no "|2" to fill.
bool Differe(std::int32_t texte, const QuestionQuestionnaire& cible, std::int32_t second = 0) {
  std::vector<Remplacement> r = {{"|1", cible.LibelleCourt}};
  if (second) r.push_back({"|2", std::to_string(second)});
  AvertirOutil(FormaterTexteRessource(static_cast<std::int16_t>(texte), r));
  return false;
}

// The semi-open answers of the other survey, translated: source code to
// the open survey's code, and per question index the codes on each side.
struct SemiOuvertes {
  // Keys and values are positive codes; the answers themselves store them negated.
  std::unordered_map<std::int32_t, std::int32_t> versCible;
  // Parallel lists: entry k of the three describes the same semi-open answer.
  std::vector<std::int32_t> source, cible;
  std::vector<std::int16_t> question;
};

// Maps the source's interviewer codes to the open survey's, pairing people by surname and first
// name in capitals and adding those the open survey lacks. Without a source table the map is
// empty, and CopierColonnesInterview then leaves the interviewer column unset.
std::unordered_map<std::int32_t, std::int32_t> TraduireEnqueteurs(jet::Database& source, jet::Database& cible) {
  std::unordered_map<std::int32_t, std::int32_t> codes;
  if (!source.TableExists("Enqueteur")) return codes;
  if (!cible.TableExists("Enqueteur")) CreerTableEnqueteur(cible);
  // Jet matches names without case: the first row of a name wins.
  std::map<std::pair<std::string, std::string>, std::int32_t> noms;
  jet::Recordset rc = cible.OpenRecordset("Enqueteur", jet::dbOpenTable);
  rc.SetIndex("PrimaryKey");
  for (rc.MoveFirst(); !rc.IsEOF(); rc.MoveNext())
    noms.emplace(std::make_pair(Majuscules(rc.GetText("Nom")), Majuscules(rc.GetText("Prenom"))),
                 rc.GetLong("CodeEnqueteur", 0));
  jet::Recordset rs = source.OpenRecordset("Enqueteur", jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    const auto cle = std::make_pair(Majuscules(rs.GetText("Nom")), Majuscules(rs.GetText("Prenom")));
    auto it = noms.find(cle);
    if (it == noms.end()) {
      rc.AddNew();
      // The new row's code is read while the row is still pending, because the map needs it.
      const std::int32_t code = rc.GetField("CodeEnqueteur").AsLong();
      rc.SetField("Nom", rs.GetField("Nom"));
      rc.SetField("Prenom", rs.GetField("Prenom"));
      Ecrire(rc);
      // Adding the name here makes a later source row with the same name reuse this code.
      it = noms.emplace(cle, code).first;
    }
    codes.emplace(rs.GetLong("CodeEnqueteur", 0), it->second);
  }
  return codes;
}

// Matches the source's semi-open answers with the open survey's by question, text and creation
// date, and adds those without a match. It must run before CCopieInterviews is built, whose
// constructor reads the lists.
SemiOuvertes FusionnerSemiOuvertes(jet::Database& source, jet::Database& cible, const QuestionnaireAutre& autre) {
  SemiOuvertes so;
  if (!source.TableExists("NUV SemiOuverte")) return so;
  if (!cible.TableExists("NUV SemiOuverte")) {
    // A table made now has nothing to match: the merged answers become -3.
    cible.CreateTable(*nuv::qes::FindTable(nuv::qes::kSemiOuverte));
    jet::Recordset g = cible.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
    g.AddNew();
    g.SetField("CodeReponseSO", Value::Long(10));
    g.SetField("CodeQuestion", Value::Long(0));
    g.SetField("LibelleSO", Value::Text("DO NOT DELETE THIS RECORD"));
    g.SetField("Confirmed", Value::Int16(0));
    g.SetField("CodeInto", Value::Long(0));
    Ecrire(g);
    return so;
  }
  jet::Recordset rc = cible.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
  rc.SetIndex("Index1");
  jet::Recordset rs = source.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    std::int16_t i = 0;
    // The index found in the other survey is used directly in TabQuestions, as the questionnaires
    // agree position by position. A row whose question is not found gets no translation, and
    // answers using it become -3.
    if (!IMPChercherQuestion(rs.GetLong("CodeQuestion", 0), i, autre) || i >= NbQuestions) continue;
    const std::int32_t code = TabQuestions[static_cast<std::size_t>(i)].CodeQuestion;
    const Value libelle = rs.GetField("LibelleSO");
    const Value date = rs.GetField("DateCreation");
    std::int32_t cibleSO = 0;
    bool trouve = false;
    // Rows of the same text: the one of the same date is reused.
    if (rc.Seek("=", std::vector<Value>{Value::Long(code), libelle}))
      for (; !rc.IsEOF() && rc.GetLong("CodeQuestion", 0) == code && rc.GetField("LibelleSO").ToText() == libelle.ToText();
           rc.MoveNext())
        if (rc.GetField("DateCreation").ToText() == date.ToText()) {
          cibleSO = rc.GetLong("CodeReponseSO", 0);
          trouve = true;
          break;
        }
    // Either no row has this text or none of them has the same date.
    if (!trouve) {
      rc.AddNew();
      cibleSO = rc.GetField("CodeReponseSO").AsLong();
      rc.SetField("CodeQuestion", Value::Long(code));
      rc.SetField("LibelleSO", libelle);
      // With the date copied too, merging the same file again finds this row instead of adding
      // another.
      rc.SetField("DateCreation", date);
      Ecrire(rc);
    }
    const std::int32_t codeSource = rs.GetLong("CodeReponseSO", 0);
    so.versCible.emplace(codeSource, cibleSO);
    so.source.push_back(codeSource);
    so.cible.push_back(cibleSO);
    so.question.push_back(i);
  }
  return so;
}

// The merge's walk over one interview, question by question and loop by
// loop, with the positions of every list worked out once.
class CCopieInterviews {
 public:
  // Keeps references, so the questionnaire, the translations and both sets of recordsets must
  // outlive the object. The other survey needs at least NbQuestions records, which the comparison
  // guarantees.
  CCopieInterviews(const QuestionnaireAutre& autre, const SemiOuvertes& so, std::vector<jet::Recordset>& ts,
                   std::vector<jet::Recordset>& tc)
      : m_autre(autre), m_so(so), m_ts(ts), m_tc(tc) {
    const auto n = static_cast<std::size_t>(NbQuestions);
    m_q.resize(n);
    for (std::int16_t i = 0; i < NbQuestions; ++i) Preparer(i);
  }

  // Grows over all interviews copied by this object; the caller reads it at the end.
  std::int32_t nonTraduits = 0;

  // Starts the recursion over the whole questionnaire, at level 0 with no loop keys. The row with
  // cleCible must already be written in table 1.
  void Copier(std::int32_t cleSource, std::int32_t cleCible) {
    std::vector<std::int32_t> clesS, clesC;
    CopierNiveau(0, static_cast<std::int16_t>(NbQuestions - 1), cleSource, cleCible, clesS, clesC, 0, Value(), 0);
  }

 private:
  struct Fiche {
    // Paired with codesSource by position: entry p of one translates entry p of the other.
    std::vector<std::int32_t> codesCible;  // with the semi-open ones for loops
    std::vector<std::int32_t> codesSource;
    PositionsCodes positionsSource;
    // Column names of the answer slots; entry 0 is slot 1.
    std::vector<std::string> champsSource, champsCible;
  };

  void Preparer(std::int16_t i) {
    Fiche& f = m_q[static_cast<std::size_t>(i)];
    const QuestionQuestionnaire& c = TabQuestions[static_cast<std::size_t>(i)];
    const QuestionQuestionnaire& s = m_autre.questions[static_cast<std::size_t>(i)];
    // Other questions need no code translation and keep an empty entry.
    if (!(c.PictureType == 1 && EstFermee(c.TypeQuestion)) && c.PictureType != 2) return;
    f.codesCible = CodesModalites(i);
    std::vector<std::string> libelles;
    std::int16_t n = 0;
    IMPDonnerModalites(i, libelles, f.codesSource, n, m_autre);
    f.codesSource.resize(static_cast<std::size_t>(n));
    // Iterations of a semi-open loop can be keyed by -3 or by a negated semi-open code. Both lists
    // get these extra entries in the same order, so they still pair by position, provided the
    // ordinary responses are equal in number.
    if (c.PictureType == 2 && c.EstSemiOuverte) {
      f.codesCible.push_back(-3);
      f.codesSource.push_back(-3);
      for (std::size_t k = 0; k < m_so.question.size(); ++k)
        if (m_so.question[k] == i) {
          f.codesCible.push_back(-m_so.cible[k]);
          f.codesSource.push_back(-m_so.source[k]);
        }
    }
    f.positionsSource = IndexerCodes(f.codesSource, static_cast<std::int32_t>(f.codesSource.size()));
    for (int k = 1; k <= c.NbMaxReponse; ++k) {
      f.champsSource.push_back(Champ(s.CodeQuestion, k));
      f.champsCible.push_back(Champ(c.CodeQuestion, k));
    }
  }

  // Translates one answer of question i. Null, -1, -2 and -3 pass unchanged. Below -3 the value is
  // a negated semi-open code: if 25 became 31, then -25 gives -31. Other values go by position:
  // with source codes 4, 9 and target codes 2, 6, a 9 is at position 1 and gives 6.
  Value Traduire(const Value& v, std::int16_t i) {
    if (v.IsNull()) return v;
    const std::int32_t code = v.ToLong(0);
    if (code == -1 || code == -2 || code == -3) return Value::Long(code);
    if (code < -3) {
      auto it = m_so.versCible.find(-code);
      if (it != m_so.versCible.end()) return Value::Long(-it->second);
      // An unknown semi-open answer is kept as -3 and counted, whereas an unknown response code
      // below becomes Null.
      ++nonTraduits;
      return Value::Long(-3);
    }
    const Fiche& f = m_q[static_cast<std::size_t>(i)];
    auto it = f.positionsSource.find(code);
    if (it != f.positionsSource.end() && static_cast<std::size_t>(it->second) < f.codesCible.size())
      return Value::Long(f.codesCible[static_cast<std::size_t>(it->second)]);
    ++nonTraduits;
    return Value();
  }

  // Slot 0 holds the answer's time on screen (or the empty-slot mark).
  static void CopierDuree(const jet::Recordset& rs, jet::Recordset& rc, const QuestionQuestionnaire& s,
                          const QuestionQuestionnaire& c) {
    // Copied when both tables have the column, and skipped otherwise.
    const int champ = rs.FieldIndex(Champ(s.CodeQuestion, 0));
    const std::string nom = Champ(c.CodeQuestion, 0);
    if (champ >= 0 && rc.FieldIndex(nom) >= 0) rc.SetField(nom, rs.GetField(champ));
  }

  // Table numbers start at 1, so table n is entry n - 1. A number outside the open tables throws
  // with the question's name instead of indexing past the vector.
  static jet::Recordset& Table(std::vector<jet::Recordset>& tables, std::int16_t n, const std::string& nom) {
    if (n < 1 || static_cast<std::size_t>(n) > tables.size())
      throw std::runtime_error("La question " + nom + " n'a pas de table de réponses (" + std::to_string(n) + ").");
    return tables[static_cast<std::size_t>(n - 1)];
  }

  // Copies questions premier to dernier for one interview, or for one iteration when niveau is
  // above 0. The first `niveau` entries of clesS and clesC are the codes of the enclosing loops on
  // each side. Target rows stay pending while the questions are walked and are written once at the
  // end; each loop question calls this method again for its sub-questions, one level deeper.
  void CopierNiveau(std::int16_t premier, std::int16_t dernier, std::int32_t cleS, std::int32_t cleC,
                    std::vector<std::int32_t>& clesS, std::vector<std::int32_t>& clesC, std::int16_t niveau,
                    const Value& ordre, std::int16_t table) {
    // Target tables that have a pending row at this level.
    std::vector<std::int16_t> touchees;
    // Remembers per source table whether it has a row for these keys, so the search is done once
    // per level.
    std::unordered_map<std::int16_t, bool> sources;
    auto placerCible = [&](std::int16_t t, const std::string& nom) -> jet::Recordset& {
      jet::Recordset& r = Table(m_tc, t, nom);
      // A table already placed is returned as it stands: another search would move off the row
      // that is still being filled.
      for (std::int16_t d : touchees)
        if (d == t) return r;
      touchees.push_back(t);
      // ChercherCleReponse answers true when the key is not found, so this branch adds the row and
      // the other one edits it.
      if (ChercherCleReponse(r, cleC, clesC, niveau)) {
        AjouterCleReponse(r, cleC, clesC, niveau);
        // Ordre is written on loop rows, which begin at level 1.
        if (niveau >= 1) r.SetField("Ordre", ordre);
      } else {
        r.Edit();
      }
      return r;
    };
    auto placerSource = [&](std::int16_t s, const std::string& nom) -> jet::Recordset* {
      jet::Recordset& r = Table(m_ts, s, nom);
      auto it = sources.find(s);
      if (it == sources.end()) it = sources.emplace(s, !ChercherCleReponse(r, cleS, clesS, niveau)).first;
      // A null pointer means the source has no row here, and nothing can be read for this
      // question.
      return it->second ? &r : nullptr;
    };
    // Makes sure the level's own row exists even if no question below writes to it. At the top,
    // table 0 gives table 1, the interview's row; a loop kept in table 4 is passed as 3 and placed
    // as 4.
    if (table > 0 || niveau == 0) placerCible(static_cast<std::int16_t>(table + 1), NomTableReponse(static_cast<std::int16_t>(table + 1)));

    for (std::int16_t i = premier; i <= dernier; ++i) {
      const QuestionQuestionnaire& c = TabQuestions[static_cast<std::size_t>(i)];
      const QuestionQuestionnaire& s = m_autre.questions[static_cast<std::size_t>(i)];
      const Fiche& f = m_q[static_cast<std::size_t>(i)];
      if (c.PictureType == 1) {
        // Questions that are not saved are left out on both sides.
        if (c.EstSauvegarde == 0) continue;
        jet::Recordset* rs = placerSource(s.NroTableReponse, s.LibelleCourt);
        jet::Recordset& rc = placerCible(c.NroTableReponse, c.LibelleCourt);
        // The target row was placed just before, so it exists even when the source has no answers
        // to put in it.
        if (!rs) continue;
        CopierDuree(*rs, rc, s, c);
        if (EstFermee(c.TypeQuestion)) {
          for (std::size_t k = 0; k < f.champsCible.size(); ++k) {
            const int champ = rs->FieldIndex(f.champsSource[k]);
            // A slot column missing from the source is written as Null.
            rc.SetField(f.champsCible[k], Traduire(ValeurOuNull(*rs, champ), i));
          }
        } else if (EstRecopiee(c.TypeQuestion)) {
          // Texts, numbers and dates come across unchanged.
          rc.SetField(Champ(c.CodeQuestion, 1), ValeurOuNull(*rs, rs->FieldIndex(Champ(s.CodeQuestion, 1))));
        }
        continue;
      }
      if (c.PictureType != 2) continue;
      // A loop question has its own slots in the row of the current level; its iterations are rows
      // of the table NroTableReponseBoucle.
      jet::Recordset& rc = placerCible(c.NroTableReponse, c.LibelleCourt);
      jet::Recordset* rsBoucle = placerSource(s.NroTableReponse, s.LibelleCourt);
      if (rsBoucle) CopierDuree(*rsBoucle, rc, s, c);
      const std::int16_t nb = DonnerNbreSousQuestions(i);
      jet::Recordset& bs = Table(m_ts, s.NroTableReponseBoucle, s.LibelleCourt);
      // Makes room for this loop's code after those of the enclosing loops. The lists are cut back
      // after the loop, so the next question sees the keys of its own level.
      clesS.resize(static_cast<std::size_t>(niveau) + 1);
      clesC.resize(static_cast<std::size_t>(niveau) + 1);
      const auto dessous = static_cast<std::int16_t>(niveau + 1);
      std::int32_t copiees = 0;
      // Copies one iteration if the source has a row for it. nullopt tells the caller that it has
      // none, and then no target row is made.
      auto iteration = [&](std::int32_t codeS, std::int32_t codeC) -> std::optional<Value> {
        clesS[static_cast<std::size_t>(niveau)] = codeS;
        clesC[static_cast<std::size_t>(niveau)] = codeC;
        if (ChercherCleReponse(bs, cleS, clesS, dessous)) return std::nullopt;
        // A copy taken before the recursion, which searches the source tables again and can move
        // this recordset.
        Value ordreIteration = bs.GetField("Ordre");
        CopierNiveau(static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(i + nb), cleS, cleC, clesS, clesC,
                     dessous, ordreIteration, static_cast<std::int16_t>(c.NroTableReponseBoucle - 1));
        ++copiees;
        return ordreIteration;
      };
      // These loops are keyed by iteration number, which is the same on both sides and needs no
      // translation.
      if (c.TypeQuestion == 4) {
        for (std::int32_t k = 1; k <= c.NbMaxReponse; ++k) iteration(k, k);
        // The loop's slot 1 holds how many iterations it has.
        if (!f.champsCible.empty()) rc.SetField(f.champsCible[0], Value::Long(copiees));
      } else if (c.TypeQuestion >= 1 && c.TypeQuestion <= 3) {
        // These loops are keyed by response code. The codes are tried in list order, since the
        // source may hold rows for some of them only, and the walk stops once NbMaxReponse
        // iterations are copied.
        for (std::size_t p = 0; p < f.codesSource.size() && p < f.codesCible.size(); ++p) {
          if (copiees >= c.NbMaxReponse) break;
          const std::optional<Value> o = iteration(f.codesSource[p], f.codesCible[p]);
          if (!o) continue;
          const std::int32_t rang = o->ToLong(0);
          // Without a source row for the loop question, its slots are rebuilt from the iterations:
          // an Ordre of 2 puts the code in slot 2, entry 1 of champsCible.
          if (!rsBoucle && rang >= 1 && rang <= c.NbMaxReponse)
            rc.SetField(f.champsCible[static_cast<std::size_t>(rang - 1)], Value::Long(f.codesCible[p]));
        }
        // The loop's slots keep the source's order of the codes (a shuffled
        // or answered order, not the items' order of the rows).
        if (rsBoucle)
          for (std::size_t k = 0; k < f.champsCible.size(); ++k)
            rc.SetField(f.champsCible[k], Traduire(ValeurOuNull(*rsBoucle, rsBoucle->FieldIndex(f.champsSource[k])), i));
      }
      clesS.resize(static_cast<std::size_t>(niveau));
      clesC.resize(static_cast<std::size_t>(niveau));
      // The sub-questions were copied by the recursion. For a loop at index 10 with 3 of them, i
      // becomes 13 and the walk resumes at 14.
      i = static_cast<std::int16_t>(i + nb);
    }
    // Deeper levels have already written their rows; this writes the pending row of each table
    // touched here.
    for (std::int16_t t : touchees) Ecrire(m_tc[static_cast<std::size_t>(t - 1)]);
  }

  const QuestionnaireAutre& m_autre;
  const SemiOuvertes& m_so;
  std::vector<jet::Recordset>& m_ts;
  std::vector<jet::Recordset>& m_tc;
  std::vector<Fiche> m_q;
};

// Entry k - 1 holds table k, the layout Table relies on. The primary key index serves the searches
// by interview and loop codes.
std::vector<jet::Recordset> OuvrirTables(jet::Database& base, std::int16_t n) {
  std::vector<jet::Recordset> t;
  for (std::int16_t k = 1; k <= n; ++k) {
    t.push_back(base.OpenRecordset(NomTableReponse(k), jet::dbOpenTable));
    t.back().SetIndex("PrimaryKey");
  }
  return t;
}

// The interview's own columns of table 1 (dates, seed, language, version
// and any other the target holds too), the interviewer translated.
void CopierColonnesInterview(const jet::Recordset& s, jet::Recordset& c,
                             const std::unordered_map<std::int32_t, std::int32_t>& enqueteurs) {
  for (int i = 0; i < s.FieldCount(); ++i) {
    const std::string nom = s.FieldName(i);
    // Cle1 is skipped because the new row has its own, and names with a semicolon because they are
    // answer slots, which CCopieInterviews translates. A column the target lacks is dropped.
    if (nom == "Cle1" || nom.find(';') != std::string::npos || c.FieldIndex(nom) < 0) continue;
    const Value v = s.GetField(i);
    if (nom == "CodeEnqueteur") {
      if (v.IsNull()) continue;
      auto it = enqueteurs.find(v.ToLong(0));
      // An interviewer without a translation leaves the column unset, since the source's code
      // could belong to someone else here.
      if (it != enqueteurs.end()) c.SetField(nom, Value::Long(it->second));
      continue;
    }
    c.SetField(nom, v);
  }
}

}  // namespace

bool IMPComparerQuestionnaires(const QuestionnaireAutre& autre) {
  // The counts must agree first, because the loop below reads both lists with the same index.
  if (autre.nombre != NbQuestions) {
    AvertirOutil(LireTexteRessource(1779));
    return false;
  }
  for (std::int16_t i = 0; i < NbQuestions; ++i) {
    const QuestionQuestionnaire& c = TabQuestions[static_cast<std::size_t>(i)];
    const QuestionQuestionnaire& s = autre.questions[static_cast<std::size_t>(i)];
    // "|2" tells the two uses of text 1781 apart: 1 for a different PictureType, 2 for a different
    // TypeQuestion.
    if (s.PictureType != c.PictureType) return Differe(1781, c, 1);
    if (s.Indent != c.Indent) return Differe(1782, c);
    // Counts the responses on each side, linked sources included, as the copy pairs those full
    // lists by position. It is called just for closed questions and loops, the ones with codes to
    // translate.
    auto nombres = [&] {
      std::vector<std::string> l;
      std::vector<std::int32_t> k;
      std::int16_t ns = 0;
      IMPDonnerModalites(i, l, k, ns, autre);
      return std::make_pair(static_cast<std::size_t>(ns), CodesModalites(i).size());
    };
    if (c.PictureType == 1) {
      if (s.TypeQuestion != c.TypeQuestion) return Differe(1781, c, 2);
      if (EstFermee(c.TypeQuestion)) {
        const auto [ns, nc] = nombres();
        if (ns != nc) return Differe(1784, c);
        if (s.NbMaxReponse != c.NbMaxReponse) return Differe(1789, c);
      }
    } else if (c.PictureType == 2) {
      if (s.TypeQuestion != c.TypeQuestion) return Differe(1783, c);
      const auto [ns, nc] = nombres();
      if (ns != nc) return Differe(1784, c);
      if (s.NbMaxReponse != c.NbMaxReponse) return Differe(1786, c);
    }
  }
  return true;
}

// Returns Refus when the merge cannot start, Abandon when `avancer` stops it, Echec when a later
// step throws, and Fini after the commit. After Abandon or Echec, `interviews` can still hold the
// number copied before the rollback.
ResultatFusion FusionnerInterviews(const std::string& chemin,
                                   const std::function<bool(std::int32_t fait, std::int32_t total)>& avancer) {
  ResultatFusion r;
  if (EstMemeFichier(chemin, CheminBaseEnquete)) {
    AvertirOutil(LireTexteRessource(1800));
    return r;
  }
  // Declared outside the try block so that the handler can roll back and report afterwards.
  std::unique_ptr<CDeuxBases> bases;
  try {
    bases = std::make_unique<CDeuxBases>(chemin);
  } catch (const std::exception& e) {
    AvertirOutil(TexteEchecFusion(chemin, e));
    return r;
  }
  AfficherMessageEtat(LireTexteRessource(1801));
  std::string etape;
  try {
    jet::Database& cible = bases->Cible();
    jet::Database& source = bases->Source();
    std::int32_t n = 0;
    std::string erreur;
    if (!PreparerTablesReponse(cible, n, &erreur)) throw std::runtime_error(erreur);
    QuestionnaireAutre autre;
    try {
      IMPChargerQuestionnaire(source, autre);
    } catch (const std::exception& e) {
      // The rollback comes before the message, so the transaction is not held while the box waits
      // for an answer.
      bases->Annuler();
      MasquerMessageEtat();
      AvertirOutil(e.what());
      return r;
    }
    if (!IMPComparerQuestionnaires(autre)) {
      bases->Annuler();
      MasquerMessageEtat();
      return r;
    }
    if (bases->SourceEcrivable() && autre.reponsesMaj == kFaux) {
      if (!PlacerTablesReponse(source, &erreur)) throw std::runtime_error(erreur);
      // Read again because placing the tables can change what the first reading held. A read-only
      // source skips this step and is used as it stands.
      IMPChargerQuestionnaire(source, autre);
    }
    AfficherMessageEtat(LireTexteRessource(1802));
    const std::int16_t nS = DonnerNbTablesReponse(source);
    if (nS == 0) {
      bases->Annuler();
      MasquerMessageEtat();
      AvertirOutil(LireTexteRessource(1803));
      return r;
    }
    if (DonnerNbTablesReponse(cible) == 0) {
      EstReponseMaj = kFaux;
      if (!PreparerTablesReponse(cible, n, &erreur)) throw std::runtime_error(erreur);
    }
    // Counted after the block above, which may have prepared the tables, as OuvrirTables opens
    // exactly this many.
    const std::int16_t nT = DonnerNbTablesReponse(cible);
    // The two translations come before the copy: the constructor of CCopieInterviews reads `so`,
    // and the rows of table 1 need the interviewer map.
    const SemiOuvertes so = FusionnerSemiOuvertes(source, cible, autre);
    const auto enqueteurs = TraduireEnqueteurs(source, cible);
    std::vector<jet::Recordset> ts = OuvrirTables(source, nS), tc = OuvrirTables(cible, nT);
    CCopieInterviews copie(autre, so, ts, tc);
    // A recordset of its own for the walk, since the copy moves the ones in `ts` with its searches
    // and would lose the place.
    jet::Recordset parcours = source.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    parcours.SetIndex("PrimaryKey");
    const long total = parcours.RecordCount();
    jet::Recordset& t1 = tc[0];
    for (parcours.MoveFirst(); !parcours.IsEOF(); parcours.MoveNext()) {
      const std::int32_t cleS = parcours.GetField("Cle1").AsLong();
      t1.AddNew();
      // The new interview's key is read from the pending row; the copy uses it to find this row
      // and to key the others.
      const std::int32_t cleC = t1.GetField("Cle1").AsLong();
      CopierColonnesInterview(parcours, t1, enqueteurs);
      // Must come before Copier, which looks the row up by its key and would otherwise add a
      // second one.
      Ecrire(t1);
      copie.Copier(cleS, cleC);
      ++r.interviews;
      AfficherProgression(r.interviews, static_cast<double>(total));
      if (avancer && !avancer(r.interviews, static_cast<std::int32_t>(total))) {
        // The recordsets go before Annuler closes the workspace they belong to. t1 refers into
        // `tc` and must not be used after this.
        ts.clear();
        tc.clear();
        parcours.Close();
        bases->Annuler();
        MasquerMessageEtat();
        r.issue = IssueFusion::Abandon;
        return r;
      }
    }
    ts.clear();
    tc.clear();
    parcours.Close();
    // Done before the commit, so it belongs to the same transaction as the interviews.
    MajProprietesSaisie(cible);
    bases->Valider();
    r.nonTraduits = copie.nonTraduits;
  } catch (const std::exception& e) {
    // The recordsets opened inside the try block are already destroyed here. The message is built
    // and shown after the rollback.
    bases->Annuler();
    MasquerMessageEtat();
    r.issue = IssueFusion::Echec;
    r.erreur = TexteEchecFusion(chemin, e);
    SignalerEchecOutil(r.erreur);
    return r;
  }
  MasquerMessageEtat();
  r.issue = IssueFusion::Fini;
  AvertirOutil(FormaterTexteRessource(1804, {{"|1", std::to_string(r.interviews)}, {"|2", std::to_string(r.nonTraduits)}}));
  return r;
}

}  // namespace zuzevi
