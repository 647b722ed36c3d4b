/*
 * Adds a closed coding question right after an open question and hands the two to a coding
 * callback. CoderQuestionOuverte leads: it checks the selection, asks for labels when no coding
 * question follows yet, has InsererQuestionRecodage create one, then passes both indices on. The
 * insertion runs in one CDeuxBases transaction, so a throw before Valider undoes its rows and
 * reloads the questionnaire in memory.
 */
#include <stdexcept>

#include "oldtools/merge/Commun.h"
#include "oldtools/merge/Outils.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

// The pair is recognised by place and shape: the next question must have PictureType 1,
// TypeQuestion 1 and an indent one deeper, the values InsererQuestionRecodage writes. The last
// question has no follower and gives false. Question p itself is not tested for being open;
// CoderQuestionOuverte does that first.
bool ExisteCodageOuverte(std::int16_t p) {
  if (p < 0 || p + 1 >= NbQuestions) return false;
  const QuestionQuestionnaire& a = TabQuestions[static_cast<std::size_t>(p)];
  const QuestionQuestionnaire& b = TabQuestions[static_cast<std::size_t>(p + 1)];
  return b.PictureType == 1 && b.TypeQuestion == 1 && b.Indent == a.Indent + 1;
}

bool InsererQuestionRecodage(std::int16_t q, const std::string& court, const std::string& libelleLong,
                             std::string* erreur) {
  if (q < 0 || q >= NbQuestions) {
    if (erreur) *erreur = "Aucune question.";
    return false;
  }
  // The copy drops the label and code handles, since those blocks still belong to the record in
  // TabQuestions; the fields used below are the indent and the answer table number.
  const QuestionQuestionnaire ouverte = [&] {
    QuestionQuestionnaire c = TabQuestions[static_cast<std::size_t>(q)];
    c.LibellesModalites = {};
    c.CodesModalites = 0;
    return c;
  }();
  const std::int32_t code = CodeQuestionMax + 1;
  try {
    CDeuxBases bases;
    jet::Database& base = bases.Cible();
    jet::Recordset rs = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      // With q = 4, rows of order 5 and 6 move to 6 and 7, which leaves 5 free for the new row.
      // Deleted rows keep their number.
      if (rs.GetLong("EstSupprime", 0) != 0 || rs.GetLong("OrdreQuestion", 0) <= q) continue;
      rs.Edit();
      rs.SetField("OrdreQuestion", Value::Long(rs.GetLong("OrdreQuestion", 0) + 1));
      Ecrire(rs);
    }
    rs.AddNew();
    rs.SetField("CodeQuestion", Value::Long(code));
    rs.SetField("OrdreQuestion", Value::Long(q + 1));
    rs.SetField("LibelleCourt", Value::Text(court));
    rs.SetField("Indent", Value::Int16(static_cast<std::int16_t>(ouverte.Indent + 1)));
    rs.SetField("PictureType", Value::Int16(1));
    rs.SetField("LibelleLong", Value::Text(libelleLong));
    rs.SetField("TypeQuestion", Value::Int16(1));
    rs.SetField("EstNonReponse", Value::Int16(kVrai));
    rs.SetField("EstEchelle", Value::Int16(kFaux));
    rs.SetField("EstSemiOuverte", Value::Int16(kFaux));
    rs.SetField("NbreDecimal", Value::Int16(0));
    rs.SetField("BorneMin", Value::Double(kValeurAbsente));
    rs.SetField("BorneMax", Value::Double(kValeurAbsente));
    rs.SetField("EstMultiple", Value::Int16(kVrai));
    rs.SetField("NbMaxReponse", Value::Int16(1));
    rs.SetField("NroTableReponse", Value::Int16(ouverte.NroTableReponse));
    rs.SetField("TypeLiaison", Value::Int16(0));
    rs.SetField("CodeQuestionSource", Value::Long(0));
    rs.SetField("EstEntete", Value::Int16(kFaux));
    rs.SetField("ExpressionCalculee", Value::Text(""));
    rs.SetField("OrdreReponse", Value::Int16(0));
    rs.SetField("EstVisible", Value::Int16(kVrai));
    rs.SetField("EstSupprime", Value::Int16(kFaux));
    rs.SetField("EstOrthographe", Value::Int16(kFaux));
    rs.SetField("EstClasse", Value::Int16(kVrai));
    // A Questionnaire table without the EstArret column is accepted as it is.
    if (rs.FieldIndex("EstArret") >= 0) rs.SetField("EstArret", Value::Int16(kFaux));
    Ecrire(rs);
    rs.Close();
    std::int32_t n = 0;
    std::string raison;
    if (!PreparerTablesReponse(base, n, &raison)) throw std::runtime_error(raison);
    // The answer column comes with the question: a coding window quit before
    // its first save leaves a survey the exports read whole.
    const std::string table = NomTableReponse(ouverte.NroTableReponse);
    // Code 57 gives the column "57;1", the question's first answer slot.
    const std::string champ = std::to_string(code) + ";1";
    if (base.TableExists(table) && !base.GetTableDef(table).FindField(champ))
      base.AddField(table, jet::FieldDef(champ, jet::FieldType::Long, 4));
    // Reading back before Valider means that a questionnaire which no longer loads throws here,
    // while the insertion can still be rolled back.
    if (!LireQuestionnaire(base, &raison)) throw std::runtime_error(raison);
    bases.Valider();
    return true;
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    return false;
  }
}

IssueOutil CoderQuestionOuverte(int selection, const DemanderLibelles& demander, const OuvrirCodage& coder) {
  if (selection < 0 || selection >= NbQuestions) return IssueOutil::Rien;
  const auto q = static_cast<std::int16_t>(selection);
  const QuestionQuestionnaire& question = TabQuestions[static_cast<std::size_t>(q)];
  if (question.PictureType != 1 || question.TypeQuestion != 4) return IssueOutil::Rien;
  if (!ExisteCodageOuverte(q)) {
    const auto libelles = demander ? demander(question.LibelleLong) : std::nullopt;
    if (!libelles) return IssueOutil::Abandon;
    std::string erreur;
    // An empty long label falls back on the short one.
    if (!InsererQuestionRecodage(q, libelles->first, libelles->second.empty() ? libelles->first : libelles->second,
                                 &erreur)) {
      SignalerEchecOutil(erreur);
      return IssueOutil::Echec;
    }
  }
  // The coding question is at q + 1 whether it was found there or just inserted with that order.
  if (coder) coder(q, static_cast<std::int16_t>(q + 1));
  return IssueOutil::Fini;
}

}  // namespace zuzevi
