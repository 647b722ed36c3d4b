// The docked "Propriétés" pane on the sample, as a designer meets it: with
// nothing selected it shows the questionnaire's theme and page-extension
// rows; rows are edited with real clicks and keys, each edit is one undo
// step that Ctrl+Z takes back, and the values survive a save and reopen.
#include <wx/uiaction.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyItems.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/propertybar/SizingPropertyBar.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/InternetTheme.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Zip.h"
#include "platform/ui/testing/KeepPicture.h"

using namespace pagetest;
using duvodi::CPropertyItem;
using duvodi::CPropertyListCtrl;
using duvodi::CSizingPropertyBar;

namespace {

class PropertyBar : public QuestionPageTest {
 protected:
  CSizingPropertyBar& Bar() { return *dynamic_cast<CSizingPropertyBar*>(frame->GetPropertyBar()); }
  CPropertyListCtrl& Grid() { return *Bar().GetGrid(); }
  CInternetOptions& Web() { return app->GetEditedQuestionnaire()->GetInternetOptions(); }
  int Row(std::int16_t id) {
    for (int row = 0; row < Grid().GetRowCount(); ++row)
      if (CPropertyItem* item = Grid().GetPropertyItem(row);
          item && item->GetIdentifier() == id && !dynamic_cast<duvodi::CPropertyItemCategory*>(item))
        return row;
    return -1;
  }
  CPropertyItem* Item(std::int16_t id) { return Row(id) < 0 ? nullptr : Grid().GetPropertyItem(Row(id)); }
  // A click on the row's caption, as a person picks a row.
  void Pick(std::int16_t id) {
    const int row = Row(id);
    ASSERT_GE(row, 0) << id;
    Grid().ScrollToRow(static_cast<std::size_t>(row));
    nuvtest::PumpRounds(5);
    const wxRect r = Grid().GetRowRect(row);
    ClickOn(Grid(), wxPoint(r.x + 30, r.y + r.height / 2));
    ASSERT_EQ(Grid().GetCurrentRow(), row);
  }
  duvodi::CInPlaceEditPropItemString* TextEditor() {
    return dynamic_cast<duvodi::CInPlaceEditPropItemString*>(Grid().GetEditor());
  }
  // Types after the row's text and ends the edit with `end`.
  void Append(std::int16_t id, const std::string& text, int end) {
    Pick(id);
    ASSERT_NE(TextEditor(), nullptr);
    Key(WXK_RETURN);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == TextEditor()->GetEdit(); }));
    TextEditor()->GetEdit()->SetInsertionPointEnd();
    Type(text);
    if (end) Key(end);
  }
  // A page extension in the questionnaire, made from its package text.
  void AddPageExtension(const std::string& xml) {
    const std::string path = folder.File("bandeau.kvp");
    HZIP zip = CreateZipZ(path);
    ZipAdd(zip, "package.xml", xml);
    ASSERT_EQ(CloseZipZ(zip), ZR_OK);
    std::ifstream in(path, std::ios::binary);
    auto resource = std::make_unique<CMediaResource>();
    resource->m_type = CMediaResource::kKvp;
    resource->SetName("Bandeau");
    resource->SetPath(path);
    resource->SetMemory(std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(resource->PrepareKvxObject(app->GetDocument().GetTempFolder())) << resource->GetLastError();
    app->GetEditedQuestionnaire()->AddResource(std::move(resource));
    Web().MainKvp = "Bandeau";
    frame->RefreshProperties();
    nuvtest::PumpRounds(5);
  }
};

}  // namespace

