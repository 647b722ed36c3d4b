/*
 * Checks how the response tables of a survey database are laid out, created, brought up to date
 * and searched. Most tests follow one path: CEnqueteEcrite writes questions into the database,
 * LireQuestionnaire loads them into the global TabQuestions, and CreerTablesReponse or
 * PreparerTablesReponse builds the tables, which are then inspected through a database handle. The
 * path CheminBaseEnquete, the loaded questions and the flag EstReponseMaj are global, so a change
 * to the question rows must be followed by a new load before the next upkeep.
 */
#include "oldtools/shell/Reponses.h"

#include <gtest/gtest.h>

#include <chrono>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nuvcmn/store/QesSchema.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
namespace jet = platform::jet;
using zuzevitest::CEnqueteEcrite;

namespace {

// Gives a test its own empty survey database. The module member is built before the constructor
// body runs, which needs its folder for the path; the path is global, so the functions under test
// find the database without being given it.
struct CBase {
  zuzevitest::CModule module;
  CBase() {
    CheminBaseEnquete = module.Dossier().File("reponses.qes");
    EXPECT_TRUE(CreerBaseEnquete());
  }
};

// Names come in the order of the table's fields, so comparing them also checks the layout order.
std::vector<std::string> Champs(jet::Database& b, int n) {
  std::vector<std::string> noms;
  for (const auto& f : b.GetTableDef(NomTableReponse(static_cast<std::int16_t>(n))).fields) noms.push_back(f.name);
  return noms;
}

// Looks in the loaded table, not in the database, so it shows what the last load or creation left
// there. The reference should not be kept across another load.
const QuestionQuestionnaire& Q(std::int32_t code) {
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].CodeQuestion == code) return TabQuestions[static_cast<std::size_t>(i)];
  // Throwing ends the test at once, where a made-up empty question could let a comparison with 0
  // pass.
  throw std::runtime_error("question absente");
}

// The worked example: A closed (3 answers), loop B (2) over numeric C, then D.
void Exemple(CEnqueteEcrite& e) {
  // The arguments are order, code, label, picture, type and indent, then further fields by name.
  // Picture 2 makes a loop, and a question with a deeper indent after it belongs to that loop, as
  // C does to B. NroTableReponse starts at 0, meaning no table yet.
  e.Question(0, 10, "A", 1, 1, 1, {{"NbMaxReponse", 3}, {"NroTableReponse", 0}});
  e.Question(1, 20, "B", 2, 1, 1, {{"NbMaxReponse", 2}, {"NroTableReponse", 0}});
  e.Reponse(20, 0, "b1", 201);
  e.Reponse(20, 1, "b2", 202);
  e.Question(2, 30, "C", 1, 5, 2, {{"NroTableReponse", 0}});
  e.Question(3, 40, "D", 1, 2, 1, {{"NroTableReponse", 0}});
}

}  // namespace

TEST(TablesReponse, NamesCountsAndLevels) {
  EXPECT_EQ(NomTableReponse(1), "NUV Reponse1");
  EXPECT_EQ(NomTableReponse(12), "NUV Reponse12");
  CBase b;
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_EQ(DonnerNbTablesReponse(base), 0);
  // Pairs of table number and key count. Number 3 is left out on purpose, because counting stops
  // at the first gap: tables 1, 2 and 4 count as 2.
  for (auto [n, cles] : {std::pair{1, 1}, {2, 3}, {4, 2}}) {
    jet::TableDef t;
    t.name = NomTableReponse(static_cast<std::int16_t>(n));
    CreerClesTableReponse(t, static_cast<std::int16_t>(cles));
    base.CreateTable(t);
  }
  EXPECT_EQ(DonnerNbTablesReponse(base), 2);
  // The level is the number of keys less one, so one key is level 0 and three keys are level 2. A
  // missing table gives -1.
  EXPECT_EQ(DonnerNiveauTableReponse(1, base), 0);
  EXPECT_EQ(DonnerNiveauTableReponse(2, base), 2);
  EXPECT_EQ(DonnerNiveauTableReponse(3, base), -1);
  // The Ordre field comes only with a second key, that is, for tables that hold loop rows.
  EXPECT_EQ(Champs(base, 2), (std::vector<std::string>{"Cle1", "Cle2", "Cle3", "Ordre"}));
  EXPECT_EQ(Champs(base, 1), (std::vector<std::string>{"Cle1"}));
  jet::TableDef t;
  AjouterChampMemo(t, "5;1");
  AjouterChampDouble(t, "6;1");
  AjouterChampLong(t, "7;0");
  EXPECT_TRUE(t.fields[0].allowZeroLength);
  EXPECT_EQ(t.fields[1].type, jet::FieldType::Double);
  // A table cannot hold two fields of the same name, so adding "7;0" again throws.
  EXPECT_THROW(AjouterChampLong(t, "7;0"), std::exception);
  SupprimerTablesReponse(base);
  EXPECT_EQ(DonnerNbTablesReponse(base), 0);
  EXPECT_TRUE(base.TableExists(NomTableReponse(4)));  // beyond the gap: kept
}

