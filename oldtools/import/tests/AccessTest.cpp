/*
 * Runs ImporterAccessFichiers on databases written here or taken from the shared fixtures, then
 * reads the target back by SQL and, in two tests, also through CDBStructure. The sample values are
 * functions of the row number, so a check computes the source value again instead of storing it.
 * CAccess supplies a source and a target path in the module's folder, and a source has to be
 * written and closed before the import. The refusal and failure tests put a plain text in the
 * target first, which makes a half-written target visible.
 */
#include "oldtools/import/Access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
namespace jet = platform::jet;
using jet::FieldType;
using jet::Value;

namespace {

// Gives the first field of each row as text, with Null spelled "Null" so that it can't pass for an
// empty text. Numbers therefore compare as strings, such as "31".
std::vector<std::string> LireAccess(const std::string& chemin, const std::string& sql) {
  jet::Database b = jet::Database::Open(chemin, true);
  jet::Recordset rs = b.OpenRecordset(sql, jet::dbOpenSnapshot);
  std::vector<std::string> v;
  for (; !rs.IsEOF(); rs.MoveNext()) v.push_back(rs.GetField(0).IsNull() ? "Null" : rs.GetField(0).ToText());
  return v;
}

// The rows come in OrdreModalite order, so comparing with an expected list checks the order of the
// responses as well as their texts.
std::vector<std::string> Reponses(const std::string& chemin, int question) {
  return LireAccess(chemin, "SELECT [LibelleModalite] FROM [Modalite] WHERE [CodeQuestion]=" + std::to_string(question) +
                          " ORDER BY [OrdreModalite]");
}

// valeur gives the value for a row number counted from 0. It may be null when no rows are written,
// because it is called only inside the row loop.
struct ColonneSource {
  const char* nom;
  FieldType type;
  std::function<Value(int)> valeur;
};

// A source of our own format with one table `nom`, `lignes` rows.
void EcrireSource(const std::string& chemin, const std::string& nom, const std::vector<ColonneSource>& colonnes,
                  int lignes) {
  jet::Database b = jet::Database::Create(chemin);
  jet::TableDef t;
  t.name = nom;
  // Text fields are declared with size 100, which a sample text has to fit; the other types pass
  // 0.
  for (const auto& c : colonnes) t.AddField(c.nom, c.type, c.type == FieldType::Text ? 100 : 0);
  b.CreateTable(t);
  b.BeginTrans();
  jet::Recordset rs = b.OpenRecordset(nom, jet::dbOpenTable);
  for (int i = 0; i < lignes; ++i) {
    rs.AddNew();
    for (const auto& c : colonnes) rs.SetField(c.nom, c.valeur(i));
    rs.Update();
  }
  b.CommitTrans();
  b.Close();
}

// Two letters for a number below 676 (digits would read as numbers or ranges).
std::string Deux(int i) { return {static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)}; }

