// The docked "Propriétés" pane on the sample, as a designer meets it: with
// nothing selected it shows the questionnaire's theme and page-extension
// rows; rows are edited with real clicks and keys, each edit is one undo
// step that Ctrl+Z takes back, and the values survive a save and reopen.
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyItems.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/properties/elements/ResponseBlockPropertyPage.h"
#include "authoring/properties/elements/ResponsePropertyPage.h"
#include "authoring/propertybar/SizingPropertyBar.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/settings/IniFile.h"
#include "nuvcmn/Element.h"
#include "platform/files/Files.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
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

// The screen designer hands its selection to the pane: elements clicked in
// a screen of the sample show their rows, an edit there is one undo step of
// the designer, and another click shows the other element. F4 opens the
// element sheet on the response elements and on a response block.
class ElementView : public PropertyBar {
 protected:
  using M = duvodi::CViewPropertyManager;
  // The first live screen with two response elements of one question, opened in its editor.
  duvodi::CScreenView* OpenResponses() {
    app->ShowScreenMode(-1, {});
    nuvtest::PumpRounds(10);
    if (!app->GenerateAllScreens()) return nullptr;
    CQuestionnaire& q = *app->GetEditedQuestionnaire();
    for (int s = 0; s < q.GetNbreEcran(); ++s) {
      const CEcran& screen = q.GetEcran(s);
      if (screen.IsDeleted()) continue;
      std::vector<int> found;
      for (int e = 0; e < screen.GetNbreElement(); ++e) {
        const CElement& element = *screen.GetAdrElement(e);
        if (!element.EstSupprime() && element.GetType() == kElemSingle &&
            (found.empty() || screen.GetAdrElement(found[0])->GetCodeQuestion() == element.GetCodeQuestion()))
          found.push_back(e);
      }
      if (found.size() < 2) continue;
      wxView* view = app->GetScreenView(s, true);
      duvodi::CScreenView* editor = view ? duvodi::FindScreenEditor(view->GetFrame()) : nullptr;
      if (!editor) return nullptr;
      screenIndex = s;
      responses = found;
      nuvtest::PumpUntil([&] { return editor->IsShownOnScreen(); });
      nuvtest::PumpRounds(20);
      return editor;
    }
    return nullptr;
  }
  CEcran& Screen() { return *app->GetEditedQuestionnaire()->GetAdrEcran(screenIndex); }
  CElement& Element(int index) { return *Screen().GetAdrElement(index); }
  // A click in the middle of the element: a real one, or with Ctrl held the
  // press and release as the toolkit gives them to the designer (the test
  // display's pointer carries no modifier).
  void ClickElement(duvodi::CScreenView& editor, int index, bool ctrl = false) {
    const CRectPixels r = editor.GetTrackerRect(index);
    const wxPoint at = editor.CalcScrolledPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    if (ctrl) {
      for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.m_controlDown = true;
        event.SetEventObject(&editor);
        editor.GetEventHandler()->ProcessEvent(event);
      }
      nuvtest::PumpRounds(5);
      return;
    }
    wxUIActionSimulator user;
    user.MouseMove(editor.ClientToScreen(at));
    nuvtest::PumpRounds(5);
    user.MouseClick();
    nuvtest::PumpRounds(10);
  }
  // The sheet's page of class `Page`, made active as a click on its tab would.
  template <class Page>
  static Page* ActivePage(platform::ui::CPropertySheet& sheet) {
    for (int i = 0; i < sheet.GetPageCount(); ++i)
      if (auto* page = dynamic_cast<Page*>(sheet.GetPage(i))) {
        sheet.SetActivePage(i);
        nuvtest::PumpRounds(5);
        return page;
      }
    return nullptr;
  }
  bool ShowsElements(const std::vector<int>& elements) {
    return nuvtest::PumpUntil([&] {
      return Bar().GetKind() == M::kElements && Bar().GetManager() && Bar().GetManager()->GetElements() == elements;
    });
  }
  int screenIndex = -1;
  std::vector<int> responses;
};