TEST_F(PropertyBar, ThemeRowsEditedByTextAndPickerEachOneUndoStepAndKeptBySaving) {
  ASSERT_TRUE(Bar().IsShownOnScreen());
  ASSERT_EQ(Bar().GetKind(), duvodi::CViewPropertyManager::kQuestionnaire);
  ASSERT_EQ(Grid().GetRowCount(), 1 + CInternetTheme::PropCount) << "the theme alone: the sample has no page extension";
  EXPECT_EQ(Grid().GetPropertyItem(0)->GetCaption(), "Th\xC3\xA8me");
  EXPECT_EQ(Item(CInternetTheme::FontFamily)->GetCaption(), "Famille de police");
  EXPECT_EQ(Item(CInternetTheme::Error)->GetCaption(), "Couleur pour erreur");
  EXPECT_EQ(Item(CInternetTheme::FontFamily)->GetValueText(), Web().Theme.GetPropertyString(CInternetTheme::FontFamily));
  EXPECT_EQ(Grid().GetValueFraction(), 0.5);
  const CInternetTheme before = Web().Theme;
  const int steps = Steps();

  // A text row: typed, Enter.
  Append(CInternetTheme::FontFamily, ", serif", WXK_RETURN);
  const std::string font = before.GetPropertyString(CInternetTheme::FontFamily) + ", serif";
  EXPECT_EQ(Web().Theme.GetPropertyString(CInternetTheme::FontFamily), font);
  ASSERT_EQ(Steps(), steps + 1);
  EXPECT_EQ(LastStep()->GetKind(), duvodi::CScreenAction::kWebSettings);
  // Leaving a row unchanged makes no step; Escape after typing abandons.
  Pick(CInternetTheme::LineHeight);
  Key(WXK_RETURN);
  Key(WXK_RETURN);
  Append(CInternetTheme::BorderWidth, "9", WXK_ESCAPE);
  EXPECT_EQ(Web().Theme.GetPropertyString(CInternetTheme::BorderWidth), before.GetPropertyString(CInternetTheme::BorderWidth));
  EXPECT_EQ(Steps(), steps + 1);
  // Tab moves on to the next row.
  const int row = Grid().GetCurrentRow();
  Grid().TakeFocus();
  nuvtest::PumpRounds(5);
  Key(WXK_TAB);
  EXPECT_EQ(Grid().GetCurrentRow(), row + 1);

  // A colour row: a key on its swatch opens the colour picker.
  Pick(CInternetTheme::Primary);
  auto* swatch = dynamic_cast<duvodi::CInPlaceColorImp*>(Grid().GetEditor());
  ASSERT_NE(swatch, nullptr);
  nuvtest::Prompter().AnswerColour(0x00336699u);
  swatch->SetFocus();
  nuvtest::PumpRounds(5);
  Key('a');
  EXPECT_EQ(Web().Theme.GetPropertyColor(CInternetTheme::Primary), 0x00336699u);
  EXPECT_EQ(Steps(), steps + 2);
  KeepPicture(*frame, "duvodi-property-bar");

  // Ctrl+Z takes back one edit at a time, and the rows follow.
  Undo();
  EXPECT_EQ(Web().Theme.GetPropertyColor(CInternetTheme::Primary), before.GetPropertyColor(CInternetTheme::Primary));
  EXPECT_EQ(dynamic_cast<duvodi::CPropertyItemColor*>(Item(CInternetTheme::Primary))->GetColour(),
            before.GetPropertyColor(CInternetTheme::Primary));
  EXPECT_EQ(Item(CInternetTheme::FontFamily)->GetValueText(), font);
  Undo();
  EXPECT_EQ(Web().Theme, before);
  EXPECT_EQ(Item(CInternetTheme::FontFamily)->GetValueText(), before.GetPropertyString(CInternetTheme::FontFamily));

  // Edited again (a click on another row takes the typed text), saved as .qex, reopened.
  Append(CInternetTheme::HorizontalPadding, "7", 0);
  Pick(CInternetTheme::VerticalPadding);
  const std::string padding = before.GetPropertyString(CInternetTheme::HorizontalPadding) + "7";
  EXPECT_EQ(Web().Theme.GetPropertyString(CInternetTheme::HorizontalPadding), padding);
  const CInternetTheme edited = Web().Theme;
  duvodi::CQuestionnaireDocument& document = app->GetDocument();
  ASSERT_TRUE(document.ChangeFilePath(folder.File("theme.qex"), true));
  ASSERT_TRUE(document.SaveQuestionnaire());
  ASSERT_TRUE(app->OpenQuestionnaire(folder.File("theme.qex"), false));
  nuvtest::PumpRounds(10);
  EXPECT_EQ(Web().Theme, edited);
  EXPECT_EQ(Item(CInternetTheme::HorizontalPadding)->GetValueText(), padding);
}