// Every rule of the column types, over 31 rows.
const std::vector<ColonneSource>& ColonnesTypes() {
  // Built once and returned by reference; the functions keep no state, so a test can call
  // valeur(i) again and get what was written. Several columns sit on either side of a limit: over
  // 31 rows, i % 30 gives 30 distinct values because row 30 repeats row 0, while Texte31 and Num31
  // have 31. Changing the row count or a modulus moves the expected types.
  static const std::vector<ColonneSource> c = {
      {"Texte30", FieldType::Text, [](int i) { return Value::Text("v" + Deux(i % 30)); }},
      {"Texte31", FieldType::Text, [](int i) { return Value::Text("w" + Deux(i)); }},
      {"Num30", FieldType::Long, [](int i) { return Value::Long(i % 30); }},
      {"Num31", FieldType::Double, [](int i) { return Value::Double(i + 0.5); }},
      {"OuiNon", FieldType::Boolean, [](int i) { return i % 3 == 0 ? Value() : Value::Bool(i % 2 == 1); }},
      {"Quand", FieldType::Date, [](int i) { return Value::Date(jet::OleDate{40000.0 + i % 3}); }},
      {"Note", FieldType::Memo, [](int i) { return Value::Text("mémo " + std::to_string(i % 2)); }},
      {"Image", FieldType::LongBinary, [](int i) { return Value::Bytes({1, static_cast<std::uint8_t>(i)}); }},
      {"Plage", FieldType::Text, [](int i) { return Value::Text(i % 2 ? "20 à 30" : "10 à 20"); }},
      {"Brut", FieldType::Binary, [](int i) { return Value::Bytes({static_cast<std::uint8_t>(i % 2)}); }},
      {"Tirets", FieldType::Text, [](int i) { return Value::Text(i % 2 ? "10-20 ans" : "20-30 ans"); }},
      {"Lettres", FieldType::Text, [](int i) { return Value::Text(i % 3 == 0 ? "b" : i % 3 == 1 ? "A" : "c"); }},
      {"Nombres", FieldType::Integer, [](int i) { return Value::Int16(static_cast<std::int16_t>(i % 3 == 0 ? 10 : i % 3 == 1 ? 9 : 2)); }},
      {"Mixte", FieldType::Text, [](int i) { return Value::Text(i == 0 ? "5" : "x"); }},
      {"Vide", FieldType::Text, [](int) { return Value(); }},
      {"Jours", FieldType::Text, [](int i) { return Value::Text(i % 2 ? "01/02/2020" : "03/04/2021"); }},
  };
  return c;
}

// module has to stay the first member: members are initialised in declaration order, and both
// paths are taken from its folder.
struct CAccess {
  zuzevitest::CModule module;
  std::string source, cible;
  CAccess() : source(module.Dossier().File("source.mdb")), cible(module.Dossier().File("import.qes")) {}
};

}  // namespace

