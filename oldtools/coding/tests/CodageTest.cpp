// The coding window's model on a small survey: the numbered response list,
// typed entry numbers, the interviews found by their keys, saves, and the
// responses added or relabelled on the spot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "oldtools/coding/Codage.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace {

using namespace zuzevi;
namespace jet = platform::jet;
using V = jet::Value;

// Open question Avis (code 10) and its coding question AvisCode (code 11)
// with `reponses` responses (codes 101, 102, ...); interviews with the texts.
struct CEnqueteCodage {
  // The module is declared first because the constructor takes the survey's path from its folder.
  // `cles` keeps the order of `textes`, so `cles[0]` is the key of interview 1.
  zuzevitest::CModule module;
  std::string chemin;
  std::vector<std::int32_t> cles;
  // The questionnaire is read, the response tables are made from it, and it is read again, so each
  // test starts from memory loaded after the tables exist. Only then are the interviews added, one
  // row per text, with their coding fields left unset.
  CEnqueteCodage(int reponses, const std::vector<std::string>& textes, std::int16_t nbMax = 1) {
    chemin = module.Dossier().File("codage.qes");
    // CreerBaseEnquete takes no path, so this global must name the new survey before the call.
    CheminBaseEnquete = chemin;
    EXPECT_TRUE(CreerBaseEnquete());
    {
      // The inner block ends the writer's life before LireQuestionnaire reads the survey.
      zuzevitest::CEnqueteEcrite e(chemin);
      e.Question(0, 10, "Avis", 1, 4, 1);
      // The first argument is the question's place and the second its code. The tests open the
      // coding with the places, Ouvrir(0, 1), while the response fields are named after the codes,
      // "10;1" and "11;1".
      e.Question(1, 11, "AvisCode", 1, 1, 2,
                 {{"NbMaxReponse", nbMax}, {"EstMultiple", V::Bool(false)}});
      for (int i = 0; i < reponses; ++i)
        e.Reponse(11, i, ("Réponse " + std::to_string(i + 1)).c_str(), 101 + i);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    jet::Database base = jet::Database::Open(chemin);
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    for (const std::string& t : textes) {
      rs.AddNew();
      // The key is read between AddNew and Update, while the new row is still the one being
      // edited.
      cles.push_back(rs.GetField("Cle1").AsLong());
      rs.SetField("10;1", V::Text(t));
      rs.Update();
    }
  }
  // The coding fields 1..n of the row with key `cle`, "-" for Null, "?" missing.
  std::string Codes(std::int32_t cle, int n) const {
    // The base is opened afresh on each call, so the result is what the file holds and not what a
    // CCodage keeps in memory.
    jet::Database base = jet::Database::Open(chemin, true);
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    // A word no code can equal stands for a missing row, so a test that expects codes fails on the
    // comparison.
    if (!rs.SeekKeys("=", cle)) return "absent";
    std::string out;
    for (int k = 1; k <= n; ++k) {
      const std::string champ = "11;" + std::to_string(k);
      // The field's existence is tested before its value, because a slot the table does not have
      // cannot be asked whether it is Null. With one empty slot, Codes(cle, 2) gives "-,?".
      out += (k > 1 ? "," : "") + (rs.FieldIndex(champ) < 0 ? std::string("?")
                                   : rs.IsNull(champ)       ? std::string("-")
                                                            : rs.GetText(champ));
    }
    return out;
  }
  std::string Texte(std::int32_t cle) const {
    jet::Database base = jet::Database::Open(chemin, true);
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    return rs.SeekKeys("=", cle) ? rs.GetText("10;1") : "absent";
  }
};

std::vector<std::string> Textes(const CCodage& c) {
  std::vector<std::string> out;
  for (const auto& e : c.Entrees()) out.push_back(e.texte);
  return out;
}

// The width is the number of digits of the entry count, which is the responses plus the no-answer
// entry. Eight responses make 9 entries and one digit; nine make 10 entries and two digits, so the
// first becomes "01"; ninety-nine make 100 and three digits.
TEST(Codage, EntryNumbersTakeTheWidthOfTheLastOne) {
  struct Cas {
    int reponses;
    std::int16_t largeur;
    const char *premiere, *derniere;
  } cas[] = {{0, 1, "1 - Non réponse", "1 - Non réponse"},
             {8, 1, "1 - Réponse 1", "9 - Non réponse"},
             {9, 2, "01 - Réponse 1", "10 - Non réponse"},
             {98, 2, "01 - Réponse 1", "99 - Non réponse"},
             {99, 3, "001 - Réponse 1", "100 - Non réponse"}};
  for (const Cas& c : cas) {
    CEnqueteCodage e(c.reponses, {"un"});
    CCodage codage;
    std::string erreur;
    ASSERT_TRUE(codage.Ouvrir(0, 1, &erreur)) << erreur;
    EXPECT_EQ(codage.LargeurNumero(), c.largeur) << c.reponses;
    ASSERT_EQ(codage.Entrees().size(), static_cast<std::size_t>(c.reponses + 1));
    EXPECT_EQ(codage.Entrees().front().texte, c.premiere);
    EXPECT_EQ(codage.Entrees().back().texte, c.derniere);
    EXPECT_EQ(codage.Entrees().back().code, -1);
    // Without responses the first entry is also the last, the no-answer entry with code -1, so
    // there is no code 101 to look for.
    if (c.reponses > 0) {
      EXPECT_EQ(codage.Entrees().front().code, 101);
    }
  }
}

TEST(Codage, TypedNumbersToggleEntriesOrBeep) {
  // Twelve responses and the no-answer entry make 13 entries, hence two characters per number. The
  // cases share one CCodage, so the selection and a half-typed number pass from one case to the
  // next and their order matters.
  CEnqueteCodage e(12, {"un"});
  CCodage c;
  ASSERT_TRUE(c.Ouvrir(0, 1, nullptr));
  ASSERT_EQ(c.LargeurNumero(), 2);
  struct Cas {
    std::vector<const char*> touches;
    Frappe derniere;
    int entree;
  } cas[] = {{{"0", "3"}, Frappe::Bascule, 2},  {{"0"}, Frappe::Attente, -1},
             {{"0", "0"}, Frappe::Bip, -1},     {{"a", "1"}, Frappe::Bip, -1},
             {{"9", "9"}, Frappe::Bip, -1},  // 13 entries
             {{"1", "3"}, Frappe::Bascule, 12}, {{"é", "1"}, Frappe::Bip, -1}};
  for (const Cas& k : cas) {
    int entree = -1;
    Frappe f = Frappe::Attente;
    // A number is judged only once it has two characters: "a" stays in the buffer and the beep
    // comes with the "1". "é" must count as one character although it is two bytes; counted as two
    // it would fill the buffer alone, and the "1" after it would answer Attente.
    for (const char* t : k.touches) f = c.TaperCaractere(t, entree);
    EXPECT_EQ(f, k.derniere) << k.touches.front();
    // The entry given back counts from 0, so "03" gives 2 and "13" gives 12. It is compared only
    // when the typing toggled something.
    if (f == Frappe::Bascule) {
      EXPECT_EQ(entree, k.entree);
    }
    // A buffer left half full is emptied by the next case's first digit.
    if (f == Frappe::Attente) c.TaperCaractere("1", entree);
  }
  // "0" "3" chose entry 3; "0" "1" (from the half-full case) entry 1; "13"
  // the no-answer entry, which cleared the others.
  std::vector<bool> attendu(13, false);
  attendu[12] = true;
  EXPECT_EQ(c.Selection, attendu);
  EXPECT_TRUE(c.EstModifie);
  EXPECT_TRUE(c.SaisieNumero().empty());
}

TEST(Codage, TheNoAnswerEntryIsExclusive) {
  CEnqueteCodage e(3, {"un"});
  CCodage c;
  ASSERT_TRUE(c.Ouvrir(0, 1, nullptr));
  // VerifierNonReponse is told which entry changed after Selection already holds the change. With
  // three responses the no-answer entry is at index 3, so the first call keeps it and clears the
  // others, and the second call, for entry 1, clears only the no-answer entry.
  c.Selection = {true, true, false, true};
  c.VerifierNonReponse(3);
  EXPECT_EQ(c.Selection, (std::vector<bool>{false, false, false, true}));
  c.Selection[1] = true;
  c.VerifierNonReponse(1);
  EXPECT_EQ(c.Selection, (std::vector<bool>{false, true, false, false}));
  // Deselecting touches nothing else.
  c.Selection = {true, false, false, false};
  c.VerifierNonReponse(1);
  EXPECT_EQ(c.Selection, (std::vector<bool>{true, false, false, false}));
}

TEST(Codage, SavesWriteTheCodesTheTextAndTheSlotsNeeded) {
  // Four responses give the codes 101 to 104 and a fifth entry for no answer. The maximum of 2
  // makes the table start with the fields "11;1" and "11;2".
  CEnqueteCodage e(4, {"  Bon goût  ", "deux", "trois"}, 2);
  CCodage c;
  ASSERT_TRUE(c.Ouvrir(0, 1, nullptr));
  EXPECT_EQ(c.NombreInterviews, 3);
  EXPECT_EQ(c.Position(), "1 / 3");
  EXPECT_EQ(c.Texte, "  Bon goût  ");
  // Nothing selected: -1 then Null; the text trimmed.
  std::string erreur;
  ASSERT_TRUE(c.SauverInterview(&erreur)) << erreur;
  // The -1 tells an interview saved without an answer from one never coded, whose first slot is
  // still Null and would read "-".
  EXPECT_EQ(e.Codes(e.cles[0], 2), "-1,-");
  EXPECT_EQ(e.Texte(e.cles[0]), "Bon goût");
  // Three codes for two slots: slot 3 made, the question's row raised.
  ASSERT_TRUE(c.AllerInterview(2, nullptr));
  // Entries 0, 2 and 3 stand for the codes 101, 103 and 104. They need three slots where the
  // question has two, so this save has to widen the table as well as write the row.
  c.Selection = {true, false, true, true, false};
  c.Texte = "deux corrigé";
  c.EstModifie = true;
  ASSERT_TRUE(c.SauverInterview(&erreur)) << erreur;
  EXPECT_FALSE(c.EstModifie);
  EXPECT_EQ(e.Codes(e.cles[1], 3), "101,103,104");
  EXPECT_EQ(e.Texte(e.cles[1]), "deux corrigé");
  EXPECT_EQ(TabQuestions[1].NbMaxReponse, 3);
  {
    jet::Database base = jet::Database::Open(e.chemin, true);
    jet::Recordset q = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
    q.SetIndex("PrimaryKey");
    ASSERT_TRUE(q.SeekKeys("=", 11));
    EXPECT_EQ(q.GetLong("NbMaxReponse", 0), 3);
    // The fixture wrote EstMultiple as false, so the save must have set it. Jet stores True as -1,
    // which is why the test asks for anything but zero.
    EXPECT_NE(q.GetLong("EstMultiple", 0), 0);
  }
  // One code after three: the other slots emptied. Read back as saved.
  c.Selection = {false, true, false, false, false};
  ASSERT_TRUE(c.SauverInterview(&erreur));
  EXPECT_EQ(e.Codes(e.cles[1], 3), "102,-,-");
  ASSERT_TRUE(c.AllerInterview(1, nullptr));
  // Interview 1 was saved with nothing selected, yet it comes back with the no-answer entry
  // selected, because that is how the stored -1 is read.
  EXPECT_EQ(c.Selection, (std::vector<bool>{false, false, false, false, true}));
  ASSERT_TRUE(c.AllerInterview(2, nullptr));
  EXPECT_EQ(c.Selection, (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(c.Texte, "deux corrigé");
  // A questionnaire read before another window raised the count: the slots
  // past it are emptied all the same, and the count is not lowered.
  c.Selection = {true, true, true, false, false};
  ASSERT_TRUE(c.SauverInterview(&erreur));
  // Lowering the count in memory imitates the stale questionnaire while the table keeps its three
  // slots. The row holds 101,102,103 here; a save that trusted the count of 1 would write the
  // first slot alone and leave 104,102,103.
  TabQuestions[1].NbMaxReponse = 1;
  c.Selection = {false, false, false, true, false};
  ASSERT_TRUE(c.SauverInterview(&erreur));
  EXPECT_EQ(e.Codes(e.cles[1], 3), "104,-,-");
  TabQuestions[1].NbMaxReponse = 1;
  // Two codes exceed the count of 1 in memory but not the 3 stored in the base. The stored count
  // must stay 3 and not drop to 2.
  c.Selection = {false, true, true, false, false};
  ASSERT_TRUE(c.SauverInterview(&erreur));
  EXPECT_EQ(e.Codes(e.cles[1], 3), "102,103,-");
  jet::Database base = jet::Database::Open(e.chemin, true);
  jet::Recordset q = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
  q.SetIndex("PrimaryKey");
  ASSERT_TRUE(q.SeekKeys("=", 11));
  EXPECT_EQ(q.GetLong("NbMaxReponse", 0), 3);
}

// Rows removed or added by someone else after the window opened: each save
// still lands on the interview that was read.
TEST(Codage, AnInterviewIsFoundByItsKeyNotByCounting) {
  CEnqueteCodage e(2, {"un", "deux", "trois", "quatre"});
  CCodage c;
  ASSERT_TRUE(c.Ouvrir(0, 1, nullptr));
  ASSERT_TRUE(c.AllerInterview(3, nullptr));
  EXPECT_EQ(c.Texte, "trois");
  {
    jet::Database base = jet::Database::Open(e.chemin);
    // With the first row gone, counting to the third row would reach "quatre". The save below must
    // still reach "trois", whose key was taken when the window opened.
    base.Execute("DELETE FROM [NUV Reponse1] WHERE [Cle1] = ?", 0, {V::Long(e.cles[0])});
  }
  c.Selection = {true, false, false};
  std::string erreur;
  ASSERT_TRUE(c.SauverInterview(&erreur)) << erreur;
  EXPECT_EQ(e.Codes(e.cles[2], 1), "101");
  EXPECT_EQ(e.Codes(e.cles[3], 1), "-");
  EXPECT_EQ(e.Texte(e.cles[3]), "quatre");
  // The first interview is gone: reading or saving it says so.
  EXPECT_FALSE(c.AllerInterview(1, &erreur));
  EXPECT_NE(erreur.find("plus dans la base"), std::string::npos);
  // A move that fails leaves the window on the interview it had.
  EXPECT_EQ(c.NumeroInterview, 3);
  // The numbers given at opening still hold: "quatre" remains interview 4 although the table now
  // has three rows.
  ASSERT_TRUE(c.AllerInterview(4, nullptr));
  EXPECT_EQ(c.Texte, "quatre");
}

TEST(Codage, AFailedSaveChangesNothingAndStaysModified) {
  CEnqueteCodage e(2, {"un", "deux"});
  CCodage c;
  ASSERT_TRUE(c.Ouvrir(0, 1, nullptr));
  {
    jet::Database base = jet::Database::Open(e.chemin);
    base.Execute("DELETE FROM [NUV Reponse1] WHERE [Cle1] = ?", 0, {V::Long(e.cles[0])});
  }
  // Two codes need a second slot where the table has one, so the save has to touch the table and
  // the question's row too. The interview's own row is gone, and the checks below expect those
  // other changes to be undone with it.
  c.Selection = {true, true, false};
  c.EstModifie = true;
  std::string erreur;
  EXPECT_FALSE(c.SauverInterview(&erreur));
  EXPECT_TRUE(c.EstModifie);
  // Neither the new slot nor the question's row was kept.
  EXPECT_EQ(e.Codes(e.cles[1], 2), "-,?");
  EXPECT_EQ(TabQuestions[1].NbMaxReponse, 1);
  jet::Database base = jet::Database::Open(e.chemin, true);
  jet::Recordset q = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
  q.SetIndex("PrimaryKey");
  ASSERT_TRUE(q.SeekKeys("=", 11));
  EXPECT_EQ(q.GetLong("NbMaxReponse", 0), 1);
}

TEST(Codage, ResponsesAreAddedAtTheEndAndRenumberedWhenNeeded) {
  CEnqueteCodage e(2, {"un"});
  CCodage c;
  ASSERT_TRUE(c.Ouvrir(0, 1, nullptr));
  c.Selection = {false, true, false};
  // Starting from true shows that the false seen after the call was written by Inserer.
  bool reconstruit = true;
  std::string erreur;
  ASSERT_EQ(c.Inserer(" Autre ", reconstruit, &erreur), IssueEdition::Fait) << erreur;
  EXPECT_FALSE(reconstruit);
  EXPECT_EQ(Textes(c), (std::vector<std::string>{"1 - Réponse 1", "2 - Réponse 2", "3 - Autre",
                                                 "4 - Non réponse"}));
  // The selection grows with the list: the new response enters unselected before the no-answer
  // entry, and "2 - Réponse 2" stays selected.
  EXPECT_EQ(c.Selection, (std::vector<bool>{false, true, false, false}));
  // Stored in "Modalite" and in memory.
  const std::int32_t code = c.Entrees()[2].code;
  {
    jet::Database base = jet::Database::Open(e.chemin, true);
    jet::Recordset m = base.OpenRecordset("Modalite", jet::dbOpenTable);
    m.SetIndex("PrimaryKey");
    ASSERT_TRUE(m.SeekKeys("=", code));
    EXPECT_EQ(m.GetText("LibelleModalite"), "Autre");
    // The order counts from 0, so the third response has order 2.
    EXPECT_EQ(m.GetLong("OrdreModalite", -1), 2);
    EXPECT_EQ(m.GetLong("CodeQuestion", 0), 11);
  }
  EXPECT_EQ(TabQuestions[1].NbModalites, 3);
  // The same label again is refused; another case is another label.
  EXPECT_EQ(c.Inserer("Autre", reconstruit, &erreur), IssueEdition::Doublon);
  EXPECT_EQ(c.Inserer("autre", reconstruit, &erreur), IssueEdition::Fait);
  // "autre" was the fourth response, so R5 to R8 bring the list to eight responses and 9 entries,
  // the most that one digit can number.
  for (int i = 5; i <= 8; ++i)
    ASSERT_EQ(c.Inserer("R" + std::to_string(i), reconstruit, &erreur), IssueEdition::Fait);
  EXPECT_FALSE(reconstruit);
  EXPECT_EQ(c.Entrees().back().texte, "9 - Non réponse");
  // The ninth response: two digits for every entry, and no selection.
  ASSERT_EQ(c.Inserer("R9", reconstruit, &erreur), IssueEdition::Fait);
  EXPECT_TRUE(reconstruit);
  EXPECT_EQ(c.Entrees().front().texte, "01 - Réponse 1");
  EXPECT_EQ(c.Entrees()[8].texte, "09 - R9");
  EXPECT_EQ(c.Entrees().back().texte, "10 - Non réponse");
  EXPECT_EQ(c.Selection, std::vector<bool>(10, false));
  // A fresh window on the survey reads the same list.
  ASSERT_TRUE(LireQuestionnaire());
  CCodage relu;
  ASSERT_TRUE(relu.Ouvrir(0, 1, nullptr));
  EXPECT_EQ(Textes(relu), Textes(c));
}

TEST(Codage, ARelabelKeepsTheTextAsTyped) {
  CEnqueteCodage e(3, {"un"});
  CCodage c;
  ASSERT_TRUE(c.Ouvrir(0, 1, nullptr));
  c.Selection = {true, false, false, false};
  std::string erreur;
  // Inserer stored " Autre " as "Autre", but Renommer keeps the outer spaces. The entry therefore
  // shows two spaces after the dash, one from the separator and one from the label.
  ASSERT_EQ(c.Renommer(1, " Très bon ", &erreur), IssueEdition::Fait) << erreur;
  EXPECT_EQ(c.Entrees()[1].texte, "2 -  Très bon ");
  EXPECT_EQ(c.Selection, (std::vector<bool>{true, false, false, false}));
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  ASSERT_TRUE(LireModalitesQuestion(1, libelles, codes, false));
  EXPECT_EQ(libelles[1], " Très bon ");
  EXPECT_EQ(codes[1], 102);
  EXPECT_EQ(c.Renommer(0, " Très bon ", &erreur), IssueEdition::Doublon);
  EXPECT_EQ(c.Renommer(3, "x", &erreur), IssueEdition::Rien);           // the no-answer entry
  EXPECT_EQ(c.Renommer(-1, "x", &erreur), IssueEdition::Rien);          // no entry focused
  EXPECT_EQ(c.Renommer(1, " Très bon ", &erreur), IssueEdition::Fait);  // its own label
  // The survey is read again so that the label checked next comes from the base and not from what
  // Renommer left in memory.
  ASSERT_TRUE(LireQuestionnaire());
  ASSERT_TRUE(LireModalitesQuestion(1, libelles, codes, false));
  EXPECT_EQ(libelles[1], " Très bon ");
}

TEST(Codage, AMissingResponseTableIsToldAndNothingShown) {
  CEnqueteCodage e(2, {"un"});
  {
    jet::Database base = jet::Database::Open(e.chemin);
    // The table is dropped after the questionnaire was read, so memory still describes a question
    // whose table is gone.
    base.DeleteTable(NomTableReponse(1));
  }
  CCodage c;
  std::string erreur;
  EXPECT_FALSE(c.Ouvrir(0, 1, &erreur));
  EXPECT_NE(erreur.find(NomTableReponse(1)), std::string::npos) << erreur;
  EXPECT_EQ(c.Position(), "0 / 0");
  // With no interview shown there is nothing to save, and that counts as success; moving to an
  // interview still fails.
  EXPECT_TRUE(c.SauverInterview(&erreur));
  EXPECT_FALSE(c.AllerInterview(1, &erreur));
}

TEST(Codage, ATableWithoutInterviewsShowsNone) {
  // The response table exists here but has no rows, so unlike with a missing table Ouvrir
  // succeeds.
  CEnqueteCodage e(2, {});
  CCodage c;
  std::string erreur;
  ASSERT_TRUE(c.Ouvrir(0, 1, &erreur)) << erreur;
  EXPECT_EQ(c.Position(), "0 / 0");
  EXPECT_TRUE(c.SauverInterview(&erreur));
  EXPECT_FALSE(c.AllerInterview(1, &erreur));
}

// Saves killed at seeded moments: each interview holds one save whole (its
// text and its codes from the same save), or what it had before.
TEST(Codage, AKilledSaveLeavesEachInterviewWhole) {
  CEnqueteCodage e(20, {"a", "b", "c", "d", "e"});
  // The fixed seed repeats the same waits on each run; where in a save the kill lands still
  // depends on the machine.
  std::minstd_rand hasard(20261218);
  int vus = 0;
  for (int essai = 0; essai < 10; ++essai) {
    // The child saves in a loop until it is killed, and leaves by _exit if a call fails. _exit
    // runs no destructors, so the child does not tear down the fixture it shares with the parent.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CCodage c;
      if (!c.Ouvrir(0, 1, nullptr)) _exit(1);
      for (int k = 1;; ++k) {
        if (!c.AllerInterview(k % 5 + 1, nullptr)) _exit(1);
        // The interview, the number of codes and the codes themselves all follow from k. For k = 3
        // it is interview 4 with m = 4 and entries 3 to 6, the codes 104 to 107. The modulo 20
        // keeps clear of entry 20, the no-answer one.
        const int m = k % 4 + 1;
        c.Selection.assign(c.Selection.size(), false);
        for (int j = 0; j < m; ++j) c.Selection[static_cast<std::size_t>((k + j) % 20)] = true;
        // The text carries k and m, which lets the parent work out the codes that belong to the
        // same save.
        c.Texte = "v" + std::to_string(k) + " m" + std::to_string(m);
        if (!c.SauverInterview(nullptr)) _exit(1);
      }
    }
    // The wait lies between 30 ms and just under 230 ms.
    usleep(static_cast<useconds_t>(30000 + hasard() % 200000));
    kill(pid, SIGKILL);
    int etat = 0;
    waitpid(pid, &etat, 0);
    // A child that left through _exit(1) was not killed by a signal, so a refused open, move or
    // save fails the test here.
    ASSERT_TRUE(WIFSIGNALED(etat)) << "the saving process ended on its own";
    for (std::size_t i = 0; i < e.cles.size(); ++i) {
      const std::string texte = e.Texte(e.cles[i]);
      const std::string codes = e.Codes(e.cles[i], 4);
      int k = 0, m = 0;
      // A text that does not parse belongs to an interview no save has reached, and it must still
      // be the single letter of the fixture.
      if (std::sscanf(texte.c_str(), "v%d m%d", &k, &m) != 2) {
        EXPECT_EQ(texte, std::string(1, static_cast<char>('a' + i)));
        continue;
      }
      ++vus;
      std::vector<int> indices;
      for (int j = 0; j < m; ++j) indices.push_back((k + j) % 20);
      // Codes are stored in list order. For k = 19 the entries are 19, 0, 1 and 2, and the row
      // must read 101,102,103,120.
      std::sort(indices.begin(), indices.end());
      std::string attendu;
      for (int j = 0; j < 4; ++j)
        attendu += (j ? "," : "") +
                   (j < m ? std::to_string(101 + indices[static_cast<std::size_t>(j)]) : "-");
      // Slots a row never needed may not exist yet.
      std::string lu = codes;
      for (std::size_t p = 0; (p = lu.find('?')) != std::string::npos;) lu[p] = '-';
      EXPECT_EQ(lu, attendu) << texte;
    }
  }
  // Had each kill come before the first finished save, the loop would have compared no codes; this
  // makes such a run fail.
  EXPECT_GT(vus, 0);
}

}  // namespace
