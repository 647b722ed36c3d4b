// The ASCII export in both modes over a written survey, lines compared byte
// for byte, each file read by Python's csv module; a killed export.
#include "oldtools/export/ExportAscii.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "oldtools/export/FichierSortie.h"
#include "oldtools/import/tests/Interruption.h"
#include "oldtools/shell/Ansi.h"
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

// Binary mode keeps every CR LF as written, which the byte comparisons depend on. A file that
// cannot be opened reads as "", so a test that must tell a missing file from an empty one also
// checks that it exists.
std::string LireAscii(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Field names are "code;slot", so "20;3" is the third slot of question 20. A field left out of
// champs is not set, and the rows below use this for questions without an answer.
void AjouterLigneAscii(jet::Recordset& rs, const zuzevitest::Champs& champs) {
  rs.AddNew();
  for (const auto& [nom, valeur] : champs) rs.SetField(nom, valeur);
  rs.Update();
}

// The set of column counts Python's csv module finds, one per line.
std::string ColonnesPython(const std::string& chemin, const std::string& separateur) {
  // std::system gives back only a status, so Python writes its result to a file beside the export.
  // The counts pass through a set: "7" means that every line, the names line included, has seven
  // columns, while "6 7" would show a line with a lost or stray separator. The arguments stand in
  // single quotes for the shell, so a path must not contain one.
  const std::string sortie = chemin + ".cols";
  const std::string cmd = "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1], newline='', "
                          "encoding='cp1252'), delimiter=sys.argv[2], quoting=csv.QUOTE_NONE)); "
                          "open(sys.argv[3],'w').write(' '.join(sorted({str(len(x)) for x in r})))\" '" +
                          chemin + "' '" + separateur + "' '" + sortie + "'";
  if (std::system(cmd.c_str()) != 0) return "<python failed>";
  return LireAscii(sortie);
}

// The three marks differ, so an expected line shows which one was used: "NR" for a closed
// question, "NRN" for a numeric one, "NI" for a number or date not asked.
SeparateursExport Separateurs() {
  SeparateursExport s;
  s.DelimiteurChamp = ";";
  s.DelimiteurMultiple = ":";
  s.NonReponseModalite = "NR";
  s.NonReponseNumerique = "NRN";
  s.NonInterroge = "NI";
  return s;
}

// 0 closed S (Un, De;ux<LF>x, Trois), 1 multiple M in three slots (a b c d),
// 2 open O, 3 numeric N, 4 date D, 5 loop B (x, y) { 6 closed L (p, q) in
// two slots }.
struct CEnqueteAscii {
  zuzevitest::CModule module;
  CEnqueteAscii() {
    // The survey path is a global that the calls below work on, so it has to be set before the
    // base is created.
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    {
      // The inner scope ends the writer before the questionnaire is read back from the same base.
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      e.Question(0, 10, "S", 1, 1, 1, {{"NroTableReponse", 0}});
      e.Reponse(10, 0, "Un", 1);
      e.Reponse(10, 1, "D\xc3\xa9;ux\nx", 2);
      e.Reponse(10, 2, "Trois", 3);
      e.Question(1, 20, "M", 1, 1, 1, {{"EstMultiple", V::Bool(true)}, {"NbMaxReponse", 3}, {"NroTableReponse", 0}});
      // Codes are 10, 20, 30 and 40 for a to d, so a code never equals its position and the two
      // export modes cannot be confused.
      for (int r = 0; r < 4; ++r) e.Reponse(20, r, std::string(1, static_cast<char>('a' + r)).c_str(), 10 * (r + 1));
      e.Question(2, 30, "O", 1, 4, 1, {{"NroTableReponse", 0}});
      e.Question(3, 40, "N", 1, 5, 1, {{"NroTableReponse", 0}});
      e.Question(4, 50, "D", 1, 8, 1, {{"NroTableReponse", 0}});
      // The codes 601 and 602 of the loop's items serve as Cle2 in the second response table, one
      // row for each item of an interview.
      e.Question(5, 60, "B", 2, 1, 1, {{"NbMaxReponse", 2}, {"NroTableReponse", 0}});
      e.Reponse(60, 0, "x", 601);
      e.Reponse(60, 1, "y", 602);
      e.Question(6, 70, "L", 1, 1, 2, {{"NbMaxReponse", 2}, {"NroTableReponse", 0}});
      e.Reponse(70, 0, "p", 1);
      e.Reponse(70, 1, "q", 2);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // Code 2 is the second label of S, and M fills two of its three slots, giving "a:b:" or
    // "1:2:". The day number 45361 is 10 March 2024. In the open text CR and LF each become a
    // space, hence the two spaces in "ab  cd e f".
    AjouterLigneAscii(t1, {{"Cle1", V::Long(1)}, {"10;1", V::Long(2)}, {"20;1", V::Long(10)}, {"20;2", V::Long(20)},
                           {"30;1", V::Text("ab\r\ncd;e:f")}, {"40;1", V::Double(2.5)},
                           {"50;1", V::Double(45361)}});
    // Code -3 in M is written as resource text 4 with labels and as 5 with positions, one past the
    // four labels. Both are followed by the "::" of the two other slots.
    AjouterLigneAscii(t1, {{"Cle1", V::Long(2)}, {"20;1", V::Long(-3)}});
    // Code -1 is the non-response of a closed question and -999999.99 that of a numeric one. They
    // come out as "NR" and "NRN".
    AjouterLigneAscii(t1, {{"Cle1", V::Long(3)}, {"10;1", V::Long(-1)}, {"20;1", V::Long(-1)},
                           {"40;1", V::Double(-999999.99)}});
    // Code -2 gives an empty field, and so does 99, which has no label. The b in the third slot
    // then comes out as ":b", after one delimiter. A numeric 0 is a real answer and must not turn
    // into "NI".
    AjouterLigneAscii(t1, {{"Cle1", V::Long(4)}, {"10;1", V::Long(-2)}, {"20;1", V::Long(99)}, {"20;3", V::Long(20)},
                           {"40;1", V::Double(0)}});
    jet::Recordset t2 = base.OpenRecordset(NomTableReponse(2), jet::dbOpenTable);
    AjouterLigneAscii(t2, {{"Cle1", V::Long(1)}, {"Cle2", V::Long(601)}, {"70;1", V::Long(1)}, {"70;2", V::Long(2)}});
    // With -1 in the first slot, the 1 in the second is not written: L(y) is "NR" alone.
    AjouterLigneAscii(t2, {{"Cle1", V::Long(1)}, {"Cle2", V::Long(602)}, {"70;1", V::Long(-1)}, {"70;2", V::Long(1)}});
  }
};

std::string LignesAscii(const std::vector<std::string>& l) {
  std::string r;
  for (const std::string& x : l) r += x + "\r\n";
  return r;
}

}  // namespace

TEST(ExportAscii, TextsAndPositionsLineByLine) {
  CEnqueteAscii f;
  const std::string semi = VersAnsi(LireTexteRessource(4));  // the file is Windows-1252
  struct Cas {
    bool enNumeros;
    std::vector<std::string> lignes;
  };
  // A closed label's line break and field separator become spaces; an
  // open text loses its line breaks and both separators; a date is
  // dd/mm/yyyy, a missing one "not asked" as a missing number.
  const Cas cas[] = {
      {false,
       {"S;M:2:3;O;N;D;L(x);L(y)", "D\xe9 ux x;a:b:;ab  cd e f;2.5;10/03/2024;p:q;NR", ";" + semi + "::;;NI;NI;;",
        "NR;NR::;;NRN;NI;;", ";:b;;0;NI;;"}},
      {true,
       {"S;M:2:3;O;N;D;L(x);L(y)", "2;1:2:;ab  cd e f;2.5;10/03/2024;1:2;NR", ";5::;;NI;NI;;", "NR;NR::;;NRN;NI;;",
        ";:2;;0;NI;;"}}};
  for (const Cas& c : cas) {
    const std::string chemin = f.module.Dossier().File(c.enNumeros ? "n.txt" : "t.txt");
    nuvtest::Prompter().AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
    const ResultatExportAscii r = ExporterAscii(chemin, Separateurs(), 7, {0, 1, 2, 3, 4, 6}, true, c.enNumeros);
    // (The selection holds six questions; the count caps it.)
    ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
    EXPECT_EQ(r.lignes, 4);
    EXPECT_EQ(LireAscii(chemin), LignesAscii(c.lignes)) << c.enNumeros;
    // Six questions give seven columns, because L has one for each item of the loop.
    EXPECT_EQ(ColonnesPython(chemin, ";"), "7");
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(ExportAscii, DecimalCommaTabsAndNoNamesLine) {
  CEnqueteAscii f;
  SeparateurDecimal = ",";
  // The field separator is now a tab, so the ";" of the open text survives, while ":" is still
  // replaced as the multiple separator: "ab  cd;e f".
  SeparateursExport sep = Separateurs();
  sep.DelimiteurChamp = "\t";
  const std::string chemin = f.module.Dossier().File("tab.txt");
  nuvtest::Prompter().AnswerMessage(IDOK);
  // The selection {3, 2} is not in questionnaire order, and the columns follow the selection: the
  // number first, then the open text.
  const ResultatExportAscii r = ExporterAscii(chemin, sep, 2, {3, 2}, false, false);
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  SeparateurDecimal = ".";
  EXPECT_EQ(LireAscii(chemin), LignesAscii({"2,5\tab  cd;e f", "NI\t", "NRN\t", "0\t"}));
  EXPECT_EQ(ColonnesPython(chemin, "\t"), "2");
}

TEST(ExportAscii, NoResponseTablesGiveAnEmptyFile) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("vide.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  const std::string chemin = module.Dossier().File("vide.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(chemin, "earlier"));
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1341));
  EXPECT_EQ(ExporterAscii(chemin, Separateurs(), 0, {}, true, false).issue, IssueExport::SansTables);
  // Reading alone would not do here, since a missing file also reads as "".
  EXPECT_TRUE(std::filesystem::exists(chemin));
  EXPECT_EQ(LireAscii(chemin), "");
  // A failure keeps an earlier file whole.
  CheminBaseEnquete = module.Dossier().File("absente.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(chemin, "earlier"));
  const ResultatExportAscii r = ExporterAscii(chemin, Separateurs(), 0, {}, true, false);
  EXPECT_EQ(r.issue, IssueExport::Echec);
  EXPECT_EQ(LireAscii(chemin), "earlier");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(ExportAscii, AKilledExportLeavesTheEarlierFileOrAWholeOne) {
  CEnqueteAscii f;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.BeginTrans();
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // Keys start at 10 to stay clear of the fixture's 1 to 4.
    for (int k = 10; k < 6000; ++k)
      AjouterLigneAscii(t1, {{"Cle1", V::Long(k)}, {"10;1", V::Long(1)}, {"30;1", V::Text("texte libre")}});
    t1.Close();
    base.CommitTrans();
  }
  const std::string chemin = f.module.Dossier().File("k.txt");
  zuzevitest::TuerPendantImport(
      chemin, 6, 40,
      [&] {
        // The answer is queued inside the callback, so that each run of the export has its own.
        nuvtest::Prompter().AnswerMessage(IDOK);
        return ExporterAscii(chemin, Separateurs(), 3, {0, 2, 6}, true, false).issue == IssueExport::Fini;
      },
      [&](int tour) {
        const std::string t = LireAscii(chemin);
        // One names line, the fixture's 4 interviews and the 5990 added for keys 10 to 5999 make
        // 5995 lines. The last ends in two empty fields, as no loop row was written for it.
        EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 5995) << "round " << tour;
        EXPECT_TRUE(t.ends_with("Un;texte libre;;\r\n")) << "round " << tour;
      });
}

