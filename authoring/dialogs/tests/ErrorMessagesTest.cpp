// The error-messages table on the sample survey: what each cell shows, the
// editing rules of a standard and a customised cell, and what OK hands back.
#include "authoring/dialogs/ErrorMessages.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"

using namespace duvodi;

namespace {

using Messages = std::map<std::int32_t, std::string>;

TEST(ErrorMessagesTest, CellsEditsAndOkFollowTheStandardTexts) {
  auto survey = nuvsample::MakeCoffeeSurvey();
  const std::uint32_t fr = nuvsample::kFrench, en = nuvsample::kEnglish;
  survey->SetCustomErrorMessage(en, 5, "Please answer.");
  CErrorMessageTable table(*survey);
  ASSERT_EQ(table.GetRowCount(), 25);
  ASSERT_EQ(table.GetColumnCount(), survey->GetLanguageCount());
  const int frColumn = table.GetLanguage(0) == fr ? 0 : 1, enColumn = 1 - frColumn;
  ASSERT_EQ(table.GetLanguage(enColumn), en);
  const int row5 = 3;  // kind 5
  EXPECT_TRUE(table.IsStandard(row5, frColumn));
  EXPECT_FALSE(table.IsStandard(row5, enColumn));
  EXPECT_EQ(table.GetText(row5, enColumn), "Please answer.");

  struct Case {
    int row, column;
    const char* typed;      // nullptr: the editor is left as it opened
    const char* editorWas;  // what the editor opened with
    bool standardAfter;
  } cases[] = {
      {0, frColumn, nullptr, "", true},                           // a grey cell opens empty, stays standard
      {1, frColumn, "Réponse obligatoire !", "", false},          // typed: blue
      {row5, enColumn, nullptr, "Please answer.", false},         // a blue cell keeps its text
      {2, enColumn, "", "", true},                                // left empty: standard again
  };
  for (const Case& c : cases) {
    const std::string opened = table.BeginEdit(c.row, c.column);
    EXPECT_EQ(opened, c.editorWas) << c.row;
    table.EndEdit(c.row, c.column, c.typed ? c.typed : opened);
    EXPECT_EQ(table.IsStandard(c.row, c.column), c.standardAfter) << c.row;
  }
  // Typing exactly the standard text gives a standard cell.
  table.EndEdit(4, enColumn, table.GetStandard(4, enColumn));
  EXPECT_TRUE(table.IsStandard(4, enColumn));

  Messages custom;
  EXPECT_TRUE(table.Collect(custom));
  EXPECT_EQ(custom, (Messages{{static_cast<std::int32_t>(fr) * 100 + 3, "Réponse obligatoire !"},
                              {static_cast<std::int32_t>(en) * 100 + 5, "Please answer."}}));
  ApplyErrorMessages(*survey, custom);
  EXPECT_EQ(survey->GetErrorMessage(fr, 3), "Réponse obligatoire !");
  EXPECT_EQ(survey->GetErrorMessage(en, 5), "Please answer.");
}

TEST(ErrorMessagesTest, OkWithoutAChangeOrWithEverythingRevertedSaysSo) {
  auto survey = nuvsample::MakeCoffeeSurvey();
  survey->SetCustomErrorMessage(nuvsample::kEnglish, 5, "Please answer.");
  Messages custom;
  {
    // The unchanged blue cell is handed back, but alone it is no change.
    CErrorMessageTable table(*survey);
    EXPECT_FALSE(table.Collect(custom));
    EXPECT_EQ(custom.size(), 1u);
  }
  {
    CErrorMessageTable table(*survey);
    for (int c = 0; c < table.GetColumnCount(); ++c) table.EndEdit(3, c, "");
    EXPECT_TRUE(table.Collect(custom));
    EXPECT_TRUE(custom.empty());
    ApplyErrorMessages(*survey, custom);
    EXPECT_TRUE(survey->GetCustomErrorMessages().empty());
  }
  {
    // No language: only the labels, and nothing to hand back.
    CQuestionnaire empty;
    CErrorMessageTable table(empty);
    EXPECT_EQ(table.GetColumnCount(), 0);
    EXPECT_FALSE(table.Collect(custom));
  }
}

}  // namespace
