// "Interviews aléatoires" from the tools window's menu: the count typed in
// the text input, the interviews written with their seeds and loop rows,
// and a refused count.
#include <gtest/gtest.h>

#include <set>

#include "nuvcmn/Questionnaire.h"
#include "oldtools/saisie/SaisieSimulee.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/Dialogues.h"
#include "oldtools/toolswindow/tests/OutilsOuverts.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/KeepPicture.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

void Taper(platform::ui::CTestPrompter& p, const std::string& nombre) {
  p.AnswerDialog(
      [nombre](platform::ui::CModalWindow& w) {
        nuvtest::CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        EXPECT_EQ(u.Dialog().GetDlgItemText(kTxtChaine), "100");
        nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "zuzevi-random-interviews-count");
        // The whole text is selected: typing replaces it.
        u.Type(nombre);
        u.Key(WXK_RETURN);
        u.WaitClosed();
      },
      kSaisirChaineDialogue);
}

}  // namespace

TEST(AleatoiresFenetre, TheMenuWritesTheInterviewsTyped) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::COutilsOuverts f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->MenuActif(idOutilsInterviewsAleatoires));
  auto& p = nuvtest::Prompter();
  Taper(p, "7");
  w->RunCommand(idOutilsInterviewsAleatoires);
  EXPECT_EQ(p.Pending(), 0u);
  {
    jet::Database base = jet::Database::Open(f.chemin, true);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    std::set<std::int32_t> graines;
    long n = 0;
    for (t1.MoveFirst(); !t1.IsEOF(); t1.MoveNext(), ++n) {
      graines.insert(t1.GetField("Seed").ToLong(0));
      const double sexe = t1.GetField("20;1").ToDouble(0);
      EXPECT_TRUE(sexe == 21 || sexe == 22) << sexe;
    }
    EXPECT_EQ(n, 7);
    EXPECT_EQ(graines.size(), 7u);
    // Both products of the loop, for every interview.
    EXPECT_EQ(base.OpenRecordset(NomTableReponse(2), jet::dbOpenTable).RecordCount(), 14);
  }
  // A count that is no number, or not above 0, is refused and writes nothing.
  for (const char* refuse : {"abc", "0"}) {
    Taper(p, refuse);
    p.AnswerMessage(IDOK, LireTexteRessource(2140));
    w->RunCommand(idOutilsInterviewsAleatoires);
    EXPECT_EQ(p.Pending(), 0u) << refuse;
    EXPECT_EQ(p.History().back().type, static_cast<unsigned>(MB_OK)) << refuse;
  }
  jet::Database base = jet::Database::Open(f.chemin, true);
  EXPECT_EQ(base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable).RecordCount(), 7);
}

TEST(AleatoiresFenetre, AThousandInterviewsOnACopyOfTheSample) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  std::string erreur;
  std::unique_ptr<CQuestionnaire> echantillon = nuvtest::LoadBundledSample(erreur);
  if (!echantillon) GTEST_SKIP() << erreur;
  zuzevitest::COutilsOuverts f;
  f.chemin = f.module.Dossier().File("cafe.qes");
  ASSERT_TRUE(echantillon->SaveToQesFormat(f.chemin));
  nuvsample::SFieldwork terrain;
  ASSERT_TRUE(nuvsample::RunFieldwork(f.chemin, 20, terrain)) << terrain.error;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  long avant = 0;
  {
    jet::Database base = jet::Database::Open(f.chemin, true);
    avant = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable).RecordCount();
  }
  auto& p = nuvtest::Prompter();
  Taper(p, "1000");
  w->RunCommand(idOutilsInterviewsAleatoires);
  EXPECT_EQ(p.Pending(), 0u);
  EXPECT_TRUE(p.History().empty() ||
              p.History().back().kind != platform::ui::CTestPrompter::Kind::Message);
  jet::Database base = jet::Database::Open(f.chemin, true);
  jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
  EXPECT_EQ(t1.RecordCount(), avant + 1000);
  std::set<std::int32_t> graines;
  for (t1.MoveFirst(); !t1.IsEOF(); t1.MoveNext())
    if (!t1.GetField("Seed").IsNull()) graines.insert(t1.GetField("Seed").ToLong(0));
  EXPECT_GT(graines.size(), 990u);
}