TEST(Access, TheTypeRulesGiveEachColumnItsQuestionAndResponses) {
  CAccess a;
  EcrireSource(a.source, "Donnees", ColonnesTypes(), 31);
  std::string erreur;
  // The table was created as "Donnees" and is asked for as "donnees": the name is found whatever
  // its case.
  ASSERT_TRUE(ImporterAccessFichiers(a.source, "donnees", false, a.cible, erreur)) << erreur;
  // A successful import also makes the target the current survey.
  EXPECT_EQ(CheminBaseEnquete, a.cible);
  struct Attendu {
    const char* nom;
    const char* type;
    const char* picture;
    std::vector<std::string> reponses;  // empty: only their number is checked (0 unless given)
    std::size_t nombre;
  };
  // The order is that of ColonnesTypes, since index q serves both lists and question q + 1. With
  // 30 distinct values a column keeps its list of responses; with 31 it becomes open and has none.
  // Lettres sorts without regard to case (A, b, c), and Nombres by value (2, 9, 10), where a text
  // sort would put 10 first. In Mixte a single "5" among words leaves a closed text question.
  const Attendu attendus[] = {
      {"Texte30", "1", "1", {}, 30}, {"Texte31", "4", "1", {}, 0},  {"Num30", "6", "1", {}, 30},
      {"Num31", "5", "1", {}, 0},    {"OuiNon", "1", "1", {"Oui", "Non"}, 2},
      {"Quand", "8", "1", {}, 0},    {"Note", "4", "1", {}, 0},      {"Image", "0", "0", {}, 0},
      {"Plage", "7", "1", {"10 à 20", "20 à 30"}, 2},                {"Brut", "0", "0", {}, 0},
      {"Tirets", "1", "1", {"10-20 ans", "20-30 ans"}, 2},           {"Lettres", "1", "1", {"A", "b", "c"}, 3},
      {"Nombres", "6", "1", {"2", "9", "10"}, 3},                    {"Mixte", "1", "1", {"5", "x"}, 2},
      {"Vide", "0", "0", {}, 0},     {"Jours", "8", "1", {}, 0},
  };
  const auto types = LireAccess(a.cible, "SELECT [TypeQuestion] FROM [Questionnaire] ORDER BY [OrdreQuestion]");
  const auto pictures = LireAccess(a.cible, "SELECT [PictureType] FROM [Questionnaire] ORDER BY [OrdreQuestion]");
  // Sorted by code while the types are sorted by order: using one index for both also requires the
  // two orders to agree.
  const auto noms = LireAccess(a.cible, "SELECT [LibelleCourt] FROM [Questionnaire] ORDER BY [CodeQuestion]");
  ASSERT_EQ(types.size(), std::size(attendus));
  for (std::size_t i = 0; i < std::size(attendus); ++i) {
    const Attendu& t = attendus[i];
    EXPECT_EQ(noms[i], t.nom);
    EXPECT_EQ(types[i], t.type) << t.nom;
    EXPECT_EQ(pictures[i], t.picture) << t.nom;
    // Question codes start at 1, so index 0 is question 1.
    const auto r = Reponses(a.cible, static_cast<int>(i + 1));
    EXPECT_EQ(r.size(), t.nombre) << t.nom;
    if (!t.reponses.empty()) {
      EXPECT_EQ(r, t.reponses) << t.nom;
    }
  }
  // Response codes run on across questions in the order they were added.
  EXPECT_EQ(LireAccess(a.cible, "SELECT [CodeModalite] FROM [Modalite] WHERE [CodeQuestion]=1 AND [OrdreModalite]=0"),
            (std::vector<std::string>{"1"}));
  // Texte30 takes codes 1 to 30 and Texte31 has no responses, so the first response of Num30 is
  // 31.
  EXPECT_EQ(LireAccess(a.cible, "SELECT [CodeModalite] FROM [Modalite] WHERE [CodeQuestion]=3 AND [OrdreModalite]=0"),
            (std::vector<std::string>{"31"}));
  // Every interview: a closed answer is the response of the same text, a
  // Yes/No the first or second response, a Null -1; the rest unchanged.
  jet::Database b = jet::Database::Open(a.cible, true);
  // One map can serve all questions because a response code is not used again by another question.
  std::map<std::string, std::string> libelle;
  for (jet::Recordset m = b.OpenRecordset("SELECT [CodeModalite], [LibelleModalite] FROM [Modalite]", jet::dbOpenSnapshot);
       !m.IsEOF(); m.MoveNext())
    libelle[m.GetField(0).ToText()] = m.GetField(1).ToText();
  // Sorting by key has to give the source's row order, since ligne is passed to valeur to compute
  // the expected value.
  jet::Recordset rs = b.OpenRecordset("SELECT * FROM [NUV Reponse1] ORDER BY [Cle1]", jet::dbOpenSnapshot);
  int ligne = 0;
  for (; !rs.IsEOF(); rs.MoveNext(), ++ligne) {
    EXPECT_EQ(rs.GetField("CodeEnqueteur").ToText(), "1");
    for (std::size_t q = 0; q < std::size(attendus); ++q) {
      const std::string champ = std::to_string(q + 1) + ";1";
      const Value source = ColonnesTypes()[q].valeur(ligne);
      const std::string type = attendus[q].type;
      // A question of type "0" exists in the questionnaire but has no field in the answers table.
      if (type == "0") {
        EXPECT_EQ(rs.FieldIndex(champ), -1) << champ;
        continue;
      }
      const Value& v = rs.GetField(champ);
      const std::string nom = std::string(attendus[q].nom) + " row " + std::to_string(ligne);
      if (type == "4" || type == "5") {
        EXPECT_EQ(v.ToText(), source.ToText()) << nom;
      } else if (type == "8") {
        // Only the presence of a value is checked for dates, not its stored form.
        EXPECT_FALSE(v.IsNull()) << nom;
      } else if (source.IsNull()) {
        // Rows 0, 3, 6 and so on of OuiNon are Null and come here; this test has to precede the
        // Yes/No one, which reads the source value.
        EXPECT_EQ(v.ToText(), "-1") << nom;
      } else if (attendus[q].nom == std::string("OuiNon")) {
        // Row 1 is true and must lead to "Oui", row 2 is false and must lead to "Non".
        EXPECT_EQ(libelle[v.ToText()], source.ToLong() ? "Oui" : "Non") << nom;
      } else {
        // The code stored in the answer is turned back into its text; upper case on both sides
        // makes the comparison ignore case.
        EXPECT_EQ(Majuscules(libelle[v.ToText()]), Majuscules(source.ToText())) << nom;
      }
    }
  }
  // Without this count an empty answers table would pass, as the loop would check nothing.
  EXPECT_EQ(ligne, 31);
  b.Close();
  // The common library reads the survey and its interviews back.
  CQuestionnaire q;
  CDBStructure magasin(a.cible);
  ASSERT_TRUE(magasin.Open(true));
  ASSERT_TRUE(magasin.LireQuestions(q));
  ASSERT_TRUE(magasin.LireModalites(q));
  EXPECT_EQ(q.GetNbreQuestion(), static_cast<int>(std::size(attendus)));
  EXPECT_EQ(q.GetQuestion(12).GetNbreModalite(), 3);
  CMasqueSaisie m(&q);
  // Interview 2 is row 1, where Deux(1) is "ab". The open question 2 thus holds "wab", and
  // question 1 holds code 2, because "vab" is the second of its sorted responses.
  ASSERT_TRUE(magasin.ReadMasque(m, 2, false)) << magasin.GetLastError();
  EXPECT_EQ(m.GetReponse(m.FindResponse(2, {})).GetReponse(), "wab");
  EXPECT_EQ(m.GetReponse(m.FindResponse(1, {})).GetCodes(), (std::vector<std::int32_t>{2}));
}

