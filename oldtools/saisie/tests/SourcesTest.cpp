// What the walk sends out: routing statements on an ODBC source and command
// lines, and answers imported from a source. Answers travel as bound values
// and arguments, so a hostile answer changes no statement and no command.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "OdbcTestSupport.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/saisie/tests/Fixture.h"
#include "platform/odbc/Odbc.h"
#include "platform/ui/MessageBox.h"

using namespace zuzevi;
using namespace zuzevitest;
namespace odbc = platform::odbc;
namespace jet = platform::jet;

namespace {

std::string Source() {
  const std::string fichier = odbctest::NewFile("sources.db");
  odbc::Connection c;
  odbc::Error err;
  EXPECT_TRUE(c.Open(odbctest::DriverText(fichier), false, err)) << err.Text();
  for (const char* sql :
       {"CREATE TABLE journal (nom TEXT)", "CREATE TABLE t (k INTEGER, v TEXT)",
        "INSERT INTO t VALUES (2, '2'), (3, '3'), (10, 'a'), (11, 'b'), (20, 'x'), (21, '12'), "
        "(22, '13'), (30, 'Deux')"})
    EXPECT_TRUE(c.Run(sql, {}, err)) << err.Text();
  return odbctest::DriverText(fichier);
}

std::vector<std::string> Journal(const std::string& source) {
  odbc::Connection c;
  odbc::Error err;
  odbc::Result r;
  EXPECT_TRUE(c.Open(source, true, err));
  EXPECT_TRUE(c.Query("SELECT nom FROM journal", {}, r, err)) << err.Text();
  std::vector<std::string> out;
  for (const auto& l : r.rows) out.push_back(l[0].ToText());
  return out;
}

void Questions(CEnqueteEcrite& e) {
  e.Question(0, 1, "NOM", 1, 4, 1);
  e.Question(1, 2, "IMPORT", 1, 1, 1, {{"NbMaxReponse", 2}});
  for (int c = 1; c <= 4; ++c)
    e.Reponse(2, c, c == 2 ? "Deux" : ("R" + std::to_string(c)).c_str(), 10 + c);
}

}  // namespace

