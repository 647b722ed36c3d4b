// The finished walk written as an interview: the rows and columns of each
// loop level, the interview row, a transaction per interview that a failure
// or a kill at any write leaves whole or absent.
#include <gtest/gtest.h>

#include "oldtools/saisie/Ecriture.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/saisie/tests/Fixture.h"
#include "platform/jet/Database.h"
#include "platform/ui/MessageBox.h"

using namespace zuzevi;
using namespace zuzevitest;
namespace jet = platform::jet;
using V = jet::Value;

namespace {

// Two loops of three passes, each around one number question, among plain questions. The walk has
// 3 entries before the loops, 3 x 2 for each loop and 2 after, hence the 17 asserted below. Rows
// for Note go to table 2, those for Duree to table 3.
void Niveaux(CEnqueteEcrite& e) {
  e.Question(0, 10, "Fermee", 1, 1, 1, {{"EstMultiple", -1}, {"NbMaxReponse", 3}});
  for (int c : {4, 7, 9}) e.Reponse(10, c, ("R" + std::to_string(c)).c_str(), c);
  e.Question(1, 20, "Nombre", 1, 5, 1);
  e.Question(2, 30, "Texte", 1, 4, 1);
  e.Question(3, 40, "Choix", 2, 3, 1, {{"NbMaxReponse", 3}});
  for (int c : {3, 5, 6}) e.Reponse(40, c, ("C" + std::to_string(c)).c_str(), c);
  e.Question(4, 41, "Note", 1, 5, 2);
  e.Question(5, 50, "Compte", 2, 4, 1, {{"NbMaxReponse", 3}});
  e.Question(6, 51, "Duree", 1, 5, 2);
  e.Question(7, 60, "Cachee", 1, 5, 1, {{"EstSauvegarde", 0}});
  e.Question(8, 70, "Autre", 1, 2, 1);
}

}  // namespace

namespace {

// Entries of the walk of Niveaux (no shuffle): 0 Fermee, 1 Nombre, 2 Texte,
// 3/5/7 Choix with Note at 4/6/8, 9/11/13 Compte with Duree at 10/12/14,
// 15 Cachee, 16 Autre.
void Repondre(std::int32_t p, const std::string& r, std::int16_t etat = 4) {
  // Sets the entry directly, without EnregistrerReponse, so a test can pair any text with any
  // state, such as "4;" with state 0.
  Parcours[static_cast<std::size_t>(p)].Reponse = r;
  Parcours[static_cast<std::size_t>(p)].Etat = etat;
}

// Gives "absente" when no row has these keys. Otherwise each value is followed by a space, Null
// shown as "-", which is why the expected strings end with a space.
std::string Ligne(const std::string& chemin, std::int16_t table, std::vector<std::int32_t> cles,
                  const std::vector<std::string>& champs) {
  jet::Database base = jet::Database::Open(chemin, true);
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(table), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  std::vector<V> k;
  for (auto c : cles) k.push_back(V::Long(c));
  if (!rs.Seek("=", k)) return "absente";
  std::string out;
  for (const auto& c : champs)
    out += (rs.GetField(c).IsNull() ? std::string("-") : rs.GetField(c).ToText()) + " ";
  return out;
}

// Counts the rows of all interviews together, so expected counts grow from one interview to the
// next.
long Lignes(const std::string& chemin, std::int16_t table) {
  jet::Database base = jet::Database::Open(chemin, true);
  return base.OpenRecordset(NomTableReponse(table), jet::dbOpenTable).RecordCount();
}

}  // namespace