// The page extension's rows: hidden properties get none, a yes/no row
// stores "1", an option stores its value, and a value set back to the
// default leaves the settings; each change one undo step.
TEST_F(PropertyBar, PageExtensionRowsStoreWhatDiffersFromTheDefaults) {
  AddPageExtension(
      "<KvxPackage Kind=\"page\" Name=\"Bandeau\" Version=\"2.1\" Author=\"Lea\">"
      "<Category Name=\"\"/><Category Name=\"Rendu\"/><Category Name=\"Vide\"/>"
      "<Property Name=\"Auto\" Default=\"0\" Caption=\"D\xC3\xA9" "filement\" Type=\"3\" Category=\"0\" Visible=\"1\"/>"
      "<Property Name=\"Vitesse\" Default=\"lent\" Type=\"0\" Category=\"1\" Visible=\"1\">"
      "<Option Name=\"Lente\" Value=\"lent\"/><Option Name=\"Rapide\" Value=\"vite\"/></Property>"
      "<Property Name=\"Titre\" Default=\"\" Type=\"1\" Category=\"1\" Visible=\"1\"/>"
      "<Property Name=\"Cache\" Default=\"x\" Type=\"0\" Category=\"2\" Visible=\"0\"/>"
      "</KvxPackage>");
  using M = duvodi::CViewPropertyManager;
  ASSERT_NE(Bar().GetManager()->GetExtensionObject(), nullptr);
  // Theme, KVP head with its three rows, "Divers" with Auto, "Rendu" with two; "Vide" only hidden.
  EXPECT_EQ(Grid().GetRowCount(), 1 + CInternetTheme::PropCount + 4 + 2 + 3);
  EXPECT_EQ(Item(M::kVersion)->GetValueText(), "2.1");
  EXPECT_EQ(Item(M::kAuthor)->GetValueText(), "Lea");
  EXPECT_EQ(Row(M::kFirstKvx + 3), -1) << "hidden";
  const int steps = Steps();

  auto choose = [&](std::int16_t id, int index) {
    Pick(id);
    auto* combo = dynamic_cast<duvodi::CInPlaceComboBoxImp*>(Grid().GetEditor());
    ASSERT_NE(combo, nullptr);
    combo->SelectRow(index, true);
    nuvtest::PumpRounds(5);
  };
  choose(M::kFirstKvx, 1);
  EXPECT_EQ(Web().KvpProperties, (std::map<std::string, std::string>{{"Auto", "1"}}));
  choose(M::kFirstKvx + 1, 1);
  EXPECT_EQ(Web().KvpProperties, (std::map<std::string, std::string>{{"Auto", "1"}, {"Vitesse", "vite"}}));
  EXPECT_EQ(Steps(), steps + 2);
  choose(M::kFirstKvx, 0);
  EXPECT_EQ(Web().KvpProperties, (std::map<std::string, std::string>{{"Vitesse", "vite"}})) << "back to the default";
  Append(M::kFirstKvx + 2, "Bienvenue", WXK_RETURN);
  EXPECT_EQ(Web().KvpProperties.at("Titre"), "Bienvenue");
  EXPECT_EQ(Steps(), steps + 4);
  Undo();
  Undo();
  EXPECT_EQ(Web().KvpProperties, (std::map<std::string, std::string>{{"Auto", "1"}, {"Vitesse", "vite"}}));
  EXPECT_EQ(dynamic_cast<duvodi::CPropertyItemList*>(Item(M::kFirstKvx))->GetSelectedIndex(), 1);
  EXPECT_EQ(dynamic_cast<duvodi::CPropertyItemList*>(Item(M::kFirstKvx))->GetChoiceText(1), "Oui");
}

