/*
 * Finds stored answers that a closed question does not allow, describes them and replaces them by
 * values the caller chooses. AnalyserQuestion drives one question: ChercherAnomalies collects the
 * distinct bad values, the callback edits a parallel list of replacements, and RemplacerAnomalies
 * writes them in one transaction. The value lists are matched by position, so their order must not
 * change between these steps. AnalyserToutesQuestions repeats this over the questionnaire and
 * stops at the first failure.
 */
#include "oldtools/toolswindow/AnalyseReponses.h"

#include <algorithm>
#include <exception>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Speciales.h"
#include "oldtools/shell/BaseEnquete.h"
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
using Value = jet::Value;

namespace {

void MessageAnalyse(const std::string& texte, unsigned style = MB_OK | MB_ICONEXCLAMATION) {
  ui::Prompter().MessageBox(texte, ui::AppTitle(), style);
}

// Returns false whatever the text, so that a caller can report and leave in one statement. A null
// pointer drops the text.
bool Erreur(std::string* erreur, const std::string& texte) {
  if (erreur) *erreur = texte;
  return false;
}

// Does not check the index; callers test the range first or pass a position that a search has just
// found.
const QuestionQuestionnaire& Question(std::int16_t index) { return TabQuestions[static_cast<std::size_t>(index)]; }

// Slots count from 1: question code 12, slot 3 gives "12;3".
std::string Champ(const QuestionQuestionnaire& q, std::int16_t k) {
  return std::to_string(q.CodeQuestion) + ";" + std::to_string(k);
}

// The line that says what an anomalous value is.
std::string DecrireValeur(std::int32_t v, const QuestionQuestionnaire& q, jet::Recordset& modalites,
                          jet::Recordset* semiOuvertes) {
  const std::string n = std::to_string(v);
  if (v == -1) return LibelleNonReponse;
  if (v == -3) return LibelleSemiOuverte;
  // Values below -3 are negated keys of the semi-open table: -57 looks up 57. A missing table is
  // described like a missing row.
  if (v < -3) {
    if (!semiOuvertes || !semiOuvertes->SeekKeys("=", Value::Long(-v)))
      return LireTexteRessource(1770) + LireTexteRessource(1768) + ":" + n + ")";
    const std::string libelle = semiOuvertes->GetText("LibelleSO");
    const std::int32_t code = semiOuvertes->GetLong("CodeQuestion", 0);
    // The question's own answer needs only its label. One that belongs elsewhere also names its
    // question, or gives the bare code if the questionnaire no longer has it.
    if (code == q.CodeQuestion) return libelle;
    std::int16_t position = 0;
    if (TrouverQuestionParCode(code, position, NbQuestions))
      return libelle + " ( " + LireTexteRessource(1768) + " " + Question(position).LibelleCourt + ")";
    return libelle + " ( " + LireTexteRessource(1768) + " " + LireTexteRessource(1769) + " :" + std::to_string(code) + ")";
  }
  // Looked up by key among the modalities of the whole survey, so a code belonging to another
  // question can still be named.
  if (!modalites.SeekKeys("=", Value::Long(v)))
    return LireTexteRessource(1770) + " ( " + LireTexteRessource(1774) + ":" + n + " )";
  const std::string libelle = modalites.GetText("LibelleModalite");
  const std::int32_t code = modalites.GetLong("CodeQuestion", 0);
  std::int16_t position = 0;
  if (!TrouverQuestionParCode(code, position, NbQuestions))
    return libelle + " ( " + LireTexteRessource(1769) + " " + std::to_string(code) + " )";
  // Null counts as not deleted.
  const Value& supprime = modalites.GetField("EstSupprime");
  if (!supprime.IsNull() && supprime.ToLong(0) != 0)
    return libelle + " ( " + LireTexteRessource(1771) + " " + Question(position).LibelleCourt + " )";
  return libelle + " ( " + Question(position).LibelleCourt + " )";
}

}  // namespace

