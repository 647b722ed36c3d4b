// The property grid driven as a user does: clicks, double-clicks, keys and
// typing on the test display, checked against the items and the manager.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <cstdlib>
#include <wx/textctrl.h>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/tests/GridTestUtil.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include <wx/uiaction.h>
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
using namespace gridtest;

namespace {

std::vector<std::string> Captions(const CPropertyListCtrl& grid) {
  std::vector<std::string> out;
  for (int i = 0; i < grid.GetRowCount(); ++i) out.push_back(grid.GetPropertyItem(i)->GetCaption());
  return out;
}

const std::vector<std::string> kAllRows = {"Général", "Nom",     "Texte", "Police",  "Largeur", "Marge",
                                           "Visible", "Couleurs", "Fond", "Bordure", "Thème",   "Langue",
                                           "Langue héritée"};

CInPlaceEditPropItemString* TextEditor(const CGridFixture& f) {
  return dynamic_cast<CInPlaceEditPropItemString*>(f.grid->GetEditor());
}

}  // namespace

#define NEED_DISPLAY() \
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display"

TEST(PropertyGrid, RowsAreTheVisibleCategoriesEachFollowedByItsVisibleItems) {
  NEED_DISPLAY();
  CGridFixture f;
  EXPECT_EQ(Captions(*f.grid), kAllRows);
  EXPECT_EQ(f.grid->GetCurrentRow(), -1);
  EXPECT_EQ(f.grid->GetPropertyItem(-1), nullptr);
  EXPECT_EQ(f.grid->GetPropertyItem(13), nullptr);
  // A category whose items are all hidden keeps its row; its expander changes nothing.
  for (auto& item : f.manager->GetCategories()[1]->GetItems()) item->SetVisible(false);
  f.grid->ResetContent();
  f.grid->SetPropertyItemManager(f.manager.get());
  ASSERT_EQ(f.grid->GetRowCount(), 8);
  f.Click(*f.grid, wxPoint(8, f.grid->GetRowRect(7).y + 5));
  EXPECT_EQ(f.grid->GetRowCount(), 8);
  f.Click(*f.grid, wxPoint(8, f.grid->GetRowRect(7).y + 5));
  EXPECT_EQ(f.grid->GetRowCount(), 8);
}

TEST(PropertyGrid, TheSeparatorOfA316PixelRowLiesAt216) {
  NEED_DISPLAY();
  CGridFixture f;
  const wxRect row = f.grid->GetRowRect(1);
  ASSERT_EQ(row.width, 316);
  EXPECT_EQ(CPropertyListCtrl::SeparatorX(row), 216);
  const wxRect cell = CPropertyListCtrl::GetValueRect(row);
  EXPECT_EQ(cell.x, 219);
  EXPECT_EQ(cell.GetRight() + 1, 316);
  EXPECT_EQ(cell.height, row.height - 1);
  EXPECT_EQ(CPropertyListCtrl::kValueFraction, 0.3333333);
}

TEST(PropertyGrid, CategoriesFoldByMarginClickDoubleClickAndKeys) {
  NEED_DISPLAY();
  CGridFixture f;
  const int y0 = f.grid->GetRowRect(0).y + 5;
  f.Click(*f.grid, wxPoint(8, y0));  // the expander box
  EXPECT_EQ(f.grid->GetRowCount(), 7);
  EXPECT_FALSE(f.manager->GetCategories()[0]->IsExpanded());
  f.Click(*f.grid, wxPoint(8, y0));
  EXPECT_EQ(f.grid->GetRowCount(), 13);
  // A click in the margin of an item row only selects it.
  f.Click(*f.grid, wxPoint(8, f.grid->GetRowRect(2).y + 5));
  EXPECT_EQ(f.grid->GetRowCount(), 13);
  EXPECT_EQ(f.grid->GetCurrentRow(), 2);
  // A double-click anywhere on a category row toggles it.
  f.DoubleClick(*f.grid, wxPoint(120, f.grid->GetRowRect(7).y + 5));
  EXPECT_EQ(f.grid->GetRowCount(), 8);
  ASSERT_TRUE(f.FocusGrid());
  f.grid->SetSelection(7);
  f.grid->OnSelchange();
  f.Key(WXK_RETURN);
  EXPECT_EQ(f.grid->GetRowCount(), 13);
  f.Key(WXK_NUMPAD_SUBTRACT);
  EXPECT_EQ(f.grid->GetRowCount(), 8);
  f.Key(WXK_NUMPAD_SUBTRACT);
  EXPECT_EQ(f.grid->GetRowCount(), 8);
  f.Key(WXK_NUMPAD_ADD);
  EXPECT_EQ(f.grid->GetRowCount(), 13);
  // A category row has no editor.
  EXPECT_EQ(f.grid->GetEditor(), nullptr);
}

