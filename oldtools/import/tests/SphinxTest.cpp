/*
 * Runs ImporterSphinxFichiers from end to end on source files built byte by byte in a fixture's
 * folder. Questionnaire and Enregistrement write two layouts that must agree, since the question
 * list decides how many bytes an answer record takes. CSphinx puts the .que, .rep and .ouv files
 * side by side; the import gets the path of the first, and the tests read the resulting database
 * through SQL and through the common library. The failing and killed imports check the other half
 * of the contract: the target path holds its former content or a complete survey, nothing in
 * between.
 */
#include "oldtools/import/Sphinx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstring>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// Sphinx files hold Windows-1252 texts.
std::string T(const std::string& s) { return VersAnsi(s) + std::string(1, '\0'); }
// Five empty texts, so five zero bytes, end the entry of each question here, whatever its type.
std::string Cinq() { return T("") + T("") + T("") + T("") + T(""); }

// One closed question (3 responses), a multiple one (max 3), numerics in
// codes 1, 3 and 7, an open one and a scale.
std::string Questionnaire(const char* version) {
  // The version and one more byte come without a closing zero, so the first text starts at offset
  // 5.
  std::string f = std::string(version) + "x";
  // Version 1016 has five texts before the question count, 1003 has four. With the wrong header
  // the reader would take "e" for the count, or the count for a text.
  f += std::string(version) == "1016" ? T("a") + T("b") + T("c") + T("d") + T("e") + T("6")
                                      : T("a") + T("b") + T("c") + T("d") + T("6");
  f += T("Marque préférée") + T("Marque") + T("1") + T("3") + T("A;B;C") + T("") + Cinq();
  // The list decides the responses, not the "99" before it: "A;;B ;C" gives A, B and C, the empty
  // part dropped and the space after B removed. The "2" after the list is the maximum number of
  // answers, and the question takes that many bytes in a record.
  f += T("Marques connues") + T("Connues") + T("2") + T("99") + T("A;;B ;C") + T("2") + T("") + Cinq();
  // The leading 1 is the storage code, a 16-bit integer; the letters after it change nothing. Code
  // 3 below is a 4-byte float, and for code 7 Enregistrement writes no bytes.
  f += T("Age") + T("Age") + T("4") + T("1xyz") + Cinq();
  f += T("Taille") + T("Taille") + T("4") + T("3") + Cinq();
  f += T("Note") + T("Note") + T("4") + T("7") + Cinq();
  f += T("Avis") + T("Avis") + T("6") + T("") + Cinq();
  return f;
}

// One interview takes 35 bytes: 1 for Marque, 2 for Connues, 2 for Age, 4 for Taille, 10 for Avis
// and 16 at the end. Nothing in the record names a question, so the order must stay that of
// Questionnaire.
std::string Enregistrement(std::uint8_t marque, std::uint8_t c1, std::uint8_t c2, std::int16_t age, float taille) {
  std::string r;
  r += static_cast<char>(marque);
  r += static_cast<char>(c1);
  r += static_cast<char>(c2);
  // Low byte first: 42 is written 2A 00 and -3 is written FD FF.
  r += static_cast<char>(age & 0xFF);
  r += static_cast<char>((age >> 8) & 0xFF);
  char b[4];
  std::memcpy(b, &taille, 4);
  r.append(b, 4);
  r += std::string(10, '\x55');  // the open question's own bytes, skipped
  r += std::string(16, '\0');
  return r;
}

struct CSphinx {
  zuzevitest::CModule module;
  std::string que, cible;
  CSphinx(const char* version = "1003") {
    que = module.Dossier().File("MARQUE.que");
    cible = module.Dossier().File("marque.qes");
    // EXPECT and not ASSERT, because ASSERT returns from its function with a value that a
    // constructor cannot give.
    EXPECT_TRUE(platform::files::WriteFileAtomic(que, Questionnaire(version)));
    // 336 bytes come before the first record. The first interview answers everything, the second
    // has the "no answer" values (0 and 32767) except for Taille, and the third picks response 4
    // of a question that has three.
    std::string rep = std::string(336, '\0') + Enregistrement(2, 3, 1, 42, 2.5f) + Enregistrement(0, 0, 0, 32767, 1.0f) +
                      Enregistrement(4, 1, 0, -3, 0.5f);
    EXPECT_TRUE(platform::files::WriteFileAtomic(module.Dossier().File("MARQUE.rep"), rep));
    // A text ends at "|" or at "*", so this holds three texts for the three interviews: "très
    // bien", an empty one between "|" and "*", and "moyen".
    EXPECT_TRUE(platform::files::WriteFileAtomic(module.Dossier().File("MARQUE.ouv"), VersAnsi("très bien|*moyen*")));
  }
};

