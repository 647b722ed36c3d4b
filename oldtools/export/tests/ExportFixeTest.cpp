/*
 * Builds small surveys with a closed, an open and a numeric question, exports them as fixed-width
 * records compared byte for byte, and imports such lines back into the response table. The layout
 * comes first: ChargerColonnage reads it, CalculerPositions derives the places and the record end,
 * and the export and the import both take that same result. The survey path is a global which the
 * fixture sets and some tests redirect, to make a call fail or to work on a copy. Messages are
 * answered from a queue filled before the call. Two tests kill a process in mid-run and check that
 * the file or the survey is left whole.
 */
#include "oldtools/export/ExportFixe.h"
#include "oldtools/export/ImportFixe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "oldtools/import/tests/Interruption.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zuzevi;
namespace jet = platform::jet;
using V = jet::Value;

namespace {

std::string LireFichierFixe(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A closed question at 6 (width 2), an open one at 8 (width 6) and a
// numeric one at 14 (width 4), with the interviews given.
struct CEnqueteFixe {
  zuzevitest::CModule module;
  // Each interview must hold four values, in the order key, closed code, open text, number,
  // because they are read by index without a check.
  explicit CEnqueteFixe(const std::vector<std::vector<V>>& interviews) {
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    {
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      e.Question(1, 10, "Q10", 1, 1, 1, {{"NbMaxReponse", V::Int16(1)}});
      // The codes are 10, 20 and 30 but the export writes the response number, so code 30 comes
      // out as "03".
      for (int r = 1; r <= 3; ++r) e.Reponse(10, V::Long(r), ("R" + std::to_string(r)).c_str(), r * 10);
      e.Question(2, 20, "Q20", 1, 4, 1);
      e.Question(3, 30, "Q30", 1, 5, 1);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // The five columns before 6 hold the interview key. The layout is set by SQL after the
    // questionnaire was loaded, so it takes effect when ChargerColonnage reads it.
    base.Execute("UPDATE [Questionnaire] SET [ExpDebut]=6, [ExpLongueur]=2 WHERE [CodeQuestion]=10");
    base.Execute("UPDATE [Questionnaire] SET [ExpDebut]=8, [ExpLongueur]=6 WHERE [CodeQuestion]=20");
    base.Execute("UPDATE [Questionnaire] SET [ExpDebut]=14, [ExpLongueur]=4 WHERE [CodeQuestion]=30");
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    for (const auto& i : interviews) {
      rs.AddNew();
      rs.SetField("Cle1", i[0]);
      rs.SetField("10;1", i[1]);
      rs.SetField("20;1", i[2]);
      rs.SetField("30;1", i[3]);
      rs.Update();
    }
    rs.Close();
    base.Close();
    EXPECT_TRUE(EcrireIni(kSectionColonnage, "EstId", "-1"));
  }
  ResultatExportFixe Exporter(const std::string& chemin) {
    std::vector<ColonnageQuestion> c;
    std::int16_t n = 0;
    std::int32_t fin = 0;
    std::string erreur;
    EXPECT_TRUE(ChargerColonnage(c, n, &erreur)) << erreur;
    EXPECT_TRUE(CalculerPositions(c, n, fin, &erreur)) << erreur;
    // The end is one past the last column: the number starts at 14 and is 4 wide, so a record has
    // 17 characters, or 19 bytes with its CR LF.
    EXPECT_EQ(fin, 18);
    return ExporterFixe(chemin, c, n, fin);
  }
};

}  // namespace

TEST(ExportFixe, RecordsMatchTheirExpectedBytes) {
  // The first record splits into "00042", "03", "ab cd " and "12,5"; here a CR LF pair becomes a
  // single space. In the third, -1 fills its two columns with "99", the leading spaces of "  x"
  // are dropped and the missing number fills its four columns with dashes.
  CEnqueteFixe f({{V::Long(42), V::Long(30), V::Text("ab\r\ncd"), V::Double(12.5)},
                  {V::Long(43), V::Null(), V::Null(), V::Null()},
                  {V::Long(44), V::Long(-1), V::Text("  x"), V::Double(-999999.99)},
                  {V::Long(45), V::Null(), V::Text("\xe2\x82\xac\xe4\xb8\xad"), V::Null()}});
  SeparateurDecimal = ",";
  const std::string chemin = f.module.Dossier().File("sortie.txt");
  const ResultatExportFixe r = f.Exporter(chemin);
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  EXPECT_EQ(r.interviews, 4);
  EXPECT_EQ(r.nonConformes, 0);
  EXPECT_EQ(LireFichierFixe(chemin),
            "0004203ab cd 12,5\r\n"
            "00043            \r\n"
            "0004499x     ----\r\n"
            // The euro sign has its byte; a character the code page lacks is "#".
            "00045  \x80#        \r\n");
}

TEST(ExportFixe, AKeyTooWideIsAskedAndLeavesTheNextColumnsWhole) {
  CEnqueteFixe f({{V::Long(123456), V::Long(10), V::Null(), V::Null()}});
  const std::string chemin = f.module.Dossier().File("sortie.txt");
  {
    std::ofstream avant(chemin, std::ios::binary);
    avant << "earlier";
  }
  // The one key that does not fit leads to two questions, both answered yes. Its five columns are
  // then left blank rather than cut or widened, so "01" still stands at column 6.
  nuvtest::Prompter().AnswerMessage(IDYES);
  nuvtest::Prompter().AnswerMessage(IDYES);
  ResultatExportFixe r = f.Exporter(chemin);
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  EXPECT_EQ(r.nonConformes, 1);
  EXPECT_EQ(LireFichierFixe(chemin), "     01          \r\n");
  // No at the first question stops at once; the lines before stay.
  nuvtest::Prompter().AnswerMessage(IDNO);
  r = f.Exporter(chemin);
  EXPECT_EQ(r.issue, IssueExport::Arrete);
  // A stop is not a failure: the file is replaced by the lines written so far, here none, and the
  // former content is gone.
  EXPECT_EQ(LireFichierFixe(chemin), "");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(ExportFixe, AFailureLeavesTheEarlierFileWhole) {
  CEnqueteFixe f({{V::Long(1), V::Long(10), V::Null(), V::Null()}});
  const std::string chemin = f.module.Dossier().File("sortie.txt");
  {
    std::ofstream avant(chemin, std::ios::binary);
    avant << "earlier";
  }
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  std::int32_t fin = 0;
  ASSERT_TRUE(ChargerColonnage(c, n));
  ASSERT_TRUE(CalculerPositions(c, n, fin));
  // The path moves only after the layout has been loaded, so it is the export itself that fails
  // and not the preparation.
  CheminBaseEnquete = f.module.Dossier().File("absente.qes");
  const ResultatExportFixe r = ExporterFixe(chemin, c, n, fin);
  EXPECT_EQ(r.issue, IssueExport::Echec);
  EXPECT_FALSE(r.erreur.empty());
  EXPECT_EQ(LireFichierFixe(chemin), "earlier");
  EXPECT_FALSE(std::filesystem::exists(chemin + ".tmp"));
}

namespace {

// Gives the first or the last n rows as "code|text|number". The key is left out, because imported
// rows stand beside the originals in the same table. With depuisFin the table must hold at least n
// rows, or the erase range would start before the beginning.
std::vector<std::string> Interviews(const std::string& chemin, bool depuisFin, std::size_t n) {
  jet::Database base = jet::Database::Open(chemin);
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
  std::vector<std::string> r;
  while (!rs.IsEOF()) {
    r.push_back(rs.GetField("10;1").ToText() + "|" + rs.GetField("20;1").ToText() + "|" +
                rs.GetField("30;1").ToText());
    rs.MoveNext();
  }
  if (depuisFin) r.erase(r.begin(), r.end() - static_cast<long>(n));
  else r.resize(n);
  return r;
}

}  // namespace

TEST(ImportFixe, ExportedLinesReadBackIntoEqualInterviews) {
  CEnqueteFixe f({{V::Long(1), V::Long(30), V::Text("ab cd"), V::Double(12.5)},
                  {V::Long(2), V::Null(), V::Text(""), V::Null()},
                  {V::Long(3), V::Long(-1), V::Text("x"), V::Double(-999999.99)}});
  const std::string chemin = f.module.Dossier().File("sortie.txt");
  ASSERT_EQ(f.Exporter(chemin).issue, IssueExport::Fini);
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  std::int32_t fin = 0;
  ASSERT_TRUE(ChargerColonnage(c, n));
  ASSERT_TRUE(CalculerPositions(c, n, fin));
  const ResultatImportFixe r = ImporterFixe(chemin, c, n, fin);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(r.lignes, 3);
  // The import appends, so the last three rows are the imported ones and the first three their
  // originals. The -1 and the missing number have to survive the way through "99" and "----".
  EXPECT_EQ(Interviews(CheminBaseEnquete, true, 3), Interviews(CheminBaseEnquete, false, 3));
}

// A line shorter than a record is reported once (text 1373) and imported.
TEST(ImportFixe, AShortLineIsReportedAndStillImported) {
  CEnqueteFixe f({{V::Long(1), V::Long(30), V::Null(), V::Null()}});
  const std::string chemin = f.module.Dossier().File("courte.txt");
  {
    std::ofstream o(chemin, std::ios::binary);
    // Only the five key columns are there, against the 17 of a full record.
    o << "00002\r\n";
  }
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  std::int32_t fin = 0;
  ASSERT_TRUE(ChargerColonnage(c, n));
  ASSERT_TRUE(CalculerPositions(c, n, fin));
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1373));
  const ResultatImportFixe r = ImporterFixe(chemin, c, n, fin);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(r.lignes, 1);
  EXPECT_EQ(r.lignesCourtes, 1);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The status line must not stay on screen once the import has returned.
  EXPECT_FALSE(LigneEtatPrincipale().visible);
}

TEST(ImportFixe, AFailingLineRollsEveryLineBackAndIsNamed) {
  CEnqueteFixe f({{V::Long(1), V::Long(30), V::Null(), V::Null()}});
  const std::string chemin = f.module.Dossier().File("entree.txt");
  {
    std::ofstream o(chemin, std::ios::binary);
    o << "00001102ab    12,5\r\n\r\n   \n" << std::string(70000, 'x') << "\r\n";
  }
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  std::int32_t fin = 0;
  ASSERT_TRUE(ChargerColonnage(c, n));
  ASSERT_TRUE(CalculerPositions(c, n, fin));
  const ResultatImportFixe r = ImporterFixe(chemin, c, n, fin);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ligneEnErreur, 4);
  EXPECT_NE(r.erreur.find("4"), std::string::npos) << r.erreur;
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
  // Only the fixture's own interview is left: the first line had been read before the failure and
  // must not remain.
  EXPECT_EQ(rs.RecordCount(), 1);
  // An empty file or blank lines add nothing.
  { std::ofstream o(chemin, std::ios::binary); o << "  \r\n\n"; }
  // The test's own handles on the survey are closed before the import opens it again.
  rs.Close();
  base.Close();
  const ResultatImportFixe vide = ImporterFixe(chemin, c, n, fin);
  EXPECT_TRUE(vide.ok) << vide.erreur;
  EXPECT_EQ(vide.lignes, 0);
}

