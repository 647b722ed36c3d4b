/*
 * Restructures a questionnaire around loops and carries the collected answers over. One operation
 * swaps a loop with its single closed question; the other gathers several chosen questions into a
 * new loop. Both check the selection, append a loop record and an inner question to Questionnaire,
 * reload it, have the response tables prepared, then fill the new tables from the old ones and
 * call Valider last. TabQuestions is replaced by the reload, so what is needed from the old
 * records is copied out beforehand.
 */
#include <algorithm>
#include <stdexcept>

#include "oldtools/merge/Commun.h"
#include "oldtools/merge/Outils.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/Services.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

namespace {

// Answers to these types are codes from a response list; other types hold a value that is copied
// as it stands.
bool EstFermee(std::int16_t type) { return type == 1 || type == 6 || type == 7; }
// Names the column of one answer slot, counted from 1: question 12, slot 3 is "12;3".
std::string Champ(std::int32_t code, int k) { return std::to_string(code) + ";" + std::to_string(k); }
// The sentinel for a missing bound never reaches the table as a number; a default Value is written
// in its place.
Value Borne(double v) { return v == kValeurAbsente ? Value() : Value::Double(v); }

// Gives a reference into TabQuestions without a range check. Callers test the index first and must
// not use the reference after LireQuestionnaire.
const QuestionQuestionnaire& Fiche(std::int16_t i) { return TabQuestions[static_cast<std::size_t>(i)]; }

// True when a loop stands around record i.
bool EstDansBoucle(std::int16_t i) {
  // Walks back through the records, where the nearest one with a smaller indent is the parent. The
  // limit then drops to that parent's indent, so its siblings are passed over. With indents 1, 2,
  // 2, 3 and i = 3, records 2 and 0 are tested and record 1 is skipped.
  std::int16_t indent = Fiche(i).Indent;
  for (std::int16_t k = static_cast<std::int16_t>(i - 1); k >= 0; --k) {
    const QuestionQuestionnaire& a = Fiche(k);
    if (a.Indent >= indent) continue;
    if (a.PictureType == 2) return true;
    indent = a.Indent;
  }
  return false;
}

// One Questionnaire row from a record, the later columns where they exist.
void EcrireQuestion(jet::Recordset& rs, const QuestionQuestionnaire& q, std::int32_t ordre) {
  rs.AddNew();
  rs.SetField("CodeQuestion", Value::Long(q.CodeQuestion));
  rs.SetField("OrdreQuestion", Value::Long(ordre));
  rs.SetField("LibelleCourt", Value::Text(q.LibelleCourt));
  rs.SetField("Indent", Value::Int16(q.Indent));
  rs.SetField("PictureType", Value::Int16(q.PictureType));
  rs.SetField("LibelleLong", Value::Text(q.LibelleLong));
  rs.SetField("TypeQuestion", Value::Int16(q.TypeQuestion));
  rs.SetField("EstNonReponse", Value::Int16(q.EstNonReponse));
  rs.SetField("EstEchelle", Value::Int16(q.EstEchelle));
  rs.SetField("EstSemiOuverte", Value::Int16(q.EstSemiOuverte));
  rs.SetField("NbreDecimal", Value::Int16(q.NbreDecimal));
  rs.SetField("BorneMin", Borne(q.BorneMin));
  rs.SetField("BorneMax", Borne(q.BorneMax));
  rs.SetField("EstMultiple", Value::Int16(q.EstMultiple));
  rs.SetField("NbMaxReponse", Value::Int16(q.NbMaxReponse));
  // No response table is attached yet. Callers read the number from the record only after
  // LireQuestionnaire and PreparerTablesReponse have run.
  rs.SetField("NroTableReponse", Value::Int16(0));
  rs.SetField("TypeLiaison", Value::Int16(q.TypeLiaison));
  rs.SetField("CodeQuestionSource", Value::Long(q.CodeQuestionSource));
  rs.SetField("EstEntete", Value::Int16(q.EstEntete));
  rs.SetField("ExpressionCalculee", Value::Text(q.ExpressionCalculee));
  rs.SetField("OrdreReponse", Value::Int16(q.OrdreReponse));
  rs.SetField("EstVisible", Value::Int16(q.EstVisible));
  rs.SetField("EstSupprime", Value::Int16(kFaux));
  rs.SetField("EstOrthographe", Value::Int16(q.EstOrthographe));
  rs.SetField("EstClasse", Value::Int16(q.EstClasse));
  const std::pair<const char*, std::int16_t> plus[] = {
      {"EstArret", q.EstArret}, {"TypeImportation", q.TypeImportation}, {"EstImportationParNumero", q.EstImportationParNumero},
      {"EstQuota", q.EstQuota}, {"EstSauvegarde", q.EstSauvegarde}, {"EstVisibleDansAnalyse", q.EstVisibleDansAnalyse},
      {"EstTableau", q.EstTableau}, {"EstDevelopperNiveau", q.EstDevelopperNiveau}};
  for (const auto& [nom, v] : plus)
    if (rs.FieldIndex(nom) >= 0) rs.SetField(nom, Value::Int16(v));
  Ecrire(rs);
}

// Adds one response row to Modalite. CodeModaliteMax is shared and moves on with each row, so two
// rows never get the same code here; before version 4 the code is not set by this method. The
// callers count ordre from 0.
void EcrireReponse(jet::Recordset& rm, std::int32_t question, std::int16_t ordre, const std::string& libelle) {
  rm.AddNew();
  // From version 4 the program numbers the responses itself.
  if (VersionMajeure >= 4) rm.SetField("CodeModalite", Value::Long(++CodeModaliteMax));
  rm.SetField("EstSupprime", Value::Bool(false));
  rm.SetField("OrdreModalite", Value::Int16(ordre));
  rm.SetField("CodeQuestion", Value::Long(question));
  rm.SetField("LibelleModalite", Value::Text(libelle));
  Ecrire(rm);
}

// Returns labels and codes side by side, both cut to the count reported. A failure becomes an
// exception, so this must be called inside the try blocks below.
std::pair<std::vector<std::string>, std::vector<std::int32_t>> Modalites(std::int16_t i) {
  std::vector<std::string> l;
  std::vector<std::int32_t> c;
  std::int16_t n = 0;
  std::string erreur;
  if (!DonnerModalites(i, l, c, n, &erreur)) throw std::runtime_error(erreur);
  l.resize(static_cast<std::size_t>(n));
  c.resize(static_cast<std::size_t>(n));
  return {l, c};
}

// The index has to be set before SeekKeys can be used, and it also fixes the order in which
// MoveNext visits the rows.
jet::Recordset Table(jet::Database& base, std::int16_t n) {
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(n), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  return rs;
}

}  // namespace