TEST(Sources, RoutingStatementsBindTheAnswers) {
  ODBC_READY_OR_SKIP();
  CQuestionnaireTest f(Questions);
  const std::string source = Source();
  FiltreQuestionnaire sql;
  sql.TypeFiltre = 6;
  sql.TypeCondition = 10;
  sql.CodeQuestionDepart = 1;
  sql.SpecifierValeur = source;
  sql.SpecifierValeurSinon = "INSERT INTO journal (nom) VALUES ('\?\?NOM\?\?')";
  TabFiltres = {sql, sql};
  TabFiltres[1].SpecifierValeurSinon = "INSERT INTO journal (nom) VALUES (\?\?NOM\?\?);";
  NbFiltres = 2;
  EstFiltrageActif = -1;
  InitialiserParcours(false);
  const std::string hostile = "x'); DROP TABLE journal; --";
  EnregistrerReponse(0, hostile, true);
  IntegrerFiltres(0, true);
  // The first statement ran once, the second once with ";" kept as it was.
  EXPECT_EQ(Journal(source), (std::vector<std::string>{hostile, hostile}));
  // Routing off, or at the interview's start: no action runs.
  EstFiltrageActif = 0;
  IntegrerFiltres(0, true);
  EstFiltrageActif = -1;
  IntegrerFiltres(-1, true);
  EXPECT_EQ(Journal(source).size(), 2u);
  // A statement the source refuses is reported; the walk goes on.
  TabFiltres[0].SpecifierValeurSinon = "INSERT INTO absente VALUES (1)";
  NbFiltres = 1;
  nuvtest::Prompter().AnswerMessage(IDOK, "absente");
  IntegrerFiltres(0, true);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(nuvtest::Prompter().History().back().type,
            static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
}

TEST(Sources, CommandsStartFromAnArgumentVector) {
  CQuestionnaireTest f(Questions);
  const std::string dossier = f.module.Dossier().File("");
  FiltreQuestionnaire cmd;
  cmd.TypeFiltre = 7;
  cmd.TypeCondition = 10;
  cmd.CodeQuestionDepart = 1;
  cmd.SpecifierValeur = "touch";
  cmd.SpecifierValeurSinon = dossier + "/\?\?NOM\?\?.txt " + dossier + "/fixe";
  TabFiltres = {cmd};
  NbFiltres = 1;
  EstFiltrageActif = -1;
  InitialiserParcours(false);
  EnregistrerReponse(0, "x;touch pirate $(touch pirate2)", true);
  IntegrerFiltres(0, true);
  namespace fs = std::filesystem;
  const fs::path attendu = fs::path(dossier) / "x;touch pirate $(touch pirate2).txt";
  for (int i = 0; i < 500 && !(fs::exists(attendu) && fs::exists(fs::path(dossier) / "fixe")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(attendu));
  EXPECT_TRUE(fs::exists(fs::path(dossier) / "fixe"));
  EXPECT_FALSE(fs::exists(fs::path(dossier) / "pirate"));
  EXPECT_FALSE(fs::exists(fs::path(dossier) / "pirate2"));
  // A program that cannot start is reported.
  TabFiltres[0].SpecifierValeur = "programme-qui-n-existe-pas";
  nuvtest::Prompter().AnswerMessage(IDOK, "programme-qui-n-existe-pas");
  IntegrerFiltres(0, true);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(Sources, ImportsTurnTheFirstColumnIntoTheAnswer) {
  ODBC_READY_OR_SKIP();
  CQuestionnaireTest f(Questions);
  const std::string source = Source();
  struct Cas {
    std::int16_t type;
    bool parNumero;
    bool multiple;
    const char* requete;
    const char* reponse;
    std::int16_t etat;
  };
  for (const Cas& c : std::vector<Cas>{
           {1, true, false, "SELECT v FROM t WHERE k IN (2, 3) ORDER BY k", "12;", 5},
           {1, true, true, "SELECT v FROM t WHERE k IN (2, 3) ORDER BY k", "12;13;", 5},
           {1, true, false, "SELECT '9'", "", 0},
           {1, false, false, "SELECT v FROM t WHERE k = 30", "12;", 5},
           {4, false, false, "SELECT v FROM t WHERE k IN (10, 11) ORDER BY k", "a b", 5},
           {5, false, false, "SELECT v FROM t WHERE k >= 20 AND k < 30 ORDER BY k", "12", 5},
           {5, false, false, "SELECT k * 1.5 FROM t WHERE k = 21", "31.5", 5},
           // An answer in the query is a value, never a piece of SQL.
           {4, false, false, "SELECT v FROM t WHERE v = '\?\?NOM\?\?'", "", 0},
       }) {
    QuestionQuestionnaire& q = TabQuestions[1];
    q.TypeQuestion = c.type;
    q.EstImportationParNumero = c.parNumero ? -1 : 0;
    q.EstMultiple = c.multiple ? -1 : 0;
    q.TypeImportation = 2;
    q.ChaineImportation = c.requete;
    q.BaseImportation = "ODBC;" + source;
    InitialiserParcours(false);
    Parcours[0].Reponse = "' OR '1'='1";
    Parcours[0].Etat = 4;
    EXPECT_TRUE(ImporterReponse(1)) << c.requete;
    EXPECT_EQ(Parcours[1].Reponse, c.reponse) << c.requete;
    EXPECT_EQ(Parcours[1].Etat, c.etat) << c.requete;
    // Passed again with the same answers upstream: not run again.
    EXPECT_FALSE(ImporterReponse(1)) << c.requete;
    // Another answer upstream runs the query again when it holds a token.
    Parcours[0].Reponse = "autre";
    EXPECT_EQ(ImporterReponse(1), std::string(c.requete).find("NOM") != std::string::npos)
        << c.requete;
  }
  // Rows past any answer, for an open and a numeric question: stopped and reported.
  for (std::int16_t type : {4, 5}) {
    TabQuestions[1].TypeQuestion = type;
    TabQuestions[1].ChaineImportation =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 150000) SELECT 'sans "
        "fin' FROM c";
    InitialiserParcours(false);
    nuvtest::Prompter().AnswerMessage(IDOK, "Importation arrêtée");
    EXPECT_FALSE(ImporterReponse(1)) << type;
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << type;
  }
  // A source that cannot be reached, a query it refuses: reported, nothing done.
  TabQuestions[1].ChaineImportation = "SELECT * FROM absente";
  InitialiserParcours(false);
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(ImporterReponse(1));
  TabQuestions[1].BaseImportation = "Driver=NuvSQLite;Database=/dossier/absent/x.db";
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(ImporterReponse(1));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  TabQuestions[1].TypeImportation = 0;
  EXPECT_FALSE(ImporterReponse(1));
}
