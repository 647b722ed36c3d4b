// The sample's wave 1, with its fieldwork, exported to SPSS: the date
// questions (DEPUIS in the brand loop, ACHAT, DERNIERACHAT, DISPONIBLE) are
// SPSS date variables for PSPP, and R haven reads them as Date values equal
// to the survey's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "nuvcmn/Questionnaire.h"
#include "oldtools/export/ExportSpss.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// Returns an empty string when the file cannot be opened, so a run that wrote nothing fails in the
// comparison.
std::string LireSortie(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Finds the first question with exactly this short label. It returns -1 when there is none, which
// callers must test before they index TabQuestions.
std::int16_t IndiceNomme(const std::string& nom) {
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].LibelleCourt == nom) return i;
  return -1;
}

// "YYYY-MM-DD" or NA, for one interview and loop keys.
std::string DateStockee(jet::Database& base, const QuestionQuestionnaire& q, std::int32_t cle,
                   const std::vector<std::int32_t>& boucle) {
  // The question names its own table, which for DEPUIS is the one of the brand loop. That is why
  // the loop keys must match the question's depth: one brand code for DEPUIS, an empty list for
  // the others.
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(q.NroTableReponse), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  // A true result means that no row has this key. The index has to be chosen first, since the
  // search goes through it.
  if (ChercherCleReponse(rs, cle, boucle, static_cast<std::int16_t>(boucle.size()))) return "NA";
  const jet::Value v = rs.GetField(std::to_string(q.CodeQuestion) + ";1");
  // A row may exist without a date, which also gives NA. The first ten characters keep the day and
  // drop what follows it.
  return v.IsNull() ? "NA" : jet::FormatDate(jet::OleDate{v.AsDate().days}).substr(0, 10);
}

}  // namespace