TEST(TablesReponse, TheWorkedExampleGivesItsTwoTables) {
  CBase b;
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    Exemple(e);
  }
  ASSERT_TRUE(LireQuestionnaire());
  std::string erreur;
  ASSERT_TRUE(CreerTablesReponse(&erreur)) << erreur;
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  ASSERT_EQ(DonnerNbTablesReponse(base), 2);
  // After the fixed fields come those of each question, named code;position. Position 0 is always
  // there, followed by one for each allowed answer: question 10 allows 3 and takes 10;0 to 10;3.
  // Question 30 is missing because it sits inside the loop and goes to table 2.
  std::vector<std::string> t1 = {"Cle1", "CodeEnqueteur", "DebutInterview", "FinInterview", "Seed", "CallId",
                                 "IPAddress", "Completed", "LanguageId", "VersionId", "10;0", "10;1", "10;2", "10;3",
                                 "20;0", "20;1", "20;2", "40;0", "40;1"};
  EXPECT_EQ(Champs(base, 1), t1);
  EXPECT_EQ(Champs(base, 2), (std::vector<std::string>{"Cle1", "Cle2", "Ordre", "30;0", "30;1"}));
  EXPECT_EQ(base.GetTableDef(NomTableReponse(2)).FindField("30;1")->type, jet::FieldType::Double);
  EXPECT_EQ(base.GetTableDef(NomTableReponse(1)).FindField("40;1")->type, jet::FieldType::Memo);
  EXPECT_EQ(Q(10).NroTableReponse, 1);
  // A loop question touches two tables: its own answers stay in the table of its level, here 1,
  // and the questions it repeats go to the table in its Reference and Boucle numbers, here 2.
  EXPECT_EQ(Q(20).NroTableReponse, 1);
  EXPECT_EQ(Q(20).NroTableReponseReference, 2);
  EXPECT_EQ(Q(20).NroTableReponseBoucle, 2);
  EXPECT_EQ(Q(30).NroTableReponse, 2);
  EXPECT_EQ(Q(40).NroTableReponse, 1);
  // The rows of Questionnaire hold the same numbers.
  jet::Recordset rs = base.OpenRecordset("Questionnaire", jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  ASSERT_TRUE(rs.SeekKeys("=", 20));
  EXPECT_EQ(rs.GetLong("NroTableReponseBoucle", 0), 2);
  EXPECT_TRUE(base.TableExists("NUV SemiOuverte"));
  EXPECT_TRUE(base.TableExists("Enqueteur"));
  // Created once: a second creation is refused.
  EXPECT_FALSE(CreerTablesReponse(&erreur));
}

TEST(TablesReponse, SizeRuleNotSavedAndLoopEdges) {
  struct Cas {
    const char* nom;
    int questions;       // closed single-answer questions at level 0
    int nonSauvees;      // of which the first ones are not saved
    int tables;
    int tableDerniere;   // table of the last question
  };
  // Table 1 starts at a count of 8 and a single-answer question adds 2, so 36 questions reach 8 +
  // 72 = 80 and still fit. The 37th brings it to 82, stays in table 1 and closes it, and an empty
  // table 2 is opened at once; the 38th goes there. With 5 of 40 not saved the count is 8 + 70 =
  // 78.
  for (const Cas& c : {Cas{"36 fill table 1 to 80", 36, 0, 1, 1}, Cas{"37 closes it and opens table 2", 37, 0, 2, 1},
                       Cas{"38th goes to table 2", 38, 0, 2, 2}, Cas{"not saved take no field", 40, 5, 1, 1}}) {
    CBase b;
    {
      CEnqueteEcrite e(CheminBaseEnquete);
      for (int i = 0; i < c.questions; ++i)
        e.Question(i, 100 + i, "Q", 1, 1, 1,
                   {{"NroTableReponse", 0}, {"EstSauvegarde", i < c.nonSauvees ? 0 : -1}});
    }
    ASSERT_TRUE(LireQuestionnaire());
    std::string erreur;
    ASSERT_TRUE(CreerTablesReponse(&erreur)) << c.nom << ": " << erreur;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    EXPECT_EQ(DonnerNbTablesReponse(base), c.tables) << c.nom;
    EXPECT_EQ(Q(100 + c.questions - 1).NroTableReponse, c.tableDerniere) << c.nom;
    if (c.nonSauvees) {
      // A question that is not saved keeps table number 0.
      EXPECT_EQ(Q(100).NroTableReponse, 0) << c.nom;
    }
  }
}