// Gives the first column of the query as text, one entry per row. Null becomes the word "Null", so
// that an empty text and a missing value compare as different.
std::vector<std::string> Colonne(const std::string& chemin, const std::string& sql) {
  jet::Database b = jet::Database::Open(chemin, true);
  jet::Recordset rs = b.OpenRecordset(sql, jet::dbOpenSnapshot);
  std::vector<std::string> v;
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) v.push_back(rs.GetField(0).IsNull() ? "Null" : rs.GetField(0).ToText());
  return v;
}

}  // namespace

TEST(Sphinx, BothHeadersImportQuestionsAndInterviews) {
  for (const char* version : {"1003", "1016"}) {
    CSphinx s(version);
    std::string erreur;
    ASSERT_TRUE(ImporterSphinxFichiers(s.que, s.cible, erreur)) << version << ": " << erreur;
    EXPECT_EQ(CheminBaseEnquete, s.cible);
    const auto& c = s.cible;
    EXPECT_EQ(Colonne(c, "SELECT [LibelleLong] FROM [Questionnaire] ORDER BY [OrdreQuestion]"),
              (std::vector<std::string>{"Marque préférée", "Marques connues", "Age", "Taille", "Note", "Avis"}));
    // Single and multiple closed questions both become type 1, the three numerics type 5 and the
    // open one type 4.
    EXPECT_EQ(Colonne(c, "SELECT [TypeQuestion] FROM [Questionnaire] ORDER BY [OrdreQuestion]"),
              (std::vector<std::string>{"1", "1", "5", "5", "5", "4"}));
    EXPECT_EQ(Colonne(c, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=2 ORDER BY [OrdreModalite]"),
              (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Colonne(c, "SELECT [NbMaxReponse] FROM [Questionnaire] WHERE [CodeQuestion]=2"), (std::vector<std::string>{"2"}));
    // Sorted by code, the three responses of Marque take indexes 0 to 2 and those of Connues 3 to
    // 5. The checks below compare with these entries, so they don't depend on how codes are
    // numbered.
    const std::vector<std::string> codes = Colonne(c, "SELECT [CodeModalite] FROM [Modalite] ORDER BY [CodeModalite]");
    ASSERT_EQ(codes.size(), 6u);
    const std::string t = "[NUV Reponse1]";
    // Byte 2 is the second response, codes[1]; byte 0 is stored as -1, no answer; byte 4 is past
    // the last response and gives Null.
    EXPECT_EQ(Colonne(c, "SELECT [1;1] FROM " + t + " ORDER BY [Cle1]"), (std::vector<std::string>{codes[1], "-1", "Null"}));
    EXPECT_EQ(Colonne(c, "SELECT [2;1] FROM " + t + " ORDER BY [Cle1]"), (std::vector<std::string>{codes[5], "-1", codes[3]}));
    // The first record holds 3 then 1, so C goes to the first column and A to the second, in the
    // order of the bytes. A question without an answer has -1 in its first column and Null in the
    // next.
    EXPECT_EQ(Colonne(c, "SELECT [2;2] FROM " + t + " ORDER BY [Cle1]"), (std::vector<std::string>{codes[3], "Null", "Null"}));
    EXPECT_EQ(Colonne(c, "SELECT [3;1] FROM " + t + " ORDER BY [Cle1]"), (std::vector<std::string>{"42", "-999999.99", "-3"}));
    EXPECT_EQ(Colonne(c, "SELECT [4;1] FROM " + t + " ORDER BY [Cle1]"), (std::vector<std::string>{"2.5", "1", "0.5"}));
    // A storage code other than 1, 2 or 3 gives no value, not the last number read.
    EXPECT_EQ(Colonne(c, "SELECT [5;1] FROM " + t + " ORDER BY [Cle1]"),
              (std::vector<std::string>{"-999999.99", "-999999.99", "-999999.99"}));
    EXPECT_EQ(Colonne(c, "SELECT [6;1] FROM " + t + " ORDER BY [Cle1]"), (std::vector<std::string>{"très bien", "", "moyen"}));
    EXPECT_EQ(Colonne(c, "SELECT [CodeEnqueteur] FROM " + t), (std::vector<std::string>{"1", "1", "1"}));
    // The common library's store reads the questionnaire back.
    CQuestionnaire q;
    CDBStructure magasin(c);
    ASSERT_TRUE(magasin.Open(true));
    ASSERT_TRUE(magasin.LireQuestions(q));
    ASSERT_TRUE(magasin.LireModalites(q));
    ASSERT_EQ(q.GetNbreQuestion(), 6);
    EXPECT_EQ(q.GetQuestion(1).GetNbreModalite(), 3);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> faits;
    ASSERT_TRUE(magasin.GetInterviewIds(ids, seeds, agents, faits));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3}));
    // And the interviews, answer by answer.
    CMasqueSaisie m(&q);
    ASSERT_TRUE(magasin.ReadMasque(m, 1, false)) << magasin.GetLastError();
    // Finds an answer of m by question code; the empty list is the second argument that
    // FindResponse takes.
    auto reponse = [&](std::int32_t code) { return m.GetReponse(m.FindResponse(code, {})); };
    EXPECT_EQ(reponse(1).GetCodes(), (std::vector<std::int32_t>{std::stoi(codes[1])}));
    EXPECT_EQ(reponse(2).GetCodes(), (std::vector<std::int32_t>{std::stoi(codes[5]), std::stoi(codes[3])}));
    EXPECT_EQ(reponse(3).GetReponse(), "42");
    EXPECT_EQ(reponse(4).GetReponse(), "2.5");
    EXPECT_EQ(reponse(6).GetReponse(), "très bien");
    CMasqueSaisie m2(&q);
    ASSERT_TRUE(magasin.ReadMasque(m2, 2, false)) << magasin.GetLastError();
    EXPECT_EQ(m2.GetReponse(m2.FindResponse(1, {})).GetCodes(), (std::vector<std::int32_t>{-1}));
    EXPECT_EQ(m2.GetReponse(m2.FindResponse(6, {})).GetReponse(), "");
  }
}