TEST(PropertyGrid, TabAndShiftTabWrapAround) {
  NEED_DISPLAY();
  CGridFixture f;
  ASSERT_TRUE(f.FocusGrid());
  f.Key(WXK_TAB, wxMOD_SHIFT);  // no row: nothing
  EXPECT_EQ(f.grid->GetSelection(), wxNOT_FOUND);
  f.Key(WXK_TAB);
  EXPECT_EQ(f.grid->GetCurrentRow(), 0);
  f.Key(WXK_TAB, wxMOD_SHIFT);
  EXPECT_EQ(f.grid->GetCurrentRow(), 12);
  f.Key(WXK_TAB);
  EXPECT_EQ(f.grid->GetCurrentRow(), 0);
  EXPECT_EQ(f.rowsSelected, (std::vector<int>{0, 12, 0}));
}

TEST(PropertyGrid, TypedLettersGoToTheNextCaptionStartingWithThem) {
  NEED_DISPLAY();
  CGridFixture f;
  ASSERT_TRUE(f.FocusGrid());
  struct Step {
    char letter;
    int row;
  } steps[] = {{'l', 4}, {'l', 11}, {'l', 12}, {'l', 4}, {'c', 7}, {'z', 7}, {'g', 0}};
  for (const Step& s : steps) {
    f.Key(s.letter);
    EXPECT_EQ(f.grid->GetCurrentRow(), s.row) << s.letter;
  }
  // The only caption starting with N is the current one: no new editor.
  f.grid->SetSelection(1);
  f.grid->OnSelchange();
  const int made = f.grid->GetEditorGeneration();
  f.Key('n');
  EXPECT_EQ(f.grid->GetCurrentRow(), 1);
  EXPECT_EQ(f.grid->GetEditorGeneration(), made);
  // A letter typed in the editor goes to the editor.
  f.Key(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return TextEditor(f) && f.Focus() == TextEditor(f)->GetEdit(); }));
  f.Key('l');
  EXPECT_EQ(f.grid->GetCurrentRow(), 1);
}

TEST(PropertyGrid, EnterTabEscapeAndClickingAwayEndTheTextEditor) {
  NEED_DISPLAY();
  CGridFixture f;
  f.SelectRow(f.Row(kName));
  ASSERT_NE(TextEditor(f), nullptr);
  EXPECT_NE(f.Focus(), TextEditor(f)->GetEdit());  // not focused by itself
  // Enter on the grid focuses the editor; typing and Enter take the value.
  f.Key(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return f.Focus() == TextEditor(f)->GetEdit(); }));
  TextEditor(f)->GetEdit()->SetInsertionPointEnd();
  f.Type("s");
  f.Key(WXK_RETURN);
  EXPECT_EQ(f.manager->Item(kName)->GetValueText(), "Cafes");
  EXPECT_EQ(f.Focus(), f.grid);
  EXPECT_EQ(f.manager->changed, (std::vector<std::int16_t>{kName}));
  EXPECT_EQ(f.itemChangedMessages, 1);
  // Tab takes the value and leaves the row; a second Tab moves on.
  f.Key(WXK_RETURN);
  f.Type("x");
  f.Key(WXK_TAB);
  EXPECT_EQ(f.manager->Item(kName)->GetValueText().back(), 'x');
  EXPECT_EQ(f.grid->GetCurrentRow(), f.Row(kName));
  f.Key(WXK_TAB);
  EXPECT_EQ(f.grid->GetCurrentRow(), f.Row(kName) + 1);
  // Escape after typing abandons.
  f.Key(WXK_TAB, wxMOD_SHIFT);
  const std::string kept = f.manager->Item(kName)->GetValueText();
  f.Key(WXK_RETURN);
  f.Type("zz");
  f.Key(WXK_ESCAPE);
  EXPECT_EQ(f.manager->Item(kName)->GetValueText(), kept);
  // Clicking away without typing abandons and leaves the editor empty.
  f.Key(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return f.Focus() == TextEditor(f)->GetEdit(); }));
  f.grid->TakeFocus();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(f.manager->Item(kName)->GetValueText(), kept);
  EXPECT_EQ(TextEditor(f)->GetText(), "");
  // Clicking away after typing takes the value.
  f.Key(WXK_RETURN);
  f.Type("w");
  f.grid->TakeFocus();
  nuvtest::PumpRounds(5);
  EXPECT_EQ(f.manager->Item(kName)->GetValueText(), "w");
}