TEST(TablesReponse, LinkedLoopAndLoopInLoop) {
  CBase b;
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(0, 1, "L1", 2, 1, 1, {{"NroTableReponse", 0}});
    e.Reponse(1, 0, "i", 11);
    e.Question(1, 2, "X", 1, 5, 2, {{"NroTableReponse", 0}});
    // L2 is linked to the loop with code 1, so it opens no table of its own. L3 has no link and
    // does.
    e.Question(2, 3, "L2", 2, 1, 1, {{"NroTableReponse", 0}, {"IsLevelLink", -1}, {"CodeQuestionSource", 1}});
    e.Reponse(3, 0, "i", 12);
    e.Question(3, 4, "Y", 1, 5, 2, {{"NroTableReponse", 0}});
    e.Question(4, 5, "L3", 2, 1, 1, {{"NroTableReponse", 0}});
    e.Reponse(5, 0, "j", 13);
    // At indent 2 this loop lies inside L3, which puts question 7 two loops deep: its table has
    // three keys.
    e.Question(5, 6, "L4", 2, 1, 2, {{"NroTableReponse", 0}});
    e.Reponse(6, 0, "k", 14);
    e.Question(6, 7, "Z", 1, 5, 3, {{"NroTableReponse", 0}});
  }
  ASSERT_TRUE(LireQuestionnaire());
  std::string erreur;
  ASSERT_TRUE(CreerTablesReponse(&erreur)) << erreur;
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_EQ(Q(2).NroTableReponse, 2);
  EXPECT_EQ(Q(4).NroTableReponse, 2);  // the linked loop goes on in its source's table
  EXPECT_EQ(Q(3).NroTableReponseReference, Q(1).NroTableReponseReference);
  EXPECT_EQ(DonnerNiveauTableReponse(Q(7).NroTableReponse, base), 2);
  std::int16_t position = -1;
  EXPECT_TRUE(TrouverQuestionParCode(3, position, NbQuestions));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(TrouverQuestionParCode(99, position, NbQuestions));
  // When the code is absent the position is the upper bound that was passed in, not the old value.
  EXPECT_EQ(position, NbQuestions);
  // The first loop holds only X. The loop at position 4 holds L4 and also Z under it, while
  // position 6 is no loop and holds nothing.
  EXPECT_EQ(DonnerNbElementsBoucle(0, NbQuestions), 1);
  EXPECT_EQ(DonnerNbElementsBoucle(4, NbQuestions), 2);  // a loop over a loop and its question
  EXPECT_EQ(DonnerNbElementsBoucle(6, NbQuestions), 0);
  EXPECT_EQ(Champs(base, Q(7).NroTableReponse)[3], "Ordre");
}

