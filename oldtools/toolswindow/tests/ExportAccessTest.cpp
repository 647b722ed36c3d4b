// The Access export read back by Python's sqlite3 module and by the jet
// layer: names, order, types and values; clashes, refusals and failures that
// leave an earlier file whole; a killed export.
#include "oldtools/toolswindow/ExportAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>

#include "oldtools/import/Access.h"
#include "oldtools/import/tests/Interruption.h"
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

// Appends one row and sets just the fields named in champs; a slot left out stays unanswered. The
// columns must already exist in the open table.
void LigneAccess(jet::Recordset& rs, const zuzevitest::Champs& champs) {
  rs.AddNew();
  for (const auto& [nom, valeur] : champs) rs.SetField(nom, valeur);
  rs.Update();
}

// With a slot suffix this label has to be cut: its first 47 characters are kept, so slot 12 gives
// 47 + 3 = 50 characters.
const std::string kLong60 = "Une question dont le libelle court fait soixante caracteres!";

// 0 closed "Q1. Marque" (3 slots), 1 closed 60 characters (12 slots, type
// 7), 2 open Avis, 3 numeric Age, 4 type 6 T6 (with a response -5), 5 type
// 2 Heure (no column), 6 loop Produit (Lait 1, Pain 2) { 7 numeric Note }.
struct CEnqueteAccess {
  zuzevitest::CModule module;
  CEnqueteAccess() {
    // CheminBaseEnquete is shared by the whole program: the calls that create and read the survey
    // take no path of their own, so it must be set first.
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    {
      // The writer has a block of its own so that it is gone before LireQuestionnaire opens the
      // same file.
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      e.Question(0, 10, "Q1. Marque", 1, 1, 1, {{"NbMaxReponse", 3}, {"EstMultiple", V::Bool(true)}});
      // Answers are stored as response codes, not positions: a stored 12 is Beta. Answer columns
      // are named code;slot, so "10;2" is the second slot of Q1. Marque.
      e.Reponse(10, 0, "Alpha", 11);
      e.Reponse(10, 1, "Beta", 12);
      e.Question(1, 20, "Longue", 1, 7, 1, {{"NbMaxReponse", 12}});
      e.Reponse(20, 0, "Un", 21);
      e.Question(2, 30, "Avis", 1, 4, 1);
      e.Question(3, 40, "Age", 1, 5, 1);
      e.Question(4, 50, "T6", 1, 6, 1);
      e.Reponse(50, 0, "Moins cinq", -5);
      e.Reponse(50, 1, "Six", 51);
      e.Question(5, 60, "Heure", 1, 2, 1);
      e.Question(6, 70, "Produit", 2, 1, 1, {{"NbMaxReponse", 2}});
      e.Reponse(70, 0, "Lait", 1);
      e.Reponse(70, 1, "Pain", 2);
      e.Question(7, 80, "Note", 1, 5, 2);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    // The tables follow the questionnaire just read, so this comes after LireQuestionnaire and
    // before the rows are added.
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    // Longer than the questionnaire's column holds; only the memory sees it.
    TabQuestions[1].LibelleCourt = kLong60;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // Interview 7 walks the special codes: 12 comes out as Beta, -1 as the no-answer label, -2 as
    // Null, and -5 in a closed question as the semi-open label, while the same -5 in T6 is a real
    // response, Moins cinq. The number -999999.99 stands for no value and comes out as Null.
    LigneAccess(t1, {{"Cle1", V::Long(7)}, {"10;1", V::Long(12)}, {"10;2", V::Long(-1)}, {"10;3", V::Long(-2)},
                     {"20;1", V::Long(-5)}, {"20;12", V::Long(21)}, {"30;1", V::Text("Trop cher")},
                     {"40;1", V::Double(-999999.99)}, {"50;1", V::Long(-5)}});
    // Interview 8 holds the contrary cases: 99 matches no response and gives Null, -7 gives the
    // semi-open label, 0 is a real number and must not turn into Null, and -1 in T6 gives Null
    // rather than the no-answer label. It has no loop rows, so both Note columns stay Null.
    LigneAccess(t1, {{"Cle1", V::Long(8)}, {"10;1", V::Long(99)}, {"10;2", V::Long(-7)}, {"40;1", V::Double(0)},
                     {"50;1", V::Long(-1)}});
    jet::Recordset t2 = base.OpenRecordset(NomTableReponse(2), jet::dbOpenTable);
    // Cle1 ties the loop row to its interview and Cle2 is the loop response, so these two rows
    // become Note x Lait 3.5 and Note x Pain 4.0 in one exported row.
    LigneAccess(t2, {{"Cle1", V::Long(7)}, {"Cle2", V::Long(1)}, {"80;1", V::Double(3.5)}});
    LigneAccess(t2, {{"Cle1", V::Long(7)}, {"Cle2", V::Long(2)}, {"80;1", V::Double(4)}});
  }
};

std::string LireTexte(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Column names, then each row, as Python's sqlite3 module reads them.
std::string LirePython(const std::string& chemin) {
  // The result goes through a side file next to the export, written with repr so that None, '0'
  // and 0.0 stay distinct. Paths stand in single quotes for the shell and must not contain one.
  // When Python fails, the marker text makes the caller's comparison fail with a readable cause.
  const std::string sortie = chemin + ".py.txt";
  const std::string cmd =
      "python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
      "r=c.execute('SELECT * FROM [Exportation Nuvra]'); o=open(sys.argv[2],'w'); "
      "o.write('|'.join(d[0] for d in r.description)+'\\n'); "
      "[o.write(repr(x)+'\\n') for x in r.fetchall()]\" '" + chemin + "' '" + sortie + "'";
  if (std::system(cmd.c_str()) != 0) return "<python failed>";
  return LireTexte(sortie);
}

}  // namespace

TEST(ExportAccess, CutsAndPoints) {
  // Each point becomes a space before the ends are trimmed, hence two spaces inside the name and
  // nothing left of three points.
  EXPECT_EQ(EnleverPoint(" Q1. Marque. "), "Q1  Marque");
  EXPECT_EQ(EnleverPoint("..."), "");
}

TEST(ExportAccess, TableNamesTypesAndValues) {
  CEnqueteAccess f;
  const std::string chemin = f.module.Dossier().File("export.mdb");
  // Seven positions in TabQuestions give 20 columns: 3 + 12 + 1 + 1 + 1 for questions 0 to 4, none
  // for Heure, and 2 for Note, one per product.
  const ResultatExportAccess r = ExporterAccess(chemin, {0, 1, 2, 3, 4, 5, 7});
  ASSERT_TRUE(r.fini) << r.erreur;
  EXPECT_EQ(r.interviews, 2);
  const std::string cut = kLong60.substr(0, 47);
  std::string noms = "Q1  Marque:1|Q1  Marque:2|Q1  Marque:3";
  for (int k = 1; k <= 12; ++k) noms += "|" + cut + ":" + std::to_string(k);
  noms += "|Avis|Age|T6:1|Note x Lait|Note x Pain";
  const std::string nr = LibelleNonReponse, autre = LibelleSemiOuverte;
  const std::string attendu =
      noms + "\n" +
      "('Beta', '" + nr + "', None, '" + autre + "', None, None, None, None, None, None, None, None, None, None, "
      "'Un', 'Trop cher', None, 'Moins cinq', 3.5, 4.0)\n"
      "(None, '" + autre + "', None, None, None, None, None, None, None, None, None, None, None, None, None, "
      "None, 0.0, None, None, None)\n";
  EXPECT_EQ(LirePython(chemin), attendu);
  // Types and sizes as the jet layer reads them back; one table only.
  jet::Database sortie = jet::Database::Open(chemin, true);
  EXPECT_EQ(sortie.TableNames(), std::vector<std::string>{"Exportation Nuvra"});
  const jet::TableDef t = sortie.GetTableDef("Exportation Nuvra");
  ASSERT_EQ(t.fields.size(), 20u);
  // Three slots and twelve slots of response labels fill indexes 0 to 14, which puts the open text
  // Avis at 15 and the number Age at 16.
  EXPECT_EQ(t.fields[0].type, jet::FieldType::Text);
  EXPECT_EQ(t.fields[0].EffectiveSize(), 255);
  EXPECT_TRUE(t.fields[0].allowZeroLength);
  EXPECT_EQ(t.fields[15].type, jet::FieldType::Memo);
  EXPECT_EQ(t.fields[16].type, jet::FieldType::Double);
  EXPECT_TRUE(t.indexes.empty());
}

TEST(ExportAccess, RefusalsAndFailuresLeaveEarlierFileWhole) {
  CEnqueteAccess f;
  const std::string chemin = f.module.Dossier().File("export.mdb");
  { std::ofstream(chemin, std::ios::binary) << "avant"; }
  // Two things must hold after a failure: the earlier file keeps its content, and no working file
  // beginning with .export stays in the folder. cas names the case in the output.
  auto inchange = [&](const char* cas) {
    EXPECT_EQ(LireTexte(chemin), "avant") << cas;
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(f.module.Dossier().Path())) n += e.path().filename().string().starts_with(".export");
    EXPECT_EQ(n, 0u) << cas;
  };
  // Two numeric questions whose names differ only in case.
  TabQuestions[2].TypeQuestion = 5;
  TabQuestions[2].LibelleCourt = "Age";
  TabQuestions[3].LibelleCourt = "AGE";
  // AGE clashes with Age because field names are compared without case; the message names the
  // second of the two.
  nuvtest::Prompter().AnswerMessage(IDOK, "Le champ AGE ne peut etre cree. Il est deja present..");
  EXPECT_FALSE(ExporterAccess(chemin, {2, 3}).fini);
  inchange("clash");
  // No column: only a question without columns, or nothing.
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(ExporterAccess(chemin, {5}).fini);
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(ExporterAccess(chemin, {}).fini);
  inchange("no column");
  // A name the engine refuses.
  TabQuestions[2].LibelleCourt = "Prix [euros]";
  nuvtest::Prompter().AnswerMessage(IDOK);
  const ResultatExportAccess refus = ExporterAccess(chemin, {2});
  EXPECT_FALSE(refus.fini);
  EXPECT_FALSE(refus.erreur.empty());
  inchange("refused name");
  // A failure while the survey is read: its response table without its key
  // (a missing answer field is only an unanswered question).
  TabQuestions[2].LibelleCourt = "Avis";
  TabQuestions[3].LibelleCourt = "Age";
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.DeleteIndex(NomTableReponse(1), "PrimaryKey");
  }
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(ExporterAccess(chemin, {0, 3}).fini);
  inchange("failed fill");
  // Nothing pending means that each refusal above showed its message box.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(ExportAccess, NoResponseTableGivesEmptyTable) {
  CEnqueteAccess f;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // With both tables gone there is no interview to read; the export still succeeds after its
    // message and leaves a table with its column and no row.
    base.DeleteTable(NomTableReponse(2));
    base.DeleteTable(NomTableReponse(1));
  }
  const std::string chemin = f.module.Dossier().File("vide.mdb");
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1341));
  const ResultatExportAccess r = ExporterAccess(chemin, {3});
  ASSERT_TRUE(r.fini) << r.erreur;
  EXPECT_EQ(LirePython(chemin), "Age\n");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(ExportAccess, KilledExportLeavesOldOrWholeFile) {
  CEnqueteAccess f;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.BeginTrans();
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    for (int k = 10; k < 6000; ++k)
      LigneAccess(t1, {{"Cle1", V::Long(k)}, {"10;1", V::Long(11)}, {"30;1", V::Text("texte libre")}});
    t1.Close();
    base.CommitTrans();
  }
  const std::string chemin = f.module.Dossier().File("k.mdb");
  // The first function is the work to interrupt, the second checks the file at chemin for a round:
  // a partly filled table would show as a wrong count.
  zuzevitest::TuerPendantImport(
      chemin, 6, 40, [&] { return ExporterAccess(chemin, {0, 2}).fini; },
      [&](int tour) {
        jet::Database sortie = jet::Database::Open(chemin, true);
        jet::Recordset rs = sortie.OpenRecordset("SELECT COUNT(*) AS n FROM [Exportation Nuvra]", jet::dbOpenSnapshot);
        // Keys 10 to 5999 make 5990 rows, and the fixture's interviews 7 and 8 bring them to 5992.
        EXPECT_EQ(rs.GetField("n").ToLong(0), 5992) << "round " << tour;
      });
}

