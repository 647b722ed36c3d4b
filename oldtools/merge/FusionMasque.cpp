/*
 * Appends the questions of another survey, the mask, to the open one, then carries the mask's
 * answers over into the matching interviews. FusionnerMasque drives the work: it pairs the
 * interviews, calls AjouterQuestionsMasque, has the answer tables prepared, and runs CCopieMasque
 * between the two databases. The order is fixed, because the copier finds the added questions at
 * the end of the global TabQuestions by way of NbQuestions. Response codes differ between the two
 * surveys, so they are translated through their position in each question's list. Valider is
 * reached only when each step has succeeded.
 */
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "oldtools/merge/Fusion.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Error.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

namespace {

bool EstFermee(std::int16_t type) { return type == 1 || type == 6 || type == 7; }
// Builds the column name of answer slot k of a question: code 12 and slot 1 give "12;1". Slots are
// numbered from 1.
std::string Champ(std::int32_t code, int k) { return std::to_string(code) + ";" + std::to_string(k); }

// The marker kValeurAbsente becomes an empty Value, so the marker itself is never stored as if it
// were a real bound.
Value Borne(double v) { return v == kValeurAbsente ? Value() : Value::Double(v); }

// Runs f and drops a std::exception from it, so one field that cannot be set does not stop the row
// from being written. Anything not derived from std::exception still gets through.
template <class F>
void Tolere(F f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

// Returns the Cle1 values of answer table 1 in primary key order, or an empty list when the base
// has no answer table. Callers rely on that order: a rank in this list identifies the interview
// when pairing by position and when lining up the identifiers.
std::vector<std::int32_t> CleUne(jet::Database& base) {
  std::vector<std::int32_t> cles;
  if (DonnerNbTablesReponse(base) == 0) return cles;
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) cles.push_back(rs.GetField("Cle1").AsLong());
  return cles;
}

// An identifier as a key: numbers by value, texts exactly, "no row" equal
// to itself; a Null has none (it equals nothing).
std::optional<std::string> CleIdentifiant(const std::optional<Value>& v) {
  // The leading letter keeps the kinds apart: a missing row gives "E", the text "12" gives "T12"
  // and the number 12 gives "N12", so a text never matches a number. Seventeen significant digits
  // are enough to tell any two doubles apart, whatever numeric type the field had.
  if (!v) return std::string("E");
  if (v->IsNull()) return std::nullopt;
  if (v->Type() == jet::VarType::Text) return "T" + v->ToText();
  char tampon[40];
  std::snprintf(tampon, sizeof tampon, "N%.17g", v->ToDouble(0));
  return std::string(tampon);
}

std::string TexteIdentifiant(const std::optional<Value>& v) { return v ? v->ToText() : std::string(); }

// Identifier of each interview of table 1, in key order (no row: nullopt).
std::vector<std::optional<Value>> Identifiants(jet::Database& base, const std::vector<std::int32_t>& cles,
                                               const QuestionQuestionnaire& id) {
  // The result runs parallel to cles: entry i belongs to cles[i]. A missing row therefore adds
  // nullopt instead of being skipped, which would shift all later entries. Only slot 1 of the
  // question is read.
  std::vector<std::optional<Value>> ids;
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(id.NroTableReponse), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  const std::string champ = Champ(id.CodeQuestion, 1);
  const int c = rs.FieldIndex(champ);
  ids.reserve(cles.size());
  for (std::int32_t cle : cles) {
    if (!rs.SeekKeys("=", Value::Long(cle))) {
      ids.emplace_back(std::nullopt);
      continue;
    }
    ids.emplace_back(ValeurOuNull(rs, c));
  }
  return ids;
}

// Copies the mask's answers into the open survey. The caller fills partenaires, calls Copier once,
// then reads nonTraduits. The mask's questions must already be the last entries of TabQuestions
// and the target tables must exist. Only references are held, so both databases and the
// questionnaire must outlive the object.
class CCopieMasque {
 public:
  CCopieMasque(jet::Database& source, jet::Database& cible, const QuestionnaireAutre& autre)
      : m_source(source), m_cible(cible), m_autre(autre) {}

  // Partner in the open survey of each interview key of the other survey.
  std::unordered_map<std::int32_t, std::int32_t> partenaires;
  // Counts two kinds of loss: a whole source row whose loop keys cannot be translated, and a
  // single closed answer whose code has no counterpart.
  std::int32_t nonTraduits = 0;