TEST(TablesReponse, UpkeepConvertsRetypedFieldsOrChangesNothing) {
  // avant is the question type when the table is created and apres the type at upkeep. A value is
  // carried over when the new field can hold it exactly: 3 becomes 3.0 and "12" becomes 12, but
  // 2.5 or "abc" cannot become a code and the upkeep is refused.
  struct Cas {
    const char* nom;
    std::int16_t avant, apres;
    jet::Value valeur;
    bool ok;
    jet::Value attendu;
  };
  const Cas cas[] = {
      {"code to number", 1, 5, jet::Value::Long(3), true, jet::Value::Double(3)},
      {"number to text", 5, 4, jet::Value::Double(2.5), true, jet::Value::Text("2.5")},
      {"text to number", 4, 5, jet::Value::Text("12"), true, jet::Value::Double(12)},
      {"fraction into a code", 5, 1, jet::Value::Double(2.5), false, {}},
      {"text into a code", 4, 1, jet::Value::Text("abc"), false, {}},
  };
  for (const Cas& c : cas) {
    CBase b;
    {
      CEnqueteEcrite e(CheminBaseEnquete);
      e.Question(0, 7, "Q7", 1, c.avant, 1, {{"NroTableReponse", 0}});
    }
    ASSERT_TRUE(LireQuestionnaire());
    std::string erreur;
    ASSERT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    {
      jet::Database base = jet::Database::Open(CheminBaseEnquete);
      jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
      // One stored interview is needed: it gives the upkeep a value to convert and a reason not to
      // rebuild the table from nothing.
      rs.AddNew();
      rs.SetField("7;1", c.valeur);
      rs.Update();
      base.Execute("UPDATE [Questionnaire] SET [TypeQuestion]=? WHERE [CodeQuestion]=7", 0,
                   {jet::Value::Int16(c.apres)});
      // Marks the layout as out of date, so that the upkeep does more than count interviews once
      // this has been loaded.
      base.Execute("UPDATE [Propriete] SET [EstReponseMaj]=0");
    }
    ASSERT_TRUE(LireQuestionnaire());
    std::int32_t nb = -1;
    EXPECT_EQ(PreparerTablesReponse(nb, &erreur), c.ok) << c.nom << ": " << erreur;
    // The number of interviews is given even when the upkeep is refused.
    EXPECT_EQ(nb, 1);
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    rs.MoveFirst();
    if (c.ok) {
      EXPECT_EQ(rs.GetField("7;1").ToText(), c.attendu.ToText()) << c.nom;
    } else {
      // The message must name both the question code and the field, so that the user can find the
      // answer that blocks the change.
      EXPECT_NE(erreur.find("(7)"), std::string::npos) << erreur;
      EXPECT_NE(erreur.find("7;1"), std::string::npos) << erreur;
      // A refusal leaves value and field type as they were, since a half-converted table would no
      // longer match its questions.
      EXPECT_EQ(rs.GetField("7;1").ToText(), c.valeur.ToText()) << c.nom;  // nothing changed
      EXPECT_EQ(base.GetTableDef(NomTableReponse(1)).FindField("7;1")->type,
                c.avant == 5 ? jet::FieldType::Double : jet::FieldType::Memo);
    }
  }
}

TEST(TablesReponse, PreparingWithoutInterviewsRebuildsAndUpToDateCountsOnly) {
  CBase b;
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(0, 7, "Q7", 1, 1, 1, {{"NroTableReponse", 0}});
  }
  ASSERT_TRUE(LireQuestionnaire());
  ASSERT_TRUE(CreerTablesReponse());
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // Three answers are now allowed, which calls for a field 7;3 that the existing table does not
    // have.
    base.Execute("UPDATE [Questionnaire] SET [NbMaxReponse]=3 WHERE [CodeQuestion]=7");
  }
  ASSERT_TRUE(LireQuestionnaire());
  std::int32_t nb = -1;
  // Set by hand after the load: with the flag true the upkeep trusts the layout and leaves the
  // missing field missing, although the question has changed.
  EstReponseMaj = kVrai;
  ASSERT_TRUE(PreparerTablesReponse(nb));
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_FALSE(base.GetTableDef(NomTableReponse(1)).FindField("7;3"));
  base.Close();
  // The same call with the flag false finds no interviews and brings the layout up to date, so 7;3
  // appears.
  EstReponseMaj = kFaux;
  ASSERT_TRUE(PreparerTablesReponse(nb));
  EXPECT_EQ(nb, 0);
  base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_TRUE(base.GetTableDef(NomTableReponse(1)).FindField("7;3"));
  bool existe = false;
  ASSERT_TRUE(ExisteTablesReponse(existe));
  EXPECT_TRUE(existe);
}

