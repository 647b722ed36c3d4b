/*
 * Writes small survey files named ENQ with several extensions, runs ImporterQuestionFichiers on
 * the definition, and reads the Jet database it produces back through SQL. The helpers build the
 * fixed formats byte by byte, so a test can place a defect on a chosen line or column.
 * CQuatreFichiers holds the paths shared by the writing, importing and reading steps of a test.
 * Files must be written before the import, because only the path of the definition is passed and
 * the others are found beside it. The tests cover normal values, refused definitions, large
 * interview numbers and an import killed midway.
 */
#include "oldtools/import/Question.h"

#include <gtest/gtest.h>

#include <cstring>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "oldtools/import/Commun.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Module.h"
#include "oldtools/import/tests/Interruption.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// Returns the first field of each row in query order, so a caller that compares several rows needs
// an ORDER BY. A null field becomes the text "Null", which lets one vector comparison tell a null
// from an empty string.
std::vector<std::string> LireQuestion(const std::string& chemin, const std::string& sql) {
  jet::Database b = jet::Database::Open(chemin, true);
  jet::Recordset rs = b.OpenRecordset(sql, jet::dbOpenSnapshot);
  std::vector<std::string> v;
  for (; !rs.IsEOF(); rs.MoveNext()) v.push_back(rs.GetField(0).IsNull() ? "Null" : rs.GetField(0).ToText());
  return v;
}

// One variable of the survey: its width in bytes, its link (0 for none), its kind letter and its
// first column in the record, counted from 1.
struct VariableDef {
  int largeur, lien;
  std::string type;
  int debut;
};

// The definition file from its record table: header, then each section.
std::string Definition(const std::vector<VariableDef>& vs, int longueur, const std::vector<int>& premieres) {
  std::string f = "ENQUETE\r\n" + std::to_string(vs.size()) + "\r\n" + std::to_string(longueur) + "\r\n" +
                  std::to_string(premieres.size()) + "\r\n";
  for (const auto& v : vs) f += std::to_string(v.largeur) + "\r\n";
  for (std::size_t i = 0; i < vs.size(); ++i) f += "0\r\n";
  for (const auto& v : vs) f += std::to_string(v.lien) + "\r\n";
  for (const auto& v : vs) f += v.type + "\r\n";
  for (int p : premieres) f += std::to_string(p) + "\r\n";
  for (std::size_t i = 0; i < vs.size(); ++i) f += "0\r\n";
  for (const auto& v : vs) f += std::to_string(v.debut) + "\r";  // a carriage return alone ends a line too
  return f;
}

// Converts before padding so that the 3072 counts ANSI bytes; an accented letter would otherwise
// take two bytes and shift the labels that follow.
std::string Libelle(const std::string& texte) {
  std::string r = VersAnsi(texte);
  r.resize(3072, ' ');
  return r;
}

// Builds an 81-byte record: interview and variable as 16-bit numbers, low byte first, then the
// text padded with spaces. The text must fit in 77 ANSI bytes, since a longer one would lengthen
// the record and shift the next ones.
std::string Ouverte(std::int16_t interview, std::int16_t variable, const std::string& texte) {
  std::string r(81, ' ');
  r[0] = static_cast<char>(interview & 0xFF), r[1] = static_cast<char>((interview >> 8) & 0xFF);
  r[2] = static_cast<char>(variable & 0xFF), r[3] = static_cast<char>((variable >> 8) & 0xFF);
  const std::string t = VersAnsi(texte);
  r.replace(4, t.size(), t);
  return r;
}

// The paths are built from the module's folder, so `module` must stay declared before them. A
// failed assertion in Ecrire leaves only Ecrire, and the calling test goes on.
struct CQuatreFichiers {
  zuzevitest::CModule module;
  std::string def = module.Dossier().File("ENQ.def"), cible = module.Dossier().File("enq.qes");
  void Ecrire(const std::string& ext, const std::string& contenu) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(module.Dossier().File("ENQ." + ext), contenu));
  }
};

}  // namespace