TEST(Access, ASourceWithoutRowsGivesItsQuestionsAndNoInterviews) {
  CAccess a;
  EcrireSource(a.source, "Vide", {{"Nom", FieldType::Text, nullptr}, {"Age", FieldType::Long, nullptr},
                                  {"Quand", FieldType::Date, nullptr}}, 0);
  std::string erreur;
  ASSERT_TRUE(ImporterAccessFichiers(a.source, "Vide", false, a.cible, erreur)) << erreur;
  // With no values to judge by, the text and number columns stay at "0", while the date column
  // gets "8" from its declared type alone.
  EXPECT_EQ(LireAccess(a.cible, "SELECT [TypeQuestion] FROM [Questionnaire] ORDER BY [CodeQuestion]"),
            (std::vector<std::string>{"0", "0", "8"}));
  EXPECT_TRUE(LireAccess(a.cible, "SELECT [Cle1] FROM [NUV Reponse1]").empty());
}

TEST(Access, RefusedSourcesAndTargetsNameTheirCauseAndLeaveTheTargetWhole) {
  CAccess a;
  EcrireSource(a.source, "T", {{"A", FieldType::Long, [](int i) { return Value::Long(i); }}}, 3);
  // This text is not a database, so any write to the target would change the bytes compared below.
  ASSERT_TRUE(platform::files::WriteFileAtomic(a.cible, "ancienne"));
  struct Cas {
    std::string source, nom;
    bool requete;
    std::string cible, attendu;
  };
  // attendu is a piece of text the error has to contain. The first case names the source as its
  // own target, and the next two ask for the same absent name as a table and then as a query.
  // "mal]nom" holds the character that closes a bracketed SQL name, and "rien.mdb" was never
  // created.
  const Cas cas[] = {
      {a.source, "T", false, a.source, "remplacer"},
      {a.source, "Absente", false, a.cible, "Absente"},
      {a.source, "Absente", true, a.cible, "Absente"},
      {a.source, "mal]nom", false, a.cible, "mal]nom"},
      {a.module.Dossier().File("rien.mdb"), "T", false, a.cible, "rien.mdb"},
  };
  for (const Cas& c : cas) {
    std::string avant, apres, erreur;
    // Read again for each case, because the first one's target is the source database and not
    // a.cible.
    ASSERT_TRUE(platform::files::ReadFile(c.cible, avant));
    EXPECT_FALSE(ImporterAccessFichiers(c.source, c.nom, c.requete, c.cible, erreur)) << c.nom;
    EXPECT_NE(erreur.find(c.attendu), std::string::npos) << c.nom << ": " << erreur;
    ASSERT_TRUE(platform::files::ReadFile(c.cible, apres));
    EXPECT_EQ(avant, apres) << c.nom;
  }
}