TEST(ClesReponse, SeekAndAddWholeKeysOfAnyLength) {
  CBase b;
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  jet::TableDef t;
  t.name = NomTableReponse(1);
  // Seven keys are one for the interview and six for nested loops, more than the usual few, so
  // that no short cut for small keys can pass.
  CreerClesTableReponse(t, 7);
  base.CreateTable(t);
  jet::Recordset rs = base.OpenRecordset(t.name, jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  const std::vector<std::int32_t> cles = {2, 3, 4, 5, 6, 7};
  // Only starts the new record and fills its keys; the record is not stored until Update.
  AjouterCleReponse(rs, 1, cles, 6);
  rs.Update();
  AjouterCleReponse(rs, 1, {2, 3, 4, 5, 6, 8}, 6);
  rs.Update();
  // The result is true when no record matches: interview 9 does not exist. The two calls below
  // give false because interview 1 is found, first by its number alone and then with its first two
  // loop keys.
  EXPECT_TRUE(ChercherCleReponse(rs, 9, cles, 0));
  EXPECT_FALSE(ChercherCleReponse(rs, 1, cles, 0));
  EXPECT_FALSE(ChercherCleReponse(rs, 1, cles, 2));
  // More than four loop keys: the whole key, never the last state.
  EXPECT_FALSE(ChercherCleReponse(rs, 1, {2, 3, 4, 5, 6, 8}, 6));
  EXPECT_EQ(rs.GetLong("Cle7", 0), 8);
  // Differs from the stored keys only in the last one, so a search that ignored the seventh key
  // would wrongly find a record.
  EXPECT_TRUE(ChercherCleReponse(rs, 1, {2, 3, 4, 5, 6, 9}, 6));
  // A negative key count matches nothing, even with keys that exist.
  EXPECT_TRUE(ChercherCleReponse(rs, 1, cles, -1));
  // With a count of 2 just Cle1 to Cle3 are filled from 5, 2 and 3; the deeper keys and Ordre stay
  // null. The record is dropped at the end and never stored.
  AjouterCleReponse(rs, 5, cles, 2);
  EXPECT_TRUE(rs.GetField("Cle4").IsNull());
  EXPECT_TRUE(rs.GetField("Ordre").IsNull());
  EXPECT_EQ(rs.GetLong("Cle3", 0), 3);
  rs.CancelUpdate();
}

TEST(TablesFixes, SemiOpenInterviewerPropertiesAndHousekeeping) {
  CBase b;
  ASSERT_TRUE(CreerTableSemiOuverte());
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  {
    jet::Recordset so = base.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
    so.MoveFirst();
    // The table is created with one record that starts the codes at 10, so the first real
    // semi-open answer gets 11.
    EXPECT_EQ(so.GetLong("CodeReponseSO", 0), 10);
    EXPECT_EQ(so.GetText("LibelleSO"), "DO NOT DELETE THIS RECORD");
    so.AddNew();
    so.SetField("CodeQuestion", jet::Value::Long(5));
    so.Update();
    // Update does not leave the recordset on the new record, so its bookmark is needed to read the
    // code it was given.
    so.SetBookmark(so.LastModified());
    EXPECT_EQ(so.GetLong("CodeReponseSO", 0), 11);
  }
  base.Close();
  std::int32_t code = 0;
  ASSERT_TRUE(AssurerEnqueteurImport(code));
  EXPECT_EQ(code, 1);
  base = jet::Database::Open(CheminBaseEnquete);
  // A second interviewer shows that the next call finds the import one again instead of taking any
  // record or adding another: the code is still 1 and the count is 2.
  base.Execute("INSERT INTO [Enqueteur] ([Nom]) VALUES ('Autre')");
  base.Close();
  std::int32_t encore = 0;
  ASSERT_TRUE(AssurerEnqueteurImport(encore));
  EXPECT_EQ(encore, 1);
  base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_EQ(base.OpenRecordset("SELECT * FROM [Enqueteur]").RecordCount(), 2);
  // Properties: added when missing, then updated in place.
  ASSERT_TRUE(CreerTablePropriete(base));
  // Emptied so that the first call below has to add the record and the second has to update it;
  // together they must leave just one.
  base.Execute("DELETE FROM [Propriete]");
  MajProprietesSaisie(base);
  MajProprietesSaisie(base);
  {
    jet::Recordset p = base.OpenRecordset("SELECT * FROM [Propriete]");
    p.MoveLast();
    EXPECT_EQ(p.RecordCount(), 1);
    EXPECT_FALSE(p.GetField("DateModifSaisie").IsNull());
    EXPECT_TRUE(p.GetField("DateModifStructure").IsNull());
    // The default 9 differs from the stored 0, so a field without a value would be noticed.
    EXPECT_EQ(p.GetLong("EstTurboMaj", 9), 0);
  }
  MajProprietesStructure(base);
  {
    jet::Recordset p = base.OpenRecordset("SELECT * FROM [Propriete]");
    p.MoveFirst();
    EXPECT_FALSE(p.GetField("DateModifStructure").IsNull());
    // A change of structure also marks the response tables as out of date, which leads the next
    // preparation to rework them.
    EXPECT_EQ(p.GetLong("EstReponseMaj", 9), 0);
  }
  base.Execute("CREATE TABLE [lexique] ([a] LONG)");
  base.Execute("CREATE TABLE [LExTrois] ([a] LONG)");
  // Only names that begin with "lex", in any case, are removed; this one merely ends with it and
  // must stay.
  base.Execute("CREATE TABLE [MonLEX] ([a] LONG)");
  base.Close();
  ASSERT_TRUE(SupprimerTablesLex());
  base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_FALSE(base.TableExists("lexique"));
  EXPECT_FALSE(base.TableExists("LExTrois"));
  EXPECT_TRUE(base.TableExists("MonLEX"));
  base.Close();
  std::string erreur;
  EXPECT_TRUE(VerifierOuvertureBase(CheminBaseEnquete));
  const std::string texte = b.module.Dossier().File("texte.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(texte, "pas une base"));
  // A file that exists but is no database must be reported with a reason.
  EXPECT_FALSE(VerifierOuvertureBase(texte, &erreur));
  EXPECT_FALSE(erreur.empty());
}

TEST(TablesReponse, UpkeepWithInterviewsOnlyAdds) {
  CBase b;
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(0, 7, "Q7", 1, 1, 1, {{"NroTableReponse", 0}, {"NbMaxReponse", 2}});
    e.Question(1, 8, "L", 2, 1, 1, {{"NroTableReponse", 0}});
    e.Reponse(8, 0, "i", 81);
    e.Question(2, 9, "X", 1, 5, 2, {{"NroTableReponse", 0}});
  }
  ASSERT_TRUE(LireQuestionnaire());
  ASSERT_TRUE(CreerTablesReponse());
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // With an interview stored the tables can no longer be dropped and rebuilt, so the upkeep has
    // to extend them in place.
    base.Execute("INSERT INTO [NUV Reponse1] ([CodeEnqueteur], [7;1]) VALUES (1, 5)");
    base.Execute("UPDATE [Questionnaire] SET [NbMaxReponse]=4 WHERE [CodeQuestion]=7");
    CEnqueteEcrite e(CheminBaseEnquete);
    // Added after the loop but at indent 1, so its fields belong in table 1 next to those of
    // question 7.
    e.Question(3, 10, "Nouvelle", 1, 4, 1, {{"NroTableReponse", 0}});
    e.Question(4, 11, "L2", 2, 1, 1, {{"NroTableReponse", 0}});
    e.Reponse(11, 0, "j", 111);
    e.Question(5, 12, "Y", 1, 5, 2, {{"NroTableReponse", 0}});
  }
  ASSERT_TRUE(LireQuestionnaire());
  EstReponseMaj = kFaux;
  std::int32_t nb = 0;
  std::string erreur;
  ASSERT_TRUE(PreparerTablesReponse(nb, &erreur)) << erreur;
  EXPECT_EQ(nb, 1);
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  const jet::TableDef t1 = base.GetTableDef(NomTableReponse(1));
  EXPECT_TRUE(t1.FindField("7;4"));
  EXPECT_TRUE(t1.FindField("10;1"));
  EXPECT_EQ(Q(10).NroTableReponse, 1);
  // Table 2 already belongs to the first loop.
  EXPECT_EQ(Q(12).NroTableReponse, 3);  // a new loop opens a new table
  EXPECT_EQ(DonnerNiveauTableReponse(3, base), 1);
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
  rs.MoveFirst();
  EXPECT_EQ(rs.GetLong("7;1", 0), 5);
  // Interviews made before the question existed have no answer to it: null, not 0.
  EXPECT_TRUE(rs.IsNull("10;1"));
  // Lowered again: the extra fields stay.
  base.Execute("UPDATE [Questionnaire] SET [NbMaxReponse]=1 WHERE [CodeQuestion]=7");
  base.Close();
  ASSERT_TRUE(LireQuestionnaire());
  EstReponseMaj = kFaux;
  // Removing fields 7;2 to 7;4 could destroy stored answers, so a lower limit leaves them in
  // place.
  ASSERT_TRUE(PreparerTablesReponse(nb, &erreur)) << erreur;
  base = jet::Database::Open(CheminBaseEnquete);
  EXPECT_TRUE(base.GetTableDef(NomTableReponse(1)).FindField("7;4"));
  base.Close();
  std::int32_t n = -1;
  ASSERT_TRUE(DonnerNbInterviews(n));
  EXPECT_EQ(n, 1);
}