bool EstQuestionAnalysable(std::int16_t index) {
  if (index < 0 || index >= NbQuestions || static_cast<std::size_t>(index) >= TabQuestions.size()) return false;
  const QuestionQuestionnaire& q = Question(index);
  return q.PictureType == 1 && (q.TypeQuestion == 1 || q.TypeQuestion == 6 || q.TypeQuestion == 7);
}

// Fills r with the valid codes, the distinct anomalous values and one description per value. r is
// to be used only when true is returned; on false it may be reset or partly filled.
bool ChercherAnomalies(std::int16_t index, AnomaliesQuestion& r, std::string* erreur) {
  r = AnomaliesQuestion();
  r.question = index;
  if (!EstQuestionAnalysable(index)) return Erreur(erreur, "Question hors du questionnaire ou non fermée.");
  const QuestionQuestionnaire& q = Question(index);
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    std::int16_t nombre = 0;
    std::string texte;
    if (!DonnerModalites(index, r.libellesValides, r.codesValides, nombre, &texte)) return Erreur(erreur, texte);
    const bool semiExiste = EstTableExistante(nuv::qes::kSemiOuverte, base);
    // Semi-open answers go into the same lists as the modalities, so the test below accepts their
    // codes as valid too.
    if (q.EstSemiOuverte != 0)
      LireReponsesSemiOuvertes(index, r.libellesValides, r.codesValides, nombre, semiExiste, base);
    // Cut to the count, because a leftover entry beyond it would pass for a valid code.
    r.libellesValides.resize(static_cast<std::size_t>(nombre));
    r.codesValides.resize(static_cast<std::size_t>(nombre));
    std::vector<std::string> champs;
    for (std::int16_t k = 1; k <= q.NbMaxReponse; ++k) champs.push_back(Champ(q, k));
    if (!champs.empty()) {
      // Only the question's slots are read: the table may hold hundreds.
      std::string sql = "SELECT ";
      // The brackets are needed because the names contain a semicolon. Two slots of question 12
      // give "SELECT [12;1], [12;2]".
      for (std::size_t i = 0; i < champs.size(); ++i) sql += (i ? ", [" : "[") + champs[i] + "]";
      sql += " FROM [" + NomTableReponse(q.NroTableReponse) + "]";
      jet::Recordset rs = base.OpenRecordset(sql, jet::dbOpenForwardOnly);
      std::vector<int> positions;
      for (const std::string& c : champs) {
        // Positions are resolved once, before the rows are read, and a missing field is reported
        // by name.
        positions.push_back(rs.FieldIndex(c));
        if (positions.back() < 0) return Erreur(erreur, "Le champ " + c + " manque dans " + NomTableReponse(q.NroTableReponse) + ".");
      }
      for (; !rs.IsEOF(); rs.MoveNext())
        for (const int i : positions) {
          const Value& valeur = rs.GetField(i);
          if (valeur.IsNull()) continue;
          const std::int32_t v = valeur.ToLong(0);
          bool anomalie;
          // -2 is accepted for any question; -1 and -3 depend on the question's own flags; other
          // values must be among the valid codes. With codes 4 and 5, a stored 9 is an anomaly.
          if (v == -2) anomalie = false;
          else if (v == -1) anomalie = q.EstNonReponse != kVrai;
          else if (v == -3) anomalie = q.EstSemiOuverte != kVrai;
          else anomalie = std::find(r.codesValides.begin(), r.codesValides.end(), v) == r.codesValides.end();
          // Kept once, in order of first appearance: 9, 7, 9 gives 9, 7.
          if (anomalie && std::find(r.valeurs.begin(), r.valeurs.end(), v) == r.valeurs.end()) r.valeurs.push_back(v);
        }
      rs.Close();
    }
    if (!r.valeurs.empty()) {
      jet::Recordset modalites = base.OpenRecordset(nuv::qes::kModalite, jet::dbOpenTable);
      modalites.SetIndex(nuv::qes::kPrimaryKey);
      // Declared outside the if because the loop below takes its address.
      jet::Recordset semi;
      if (semiExiste) {
        semi = base.OpenRecordset(nuv::qes::kSemiOuverte, jet::dbOpenTable);
        semi.SetIndex(nuv::qes::kPrimaryKey);
      }
      for (const std::int32_t v : r.valeurs) r.lignes.push_back(DecrireValeur(v, q, modalites, semiExiste ? &semi : nullptr));
    }
    base.Close();
    return true;
  } catch (const std::exception& e) {
    r = AnomaliesQuestion();
    return Erreur(erreur, e.what());
  }
}