// Four dashes are the missing value. With a last byte of 0x81 the number is 1, 0x20 in the third
// byte adds a quarter, giving 1.25, and 0x80 there makes it negative.
TEST(Question, FourBytesNumbers) {
  struct Cas {
    unsigned char b[4];
    std::string attendu;
  } cas[] = {
      {{0x2D, 0x2D, 0x2D, 0x2D}, "-999999.99"}, {{0, 0, 0, 0}, "0"}, {{0, 0, 0, 0x81}, "1"},
      {{0, 0, 0x80, 0x81}, "-1"},               {{0, 0, 0x20, 0x81}, "1.25"}, {{0, 0, 0, 3}, "8"},
  };
  for (const auto& c : cas) EXPECT_EQ(DecoderNombre4Octets(c.b).ToText(), c.attendu) << c.attendu;
}

TEST(Question, ASurveyOfTheFourFilesImportsWithItsEdgeCases) {
  CQuatreFichiers t;
  // Variables: a multiple question of two columns (1, 2), a single one (3),
  // a number (4), an open text (5), an unknown kind (6).
  const std::vector<VariableDef> vs = {{1, 0, "I", 1}, {1, 1, "I", 2}, {2, 0, "N", 3}, {4, 0, "U", 5}, {1, 0, "O", 9}, {1, 0, "X", 10}};
  // The widths 1+1+2+4+1+1 make the record length of 10. Question 1 starts at variable 1 and
  // question 2 at variable 3, so variable 2 is the second column of question 1.
  t.Ecrire("def", Definition(vs, 10, {1, 3, 4, 5, 6}));
  // One name per variable: "x" belongs to variable 2 and appears in no short label, and variables
  // 4 to 6, which have no line here, fall back to their numbers.
  t.Ecrire("col", "MARQ\r\nx\r\nAGE\r\n");
  const std::string long60(60, 'L');
  t.Ecrire("lab", Libelle("Marques\\1 Arabica\\2 Moka\\.\\") + Libelle(long60 + "\\1 Oui\\2 Non\\") +
                      Libelle("Revenu\\") + Libelle("") + Libelle("Divers\\"));
  std::string dat;
  // The explicit length 4 is needed because a string built from the literal alone would stop at
  // its first zero byte.
  dat += std::string("12") + "1 " + std::string("\0\0\x20\x81", 4) + "  ";
  dat += std::string("  ") + "3 " + std::string(4, '-') + "  ";
  dat += std::string("21") + "  " + std::string(4, '\0') + "  ";
  dat += "12345";  // a trailing part shorter than a record
  t.Ecrire("dat", dat);
  // Interview 9 does not exist among the three records, so its text must be dropped; interview 2
  // has no text and must read as null.
  t.Ecrire("opn", Ouverte(1, 5, "très bien") + Ouverte(9, 5, "autre") + Ouverte(3, 5, "moyen"));
  std::string erreur;
  ASSERT_TRUE(ImporterQuestionFichiers(t.def, t.cible, erreur)) << erreur;
  const std::string& c = t.cible;
  EXPECT_EQ(LireQuestion(c, "SELECT [LibelleCourt] FROM [Questionnaire] ORDER BY [CodeQuestion]"),
            (std::vector<std::string>{"MARQ (Marques)", "AGE (" + std::string(44, 'L') + ")", "4 (Revenu)", "5", "6 (Divers)"}));
  // "AGE (" takes 5 characters and ")" one, so the 60-letter label is cut to 44 to keep the whole
  // within 50.
  EXPECT_EQ(LireQuestion(c, "SELECT [LibelleCourt] FROM [Questionnaire] WHERE [CodeQuestion]=2")[0].size(), 50u);
  // The unknown kind "X" is stored as type 1 like a closed question; only its PictureType of 0
  // sets it apart.
  EXPECT_EQ(LireQuestion(c, "SELECT [TypeQuestion] FROM [Questionnaire] ORDER BY [CodeQuestion]"),
            (std::vector<std::string>{"1", "1", "5", "4", "1"}));
  EXPECT_EQ(LireQuestion(c, "SELECT [PictureType] FROM [Questionnaire] ORDER BY [CodeQuestion]"),
            (std::vector<std::string>{"1", "1", "1", "1", "0"}));
  EXPECT_EQ(LireQuestion(c, "SELECT [NbMaxReponse] FROM [Questionnaire] WHERE [CodeQuestion]=1"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(LireQuestion(c, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=1 ORDER BY [OrdreModalite]"),
            (std::vector<std::string>{"Arabica", "Moka"}));
  // The codes are read from the base rather than assumed, as the answers must hold the stored
  // codes and not the digits of the data file.
  const auto m1 = LireQuestion(c, "SELECT [CodeModalite] FROM [Modalite] WHERE [CodeQuestion]=1 ORDER BY [OrdreModalite]");
  const auto m2 = LireQuestion(c, "SELECT [CodeModalite] FROM [Modalite] WHERE [CodeQuestion]=2 ORDER BY [OrdreModalite]");
  auto col = [&](const char* champ) { return LireQuestion(c, std::string("SELECT [") + champ + "] FROM [NUV Reponse1] ORDER BY [Cle1]"); };
  // A blank question gives -1 in its first column and null in the second. Answer 3 of question 2
  // matches neither label and also gives null.
  EXPECT_EQ(col("1;1"), (std::vector<std::string>{m1[0], "-1", m1[1]}));
  EXPECT_EQ(col("1;2"), (std::vector<std::string>{m1[1], "Null", m1[0]}));
  EXPECT_EQ(col("2;1"), (std::vector<std::string>{m2[0], "Null", "-1"}));
  EXPECT_EQ(col("3;1"), (std::vector<std::string>{"1.25", "-999999.99", "0"}));
  EXPECT_EQ(col("4;1"), (std::vector<std::string>{"très bien", "Null", "moyen"}));
  // The common library reads the questionnaire back.
  CQuestionnaire q;
  CDBStructure magasin(c);
  ASSERT_TRUE(magasin.Open(true));
  ASSERT_TRUE(magasin.LireQuestions(q));
  ASSERT_TRUE(magasin.LireModalites(q));
  EXPECT_EQ(q.GetNbreQuestion(), 5);
  EXPECT_FALSE(platform::files::PathExists(t.module.Dossier().File("ENQ.xyz")));
}

TEST(Question, HostileDefinitionsStopNamingTheFileAndLine) {
  const std::vector<VariableDef> vs = {{1, 0, "N", 1}, {1, 0, "N", 2}};
  const std::string bon = Definition(vs, 2, {1, 2});
  struct Cas {
    const char* quoi;
    std::string def;
    std::string attendu;
  } cas[] = {
      {"cut short", bon.substr(0, bon.size() - 6), "ligne"},
      {"huge count", "x\r\n2000000000\r\n2\r\n1\r\n1\r\n", "ligne 2"},
      {"width above 32767", Definition({{40000, 0, "N", 1}}, 2, {1}), "ligne 5"},
      {"link out of range", Definition({{1, 0, "N", 1}, {1, 3, "N", 2}}, 2, {1}), "ligne 10"},
      {"first variable out of range", Definition(vs, 2, {1, 3}), "ligne 14"},
      {"question count above 16 bits", "x\r\n1\r\n2\r\n40000\r\n", "ligne 4"},
  };
  for (const auto& c : cas) {
    CQuatreFichiers t;
    t.Ecrire("def", c.def);
    // An empty data file is present so that the refusal can only come from the definition.
    t.Ecrire("dat", "");
    std::string erreur;
    EXPECT_FALSE(ImporterQuestionFichiers(t.def, t.cible, erreur)) << c.quoi;
    EXPECT_NE(erreur.find("ENQ.def"), std::string::npos) << c.quoi << ": " << erreur;
    EXPECT_NE(erreur.find(c.attendu), std::string::npos) << c.quoi << ": " << erreur;
    EXPECT_FALSE(platform::files::PathExists(t.cible)) << c.quoi;
    // The missing "col" and "lab" are not created.
    EXPECT_FALSE(platform::files::PathExists(t.module.Dossier().File("ENQ.col"))) << c.quoi;
    EXPECT_FALSE(platform::files::PathExists(t.module.Dossier().File("ENQ.lab"))) << c.quoi;
  }
  CQuatreFichiers t;
  t.Ecrire("def", bon);
  std::string erreur;
  EXPECT_FALSE(ImporterQuestionFichiers(t.def, t.cible, erreur));  // no "dat"
  EXPECT_NE(erreur.find("ENQ.dat"), std::string::npos) << erreur;
  EXPECT_FALSE(ImporterQuestionFichiers(t.def, t.def, erreur));
  // An empty "dat" means zero interviews, while an absent one stops the import. The labels and
  // names are still absent here, so both questions are named by their variable number.
  t.Ecrire("dat", "");
  ASSERT_TRUE(ImporterQuestionFichiers(t.def, t.cible, erreur)) << erreur;  // no interviews
  EXPECT_TRUE(LireQuestion(t.cible, "SELECT [Cle1] FROM [NUV Reponse1]").empty());
  EXPECT_EQ(LireQuestion(t.cible, "SELECT [LibelleCourt] FROM [Questionnaire] ORDER BY [CodeQuestion]"),
            (std::vector<std::string>{"1", "2"}));
}

TEST(Question, InterviewNumbersGoPast16Bits) {
  CQuatreFichiers t;
  t.Ecrire("def", Definition({{1, 0, "O", 1}}, 1, {1}));
  const int n = 32770;
  t.Ecrire("dat", std::string(n, ' '));
  std::string opn;
  // The 16-bit field wraps: 32768 is written as -32768 and 32770 as -32766. The text "dernier"
  // must still reach interview 32770.
  for (int i = 1; i <= n; ++i) opn += Ouverte(static_cast<std::int16_t>(i), 1, i == n ? "dernier" : "");
  t.Ecrire("opn", opn);
  std::string erreur;
  ASSERT_TRUE(ImporterQuestionFichiers(t.def, t.cible, erreur)) << erreur;
  EXPECT_EQ(LireQuestion(t.cible, "SELECT [Cle1] FROM [NUV Reponse1]").size(), static_cast<std::size_t>(n));
  EXPECT_EQ(LireQuestion(t.cible, "SELECT [1;1] FROM [NUV Reponse1] WHERE [Cle1]=" + std::to_string(n)),
            (std::vector<std::string>{"dernier"}));
}

TEST(Question, AnImportKilledAtAnyMomentLeavesTheOldTargetOrTheWholeNewOne) {
  CQuatreFichiers t;
  t.Ecrire("def", Definition({{1, 0, "N", 1}, {4, 0, "U", 2}}, 5, {1, 2}));
  t.Ecrire("lab", Libelle("Sexe\\1 F\\2 H\\") + Libelle("Age\\"));
  const int n = 4000;
  std::string dat;
  for (int i = 0; i < n; ++i) dat += std::string(i % 2 ? "1" : "2") + std::string("\0\0\0\x81", 4);
  t.Ecrire("dat", dat);
  // The rounds kill the child after about 0, 25, 50 and so on up to 150 ms, and the eighth lets it
  // finish. A new target counts as whole when it holds the 4000 interviews.
  zuzevitest::TuerPendantImport(
      t.cible, 8, 25,
      [&] {
        std::string e;
        return ImporterQuestionFichiers(t.def, t.cible, e);
      },
      [&](int tour) {
        EXPECT_EQ(LireQuestion(t.cible, "SELECT [Cle1] FROM [NUV Reponse1]").size(), static_cast<std::size_t>(n)) << tour;
      });
}
