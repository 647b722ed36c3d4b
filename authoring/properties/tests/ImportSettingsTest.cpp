/*
 * Checks both directions between the import settings stored on a question and the fields a user
 * edits. LoadImportFields turns the type and strings into a radio, texts and per-item cells;
 * TakeImportFields turns these back into a type and strings, or into a message number when
 * something is missing. Several tests feed the result of one into the other, so the two must agree
 * on the format. The optional loop passed to LoadImportFields decides whether there are cells.
 */
#include "authoring/properties/ImportSettings.h"

#include <gtest/gtest.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Types.h"

using namespace duvodi;

namespace {

CQuestion Numeric() { return CQuestion(nuv::kElementQuestion, nuv::kTypeNumeric, "AGE"); }

// The ids start at 4 so that a name built from an item's position would not pass for one built
// from its id.
CQuestion Loop3() {
  CQuestion loop(nuv::kElementLoop, 0, "MARQUES");
  loop.AddModalite(std::make_unique<CModalite>(4, "Arabica"));
  loop.AddModalite(std::make_unique<CModalite>(5, "Robusta"));
  loop.AddModalite(std::make_unique<CModalite>(6, "Moka"));
  return loop;
}

}  // namespace

TEST(ImportSettings, RadiosAndTypesMapByTheTable) {
  const std::int16_t types[] = {0, 3, 5, 2, 4, 6, 7, 1};
  // Each pair is checked both ways: radio 1 gives type 3, and type 3 gives radio 1 again.
  for (int radio = 0; radio < kImportRadioCount; ++radio) {
    EXPECT_EQ(ImportTypeFromRadio(radio), types[radio]);
    EXPECT_EQ(RadioFromImportType(types[radio]), radio);
  }
  // Types outside the table fall back to the first radio.
  for (std::int16_t other : {-1, 8, 100}) EXPECT_EQ(RadioFromImportType(other), 0);
}

TEST(ImportSettings, VorcallIsKeptOnlyByAFreeNumericQuestion) {
  CQuestion open(nuv::kElementQuestion, nuv::kTypeOpen, "NOM");
  // Type 4 belongs to radio 4, yet an open question loads with radio 0.
  open.m_importType = 4;
  open.SetChaineImportation("Q1");
  CImportFields f = LoadImportFields(open, nullptr);
  EXPECT_FALSE(f.vorcallAllowed);
  EXPECT_EQ(f.radio, 0);
  CQuestion age = Numeric();
  age.m_importType = 4;
  age.SetChaineImportation("Q1");
  f = LoadImportFields(age, nullptr);
  EXPECT_TRUE(f.vorcallAllowed);
  EXPECT_EQ(f.radio, 4);
  EXPECT_EQ(f.field1, "Q1");
}

// Message 0 means accepted, and only then are the two strings compared. Radio 3 crosses its
// fields: "DSN" becomes the base and "SELECT 1" the import string.
TEST(ImportSettings, OkRefusesMissingFieldsWithTheTypesMessage) {
  struct Case {
    int radio;
    const char* field1;
    const char* field2;
    unsigned message;
    const char* text;
    const char* base;
  } cases[] = {
      {0, "", "", 0, "", ""},
      {3, "", "SELECT 1", 63587, "", ""},
      {3, "DSN", "", 63588, "", ""},
      {3, "DSN", "SELECT 1", 0, "SELECT 1", "DSN"},
      {1, "", "", 63586, "", ""},
      {2, "", "", 64064, "", ""},
      {2, "p", "", 0, "p", ""},
      {6, "", "", 63586, "", ""},
      {7, "", "", 63586, "", ""},
      {4, "Q1", "", 0, "Q1", ""},
  };
  for (const Case& c : cases) {
    CImportFields f;
    f.radio = c.radio;
    f.field1 = c.field1;
    f.field2 = c.field2;
    const CImportResult r = TakeImportFields(f);
    EXPECT_EQ(r.message, c.message) << c.radio << c.field1;
    if (c.message) continue;
    EXPECT_EQ(r.importString, c.text) << c.radio;
    EXPECT_EQ(r.importBase, c.base) << c.radio;
  }
  CImportFields f;
  f.radio = 3;
  f.field1 = std::string(300, 'd');
  f.field2 = "q";
  // The base is cut to 255 characters without a message.
  EXPECT_EQ(TakeImportFields(f).importBase.size(), 255u);
}

TEST(ImportSettings, InsideALoopTheFieldNamesGoPerItem) {
  const CQuestion loop = Loop3();
  CQuestion age = Numeric();
  CImportFields f = LoadImportFields(age, &loop);
  ASSERT_EQ(f.cells.size(), 3u);
  f.radio = 1;
  f.cells = {"a", "", "c"};
  CImportResult r = TakeImportFields(f);
  EXPECT_EQ(r.message, 63586u);
  // Cells count from 0, so the empty one between "a" and "c" is 1.
  EXPECT_EQ(r.cell, 1);
  f.cells[1] = "b";
  r = TakeImportFields(f);
  EXPECT_EQ(r.message, 0u);
  // Each cell is stored under N and the item's id, so the second cell, for item 5, is N5.
  const CPropertyList list(r.importString);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetPropertyString("N4"), "a");
  EXPECT_EQ(list.GetPropertyString("N5"), "b");
  EXPECT_EQ(list.GetPropertyString("N6"), "c");
  // Opened again, each item's cell shows its field.
  age.m_importType = 3;
  age.SetChaineImportation(r.importString);
  f = LoadImportFields(age, &loop);
  EXPECT_EQ(f.cells, (std::vector<std::string>{"a", "b", "c"}));
  // A plain field name written without the grid goes into the first cell and field 1.
  age.SetChaineImportation("CHAMP");
  f = LoadImportFields(age, &loop);
  EXPECT_EQ(f.cells, (std::vector<std::string>{"CHAMP", "", ""}));
  EXPECT_EQ(f.field1, "CHAMP");
}

TEST(ImportSettings, ThePanelAccessTravelsInTheImportBase) {
  CQuestion age = Numeric();
  CImportFields f;
  f.radio = 5;  // type 6
  f.field1 = "F";
  f.panelAccess = 2;
  const CImportResult r = TakeImportFields(f);
  ASSERT_EQ(r.message, 0u);
  // The fallback -1 differs from the expected 2, so a property that was not written fails the
  // check.
  EXPECT_EQ(CPropertyList(r.importBase).GetPropertyShort("PanelReadWrite", -1), 2);
  // Type, string and base are all put back, as loading starts from the question alone.
  age.m_importType = r.type;
  age.SetChaineImportation(r.importString);
  age.SetBaseImportation(r.importBase);
  EXPECT_EQ(LoadImportFields(age, nullptr).panelAccess, 2);
}