// Turns "for each item, which responses" into "for each response, which items". Say the items are
// 1 and 2, the responses 10 and 11, and interview 5 answered 10 for item 1, then 10 and 11 for
// item 2. The new table gets row (5, 10) with 1 and 2, and row (5, 11) with 2. The old loop and
// its answers are left in place.
IssueOutil InverserBoucle(int selection, std::string* erreur) {
  if (selection < 0 || selection >= NbQuestions || Fiche(static_cast<std::int16_t>(selection)).PictureType != 2) {
    AvertirOutil(LireTexteRessource(2191));
    return IssueOutil::Refus;
  }
  const auto b = static_cast<std::int16_t>(selection);
  // A loop inside a loop has more keys than Cle1 and Cle2: refused.
  if (DonnerNbreSousQuestions(b) != 1 || Fiche(static_cast<std::int16_t>(b + 1)).PictureType != 1 ||
      !EstFermee(Fiche(static_cast<std::int16_t>(b + 1)).TypeQuestion) || EstDansBoucle(b)) {
    AvertirOutil(LireTexteRessource(2192));
    return IssueOutil::Refus;
  }
  // The loop has exactly one sub-question, so that question is the next record.
  const auto qi = static_cast<std::int16_t>(b + 1);
  try {
    // Work goes to the target base, and Valider is reached only when every step has succeeded; an
    // exception skips it.
    CDeuxBases bases;
    jet::Database& base = bases.Cible();
    // Both lists are copies taken by index before the reload. Their order fixes the positions used
    // further down.
    const std::vector<std::int32_t> items = Modalites(b).second;
    const std::vector<std::int32_t> reponses = Modalites(qi).second;
    const QuestionQuestionnaire& boucle = Fiche(b);
    const QuestionQuestionnaire& interne = Fiche(qi);
    QuestionQuestionnaire nb, nq;
    // The two new codes are taken from CodeQuestionMax without changing it, so the second must add
    // 2.
    nb.CodeQuestion = CodeQuestionMax + 1;
    nb.LibelleCourt = interne.LibelleCourt + "b";
    nb.LibelleLong = interne.LibelleLong;
    nb.PictureType = 2;
    nb.Indent = 1;
    nb.TypeQuestion = 3;
    nb.NbMaxReponse = interne.NbMaxReponse;
    // No Modalite rows are written for the new records. They point to the old questions through
    // CodeQuestionSource, and the old codes are reused as they are: the inner question's as Cle2,
    // the loop's as answers.
    nb.CodeQuestionSource = interne.CodeQuestion;
    nq.CodeQuestion = CodeQuestionMax + 2;
    nq.LibelleCourt = boucle.LibelleCourt + "b";
    nq.LibelleLong = boucle.LibelleLong;
    nq.PictureType = 1;
    nq.Indent = 2;
    nq.TypeQuestion = 1;
    // Each item once per response at most: room for every item, so no
    // interview loses an iteration.
    nq.NbMaxReponse = static_cast<std::int16_t>(std::max<std::size_t>(boucle.NbMaxReponse, items.size()));
    nq.CodeQuestionSource = boucle.CodeQuestion;
    for (QuestionQuestionnaire* q : {&nb, &nq}) {
      q->EstNonReponse = q->EstMultiple = q->EstVisible = q->EstArret = q->EstSauvegarde = q->EstVisibleDansAnalyse = kVrai;
      q->TypeLiaison = 1;
    }
    jet::Recordset rq = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
    rq.SetIndex("PrimaryKey");
    EcrireQuestion(rq, nb, NbQuestions);
    EcrireQuestion(rq, nq, NbQuestions + 1);
    rq.Close();
    // Last use of boucle and interne: these values are copied because the reload below replaces
    // the records they refer to.
    const std::int16_t tableAncienne = interne.NroTableReponse;
    const std::int32_t codeInterne = interne.CodeQuestion;
    const std::int16_t nbInterne = interne.NbMaxReponse;
    std::string raison;
    if (!LireQuestionnaire(base, &raison)) throw std::runtime_error(raison);
    EstReponseMaj = kFaux;
    std::int32_t n = 0;
    // Has to follow the reload, since the new question must be in memory to be given the table
    // whose number is read below.
    if (!PreparerTablesReponse(base, n, &raison)) throw std::runtime_error(raison);
    const QuestionQuestionnaire& nouvelle = Fiche(static_cast<std::int16_t>(NbQuestions - 1));
    const std::int32_t codeNouvelle = nouvelle.CodeQuestion;
    const std::int16_t colonnes = nouvelle.NbMaxReponse;
    // Maps each code to its position from 0 in its list, which also serves as the index into
    // lignes and vues.
    const PositionsCodes positionsItems = IndexerCodes(items, static_cast<std::int32_t>(items.size()));
    const PositionsCodes positionsReponses = IndexerCodes(reponses, static_cast<std::int32_t>(reponses.size()));
    jet::Recordset ancienne = Table(base, tableAncienne);
    jet::Recordset cible = base.OpenRecordset(NomTableReponse(nouvelle.NroTableReponse), jet::dbOpenTable);
    // One list of items for each response, holding the current interview only.
    std::vector<std::vector<std::int32_t>> lignes(reponses.size());
    std::vector<int> champs;
    for (int k = 1; k <= nbInterne; ++k) champs.push_back(ancienne.FieldIndex(Champ(codeInterne, k)));
    // Writes one row for each response, including those no item was given for, whose slots stay
    // unset. Ordre counts from 1. The lists are emptied here so that nothing carries over to the
    // next interview.
    auto ecrireInterview = [&](std::int32_t cle) {
      for (std::size_t j = 0; j < reponses.size(); ++j) {
        cible.AddNew();
        cible.SetField("Cle1", Value::Long(cle));
        cible.SetField("Cle2", Value::Long(reponses[j]));
        cible.SetField("Ordre", Value::Int16(static_cast<std::int16_t>(j + 1)));
        for (std::size_t k = 0; k < lignes[j].size() && k < static_cast<std::size_t>(colonnes); ++k)
          cible.SetField(Champ(codeNouvelle, static_cast<int>(k + 1)), Value::Long(lignes[j][k]));
        Ecrire(cible);
        lignes[j].clear();
      }
    };
    // The flag, not the value -1, marks that no interview is open yet, so any key can come first
    // and an empty table writes nothing.
    std::int32_t courante = -1;
    bool premiere = true;
    std::vector<bool> vues(reponses.size());
    for (ancienne.MoveFirst(); !ancienne.IsEOF(); ancienne.MoveNext()) {
      const std::int32_t cle = ancienne.GetField("Cle1").AsLong();
      // A change of Cle1 closes an interview. This relies on the rows of one interview following
      // each other, which is why the old table is read through its index.
      if (premiere || cle != courante) {
        if (!premiere) ecrireInterview(courante);
        premiere = false;
        courante = cle;
      }
      const std::int32_t item = ancienne.GetLong("Cle2", 0);
      // Rows for an item no longer in the loop's list are left out.
      if (!positionsItems.count(item)) continue;
      // Cleared for each old row: a response repeated in two slots of one row adds its item once,
      // while the next row may add its own item to the same response.
      std::fill(vues.begin(), vues.end(), false);
      for (int champ : champs) {
        const Value& v = ValeurOuNull(ancienne, champ);
        auto p = v.IsNull() ? positionsReponses.end() : positionsReponses.find(v.ToLong(0));
        if (p == positionsReponses.end()) {
          const std::int32_t code = v.ToLong(0);
          // An empty slot, -1 or -2 ends the row, whereas another code outside the list skips only
          // its slot. Slots 10, 99, 11, empty with 99 unknown give 10 and 11.
          if (v.IsNull() || code == -1 || code == -2) break;
          continue;
        }
        const auto pos = static_cast<std::size_t>(p->second);
        if (vues[pos]) continue;
        vues[pos] = true;
        lignes[pos].push_back(item);
      }
    }
    // The loop writes an interview only when the next one begins, so the last one is written here.
    if (!premiere) ecrireInterview(courante);
    ancienne.Close();
    cible.Close();
    if (!LireQuestionnaire(base, &raison)) throw std::runtime_error(raison);
    bases.Valider();
    return IssueOutil::Fini;
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    SignalerEchecOutil(e.what());
    return IssueOutil::Echec;
  }
}