TEST(ExportSpssDates, TheSampleDatesAreSpssDatesForPsppAndR) {
  if (std::system("command -v pspp >/dev/null 2>&1") != 0) GTEST_SKIP() << "pspp is not installed";
  zuzevitest::CModule module;
  CheminBaseEnquete = module.Dossier().File("vague1.qes");
  {
    std::unique_ptr<CQuestionnaire> vague = nuvsample::MakeCoffeeWave(1);
    ASSERT_TRUE(vague && vague->SaveToQesFormat(CheminBaseEnquete));
  }
  nuvsample::SFieldwork terrain;
  ASSERT_TRUE(nuvsample::RunFieldwork(CheminBaseEnquete, 100, terrain)) << terrain.error;
  std::string erreur;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  const std::vector<std::string> noms = {"DEPUIS", "ACHAT", "DERNIERACHAT", "DISPONIBLE"};
  std::vector<std::int32_t> selection;
  // The order of the names is relied on below: selection[0] is DEPUIS, the looped question, and
  // the rest are outside loops.
  for (const std::string& n : noms) {
    selection.push_back(IndiceNomme(n));
    ASSERT_GE(selection.back(), 0) << n;
  }
  const std::string sav = module.Dossier().File("dates.sav");
  // Queued before the export, which ends with this message; the 0.0 is the value put in place of
  // "|1".
  nuvtest::Prompter().AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
  const ResultatExportSpss r =
      ExporterSPSS(sav, static_cast<std::int16_t>(selection.size()), selection, true);
  ASSERT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  EXPECT_EQ(r.echecs, 0);

  // The brand loop gives DEPUIS a variable per brand, in the loop's order.
  const std::int16_t boucle = IndiceNomme("BOUCLEMARQUE");
  ASSERT_GE(boucle, 0);
  std::vector<std::string> libelles;
  std::vector<std::int32_t> marques;
  std::int16_t nb = 0;
  DonnerModalites(boucle, libelles, marques, nb);
  // Keeps the first nb codes, so the vector's size can serve as the number of brands.
  marques.resize(static_cast<std::size_t>(nb));
  std::vector<std::string> variables = {"DEPUIS"};
  // The first brand keeps the full name and the next ones take five letters and a counter: three
  // brands give DEPUIS, DEPUI1, DEPUI2.
  for (std::size_t k = 1; k < marques.size(); ++k) variables.push_back("DEPUI" + std::to_string(k));
  // Names are cut to eight characters, so DERNIERACHAT is looked up as DERNIERA.
  for (const char* v : {"ACHAT", "DERNIERA", "DISPONIB"}) variables.push_back(v);

  const std::string sps = sav + ".sps", dict = sav + ".dict.csv";
  { std::ofstream(sps) << "GET FILE='" << sav << "'.\nDISPLAY DICTIONARY.\n"; }
  ASSERT_EQ(std::system(("pspp -O format=csv -o '" + dict + "' '" + sps + "' >/dev/null 2>&1").c_str()), 0);
  const std::string d = LireSortie(dict);
  for (const std::string& v : variables) {
    // The line break before and the comma after make this match a whole first cell, so DEPUI1 does
    // not find DEPUI10.
    const std::size_t i = d.find("\n" + v + ",");
    ASSERT_NE(i, std::string::npos) << v << "\n" << d;
    const std::string ligne = d.substr(i + 1, d.find('\n', i + 1) - i - 1);
    EXPECT_NE(ligne.find(",DATE11,DATE11"), std::string::npos) << ligne;
    EXPECT_NE(ligne.find(",Scale,"), std::string::npos) << ligne;
  }

  // What the survey holds, interview by interview.
  std::string attendu;
  std::size_t dates = 0;
  {
    jet::Database base = jet::Database::Open(CheminBaseEnquete, true);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    t1.SetIndex("PrimaryKey");
    const QuestionQuestionnaire& depuis = TabQuestions[static_cast<std::size_t>(selection[0])];
    // The interviews are walked by primary key, and the final comparison is on whole text, so the
    // exported cases must come in that order as well.
    for (t1.MoveFirst(); !t1.IsEOF(); t1.MoveNext()) {
      const std::int32_t cle = t1.GetField("Cle1").AsLong();
      std::string ligne;
      // The cells follow the order of variables: the brands first, then the three dates outside
      // the loop, each with a closing comma as the R script prints them.
      for (std::int32_t m : marques) ligne += DateStockee(base, depuis, cle, {m}) + ",";
      for (std::size_t k = 1; k < selection.size(); ++k)
        ligne += DateStockee(base, TabQuestions[static_cast<std::size_t>(selection[k])], cle, {}) + ",";
      // Counts one per date. From the first hyphen, 8 characters on is past the second one and
      // inside the next cell; NA has no hyphen.
      for (std::size_t p = 0; (p = ligne.find("-", p)) != std::string::npos; p += 8) ++dates;
      attendu += ligne + "\n";
    }
  }
  // Without this, a survey with nearly all dates missing would pass by comparing NA with NA.
  EXPECT_GT(dates, 200u);
  // The PSPP checks have already run here, so a skip gives up the R comparison alone.
  if (std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") != 0) GTEST_SKIP() << "R haven is not installed";
  const std::string rs = sav + ".R", sortie = sav + ".R.txt";
  {
    std::ofstream f(rs);
    // A variable that is not a Date prints an extra line, which makes the output differ from
    // attendu.
    f << "library(haven)\nx <- read_sav('" << sav << "')\nv <- c(";
    for (std::size_t k = 0; k < variables.size(); ++k) f << (k ? "," : "") << "'" << variables[k] << "'";
    f << ")\nfor (n in v) if (!inherits(x[[n]], 'Date')) cat('not a Date:', n, '\\n')\n"
      << "for (i in seq_len(nrow(x))) {\n"
      << "  for (n in v) cat(ifelse(is.na(x[[n]][i]), 'NA', format(x[[n]][i], '%Y-%m-%d')), ',', sep = '')\n"
      << "  cat('\\n')\n}\n";
  }
  // Error output goes to the same file, so it can be shown on failure, and a warning from R would
  // also break the comparison.
  ASSERT_EQ(std::system(("Rscript '" + rs + "' > '" + sortie + "' 2>&1").c_str()), 0) << LireSortie(sortie);
  EXPECT_EQ(LireSortie(sortie), attendu);
}