TEST(PropertyGrid, ARefusedNumberIsDroppedAndTheOldValueShownAgain) {
  NEED_DISPLAY();
  CGridFixture f;
  f.SelectRow(f.Row(kMargin));
  ASSERT_NE(TextEditor(f), nullptr);
  EXPECT_EQ(TextEditor(f)->GetText(), "0.1");
  f.Key(WXK_RETURN);
  f.Type("abc");
  const int made = f.grid->GetEditorGeneration();
  f.Key(WXK_RETURN);
  EXPECT_EQ(f.manager->As<CPropertyItemDouble>(kMargin)->GetValue(), 0.1);
  EXPECT_GT(f.grid->GetEditorGeneration(), made);  // a fresh editor
  ASSERT_NE(TextEditor(f), nullptr);
  EXPECT_EQ(TextEditor(f)->GetText(), "0.1");
  EXPECT_TRUE(f.manager->changed.empty());
  // Leaving an untouched double editor for another row changes nothing.
  f.manager->Item(kMargin)->SetStyle(kStyleInherited);
  f.SelectRow(f.Row(kWidth));
  EXPECT_EQ(f.manager->Item(kMargin)->GetStyle(), kStyleInherited);
  // A whole number keeps its style when its value changes.
  f.manager->Item(kWidth)->SetStyle(kStyleInherited);
  f.Key(WXK_RETURN);
  TextEditor(f)->GetEdit()->SelectAll();
  f.Type("40");
  f.Key(WXK_RETURN);
  EXPECT_EQ(f.manager->As<CPropertyItemInt>(kWidth)->GetValue(), 40);
  EXPECT_EQ(f.manager->Item(kWidth)->GetStyle(), kStyleInherited);
  f.Key(WXK_RETURN);
  TextEditor(f)->GetEdit()->SelectAll();
  f.Type("4x");
  f.Key(WXK_RETURN);
  EXPECT_EQ(f.manager->As<CPropertyItemInt>(kWidth)->GetValue(), 40);
  EXPECT_EQ(TextEditor(f)->GetText(), "40");
}

TEST(PropertyGrid, TheInheritedTextAndColourToggleByTheirIcon) {
  NEED_DISPLAY();
  CGridFixture f;
  auto* font = f.manager->As<CPropertyItemStringInherited>(kFont);
  f.SelectRow(f.Row(kFont));
  ASSERT_NE(TextEditor(f), nullptr);
  EXPECT_TRUE(TextEditor(f)->IsToggleMode());
  EXPECT_EQ(TextEditor(f)->GetRightIconId(), kIconOwnValue);
  f.Click(*TextEditor(f), TextEditor(f)->GetRightIconRect().GetPosition() + wxPoint(8, 8));
  EXPECT_EQ(font->GetStyle(), kStyleInherited);
  bool inherited = false;
  EXPECT_EQ(font->GetValue(inherited), "Arial");
  EXPECT_TRUE(inherited);
  EXPECT_EQ(TextEditor(f)->GetRightIconId(), kIconInherited);
  EXPECT_FALSE(TextEditor(f)->GetEdit()->IsEditable());
  f.Click(*TextEditor(f), TextEditor(f)->GetRightIconRect().GetPosition() + wxPoint(8, 8));
  EXPECT_EQ(font->GetStyle(), kStyleOwn);
  EXPECT_EQ(font->GetValueText(), "Verdana");  // the shown text becomes its own

  auto* border = f.manager->As<CPropertyItemColorInherited>(kBorder);
  f.SelectRow(f.Row(kBorder));
  auto* colour = dynamic_cast<CInPlaceColorImp*>(f.grid->GetEditor());
  ASSERT_NE(colour, nullptr);
  EXPECT_TRUE(colour->IsInherited());
  const wxRect icon = colour->GetIconRect();
  EXPECT_EQ(icon.GetRight() + 1, colour->GetClientSize().x - 2);
  EXPECT_EQ(icon.width, 16);
  f.Click(*colour, icon.GetPosition() + wxPoint(8, 8));
  EXPECT_EQ(border->GetStyle(), kStyleOwn);
  EXPECT_EQ(border->GetColour(), 0x00FF00u);  // the last own colour: the inherited one it took
  // A key opens the colour dialog; its colour is taken at once.
  nuvtest::Prompter().AnswerColour(0x123456u);
  colour->SetFocus();
  nuvtest::PumpRounds(5);
  f.Key('a');
  EXPECT_EQ(border->GetColour(), 0x123456u);
  nuvtest::Prompter().AnswerColour(std::nullopt);
  f.Key('a');
  EXPECT_EQ(border->GetColour(), 0x123456u);
  // State 3 shows no colour.
  border->SetValue(0, kStyleNoCommonValue, 0);
  EXPECT_EQ(border->GetStyle(), kStyleNoCommonValue);
}