TEST(ExportAccess, CommandCancelsCreateNothing) {
  CEnqueteAccess f;
  const std::string chemin = f.module.Dossier().File("c.mdb");
  bool confirmer = false;
  // Stands for the question dialog. Echange carries data both ways: the command's settings are
  // checked on the way in, and the answer goes out through RetourDialogue and TabSelection.
  // Unconfirmed, it changes nothing, as a cancelled dialog would.
  const auto montrer = [&] {
    EXPECT_EQ(std::get<bool>(Echange.ValeurDialogue), true);  // the field count is asked for
    EXPECT_EQ(Echange.ModeDialogue, 0);
    if (confirmer) Echange.RetourDialogue = kVrai, Echange.TabSelection = {3};
  };
  int fichiers = 0;
  const auto fichier = [&]() -> std::optional<std::string> {
    ++fichiers;
    return chemin;
  };
  Echange.RetourDialogue = kVrai;  // left by an earlier dialog
  // The command has to clear the old kVrai before it shows the dialog; otherwise this cancel would
  // pass for a confirmation and the file would be asked for.
  EXPECT_FALSE(CommandeExporterAccess(montrer, fichier));
  EXPECT_EQ(fichiers, 0);
  confirmer = true;
  EXPECT_FALSE(CommandeExporterAccess(montrer, [] { return std::optional<std::string>(); }));
  EXPECT_FALSE(std::filesystem::exists(chemin));
  // The end names the file and its rows.
  nuvtest::Prompter().AnswerMessage(IDOK, FormaterTexteRessource(1795, {{"|1", chemin}, {"|2", 2.0}}));
  EXPECT_TRUE(CommandeExporterAccess(montrer, fichier));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The -999999.99 of interview 7 reads as None and the 0 of interview 8 as 0.0; the trailing
  // comma is how Python prints a tuple of one.
  EXPECT_EQ(LirePython(chemin), "Age\n(None,)\n(0.0,)\n");
}

