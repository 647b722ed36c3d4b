// The extension-control page and its "KVC properties" dialog, driven with
// real keys and clicks: the rows a package's description gives, the values
// of one or several elements, and edits that change only the edited
// property of each element, keeping hidden and foreign values.
#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/KvcPropertyPage.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
namespace ui = platform::ui;
using Values = std::map<std::string, std::string>;

namespace {

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave the helper and the test would go on.
#define NEED_DISPLAY() \
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display"

// Describes a control with the property kinds the page tells apart: 0 is a typed text, 1 a list of
// options, 3 yes or no, 4 a resource, 5 a question. The category argument is an index into the two
// categories, the second of which has no caption.
CKvcControl Gauge() {
  CKvcControl c;
  c.m_name = "Jauge";
  c.m_version = "1.0";
  c.m_categories = {{"look", "Apparence"}, {"misc", ""}};
  auto add = [&c](std::string name, std::string caption, int type, std::string fallback, int category, bool visible,
                  std::vector<std::pair<std::string, std::string>> options = {}) {
    CKvxObject::CKvxProperty p;
    p.m_name = std::move(name), p.m_caption = std::move(caption), p.m_type = type;
    p.m_defaultValue = std::move(fallback), p.m_category = category, p.m_visible = visible;
    p.m_options = std::move(options);
    c.m_properties.push_back(std::move(p));
  };
  add("Titre", "Titre", 0, "Bonjour", 0, true);
  // Options are pairs of shown name and stored value. The default is the stored value, "slow", not
  // the name "Lent".
  add("Mode", "Mode", 1, "slow", 0, true, {{"Lent", "slow"}, {"Rapide", "fast"}});
  add("Couleur", "Couleur", 2, "0,0,0", 0, true);
  add("Actif", "Actif", 3, "0", 1, true);
  add("Image", "Image", 4, "", 1, true);
  // Hidden, and added after properties of the second category although it belongs to the first:
  // its row must still appear under "Apparence", after "Couleur".
  add("Secret", "Secret", 0, "x", 0, false);
  add("Cible", "Question cible", 5, "", 1, true);
  return c;
}

std::string TextOf(const Values& values) { return CKvcControl::PropertiesToString(values); }
// Tests compare maps, so the order of the properties in the text does not matter. A text that
// cannot be read is reported with its content and the test goes on.
Values ValuesOf(const std::string& text) {
  Values values;
  EXPECT_TRUE(CKvcControl::PropertiesToMap(text, values)) << text;
  return values;
}

// A shown frame whose panel owns the page, counting the page's messages.
struct CPageFixture {
  CPageFixture() {
    RegisterDuvodiStrings();
    auto picture = std::make_unique<CMediaResource>();
    picture->m_type = CMediaResource::kPicture;
    picture->SetName("logo");
    questionnaire.AddResource(std::move(picture));
    // The extension stands between the picture and the sound, so leaving it out of the choices
    // shifts the sound from third resource to second.
    auto control = std::make_unique<CMediaResource>();
    control->m_type = CMediaResource::kKvc;
    control->SetName("Jauge");
    questionnaire.AddResource(std::move(control));
    auto sound = std::make_unique<CMediaResource>();
    sound->m_type = CMediaResource::kSound;
    sound->SetName("jingle");
    questionnaire.AddResource(std::move(sound));
    frame = new wxFrame(nullptr, wxID_ANY, "kvc", wxPoint(50, 50), wxSize(420, 520));
    owner = new wxPanel(frame, wxID_ANY);
    // Bound before any page exists, so the count covers every message the owner gets from the
    // first edit on.
    ui::BindMessage(*owner, WM_PROPERTY_ITEM_CHANGED, [this](ui::WPARAM, ui::LPARAM) {
      ++changes;
      return ui::LRESULT(0);
    });
    frame->Show();
    // Simulated clicks go to screen positions, so the frame has to be on screen before a test uses
    // the mouse.
    nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); });
    nuvtest::PumpRounds(10);
  }
  ~CPageFixture() {
    // Destroying a top-level window is put off until events are handled, so some rounds are pumped
    // for it to happen before the next test. The owner panel and the pages on it go with the
    // frame.
    frame->Destroy();
    nuvtest::PumpRounds(3);
  }
  // The page becomes a child of the owner panel and is not deleted here: a test destroys its
  // window, or leaves that to the frame.
  CKvcPropertyPage* Page(std::vector<CElement*> elements) {
    auto* page = new CKvcPropertyPage(std::move(elements), owner, &questionnaire);
    page->MoveWindow(wxRect(10, 10, 316, 400));
    page->GetSafeHwnd()->Show();
    nuvtest::PumpRounds(5);
    return page;
  }
  // Category headings are rows too, so they appear among the captions.
  std::vector<std::string> Rows(const CKvcPropertyPage& page) const {
    std::vector<std::string> rows;
    for (int i = 0; i < page.GetGrid()->GetRowCount(); ++i) rows.push_back(page.GetGrid()->GetPropertyItem(i)->GetCaption());
    return rows;
  }
  // Gives the first row with this caption, or null when there is none, as for a hidden property.
  CPropertyItem* Item(const CKvcPropertyPage& page, const std::string& caption) const {
    for (int i = 0; i < page.GetGrid()->GetRowCount(); ++i)
      if (page.GetGrid()->GetPropertyItem(i)->GetCaption() == caption) return page.GetGrid()->GetPropertyItem(i);
    return nullptr;
  }
  // A click on the row's caption, as a user picks a row.
  void SelectRow(CKvcPropertyPage& page, const std::string& caption) {
    CPropertyListCtrl& grid = *page.GetGrid();
    // The row must exist, since a missing caption would give FindRow a null item.
    const wxRect r = grid.GetRowRect(grid.FindRow(Item(page, caption)));
    Click(grid, wxPoint(r.x + 40, r.y + r.height / 2));
  }
  void Click(wxWindow& window, wxPoint at) {
    wxUIActionSimulator user;
    // The point is in client coordinates and the simulator wants screen ones. Pumping between the
    // move and the click lets the window handle the move first.
    user.MouseMove(window.ClientToScreen(at));
    nuvtest::PumpRounds(5);
    user.MouseClick();
    nuvtest::PumpRounds(10);
  }
  void Key(int code, int modifiers = 0) {
    wxUIActionSimulator user;
    user.Char(code, modifiers);
    nuvtest::PumpRounds(10);
  }
  void Type(const std::string& text) {
    wxUIActionSimulator user;
    user.Text(text.c_str());
    nuvtest::PumpRounds(10);
  }
  // The row's text replaced by typing, ended with Enter.
  void TypeInto(CKvcPropertyPage& page, const std::string& caption, const std::string& text) {
    SelectRow(page, caption);
    // Enter opens the text editor of the selected row, so the editor is asked for only afterwards.
    Key(WXK_RETURN);
    auto* editor = dynamic_cast<CInPlaceEditPropItemString*>(page.GetGrid()->GetEditor());
    ASSERT_NE(editor, nullptr);
    // Keys go to the focused window; typing before the edit has the focus would send them
    // elsewhere. A failed assertion leaves this helper only, not the calling test.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == editor->GetEdit(); }));
    // Everything is selected so that the typed text replaces the old value instead of joining it.
    editor->GetEdit()->SelectAll();
    Type(text);
    Key(WXK_RETURN);
  }
  // A list row stepped with the arrow keys in its edit part.
  void StepList(CKvcPropertyPage& page, const std::string& caption, int key) {
    SelectRow(page, caption);
    // The combo is already there once the row is selected; the Enter below moves the focus into
    // its edit part.
    auto* combo = dynamic_cast<CInPlaceComboBoxImp*>(page.GetGrid()->GetEditor());
    ASSERT_NE(combo, nullptr);
    Key(WXK_RETURN);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == combo->GetEditPart(); }));
    // One arrow key moves by one choice, and the last Enter ends the edit.
    Key(key);
    Key(WXK_RETURN);
  }

  CQuestionnaire questionnaire;
  CKvcControl control = Gauge();
  wxFrame* frame = nullptr;
  wxPanel* owner = nullptr;
  // Counted over the whole life of the fixture and never reset.
  int changes = 0;
};