// Replaces valeurs[i] by remplacements[i] in the question's slots. Surplus replacements are
// ignored, and a list that is too short is refused before the database is opened.
bool RemplacerAnomalies(std::int16_t index, const std::vector<std::int32_t>& valeurs,
                        const std::vector<std::int32_t>& remplacements, std::string* erreur) {
  if (!EstQuestionAnalysable(index) || remplacements.size() < valeurs.size())
    return Erreur(erreur, "Remplacements incomplets.");
  const QuestionQuestionnaire& q = Question(index);
  // Declared outside the try so that the handler can still roll back.
  jet::Database base;
  try {
    base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(q.NroTableReponse), jet::dbOpenTable);
    std::vector<int> positions;
    for (std::int16_t k = 1; k <= q.NbMaxReponse; ++k) {
      positions.push_back(rs.FieldIndex(Champ(q, k)));
      if (positions.back() < 0) return Erreur(erreur, "Le champ " + Champ(q, k) + " manque.");
    }
    // Begun after the field checks, so their early return leaves no transaction open. The table is
    // changed as a whole or not at all.
    base.BeginTrans();
    for (; !rs.IsEOF(); rs.MoveNext())
      for (const int i : positions) {
        const Value& valeur = rs.GetField(i);
        if (valeur.IsNull()) continue;
        // A slot is read and replaced once, so a replacement is not itself replaced: with 4 to 5
        // and 5 to 4, the two values swap.
        const auto it = std::find(valeurs.begin(), valeurs.end(), valeur.ToLong(0));
        if (it == valeurs.end()) continue;
        rs.Edit();
        rs.SetField(i, Value::Long(remplacements[static_cast<std::size_t>(it - valeurs.begin())]));
        rs.Update();
      }
    base.CommitTrans();
    rs.Close();
    base.Close();
    return true;
  } catch (const std::exception& e) {
    // A failure before BeginTrans, or in opening the database, leaves nothing to roll back.
    if (base.IsOpen() && base.TransactionLevel() > 0) base.Rollback();
    return Erreur(erreur, e.what());
  }
}

// Returns false only when the search or the replacement fails. An index out of range, a question
// of another kind and a refusal by choisir count as success, so they do not stop a run over the
// questionnaire.
bool AnalyserQuestion(std::int16_t index, bool afficherSiRien, const ChoixRemplacements& choisir) {
  if (index < 0 || index >= NbQuestions || static_cast<std::size_t>(index) >= TabQuestions.size()) return true;
  AfficherMessageEtat(FormaterTexteRessource(1775, {{"|1", Question(index).LibelleCourt}}));
  bool ok = true;
  if (EstQuestionAnalysable(index)) {
    AnomaliesQuestion a;
    std::string erreur;
    if (!ChercherAnomalies(index, a, &erreur)) {
      ok = false;
    } else if (a.valeurs.empty()) {
      if (afficherSiRien) MessageAnalyse(LireTexteRessource(481));
    } else {
      // Starts as a copy of the values, so an entry the callback leaves alone is written back
      // unchanged.
      std::vector<std::int32_t> remplacements = a.valeurs;
      if (choisir(a, remplacements)) ok = RemplacerAnomalies(index, a.valeurs, remplacements, &erreur);
    }
    if (!ok) {
      MasquerMessageEtat();
      MessageAnalyse(erreur, MB_OK | MB_ICONSTOP);
    }
  }
  MasquerMessageEtat();
  return ok;
}

bool AnalyserToutesQuestions(const ChoixRemplacements& choisir) {
  // Questions without anomalies pass silently here. Replacements already committed for earlier
  // questions remain when a later one fails, and the closing message is then not shown.
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (!AnalyserQuestion(i, false, choisir)) return false;
  MessageAnalyse(LireTexteRessource(1787));
  return true;
}

}  // namespace zuzevi
