// Deleting all interviews and rewriting short labels, answered through the
// test prompter.
#include "oldtools/toolswindow/Maintenance.h"

#include <gtest/gtest.h>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

using namespace zuzevi;
namespace jet = platform::jet;
using V = jet::Value;

namespace {

// A three-question survey whose path stays in CheminBaseEnquete, the global that the functions
// under test read. The long labels are the cases of the short-label rule: too long, padded with
// spaces, empty. Each helper opens the database for itself and closes it on return, because a
// connection left open would make CompacterBase fail.
struct CEnqueteMaintenance {
  zuzevitest::CModule module;
  CEnqueteMaintenance() {
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(0, 10, "A", 1, 1, 1, {{"LibelleLong", V::Text(std::string(80, 'x'))}});
    e.Question(1, 20, "B", 1, 1, 1, {{"LibelleLong", V::Text("   deux mots  ")}});
    e.Question(2, 30, "C", 1, 1, 1, {{"LibelleLong", V::Text("")}});
  }
  // Response tables 1, 2 and 4 (no 3), each a key and one row.
  void TablesTrouees() {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // The gap at 3 matters: a deletion that stopped at the first missing number would leave table
    // 4 behind.
    for (const std::int16_t n : {1, 2, 4}) {
      jet::TableDef t{NomTableReponse(n), {}, {}};
      CreerClesTableReponse(t, 1);
      base.CreateTable(t);
      jet::Recordset rs = base.OpenRecordset(NomTableReponse(n), jet::dbOpenTable);
      rs.AddNew();
      rs.SetField("Cle1", V::Long(1));
      rs.Update();
    }
  }
  std::string Propriete() {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    if (!base.TableExists("Propriete")) return "<none>";
    jet::Recordset rs = base.OpenRecordset("SELECT * FROM Propriete", jet::dbOpenSnapshot);
    std::string r;
    for (; !rs.IsEOF(); rs.MoveNext())
      for (int i = 0; i < rs.FieldCount(); ++i) r += rs.GetField(i).ToText() + "|";
    return r;
  }
  bool Existe(std::int16_t n) {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    return base.TableExists(NomTableReponse(n));
  }
};

}  // namespace