TEST(Sphinx, ATargetThatIsASourceIsRefusedBeforeAnythingIsDeleted) {
  CSphinx s;
  // The sources are the three files the import reads, so the check must come before the old target
  // is replaced. The bytes are compared before and after the refusal.
  for (const std::string& cible : {s.que, s.module.Dossier().File("MARQUE.rep"), s.module.Dossier().File("MARQUE.ouv")}) {
    std::string avant, apres, erreur;
    ASSERT_TRUE(platform::files::ReadFile(cible, avant));
    EXPECT_FALSE(ImporterSphinxFichiers(s.que, cible, erreur));
    EXPECT_NE(erreur.find("Sphinx"), std::string::npos);
    ASSERT_TRUE(platform::files::ReadFile(cible, apres));
    EXPECT_EQ(avant, apres);
  }
}

TEST(Sphinx, TruncatedOrHostileSourcesStopWithTheirErrorAndLeaveNoDatabase) {
  CSphinx s;
  const std::string q = Questionnaire("1003");
  std::string rep;
  ASSERT_TRUE(platform::files::ReadFile(s.module.Dossier().File("MARQUE.rep"), rep));
  struct Cas {
    const char* nom;
    std::string que, rep, ouv;
    const char* attendu;
  };
  // Each case breaks one thing. "header cut" keeps 7 bytes, "1003xa" and its zero, so the second
  // text is missing; "partial record" leaves 34 of the last record's 35 bytes; 32767 fits 16 bits
  // but no question follows it. Several cases have an empty .ouv and still expect the error of an
  // earlier file, which fixes the order of the checks.
  const Cas cas[] = {
      {"questionnaire cut", q.substr(0, q.size() - 3), rep, VersAnsi("très bien|*moyen*"), "MARQUE.que"},
      {"header cut", q.substr(0, 7), rep, "x|", "MARQUE.que"},
      {"huge count", std::string("1003x") + T("a") + T("b") + T("c") + T("d") + T("32767"), rep, "", "MARQUE.que"},
      {"count beyond 16 bits", std::string("1003x") + T("a") + T("b") + T("c") + T("d") + T("99999"), rep, "", "MARQUE.que"},
      {"type 9", std::string("1003x") + T("a") + T("b") + T("c") + T("d") + T("1") + T("L") + T("C") + T("9"), rep, "", "type 9"},
      {"partial record", q, rep.substr(0, rep.size() - 1), VersAnsi("très bien|*moyen*"), "MARQUE.rep"},
      {"short label of 51", std::string("1003x") + T("a") + T("b") + T("c") + T("d") + T("1") + T("L") + T(std::string(51, 'c')),
       rep, "", "50 caract"},
      {"answer header cut", q, rep.substr(0, 100), "", "MARQUE.rep"},
      {"open text without end", q, rep, VersAnsi("très bien|moyen"), "MARQUE.ouv"},
  };
  // The three files are rewritten for each case, so no fault passes on to the next one. The target
  // doesn't exist at the start, so finding it after a case means that a failed import left it.
  for (const Cas& c : cas) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.que, c.que));
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.rep"), c.rep));
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.ouv"), c.ouv));
    std::string erreur;
    EXPECT_FALSE(ImporterSphinxFichiers(s.que, s.cible, erreur)) << c.nom;
    EXPECT_NE(erreur.find(c.attendu), std::string::npos) << c.nom << ": " << erreur;
    EXPECT_FALSE(platform::files::PathExists(s.cible)) << c.nom;
  }
  std::string erreur;
  // A path too short to hold a name and an extension must give an error, not a crash.
  EXPECT_FALSE(ImporterSphinxFichiers("ab", s.cible, erreur));
}