TEST(TablesReponse, ACreationAddingThePropertiesRecordWritesTheVersion) {
  CBase b;
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(0, 7, "Q7", 1, 1, 1, {{"NroTableReponse", 0}});
  }
  ASSERT_TRUE(LireQuestionnaire());
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // Deleted after the load, so the creation finds no record to update and has to write a whole
    // new one.
    base.Execute("DELETE FROM [Propriete]");
  }
  ASSERT_TRUE(CreerTablesReponse());
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  jet::Recordset p = base.OpenRecordset("SELECT * FROM [Propriete]");
  p.MoveFirst();
  EXPECT_EQ(p.GetText("Version"), "3.11");
  EXPECT_EQ(p.GetLong("EstReponseMaj", 0), -1);
}

TEST(TablesReponse, MoreEdgesOfTheLayout) {
  struct Ligne {
    std::int32_t code;
    std::int16_t picture, type, indent, nbMax, sauve;
  };
  struct Cas {
    const char* nom;
    std::vector<Ligne> lignes;
    std::vector<std::pair<std::int32_t, std::int16_t>> tables;  // code -> NroTableReponse
    int nbTables;
  };
  std::vector<Ligne> grand;
  for (int i = 0; i < 35; ++i) grand.push_back({100 + i, 1, 1, 1, 1, -1});  // 8 + 70 = 78 fields, then 79
  // Brings the count from 78 to 80, which does not yet close the table.
  grand.push_back({200, 1, 5, 1, 1, -1});
  grand.push_back({300, 1, 1, 1, 100, -1});  // 80 + 101: all in table 1, which then closes
  grand.push_back({400, 1, 1, 1, 1, -1});
  // A table closes only after a question has been placed whole, so question 300 puts all its
  // fields in table 1 and 400 opens table 2. Skipping an unsaved loop does not skip its content:
  // question 2 moves up to table 1. Each unlinked loop takes a table of its own, after table 1 for
  // the outer level.
  const Cas cas[] = {
      {"empty questionnaire", {}, {}, 1},
      {"a long question stays whole", grand, {{300, 1}, {400, 2}}, 2},
      {"two unlinked loops", {{1, 2, 1, 1, 1, -1}, {2, 1, 5, 2, 1, -1}, {3, 2, 1, 1, 1, -1}, {4, 1, 5, 2, 1, -1}},
       {{2, 2}, {4, 3}}, 3},
      {"an unsaved loop is skipped alone", {{1, 2, 1, 1, 1, 0}, {2, 1, 5, 2, 1, -1}}, {{1, 0}, {2, 1}}, 1},
      // The store's rule: the older tools' type 3 is a date, in a Double field.
      {"type 3 and type 5", {{1, 1, 3, 1, 1, -1}, {2, 1, 5, 1, 1, -1}}, {{1, 1}, {2, 1}}, 1},
  };
  for (const Cas& c : cas) {
    CBase b;
    {
      CEnqueteEcrite e(CheminBaseEnquete);
      int ordre = 0;
      for (const Ligne& l : c.lignes) {
        e.Question(ordre++, l.code, "E", l.picture, l.type, l.indent,
                   {{"NroTableReponse", 0}, {"NbMaxReponse", l.nbMax}, {"EstSauvegarde", l.sauve}});
        // Loops get one answer, which is what they repeat over.
        if (l.picture == 2) e.Reponse(l.code, 0, "i", 1000 + l.code);
      }
    }
    ASSERT_TRUE(LireQuestionnaire()) << c.nom;
    std::string erreur;
    ASSERT_TRUE(CreerTablesReponse(&erreur)) << c.nom << ": " << erreur;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    EXPECT_EQ(DonnerNbTablesReponse(base), c.nbTables) << c.nom;
    for (auto [code, table] : c.tables) EXPECT_EQ(Q(code).NroTableReponse, table) << c.nom << " " << code;
    if (c.lignes.empty()) {
      EXPECT_EQ(Champs(base, 1).size(), 10u);  // eight, and the store's LanguageId and VersionId
    }
    // These extra checks are chosen by the text of nom, so renaming a case without changing it
    // here would silently skip them.
    if (std::string(c.nom) == "type 3 and type 5") {
      const jet::TableDef t = base.GetTableDef(NomTableReponse(1));
      // Position 0 is a Long field whatever the type; the type shows only from position 1 on.
      EXPECT_EQ(t.FindField("1;0")->type, jet::FieldType::Long);
      EXPECT_EQ(t.FindField("1;1")->type, jet::FieldType::Double);
      EXPECT_EQ(t.FindField("2;1")->type, jet::FieldType::Double);
    }
    if (std::string(c.nom) == "a long question stays whole") {
      EXPECT_TRUE(base.GetTableDef(NomTableReponse(1)).FindField("300;100"));
    }
  }
}