TEST(Maintenance, DeleteAllTakesEveryNumberedTable) {
  CEnqueteMaintenance f;
  f.TablesTrouees();
  // Set to true beforehand, so that the kFaux found afterwards can only come from the deletion.
  EstReponseMaj = kVrai;
  // Answers are queued before the call that asks for them, here with the text the message must
  // show. Pending() at 0 at the end of a test proves that each expected message did appear.
  nuvtest::Prompter().AnswerMessage(IDYES, LireTexteRessource(1809));
  std::string erreur;
  EXPECT_EQ(SupprimerTousInterviews(&erreur), IssueMaintenance::Fini) << erreur;
  // Number 3 never existed; it is checked too, so the deletion may not create it on its way to 4.
  for (const std::int16_t n : {1, 2, 3, 4}) EXPECT_FALSE(f.Existe(n)) << n;
  EXPECT_EQ(EstReponseMaj, kFaux);
  EXPECT_NE(f.Propriete(), "<none>");
  // Nothing left: text 1808.
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1808));
  // With the tables gone the same call ends in Refus, before any confirmation: the one queued
  // answer is for text 1808, not for 1809.
  EXPECT_EQ(SupprimerTousInterviews(), IssueMaintenance::Refus);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(Maintenance, DeleteAllAnsweredNoChangesNothing) {
  CEnqueteMaintenance f;
  f.TablesTrouees();
  const std::string avant = f.Propriete();
  nuvtest::Prompter().AnswerMessage(IDNO, LireTexteRessource(1809));
  // Abandon is the user's "no"; Refus, in the other tests, means there was nothing to work on.
  EXPECT_EQ(SupprimerTousInterviews(), IssueMaintenance::Abandon);
  for (const std::int16_t n : {1, 2, 4}) EXPECT_TRUE(f.Existe(n)) << n;
  EXPECT_EQ(f.Propriete(), avant);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(Maintenance, NoSurveyOrUnreadableFileIsRefused) {
  zuzevitest::CModule module;
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1788));
  EXPECT_EQ(SupprimerTousInterviews(), IssueMaintenance::Refus);
  // The path is now set but no file was created there, which leads to text 1807 instead of 1788.
  CheminBaseEnquete = module.Dossier().File("absente.qes");
  nuvtest::Prompter().AnswerMessage(IDNO, LireTexteRessource(1807));
  EXPECT_EQ(SupprimerTousInterviews(), IssueMaintenance::Refus);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(Maintenance, ShortLabelsFromLongLabels) {
  // The rule is to trim the spaces at both ends and keep at most 50 characters: 80 become 50, and
  // "   deux mots  " becomes "deux mots".
  EXPECT_EQ(LibelleCourtDepuisLong(std::string(80, 'x')), std::string(50, 'x'));
  EXPECT_EQ(LibelleCourtDepuisLong("   deux mots  "), "deux mots");
  EXPECT_EQ(LibelleCourtDepuisLong(""), "");
  std::string accents;
  // Each é takes two bytes in UTF-8, so 60 of them make 120 bytes and the expected 50 characters
  // are 100 bytes. A cut at 50 bytes would keep only 25 letters.
  for (int i = 0; i < 60; ++i) accents += "\xc3\xa9";
  EXPECT_EQ(LibelleCourtDepuisLong(accents), accents.substr(0, 100));

  CEnqueteMaintenance f;
  nuvtest::Prompter().AnswerMessage(IDNO);
  EXPECT_EQ(ModifierLibellesCourts(), IssueMaintenance::Abandon);
  nuvtest::Prompter().AnswerMessage(IDYES);
  // Second in the queue: the confirmation takes IDYES first, then this closes the end message.
  nuvtest::Prompter().AnswerMessage(IDOK, "Mise à jour terminée...");
  std::string erreur;
  ASSERT_EQ(ModifierLibellesCourts(&erreur), IssueMaintenance::Fini) << erreur;
  // An assertion, since the next lines index TabQuestions up to 2. The test never loads the
  // questionnaire itself, so the count also shows that the rewrite left it loaded.
  ASSERT_EQ(NbQuestions, 3);
  EXPECT_EQ(TabQuestions[0].LibelleCourt, std::string(50, 'x'));
  EXPECT_EQ(TabQuestions[1].LibelleCourt, "deux mots");
  // The short label was "C": an empty long label still overwrites it.
  EXPECT_EQ(TabQuestions[2].LibelleCourt, "");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(Maintenance, CompactRepairAndSelection) {
  CEnqueteMaintenance f;
  f.TablesTrouees();
  {
    // The scope closes this connection before the compaction, which fails while another one is
    // open, as shown further down.
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // Added only to show that compaction drops LEXIQUE while the response tables stay, even number
    // 4 beyond the gap.
    jet::TableDef lex{"LEXIQUE", {}, {}};
    lex.AddField("Mot", jet::FieldType::Text, 50);
    base.CreateTable(lex);
  }
  std::string erreur;
  EXPECT_EQ(CompacterBase(&erreur), IssueMaintenance::Fini) << erreur;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    EXPECT_FALSE(base.TableExists("LEXIQUE"));
    EXPECT_TRUE(base.TableExists(NomTableReponse(4)));
  }
  // Held open elsewhere: refused, the file left as it was.
  {
    // Stays open until the end of the block, so the compaction meets a held file and the repair
    // after the block does not.
    jet::Database autre = jet::Database::Open(CheminBaseEnquete);
    std::string avant;
    ASSERT_TRUE(platform::files::ReadFile(CheminBaseEnquete, avant));
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_EQ(CompacterBase(&erreur), IssueMaintenance::Echec);
    EXPECT_FALSE(erreur.empty());
    std::string apres;
    ASSERT_TRUE(platform::files::ReadFile(CheminBaseEnquete, apres));
    EXPECT_EQ(apres, avant);
  }
  EXPECT_EQ(ReparerBase(&erreur), IssueMaintenance::Fini) << erreur;
  EXPECT_EQ(NbQuestions, 3);
  // Nothing open: text 1788 and no file touched.
  const std::string chemin = CheminBaseEnquete;
  CheminBaseEnquete.clear();
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1788));
  EXPECT_EQ(CompacterBase(), IssueMaintenance::Refus);
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1788));
  EXPECT_EQ(ReparerBase(), IssueMaintenance::Refus);
  // Put back because Existe opens whatever CheminBaseEnquete names.
  CheminBaseEnquete = chemin;
  // A selection is never deleted.
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1806));
  // No result is read here: the proof is that the message was shown and that table 1 is still
  // there.
  SupprimerSelectionInterviews();
  EXPECT_TRUE(f.Existe(1));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
