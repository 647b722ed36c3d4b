// The rules of the generation default pages without windows.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "authoring/properties/elements/DefaultRules.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/ResponseBlock.h"

using namespace duvodi;

// The expected heights fit a point size first cut to whole points, then scaled by 96/72 and
// rounded: 80 is 8 points, 10.67, so 11. 105 shows the cut: it counts as 10 points, 13.33, so 13,
// where 10.5 points would give 14. 5 is below one point and gives 0.
TEST(DefaultRules, FontHeightFromTheChosenPointSize) {
  struct Case {
    int tenths, height;
  } cases[] = {{80, 11}, {90, 12}, {100, 13}, {105, 13}, {120, 16}, {10, 1}, {5, 0}};
  for (const Case& c : cases) EXPECT_EQ(defaults::FontHeight(c.tenths), c.height) << c.tenths;
}

// An empty text is accepted and reads as 0, while a typed "0" is refused, so a saved 0 can only
// stand for an empty field. The maximum itself is still accepted.
TEST(DefaultRules, LinesAndColumnsTakeEmptyOrOneToTheirMaximum) {
  struct Case {
    const char* text;
    int maximum;
    bool accepted;
    int saved;
  } cases[] = {{"", 20, true, 0},     {"1", 20, true, 1},     {"20", 20, true, 20},   {"21", 20, false, 21},
               {"0", 20, false, 0},   {"140", 140, true, 140}, {"141", 140, false, 141}, {"7a", 140, false, 0},
               {"-3", 140, false, -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(defaults::CountTextAccepted(c.text, c.maximum), c.accepted) << c.text;
    // The value is compared for accepted texts alone; in the refused rows the last number plays no
    // part in the result.
    if (c.accepted) EXPECT_EQ(defaults::CountTextValue(c.text), c.saved) << c.text;
  }
}

TEST(DefaultRules, BlockValuesReadBackWithTheirName) {
  CResponseBlock none;
  EXPECT_EQ(defaults::BlockValueText(none), "") << "an unset block is no block";
  CResponseBlock vertical = CResponseBlock::VerticalTable();
  vertical.SetName("Tableau vertical");
  const std::string text = defaults::BlockValueText(vertical);
  EXPECT_EQ(CPropertyList(text).GetPropertyString("Name"), "Tableau vertical");
  CResponseBlock back;
  defaults::BlockFromValueText(text, back);
  EXPECT_EQ(back.GetRBName(), "Tableau vertical");
  EXPECT_EQ(back.GetResponseBlockAsString(), vertical.GetResponseBlockAsString());
  EXPECT_TRUE(CPropertyList(defaults::BlockValueText(back)) == CPropertyList(text));
  // The block still holds the vertical table here, so this shows that an empty text clears a
  // filled block instead of leaving it as it was.
  defaults::BlockFromValueText("", back);
  EXPECT_EQ(defaults::BlockValueText(back), "");
}

// Each of the three kinds has an RB key and a KVC key. An empty block text or a list without
// KvcName removes its key, even when the old defaults had one, and a key outside these six, such
// as Other, passes through.
TEST(DefaultRules, ComposedDefaultsSetAndRemoveOnlyTheirKeys) {
  CPropertyList current;
  current.SetProperty("RBSingle", "old");
  current.SetProperty("KVCSingle", "KvcName=Old;");
  current.SetProperty("KVCMultiple", "KvcName=Keep;");
  current.SetProperty("Other", "kept");
  CPropertyList single, multiple("KvcName=Keep;KvcProp=a"), table;
  single.SetProperty("KvcProp", "left without a name");
  table.SetProperty("KvcName", "Slider");
  const std::string text = defaults::ComposeBlockDefaults(current.GetString(), {"", "", "Rows=2"},
                                                          {&single, &multiple, &table});
  const CPropertyList result(text);
  EXPECT_FALSE(result.HasProperty("RBSingle"));
  EXPECT_FALSE(result.HasProperty("RBMultiple"));
  EXPECT_EQ(result.GetPropertyString("RBTable"), "Rows=2");
  EXPECT_FALSE(result.HasProperty("KVCSingle")) << "no name: the key goes";
  EXPECT_EQ(CPropertyList(result.GetPropertyString("KVCMultiple")).GetPropertyString("KvcProp"), "a");
  EXPECT_EQ(CPropertyList(result.GetPropertyString("KVCTable")).GetPropertyString("KvcName"), "Slider");
  EXPECT_EQ(result.GetPropertyString("Other"), "kept");
}