TEST_F(ElementView, TheDesignersSelectionIsEditedInThePaneAndThroughF4) {
  duvodi::CScreenView* editor = OpenResponses();
  ASSERT_NE(editor, nullptr);
  const int a = responses[0], b = responses[1];

  // One response: its place in pixels, its HTML; an edit is one step.
  ClickElement(*editor, a);
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{a}));
  ASSERT_TRUE(ShowsElements({a}));
  auto* left = dynamic_cast<duvodi::CPropertyItemDouble*>(Item(22));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->GetValue(), Element(a).m_rect.ToRect().left);
  EXPECT_EQ(Row(35), -1) << "no entry-field rows for a response";
  EXPECT_EQ(Row(37), -1) << "no response-block row";
  const CElement before = Element(a);
  int steps = Steps();
  Append(29, "<div>", WXK_RETURN);
  EXPECT_EQ(Element(a).m_htmlBefore, before.m_htmlBefore + "<div>");
  EXPECT_EQ(Steps(), steps + 1);
  Undo();
  EXPECT_TRUE(Element(a) == before);

  // Undoing rebuilds the designer's view and empties its selection: the
  // pane shows the screen.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Bar().GetKind() == M::kScreens; }));
  // A Ctrl+click adds the second: what differs shows nothing; an edit
  // reaches both in one step.
  ClickElement(*editor, a);
  EXPECT_EQ(editor->GetSelection(), (std::vector<int>{a}));
  ClickElement(*editor, b, true);
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{b, a}));
  ASSERT_TRUE(ShowsElements({b, a}));
  EXPECT_EQ(Item(23)->GetStyle(), duvodi::kStyleNoCommonValue) << "the two responses are not on one line";
  EXPECT_EQ(Item(29)->GetStyle(), duvodi::kStyleOwn);
  KeepPicture(*frame, "duvodi-property-bar-elements");
  steps = Steps();
  Append(30, "</div>", WXK_RETURN);
  EXPECT_EQ(Element(a).m_htmlAfter, before.m_htmlAfter + "</div>");
  EXPECT_EQ(Element(b).m_htmlAfter, before.m_htmlAfter + "</div>");
  EXPECT_EQ(Steps(), steps + 1);
  Undo();
  EXPECT_EQ(Element(b).m_htmlAfter, before.m_htmlAfter);

  // F4 on the two responses: the "Réponses" page; one OK, one step.
  ClickElement(*editor, a);
  ClickElement(*editor, b, true);
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{b, a}));
  steps = Steps();
  nuvtest::Prompter().AnswerDialog([&](platform::ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<platform::ui::CPropertySheet&>(user.Dialog());
    auto* page = ActivePage<duvodi::CResponsePropertyPage>(sheet);
    ASSERT_NE(page, nullptr);
    auto* type = page->Item<wxChoice>(duvodi::CResponsePropertyPage::IDC_SELECTION_TYPE);
    ASSERT_TRUE(nuvtest::ChooseFromList(*type, 1));
    ASSERT_TRUE(user.Click(IDOK));
  });
  Key(WXK_F4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Element(a).m_responseStyle, 1);
  EXPECT_EQ(Element(b).m_responseStyle, 1);
  EXPECT_EQ(Steps(), steps + 1);
  Undo();
  EXPECT_EQ(Element(a).m_responseStyle, before.m_responseStyle);
  EXPECT_EQ(Element(b).m_responseStyle, before.m_responseStyle);
  Redo();
  EXPECT_EQ(Element(a).m_responseStyle, 1);

  // The question's responses become one response block: its row and its page.
  ClickElement(*editor, a);
  editor->Do(duvodi::CScreenView::kSelectQuestion);
  editor->Do(duvodi::CScreenView::kResponseBlock);
  nuvtest::PumpRounds(10);
  int block = -1;
  for (int e = 0; e < Screen().GetNbreElement(); ++e)
    if (!Element(e).EstSupprime() && Element(e).GetType() == kElemResponseBlock) block = e;
  ASSERT_GE(block, 0);
  ClickElement(*editor, block);
  ASSERT_EQ(editor->GetSelection(), (std::vector<int>{block}));
  ASSERT_TRUE(ShowsElements({block}));
  auto* name = dynamic_cast<duvodi::CPropertyItemDynamicList*>(Item(37));
  ASSERT_NE(name, nullptr);
  // The sample's block matches no library block: it is offered under a name of its own.
  EXPECT_NE(Bar().ResponseBlocks().find("{Bloc custom #1}"), Bar().ResponseBlocks().end());
  const CElement blockBefore = Element(block);
  steps = Steps();
  nuvtest::Prompter().AnswerDialog([&](platform::ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<platform::ui::CPropertySheet&>(user.Dialog());
    auto* page = ActivePage<duvodi::CResponseBlockPropertyPage>(sheet);
    ASSERT_NE(page, nullptr);
    auto* columns = page->Item<wxTextCtrl>(duvodi::CResponseBlockPropertyPage::IDC_COLUMNS);
    ASSERT_TRUE(user.Click(*columns));
    columns->SelectAll();
    user.Type("3");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return columns->GetValue() == "3"; }));
    ASSERT_TRUE(user.Click(IDOK));
  });
  Key(WXK_F4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Element(block).GetRBColumns(), 3);
  EXPECT_EQ(Steps(), steps + 1);
  Undo();
  EXPECT_TRUE(Element(block) == blockBefore);
  Redo();
  EXPECT_EQ(Element(block).GetRBColumns(), 3);
}