// The setting KVX/ShowAll for one test.
struct ShowAll {
  explicit ShowAll(bool on) {
    // Key and profile name are set before CIniFile is used, so that writing and reading the
    // setting go to the same place.
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("Duvodi");
    CIniFile().SetKvxShowAll(on);
  }
  // Turns the setting off however the scope is left, even by a failed assertion. It does not
  // restore an earlier value.
  ~ShowAll() { CIniFile().SetKvxShowAll(false); }
};

}  // namespace

TEST(KvcPropertyPage, RowsFollowTheDescriptionAndTheShowAllSetting) {
  NEED_DISPLAY();
  CPageFixture f;
  struct Case {
    bool showAll;
    std::vector<std::string> rows;
  } cases[] = {
      // A hidden property has no row, a question property (type 5) none at
      // all; the category without a caption is "Divers".
      {false, {"Apparence", "Titre", "Mode", "Couleur", "Divers", "Actif", "Image"}},
      {true, {"Apparence", "Titre", "Mode", "Couleur", "Secret", "Divers", "Actif", "Image"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.showAll);
    // Made before the page so that the rows are built under this case's setting, and undone at the
    // end of each round.
    ShowAll setting(c.showAll);
    ASSERT_EQ(CIniFile().GetKvxShowAll(), c.showAll);
    CKvcPropertyPage* page = f.Page({});
    // No elements are given, so the values come from this text; a property missing from it shows
    // its default.
    page->SetControl(f.control, TextOf({{"Mode", "fast"}, {"Image", "jingle"}, {"Actif", "1"}}));
    EXPECT_EQ(f.Rows(*page), c.rows);
    EXPECT_EQ(dynamic_cast<CPropertyItemList*>(f.Item(*page, "Mode"))->GetSelectedIndex(), 1);
    EXPECT_EQ(dynamic_cast<CPropertyItemList*>(f.Item(*page, "Actif"))->GetSelectedIndex(), 1);
    EXPECT_EQ(f.Item(*page, "Titre")->GetValueText(), "Bonjour") << "the default when the text has none";
    // The resource list: "Aucun", then the resources that are no extension.
    EXPECT_EQ(page->Choices(4), (std::vector<std::string>{"Aucun", "logo", "jingle"}));
    // "Aucun" takes index 0 and "logo" 1, so "jingle" is 2.
    EXPECT_EQ(dynamic_cast<CPropertyItemList*>(f.Item(*page, "Image"))->GetSelectedIndex(), 2);
    EXPECT_EQ(page->Choices(1), (std::vector<std::string>{"Lent", "Rapide"}));
    page->DestroyWindow();
    nuvtest::PumpRounds(2);
  }
}

TEST(KvcPropertyPage, AnEditChangesOnlyItsPropertyInEachElement) {
  NEED_DISPLAY();
  CPageFixture f;
  CElement a, b, c;
  // "Cible" has no row and "Ailleurs" is not in the description at all; both have to survive every
  // edit unchanged.
  a.SetMMInControl(TextOf({{"Titre", "Salut"}, {"Secret", "s0"}, {"Cible", "12"}, {"Ailleurs", "f0"}}));
  b.SetMMInControl(TextOf({{"Titre", "Salut"}, {"Actif", "1"}, {"Secret", "s1"}}));
  // An empty text means all defaults. So "Titre" is "Salut" twice and "Bonjour" once, "Actif" is
  // 0, 1 and 0, and neither is shared, while "Mode" is "slow" for all three.
  c.SetMMInControl("");
  CKvcPropertyPage* page = f.Page({&a, &b, &c});
  page->SetControlForElements(f.control);
  // Values the elements do not share show none; shared ones show.
  EXPECT_EQ(f.Item(*page, "Titre")->GetStyle(), kStyleNoCommonValue);
  EXPECT_EQ(f.Item(*page, "Actif")->GetStyle(), kStyleNoCommonValue);
  EXPECT_EQ(f.Item(*page, "Mode")->GetStyle(), kStyleOwn);

  // The steps build on each other: each expected map holds the state after all edits so far, so
  // they cannot be reordered or run alone.
  struct Step {
    const char* what;
    std::function<void()> edit;
    Values a, b, c;
  } steps[] = {
      {"a text typed",
       [&] { f.TypeInto(*page, "Titre", "Hey"); },
       {{"Titre", "Hey"}, {"Secret", "s0"}, {"Cible", "12"}, {"Ailleurs", "f0"}},
       {{"Titre", "Hey"}, {"Actif", "1"}, {"Secret", "s1"}},
       {{"Titre", "Hey"}}},
      {"a yes/no row set",
       [&] { f.StepList(*page, "Actif", WXK_DOWN); },
       {{"Titre", "Hey"}, {"Actif", "1"}, {"Secret", "s0"}, {"Cible", "12"}, {"Ailleurs", "f0"}},
       {{"Titre", "Hey"}, {"Actif", "1"}, {"Secret", "s1"}},
       {{"Titre", "Hey"}, {"Actif", "1"}}},
      {"back to its default, the name leaves every text",
       [&] { f.StepList(*page, "Actif", WXK_UP); },
       {{"Titre", "Hey"}, {"Secret", "s0"}, {"Cible", "12"}, {"Ailleurs", "f0"}},
       {{"Titre", "Hey"}, {"Secret", "s1"}},
       {{"Titre", "Hey"}}},
      {"an option chosen by its name, kept by its value",
       [&] { f.StepList(*page, "Mode", WXK_DOWN); },
       {{"Titre", "Hey"}, {"Mode", "fast"}, {"Secret", "s0"}, {"Cible", "12"}, {"Ailleurs", "f0"}},
       {{"Titre", "Hey"}, {"Mode", "fast"}, {"Secret", "s1"}},
       {{"Titre", "Hey"}, {"Mode", "fast"}}},
  };
  int changes = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.edit();
    // Exactly one message per edit, although three elements change.
    EXPECT_EQ(f.changes, ++changes) << "the owner hears of each edit";
    EXPECT_EQ(ValuesOf(a.m_mmInControl), step.a);
    // A value equal to the default is not stored: after the third step "Actif" is gone even from
    // b, which had it from the start.
    EXPECT_EQ(ValuesOf(b.m_mmInControl), step.b);
    EXPECT_EQ(ValuesOf(c.m_mmInControl), step.c);
  }
  EXPECT_EQ(f.Item(*page, "Titre")->GetStyle(), kStyleOwn) << "an edited row shows the value given to all";
  nuvtest::KeepPicture(*f.frame, "duvodi-kvc-property-page");
}