TEST(PropertyGrid, DynamicListsAskTheirSourceAndOfferDefaultWhenInherited) {
  NEED_DISPLAY();
  CGridFixture f;
  auto* inheritedList = f.manager->As<CPropertyItemDynamicListInherited>(kInheritedLanguage);
  inheritedList->SetValue(0, kStyleInherited, 1);
  f.SelectRow(f.Row(kInheritedLanguage));
  auto* combo = dynamic_cast<CInPlaceComboBoxImp*>(f.grid->GetEditor());
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetRowCount(), 3);
  EXPECT_EQ(combo->GetDropList()->GetRowText(2), " Défaut");
  EXPECT_EQ(combo->GetCurrentRow(), 2);  // the inherited state opens on " Défaut"
  // Choosing a language makes it its own, " Défaut" makes it inherited again.
  combo->SelectRow(0, true);
  bool inherited = true;
  EXPECT_EQ(inheritedList->GetValue(inherited), 0);
  EXPECT_FALSE(inherited);
  combo->SelectRow(2, true);
  EXPECT_EQ(inheritedList->GetValue(inherited), 1);
  EXPECT_TRUE(inherited);
  EXPECT_EQ(inheritedList->GetSelectedText(), "English");

  // A source that supplies nothing is asked again at every paint.
  f.languages.clear();
  CPropertyItemDynamicList empty("Vide", f.host);
  const int before = f.requests;
  wxBitmap canvas(100, 20);
  wxMemoryDC dc(canvas);
  empty.DrawValue(dc, wxRect(0, 0, 100, 20));
  empty.DrawValue(dc, wxRect(0, 0, 100, 20));
  EXPECT_EQ(f.requests, before + 2);
  EXPECT_TRUE(empty.GetChoices().empty());
  CPropertyItemDynamicListInherited lonely("Seul", f.host);
  lonely.RequestChoices();
  EXPECT_EQ(lonely.GetChoices(), (std::vector<std::string>{" Défaut"}));
}

TEST(PropertyGrid, ListEditorsKeysAndDropHeights) {
  NEED_DISPLAY();
  CGridFixture f;
  auto* yesNo = f.manager->As<CPropertyItemList>(kVisible);
  f.SelectRow(f.Row(kVisible));
  auto* combo = dynamic_cast<CInPlaceComboBoxImp*>(f.grid->GetEditor());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetShownText(), "Non");
  // Enter on the grid focuses the edit part; the down arrow takes the next row at once.
  f.Key(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return f.Focus() == combo->GetEditPart(); }));
  f.Key(WXK_DOWN);
  EXPECT_EQ(yesNo->GetSelectedIndex(), 1);
  f.Key(WXK_DOWN);  // the last row: nothing
  EXPECT_EQ(yesNo->GetSelectedIndex(), 1);
  f.Key(WXK_UP);
  EXPECT_EQ(yesNo->GetSelectedIndex(), 0);
  // Enter in the edit part gives the focus back without changing the value.
  f.Key(WXK_RETURN);
  EXPECT_EQ(f.Focus(), f.grid);
  EXPECT_EQ(yesNo->GetSelectedIndex(), 0);
  const int b = DropButtonWidth();
  combo->AdjustDropHeight();
  EXPECT_EQ(combo->GetDropList()->GetSize().y, std::min(2 * b, 128));
  for (int i = 0; i < 18; ++i) combo->AddRow("r", 0);
  combo->AdjustDropHeight();
  EXPECT_EQ(combo->GetDropList()->GetSize().y, 128);
  combo->ClearRows();
  combo->AdjustDropHeight();
  EXPECT_EQ(combo->GetDropList()->GetSize().y, 128);
  // The button opens the list; a click on a row chooses it.
  f.grid->ResetContent();
  f.grid->SetPropertyItemManager(f.manager.get());
  f.SelectRow(f.Row(kVisible));
  combo = dynamic_cast<CInPlaceComboBoxImp*>(f.grid->GetEditor());
  ASSERT_NE(combo, nullptr);
  f.Click(*combo, wxPoint(combo->GetClientSize().x - b / 2, combo->GetClientSize().y / 2));
  ASSERT_TRUE(combo->IsDropped());
  CInPlaceDropList* list = combo->GetDropList();
  f.Click(*list, wxPoint(10, list->GetItemRect(1).y + 3));
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(yesNo->GetSelectedIndex(), 1);
}

