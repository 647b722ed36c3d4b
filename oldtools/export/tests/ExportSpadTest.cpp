// The SPAD base compared with golden text built from the file's outline,
// over a written survey; the number format, the combinations of loops, a
// long matrix row, a killed export.
#include "oldtools/export/ExportSpad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "oldtools/export/tests/Questions.h"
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

namespace {

// Binary mode keeps the CR LF pairs that the golden text holds. A file that cannot be opened gives
// an empty string, so a missing export shows up as a text mismatch and not as an error here.
std::string LireSpad(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The last line gets its CR LF too, so a golden text matches only if the export ends with a line
// break after its closing ");".
std::string Joindre(const std::vector<std::string>& lignes) {
  std::string r;
  for (const std::string& l : lignes) r += l + "\r\n";
  return r;
}

// Adds one record. A column that champs does not name is not set, which is how the fixture writes
// an unanswered question.
void AjouterLigneSpad(jet::Recordset& rs, const zuzevitest::Champs& champs) {
  rs.AddNew();
  for (const auto& [nom, valeur] : champs) rs.SetField(nom, valeur);
  rs.Update();
}

// 0 closed Q"1 with no-answer (Un, De"ux, Trois), 1 multiple M (A, B) in
// two slots, 2 numeric N (upper bound 100), 3 open O, 4 loop B (b1, b2)
// { 5 closed L (x, y) }.
struct CEnqueteSpad {
  // Declared as a member so that it exists before the constructor body, which takes its folder
  // from it, and stays until the test is done with the survey.
  zuzevitest::CModule module;
  CEnqueteSpad() {
    // This text comes back in the golden file as the label of the fourth modality of Q"1, after
    // its three written replies.
    LibelleNonReponse = "NR";
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    // EXPECT and not ASSERT: the fatal macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(CreerBaseEnquete());
    {
      // The writer lives in its own block, so it is destroyed before LireQuestionnaire reads the
      // survey below.
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      // The second number is the question's code, which names its columns: code 10 is stored in
      // "10;1". The last positional number is the loop level: L below has level 2, so its answers
      // go to response table 2, keyed by Cle1 and Cle2.
      e.Question(0, 10, "Q\"1", 1, 1, 1, {{"EstNonReponse", V::Bool(true)}, {"NroTableReponse", 0}});
      e.Reponse(10, 0, "Un", 1);
      e.Reponse(10, 1, "De\"ux", 2);
      e.Reponse(10, 2, "Trois", 3);
      e.Question(1, 20, "M", 1, 1, 1, {{"EstMultiple", V::Bool(true)}, {"NbMaxReponse", 2}, {"NroTableReponse", 0}});
      e.Reponse(20, 0, "A", 1);
      e.Reponse(20, 1, "B", 2);
      e.Question(2, 30, "N", 1, 5, 1, {{"BorneMin", -999999.99}, {"BorneMax", 100.0}, {"NroTableReponse", 0}});
      e.Question(3, 40, "O", 1, 4, 1, {{"NroTableReponse", 0}});
      e.Question(4, 50, "B", 2, 1, 1, {{"NbMaxReponse", 2}, {"NroTableReponse", 0}});
      // The reply codes of the loop are the Cle2 values of the rows in table 2, so 501 and 502
      // must stay the same in both places.
      e.Reponse(50, 0, "b1", 501);
      e.Reponse(50, 1, "b2", 502);
      e.Question(5, 60, "L", 1, 1, 2, {{"NroTableReponse", 0}});
      e.Reponse(60, 0, "x", 1);
      e.Reponse(60, 1, "y", 2);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // The first interview becomes matrix row (2,1,1,2.5,1,2). Both slots of M are filled, so M1
    // and M2 are 1 (Oui), and L is x under b1 and y under b2.
    AjouterLigneSpad(t1, {{"Cle1", V::Long(1)}, {"10;1", V::Long(2)}, {"20;1", V::Long(1)}, {"20;2", V::Long(2)},
                          {"30;1", V::Double(2.5)}});
    // Row (4,0,0,999999,2,0): the non-response -1 becomes modality 4, the unanswered M gives 0 for
    // both of its variables, and -999999.99 becomes the missing number 999999. Under b2 there is
    // no row, hence the last 0.
    AjouterLigneSpad(t1, {{"Cle1", V::Long(2)}, {"10;1", V::Long(-1)}, {"30;1", V::Double(-999999.99)}});
    // Row (0,2,1,4.5,0,0): M holds B alone, so M1 is 2 (Non) and M2 is 1 (Oui). A question without
    // an answer is 0, unlike Q"1 of the second interview, where the non-response has a modality of
    // its own.
    AjouterLigneSpad(t1, {{"Cle1", V::Long(3)}, {"20;1", V::Long(2)}, {"30;1", V::Double(4.5)}});
    jet::Recordset t2 = base.OpenRecordset(NomTableReponse(2), jet::dbOpenTable);
    AjouterLigneSpad(t2, {{"Cle1", V::Long(1)}, {"Cle2", V::Long(501)}, {"60;1", V::Long(1)}});
    AjouterLigneSpad(t2, {{"Cle1", V::Long(1)}, {"Cle2", V::Long(502)}, {"60;1", V::Long(2)}});
    AjouterLigneSpad(t2, {{"Cle1", V::Long(2)}, {"Cle2", V::Long(501)}, {"60;1", V::Long(2)}});
  }
};

// The creation date is fixed text, so a test that compares with these lines must pass the same
// date to ExporterBaseSpad.
const std::vector<std::string> kDebutSpad = {
    "BASE = (", "CONTENU = (", "MEMO , FICHIER, ENTETE, VARIABLES, INDIVIDUS, MATRICE_RECTANGLE", "),",
    "MEMO =(", "\"\"", "),", "FICHIER =(", "date_creation = \"17/12/2026\"", "),"};

// The counts must agree with each other. For the full survey, 6 variables are 1 continuous and 5
// nominal, and the 12 modalities are 4 for Q"1 with its non-response and 2 for each of M1, M2, L1
// and L2; maximum is the largest of these, 4.
std::vector<std::string> EnteteSpad(int individus, int variables, int continues, int nominales, int modalites,
                                    int maximum) {
  // The title is fixed too and equals the stem of the fixture's enquete.qes. The test that writes
  // large.qes does not use this helper.
  return {"ENTETE =(", "titre = \"enquete\",", "sous_titre = \"\",",
          "nombre_individus = " + std::to_string(individus) + ",", "long_ident_individus = 6,",
          "long_libel_individus = 4,", "nombre_variables = " + std::to_string(variables) + ",",
          "long_ident_variables = 4,", "long_libel_variables = 60,",
          "nombre_variables_continues = " + std::to_string(continues) + ",", "nombre_intervalles = 60,",
          "maximum_intervalles = 5,", "nombre_variables_nominales = " + std::to_string(nominales) + ",",
          "nombre_variables_texte = 0,", "nombre_modalites = " + std::to_string(modalites) + ",",
          "long_ident_modalites = 4,", "long_libel_modalites = 20,",
          "maximum_modalites = " + std::to_string(maximum) + ",", "type_mesure = nil,", "libel_type_mesure = \"\",",
          "manquante_continue = 999999.0,", "manquante_nominale = 0,", "recodage_nominale = non,",
          "manquante_texte = \"\"", "),"};
}

}  // namespace

TEST(ExportSpad, NumbersAreWrittenWithAPointAndFifteenDigits) {
  // Fifteen significant digits hide the binary error of 0.1 + 0.2, and a sixteen-digit integer is
  // rounded and goes to exponent form. The exponent has a sign and at least two digits. The
  // no-number value -999999.99 gives "0.", so the 999999 seen in the matrix does not come from
  // formatting that value here.
  const std::pair<double, const char*> cas[] = {
      {-999999.99, "0."}, {0, "0"},        {2.5, "2.5"},       {-2.5, "-2.5"},
      {1E+30, "1E+30"},   {-1E+30, "-1E+30"}, {999999, "999999"}, {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"}, {0.1 + 0.2, "0.3"}, {123456789012345, "123456789012345"},
      {1234567890123456, "1.23456789012346E+15"}, {0.0001, "0.0001"}, {1.5e-7, "1.5E-07"}, {-888888.88, "-888888.88"}};
  for (const auto& [x, attendu] : cas) EXPECT_EQ(FormaterNombreSpad(x), attendu) << x;
  // A decimal-comma locale changes nothing.
  zuzevitest::CLocaleNumerique fr("fr_FR.UTF-8");
  // The separator is a global that outlives this test, so it is set back to a point after the
  // check. The check is an EXPECT, which lets the reset run even when it fails.
  SeparateurDecimal = ",";
  EXPECT_EQ(FormaterNombreSpad(2.5), "2.5");
  SeparateurDecimal = ".";
  // The number is padded to five digits but never cut: 100000 simply makes a longer identifier.
  for (const auto& [k, attendu] : std::vector<std::pair<int, const char*>>{
           {1, "I00001"}, {99999, "I99999"}, {100000, "I100000"}, {1234567, "I1234567"}})
    EXPECT_EQ(IdentifiantIndividuSpad(k), attendu);
}

TEST(ExportSpad, CombinationsTurnTheInnermostLoopSlowest) {
  zuzevitest::CModule module;
  using zuzevitest::AjouterElement;
  using zuzevitest::Iterations;
  // The second number is the reply's code, which DecoderCombinaison returns as a key. The position
  // of the reply in this list is what goes into the identifier.
  const std::int16_t b = AjouterElement("B", 2, 1, {{"o1", 11}, {"o2", 12}, {"o3", 13}});
  const std::int16_t i = AjouterElement("I", 2, 2, {{"i1", 21}, {"i2", 22}});
  const std::int16_t q = AjouterElement("Q", 1, 3);
  (void)q;
  // The loops are listed from the innermost outwards, the reverse of the order of the keys that
  // come back.
  const std::vector<std::int16_t> boucles = {i, b};
  EXPECT_EQ(DonnerNbCombinaisons(boucles), 6);
  // With no loop there is still one combination, so a question outside loops gives one variable
  // and not zero.
  EXPECT_EQ(DonnerNbCombinaisons({}), 1);
  struct Cas {
    std::int32_t j;
    std::vector<std::int32_t> cles;
    const char* ident;
    const char* libelle;
  };
  for (const Cas& c : std::vector<Cas>{{0, {11, 21}, "11", "i1 o1 "},
                                       {2, {13, 21}, "13", "i1 o3 "},
                                       {3, {11, 22}, "21", "i2 o1 "},
                                       {5, {13, 22}, "23", "i2 o3 "}}) {
    std::vector<std::int32_t> cles;
    std::string ident, libelle;
    DecoderCombinaison(c.j, boucles, cles, ident, libelle);
    EXPECT_EQ(cles, c.cles) << c.j;
    EXPECT_EQ(ident, c.ident) << c.j;
    EXPECT_EQ(libelle, c.libelle) << c.j;
  }
  // The outputs start with old content to show that decoding replaces it and does not append to
  // it, even when there is no loop to decode.
  std::vector<std::int32_t> cles = {7};
  std::string ident = "x", libelle = "y";
  DecoderCombinaison(0, {}, cles, ident, libelle);
  EXPECT_TRUE(cles.empty());
  EXPECT_EQ(ident + libelle, "");
}

TEST(ExportSpad, TheBaseMatchesItsGoldenText) {
  CEnqueteSpad f;
  const std::string chemin = f.module.Dossier().File("base.sba");
  // An existing file must be replaced completely; a remnant of this text would break the
  // comparison.
  ASSERT_TRUE(platform::files::WriteFileAtomic(chemin, "earlier"));
  // The selection leaves out index 4, the loop itself. Six variables come out of five questions:
  // Q"1 gives 1, M gives 1 per reply, N gives 1, the open O gives none, and L gives 1 per brand of
  // B.
  const ResultatExportSpad r = ExporterBaseSpad(chemin, 5, {0, 1, 2, 3, 5}, "17/12/2026");
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  EXPECT_EQ(r.individus, 3);
  EXPECT_EQ(r.variables, 6);
  // After a variable's label come the number of individuals without a value and their share: 1 of
  // 3 for Q"1, 2 of 3 for L under b2. For N the two answers 2.5 and 4.5 give a mean of 3.5 and a
  // deviation of 1, which is a division by 2 and not by 1. The upper bound 100 is the question's
  // own.
  std::vector<std::string> l = kDebutSpad;
  for (const std::string& e : EnteteSpad(3, 6, 1, 5, 12, 4)) l.push_back(e);
  // The double quotes of Q"1 and De"ux are written as apostrophes.
  for (const char* e : {"VARIABLES = (",
                        "(1, nominal, \"\", \"Q'1\",\"Texte de Q'1\",1,0.333333333333333, 1, 4,",
                        "4,(",
                        "(1, \"Un\",\"Un\",0,0),",
                        "(2, \"De'ux\",\"De'ux\",1,1),",
                        "(3, \"Trois\",\"Trois\",0,0),",
                        "(4, \"NR\",\"NR\",1,1))),",
                        "(2, nominal, \"\", \"M1\",\"Texte de M A\",1,0.333333333333333, 1, 2,",
                        "2,(",
                        "  (1,\"Oui\",\"Oui\",1,1),",
                        "  (2,\"Non\",\"Non\",1,1))),",
                        "(3, nominal, \"\", \"M2\",\"Texte de M B\",1,0.333333333333333, 1, 2,",
                        "2,(",
                        "  (1,\"Oui\",\"Oui\",2,2),",
                        "  (2,\"Non\",\"Non\",0,0))),",
                        "(4, continu, \"\", \"N\",\"Texte de N\",1,0.333333333333333,2.5,100,",
                        "3.5,1,2.5,4.5,1,(",
                        "(0.0, 0))),",
                        "(5, nominal, \"\", \"L1\",\"Texte de Lb1 \",1,0.333333333333333, 1, 2,",
                        "2,(",
                        "(1, \"x\",\"x\",1,1),",
                        "(2, \"y\",\"y\",1,1))),",
                        "(6, nominal, \"\", \"L2\",\"Texte de Lb2 \",2,0.666666666666667, 1, 2,",
                        "2,(",
                        "(1, \"x\",\"x\",0,0),",
                        "(2, \"y\",\"y\",1,1))),",
                        "),",
                        "INDIVIDUS = (",
                        "(1, \"I00001\",\"\"),",
                        "(2, \"I00002\",\"\"),",
                        "(3, \"I00003\",\"\"),",
                        "),",
                        "MATRICE_RECTANGLE = (",
                        "(2,1,1,2.5,1,2)",
                        "(4,0,0,999999,2,0)",
                        "(0,2,1,4.5,0,0)",
                        "),",
                        ");"})
    l.push_back(e);
  EXPECT_EQ(LireSpad(chemin), Joindre(l));
}

TEST(ExportSpad, NoIndividualAndNoResponseTables) {
  CEnqueteSpad f;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // The rows go but the tables stay, so the first export still finishes, with empty lists, and
    // does not end with SansTables.
    base.Execute("DELETE FROM [" + NomTableReponse(2) + "]");
    base.Execute("DELETE FROM [" + NomTableReponse(1) + "]");
  }
  const std::string chemin = f.module.Dossier().File("vide.sba");
  const ResultatExportSpad r = ExporterBaseSpad(chemin, 1, {2}, "17/12/2026");
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  std::vector<std::string> l = kDebutSpad;
  // The one variable N is continuous, so the modality counts are 0 as well. Its upper bound of 100
  // remains, because it comes from the question and not from the answers.
  for (const std::string& e : EnteteSpad(0, 1, 1, 0, 0, 0)) l.push_back(e);
  // With no individual the ratios and statistics are 0.
  for (const char* e : {"VARIABLES = (", "(1, continu, \"\", \"N\",\"Texte de N\",0,0,0,100,", "0,0,0,0,1,(",
                        "(0.0, 0))),", "),", "INDIVIDUS = (", "),", "MATRICE_RECTANGLE = (", "),", ");"})
    l.push_back(e);
  EXPECT_EQ(LireSpad(chemin), Joindre(l));
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    // Now the tables themselves are dropped, which is a different outcome from having no rows: a
    // message, the SansTables result and no file.
    SupprimerTablesReponse(base);
  }
  const std::string sans = f.module.Dossier().File("sans.sba");
  // The reply must be queued before the export asks for it. The Pending check at the end proves
  // that the message did appear.
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1341));
  EXPECT_EQ(ExporterBaseSpad(sans, 1, {2}).issue, IssueExport::SansTables);
  EXPECT_FALSE(std::filesystem::exists(sans));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(ExportSpad, ARowOverFourThousandCharactersGoesOnAfterAComma) {
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("large.qes");
  ASSERT_TRUE(CreerBaseEnquete());
  {
    zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(0, 10, "B", 2, 1, 1, {{"NroTableReponse", 0}});
    for (int r = 0; r < 30; ++r) e.Reponse(10, r, ("b" + std::to_string(r)).c_str(), 1000 + r);
    e.Question(1, 20, "I", 2, 1, 2, {{"NroTableReponse", 0}});
    for (int r = 0; r < 24; ++r) e.Reponse(20, r, ("i" + std::to_string(r)).c_str(), 2000 + r);
    // N lies inside both loops, so it gives 30 x 24 = 720 variables.
    e.Question(2, 30, "N", 1, 5, 3, {{"NroTableReponse", 0}});
  }
  std::string erreur;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  ASSERT_TRUE(CreerTablesReponse(&erreur)) << erreur;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // The interview exists in table 1 and nothing is written at the level of N, so the 720 cells
    // of its row are missing values.
    AjouterLigneSpad(t1, {{"Cle1", V::Long(1)}});
  }
  const std::string chemin = module.Dossier().File("large.sba");
  const ResultatExportSpad r = ExporterBaseSpad(chemin, 1, {2}, "17/12/2026");
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  EXPECT_EQ(r.variables, 720);
  const std::string texte = LireSpad(chemin);
  // 23 is the length of the searched heading with its CR LF, so debut points at the first
  // character of the matrix.
  const std::size_t debut = texte.find("MATRICE_RECTANGLE = (\r\n") + 23;
  // The match covers the end of the matrix and of the file, and fin excludes the line break before
  // it.
  const std::size_t fin = texte.find("\r\n),\r\n);\r\n", debut);
  ASSERT_NE(fin, std::string::npos);
  const std::string matrice = texte.substr(debut, fin - debut);
  // The row's 720 missing cells: 571 cells and their commas make 3998
  // characters, the 572nd passes 4000 and ends the first line.
  std::string rangee = "(";
  // A cell is 7 characters with its comma, and the last one has the same width because the bracket
  // takes the comma's place.
  for (int k = 0; k < 720; ++k) rangee += k + 1 < 720 ? "999999," : "999999)";
  // The cut is at 1 + 572 x 7 = 4005 characters, just after a comma. The other 148 cells, 1036
  // characters, make the second line.
  EXPECT_EQ(matrice, rangee.substr(0, 4005) + "\r\n" + rangee.substr(4005));
}