  // The questions whose answers share a source table and a target table
  // are copied in one pass over that table, each row written once.
  void Copier() {
    std::vector<std::int16_t> pile;  // loops of the other survey, outermost first
    // Question q of the mask sits at decalage + q in TabQuestions. With 30 questions in all, 10 of
    // them from the mask, decalage is 20 and mask question 3 is question 23 here.
    const auto decalage = static_cast<std::int16_t>(NbQuestions - m_autre.nombre);
    std::vector<Groupe> groupes;
    for (std::int16_t q = 0; q < m_autre.nombre; ++q) {
      const QuestionQuestionnaire& la = m_autre.questions[static_cast<std::size_t>(q)];
      // Loops indented as much as this question, or more, have ended. After a loop at indent 0, a
      // question at indent 1 stays inside it, while one at indent 0 closes it.
      while (!pile.empty() && la.Indent <= m_autre.questions[static_cast<std::size_t>(pile.back())].Indent)
        pile.pop_back();
      // A loop's own answers (the iterations it went through) are copied too.
      if (la.PictureType == 1 || la.PictureType == 2) {
        const auto ici = static_cast<std::int16_t>(decalage + q);
        // Keys that do not match the loops would pair rows with wrong iterations.
        if (DonnerNiveauTableReponse(la.NroTableReponse, m_source) != static_cast<std::int16_t>(pile.size()))
          throw std::runtime_error("La table de réponses de la question " + la.LibelleCourt +
                                   " n'a pas autant de clés que de boucles autour d'elle.");
        const std::int16_t cible = TabQuestions[static_cast<std::size_t>(ici)].NroTableReponse;
        Groupe* g = nullptr;
        // The loop stack is part of the match because it decides how the row keys are translated;
        // one table pair under different loops needs separate passes. The pointer is looked up
        // again for each question, since push_back may move the groups.
        for (Groupe& x : groupes)
          if (x.source == la.NroTableReponse && x.cible == cible && x.pile == pile) g = &x;
        if (!g) {
          groupes.push_back({la.NroTableReponse, cible, pile, {}});
          g = &groupes.back();
        }
        g->questions.emplace_back(q, ici);
      }
      // Pushed only after the loop's own answers are grouped: those are keyed by the loops around
      // it, not by the loop itself.
      if (la.PictureType == 2) pile.push_back(q);
    }
    std::int32_t fait = 0;
    for (const Groupe& g : groupes) {
      CopierGroupe(g, decalage);
      fait += static_cast<std::int32_t>(g.questions.size());
      AfficherProgression(fait, m_autre.nombre);
    }
  }

 private:
  // One pass over one source table: the table numbers on both sides, the loops that key its rows,
  // and the question pairs whose columns are filled during that pass.
  struct Groupe {
    std::int16_t source, cible;
    std::vector<std::int16_t> pile;
    std::vector<std::pair<std::int16_t, std::int16_t>> questions;  // there, here
  };

  // What is needed to translate the codes of one question: the index gives the position of a mask
  // code, and the vector gives the code at that position here. When numerotee is set, both stay
  // empty and codes pass unchanged.
  struct Liste {
    std::vector<std::int32_t> ici;
    PositionsCodes la;
    bool numerotee = false;
  };

  // The slots of one question, with la and ici in parallel: the source field index, resolved once
  // before the row loop, and the target field name. The translation list is filled only for closed
  // questions.
  struct Colonnes {
    bool fermee = false;
    Liste reponses;
    std::vector<int> la;
    std::vector<std::string> ici;
  };

  Liste Listes(std::int16_t q, std::int16_t ici) {
    Liste l;
    // A numbered loop's keys are iteration numbers, the same on both sides.
    if (m_autre.questions[static_cast<std::size_t>(q)].PictureType == 2 &&
        m_autre.questions[static_cast<std::size_t>(q)].TypeQuestion == 4) {
      l.numerotee = true;
      return l;
    }
    l.ici = CodesModalites(ici);
    std::vector<std::string> libelles;
    std::vector<std::int32_t> codes;
    std::int16_t n = 0;
    IMPDonnerModalites(q, libelles, codes, n, m_autre);
    l.la = IndexerCodes(codes, n);
    return l;
  }

  // With mask codes 10, 20 and codes 31, 32 here, 20 is at position 1 and becomes 32. Returns
  // false and leaves out untouched when the code is unknown or its position lies beyond the list
  // here.
  static bool Traduire(const Liste& l, std::int32_t code, std::int32_t& out) {
    if (l.numerotee) {
      out = code;
      return true;
    }
    auto it = l.la.find(code);
    if (it == l.la.end() || static_cast<std::size_t>(it->second) >= l.ici.size()) return false;
    out = l.ici[static_cast<std::size_t>(it->second)];
    return true;
  }

