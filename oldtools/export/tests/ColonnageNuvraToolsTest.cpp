// The column layout of a survey is written by two programs: NuvraTools saves
// the one its Triple-S export generates, Zuzevi's layout window generates and
// saves its own. Each must read the other's as written, on the sample's wave 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "nuvcmn/Questionnaire.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Colonnage.h"
#include "oldtools/export/EditionColonnage.h"
#include "oldtools/export/ExportFixe.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/datamap/DataMap.h"

using namespace zuzevi;
using nuvratools::CDataMap;
using nuvratools::CDataMapCol;
using nuvratools::CDataMapOption;

namespace {

struct Place {
  std::int32_t debut;
  std::int32_t longueur;
  bool binaire;
  bool operator==(const Place&) const = default;
};

// NuvraTools' exported columns by shortcut, read back from the survey.
std::map<std::string, Place> LuParNuvraTools(CQuestionnaire& q, const std::string& chemin) {
  CDataMap map(&q, chemin, 0);
  map.LoadDefinition();
  std::map<std::string, Place> r;
  for (int i = 0; i < map.GetColumnCount(); ++i) {
    const CDataMapCol& c = map.GetColumn(i);
    if (c.exported) r[c.question->GetShortcut()] = {c.start, c.length, c.binary};
  }
  return r;
}

std::map<std::string, Place> EntreesExportees(const std::vector<ColonnageQuestion>& l, std::int16_t nombre) {
  std::map<std::string, Place> r;
  for (std::int16_t i = 0; i < nombre; ++i) {
    const ColonnageQuestion& e = l[static_cast<std::size_t>(i)];
    if (e.EstExporte)
      r[TabQuestions[static_cast<std::size_t>(e.IndexQuestion)].LibelleCourt] = {e.Debut, e.Longueur, e.EstBinaire};
  }
  return r;
}

}  // namespace

TEST(ColonnageNuvraTools, EachProgramReadsTheOthersLayoutOfWave1) {
  zuzevitest::CModule module;
  const std::string chemin = module.Dossier().File("cafe-wave1.qes");
  std::filesystem::copy_file(nuvtest::BuildDir() + "samples/cafe-wave1.qes", chemin);
  CQuestionnaire q;
  ASSERT_TRUE(q.ReadFromQesFormat(chemin));

  // NuvraTools generates and saves its layout as its Triple-S export does.
  {
    CDataMap map(&q, chemin, 0);
    map.LoadDefinition();
    map.Generate(CDataMapOption{});
    ASSERT_TRUE(map.SaveDefinition(true)) << map.GetLastError();
  }
  const std::map<std::string, Place> nuvratools = LuParNuvraTools(q, chemin);
  ASSERT_GT(nuvratools.size(), 20u);
  ASSERT_TRUE(nuvratools.count("BOUCLEMARQUE") && nuvratools.count("PRIXMARQUE") && nuvratools.count("PREFEREE"));

  // Zuzevi reads every one of those columns as NuvraTools wrote it.
  CheminBaseEnquete = chemin;
  std::string erreur;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  std::vector<ColonnageQuestion> l;
  std::int16_t nombre = 0;
  ASSERT_TRUE(ChargerColonnage(l, nombre, &erreur)) << erreur;
  EXPECT_EQ(EntreesExportees(l, nombre), nuvratools);

  // Générer over that layout, then Ok: the check passes and the layout is
  // saved; NuvraTools then reads Zuzevi's columns as Zuzevi wrote them.
  ASSERT_TRUE(GenererColonnage(l, nombre, LireOptionsColonnage(), &erreur)) << erreur;
  std::string message;
  ASSERT_TRUE(VerifierColonnage(l, nombre, message)) << message;
  ASSERT_TRUE(SauverColonnage(l, nombre, &erreur)) << erreur;
  const std::map<std::string, Place> zuzevi = EntreesExportees(l, nombre);
  EXPECT_EQ(LuParNuvraTools(q, chemin), zuzevi);
  std::vector<ColonnageQuestion> relu;
  std::int16_t nombreRelu = 0;
  ASSERT_TRUE(ChargerColonnage(relu, nombreRelu, &erreur)) << erreur;
  EXPECT_EQ(EntreesExportees(relu, nombreRelu), zuzevi);
  // The brand loop stays exported, and PREFEREE comes after the last
  // iteration of everything inside it.
  ASSERT_TRUE(zuzevi.count("BOUCLEMARQUE"));
  std::int32_t finBoucle = 0;
  for (std::int16_t i = 0; i < nombre; ++i)
    for (std::int32_t p : l[static_cast<std::size_t>(i)].Positions)
      if (TabQuestions[static_cast<std::size_t>(l[static_cast<std::size_t>(i)].IndexQuestion)].LibelleCourt != "PREFEREE" &&
          p < zuzevi.at("PREFEREE").debut)
        finBoucle = std::max(finBoucle, p + l[static_cast<std::size_t>(i)].Longueur);
  EXPECT_LE(finBoucle, zuzevi.at("PREFEREE").debut);

  // The fixed export writes that layout, the exported brand loop included
  // (its answer is keyed by the interview alone).
  std::int32_t fin = 0;
  ASSERT_TRUE(CalculerPositions(relu, nombreRelu, fin, &erreur)) << erreur;
  const ResultatExportFixe r = ExporterFixe(module.Dossier().File("wave1.txt"), relu, nombreRelu, fin);
  EXPECT_EQ(r.issue, IssueExport::Fini) << r.erreur;
  EXPECT_EQ(r.interviews, 100);
}