TEST(KvcPropertyPage, TheDialogGivesBackTheTextOnlyAfterOK) {
  NEED_DISPLAY();
  CPageFixture f;
  const std::string given = TextOf({{"Titre", "Salut"}, {"Secret", "s0"}, {"Ailleurs", "f0"}});
  struct Case {
    const char* what;
    bool edit;
    int button;
    Values result;
  } cases[] = {
      {"OK without an edit", false, IDOK, ValuesOf(given)},
      {"an edit cancelled", true, IDCANCEL, ValuesOf(given)},
      {"an edit kept", true, IDOK, {{"Titre", "Salut"}, {"Image", "logo"}, {"Secret", "s0"}, {"Ailleurs", "f0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dialog gets the text, not an element, and hands the outcome back through
    // GetPropertyText.
    CKvcControlPropertyDlg dialog(f.control, given, &f.questionnaire, f.frame);
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          EXPECT_EQ(window.Title(), "KVC properties");
          // The page lives only while the dialog is open, so it is fetched inside the handler;
          // after DoModal the pointer is null.
          CKvcPropertyPage* page = dialog.GetPage();
          ASSERT_NE(page, nullptr);
          // The page fills the dialog down to 10 pixels above OK.
          const wxWindow* ok = dialog.GetDlgItem(IDOK);
          // GetBottom gives the last pixel row inside the rectangle, so 1 is added to get the
          // edge: a top of 0 and a height of 400 give 399.
          EXPECT_EQ(page->GetSafeHwnd()->GetRect().GetBottom() + 1, ok->GetPosition().y - 10);
          EXPECT_EQ(page->GetGrid()->GetSize(), page->GetSafeHwnd()->GetClientSize());
          // "Image" has no value in the text and starts at "Aucun"; one step down reaches "logo".
          if (c.edit) f.StepList(*page, "Image", WXK_DOWN);
          if (c.edit && c.button == IDOK) nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-kvc-properties-dialog");
          ASSERT_TRUE(user.Click(c.button));
          // A dialog that did not close is ended here, as DoModal would otherwise go on waiting
          // and block the whole run.
          if (!user.WaitClosed()) user.Dialog().End(IDCANCEL);
        },
        CKvcControlPropertyDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), c.button);
    EXPECT_EQ(dialog.GetPage(), nullptr);
    // Without an edit the string itself must be the same, not just its values. The other cases
    // compare values only, and a cancelled edit must leave those given.
    if (c.result == ValuesOf(given) && !c.edit) EXPECT_EQ(dialog.GetPropertyText(), given) << "the very text given";
    EXPECT_EQ(ValuesOf(dialog.GetPropertyText()), c.result);
  }
}