TEST(Access, ATableOfEachOutsideFileAndASavedQueryImport) {
  const std::string dossier = nuvtest::SharedFixtures() + "jet/";
  if (!platform::files::PathExists(dossier + "nwind.mdb")) GTEST_SKIP() << "no shared jet fixtures";
  struct Cas {
    const char* fichier;
    std::string nom;
    bool requete;
  };
  // fichier keeps only a pointer, which stays valid after the loop because the names are string
  // literals.
  std::vector<Cas> cas;
  for (const char* f : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
    const auto tables = jet::Database::Open(dossier + f, true).TableNames();
    ASSERT_FALSE(tables.empty()) << f;
    cas.push_back({f, tables.front(), false});
  }
  const auto requetes = jet::Database::Open(dossier + "nwind.mdb", true).QueryNames();
  int essayees = 0;
  // Tries the saved queries until one imports. Each try has its own CAccess, so a refused query
  // leaves nothing for the next one.
  for (const std::string& r : requetes) {
    CAccess a;
    std::string erreur;
    ++essayees;
    if (ImporterAccessFichiers(dossier + "nwind.mdb", r, true, a.cible, erreur)) {
      cas.push_back({"nwind.mdb", r, true});
      break;
    }
    // A query the reader cannot run is refused naming it.
    EXPECT_NE(erreur.find(r), std::string::npos) << erreur;
  }
  // Three tables are already in the list, so back() exists; it is a query only if the loop above
  // imported one.
  ASSERT_TRUE(cas.back().requete) << "no saved query of nwind.mdb imported (" << essayees << " tried)";
  for (const Cas& c : cas) {
    CAccess a;
    std::string erreur;
    ASSERT_TRUE(ImporterAccessFichiers(dossier + c.fichier, c.nom, c.requete, a.cible, erreur))
        << c.fichier << " " << c.nom << ": " << erreur;
    jet::Database source = jet::Database::Open(dossier + c.fichier, true);
    // The expected counts come from reading the source directly: a saved query goes through a
    // SELECT, a table is opened by its bracketed name.
    jet::Recordset rs = source.OpenRecordset(c.requete ? "SELECT * FROM " + jet::Bracket(c.nom) : jet::Bracket(c.nom),
                                             jet::dbOpenSnapshot);
    long lignes = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) ++lignes;
    // Every source field gives a question, including those whose type can't be imported.
    EXPECT_EQ(LireAccess(a.cible, "SELECT [CodeQuestion] FROM [Questionnaire]").size(), static_cast<std::size_t>(rs.FieldCount()))
        << c.nom;
    EXPECT_EQ(LireAccess(a.cible, "SELECT [Cle1] FROM [NUV Reponse1]").size(), static_cast<std::size_t>(lignes)) << c.nom;
    CQuestionnaire q;
    CDBStructure magasin(a.cible);
    ASSERT_TRUE(magasin.Open(true));
    ASSERT_TRUE(magasin.LireQuestions(q));
    EXPECT_EQ(q.GetNbreQuestion(), rs.FieldCount());
  }
}