TEST(Sphinx, AnExistingTargetIsReplacedOnlyWhenTheImportEnds) {
  CSphinx s;
  ASSERT_TRUE(platform::files::WriteFileAtomic(s.cible, "ancienne"));
  // No "|" or "*" ends this text, so the import fails at the open answers. The second try has
  // three ended texts for the three records.
  ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.ouv"), "sans fin"));
  std::string erreur, contenu;
  EXPECT_FALSE(ImporterSphinxFichiers(s.que, s.cible, erreur));
  ASSERT_TRUE(platform::files::ReadFile(s.cible, contenu));
  EXPECT_EQ(contenu, "ancienne");
  ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.ouv"), "a|b|c|"));
  ASSERT_TRUE(ImporterSphinxFichiers(s.que, s.cible, erreur)) << erreur;
  EXPECT_TRUE(jet::Database::Open(s.cible, true).TableExists("NUV Reponse1"));
  // Nothing of the build is left beside the target.
  for (const auto& e : std::filesystem::directory_iterator(s.module.Dossier().Path()))
    EXPECT_EQ(e.path().filename().string().find(".import-"), std::string::npos) << e.path();
}

TEST(Sphinx, AnImportKilledAtAnyMomentLeavesTheOldTargetOrTheWholeNewOne) {
  CSphinx s;
  const int interviews = 3000;
  std::string rep(336, '\0'), ouv;
  // The comma keeps both appends in the loop body: each record needs its own open text, or the
  // import would run out of texts.
  for (int i = 0; i < interviews; ++i) rep += Enregistrement(1, 1, 2, static_cast<std::int16_t>(i), 1.5f), ouv += "t|";
  ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.rep"), rep));
  ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.ouv"), ouv));
  int anciennes = 0, nouvelles = 0;
  for (int tour = 0; tour < 12; ++tour) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.cible, "ancienne"));
    pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      std::string erreur;
      // _exit leaves at once, without running the destructors of the fixture or the test runner's
      // exit code in the child.
      _exit(ImporterSphinxFichiers(s.que, s.cible, erreur) ? 0 : 1);
    }
    // Kill it later at each round; the last round lets it end.
    const auto debut = std::chrono::steady_clock::now();
    const auto delai = std::chrono::milliseconds(tour * 20);
    int etat = 0;
    bool fini = false;
    // Rounds 0 to 10 wait 0 to 200 ms, in steps of 20. Round 11 has no delay to reach and stops
    // when the child ends, or after 60 seconds.
    while (!fini && (tour == 11 || std::chrono::steady_clock::now() - debut < delai)) {
      fini = waitpid(enfant, &etat, WNOHANG) == enfant;
      if (std::chrono::steady_clock::now() - debut > std::chrono::seconds(60)) break;
    }
    if (!fini) {
      kill(enfant, SIGKILL);
      // Reaps the child, so that it is surely gone before the target is read.
      waitpid(enfant, &etat, 0);
    }
    std::string contenu;
    ASSERT_TRUE(platform::files::ReadFile(s.cible, contenu));
    if (contenu == "ancienne") {
      ++anciennes;
      continue;
    }
    ++nouvelles;
    jet::Database b = jet::Database::Open(s.cible, true);
    EXPECT_EQ(b.OpenRecordset("SELECT [Cle1] FROM [NUV Reponse1]", jet::dbOpenSnapshot).RecordCount(), interviews)
        << "round " << tour;
  }
  std::printf("killed runs: %d left the old target, %d the new one\n", anciennes, nouvelles);
  // The last round is not killed early, so at least one import must have replaced the target.
  EXPECT_GE(nouvelles, 1);
  EXPECT_EQ(anciennes + nouvelles, 12);
}