  void CopierGroupe(const Groupe& g, std::int16_t decalage) {
    const auto d = static_cast<std::int16_t>(g.pile.size());
    std::vector<Liste> boucles;
    // One translation list per enclosing loop, outermost first, in the same order as the key
    // fields read below.
    for (std::int16_t b : g.pile) boucles.push_back(Listes(b, static_cast<std::int16_t>(decalage + b)));
    jet::Recordset src = m_source.OpenRecordset(NomTableReponse(g.source), jet::dbOpenTable);
    jet::Recordset dst = m_cible.OpenRecordset(NomTableReponse(g.cible), jet::dbOpenTable);
    dst.SetIndex("PrimaryKey");
    std::vector<Colonnes> colonnes;
    for (const auto& [q, ici] : g.questions) {
      const QuestionQuestionnaire& la = m_autre.questions[static_cast<std::size_t>(q)];
      const QuestionQuestionnaire& qi = TabQuestions[static_cast<std::size_t>(ici)];
      Colonnes c;
      // A loop over responses keeps codes in its slots; a numbered one its count.
      c.fermee = la.PictureType == 2 ? la.TypeQuestion != 4 : EstFermee(la.TypeQuestion);
      if (c.fermee) c.reponses = Listes(q, ici);
      // A closed question has one column per possible response; an open one has a single column.
      const int nb = c.fermee ? la.NbMaxReponse : 1;
      for (int k = 1; k <= nb; ++k) {
        c.la.push_back(src.FieldIndex(Champ(la.CodeQuestion, k)));
        c.ici.push_back(Champ(qi.CodeQuestion, k));
      }
      colonnes.push_back(std::move(c));
    }
    std::vector<int> champsCles;
    // Cle1 holds the interview, so loop level j, counted from 0, is in Cle(j+2): two loops use
    // Cle2 and Cle3.
    for (int j = 0; j < d; ++j) champsCles.push_back(src.FieldIndex("Cle" + std::to_string(j + 2)));
    const int cOrdre = src.FieldIndex("Ordre");
    std::vector<std::int32_t> cles(static_cast<std::size_t>(d));
    for (src.MoveFirst(); !src.IsEOF(); src.MoveNext()) {
      auto p = partenaires.find(src.GetField("Cle1").AsLong());
      // An interview without a partner is skipped and does not count as untranslated.
      if (p == partenaires.end()) continue;
      bool traduit = true;
      for (int j = 0; j < d && traduit; ++j)
        traduit = Traduire(boucles[static_cast<std::size_t>(j)], ValeurOuNull(src, champsCles[static_cast<std::size_t>(j)]).ToLong(0),
                           cles[static_cast<std::size_t>(j)]);
      // A row whose iteration cannot be named here has no place in the target. It is dropped whole
      // and counts once, however many columns it has.
      if (!traduit) {
        ++nonTraduits;
        continue;
      }
      // A true result leads to a new row under the translated keys; otherwise the row already
      // there is edited. Rows shared with other groups thus gain columns instead of being
      // duplicated. Ordre is written only when a row is created, and only in tables keyed by
      // loops.
      if (ChercherCleReponse(dst, p->second, cles, d)) {
        AjouterCleReponse(dst, p->second, cles, d);
        if (d > 0) dst.SetField("Ordre", ValeurOuNull(src, cOrdre));
      } else {
        dst.Edit();
      }
      for (const Colonnes& c : colonnes)
        for (std::size_t k = 0; k < c.ici.size(); ++k) {
          const Value& v = ValeurOuNull(src, c.la[k]);
          if (!c.fermee) {
            dst.SetField(c.ici[k], v);
            continue;
          }
          // Null is handled as -2. The list is tried first; -1, -2 and -3 are then kept as they
          // are. With a list holding 10 and 20, -7 is stored as -3 and 99 leaves the field empty,
          // and both add to nonTraduits.
          const std::int32_t code = v.IsNull() ? -2 : v.ToLong(0);
          std::int32_t ecrit = 0;
          Value sortie;
          if (Traduire(c.reponses, code, ecrit)) sortie = Value::Long(ecrit);
          else if (code == -1 || code == -2 || code == -3) sortie = Value::Long(code);
          else {
            // A code of no response of the mask: a semi-open one is "other",
            // anything else is not kept.
            ++nonTraduits;
            if (code < -3) sortie = Value::Long(-3);
          }
          dst.SetField(c.ici[k], sortie);
        }
      Ecrire(dst);
    }
  }

