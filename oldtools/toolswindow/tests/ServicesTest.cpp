// The interview count, the records under a record, and the filters' lists
// turned from labels back into codes (against the loader's own conversion).
#include "oldtools/toolswindow/Services.h"

#include <gtest/gtest.h>

#include <random>

#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Filtres.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// Closed Sexe (Homme 21, Femme 22) and open Avis, with their response tables.
struct CEnqueteServices {
  zuzevitest::CModule module;
  // Only the questionnaire is written and loaded here. The count test creates the response tables
  // itself, after checking what the count gives without them.
  CEnqueteServices() {
    CheminBaseEnquete = module.Dossier().File("services.qes");
    EXPECT_TRUE(CreerBaseEnquete());
    {
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      e.Question(0, 20, "Sexe", 1, 1, 1, {{"NbMaxReponse", 1}});
      e.Reponse(20, 0, "Homme", 21);
      e.Reponse(20, 1, "Femme", 22);
      e.Question(1, 30, "Avis", 1, 4, 1);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  }
};

// Builds records with nothing but Indent set, which is enough for CompterSousQuestions: it needs
// the depths and no loaded survey.
std::vector<QuestionQuestionnaire> Indents(std::initializer_list<std::int16_t> indents) {
  std::vector<QuestionQuestionnaire> q;
  for (std::int16_t i : indents) {
    q.emplace_back();
    q.back().Indent = i;
  }
  return q;
}

}  // namespace

TEST(Services, CompterSousQuestionsCountsTheDirectRunOfDeeperRecords) {
  const std::vector<QuestionQuestionnaire> q = Indents({1, 2, 2, 3, 1, 2});
  struct Cas {
    std::int16_t index, nombre, attendu;
  };
  // From index 0 the run 2, 2, 3 is deeper than 1 and stops at the next 1, hence 3. A count of 2
  // cuts that run to one record. An index of -1 or 6, or a count of 7 for six records, gives 0.
  for (const Cas& c : {Cas{0, 6, 3}, Cas{1, 6, 0}, Cas{2, 6, 1}, Cas{4, 6, 1}, Cas{5, 6, 0}, Cas{0, 2, 1},
                       Cas{0, 1, 0}, Cas{-1, 6, 0}, Cas{6, 6, 0}, Cas{0, 7, 0}})
    EXPECT_EQ(CompterSousQuestions(c.index, q, c.nombre), c.attendu) << c.index << " " << c.nombre;
}

TEST(Services, DonnerNbreInterviewBaseCountsTableOneOrGivesZeroOrAnError) {
  CEnqueteServices e;
  // With no response table yet the count is 0, not an error; the next check finds the same 0 for
  // tables that exist but are empty.
  EXPECT_EQ(DonnerNbreInterviewBase(), 0);
  std::string erreur;
  ASSERT_TRUE(CreerTablesReponse(&erreur)) << erreur;
  EXPECT_EQ(DonnerNbreInterviewBase(), 0);
  {
    // The block closes the recordset and the database before the count opens the file again.
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    jet::Recordset t = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    for (std::int32_t cle : {3, 1, 2}) {
      t.AddNew();
      t.SetField("Cle1", jet::Value::Long(cle));
      t.Update();
    }
  }
  EXPECT_EQ(DonnerNbreInterviewBase(), 3);
  // A file that cannot be opened is told apart from an empty survey: -1 with an error text,
  // against 0.
  CheminBaseEnquete = e.module.Dossier().File("absente.qes");
  EXPECT_EQ(DonnerNbreInterviewBase(&erreur), -1);
  EXPECT_FALSE(erreur.empty());
}

TEST(Services, ConvertirFiltresEnCodesUndoesTheLoadersLabels) {
  CEnqueteServices e;
  // Built with a length because a literal "\0" would be taken as an empty string, and the labels
  // would lose their terminators.
  const std::string nul(1, '\0');
  // Three entries for an NbFiltres of 2, so that the last one lies just past the range to be
  // converted.
  TabFiltres.assign(3, FiltreQuestionnaire{});
  NbFiltres = 2;
  TabFiltres[0].CodeQuestionDepart = 20;
  TabFiltres[0].ModalitesFiltres = "Femme" + nul + LireTexteRessource(278) + nul + "Inconnu" + nul + "Homme" + nul;
  TabFiltres[0].CodeQuestionArrivee = 20;
  TabFiltres[0].ModalitesNePasPoser = LireTexteRessource(279) + nul + LireTexteRessource(280) + nul;
  // An open question's lists, and a question not in the questionnaire, stay.
  TabFiltres[1].CodeQuestionDepart = 30;
  TabFiltres[1].ModalitesFiltres = "Bien" + nul;
  TabFiltres[1].CodeQuestionArrivee = 99;
  TabFiltres[1].ModalitesNePasPoser = "Homme" + nul;
  // Past NbFiltres nothing is touched.
  TabFiltres[2].CodeQuestionDepart = 20;
  TabFiltres[2].ModalitesFiltres = "Homme" + nul;
  ConvertirFiltresEnCodes();
  // Codes follow the order of the labels: Femme gives 22, text 278 gives -1 and Homme gives 21.
  // "Inconnu" matches no response and is dropped without leaving an empty place.
  EXPECT_EQ(TabFiltres[0].ModalitesFiltres, "22;-1;21;");
  EXPECT_EQ(TabFiltres[0].ModalitesNePasPoser, "-2;-3;");
  EXPECT_EQ(TabFiltres[1].ModalitesFiltres, "Bien" + nul);
  EXPECT_EQ(TabFiltres[1].ModalitesNePasPoser, "Homme" + nul);
  EXPECT_EQ(TabFiltres[2].ModalitesFiltres, "Homme" + nul);
  // Seeded: codes to labels by the loader, back to the same codes.
  const char* env = std::getenv("NUV_SEEDS");
  // NUV_SEEDS is the number of seeds to run, not a seed. Text that is not a number gives 0, and
  // the loop is then skipped.
  const int graines = env ? std::atoi(env) : 20;
  const std::int32_t valeurs[] = {21, 22, -1, -2, -3};
  for (int graine = 1; graine <= graines; ++graine) {
    std::mt19937 alea(static_cast<unsigned>(graine));
    std::string codes;
    // Between 0 and 7 codes, repeats allowed, so the empty list, the order and duplicates all have
    // to survive the round trip.
    const int n = static_cast<int>(alea() % 8);
    for (int k = 0; k < n; ++k) codes += std::to_string(valeurs[alea() % 5]) + ";";
    NbFiltres = 1;
    // Starts from a blank filter so that nothing from the fixed cases or the previous seed is
    // converted along with the new list.
    TabFiltres[0] = FiltreQuestionnaire{};
    TabFiltres[0].CodeQuestionDepart = 20;
    TabFiltres[0].ModalitesFiltres = ConvertirListeModalites(codes, 20);
    ConvertirFiltresEnCodes();
    EXPECT_EQ(TabFiltres[0].ModalitesFiltres, codes) << "seed " << graine;
  }
}