namespace {

std::vector<std::vector<V>> ManyInterviews(int n) {
  std::vector<std::vector<V>> r;
  // The numbers stay within four digits and the keys within five for n up to 9999, so the export
  // has no misfit to ask about. For k = 6000 the code is 10 * (1 + 0) = 10, written "01".
  for (int k = 1; k <= n; ++k) r.push_back({V::Long(k), V::Long(10 * (1 + k % 3)), V::Text("txt"), V::Double(k)});
  return r;
}

}  // namespace

TEST(ExportFixe, AKilledExportLeavesTheEarlierFileOrAWholeOne) {
  CEnqueteFixe f({});
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // One transaction covers all 6000 rows, which spares a commit for each.
    base.BeginTrans();
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    for (const auto& i : ManyInterviews(6000)) {
      rs.AddNew();
      rs.SetField("Cle1", i[0]);
      rs.SetField("10;1", i[1]);
      rs.SetField("20;1", i[2]);
      rs.SetField("30;1", i[3]);
      rs.Update();
    }
    rs.Close();
    base.CommitTrans();
  }
  const std::string chemin = f.module.Dossier().File("k.txt");
  zuzevitest::TuerPendantImport(
      chemin, 6, 40, [&] { return f.Exporter(chemin).issue == IssueExport::Fini; },
      [&](int tour) {
        const std::string t = LireFichierFixe(chemin);
        // Every record is 17 characters plus CR LF, so the size alone shows a missing or cut line.
        EXPECT_EQ(t.size(), 6000u * 19) << "round " << tour;
        EXPECT_TRUE(t.ends_with("\r\n0600001txt   6000\r\n")) << "round " << tour;
      });
}