TEST(TablesReponse, AnUpkeepKilledAtAnyMomentLeavesTheOldOrTheNewLayout) {
  CBase b;
  {
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(0, 7, "Q7", 1, 1, 1, {{"NroTableReponse", 0}});
  }
  ASSERT_TRUE(LireQuestionnaire());
  ASSERT_TRUE(CreerTablesReponse());
  const int interviews = 1500;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // One transaction for 1500 inserts, instead of one commit for each.
    base.BeginTrans();
    for (int i = 0; i < interviews; ++i)
      base.Execute("INSERT INTO [NUV Reponse1] ([CodeEnqueteur], [7;1]) VALUES (1, ?)", 0, {jet::Value::Long(i % 9)});
    base.CommitTrans();
    // Question 7 changes from a code to a number, which makes the upkeep convert every interview
    // and gives the kill time to strike. The new question 8 adds fields in the same upkeep.
    base.Execute("UPDATE [Questionnaire] SET [TypeQuestion]=5, [NbMaxReponse]=1 WHERE [CodeQuestion]=7");
    base.Execute("UPDATE [Propriete] SET [EstReponseMaj]=0");
    CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(1, 8, "Q8", 1, 1, 1, {{"NroTableReponse", 0}, {"NbMaxReponse", 5}});
  }
  const std::string copie = b.module.Dossier().File("avant.qes");
  jet::Database::CopyFile(CheminBaseEnquete, copie);
  int anciens = 0, nouveaux = 0;
  std::chrono::steady_clock::duration duree{};
  for (int tour = 0; tour < 10; ++tour) {
    // Each round starts from the saved copy, because the round before may have completed the
    // change.
    platform::files::RemoveFile(CheminBaseEnquete);
    jet::Database::CopyFile(copie, CheminBaseEnquete);
    pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      std::int32_t nb = 0;
      // The child loads the questionnaire itself and leaves with _exit, so that it runs none of
      // the parent's destructors on the shared folder.
      _exit(LireQuestionnaire() && PreparerTablesReponse(nb) ? 0 : 1);
    }
    // The first round runs to its end and times it; the others are killed at
    // tenths of that time.
    const auto debut = std::chrono::steady_clock::now();
    int etat = 0;
    bool fini = false;
    // waitpid with WNOHANG returns at once, with the child's id only when it has ended. Round 0
    // sets no limit; round 5, for example, stops waiting at half the measured time.
    while (!fini && (tour == 0 || std::chrono::steady_clock::now() - debut < duree * tour / 10))
      fini = waitpid(enfant, &etat, WNOHANG) == enfant;
    if (tour == 0) duree = std::chrono::steady_clock::now() - debut;
    // A child that has ended was already collected in the loop, and its id must not be signalled
    // any more.
    if (!fini) {
      kill(enfant, SIGKILL);
      waitpid(enfant, &etat, 0);
    }
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    const jet::TableDef t = base.GetTableDef(NomTableReponse(1));
    const bool nouveau = t.FindField("7;1")->type == jet::FieldType::Double;
    // The converted field 7;1 and the added field 8;5 must appear together: one without the other
    // would be a half-made layout.
    EXPECT_EQ(nouveau, t.FindField("8;5") != nullptr) << "round " << tour;  // all or nothing
    (nouveau ? nouveaux : anciens)++;
    jet::Recordset rs = base.OpenRecordset("SELECT [7;1] FROM [NUV Reponse1] ORDER BY [Cle1]", jet::dbOpenSnapshot);
    int i = 0;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext(), ++i) ASSERT_EQ(rs.GetField(0).ToDouble(-1), i % 9) << tour;
    EXPECT_EQ(i, interviews);
  }
  std::printf("killed upkeeps: %d old layouts, %d new\n", anciens, nouveaux);
  // Round 0 is not killed, so at least that one must end with the new layout.
  EXPECT_GE(nouveaux, 1);
}