TEST(Access, AFailingWriteOrAKillLeavesTheOldTargetOrTheWholeNewOne) {
  CAccess a;
  // The rows have to need more than the file size cap below, or the capped child would succeed and
  // exit with 0.
  const int lignes = 4000;
  EcrireSource(a.source, "T",
               {{"Nom", FieldType::Text, [](int i) { return Value::Text("nom " + std::to_string(i)); }},
                {"Sexe", FieldType::Text, [](int i) { return Value::Text(i % 2 ? "F" : "H"); }}},
               lignes);
  // A database write that fails mid-way (the file size capped in a child).
  {
    ASSERT_TRUE(platform::files::WriteFileAtomic(a.cible, "ancienne"));
    pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      // By default SIGXFSZ kills the process. Ignored, it lets the write fail with an error that
      // the importer can report.
      signal(SIGXFSZ, SIG_IGN);
      // The cap is 307,200 bytes per file and is set after the fork, so the parent can still write
      // larger files.
      rlimit r{300 * 1024, 300 * 1024};
      setrlimit(RLIMIT_FSIZE, &r);
      std::string erreur;
      const bool ok = ImporterAccessFichiers(a.source, "T", false, a.cible, erreur);
      // _exit runs no destructors or exit handlers, so the child doesn't tear down the objects it
      // shares with the parent's test. Code 1 is a failure with a message, 2 a failure without
      // one.
      _exit(ok ? 0 : erreur.empty() ? 2 : 1);
    }
    int etat = 0;
    waitpid(enfant, &etat, 0);
    ASSERT_TRUE(WIFEXITED(etat));
    EXPECT_EQ(WEXITSTATUS(etat), 1);
    std::string contenu;
    ASSERT_TRUE(platform::files::ReadFile(a.cible, contenu));
    EXPECT_TRUE(contenu == "ancienne");
  }
  int anciennes = 0, nouvelles = 0;
  // Rounds 0 to 8 kill the child after 0, 25, up to 200 ms; round 9 lets it finish. The old text
  // is written again each time, so an earlier success can't count twice.
  for (int tour = 0; tour < 10; ++tour) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(a.cible, "ancienne"));
    pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      std::string erreur;
      _exit(ImporterAccessFichiers(a.source, "T", false, a.cible, erreur) ? 0 : 1);
    }
    const auto debut = std::chrono::steady_clock::now();
    const auto delai = std::chrono::milliseconds(tour * 25);
    int etat = 0;
    bool fini = false;
    // In round 0 the delay is zero, so the loop is not entered and the child is killed at once.
    // Round 9 ignores the delay and is bounded only by the 60 seconds below.
    while (!fini && (tour == 9 || std::chrono::steady_clock::now() - debut < delai)) {
      // With WNOHANG, waitpid returns 0 while the child runs. Once it returns the pid the child is
      // reaped, and fini keeps the code from signalling that pid again.
      fini = waitpid(enfant, &etat, WNOHANG) == enfant;
      if (std::chrono::steady_clock::now() - debut > std::chrono::seconds(60)) break;
    }
    if (!fini) {
      kill(enfant, SIGKILL);
      // Waits until the killed child is really gone, so that nothing writes to the target while it
      // is read.
      waitpid(enfant, &etat, 0);
    }
    std::string contenu;
    ASSERT_TRUE(platform::files::ReadFile(a.cible, contenu));
    // Anything other than the old text has to open as a database holding all 4,000 interviews.
    if (contenu == "ancienne") {
      ++anciennes;
      continue;
    }
    ++nouvelles;
    EXPECT_EQ(LireAccess(a.cible, "SELECT [Cle1] FROM [NUV Reponse1]").size(), static_cast<std::size_t>(lignes)) << tour;
  }
  std::printf("killed runs: %d left the old target, %d the new one\n", anciennes, nouvelles);
  // Round 9 isn't cut short, so at least one new target is expected however fast or slow the
  // machine is.
  EXPECT_GE(nouvelles, 1);
}