// Every row kind of the element view over one element and over two that
// differ: the value reaches each element in one step that Ctrl+Z takes
// back; a value out of bounds changes nothing.
TEST_F(ElementView, EachRowKindEditsEveryElementInOneStep) {
  duvodi::CScreenView* editor = OpenResponses();
  ASSERT_NE(editor, nullptr);
  const int a = responses[0], b = responses[1];
  // Both made entry fields, the second differing everywhere.
  Element(a).m_type = Element(b).m_type = kElemNumeric;
  Element(b).m_subFormPosition = 2;
  Element(b).m_htmlLine = "<tr class=\"b\">";
  Element(b).m_columns = 7;
  editor->RebuildView();
  struct SCase {
    std::int16_t id;
    std::function<void(CPropertyItem&)> set;
    std::function<bool(const CElement&)> holds;  // null: refused, nothing changes
  };
  auto number = [](double v) { return [v](CPropertyItem& i) { dynamic_cast<duvodi::CPropertyItemDouble&>(i).SetValue(v); }; };
  auto whole = [](int v) { return [v](CPropertyItem& i) { dynamic_cast<duvodi::CPropertyItemInt&>(i).SetValue(v); }; };
  auto index = [](int v) { return [v](CPropertyItem& i) { dynamic_cast<duvodi::CPropertyItemList&>(i).SetSelectedIndex(v); }; };
  auto text = [](std::string v) { return [v](CPropertyItem& i) { i.SetValueText(v); }; };
  const std::vector<SCase> cases = {
      {22, number(40), [](const CElement& e) { return e.m_rect.m_x == 600; }},
      {23, number(55), [](const CElement& e) { return e.m_rect.m_y == 825; }},
      {24, number(120), [](const CElement& e) { return e.m_rect.m_width == 1800; }},
      {25, number(0), nullptr},
      {26, index(0), [](const CElement& e) { return e.m_subFormPosition == 0; }},
      {27, text("<tr id=x>"), [](const CElement& e) { return e.m_htmlLine == "<tr id=x>"; }},
      {28, text("<td>"), [](const CElement& e) { return e.m_htmlCell == "<td>"; }},
      {31, text("data-x"), [](const CElement& e) { return e.m_htmlControl == "data-x"; }},
      {32, text("tel"), [](const CElement& e) { return e.m_htmlInputType == "tel"; }},
      {33, index(0), [](const CElement& e) { return !e.m_htmlFont; }},
      {34, index(1), [](const CElement& e) { return e.m_errorControl; }},
      {35, whole(12), [](const CElement& e) { return e.m_columns == 12; }},
      {35, whole(141), nullptr},
      {36, whole(3), [](const CElement& e) { return e.m_lines == 3; }},
      {36, whole(-1), nullptr},
  };
  for (const std::vector<int>& selection : {std::vector<int>{a}, std::vector<int>{a, b}}) {
    editor->SetSelection(selection);
    ASSERT_TRUE(ShowsElements(selection));
    if (selection.size() == 2) {
      EXPECT_EQ(Item(26)->GetStyle(), duvodi::kStyleNoCommonValue);
      EXPECT_EQ(Item(27)->GetStyle(), duvodi::kStyleNoCommonValue);
      EXPECT_EQ(Item(35)->GetStyle(), duvodi::kStyleNoCommonValue);
      EXPECT_EQ(Item(36)->GetStyle(), duvodi::kStyleOwn);
    }
    for (const SCase& c : cases) {
      const CElement beforeA = Element(a), beforeB = Element(b);
      const int steps = Steps();
      CPropertyItem* item = Item(c.id);
      ASSERT_NE(item, nullptr) << c.id;
      c.set(*item);
      Bar().GetManager()->OnItemChanged(item, Grid(), Row(c.id));
      if (!c.holds) {
        EXPECT_EQ(Steps(), steps) << c.id;
        EXPECT_TRUE(Element(a) == beforeA) << c.id;
        continue;
      }
      EXPECT_EQ(Steps(), steps + 1) << c.id;
      for (int e : selection) EXPECT_TRUE(c.holds(Element(e))) << c.id << " on " << e;
      if (selection.size() == 1) EXPECT_TRUE(Element(b) == beforeB) << c.id;
      Undo();
      EXPECT_TRUE(Element(a) == beforeA && Element(b) == beforeB) << c.id;
      editor->SetSelection(selection);
      ASSERT_TRUE(ShowsElements(selection));
    }
  }
}