TEST(PropertyGrid, ThemeColourEditorOpensOnTheRowOfItsText) {
  NEED_DISPLAY();
  CGridFixture f;
  auto* theme = f.manager->As<CPropertyItemThemeColor>(kTheme);
  f.SelectRow(f.Row(kTheme));
  auto* combo = dynamic_cast<CInPlaceThemeComboBoxImp*>(f.grid->GetEditor());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetRowCount(), 14);
  EXPECT_EQ(combo->GetCurrentRow(), 12);
  EXPECT_EQ(combo->GetShownText(), "{Custom}");
  // The error colour row gives its placeholder.
  combo->SelectRow(11, true);
  EXPECT_EQ(theme->GetText(), "{%=Theme.ErrorColor%}");
  EXPECT_EQ(theme->GetColour(), 0x0000C8u);
  // "{Custom}" asks the colour dialog.
  nuvtest::Prompter().AnswerColour(0x563412u);
  combo->SelectRow(12, true);
  EXPECT_EQ(theme->GetText(), "18,52,86");
  // "{Code script}" asks for a text.
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        EXPECT_EQ(user.Dialog().GetDlgItemText(1111), "Entrer script:");
        EXPECT_EQ(user.Dialog().GetDlgItemText(1106), "18,52,86");
        user.Dialog().SetDlgItemText(1106, "Couleur(1)");
        ASSERT_TRUE(user.Click(1));  // OK
      },
      212);
  combo->SelectRow(13, true);
  EXPECT_EQ(theme->GetText(), "Couleur(1)");
  EXPECT_EQ(theme->GetColour(), 0u);
}

TEST(PropertyGrid, ClickingAnotherRowAfterTypingTakesTheValue) {
  NEED_DISPLAY();
  CGridFixture f;
  f.SelectRow(f.Row(kName));
  f.Key(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return TextEditor(f) && f.Focus() == TextEditor(f)->GetEdit(); }));
  TextEditor(f)->GetEdit()->SetInsertionPointEnd();
  f.Type("t");
  f.SelectRow(f.Row(kWidth));
  EXPECT_EQ(f.manager->Item(kName)->GetValueText(), "Cafet");
  EXPECT_EQ(f.grid->GetCurrentRow(), f.Row(kWidth));
  ASSERT_NE(TextEditor(f), nullptr);
  EXPECT_EQ(TextEditor(f)->GetText(), "12");
}

// NUV_SCREENSHOT_DIR=<folder> keeps a picture of the grid with an editor open.
TEST(PropertyGrid, Screenshot) {
  NEED_DISPLAY();
  CGridFixture f;
  f.SelectRow(f.Row(kFont));
  nuvtest::PumpRounds(30);
  const wxRect rect(f.frame->GetScreenPosition(), f.frame->GetSize());
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (folder && *folder) {
    EXPECT_TRUE(shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/duvodi-property-grid.png"),
                                               wxBITMAP_TYPE_PNG));
  }
}

TEST(PropertyGrid, TheDescriptionPaneShowsTheCaptionInBoldOverTheDescription) {
  NEED_DISPLAY();
  CGridFixture f;
  auto* pane = new CPropertyDescriptionWnd(f.host);
  pane->SetSize(10, 420, 316, 60);
  pane->SetDescription("Largeur <px>", "En pixels & points");
  EXPECT_EQ(pane->GetText(), "<strong>Largeur &lt;px&gt;</strong><br/>En pixels &amp; points");
}
