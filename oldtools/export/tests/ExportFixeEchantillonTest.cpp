// The sample's wave 1, with its fieldwork, exported in fixed width under a
// generated layout and imported into its questionnaire without interviews:
// the brand loop's own codes come back for every interview that had them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "nuvcmn/Questionnaire.h"
#include "oldtools/export/Colonnage.h"
#include "oldtools/export/EditionColonnage.h"
#include "oldtools/export/ExportFixe.h"
#include "oldtools/export/ImportFixe.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zuzevi;

namespace {

// Per interview, in key order: the codes of the loop question's slots.
std::vector<std::set<std::int32_t>> CodesBoucle(const std::string& chemin, const QuestionQuestionnaire& q) {
  platform::jet::Database base = platform::jet::Database::Open(chemin, true);
  platform::jet::Recordset rs = base.OpenRecordset(NomTableReponse(q.NroTableReponse), platform::jet::dbOpenTable);
  // The index puts the rows in key order, so that position k means the same interview in both
  // databases.
  rs.SetIndex("PrimaryKey");
  std::vector<std::set<std::int32_t>> r;
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    std::set<std::int32_t> codes;
    for (int k = 1; k <= q.NbMaxReponse; ++k) {
      const platform::jet::Value v = rs.GetField(std::to_string(q.CodeQuestion) + ";" + std::to_string(k));
      // Null and -2 count as no code, but -1 is kept, so a non-response has to come back too. A
      // set ignores which slot a code was in.
      if (!v.IsNull() && v.ToLong(0) != -2) codes.insert(v.ToLong(0));
    }
    // An interview without codes still adds its empty set, otherwise every later one would shift
    // by a place.
    r.push_back(codes);
  }
  return r;
}

}  // namespace

TEST(ImportFixeEchantillon, TheBrandLoopGetsItsCodesBack) {
  zuzevitest::CModule module;
  const std::string source = module.Dossier().File("vague1.qes"), cible = module.Dossier().File("vide.qes");
  {
    // Both databases are saved from the same wave, so they hold the same questionnaire. Only the
    // source then gets interviews.
    std::unique_ptr<CQuestionnaire> vague = nuvsample::MakeCoffeeWave(1);
    ASSERT_TRUE(vague && vague->SaveToQesFormat(source) && vague->SaveToQesFormat(cible));
  }
  nuvsample::SFieldwork terrain;
  ASSERT_TRUE(nuvsample::RunFieldwork(source, 100, terrain)) << terrain.error;
  CheminBaseEnquete = source;
  std::string erreur;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  std::int32_t fin = 0;
  // The order matters: the layout is loaded, then given its generated columns, and only then can
  // the positions and the record end be computed. The same c, n and fin serve the import, so both
  // sides cut the records alike.
  ASSERT_TRUE(ChargerColonnage(c, n, &erreur)) << erreur;
  ASSERT_TRUE(GenererColonnage(c, n, LireOptionsColonnage(), &erreur)) << erreur;
  ASSERT_TRUE(CalculerPositions(c, n, fin, &erreur)) << erreur;
  const std::string fichier = module.Dossier().File("vague1.txt");
  const ResultatExportFixe e = ExporterFixe(fichier, c, n, fin);
  ASSERT_EQ(e.issue, IssueExport::Fini) << e.erreur;
  std::int16_t boucle = -1;
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].LibelleCourt == "BOUCLEMARQUE") boucle = i;
  ASSERT_GE(boucle, 0);
  // The source's codes are taken now, while TabQuestions still describes the source.
  const auto avant = CodesBoucle(source, TabQuestions[static_cast<std::size_t>(boucle)]);

  // The loaded questionnaire is global state, so it is emptied before the path moves to the
  // target.
  ViderQuestionnaire();
  CheminBaseEnquete = cible;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  const ResultatImportFixe r = ImporterFixe(fichier, c, n, fin);
  ASSERT_TRUE(r.ok) << r.erreur;
  // The questionnaire is read again after the import, so that the response table number used below
  // is the one the target now holds.
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  const auto apres = CodesBoucle(cible, TabQuestions[static_cast<std::size_t>(boucle)]);
  ASSERT_EQ(apres.size(), avant.size());
  std::size_t avecCodes = 0;
  for (std::size_t k = 0; k < avant.size(); ++k) {
    EXPECT_EQ(apres[k], avant[k]) << "interview " << k + 1;
    avecCodes += !avant[k].empty();
  }
  // Without this bound the comparison would also pass if no interview had any code, as empty sets
  // are equal.
  EXPECT_GT(avecCodes, 30u);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
