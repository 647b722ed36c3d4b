// The Alceste corpus byte for byte over a written survey: the worked
// example, special codes, missing rows, line breaks and the refusals.
#include "oldtools/toolswindow/Alceste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>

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

// Binary mode keeps CR LF as written, so line ends are compared too. A file that cannot be opened
// also gives an empty string, which is why absence is tested with exists.
std::string LireCorpus(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Fields not named in `champs` are never set; the tests use this to write a missing answer.
void LigneAlceste(jet::Recordset& rs, const zuzevitest::Champs& champs) {
  rs.AddNew();
  for (const auto& [nom, valeur] : champs) rs.SetField(nom, valeur);
  rs.Update();
}

// 0 Sexe (Homme 1, Femme 2), 1 Tranche d'age (18 - 34 1, 35 et plus 2),
// 2 open Avis; all in table 1.
struct CEnqueteAlceste {
  // Declared as a member so that the test folder exists before the constructor's body asks for a
  // path in it, and lasts as long as the fixture.
  zuzevitest::CModule module;
  CEnqueteAlceste() {
    CheminBaseEnquete = module.Dossier().File("enquete.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    {
      // The inner block destroys the writer before LireQuestionnaire reads the same file.
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      e.Question(0, 10, "Sexe", 1, 1, 1, {{"NroTableReponse", 0}});
      e.Reponse(10, 0, "Homme", 1);
      e.Reponse(10, 1, "Femme", 2);
      e.Question(1, 20, "Tranche d'age", 1, 1, 1, {{"NroTableReponse", 0}});
      e.Reponse(20, 0, "18 - 34", 3);
      e.Reponse(20, 1, "35 et plus", 4);
      e.Question(2, 30, "Avis", 1, 4, 1, {{"NroTableReponse", 0}});
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
  }
  // Needs the response tables made by the constructor. A field name such as "10;1" joins the
  // question's code and the answer's rank. The database and recordset are locals, released before
  // the test goes on to export.
  void Lignes(const std::vector<zuzevitest::Champs>& lignes) {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    for (const auto& l : lignes) LigneAlceste(t1, l);
  }
};

// Every line gets its CR LF, the last one included, and an empty string stands for a blank line.
std::string Crlf(const std::vector<std::string>& l) {
  std::string r;
  for (const std::string& x : l) r += x + "\r\n";
  return r;
}

}  // namespace

TEST(Alceste, EnleverBlancKeepsEverythingButSpaces) {
  EXPECT_EQ(EnleverBlanc("Tranche d'age"), "Tranched'age");
  EXPECT_EQ(EnleverBlanc(" 18 - 34 "), "18-34");
  // A tab and the two-byte UTF-8 letters pass through untouched.
  EXPECT_EQ(EnleverBlanc("\xc3\xa9t\xc3\xa9\tx"), "\xc3\xa9t\xc3\xa9\tx");
  EXPECT_EQ(EnleverBlanc("   "), "");
}

TEST(Alceste, CorpusLineByLine) {
  CEnqueteAlceste f;
  // Sexe's codes 1, 2; Tranche's 3, 4 (codes are unique in a database).
  f.Lignes({{{"Cle1", V::Long(1)}, {"10;1", V::Long(2)}, {"20;1", V::Long(-1)}, {"30;1", V::Text("Trop cher")}},
            {{"Cle1", V::Long(2)}, {"20;1", V::Long(3)}},
            {{"Cle1", V::Long(3)}, {"10;1", V::Long(-2)}, {"20;1", V::Long(99)},
             {"30;1", V::Text("ligne\r\n****un\rdeux\nfin")}},
            {{"Cle1", V::Long(4)}, {"10;1", V::Long(1)}, {"30;1", V::Text("\xc3\xa9t\xc3\xa9")}}});
  const std::string chemin = f.module.Dossier().File("corpus.txt");
  // Scripts the answer to one message box; the Pending check at the end proves that the box was
  // really shown.
  nuvtest::Prompter().AnswerMessage(IDOK);
  // Both lists hold question indexes, not codes: {2} is the open question whose text forms the
  // body, {0, 1} the questions named on the starred line.
  const ResultatAlceste r = ALCExporter(chemin, {2}, {0, 1});
  ASSERT_TRUE(r.fini) << r.erreur;
  EXPECT_EQ(r.interviews, 4);
  // Code 2 gives Femme and -1 gives NR; a field never written gives NI, and a missing open answer
  // a blank line. Both -2 and the unknown code 99 leave nothing after the underscore. CR LF, CR
  // and LF each become one space, so "****un" cannot begin a line and pass for a new interview.
  // The two-byte letter comes out as the single byte E9.
  EXPECT_EQ(LireCorpus(chemin), Crlf({"**** *Sexe_Femme *Tranched'age_NR", "Trop cher",
                                      "**** *Sexe_NI *Tranched'age_18-34", "",
                                      "**** *Sexe_ *Tranched'age_", "ligne ****un deux fin",
                                      "**** *Sexe_Homme *Tranched'age_NI", "\xe9t\xe9"}));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(Alceste, RefusalsAndEmptySurveyLeaveNoCorpus) {
  CEnqueteAlceste f;
  const std::string chemin = f.module.Dossier().File("corpus.txt");
  // No open question chosen: nothing is written.
  EXPECT_FALSE(ALCExporter(chemin, {}, {0}).fini);
  // Index 7 lies beyond the three questions of the survey, so the open question asked for does not
  // exist.
  EXPECT_FALSE(ALCExporter(chemin, {7}, {}).fini);
  EXPECT_FALSE(std::filesystem::exists(chemin));
  // Without response tables the file is left empty, with text 1341.
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.DeleteTable(NomTableReponse(1));
  }
  // Giving the text as well ties the scripted answer to this very message.
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1341));
  const ResultatAlceste r = ALCExporter(chemin, {2}, {0});
  // Unlike the refusals above, this case is reported by its own flag.
  EXPECT_TRUE(r.sansTables) << r.erreur;
  EXPECT_EQ(LireCorpus(chemin), "");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(Alceste, EngineErrorLeavesEarlierCorpusWhole) {
  CEnqueteAlceste f;
  f.Lignes({{{"Cle1", V::Long(1)}, {"10;1", V::Long(2)}}});
  // The file is filled beforehand so that a truncated or partly written corpus would show.
  const std::string chemin = f.module.Dossier().File("corpus.txt");
  { std::ofstream(chemin, std::ios::binary) << "avant"; }
  // The response table has lost its key: the read fails (a missing answer
  // field is only an unanswered question).
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.DeleteIndex(NomTableReponse(1), "PrimaryKey");
  }
  const ResultatAlceste r = ALCExporter(chemin, {2}, {0});
  EXPECT_FALSE(r.fini);
  EXPECT_FALSE(r.erreur.empty());
  // The failed export must leave the earlier bytes as they were, neither emptied nor mixed with
  // new lines.
  EXPECT_EQ(LireCorpus(chemin), "avant");
}