TEST(ImportFixe, AKilledImportAddsEveryLineOrNone) {
  CEnqueteFixe f(ManyInterviews(1));
  const std::string fichier = f.module.Dossier().File("in.txt");
  {
    std::ofstream o(fichier, std::ios::binary);
    // Every line has the same key 00001, which the survey already holds, yet each is added as an
    // interview of its own.
    for (int k = 0; k < 5000; ++k) o << "00001102ab    12,5\r\n";
  }
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  std::int32_t fin = 0;
  ASSERT_TRUE(ChargerColonnage(c, n));
  ASSERT_TRUE(CalculerPositions(c, n, fin));
  const std::string copie = f.module.Dossier().File("copie.qes");
  int avant = 0, apres = 0;
  for (int tour = 0; tour < 6; ++tour) {
    // Each round starts from a fresh copy holding one interview, so what an earlier round added
    // cannot affect the count.
    std::filesystem::copy_file(CheminBaseEnquete, copie, std::filesystem::copy_options::overwrite_existing);
    const std::string origine = CheminBaseEnquete;
    // The path is set before the fork so that the child inherits it, and put back only after the
    // count, which has to read the copy.
    CheminBaseEnquete = copie;
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    // _exit ends the child without the parent's destructors, which would otherwise run a second
    // time on the shared folder.
    if (enfant == 0) _exit(ImporterFixe(fichier, c, n, fin).ok ? 0 : 1);
    const auto debut = std::chrono::steady_clock::now();
    int etat = 0;
    bool fini = false;
    const bool dernier = tour == 5;
    // The delay grows by 60 ms a round: round 0 is killed at once, round 3 after 180 ms. The last
    // round has no such limit and may finish, with 60 seconds as a ceiling against a hang.
    while (!fini && (dernier || std::chrono::steady_clock::now() - debut < std::chrono::milliseconds(tour * 60))) {
      fini = waitpid(enfant, &etat, WNOHANG) == enfant;
      if (std::chrono::steady_clock::now() - debut > std::chrono::seconds(60)) break;
    }
    if (!fini) {
      kill(enfant, SIGKILL);
      // The killed child is reaped before the survey is opened, so it can no longer be writing.
      waitpid(enfant, &etat, 0);
    }
    std::int32_t nombre = -1;
    ASSERT_TRUE(DonnerNbInterviews(nombre));
    CheminBaseEnquete = origine;
    // The only counts allowed are the fixture's 1 and 1 + 5000. Anything between would be a partly
    // committed import.
    EXPECT_TRUE(nombre == 1 || nombre == 5001) << "round " << tour << ": " << nombre;
    (nombre == 1 ? avant : apres)++;
  }
  std::printf("killed imports: %d kept the survey, %d added every line\n", avant, apres);
  // How the killed rounds divide depends on the machine's speed, so it is only printed. The
  // unhurried last round is what makes at least one full import a fair demand.
  EXPECT_GE(apres, 1);
}