// Builds a loop whose items are the chosen questions and whose inner question is modelled on the
// first of them. Each old answer row becomes a row of the new table under the item for its
// question: three questions with 40 rows each give 120 rows.
IssueOutil TransformerEnBoucle(const std::function<void()>& choisir, std::string* erreur) {
  // Resets the exchange before the dialogue. A dialogue that sets nothing leaves a bool and kFaux
  // behind, and both read as Abandon below.
  Echange.ValeurDialogue = false;
  Echange.ModeDialogue = 4;
  Echange.RetourDialogue = kFaux;
  if (choisir) choisir();
  if (Echange.RetourDialogue != kVrai) return IssueOutil::Abandon;
  const std::int32_t* nombre = std::get_if<std::int32_t>(&Echange.ValeurDialogue);
  if (!nombre || *nombre < 2 || static_cast<std::size_t>(*nombre) > Echange.TabSelection.size())
    return IssueOutil::Abandon;
  const auto N = static_cast<std::int16_t>(*nombre);
  std::vector<std::int16_t> choisies;
  for (std::int16_t k = 0; k < N; ++k) {
    const std::int32_t i = Echange.TabSelection[static_cast<std::size_t>(k)];
    // Every index is checked before it reaches Fiche, which does no check of its own.
    if (i < 0 || i >= NbQuestions) return IssueOutil::Abandon;
    choisies.push_back(static_cast<std::int16_t>(i));
  }
  const std::int16_t q0 = choisies[0];
  // A copy by value without its response list; the list is read through Modalites instead.
  const QuestionQuestionnaire premiere = [&] {
    QuestionQuestionnaire c = Fiche(q0);
    c.LibellesModalites = {};
    c.CodesModalites = 0;
    return c;
  }();
  try {
    // Nothing in the new question's table could hold more slots or responses
    // than the first question has.
    const std::size_t m0 = Modalites(q0).second.size();
    // All refusals come before the bases are opened, so a refused selection has written nothing.
    // If the first question has 2 slots, a later one with 3 is refused.
    for (std::int16_t i : choisies) {
      if (Fiche(i).NbMaxReponse > premiere.NbMaxReponse) {
        AvertirOutil(LireTexteRessource(2200));
        return IssueOutil::Refus;
      }
      if (EstFermee(Fiche(i).TypeQuestion) && Modalites(i).second.size() > m0) {
        AvertirOutil(LireTexteRessource(3003));
        return IssueOutil::Refus;
      }
    }
    CDeuxBases bases;
    jet::Database& base = bases.Cible();
    jet::Recordset rq = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
    jet::Recordset rm = base.OpenRecordset("Modalite", jet::dbOpenTable);
    QuestionQuestionnaire nb, nq;
    nb.CodeQuestion = CodeQuestionMax + 1;
    nb.LibelleCourt = nb.LibelleLong = LireTexteRessource(391);
    nb.Indent = 1;
    nb.PictureType = 2;
    nb.TypeQuestion = 1;
    nb.NbMaxReponse = N;
    nq.CodeQuestion = CodeQuestionMax + 2;
    nq.LibelleCourt = premiere.LibelleCourt;
    nq.LibelleLong = premiere.LibelleLong;
    nq.Indent = 2;
    nq.PictureType = 1;
    nq.TypeQuestion = premiere.TypeQuestion;
    nq.EstNonReponse = premiere.EstNonReponse;
    nq.EstEchelle = premiere.EstEchelle;
    nq.EstMultiple = premiere.EstMultiple;
    nq.NbMaxReponse = premiere.NbMaxReponse;
    for (QuestionQuestionnaire* q : {&nb, &nq}) {
      q->EstVisible = q->EstArret = q->EstSauvegarde = q->EstVisibleDansAnalyse = q->EstDevelopperNiveau = kVrai;
      q->BorneMin = q->BorneMax = 0;
    }
    EcrireQuestion(rq, nb, NbQuestions + 1);
    // The item labels are written in the order of choisies. That order links item k to question k
    // when the answers are copied.
    for (std::int16_t i = 0; i < N; ++i) EcrireReponse(rm, nb.CodeQuestion, i, Fiche(choisies[static_cast<std::size_t>(i)]).LibelleLong);
    EcrireQuestion(rq, nq, NbQuestions + 2);
    // The new question gets its own copy of the first question's responses under new codes, so old
    // answers must later be translated by position.
    const auto [libelles0, codes0] = Modalites(q0);
    for (std::size_t j = 0; j < libelles0.size(); ++j)
      EcrireReponse(rm, nq.CodeQuestion, static_cast<std::int16_t>(j), libelles0[j]);
    rq.Close();
    rm.Close();
    // The chosen questions keep their indexes: the new records come last.
    std::vector<std::int32_t> codesChoisis;
    std::vector<std::int16_t> tablesChoisies, typesChoisis, nbChoisis;
    std::vector<std::vector<std::int32_t>> listes;
    // Taken before the reload, while Fiche still gives the table numbers, slot counts and lists
    // that go with the existing answers.
    for (std::int16_t i : choisies) {
      codesChoisis.push_back(Fiche(i).CodeQuestion);
      tablesChoisies.push_back(Fiche(i).NroTableReponse);
      typesChoisis.push_back(Fiche(i).TypeQuestion);
      nbChoisis.push_back(Fiche(i).NbMaxReponse);
      listes.push_back(Modalites(i).second);
    }
    std::string raison;
    if (!LireQuestionnaire(base, &raison)) throw std::runtime_error(raison);
    EstReponseMaj = kFaux;
    std::int32_t n = 0;
    if (!PreparerTablesReponse(base, n, &raison)) throw std::runtime_error(raison);
    // The new records come last, the loop just before its question.
    const auto iBoucle = static_cast<std::int16_t>(NbQuestions - 2), iQuestion = static_cast<std::int16_t>(NbQuestions - 1);
    const std::vector<std::int32_t> codesBoucle = Modalites(iBoucle).second;
    const std::vector<std::int32_t> codesNouvelle = Modalites(iQuestion).second;
    const std::int32_t codeBoucle = Fiche(iBoucle).CodeQuestion, codeNouvelle = Fiche(iQuestion).CodeQuestion;
    std::vector<std::int32_t> cles;
    {
      jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
      // Table 1 supplies the interview keys for the loop's own table.
      for (t1.MoveFirst(); !t1.IsEOF(); t1.MoveNext()) cles.push_back(t1.GetField("Cle1").AsLong());
    }
    {
      jet::Recordset tb = Table(base, Fiche(iBoucle).NroTableReponse);
      for (std::int32_t cle : cles) {
        // PreparerTablesReponse may already have put a row there for the key, so the row is edited
        // if found and added if not.
        if (!tb.SeekKeys("=", Value::Long(cle))) {
          tb.AddNew();
          tb.SetField("Cle1", Value::Long(cle));
        } else {
          tb.Edit();
        }
        // Each interview is given all the items, in slots 1 to N, since each chosen question was
        // asked outside this loop.
        for (std::size_t j = 0; j < codesBoucle.size() && j < static_cast<std::size_t>(N); ++j)
          tb.SetField(Champ(codeBoucle, static_cast<int>(j + 1)), Value::Long(codesBoucle[j]));
        Ecrire(tb);
      }
    }
    jet::Recordset tn = base.OpenRecordset(NomTableReponse(Fiche(iQuestion).NroTableReponse), jet::dbOpenTable);
    for (std::int16_t k = 0; k < N && static_cast<std::size_t>(k) < codesBoucle.size(); ++k) {
      const auto ks = static_cast<std::size_t>(k);
      // Positions come from this question's own list, as its codes differ from those of the other
      // chosen questions.
      const PositionsCodes positions = IndexerCodes(listes[ks], static_cast<std::int32_t>(listes[ks].size()));
      jet::Recordset tq = Table(base, tablesChoisies[ks]);
      const bool fermee = EstFermee(typesChoisis[ks]);
      // Questions that are not closed have their value in slot 1 only.
      const int nbSlots = fermee ? nbChoisis[ks] : 1;
      std::vector<int> champs;
      for (int p = 1; p <= nbSlots; ++p) champs.push_back(tq.FieldIndex(Champ(codesChoisis[ks], p)));
      for (tq.MoveFirst(); !tq.IsEOF(); tq.MoveNext()) {
        tn.AddNew();
        tn.SetField("Cle1", tq.GetField("Cle1"));
        tn.SetField("Cle2", Value::Long(codesBoucle[ks]));
        tn.SetField("Ordre", Value::Int16(static_cast<std::int16_t>(k + 1)));
        for (int p = 0; p < nbSlots; ++p) {
          const Value& v = ValeurOuNull(tq, champs[static_cast<std::size_t>(p)]);
          Value sortie;
          if (!fermee) {
            sortie = v;
          } else if (!v.IsNull()) {
            // Special codes are handled before the lookup: -1, -2 and -3 are kept and anything
            // lower becomes -3. A listed code is translated by position: with the list 21, 22, 23
            // and new codes 40, 41, 42, the answer 22 is at position 1 and becomes 41. A code
            // found nowhere leaves the default Value.
            const std::int32_t code = v.ToLong(0);
            if (code == -1 || code == -2 || code == -3) sortie = Value::Long(code);
            else if (code < -3) sortie = Value::Long(-3);
            else if (auto it = positions.find(code); it != positions.end() && static_cast<std::size_t>(it->second) < codesNouvelle.size())
              sortie = Value::Long(codesNouvelle[static_cast<std::size_t>(it->second)]);
          }
          tn.SetField(Champ(codeNouvelle, p + 1), sortie);
        }
        Ecrire(tn);
      }
    }
    tn.Close();
    bases.Valider();
    return IssueOutil::Fini;
  } catch (const std::exception& e) {
    // The message goes both to the user and to the caller, who may pass a null pointer when the
    // text is not wanted.
    if (erreur) *erreur = e.what();
    SignalerEchecOutil(e.what());
    return IssueOutil::Echec;
  }
}

}  // namespace zuzevi
