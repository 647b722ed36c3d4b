// The SPSS export read back by PSPP (pspp-convert for the cases, DISPLAY
// DICTIONARY for names, labels and missing values), over a written survey.
#include "oldtools/export/ExportSpss.h"
#include "oldtools/export/SemiOuvertes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "oldtools/import/tests/Interruption.h"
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
using Lignes = std::vector<std::vector<std::string>>;

namespace {

// Both programs are needed: pspp-convert for the cases and pspp for the dictionary. The tests that
// read files back skip when either is absent.
bool PsppPresent() {
  return std::system("command -v pspp >/dev/null 2>&1 && command -v pspp-convert >/dev/null 2>&1") == 0;
}

// An unreadable file gives an empty string, which LireCsvPspp turns into an empty list.
std::string LireTout(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Reads the text one character at a time with a single state, inside or outside quotes. Inside
// them commas and line breaks belong to the cell, which labels and open answers may need; outside
// them a CR is dropped.
Lignes LireCsvPspp(const std::string& texte) {
  // There is always one open row at the back for cells to go to.
  Lignes lignes(1);
  std::string cellule;
  bool guillemets = false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (guillemets) {
      // A doubled quote stands for one quote in the cell, and the extra step skips its second
      // half.
      if (c == '"' && i + 1 < texte.size() && texte[i + 1] == '"') cellule += '"', ++i;
      else if (c == '"') guillemets = false;
      else cellule += c;
    } else if (c == '"') {
      guillemets = true;
    } else if (c == ',') {
      lignes.back().push_back(cellule), cellule.clear();
    } else if (c == '\n') {
      lignes.back().push_back(cellule), cellule.clear();
      lignes.emplace_back();
    } else if (c != '\r') {
      cellule += c;
    }
  }
  // Keeps a last row that has no line break after it. When the text does end with one, the row
  // opened for nothing is removed instead: "a,b\n" gives one row of two cells.
  if (!cellule.empty() || !lignes.back().empty()) lignes.back().push_back(cellule);
  if (lignes.back().empty()) lignes.pop_back();
  return lignes;
}

// The first row holds the variable names and the others the cases. A failed conversion gives an
// empty list, so the caller's comparison fails.
Lignes CasPspp(const std::string& sav) {
  const std::string csv = sav + ".csv";
  // A CSV from an earlier call on the same path must not be mistaken for this conversion's result.
  std::filesystem::remove(csv);
  if (std::system(("pspp-convert '" + sav + "' '" + csv + "' >/dev/null 2>&1").c_str()) != 0) return {};
  return LireCsvPspp(LireTout(csv));
}

// On failure it returns a marker text and not an empty one, so the searches fail with the reason
// visible in their message.
std::string DictionnairePspp(const std::string& sav) {
  const std::string sps = sav + ".sps", txt = sav + ".dict.csv";
  { std::ofstream(sps) << "GET FILE='" << sav << "'.\nDISPLAY DICTIONARY.\n"; }
  if (std::system(("pspp -O format=csv -o '" + txt + "' '" + sps + "' >/dev/null 2>&1").c_str()) != 0)
    return "<pspp failed>";
  return LireTout(txt);
}

// 0 closed single semi-open "1st visit-date" (codes 10 20 30, the last label
// 70 long, a 300-letter long label), 1 numeric AGE, 2 open age, 3 open to,
// 4 date d8, 5 loop B (3) { 6 loop I (2) { 7 closed LQ, 8 numeric LN } },
// 9 closed multiple semi-open "Age-" (codes 10 20 30), 10 open "#1".
struct CEnqueteSpss {
  zuzevitest::CModule module;
  CEnqueteSpss() {
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    {
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      // Being semi-open, this question exports two variables: the chosen reply and the text of the
      // free answer.
      e.Question(0, 10, "1st visit-date", 1, 1, 1,
                 {{"NbMaxReponse", 3}, {"EstSemiOuverte", V::Bool(true)}, {"NroTableReponse", 0},
                  {"LibelleLong", std::string(300, 'L')}});
      e.Reponse(10, 0, "Dix", 10);
      e.Reponse(10, 1, "V\xc3\xaengt", 20);
      // Longer than the 60 characters that reach the dictionary as a value label, to show the cut.
      e.Reponse(10, 2, std::string(70, 'T').c_str(), 30);
      e.Question(1, 20, "AGE", 1, 5, 1, {{"NroTableReponse", 0}});
      e.Question(2, 30, "age", 1, 4, 1, {{"NroTableReponse", 0}});
      e.Question(3, 40, "to", 1, 4, 1, {{"NroTableReponse", 0}});
      e.Question(4, 50, "d8", 1, 8, 1, {{"NroTableReponse", 0}});
      e.Question(5, 60, "B", 2, 1, 1, {{"NbMaxReponse", 3}, {"NroTableReponse", 0}});
      // Codes 701 to 703 here and 801 to 802 below are the Cle2 and Cle3 values of table 3, whose
      // rows hold the answers of LQ and LN.
      for (int r = 1; r <= 3; ++r) e.Reponse(60, r, ("b" + std::to_string(r)).c_str(), 700 + r);
      e.Question(6, 70, "I", 2, 1, 2, {{"NbMaxReponse", 2}, {"NroTableReponse", 0}});
      for (int r = 1; r <= 2; ++r) e.Reponse(70, r, ("i" + std::to_string(r)).c_str(), 800 + r);
      e.Question(7, 80, "LQ", 1, 1, 3, {{"NroTableReponse", 0}});
      e.Reponse(80, 0, "oui", 1);
      e.Reponse(80, 1, "non", 2);
      e.Question(8, 90, "LN", 1, 5, 3, {{"NroTableReponse", 0}});
      e.Question(9, 100, "Age-", 1, 1, 1,
                 {{"NbMaxReponse", 3}, {"EstMultiple", V::Bool(true)}, {"EstSemiOuverte", V::Bool(true)},
                  {"NroTableReponse", 0}});
      e.Reponse(100, 0, "Un", 10);
      e.Reponse(100, 1, "Deux", 20);
      e.Reponse(100, 2, "Trois", 30);
      e.Question(10, 110, "#1", 1, 4, 1, {{"NroTableReponse", 0}});
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    {
      jet::Recordset so = base.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
      so.AddNew();
      // The code is positive here, while an answer refers to it as -12. That sign tells a free
      // answer from a listed reply.
      so.SetField("CodeReponseSO", V::Long(12));
      so.SetField("CodeQuestion", V::Long(10));
      so.SetField("LibelleSO", V::Text("Autre chose"));
      so.Update();
    }
    // Reply 30 is exported as 3, its rank and not its code, and -12 in the second slot becomes the
    // text "Autre chose". Replies 20 and 10 of the multiple question set its first two dummies to
    // 1, whatever their order in the slots. The 300-letter answer is cut to 255.
    Ligne(base, 1, {{"10;1", V::Long(30)}, {"10;2", V::Long(-12)}, {"20;1", V::Double(2.5)},
                    {"30;1", V::Text(std::string(300, 'x'))}, {"40;1", V::Text("h\xc3\xa9")},
                    {"100;1", V::Long(20)}, {"100;2", V::Long(10)}, {"50;1", V::Date(jet::MakeDate(2024, 3, 15))}});
    // A non-response -1 in the single question stays -1, and the 20 in its second slot leaves the
    // text variable empty. In the multiple question the -1 gives 0 for the dummies, not the -2 of
    // a question without any answer.
    Ligne(base, 2, {{"10;1", V::Long(-1)}, {"10;2", V::Long(20)}, {"100;1", V::Long(-1)}});
    // The number 0 must come back as 0 and not as missing. The multiple question has a free answer
    // alone, so its dummies are 0 and its text is filled.
    Ligne(base, 3, {{"20;1", V::Double(0)}, {"100;1", V::Long(-12)}});
    jet::Recordset b = base.OpenRecordset(NomTableReponse(3), jet::dbOpenTable);
    // Rows exist for brand 701 alone, so four of the six combinations have none. The null number
    // in the second row is a different case from a missing row.
    for (const auto& [i, v] : std::vector<std::pair<int, std::pair<V, V>>>{{801, {V::Long(2), V::Double(7)}},
                                                                          {802, {V::Long(-1), V::Null()}}}) {
      b.AddNew();
      b.SetField("Cle1", V::Long(1));
      b.SetField("Cle2", V::Long(701));
      b.SetField("Cle3", V::Long(i));
      b.SetField("80;1", v.first);
      b.SetField("90;1", v.second);
      b.Update();
    }
    b.Close();
    base.Close();
  }
  // Adds an interview to table 1 through a recordset of its own. With no fields it makes an
  // interview that answered nothing.
  static void Ligne(jet::Database& base, std::int32_t cle, const zuzevitest::Champs& champs) {
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    rs.AddNew();
    rs.SetField("Cle1", V::Long(cle));
    for (const auto& [nom, valeur] : champs) rs.SetField(nom, valeur);
    rs.Update();
  }
  // Queues the reply to the closing message, with 0.0 in place of "|1", and then exports. With
  // courts false the variables are numbered Q1, Q2 and so on; with true they are named after the
  // short labels.
  ResultatExportSpss Exporter(const std::string& sav, const std::vector<std::int32_t>& questions, bool courts) {
    nuvtest::Prompter().AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
    return ExporterSPSS(sav, static_cast<std::int16_t>(questions.size()), questions, courts);
  }
};

std::string Fois(int n, const std::string& s) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace

TEST(ExportSpss, NamesAreCleanedAsSpssWantsThem) {
  // Digits are dropped in front of the first letter and kept after it; punctuation, underscores
  // and accented letters go. A label with nothing left gives an empty name, which the caller has
  // to handle.
  const std::pair<const char*, const char*> cas[] = {
      {"2x-Q_1", "xQ1"}, {"1st visit-date", "stvisitdate"}, {"123", ""}, {"", ""}, {"\xc3\xa9t\xc3\xa9", "t"}};
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(NettoyerNomVariable(texte), attendu) << texte;
}

TEST(ExportSpss, SemiOpenAnswersLoadWithTheirCodesNegated) {
  CEnqueteSpss f;
  ASSERT_TRUE(ChargerSemiOuvertes());
  // One answer was written but the count is 2: the stored one is at index 1, after the entry at 0.
  ASSERT_EQ(NbSemiOuvertes, 2);
  EXPECT_EQ(DonnerLibelleSemiOuverte(-12), "Autre chose");
  // The lookup takes the negated code alone; the stored, positive one finds nothing and gives an
  // empty text.
  EXPECT_EQ(DonnerLibelleSemiOuverte(12), "");
  // Dates are in days, so 1.0 / 86400 is a second of tolerance and 1.0 / 24 allows for an hour.
  const double avant = jet::Now().days;
  EXPECT_GT(SemiOuvertes[1].DateCreation + 1.0 / 86400, avant - 1.0 / 24);  // no date: the load's time
  EXPECT_EQ(SemiOuvertes[1].EstEnregistree, kVrai);
  EXPECT_EQ(SemiOuvertes.size(), 3u);
  // Loading again gives the same list; without the table it is empty.
  ASSERT_TRUE(ChargerSemiOuvertes());
  EXPECT_EQ(NbSemiOuvertes, 2);
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.Execute("DROP TABLE [NUV SemiOuverte]");
  }
  // A missing table is not an error: loading succeeds, and the entries of the load before are
  // gone.
  ASSERT_TRUE(ChargerSemiOuvertes());
  EXPECT_EQ(NbSemiOuvertes, 0);
  EXPECT_EQ(DonnerLibelleSemiOuverte(-12), "");
}

TEST(ExportSpss, QuestionNamesAndEveryKindReadBackByPspp) {
  if (!PsppPresent()) GTEST_SKIP() << "pspp is not installed";
  CEnqueteSpss f;
  const std::string sav = f.module.Dossier().File("q.sav");
  // Numbers go to variables and not to questions: LQ alone takes Q6 to Q11, one per combination of
  // 3 x 2, so the multiple question is Q12. Its suffixes 0 to 2 are the replies and 3 is the free
  // text, which makes 16 columns.
  const ResultatExportSpss r = f.Exporter(sav, {0, 1, 2, 3, 4, 7, 9}, false);
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  EXPECT_EQ(r.cas, 3);
  EXPECT_EQ(r.echecs, 0);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const Lignes lignes = CasPspp(sav);
  // The unanswered AGE of the second interview comes back as -999999.99, an unanswered closed
  // question as -2, and an empty date as a blank.
  const std::string x255(255, 'x');
  // The looped LQ: (b1,i1) 2, (b1,i2) a non-response -1, the others no row.
  const Lignes attendues = {
      {"Q1", "Q1_1", "Q2", "Q3", "Q4", "Q5", "Q6", "Q7", "Q8", "Q9", "Q10", "Q11", "Q12_0", "Q12_1", "Q12_2", "Q12_3"},
      {"3", "Autre chose", "2.5", x255, "h\xc3\xa9", "03/15/2024", "2", "-1", "-2", "-2", "-2", "-2", "1", "1", "0", ""},
      {"-1", "", "-999999.99", "", "", " ", "-2", "-2", "-2", "-2", "-2", "-2", "0", "0", "0", ""},
      {"-2", "", "0", "", "", " ", "-2", "-2", "-2", "-2", "-2", "-2", "0", "0", "0", "Autre chose"}};
  EXPECT_EQ(lignes, attendues);
  const std::string d = DictionnairePspp(sav);
  // The 300-letter question label is cut at 255, and the 70-letter reply label at 60.
  EXPECT_NE(d.find(std::string(255, 'L')), std::string::npos) << d;
  EXPECT_EQ(d.find(std::string(257, 'L')), std::string::npos);
  EXPECT_NE(d.find(std::string(60, 'T')), std::string::npos) << d;
  EXPECT_EQ(d.find(std::string(61, 'T')), std::string::npos);
  // The number after a name is its position in the file: Q2 is third because the free text of Q1
  // takes the second place. The last cell lists the missing values, two codes for the single
  // closed question and two for the number.
  for (const std::string& part : {std::string("Q1,1,") + std::string(255, 'L') + ",Nominal,Input,8,Right,F8.2,F8.2,-1; -2",
                                  std::string("Q2,3,Texte de AGE,Nominal,Input,8,Right,F8.2,F8.2,-999999.99; -888888.88"),
                                  std::string("Q12_3,16,Texte de Age-,Nominal,Input,8,Left,A255"),
                                  std::string("Q5,6,Texte de d8,Scale,Input,8,Right,DATE11,DATE11"),
                                  std::string("Texte de Age--Un,.00,") + LireTexteRessource(1339), LireTexteRessource(1338),
                                  LireTexteRessource(1339), std::string("V\xc3\xaengt")})
    EXPECT_NE(d.find(part), std::string::npos) << part << "\n" << d.substr(0, 4000);
}

TEST(ExportSpss, ShortLabelNamesAndLoopsOfThreeAndTwo) {
  if (!PsppPresent()) GTEST_SKIP() << "pspp is not installed";
  CEnqueteSpss f;
  const std::string sav = f.module.Dossier().File("c.sav");
  const ResultatExportSpss r = f.Exporter(sav, {0, 1, 2, 3, 4, 7, 8, 9, 10}, true);
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  const Lignes lignes = CasPspp(sav);
  ASSERT_EQ(lignes.size(), 4u);
  // SPSS ignores case in names, so "age" after AGE becomes age1 and "Age-" becomes Age2. The
  // reserved word "to" becomes To2, and "#1", which has no letter, becomes Q. LQ and LN are in the
  // same loops, so they alternate by combination instead of forming two blocks.
  const std::vector<std::string> noms = {"stvisitd", "stvis_1", "AGE", "age1", "To2", "d8", "LQ",     "LN",
                                         "LQ1",      "LN1",     "LQ2", "LN2",  "LQ3",    "LN3",    "LQ4",
                                         "LN4",      "LQ5",     "LN5", "Age2_0", "Age2_1", "Age2_2", "Age2_3", "Q"};
  EXPECT_EQ(lignes[0], noms);
  // The first interview's loop cells: (b1,i1) 2 and 7, (b1,i2) -1 and a
  // null number in loops, then no rows (system-missing numbers).
  EXPECT_EQ(lignes[1][5], "03/15/2024");
  // Columns 6 to 17 are the 6 combinations of the loops with 2 questions each.
  const std::vector<std::string> boucle(lignes[1].begin() + 6, lignes[1].begin() + 18);
  // Here the inner loop turns fastest: (b1,i1) comes first, then (b1,i2). A combination without a
  // row gives -2 for the closed question but a blank for the number, while a row with a null
  // number gives -888888.88.
  EXPECT_EQ(boucle, (std::vector<std::string>{"2", "7", "-1", "-888888.88", "-2", " ", "-2", " ", "-2", " ", "-2",
                                              " "}));
  const std::string d = DictionnairePspp(sav);
  EXPECT_NE(d.find("LN,8,Texte de LN,Nominal,Input,8,Right,F8.2,F8.2,-999999.99; -888888.88"), std::string::npos) << d;
}

TEST(ExportSpss, ASurveyWithoutResponseTablesWritesNoFile) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("vide.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  const std::string sav = module.Dossier().File("vide.sav");
  // The message about the missing tables has to be answered, and the Pending check at the end
  // proves that it was shown.
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1341));
  const ResultatExportSpss r = ExporterSPSS(sav, 0, {}, false);
  EXPECT_EQ(r.issue, IssueExport::SansTables);
  EXPECT_FALSE(std::filesystem::exists(sav));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(ExportSpss, AFailedExportLeavesTheEarlierFileWholeAndNoPartialFile) {
  CEnqueteSpss f;
  const std::string sav = f.module.Dossier().File("e.sav");
  // Known content that both failed exports below must leave untouched.
  ASSERT_TRUE(platform::files::WriteFileAtomic(sav, "earlier"));
  // A name SPSS refuses ends the export at that question, file closed.
  TabQuestions[2].LibelleCourt = "AND";  // a reserved word
  nuvtest::Prompter().AnswerMessage(IDOK, "Error while creating question");
  // The short names are needed for this refusal, since with numbered names the label would not be
  // used as the name.
  const ResultatExportSpss refus = ExporterSPSS(sav, 2, {2, 3}, true);
  EXPECT_EQ(refus.issue, IssueExport::Echec);
  EXPECT_EQ(LireTout(sav), "earlier");
  // Puts the label back, so that the second failure has the index as its one cause.
  TabQuestions[2].LibelleCourt = "age";
  // A response table without its key fails the export (a missing answer
  // column is only an unanswered question).
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // The table and its rows remain; what goes is the index used to look up answers by key.
    base.DeleteIndex(NomTableReponse(1), "PrimaryKey");
  }
  nuvtest::Prompter().AnswerMessage(IDOK);
  const ResultatExportSpss r = ExporterSPSS(sav, 1, {2}, false);
  EXPECT_EQ(r.issue, IssueExport::Echec);
  EXPECT_FALSE(r.erreur.empty());
  EXPECT_EQ(LireTout(sav), "earlier");
  // The searched text has a dot after the file's name, so e.sav itself does not match but a
  // temporary file named after it would.
  for (const auto& e : std::filesystem::directory_iterator(f.module.Dossier().Path()))
    EXPECT_EQ(e.path().filename().string().find("e.sav."), std::string::npos) << e.path();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(ExportSpss, AKilledExportLeavesTheEarlierFileOrAWholeOne) {
  if (!PsppPresent()) GTEST_SKIP() << "pspp is not installed";
  CEnqueteSpss f;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.BeginTrans();
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // Keys 10 to 2999 add 2990 interviews to the fixture's 3. With the row of names the CSV has
    // 2994 rows, the number checked after a kill.
    for (int k = 10; k < 3000; ++k) {
      rs.AddNew();
      rs.SetField("Cle1", V::Long(k));
      rs.SetField("10;1", V::Long(10));
      rs.SetField("30;1", V::Text(Fois(20, "texte ")));
      rs.Update();
    }
    rs.Close();
    base.CommitTrans();
  }
  const std::string sav = f.module.Dossier().File("k.sav");
  zuzevitest::TuerPendantImport(
      sav, 6, 40,
      [&] {
        // The reply is queued inside the function, so each run of the export brings its own.
        nuvtest::Prompter().AnswerMessage(IDOK);
        return ExporterSPSS(sav, 3, {0, 2, 9}, false).issue == IssueExport::Fini;
      },
      [&](int tour) { EXPECT_EQ(CasPspp(sav).size(), 2994u) << "round " << tour; });
}

