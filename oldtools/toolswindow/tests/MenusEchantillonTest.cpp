// The sweep with the bundled sample open: the survey opened from the main
// window's File > Open with the pointer, then the main window's bar and the
// tools window's bar read as shown, with the first entry of the outline
// selected and with the open question POURQUOI selected, and the main
// window's bar at the next start, in French and in English, each against its
// table in tests/menus/.
#include <gtest/gtest.h>

#include <wx/menuitem.h>

#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "nuvsai/TextesRessource.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/tests/OutilsOuverts.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/MenuUser.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"

using namespace zuzevi;

namespace {

std::string SansEsperluette(std::int32_t texte) {
  return std::string(wxMenuItem::GetLabelText(wxString::FromUTF8(LireTexteRessource(texte))).utf8_str());
}

int IndiceQuestion(const std::string& nom) {
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].LibelleCourt == nom) return i;
  return -1;
}

// The bar of `fenetre` read with the window on top; the recent entries name
// the test's own folder, which is replaced by "…".
std::vector<nuvtest::SShownItem> Lire(wxFrame& fenetre, const std::string& dossier) {
  fenetre.Raise();
  nuvtest::PumpRounds();
  std::vector<nuvtest::SShownItem> items = nuvtest::CMenuUser().ReadMenuBar(fenetre);
  for (nuvtest::SShownItem& item : items) {
    const std::size_t at = item.path.find(dossier);
    if (at != std::string::npos) item.path.replace(at, dossier.size(), "…");
  }
  return items;
}

}  // namespace

TEST(MenusEchantillon, EveryMenuShownWithTheSampleOpenMatchesItsTableInBothLanguages) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  std::string erreur;
  std::unique_ptr<CQuestionnaire> echantillon = nuvtest::LoadBundledSample(erreur);
  ASSERT_TRUE(echantillon) << erreur;
  const struct {
    int langue;
    const char* suffixe;
  } cas[] = {{nuvsai::kLangueFrancais, ".fr.txt"}, {nuvsai::kLangueAnglais, ".en.txt"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.suffixe);
    nuvsai::NUVDefinirLangue(c.langue);
    platform::strings::SetLanguage(c.langue);
    {
      zuzevitest::COutilsOuverts f;
      f.chemin = f.module.Dossier().File("cafe.qes");
      ASSERT_TRUE(echantillon->SaveToQesFormat(f.chemin));
      nuvsample::SFieldwork terrain;
      ASSERT_TRUE(nuvsample::RunFieldwork(f.chemin, 10, terrain)) << terrain.error;
      nuvtest::PumpRounds();
      nuvtest::Prompter().AnswerFile({f.chemin});
      ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*f.frame, SansEsperluette(399) + " > " + SansEsperluette(401)));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return f.frame->ActiveChild() && f.frame->ActiveChild()->Outils(); }));
      auto* outils = dynamic_cast<CFenetreOutils*>(f.frame->ActiveChild()->Outils());
      ASSERT_NE(outils, nullptr);
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      nuvtest::PumpRounds();
      // The recent entry shows the path in capitals.
      const std::string dossier = Majuscules(f.module.Dossier().Path());
      const std::string tables = "oldtools/toolswindow/tests/menus/";
      nuvtest::ExpectShownAsTable(Lire(*f.frame, dossier), tables + "sample-open.main" + c.suffixe);
      EXPECT_EQ(outils->Selection(), 0);
      nuvtest::ExpectShownAsTable(Lire(*outils, dossier), tables + "sample-open.tools" + c.suffixe);
      const int pourquoi = IndiceQuestion("POURQUOI");
      ASSERT_GE(pourquoi, 0);
      outils->Selectionner(pourquoi);
      nuvtest::ExpectShownAsTable(Lire(*outils, dossier), tables + "open-question.tools" + c.suffixe);
      // The recent entries are built at start-up: the next start shows the
      // sample as the first one.
      auto* suivant = new CMdiMain;
      suivant->Charger();
      suivant->Show();
      nuvtest::PumpRounds();
      nuvtest::ExpectShownAsTable(Lire(*suivant, dossier), tables + "next-start.main" + c.suffixe);
      suivant->Destroy();
      nuvtest::PumpRounds();
    }
    nuvtest::PumpRounds();
  }
  nuvsai::NUVDefinirLangue(nuvsai::kLangueFrancais);
  platform::strings::SetLanguage(nuvsai::kLangueFrancais);
}