TEST(Sphinx, EdgeCasesOfHeadersNumbersAndTables) {
  {
    // Another version: an empty questionnaire, and the import runs all its steps.
    CSphinx s;
    // The file ends after one text, with no question count, and the answers below are a bare
    // 336-byte header.
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.que, "9999x" + T("a")));
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.rep"), std::string(336, '\0')));
    std::string erreur;
    ASSERT_TRUE(ImporterSphinxFichiers(s.que, s.cible, erreur)) << erreur;
    EXPECT_TRUE(Colonne(s.cible, "SELECT [CodeQuestion] FROM [Questionnaire]").empty());
    EXPECT_TRUE(Colonne(s.cible, "SELECT [Cle1] FROM [NUV Reponse1]").empty());
  }
  {
    // 40 closed questions fill two tables; each interview has a record in both.
    CSphinx s;
    std::string q = "1003x" + T("a") + T("b") + T("c") + T("d") + T("40");
    for (int i = 0; i < 40; ++i) q += T("Q" + std::to_string(i + 1)) + T("q") + T("1") + T("2") + T("x;y") + T("") + Cinq();
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.que, q));
    std::string rep(336, '\0');
    // Interview 1 answers 1 to all forty questions and interview 2 answers 2, so question 40 must
    // hold codes[0], then codes[1].
    for (int k = 0; k < 2; ++k) rep += std::string(40, static_cast<char>(k + 1)) + std::string(16, '\0');
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.rep"), rep));
    std::string erreur;
    ASSERT_TRUE(ImporterSphinxFichiers(s.que, s.cible, erreur)) << erreur;
    EXPECT_EQ(Colonne(s.cible, "SELECT [Cle1] FROM [NUV Reponse2] ORDER BY [Cle1]"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Colonne(s.cible, "SELECT [NroTableReponse] FROM [Questionnaire] WHERE [CodeQuestion]=40"),
              (std::vector<std::string>{"2"}));
    const auto codes = Colonne(s.cible, "SELECT [CodeModalite] FROM [Modalite] WHERE [CodeQuestion]=40 ORDER BY [OrdreModalite]");
    EXPECT_EQ(Colonne(s.cible, "SELECT [40;1] FROM [NUV Reponse2] ORDER BY [Cle1]"), (std::vector<std::string>{codes[0], codes[1]}));
  }
  {
    // 16-bit numbers: 32766 is a value, 32767 none.
    CSphinx s;
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.que, "1003x" + T("a") + T("b") + T("c") + T("d") + T("1") + T("N") +
                                                            T("N") + T("4") + T("1") + Cinq()));
    // Low byte first, FE 7F is 32766 and FF 7F is 32767; each is followed by the 16 bytes that end
    // a record.
    ASSERT_TRUE(platform::files::WriteFileAtomic(s.module.Dossier().File("MARQUE.rep"),
                                                 std::string(336, '\0') + "\xFE\x7F" + std::string(16, '\0') + "\xFF\x7F" +
                                                     std::string(16, '\0')));
    std::string erreur;
    ASSERT_TRUE(ImporterSphinxFichiers(s.que, s.cible, erreur)) << erreur;
    EXPECT_EQ(Colonne(s.cible, "SELECT [1;1] FROM [NUV Reponse1] ORDER BY [Cle1]"),
              (std::vector<std::string>{"32766", "-999999.99"}));
  }
}