// -2 (not asked) is declared missing wherever it is written: the single
// closed Q1 with -1, every dummy of the multiple Age- alone. PSPP's
// dictionary and frequencies count it missing, and R haven reads it as
// user-defined missing.
TEST(ExportSpss, NotAskedIsAMissingValueForPsppAndR) {
  if (!PsppPresent()) GTEST_SKIP() << "pspp is not installed";
  CEnqueteSpss f;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    CEnqueteSpss::Ligne(base, 4, {});  // asked nothing
  }
  const std::string sav = f.module.Dossier().File("m.sav");
  ASSERT_EQ(f.Exporter(sav, {0, 9}, false).issue, IssueExport::Fini);
  const Lignes lignes = CasPspp(sav);
  ASSERT_EQ(lignes.size(), 5u);
  // The closed question and the three dummies are -2, and the two text variables are empty because
  // text has no such code.
  EXPECT_EQ(lignes[4], (std::vector<std::string>{"-2", "", "-2", "-2", "-2", ""}));
  const std::string d = DictionnairePspp(sav);
  for (const char* v : {"Q1,1,", "Q2_0,3,", "Q2_1,4,", "Q2_2,5,"}) {
    // The position after the name keeps Q1 apart from Q1_1, its text variable in second place.
    const std::size_t i = d.find(v);
    ASSERT_NE(i, std::string::npos) << v << "\n" << d;
    const std::string ligne = d.substr(i, d.find('\n', i) - i);
    // The single question declares both codes, while a dummy declares -2 alone because a
    // non-response is written there as 0.
    EXPECT_NE(ligne.find(std::string(v) == "Q1,1," ? ",-1; -2" : ",-2"), std::string::npos) << ligne;
  }
  // FREQUENCIES: Q1 one valid case of four, the dummy three; -2 in the
  // missing rows of both.
  const std::string sps = sav + ".freq.sps", txt = sav + ".freq.csv";
  { std::ofstream(sps) << "GET FILE='" << sav << "'.\nFREQUENCIES VARIABLES=Q1 Q2_0.\n"; }
  ASSERT_EQ(std::system(("pspp -O format=csv -o '" + txt + "' '" + sps + "' >/dev/null 2>&1").c_str()), 0);
  const std::string freq = LireTout(txt);
  // Q1 holds 3, -1, -2 and -2, so 1 valid and 3 missing; the dummy holds 1, 0, 0 and -2, so 3
  // valid and 1 missing.
  EXPECT_NE(freq.find("N,Valid,1,3\n,Missing,3,1\n"), std::string::npos) << freq;
  // One Oui is 25% of the 4 cases but 33.3% of the 3 valid ones; had -2 counted as valid, both
  // figures would be 25%.
  EXPECT_NE(freq.find(",Oui,1,25.0%,33.3%,100.0%\nMissing,-2.00,1,25.0%,,\n"), std::string::npos) << freq;
  EXPECT_NE(freq.find("Missing,-2.00,2,50.0%,,\n,-1.00,1,25.0%,,\n"), std::string::npos) << freq;
  // R haven: the declared values, and -2 missing once the user's codes are
  // taken as missing.
  if (std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") != 0) GTEST_SKIP() << "R haven is not installed";
  const std::string r = sav + ".R", out = sav + ".R.txt";
  {
    // With user_na the codes stay in the data together with their declaration, which the script
    // prints. zap_missing then turns them into NA before the mean.
    std::ofstream(r) << "library(haven)\nx <- read_sav('" << sav << "', user_na = TRUE)\n"
                     << "cat(attr(x$Q1, 'na_values'), '|', attr(x$Q2_0, 'na_values'), '|',\n"
                     << "    sum(is.na(x$Q1)), sum(is.na(x$Q2_0)), '|', mean(zap_missing(x$Q2_0), na.rm = TRUE), '\\n')\n";
  }
  ASSERT_EQ(std::system(("Rscript '" + r + "' > '" + out + "' 2>&1").c_str()), 0) << LireTout(out);
  // The mean is (1 + 0 + 0) / 3. If -2 were taken as a number it would be -0.25.
  EXPECT_EQ(LireTout(out), "-1 -2 | -2 | 3 1 | 0.3333333 \n");
}
