// The media page's resource list over the sample questionnaire: which
// resources and installed controls a selection is offered, with which icon
// and data, and which entry the page opens on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/properties/elements/MediaEntries.h"
#include "authoring/properties/elements/tests/ElementSheetHost.h"
#include "authoring/properties/elements/tests/MediaFixture.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi {
namespace {

// Compares the whole list, order included: the "Aucun" entry, the questionnaire's resources in
// index order, then the installed controls that are not already there.
TEST(MediaEntries, ResourcesAndInstalledControlsThatSuitTheSelection) {
  test::CElementSheetHost host;
  nuvtest::CTempFolder temp;
  CQuestionnaire& q = host.Questionnaire();
  // The sample may bring resources of its own. Their count marks where the test's additions start,
  // and the loop below builds the expected entries for them.
  const int base = q.GetResourceCount();
  const int picture = test::AddMediaResource(q, CMediaResource::kPicture, "logo.png");
  const int sound = test::AddMediaResource(q, CMediaResource::kSound, "bip.wav");
  const int gone = test::AddMediaResource(q, CMediaResource::kObject, "old.bin");
  // Marked as deleted rather than taken out, so the indexes of the resources added afterwards
  // still count it.
  q.GetAdrResource(gone)->SetDeleted();
  const int single = test::AddControlResource(
      q, "Curseur", test::ControlXml("Curseur", "control", "Single=\"1\""), temp.Path());
  const int page = test::AddControlResource(
      q, "Bandeau", test::ControlXml("Bandeau", "page", "Single=\"1\""), temp.Path());
  // Declares numeric questions only, so the single-choice element below is not offered it although
  // it is in the questionnaire.
  const int numeric = test::AddControlResource(
      q, "Roue", test::ControlXml("Roue", "control", "Numeric=\"1\""), temp.Path());
  ASSERT_GE(single, 0);
  ASSERT_GE(page, 0);
  ASSERT_GE(numeric, 0);
  test::SInstalled installed;
  // The order matters, because an installed entry's data is its position in this list: "Curseur"
  // 0, "Etoiles" 1, "Grille" 2, "Texte" 3. The first is skipped as a duplicate and the last does
  // not suit a single-choice element.
  installed.Add("Curseur", test::ControlXml("Curseur", "control", "Single=\"1\""));  // held already
  installed.Add("Etoiles", test::ControlXml("Etoiles", "control", "Single=\"1\""));
  installed.Add("Grille", test::ControlXml("Grille", "page", "Single=\"1\""));
  installed.Add("Texte", test::ControlXml("Texte", "control", "Open=\"1\""));

  const CElement& one = *host.Screen().GetAdrElement(host.PositionOf(kElemSingle));
  const std::vector<SMediaEntry> entries = MediaEntries(q, {&one}, installed.List(), "Aucun");
  // The entry for no resource carries -1, the same value an element without a resource holds.
  std::vector<SMediaEntry> expected{{"Aucun", kMediaIconNone, -1}};
  for (int i = 0; i < base; ++i)
    if (!q.GetResource(i).IsDeleted() && q.GetResource(i).GetType() != CMediaResource::kKvc)
      expected.push_back({q.GetResource(i).GetName(), q.GetResource(i).GetType(), i});
  expected.push_back({"logo.png", CMediaResource::kPicture, picture});
  expected.push_back({"bip.wav", CMediaResource::kSound, sound});
  expected.push_back({"Curseur", kMediaIconResourceControl, single});
  expected.push_back({"Bandeau", kMediaIconResourcePage, page});
  expected.push_back({"Etoiles", kMediaIconInstalledControl, 1});
  expected.push_back({"Grille", kMediaIconInstalledPage, 2});
  EXPECT_EQ(entries, expected);

  // A control that rejects one element of the selection is not offered.
  const CElement& open = *host.Screen().GetAdrElement(host.PositionOf(kElemOpen));
  // None of the controls declares both single and open questions, so adding the open element
  // removes them all, whether held or installed.
  for (const SMediaEntry& e : MediaEntries(q, {&one, &open}, installed.List(), "Aucun"))
    EXPECT_FALSE(e.IsControl()) << e.text;

  // The entry the page opens on.
  EXPECT_EQ(MediaEntryOf(entries, q, -1, installed.List()), 0);
  EXPECT_EQ(entries[MediaEntryOf(entries, q, sound, installed.List())].data, sound);
  EXPECT_EQ(MediaEntryOf(entries, q, gone, installed.List()), 0)
      << "a deleted resource is not offered";
  // A control resource the list leaves out stands as the installed control of its file.
  installed.Add("Roue", test::ControlXml("Roue", "control", "Single=\"1\""));
  const std::vector<SMediaEntry> more = MediaEntries(q, {&one}, installed.List(), "Aucun");
  const int roue = MediaEntryOf(more, q, numeric, installed.List());
  EXPECT_EQ(more[roue].text, "Roue");
  EXPECT_EQ(more[roue].icon, kMediaIconInstalledControl);
}

}  // namespace
}  // namespace duvodi