// An extension control on two elements: hidden properties get no row, and an
// edit changes that one property in each element, keeping their own other
// values, the hidden ones and names the control does not know.
TEST_F(ElementView, AnExtensionControlsRowKeepsEachElementsOtherValues) {
  duvodi::CScreenView* editor = OpenResponses();
  ASSERT_NE(editor, nullptr);
  const int a = responses[0], b = responses[1];
  const std::string path = folder.File("jauge.kvc");
  {
    HZIP zip = CreateZipZ(path);
    ZipAdd(zip, "package.xml",
           "<KvxPackage Kind=\"control\" Name=\"Jauge\" Version=\"1.0\" Single=\"1\"><Category Name=\"\"/>"
           "<Property Name=\"Titre\" Default=\"\" Type=\"1\" Category=\"0\" Visible=\"1\"/>"
           "<Property Name=\"Vitesse\" Default=\"lent\" Type=\"0\" Category=\"0\" Visible=\"1\"/>"
           "<Property Name=\"Cache\" Default=\"x\" Type=\"0\" Category=\"0\" Visible=\"0\"/></KvxPackage>");
    ASSERT_EQ(CloseZipZ(zip), ZR_OK);
  }
  std::ifstream in(path, std::ios::binary);
  auto resource = std::make_unique<CMediaResource>();
  resource->m_type = CMediaResource::kKvc;
  resource->SetName("Jauge");
  resource->SetPath(path);
  resource->SetMemory(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_TRUE(resource->PrepareKvxObject(app->GetDocument().GetTempFolder())) << resource->GetLastError();
  CQuestionnaire& q = *app->GetEditedQuestionnaire();
  q.AddResource(std::move(resource));
  for (int e : {a, b}) Element(e).SetResource(q.GetResourceCount() - 1);
  Element(a).SetMMInControl(CKvcControl::PropertiesToString({{"Titre", "A"}, {"Cache", "ca"}, {"Autre", "1"}}));
  Element(b).SetMMInControl(CKvcControl::PropertiesToString({{"Titre", "B"}, {"Vitesse", "vite"}}));
  editor->RebuildView();
  editor->SetSelection({a, b});
  ASSERT_TRUE(ShowsElements({a, b}));
  using M = duvodi::CViewPropertyManager;
  ASSERT_NE(Bar().GetManager()->GetExtensionObject(), nullptr);
  EXPECT_EQ(Item(M::kVersion)->GetValueText(), "1.0");
  EXPECT_EQ(Row(M::kFirstKvx + 2), -1) << "hidden";
  EXPECT_EQ(Item(M::kFirstKvx)->GetStyle(), duvodi::kStyleNoCommonValue);
  EXPECT_EQ(Item(M::kFirstKvx + 1)->GetStyle(), duvodi::kStyleNoCommonValue);
  const int steps = Steps();
  CPropertyItem* speed = Item(M::kFirstKvx + 1);
  speed->SetValueText("moyen");
  Bar().GetManager()->OnItemChanged(speed, Grid(), Row(M::kFirstKvx + 1));
  EXPECT_EQ(Steps(), steps + 1);
  std::map<std::string, std::string> va, vb;
  ASSERT_TRUE(CKvcControl::PropertiesToMap(Element(a).m_mmInControl, va));
  ASSERT_TRUE(CKvcControl::PropertiesToMap(Element(b).m_mmInControl, vb));
  EXPECT_EQ(va, (std::map<std::string, std::string>{{"Titre", "A"}, {"Cache", "ca"}, {"Autre", "1"}, {"Vitesse", "moyen"}}));
  EXPECT_EQ(vb, (std::map<std::string, std::string>{{"Titre", "B"}, {"Vitesse", "moyen"}}));
  // Back to the default: the name goes.
  editor->SetSelection({a, b});
  ASSERT_TRUE(ShowsElements({a, b}));
  speed = Item(M::kFirstKvx + 1);
  speed->SetValueText("lent");
  Bar().GetManager()->OnItemChanged(speed, Grid(), Row(M::kFirstKvx + 1));
  ASSERT_TRUE(CKvcControl::PropertiesToMap(Element(b).m_mmInControl, vb));
  EXPECT_EQ(vb, (std::map<std::string, std::string>{{"Titre", "B"}}));
}

// Response blocks: one that matches no library block is offered under a
// numbered name, two alike once; a damaged user library is read once and
// says so once, however often the selection changes.
TEST_F(ElementView, ResponseBlocksOfTheLibrariesAndCustomOnes) {
  const std::string damaged = folder.File("damaged.bib");
  ASSERT_TRUE(platform::files::WriteFileAtomic(damaged, std::string(2048, 'x'), nullptr));
  duvodi::CIniFile().SetLibraryPath(damaged);
  duvodi::CScreenView* editor = OpenResponses();
  ASSERT_NE(editor, nullptr);
  const int a = responses[0], b = responses[1];
  Element(a).m_type = Element(b).m_type = kElemResponseBlock;
  Element(b).SetRBColumns(4);
  editor->RebuildView();
  nuvtest::Prompter().AnswerMessage(IDOK, "Ne peut pas ouvrir le fichier de biblioth\xC3\xA8que");
  editor->SetSelection({a, b});
  ASSERT_TRUE(ShowsElements({a, b}));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const auto& blocks = Bar().ResponseBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks.at("{Bloc custom #1}"), Element(a).GetResponseBlockAsString());
  EXPECT_EQ(blocks.at("{Bloc custom #2}"), Element(b).GetResponseBlockAsString());
  EXPECT_EQ(Item(37)->GetStyle(), duvodi::kStyleNoCommonValue);
  // The second's block chosen for both: one step.
  const int steps = Steps();
  auto* name = dynamic_cast<duvodi::CPropertyItemList*>(Item(37));
  name->SetSelectedIndex(1);
  Bar().GetManager()->OnItemChanged(name, Grid(), Row(37));
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(Element(a).GetRBColumns(), 4);
  editor->SetSelection({a});
  ASSERT_TRUE(ShowsElements({a}));
  editor->SetSelection({a, b});
  ASSERT_TRUE(ShowsElements({a, b}));
  EXPECT_EQ(Bar().ResponseBlocks().size(), 1u) << "two alike: one entry";
  EXPECT_EQ(Bar().LibraryBlocks().Reads(), 1);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  duvodi::CIniFile().SetLibraryPath("");
}
