// The main frame's calls for the panes and the property bar: the Formating
// bar docked beside the Standard bar, and the web property edits, each one
// undo step.
#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>

#include "FrameTestUtil.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/InternetTheme.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

TEST(FrameCalls, TheFormatingBarIsDockedJustAfterTheStandardBar) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  f.frame->Show();
  wxAuiManager& aui = f.frame->GetAuiManager();
  const wxAuiPaneInfo& standard = aui.GetPane(f.frame->GetStandardBar());
  const wxAuiPaneInfo& formatting = aui.GetPane(f.frame->GetFormattingBar());
  // For a window it does not manage, wxAuiManager hands back a null pane whose IsOk is false, so
  // this comes before the dock fields are compared.
  ASSERT_TRUE(standard.IsOk() && formatting.IsOk());
  EXPECT_TRUE(formatting.IsDocked());
  EXPECT_EQ(formatting.dock_direction, standard.dock_direction);
  EXPECT_EQ(formatting.dock_layer, standard.dock_layer);
  EXPECT_EQ(formatting.dock_row, standard.dock_row);
  // Direction, layer and row being equal, the position alone decides the order within the row.
  EXPECT_GT(formatting.dock_pos, standard.dock_pos);
  // Docked again beside it after a move elsewhere, it comes back there.
  aui.GetPane(f.frame->GetFormattingBar()).Row(standard.dock_row + 1).Position(0);
  // Row and Position change just the pane's record; Update turns it into a layout, so the bar has
  // really moved before it is docked again.
  aui.Update();
  f.frame->DockBesideBar(f.frame->GetFormattingBar(), f.frame->GetStandardBar());
  EXPECT_EQ(aui.GetPane(f.frame->GetFormattingBar()).dock_row, standard.dock_row);
  EXPECT_GE(f.frame->GetFormattingBar()->GetPosition().x, f.frame->GetStandardBar()->GetRect().GetRight());
}

TEST(FrameCalls, WebPropertyEditsAreUndoneInOneStepEach) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  CQuestionnaireDocument& document = *f.document;
  CInternetOptions& web = document.GetCurrentQuestionnaire()->GetInternetOptions();
  // Opening may have left steps of its own, so the edits are counted from here.
  const int steps = document.UndoList().GetSize();

  // The second argument is the property's default, the third its new value.
  f.frame->SetWebExtensionProperty("Couleur", "bleu", "rouge");
  EXPECT_EQ(web.KvpProperties.at("Couleur"), "rouge");
  // The default value is no property of its own.
  f.frame->SetWebExtensionProperty("Couleur", "bleu", "bleu");
  EXPECT_FALSE(web.IsKvpPropertyDefined("Couleur"));
  f.frame->SetThemeProperty(CInternetTheme::Primary, "255");
  EXPECT_EQ(web.Theme.GetPropertyColor(CInternetTheme::Primary), 255u);
  const std::string font = web.Theme.GetPropertyString(CInternetTheme::FontFamily);
  f.frame->SetThemeProperty(CInternetTheme::FontFamily, "Verdana");
  EXPECT_EQ(web.Theme.GetPropertyString(CInternetTheme::FontFamily), "Verdana");
  // Four edits, four steps: Couleur set, Couleur put back to its default, the colour and the font.
  // Putting back a default removes the property but is still a step.
  EXPECT_EQ(document.UndoList().GetSize(), steps + 4);

  ASSERT_TRUE(document.UndoList().Undo());
  // Read again through the document, so the check does not rest on `web` still naming the current
  // options after an undo.
  EXPECT_EQ(document.GetCurrentQuestionnaire()->GetInternetOptions().Theme.GetPropertyString(CInternetTheme::FontFamily),
            font);
  // These two undo the colour, then the removal of Couleur, which brings back "rouge"; the first
  // edit stays done.
  ASSERT_TRUE(document.UndoList().Undo());
  ASSERT_TRUE(document.UndoList().Undo());
  EXPECT_EQ(document.GetCurrentQuestionnaire()->GetInternetOptions().KvpProperties.at("Couleur"), "rouge");
}