// An export killed before its end leaves its hidden temporary; the next
// export into that folder removes it, and a live process's stays.
TEST(FichierSortie, AKilledExportLeavesNoTemporaryAfterTheNext) {
  nuvtest::CTempFolder dossier;
  const std::string cible = dossier.File("export.txt");
  auto temporaires = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dossier.Path()))
      n += e.path().filename().string().ends_with(".tmp");
    return n;
  };
  for (int essai = 0; essai < 2; ++essai) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // SIGKILL lets no destructor run, so the temporary stays on disk as after a real kill. The
      // child must not return from this block, or it would carry on with the parent's test.
      zuzevi::CFichierSortie f;
      f.Ouvrir(cible);
      f.Ligne("à moitié");
      ::kill(::getpid(), SIGKILL);
      _exit(0);
    }
    int etat = 0;
    // Waiting reaps the child, so its process is gone before the next Ouvrir looks at what it
    // left.
    waitpid(pid, &etat, 0);
  }
  // Each start cleared what the killed one before it left.
  EXPECT_EQ(temporaires(), 1);
  // A temporary of this live process, as a running export has.
  zuzevi::CFichierSortie vivant;
  ASSERT_TRUE(vivant.Ouvrir(cible));
  zuzevi::CFichierSortie f;
  ASSERT_TRUE(f.Ouvrir(cible));
  f.Ligne("fini");
  ASSERT_TRUE(f.Terminer());
  // The one left belongs to vivant: f's became the target in Terminer, and the killed child's was
  // cleared when vivant opened.
  EXPECT_EQ(temporaires(), 1);
  std::string lu;
  ASSERT_TRUE(platform::files::ReadFile(cible, lu));
  EXPECT_EQ(lu, "fini\r\n");
}