  jet::Database& m_source;
  jet::Database& m_cible;
  const QuestionnaireAutre& m_autre;
};

}  // namespace

// Binary search over the first nombre keys, which must be in ascending order. In {3, 7, 9},
// searching for 9 tries 7, then 9, and sets position to 2. When the key is absent, or nombre is 0
// or negative, it returns false and leaves position unchanged.
bool IMPTrouverCodeInterview(std::int32_t cle, const std::vector<std::int32_t>& cles, std::int32_t nombre,
                             std::int32_t& position) {
  std::int64_t bas = 0, haut = std::min<std::int64_t>(nombre, static_cast<std::int64_t>(cles.size())) - 1;
  while (bas <= haut) {
    const std::int64_t milieu = (bas + haut) / 2;
    const std::int32_t k = cles[static_cast<std::size_t>(milieu)];
    if (k == cle) {
      position = static_cast<std::int32_t>(milieu);
      return true;
    }
    if (cle > k) bas = milieu + 1;
    else haut = milieu - 1;
  }
  return false;
}

// Appends the mask's questions and their responses both to the tables of the base and to
// TabQuestions, with new codes. NbQuestions grows only at the end, once all rows are written.
void AjouterQuestionsMasque(jet::Database& base, const QuestionnaireAutre& masque) {
  jet::Recordset rq = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
  jet::Recordset rm = base.OpenRecordset("Modalite", jet::dbOpenTable);
  std::int32_t r = 1;
  // Leaves r at or above each code in use, so r + 1 + i is always free. Codes 1, 2, 3 leave r at 3
  // and the first new code is 4; codes 1 to 4 leave r at 5 and the first is 6.
  for (rq.MoveFirst(); !rq.IsEOF(); rq.MoveNext()) {
    const std::int32_t code = rq.GetLong("CodeQuestion", 0);
    if (code > r) r = code + 1;
  }
  const std::int16_t c = NbQuestions;
  const std::int16_t n = masque.nombre;
  // The sum is computed as int, so it can exceed the 16-bit range and be tested before the
  // narrowing casts below.
  if (c + n > kMax16) throw std::runtime_error("Le questionnaire aurait plus de 32767 questions.");
  std::unordered_map<std::int32_t, std::int32_t> nouveaux;
  // All new codes are assigned before the first question is written, so a link can be redirected
  // even when its source comes later in the mask.
  for (std::int16_t i = 0; i < n; ++i)
    nouveaux.emplace(masque.questions[static_cast<std::size_t>(i)].CodeQuestion, r + 1 + i);
  // Resized once, before the loop takes references into the vector; one entry beyond the last
  // question is kept.
  TabQuestions.resize(static_cast<std::size_t>(c + n) + 1);
  for (std::int16_t i = 0; i < n; ++i) {
    const QuestionQuestionnaire& m = masque.questions[static_cast<std::size_t>(i)];
    QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(c + i)];
    q = m;
    // The copied response list carries the mask's codes, which do not apply in this base. It is
    // cleared here, and DonnerReponses receives the new codes once the response rows exist.
    q.LibellesModalites = {};
    q.CodesModalites = 0;
    q.NbModalites = 0;
    q.CodeQuestion = r + 1 + i;
    // A link inside the mask follows its source's new code.
    if (q.TypeLiaison != 0) {
      auto it = nouveaux.find(m.CodeQuestionSource);
      if (it != nouveaux.end()) q.CodeQuestionSource = it->second;
    }
    rq.AddNew();
    rq.SetField("CodeQuestion", Value::Long(q.CodeQuestion));
    // The order continues from the existing questions and equals the index in TabQuestions.
    rq.SetField("OrdreQuestion", Value::Long(c + i));
    rq.SetField("LibelleCourt", Value::Text(q.LibelleCourt));
    rq.SetField("Indent", Value::Int16(q.Indent));
    rq.SetField("PictureType", Value::Int16(q.PictureType));
    rq.SetField("LibelleLong", Value::Text(q.LibelleLong));
    rq.SetField("TypeQuestion", Value::Int16(q.TypeQuestion));
    rq.SetField("EstNonReponse", Value::Int16(q.EstNonReponse));
    rq.SetField("EstEchelle", Value::Int16(q.EstEchelle));
    rq.SetField("EstSemiOuverte", Value::Int16(q.EstSemiOuverte));
    rq.SetField("NbreDecimal", Value::Int16(q.NbreDecimal));
    rq.SetField("BorneMin", Borne(q.BorneMin));
    rq.SetField("BorneMax", Borne(q.BorneMax));
    rq.SetField("EstMultiple", Value::Int16(q.EstMultiple));
    rq.SetField("NbMaxReponse", Value::Int16(q.NbMaxReponse));
    rq.SetField("NroTableReponse", Value::Int16(q.NroTableReponse));
    rq.SetField("TypeLiaison", Value::Int16(q.TypeLiaison));
    rq.SetField("CodeQuestionSource", Value::Long(q.CodeQuestionSource));
    rq.SetField("EstEntete", Value::Int16(q.EstEntete));
    rq.SetField("ExpressionCalculee", Value::Text(q.ExpressionCalculee));
    rq.SetField("OrdreReponse", Value::Int16(q.OrdreReponse));
    rq.SetField("EstVisible", Value::Int16(q.EstVisible));
    rq.SetField("EstSupprime", Value::Int16(kFaux));
    rq.SetField("EstOrthographe", Value::Int16(q.EstOrthographe));
    rq.SetField("EstClasse", Value::Int16(q.EstClasse));
    // These fields are optional: when one cannot be set, the question is still written without it.
    Tolere([&] { rq.SetField("EstArret", Value::Int16(q.EstArret)); });
    Tolere([&] { rq.SetField("TypeImportation", Value::Int16(q.TypeImportation)); });
    Tolere([&] { rq.SetField("ChaineImportation", Value::Text(q.ChaineImportation)); });
    Tolere([&] { rq.SetField("BaseImportation", Value::Text(q.BaseImportation)); });
    Tolere([&] { rq.SetField("EstImportationParNumero", Value::Int16(q.EstImportationParNumero)); });
    Tolere([&] { rq.SetField("EstQuota", Value::Int16(q.EstQuota)); });
    Tolere([&] { rq.SetField("EstSauvegarde", Value::Int16(q.EstSauvegarde)); });
    Tolere([&] { rq.SetField("EstVisibleDansAnalyse", Value::Int16(q.EstVisibleDansAnalyse)); });
    Ecrire(rq);
    if (m.NbModalites > 0) {
      std::vector<std::string> libelles;
      std::vector<std::int32_t> codes;
      for (std::int16_t j = 0; j < m.NbModalites; ++j) {
        rm.AddNew();
        // The code is read right after AddNew and never set here, so it is the one the base gives
        // the new row. It is kept in mask order, which is what lets CCopieMasque translate by
        // position.
        codes.push_back(rm.GetField("CodeModalite").AsLong());
        libelles.push_back(LibelleReponse(m, j));
        rm.SetField("OrdreModalite", Value::Int16(j));
        rm.SetField("CodeQuestion", Value::Long(q.CodeQuestion));
        rm.SetField("LibelleModalite", Value::Text(libelles.back()));
        rm.SetField("EstSupprime", Value::Bool(false));
        Ecrire(rm);
      }
      DonnerReponses(q, libelles, codes);
    }
  }
  NbQuestions = static_cast<std::int16_t>(c + n);
}