TEST(ExportSpad, AKilledExportLeavesTheEarlierFileOrAWholeOne) {
  CEnqueteSpad f;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.BeginTrans();
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // Keys 10 to 3999 add 3990 interviews to the fixture's 3, hence the individual 3993 looked for
    // below.
    for (int k = 10; k < 4000; ++k) AjouterLigneSpad(t1, {{"Cle1", V::Long(k)}, {"10;1", V::Long(1)}});
    // The recordset is closed before the transaction is committed, and the database itself closes
    // with the block, before the export starts.
    t1.Close();
    base.CommitTrans();
  }
  const std::string chemin = f.module.Dossier().File("k.sba");
  zuzevitest::TuerPendantImport(
      chemin, 6, 40, [&] { return ExporterBaseSpad(chemin, 3, {0, 2, 5}, "17/12/2026").issue == IssueExport::Fini; },
      [&](int tour) {
        // The closing lines show that the file is not cut short, and the last individual shows
        // that it comes from the large survey in full.
        const std::string t = LireSpad(chemin);
        EXPECT_TRUE(t.ends_with("\r\n),\r\n);\r\n")) << "round " << tour;
        EXPECT_NE(t.find("(3993, \"I03993\",\"\"),"), std::string::npos) << "round " << tour;
      });
}