// Writes three interviews into one database, so the keys returned are 1, 2 and 3, and each walk
// starts afresh with InitialiserParcours.
TEST(Ecriture, EachLevelFillsItsRowsAsTheAnswersSay) {
  CQuestionnaireTest f(Niveaux);
  InitialiserParcours(false);
  ASSERT_EQ(NbEntreesParcours, 17);
  Repondre(0, "4;7;");
  Repondre(1, "");
  Repondre(2, "", 0);
  Repondre(3, "3");
  Repondre(4, "12");
  // An empty pass gets neither a row nor an order: code 3 has order 1 and code 5, the third pass,
  // has order 2.
  Repondre(5, "");
  Repondre(7, "5");
  Repondre(8, "8");
  // Only the first entry of the count loop is answered. The 2 lands in 50;1 and table 3 gets rows
  // keyed 1 and 2, none for the third pass.
  EnregistrerReponse(9, "2", true);
  Repondre(10, "30");
  Repondre(12, "45");
  Repondre(15, "99");
  Repondre(16, "1;");
  GraineInterview = 77;
  ASSERT_EQ(EcrireInterviewAleatoire(), 1);
  const std::vector<std::string> interview = {"CodeEnqueteur", "Seed", "CallId", "10;1",
                                              "10;2",          "10;3", "20;1",   "30;1",
                                              "40;1",          "40;2", "40;3",   "50;1"};
  // Read in column order: "4;7;" fills 10;1 and 10;2 and leaves -2 in 10;3; the empty number in
  // state 4 is stored as -999999.99; the text in state 0 is Null; the codes 3 and 5 close up into
  // 40;1 and 40;2.
  EXPECT_EQ(Ligne(f.chemin, 1, {1}, interview), "0 77 0 4 7 -2 -999999.99 - 3 5 -2 2 ");
  EXPECT_EQ(Ligne(f.chemin, 2, {1, 3}, {"Ordre", "41;1"}), "1 12 ");
  EXPECT_EQ(Ligne(f.chemin, 2, {1, 5}, {"Ordre", "41;1"}), "2 8 ");
  EXPECT_EQ(Lignes(f.chemin, 2), 2);
  EXPECT_EQ(Ligne(f.chemin, 3, {1, 1}, {"Ordre", "51;1"}), "1 30 ");
  EXPECT_EQ(Ligne(f.chemin, 3, {1, 2}, {"Ordre", "51;1"}), "2 45 ");
  EXPECT_EQ(Lignes(f.chemin, 3), 2);

  // Another interview: other states, an iteration of blanks, a code twice.
  InitialiserParcours(false);
  Repondre(0, "", 5);
  Repondre(1, "12", 1);
  Repondre(2, "bonjour");
  Repondre(3, "  ");
  Repondre(5, "6");
  Repondre(6, "1");
  Repondre(7, "6");
  Repondre(8, "2");
  GraineInterview = 78;
  ASSERT_EQ(EcrireInterviewAleatoire(), 2);
  // State 5 with no code gives -1 in the first column and -2 in the rest. The 12 in state 1 is not
  // stored, so 20;1 is Null, and the count loop left unanswered holds 0.
  EXPECT_EQ(Ligne(f.chemin, 1, {2}, interview), "0 78 0 -1 -2 -2 - bonjour 6 6 -2 0 ");
  // The blank iteration took order 1; the same code twice edits one row.
  EXPECT_EQ(Ligne(f.chemin, 2, {2, 6}, {"Ordre", "41;1"}), "3 2 ");
  // Two rows from the first interview plus one here: the second 6 replaced order 2 and note 1 with
  // order 3 and note 2.
  EXPECT_EQ(Lignes(f.chemin, 2), 3);

  // A closed question not reached: -2 in every column.
  InitialiserParcours(false);
  // The state decides, not the text: "4;" is present but must not reach the columns.
  Repondre(0, "4;", 0);
  GraineInterview = 0;
  ASSERT_EQ(EcrireInterviewAleatoire(), 3);
  EXPECT_EQ(Ligne(f.chemin, 1, {3}, {"10;1", "10;2", "10;3", "Seed"}), "-2 -2 -2 0 ");
  EXPECT_EQ(nuvtest::Prompter().History().size(), 0u);
}