TEST(ExportAccess, ImportsBackThroughTheAccessImporter) {
  CEnqueteAccess f;
  const std::string chemin = f.module.Dossier().File("retour.mdb");
  // The 3 + 1 + 1 + 2 columns come back as seven plain questions: the slots and the loop are no
  // longer grouped, and just their names recall them.
  ASSERT_TRUE(ExporterAccess(chemin, {0, 2, 3, 7}).fini);
  const std::string cible = f.module.Dossier().File("retour.qes");
  std::string erreur;
  ASSERT_TRUE(ImporterAccessFichiers(chemin, "Exportation Nuvra", false, cible, erreur)) << erreur;
  jet::Database base = jet::Database::Open(cible, true);
  jet::Recordset q = base.OpenRecordset("SELECT LibelleCourt FROM Questionnaire ORDER BY OrdreQuestion", jet::dbOpenSnapshot);
  std::vector<std::string> noms;
  for (; !q.IsEOF(); q.MoveNext()) noms.push_back(q.GetText("LibelleCourt"));
  EXPECT_EQ(noms, (std::vector<std::string>{"Q1  Marque:1", "Q1  Marque:2", "Q1  Marque:3", "Avis", "Age",
                                            "Note x Lait", "Note x Pain"}));
  jet::Recordset n = base.OpenRecordset("SELECT COUNT(*) AS n FROM [" + NomTableReponse(1) + "]", jet::dbOpenSnapshot);
  EXPECT_EQ(n.GetField("n").ToLong(0), 2);
}