// The screens view, with the test standing in for the screen list: rows
// inherit from the questionnaire, screens that disagree show nothing, and a
// colour picked for two screens is one undo step that gives both their own.
TEST_F(PropertyBar, TwoScreensShowTheirThemeAndTakeAnEditInOneStep) {
  CQuestionnaire& q = *app->GetEditedQuestionnaire();
  const int first = q.GetNbreEcran();
  for (int i = 0; i < 2; ++i) q.AddEcran(std::make_unique<CEcran>(&q));
  q.GetAdrEcran(first)->SetThemeProperty(CInternetTheme::FontFamily, "Verdana", false);
  q.GetAdrEcran(first + 1)->SetThemeProperty(CInternetTheme::LineHeight, "2", false);
  q.GetAdrEcran(first)->SetThemeProperty(CInternetTheme::LineHeight, "2", false);
  Bar().ShowScreens({first, first + 1});
  nuvtest::PumpRounds(5);
  ASSERT_EQ(Bar().GetKind(), duvodi::CViewPropertyManager::kScreens);
  ASSERT_EQ(Grid().GetRowCount(), 1 + CInternetTheme::PropCount);
  using M = duvodi::CViewPropertyManager;
  struct Case {
    int property;
    int style;
    std::string shown;
  };
  const Case cases[] = {
      {CInternetTheme::FontFamily, duvodi::kStyleNoCommonValue, Web().Theme.GetPropertyString(CInternetTheme::FontFamily)},
      {CInternetTheme::LineHeight, duvodi::kStyleOwn, "2"},
      {CInternetTheme::BorderWidth, duvodi::kStyleInherited, Web().Theme.GetPropertyString(CInternetTheme::BorderWidth)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    auto* item = dynamic_cast<duvodi::CPropertyItemStringInherited*>(Item(static_cast<std::int16_t>(M::kFirstScreenTheme + c.property)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetStyle(), c.style);
    bool inherited = false;
    EXPECT_EQ(item->GetValue(inherited), c.shown);
    EXPECT_EQ(inherited, c.style == duvodi::kStyleInherited);
  }
  auto* primary = dynamic_cast<duvodi::CPropertyItemColorInherited*>(Item(M::kFirstScreenTheme + CInternetTheme::Primary));
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->GetStyle(), duvodi::kStyleInherited);
  bool inherited = false;
  EXPECT_EQ(primary->GetValue(inherited), Web().Theme.GetPropertyColor(CInternetTheme::Primary));

  // The colour picked through the row's swatch: both screens own it, one step.
  const int steps = Steps();
  Pick(M::kFirstScreenTheme + CInternetTheme::Primary);
  auto* swatch = dynamic_cast<duvodi::CInPlaceColorImp*>(Grid().GetEditor());
  ASSERT_NE(swatch, nullptr);
  // Its icon makes the row the screens' own, then a key opens the picker.
  const wxRect icon = swatch->GetIconRect();
  ClickOn(*swatch, icon.GetPosition() + wxPoint(8, 8));
  nuvtest::Prompter().AnswerColour(0x00102030u);
  swatch->SetFocus();
  nuvtest::PumpRounds(5);
  Key('a');
  for (int screen : {first, first + 1}) {
    ASSERT_TRUE(q.GetEcran(screen).IsThemePropertyDefined(CInternetTheme::Primary)) << screen;
    EXPECT_EQ(q.GetEcran(screen).GetWebOptions().Theme.GetPropertyColor(CInternetTheme::Primary), 0x00102030u);
  }
  EXPECT_EQ(Steps(), steps + 2) << "the icon and the picked colour, one step each";
  EXPECT_EQ(LastStep()->GetKind(), duvodi::CScreenAction::kGroup);
  // Undone step by step, the screens inherit again.
  while (Steps() > steps) Undo();
  for (int screen : {first, first + 1})
    EXPECT_FALSE(q.GetEcran(screen).IsThemePropertyDefined(CInternetTheme::Primary)) << screen;
}

// The screens' page-extension rows: "Oui" is stored as "1" in every chosen
// screen, " Défaut" gives the screens the questionnaire's value again; a
// screen naming another extension of its own hides the rows.
TEST_F(PropertyBar, ScreensPageExtensionRowsInheritAndTakeYesAndDefault) {
  AddPageExtension(
      "<KvxPackage Kind=\"page\" Name=\"Bandeau\" Version=\"2.1\"><Category Name=\"\"/>"
      "<Property Name=\"Auto\" Default=\"0\" Type=\"3\" Category=\"0\" Visible=\"1\"/>"
      "<Property Name=\"Titre\" Default=\"Bonjour\" Type=\"0\" Category=\"0\" Visible=\"1\"/></KvxPackage>");
  CQuestionnaire& q = *app->GetEditedQuestionnaire();
  const int first = q.GetNbreEcran();
  for (int i = 0; i < 3; ++i) q.AddEcran(std::make_unique<CEcran>(&q));
  using M = duvodi::CViewPropertyManager;
  Bar().ShowScreens({first, first + 1});
  nuvtest::PumpRounds(5);
  ASSERT_NE(Bar().GetManager()->GetExtensionObject(), nullptr);
  auto* title = dynamic_cast<duvodi::CPropertyItemStringInherited*>(Item(M::kFirstKvx + 1));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetStyle(), duvodi::kStyleInherited);
  EXPECT_EQ(title->GetInheritedText(), "Bonjour");

  const int steps = Steps();
  auto choose = [&](int index) {
    Pick(M::kFirstKvx);
    auto* combo = dynamic_cast<duvodi::CInPlaceComboBoxImp*>(Grid().GetEditor());
    ASSERT_NE(combo, nullptr);
    combo->SelectRow(index, true);
    nuvtest::PumpRounds(5);
  };
  choose(1);  // "Oui"
  for (int screen : {first, first + 1})
    EXPECT_EQ(q.GetEcran(screen).GetWebOptions().KvpProperties.at("Auto"), "1") << screen;
  EXPECT_FALSE(q.GetEcran(first + 2).IsKvpPropertyDefined("Auto"));
  EXPECT_EQ(Steps(), steps + 1);
  Bar().ShowScreens({first, first + 1});
  EXPECT_EQ(Item(M::kFirstKvx)->GetStyle(), duvodi::kStyleOwn);
  choose(2);  // " Défaut"
  for (int screen : {first, first + 1}) EXPECT_FALSE(q.GetEcran(screen).IsKvpPropertyDefined("Auto")) << screen;
  EXPECT_EQ(Steps(), steps + 2);

  // A screen with another extension of its own: no extension rows.
  CInternetOptions other;
  other.MainKvp = "Autre";
  auto resource = std::make_unique<CMediaResource>(q.GetResource(q.FindSurveyKvp()));
  resource->SetName("Autre");
  q.AddResource(std::move(resource));
  q.GetAdrResource(q.GetResourceCount() - 1)->PrepareKvxObject(app->GetDocument().GetTempFolder());
  q.GetAdrEcran(first + 2)->SetWebOptions(other);
  Bar().ShowScreens({first, first + 2});
  EXPECT_EQ(Bar().GetManager()->GetExtensionObject(), nullptr);
  EXPECT_EQ(Grid().GetRowCount(), 1 + CInternetTheme::PropCount);
  Bar().ShowScreens({first + 2, first});
  EXPECT_NE(Bar().GetManager()->GetExtensionObject(), nullptr) << "a screen without one agrees";
}