// The first interview is written whole and serves as the baseline: after each failure table 1 must
// still hold that single row.
TEST(Ecriture, AnyErrorLeavesNothingOfTheInterviewAndSaysWhy) {
  CQuestionnaireTest f(Niveaux);
  InitialiserParcours(false);
  Repondre(0, "4;");
  ASSERT_EQ(EcrireInterviewAleatoire(), 1);
  // A value the column refuses, then a write failing at each row in turn.
  InitialiserParcours(false);
  Repondre(0, "7;");
  Repondre(1, "douze");
  // The reply is queued before the call that shows the box. The Pending check at the end proves
  // that every expected message appeared.
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de sauver le questionnaire...");
  EXPECT_EQ(EcrireInterviewAleatoire(), -1);
  Repondre(1, "12");
  Repondre(3, "3");
  Repondre(4, "1");
  // A count of 1 gives this loop a single row, which keeps the total at the three writes the
  // failures below step through.
  EnregistrerReponse(9, "1", true);
  Repondre(10, "5");
  // Three rows: an iteration of each loop, then the interview's.
  for (int echec = 1; echec <= 3; ++echec) {
    int n = 0;
    // The hook throws on call number echec. It captures n by reference, so it must be cleared
    // before the pass ends.
    CrochetEcritureInterview = [&] {
      if (++n == echec) throw std::runtime_error("disque plein");
    };
    nuvtest::Prompter().AnswerMessage(
        IDOK, "Erreur 'disque plein'. Impossible de sauver le questionnaire...");
    EXPECT_EQ(EcrireInterviewAleatoire(), -1) << echec;
    CrochetEcritureInterview = nullptr;
    EXPECT_EQ(Lignes(f.chemin, 1), 1) << echec;
    // With echec at 3, two loop rows were already written when the interview's own row failed, so
    // zero here shows they were undone too.
    EXPECT_EQ(Lignes(f.chemin, 2) + Lignes(f.chemin, 3), 0) << echec;
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Keys past five are refused, never sought short.
  jet::Database base = jet::Database::Open(f.chemin);
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(2), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  const std::vector<std::int32_t> cles{1, 2, 3, 4, 5, 6};
  // These functions are called directly because the survey of Niveaux has a single loop level,
  // whose rows take two keys, and could never reach six.
  EXPECT_THROW(ChercherLigneNiveau(rs, cles, 6), std::exception);
  EXPECT_THROW(AjouterLigneNiveau(rs, cles, 6), std::exception);
  std::vector<jet::Recordset> tables;
  std::vector<std::int32_t> k{1};
  EXPECT_THROW(EcrireReponsesNiveau(0, 0, tables, 6, k, 0, 1), std::exception);
}

// The heading carries table number 9, so a count that included it would give 9 instead of 1.
TEST(Ecriture, TheCountOfTablesSkipsHeadings) {
  CQuestionnaireTest f([](CEnqueteEcrite& e) {
    e.Question(0, 1, "Titre", 0, 0, 1, {{"NroTableReponse", 9}});
    e.Question(1, 2, "Q", 1, 5, 1);
  });
  EXPECT_EQ(DonnerNbreTablesReponse(), 1);
  // Changes only the loaded question, not the database, leaving headings alone and so no response
  // table.
  TabQuestions[1].PictureType = 0;
  EXPECT_EQ(DonnerNbreTablesReponse(), 0);
  // No table to write in: the run ends with the message.
  InitialiserParcours(false);
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de sauver le questionnaire...");
  EXPECT_EQ(EcrireInterviewAleatoire(), -1);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(Ecriture, ATableOneWithoutSeedOrCallIdStillTakesTheInterview) {
  CQuestionnaireTest f(Niveaux);
  {
    // The inner block ends the life of this connection before the interview is written.
    jet::Database base = jet::Database::Open(f.chemin);
    for (const char* colonne : {"Seed", "CallId"})
      base.Execute("ALTER TABLE [" + NomTableReponse(1) + "] DROP COLUMN " + colonne);
    // A negative index confirms the column is gone; otherwise the test would prove nothing.
    EXPECT_LT(base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable).FieldIndex("Seed"), 0);
  }
  InitialiserParcours(false);
  Repondre(0, "9;");
  // A seed that is not 0, with no column to receive it, must not stop the write or raise a
  // message.
  GraineInterview = 5;
  ASSERT_EQ(EcrireInterviewAleatoire(), 1);
  EXPECT_EQ(Ligne(f.chemin, 1, {1}, {"CodeEnqueteur", "10;1"}), "0 9 ");
  EXPECT_EQ(nuvtest::Prompter().History().size(), 0u);
}
