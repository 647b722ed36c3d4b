// The answer check: every kind of line, the values never listed, the
// replacements in every slot, the cancelled dialog and a database error.
#include "oldtools/toolswindow/AnalyseReponses.h"

#include <gtest/gtest.h>

#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

using namespace zuzevi;
namespace jet = platform::jet;
using V = jet::Value;

namespace {

// 0 S (A 1, B 2; two slots, no no-answer, not semi-open), 1 T (C 3, D 4
// deleted; semi-open, no-answer allowed), 2 an open question, 3 a folder;
// response 5 belongs to question 999, absent from the questionnaire.
// Semi-open answers 20 (S's), 21 (T's), 22 (question 777's).
struct CEnqueteAnalyse {
  zuzevitest::CModule module;
  CEnqueteAnalyse() {
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    EXPECT_TRUE(CreerTableSemiOuverte());
    {
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      e.Question(0, 10, "S", 1, 1, 1, {{"NbMaxReponse", 2}, {"EstMultiple", V::Bool(true)}});
      e.Reponse(10, 0, "A", 1);
      e.Reponse(10, 1, "B", 2);
      e.Question(1, 20, "T", 1, 7, 1, {{"EstSemiOuverte", V::Bool(true)}, {"EstNonReponse", V::Bool(true)}});
      e.Reponse(20, 0, "C", 3);
      e.Reponse(20, 1, "D", 4, V::Bool(true));
      e.Question(2, 30, "O", 1, 4, 1);
      e.Question(3, 40, "F", 0, 1, 1);
      e.Reponse(999, 0, "Orpheline", 5);
      e.Ligne("NUV SemiOuverte", {{"CodeReponseSO", V::Long(20)}, {"CodeQuestion", V::Long(10)}, {"LibelleSO", V::Text("so de S")}});
      e.Ligne("NUV SemiOuverte", {{"CodeReponseSO", V::Long(21)}, {"CodeQuestion", V::Long(20)}, {"LibelleSO", V::Text("so de T")}});
      e.Ligne("NUV SemiOuverte", {{"CodeReponseSO", V::Long(22)}, {"CodeQuestion", V::Long(777)}, {"LibelleSO", V::Text("perdu")}});
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // A column is named by question code and slot: "10;2" is slot 2 of S, while the functions
    // under test take the question's position, 0 for S. Row 6 leaves "10;2" out, so that field
    // stays Null.
    const std::vector<zuzevitest::Champs> lignes = {
        {{"Cle1", V::Long(1)}, {"10;1", V::Long(1)}, {"10;2", V::Long(-1)}, {"20;1", V::Long(-1)}},
        {{"Cle1", V::Long(2)}, {"10;1", V::Long(-2)}, {"10;2", V::Long(-3)}, {"20;1", V::Long(-3)}},
        {{"Cle1", V::Long(3)}, {"10;1", V::Long(3)}, {"10;2", V::Long(-20)}, {"20;1", V::Long(-21)}},
        {{"Cle1", V::Long(4)}, {"10;1", V::Long(-21)}, {"10;2", V::Long(-22)}, {"20;1", V::Long(-99)}},
        {{"Cle1", V::Long(5)}, {"10;1", V::Long(5)}, {"10;2", V::Long(4)}, {"20;1", V::Long(77)}},
        {{"Cle1", V::Long(6)}, {"10;1", V::Long(-1)}, {"20;1", V::Long(4)}}};
    for (const auto& l : lignes) {
      t1.AddNew();
      for (const auto& [nom, valeur] : l) t1.SetField(nom, valeur);
      t1.Update();
    }
  }
  // Opens the file afresh at each call, so it returns what is stored. Rows come in Cle1 order,
  // which lets two results be compared whole, and a Null field becomes the text "Null".
  std::vector<std::string> Colonne(const char* champ) {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    jet::Recordset rs = base.OpenRecordset(std::string("SELECT [") + champ + "] AS v FROM [" + NomTableReponse(1) + "] ORDER BY Cle1", jet::dbOpenSnapshot);
    std::vector<std::string> r;
    for (; !rs.IsEOF(); rs.MoveNext()) r.push_back(rs.GetField("v").IsNull() ? "Null" : rs.GetField("v").ToText());
    return r;
  }
};

std::string T(int n) { return LireTexteRessource(n); }

}  // namespace

TEST(AnalyseReponses, EveryKindOfLine) {
  CEnqueteAnalyse f;
  AnomaliesQuestion s;
  std::string erreur;
  // Values are listed in the order first met, row by row and slot 1 before slot 2: row 1 gives -1,
  // row 2 gives -3, row 3 gives 3 and -20. The -1 of row 6 is a repeat and adds no entry.
  ASSERT_TRUE(ChercherAnomalies(0, s, &erreur)) << erreur;
  // -2 never listed; -1 and -3 listed for S (no no-answer, not semi-open).
  EXPECT_EQ(s.valeurs, (std::vector<std::int32_t>{-1, -3, 3, -20, -21, -22, 5, 4}));
  // lignes runs parallel to valeurs. -20 is S's own semi-open answer, yet it is listed since S is
  // not semi-open. When the owning question is not in the questionnaire its code stands in for its
  // name, as 777 for -22 and 999 for 5.
  EXPECT_EQ(s.lignes, (std::vector<std::string>{
                          LibelleNonReponse, LibelleSemiOuverte, "C ( T )", "so de S", "so de T ( " + T(1768) + " T)",
                          "perdu ( " + T(1768) + " " + T(1769) + " :777)", "Orpheline ( " + T(1769) + " 999 )",
                          "D ( " + T(1771) + " T )"}));
  AnomaliesQuestion t;
  ASSERT_TRUE(ChercherAnomalies(1, t, &erreur)) << erreur;
  // T allows -1 and -3 and its own semi-open 21; its deleted response is
  // not among its responses any more.
  EXPECT_EQ(t.valeurs, (std::vector<std::int32_t>{-99, 77, 4}));
  EXPECT_EQ(t.lignes, (std::vector<std::string>{T(1770) + T(1768) + ":-99)", T(1770) + " ( " + T(1774) + ":77 )",
                                                "D ( " + T(1771) + " T )"}));
  // The codes valid for T: its remaining response 3, then -3, then its semi-open answer 21 as -21.
  // The deleted 4 is left out, and so is -1, although T accepts it.
  EXPECT_EQ(t.codesValides, (std::vector<std::int32_t>{3, -3, -21}));
  EXPECT_FALSE(EstQuestionAnalysable(2));
  EXPECT_FALSE(EstQuestionAnalysable(3));
}

TEST(AnalyseReponses, ReplacementsCancelAndNothingFound) {
  CEnqueteAnalyse f;
  // Cancelled: nothing is written.
  const auto avant = f.Colonne("10;1");
  // A callback returning false stands for a cancelled dialog. That is no failure: the call still
  // returns true, unlike the database error tested further down.
  EXPECT_TRUE(AnalyserQuestion(0, true, [](const AnomaliesQuestion&, std::vector<std::int32_t>&) { return false; }));
  EXPECT_EQ(f.Colonne("10;1"), avant);
  // -1 -> 2, 3 -> -2, 5 kept, everything else -> 1.
  EXPECT_TRUE(AnalyserQuestion(0, true, [](const AnomaliesQuestion& a, std::vector<std::int32_t>& r) {
    for (std::size_t p = 0; p < a.valeurs.size(); ++p) {
      const std::int32_t v = a.valeurs[p];
      // r has one entry for each entry of a.valeurs; giving a value itself, as with 5, keeps it.
      r[p] = v == -1 ? 2 : v == 3 ? -2 : v == 5 ? 5 : 1;
    }
    return true;
  }));
  // The column held 1, -2, 3, -21, 5, -1. The 1 is valid and -2 is never listed, so both stay; 3
  // becomes -2, -21 becomes 1 and -1 becomes 2.
  EXPECT_EQ(f.Colonne("10;1"), (std::vector<std::string>{"1", "-2", "-2", "1", "5", "2"}));
  EXPECT_EQ(f.Colonne("10;2"), (std::vector<std::string>{"2", "1", "1", "1", "1", "Null"}));
  // Only 5 is left: kept again, then nothing for an open question.
  int dialogues = 0;
  // Leaves r as it came, which also keeps the value: the last run below still finds 5. The check
  // inside fails if the callback is reached for anything but S's remaining 5.
  const ChoixRemplacements garder = [&](const AnomaliesQuestion& a, std::vector<std::int32_t>&) {
    ++dialogues;
    EXPECT_EQ(a.valeurs, std::vector<std::int32_t>{5});
    return true;
  };
  EXPECT_TRUE(AnalyserQuestion(0, true, garder));
  EXPECT_TRUE(AnalyserQuestion(2, true, garder));
  EXPECT_EQ(dialogues, 1);
  // T's -99 and 77 go to -3; then all questions: S's dialogue only, text 1787.
  EXPECT_TRUE(AnalyserQuestion(1, true, [](const AnomaliesQuestion&, std::vector<std::int32_t>& r) {
    // T has three values to replace, the deleted response's 4 included, and all become -3, which T
    // accepts. The next run therefore finds nothing.
    std::fill(r.begin(), r.end(), -3);
    return true;
  }));
  // Queued before the call, because the box is answered while AnalyserQuestion runs. With nothing
  // found, garder is not called and text 481 shows instead.
  nuvtest::Prompter().AnswerMessage(IDOK, T(481));
  EXPECT_TRUE(AnalyserQuestion(1, true, garder));
  nuvtest::Prompter().AnswerMessage(IDOK, T(1787));
  EXPECT_TRUE(AnalyserToutesQuestions(garder));
  EXPECT_EQ(dialogues, 2);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(AnalyseReponses, DatabaseErrorEndsWithNothingWritten) {
  CEnqueteAnalyse f;
  const auto avant = f.Colonne("10;1");
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // The questionnaire in memory was loaded with two slots for S, so its analysis now needs a
    // column that is gone.
    base.DeleteField(NomTableReponse(1), "10;2");
  }
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(AnalyserQuestion(0, true, [](const AnomaliesQuestion&, std::vector<std::int32_t>&) { return true; }));
  EXPECT_EQ(f.Colonne("10;1"), avant);
  // The replacement itself is refused before any row is written.
  std::string erreur;
  // Code 1 stands in row 1 of "10;1", so a partial write would show there as a 2.
  EXPECT_FALSE(RemplacerAnomalies(0, {1}, {2}, &erreur));
  EXPECT_EQ(f.Colonne("10;1"), avant);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