TEST(Alceste, CommandStopsAtEveryCancel) {
  CEnqueteAlceste f;
  f.Lignes({{{"Cle1", V::Long(1)}, {"10;1", V::Long(1)}, {"30;1", V::Text("oui")}}});
  const std::string chemin = f.module.Dossier().File("corpus.txt");
  // Each picker answers by the script: a list chosen, or a cancel.
  std::vector<std::optional<std::vector<std::int32_t>>> reponses;
  std::vector<std::int16_t> modes;
  const MontrerSelection montrer = [&](std::int16_t mode, std::int32_t) {
    modes.push_back(mode);
    // The number of calls so far picks the scripted answer, so `modes` has to be cleared before
    // each new run of the command.
    const auto r = reponses[modes.size() - 1];
    Echange.RetourDialogue = r ? kVrai : kFaux;
    // On a cancel TabSelection keeps its former content; the command has to go by RetourDialogue.
    if (r) Echange.TabSelection = *r;
  };
  int fichiers = 0;
  const ChoisirFichier fichier = [&]() -> std::optional<std::string> {
    // Counting the calls lets the test show that no file dialog opens after a cancelled picker.
    ++fichiers;
    return chemin;
  };
  // The second picker cancelled after a first choice: no file dialog, no file.
  reponses = {std::vector<std::int32_t>{2}, std::nullopt};
  EXPECT_FALSE(CommandeExporterAlceste(montrer, fichier));
  // The open questions are asked for first (mode 2), then the closed ones (mode 1).
  EXPECT_EQ(modes, (std::vector<std::int16_t>{2, 1}));
  reponses = {std::nullopt};
  modes.clear();
  EXPECT_FALSE(CommandeExporterAlceste(montrer, fichier));
  // A cancel in the first picker means the second one is not shown at all.
  EXPECT_EQ(modes.size(), 1u);
  EXPECT_EQ(fichiers, 0);
  EXPECT_FALSE(std::filesystem::exists(chemin));
  // The file dialog cancelled.
  reponses = {std::vector<std::int32_t>{2}, std::vector<std::int32_t>{0}};
  modes.clear();
  // This dialog returns no path, so even with both lists chosen nothing may be created.
  EXPECT_FALSE(CommandeExporterAlceste(montrer, [] { return std::optional<std::string>(); }));
  EXPECT_FALSE(std::filesystem::exists(chemin));
  // Through to the end.
  modes.clear();
  nuvtest::Prompter().AnswerMessage(IDOK);
  // The script of the previous run serves again, index 2 then index 0, which is why the starred
  // line below names Sexe alone.
  EXPECT_TRUE(CommandeExporterAlceste(montrer, fichier));
  EXPECT_EQ(LireCorpus(chemin), Crlf({"**** *Sexe_Homme", "oui"}));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