// Pairs interviews by rank when choisir is empty, otherwise by the two identifier questions it
// returns. Refusals met before any change return early with a warning. An exception later on calls
// Annuler and gives Echec with the error text; success gives Fini.
ResultatFusion FusionnerMasque(const std::string& chemin, const ChoisirIdentifiants& choisir) {
  ResultatFusion r;
  if (EstMemeFichier(chemin, CheminBaseEnquete)) {
    AvertirOutil(LireTexteRessource(1800));
    return r;
  }
  std::unique_ptr<CDeuxBases> bases;
  try {
    bases = std::make_unique<CDeuxBases>(chemin);
  } catch (const std::exception& e) {
    AvertirOutil(TexteEchecFusion(chemin, e));
    return r;
  }
  AfficherMessageEtat(LireTexteRessource(1801));
  std::string doublonsTexte;
  try {
    jet::Database& cible = bases->Cible();
    jet::Database& source = bases->Source();
    const std::vector<std::int32_t> clesIci = CleUne(cible);
    auto n = static_cast<std::int32_t>(clesIci.size());
    QuestionnaireAutre autre;
    try {
      IMPChargerQuestionnaire(source, autre);
    } catch (const std::exception& e) {
      bases->Annuler();
      MasquerMessageEtat();
      AvertirOutil(e.what());
      return r;
    }
    std::string erreur;
    // PlacerTablesReponse works on the base and is not handed autre, so the questionnaire is
    // loaded again to pick up what it changed.
    if (bases->SourceEcrivable() && autre.reponsesMaj == kFaux) {
      if (!PlacerTablesReponse(source, &erreur)) throw std::runtime_error(erreur);
      IMPChargerQuestionnaire(source, autre);
    }
    const std::vector<std::int32_t> clesLa = CleUne(source);
    std::optional<std::pair<std::int16_t, std::int16_t>> ids;
    if (!choisir) {
      // Pairing by rank only makes sense when both surveys have the same number of interviews.
      if (static_cast<std::int32_t>(clesLa.size()) != n) {
        bases->Annuler();
        AvertirOutil(LireTexteRessource(2139));
        return r;
      }
    } else {
      ids = choisir(autre);
      // Both indexes are checked because they address TabQuestions and autre.questions directly
      // below. NbQuestions still excludes the mask here, so the local identifier must be one of
      // the survey's own questions.
      if (!ids || ids->first < 0 || ids->first >= NbQuestions || ids->second < 0 || ids->second >= autre.nombre) {
        bases->Annuler();
        r.issue = IssueFusion::Abandon;
        return r;
      }
    }
    // The identifiers are read before the mask's questions come in.
    std::vector<std::optional<Value>> idsIci, idsLa;
    if (ids) {
      idsIci = Identifiants(cible, clesIci, TabQuestions[static_cast<std::size_t>(ids->first)]);
      idsLa = Identifiants(source, clesLa, autre.questions[static_cast<std::size_t>(ids->second)]);
    }
    AjouterQuestionsMasque(cible, autre);
    // The added questions have no place in the answer tables yet. The flag is lowered before
    // PreparerTablesReponse, and the copier reads the target table numbers only after that call.
    EstReponseMaj = kFaux;
    if (!PreparerTablesReponse(cible, n, &erreur)) throw std::runtime_error(erreur);
    CCopieMasque copie(source, cible, autre);
    if (!ids) {
      // Source keys 1, 4, 5 and target keys 2, 3, 9 pair as 1 to 2, 4 to 3 and 5 to 9. The source
      // key is the lookup key.
      for (std::size_t p = 0; p < clesLa.size() && p < clesIci.size(); ++p) copie.partenaires.emplace(clesLa[p], clesIci[p]);
      r.interviews = n;
    } else {
      // Duplicates stay out of the lookup: only the first of them is paired.
      std::unordered_map<std::string, std::int32_t> index;
      for (std::size_t i = 0; i < idsIci.size(); ++i) {
        const std::optional<std::string> cle = CleIdentifiant(idsIci[i]);
        if (!cle) continue;
        // emplace refuses a key already present, so the first interview keeps its place and each
        // later one is listed in the final message. Interviews without an identifier row share one
        // key, so a second such interview counts as a duplicate too.
        if (!index.emplace(*cle, clesIci[i]).second) {
          doublonsTexte += "\r\n" + FormaterTexteRessource(2168, {{"|1", TexteIdentifiant(idsIci[i])}});
          ++r.doublons;
        }
      }
      for (std::size_t p = 0; p < idsLa.size(); ++p) {
        const std::optional<std::string> cle = CleIdentifiant(idsLa[p]);
        if (!cle) continue;
        auto it = index.find(*cle);
        if (it == index.end()) continue;
        copie.partenaires.emplace(clesLa[p], it->second);
        ++r.interviews;
      }
    }
    copie.Copier();
    r.nonTraduits = copie.nonTraduits;
    bases->Valider();
  } catch (const std::exception& e) {
    bases->Annuler();
    MasquerMessageEtat();
    r.issue = IssueFusion::Echec;
    r.erreur = TexteEchecFusion(chemin, e);
    SignalerEchecOutil(r.erreur);
    return r;
  }
  r.issue = IssueFusion::Fini;
  // The second figure adds duplicates and untranslated items: 40 paired interviews, 2 duplicates
  // and 3 untranslated show as 40 and 5. The duplicate identifiers follow, one per line.
  AvertirOutil(FormaterTexteRessource(1804, {{"|1", std::to_string(r.interviews)},
                                        {"|2", std::to_string(r.doublons + r.nonTraduits)}}) +
          doublonsTexte);
  MasquerMessageEtat();
  return r;
}

}  // namespace zuzevi
