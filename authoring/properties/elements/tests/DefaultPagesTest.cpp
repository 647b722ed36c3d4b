// The screen-generation default pages in a test host: an unedited page
// writes nothing and reads back every value, an edit changes its field only,
// and the pages' own rules (enabling, lines and columns, sizes, fonts, the
// response blocks of the libraries, the extension controls).
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/library/DBLibrary.h"
#include "authoring/properties/elements/BitmapPropertyPage.h"
#include "authoring/properties/elements/DefaultElementPage.h"
#include "authoring/properties/elements/DefaultGeneralPage.h"
#include "authoring/properties/elements/DefaultRules.h"
#include "authoring/properties/elements/DefaultTemplatePage.h"
#include "authoring/properties/elements/OtherMMPropertyPage.h"
#include "authoring/properties/elements/ResponseBlockPropertyPage.h"
#include "authoring/settings/IniFile.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/ResponseBlock.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
namespace ui = platform::ui;

namespace {

// Settings whose every value differs from the defaults, varied by `seed`.
CGenerationSettings Distinct(int seed) {
  CGenerationSettings s;
  // The seed decides which targets are on: seed 2 gives Internet without Windows, seed 3 Windows
  // without Internet. Seed 2 also gives "Firefox" and 12 responses, values that the edit cases
  // start from.
  s.SetInternetScreens(seed % 2 == 0);
  s.SetWindowsScreens(seed % 3 == 0);
  s.SetWindowsCEScreens(true);
  s.SetPaperScreens(true);
  s.SetUseWebScreens(true);
  s.SetAutoResize(true);
  s.SetResolution("1024x768");
  s.SetBrowser(seed % 2 ? "Opera" : "Firefox");
  s.SetScripts("AGE > " + std::to_string(seed));
  s.SetGenerationBackColour(0x102030u + seed);
  s.SetGenerationForeColour(0x405060u + seed);
  s.SetGenerationToolbarPosition(static_cast<std::int16_t>(seed % 5));
  s.SetGenerationJavascripts(false);
  s.SetGenerationDK(false);
  s.SetGenerationEntryCode(true);
  s.SetGenerationMaxResponses(static_cast<std::int16_t>(seed % 2 ? 0 : 12));
  // Builds the response-block list with one block, one control and one key that the pages do not
  // know, which has to survive a save. The control's properties are a list inside a list, hence
  // the escapes: Min\=1\; parses to "Min=1;".
  CPropertyList blocks;
  CResponseBlock vertical = CResponseBlock::VerticalTable();
  vertical.SetName("Tableau vertical");
  blocks.SetProperty("RBMultiple", defaults::BlockValueText(vertical));
  blocks.SetProperty("KVCTable", "KvcName=Slider;KvcProp=Min\\=1\\;;");
  blocks.SetProperty("Unknown", "kept");
  s.SetResponseBlocksGenerationSettings(blocks.GetString());
  // The values depend on the kind as well as on the seed, so a page that read or wrote the block
  // of another kind would show up in the comparison.
  for (int k = 1; k <= 12; ++k) {
    // Kind 2 with seed 2 gives "Times", 8 + 2 + 2 = 12 points, not bold. The font case further
    // down checks these numbers in the font dialog.
    s.SetPolice(k, CPolice(k % 2 ? "Courier" : "Times", 8 + k + seed, k % 3 == 0, k % 4 == 0, k % 5 == 0));
    s.SetGenerationControlForeColour(k, 0x010203u * k + seed);
    s.SetGenerationControlBackColour(k, 0x0A0B0Cu * k + seed);
    s.SetGenerationBorderStyle(k, static_cast<std::int16_t>(k % 3));
    // The pages show sizes divided by 15. Kind 2 with seed 2 has 1577, shown as 105; multiplying
    // back would give 1575, so an untouched field has to keep the stored number.
    s.SetGenerationControlWidth(k, 1501 + 37 * k + seed);  // not a multiple of 15
    s.SetGenerationControlHeight(k, 301 + 15 * k);
    s.SetGenerationControlTransparent(k, k % 2 == 0);
    s.SetEditAutoHeight(k, k % 2 == 1);
    s.SetGenerationHTMLLine(k, "<tr class=" + std::to_string(k) + ">");
    s.SetGenerationHTMLCell(k, "<td>");
    s.SetGenerationHTMLBefore(k, "before " + std::to_string(seed));
    s.SetGenerationHTMLAfter(k, "<br>");
    s.SetGenerationHTMLControl(k, "class='c'");
    s.SetGenerationHTMLInputType(k, "number");
    s.SetGenerationErrorControl(k, true);
    s.SetGenerationHTMLFont(k, false);
    s.SetResource(k, "media/gone.png");  // not among the resources: kept
    s.SetDynamicCode(k, "dyn" + std::to_string(k));
    // Lines stay between 2 and 13 and columns between 31 and 42, inside the limits of 20 and 140
    // that the edit fields enforce. Larger values could not be typed back.
    s.SetEditHeight(k, static_cast<std::int16_t>(1 + k % 20));
    s.SetEditWidth(k, static_cast<std::int16_t>(30 + k));
    s.SetPositionBitmap(k, k % 3);
    s.SetStretch(k, true);
    s.SetKeepRatio(k, false);
    s.SetFullScreen(k, true);
    s.SetStartOnLoad(k, false);
    s.SetPlayCount(k, 3 + k);
  }
  return s;
}

// Equal field by field: each kind's block, the template's values and the
// response-block defaults as a property list.
void ExpectSame(const CGenerationSettings& a, const CGenerationSettings& b, const std::string& what) {
  // Kinds are compared one at a time so that a failure names the kind whose block differs.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(a.GetBlockString(k), b.GetBlockString(k)) << what << ", kind " << k;
  EXPECT_EQ(a.GetTemplateGenerationSettings(), b.GetTemplateGenerationSettings()) << what;
  EXPECT_TRUE(CPropertyList(a.GetResponseBlocksGenerationSettings()) ==
              CPropertyList(b.GetResponseBlocksGenerationSettings()))
      << what << ": " << a.GetResponseBlocksGenerationSettings() << " / " << b.GetResponseBlocksGenerationSettings();
  EXPECT_EQ(a.GetGenerationBackColour(), b.GetGenerationBackColour()) << what;
  EXPECT_EQ(a.GetGenerationMaxResponses(), b.GetGenerationMaxResponses()) << what;
  EXPECT_EQ(a.GetGenerationToolbarPosition(), b.GetGenerationToolbarPosition()) << what;
}

// The pages of a screen-group dialog, in a plain frame.
struct Host {
  // All the pages work on the same settings object, which the caller owns and must keep alive
  // longer than the host. No questionnaire is passed, so tests that need resources build their
  // page themselves. The library paths matter to the general page only.
  explicit Host(CGenerationSettings* settings, std::string local = {}, std::string global = {}) {
    frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(700, 560));
    frame->Show();
    templatePage = std::make_unique<CDefaultTemplatePage>(settings, nullptr, frame);
    general = std::make_unique<CDefaultGeneralPage>(settings, nullptr, local, global, frame);
    // The element pages are added in kind order, starting with GenerationCaption. Element() relies
    // on that order.
    for (int k = GenerationCaption; k <= VorcallButton; ++k)
      elements.push_back(std::make_unique<CDefaultElementPage>(k, settings, nullptr, frame));
    // Lets the pending window events run, so that a test does not mistake late events from the
    // set-up for its own edit.
    nuvtest::PumpRounds(3);
  }
  // The pages are owned here but are built on the frame, so they go first, while the frame still
  // exists. Destroying a wxFrame only schedules its deletion, and the event rounds afterwards let
  // it happen.
  ~Host() {
    elements.clear();
    general.reset();
    templatePage.reset();
    frame->Destroy();
    nuvtest::PumpRounds(2);
  }
  std::vector<CDefaultPage*> All() {
    // The pointers are borrowed and are valid only while the host lives. The template and general
    // pages come before the element pages.
    std::vector<CDefaultPage*> all = {templatePage.get(), general.get()};
    for (auto& page : elements) all.push_back(page.get());
    return all;
  }
  // Kind 2 is the first element page, at index 0. A kind without a page makes at() throw instead
  // of returning a wrong page.
  CDefaultElementPage& Element(int kind) { return *elements.at(static_cast<std::size_t>(kind - 2)); }

  wxFrame* frame;
  std::unique_ptr<CDefaultTemplatePage> templatePage;
  std::unique_ptr<CDefaultGeneralPage> general;
  std::vector<std::unique_ptr<CDefaultElementPage>> elements;
};

// What a person does to a control, with the event it sends.
void Type(ui::CDialog& page, int id, const std::string& text) {
  auto* edit = page.Item<wxTextCtrl>(id);
  // A failed ASSERT returns from this helper only; the calling test goes on. The same holds for
  // the helpers below.
  ASSERT_NE(edit, nullptr) << id;
  edit->SetFocus();
  edit->SetValue(wxString::FromUTF8(text));  // sends the change
}
// Key by key at the caret, after emptying the field.
void TypeKeys(ui::CDialog& page, int id, const std::string& text) {
  auto* edit = page.Item<wxTextCtrl>(id);
  ASSERT_NE(edit, nullptr) << id;
  edit->SetFocus();
  edit->SetValue(wxString());
  // One character at a time gives the page a change to judge after each key. Typing "21" therefore
  // shows "2" accepted and "1" refused, which setting the whole text at once could not show.
  for (char c : text) {
    // The page may have replaced the text after the previous key, so the caret is put back at the
    // end each time.
    edit->SetInsertionPointEnd();
    edit->WriteText(wxString(c));
  }
}
void Toggle(ui::CDialog& page, int id) {
  auto* box = page.Item<wxCheckBox>(id);
  ASSERT_NE(box, nullptr) << id;
  // wxCheckBox::SetValue sends no event, so the click's event is built by hand with the new state
  // in it. Without it the page would not learn of the change.
  box->SetValue(!box->GetValue());
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(box->GetValue());
  box->GetEventHandler()->ProcessEvent(event);
}
void Pick(ui::CDialog& page, int id, int item) {
  wxWindow* control = page.GetDlgItem(id);
  ASSERT_NE(control, nullptr) << id;
  // The lists are of different control classes. wxItemContainer is their common part for selecting
  // an item, whichever class the page uses.
  auto* items = dynamic_cast<wxItemContainer*>(control);
  ASSERT_NE(items, nullptr) << id;
  items->SetSelection(item);
  // As with the check box, SetSelection is silent. The event type has to fit the control, because
  // a handler bound for wxEVT_CHOICE does not see a combo box event.
  wxCommandEvent event(dynamic_cast<wxChoice*>(control) ? wxEVT_CHOICE : wxEVT_COMBOBOX, control->GetId());
  event.SetEventObject(control);
  event.SetInt(item);
  control->GetEventHandler()->ProcessEvent(event);
}
void Press(ui::CDialog& page, int id) {
  wxWindow* button = page.GetDlgItem(id);
  ASSERT_NE(button, nullptr) << id;
  // The event is handed to the button directly and, being a command event, travels up to the page.
  // If the handler opens a modal dialog, this call returns only after that dialog has closed, so
  // the prompter's answer must be queued beforehand.
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

TEST(DefaultPages, AnUneditedPageWritesNothingAndReadsBackEveryValue) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // Seed 0 takes the plain defaults; the others take the distinct values, so both common and
  // unusual contents go through the pages.
  for (int seed : {0, 1, 2, 3}) {
    const CGenerationSettings original = seed == 0 ? CGenerationSettings() : Distinct(seed);
    CGenerationSettings edited(original);
    Host host(&edited);
    // Loading the controls must not count as an edit, and saving an unmodified page reports false.
    for (CDefaultPage* page : host.All()) {
      EXPECT_FALSE(page->IsModified()) << "seed " << seed << ", kind " << page->GetKind();
      EXPECT_FALSE(page->SaveSettings());
    }
    EXPECT_EQ(edited.ToString(), original.ToString()) << "untouched, seed " << seed;
    // Every value goes through its controls and back unchanged.
    for (CDefaultPage* page : host.All()) {
      // Setting the flag by hand forces a save without touching a control. Each value must then
      // come back from what the page shows or remembers, sizes that do not divide by 15 included.
      page->SetModifiedFlag();
      EXPECT_TRUE(page->SaveSettings()) << "seed " << seed << ", kind " << page->GetKind();
      EXPECT_FALSE(page->IsModified());
    }
    ExpectSame(edited, original, "seed " + std::to_string(seed));
    // Loading again (the host switching settings) shows the same and clears the flag.
    for (CDefaultPage* page : host.All()) {
      // The flag is raised first so that the check proves that SetSettings clears it.
      page->SetModifiedFlag();
      page->SetSettings(&edited);
      EXPECT_FALSE(page->IsModified());
    }
  }
}

TEST(DefaultPages, AnEditChangesItsOwnFieldOnly) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // The hook is global and is set before any host is built. "Slider" comes twice but takes one
  // place in the list for single questions: "Aucun" is item 0, "Slider" 1 and "Carte" 2, the item
  // picked in the last case.
  DefaultPageHooks().installedControls = [] {
    return std::vector<SDefaultPageControl>{{"Slider", 2, 0}, {"Carte", 1, 1}, {"Slider", 2, 2}};
  };
  using T = CDefaultTemplatePage;
  using E = CDefaultElementPage;
  using G = CDefaultGeneralPage;
  // Each case edits one page and then makes the same change directly on a copy of the starting
  // settings; the two results must agree. For a width of "250" the direct change is 250 * 15 =
  // 3750.
  struct Case {
    const char* what;
    int page;  // 0 the template page, 1 the general page, else the element kind
    std::function<void(ui::CDialog&)> act;
    std::function<void(CGenerationSettings&)> expect;
  } cases[] = {
      {"Paper", 0, [](ui::CDialog& p) { Toggle(p, T::IDC_PAPER); }, [](CGenerationSettings& s) { s.SetPaperScreens(false); }},
      {"Internet off keeps the browser", 0, [](ui::CDialog& p) { Toggle(p, T::IDC_INTERNET); },
       [](CGenerationSettings& s) { s.SetInternetScreens(!s.IsInternetScreens()); }},
      {"script", 0, [](ui::CDialog& p) { Type(p, T::IDC_SCRIPT, "Q1 = 2"); },
       [](CGenerationSettings& s) { s.SetScripts("Q1 = 2"); }},
      {"a cancelled script editor still counts as an edit", 0,
       [](ui::CDialog& p) {
         // Queued before the press, because the press does not return until the editor has closed.
         nuvtest::Prompter().AnswerDialog([](ui::CModalWindow& window) { window.End(IDCANCEL); });
         Press(p, T::IDC_SCRIPT_EDIT);
       },
       [](CGenerationSettings&) {}},
      {"width", GenerationResponse, [](ui::CDialog& p) { Type(p, E::IDC_WIDTH, "250"); },
       [](CGenerationSettings& s) { s.SetGenerationControlWidth(GenerationResponse, 3750); }},
      {"border", GenerationCaption, [](ui::CDialog& p) { Pick(p, E::IDC_BORDER, 0); },
       [](CGenerationSettings& s) { s.SetGenerationBorderStyle(GenerationCaption, 0); }},
      {"transparent", GenerationLabel, [](ui::CDialog& p) { Toggle(p, E::IDC_TRANSPARENT); },
       [](CGenerationSettings& s) { s.SetGenerationControlTransparent(GenerationLabel, !s.IsGenerationControlTransparent(GenerationLabel)); }},
      {"code after", GenerationChapter, [](ui::CDialog& p) { Type(p, E::IDC_AFTER, "<hr>"); },
       [](CGenerationSettings& s) { s.SetGenerationHTMLAfter(GenerationChapter, "<hr>"); }},
      {"lines", GenerationOpen, [](ui::CDialog& p) { Type(p, E::IDC_LINES, "5"); },
       [](CGenerationSettings& s) { s.SetEditHeight(GenerationOpen, 5); }},
      {"columns", GenerationNumerical, [](ui::CDialog& p) { Type(p, E::IDC_COLUMNS, "140"); },
       [](CGenerationSettings& s) { s.SetEditWidth(GenerationNumerical, 140); }},
      {"dynamic code", GenerationCombo, [](ui::CDialog& p) { Type(p, E::IDC_DYNAMIC, "x"); },
       [](CGenerationSettings& s) { s.SetDynamicCode(GenerationCombo, "x"); }},
      {"stretch", GenerationListBox,
       [](ui::CDialog& p) { Toggle(*static_cast<CDefaultPage&>(p).PicturePage(), CBitmapPropertyPage::IDC_STRETCH); },
       [](CGenerationSettings& s) { s.SetStretch(GenerationListBox, false); }},
      {"repeat", GenerationLoopItem,
       [](ui::CDialog& p) { Type(*static_cast<CDefaultPage&>(p).OtherMediaPage(), COtherMMPropertyPage::IDC_REPEAT, "9"); },
       [](CGenerationSettings& s) { s.SetPlayCount(GenerationLoopItem, 9); }},
      {"justification", VorcallButton,
       [](ui::CDialog& p) { Pick(*static_cast<CDefaultPage&>(p).PicturePage(), CBitmapPropertyPage::IDC_JUSTIFICATION, 2); },
       [](CGenerationSettings& s) { s.SetPositionBitmap(VorcallButton, 2); }},
      {"foreground colour", GenerationRB,
       [](ui::CDialog& p) {
         nuvtest::Prompter().AnswerColour(0x00123456u);
         Press(p, E::IDC_FORE);
       },
       [](CGenerationSettings& s) { s.SetGenerationControlForeColour(GenerationRB, 0x00123456u); }},
      {"font", GenerationCaption,
       [](ui::CDialog& p) {
         // The values expected here come from Distinct(2) for kind 2: 8 + 2 + 2 = 12 points, that
         // is 120 tenths, and a normal weight of 400.
         nuvtest::Prompter().AnswerDialog([](ui::CModalWindow& window) {
           auto& font = dynamic_cast<ui::CFontDialog&>(window);
           ui::FontChoice chosen = font.Choice();
           EXPECT_EQ(chosen.faceName, "Times");
           EXPECT_EQ(chosen.pointTenths, 120);
           EXPECT_EQ(chosen.weight, 400);
           chosen.faceName = "DejaVu Serif";
           chosen.pointTenths = 105;
           chosen.weight = 700;
           font.Choose(chosen);
         });
         Press(p, E::IDC_FONT);
         EXPECT_EQ(p.GetDlgItemText(E::IDC_FONT_NAME), "DejaVu Serif");
       },
       [](CGenerationSettings& s) {
         // The expected font takes the same way through CLogFont as an edited one, starting from
         // the existing font so that attributes not chosen in the dialog are kept.
         CPolice police = s.GetPolice(GenerationCaption);
         CLogFont font = police.ToLogFont();
         font.lfFaceName = "DejaVu Serif";
         font.lfWeight = 700;
         font.lfHeight = 13;  // 10.5 points: 10 whole points, 4/3, rounded
         police.FromLogFont(font);
         s.SetPolice(GenerationCaption, police);
       }},
      {"responses per column", 1, [](ui::CDialog& p) { Type(p, G::IDC_MAX_RESPONSES, "7"); },
       [](CGenerationSettings& s) { s.SetGenerationMaxResponses(7); }},
      {"don't know", 1, [](ui::CDialog& p) { Toggle(p, G::IDC_DK); }, [](CGenerationSettings& s) { s.SetGenerationDK(true); }},
      {"toolbar", 1, [](ui::CDialog& p) { Pick(p, G::IDC_TOOLBAR, 4); },
       [](CGenerationSettings& s) { s.SetGenerationToolbarPosition(4); }},
      {"screen colour", 1,
       [](ui::CDialog& p) {
         nuvtest::Prompter().AnswerColour(0x00ABCDEFu);
         Press(p, G::IDC_BACK);
       },
       [](CGenerationSettings& s) { s.SetGenerationBackColour(0x00ABCDEFu); }},
      {"no block for multiple questions", 1, [](ui::CDialog& p) { Pick(p, G::IDC_RB_MULTIPLE, 0); },
       [](CGenerationSettings& s) {
         // "Aucun" is saved by removing the key, not by storing an empty value. The other entries
         // of the list, the unknown one included, must stay.
         CPropertyList list(s.GetResponseBlocksGenerationSettings());
         list.RemoveProperty("RBMultiple");
         s.SetResponseBlocksGenerationSettings(list.GetString());
       }},
      {"the customised entry changes nothing", 1, [](ui::CDialog& p) { Pick(p, G::IDC_RB_SINGLE, 1); },
       [](CGenerationSettings&) {}},
      {"no control for tables", 1, [](ui::CDialog& p) { Pick(p, G::IDC_KVC_TABLE, 0); },
       [](CGenerationSettings& s) {
         CPropertyList list(s.GetResponseBlocksGenerationSettings());
         list.RemoveProperty("KVCTable");
         s.SetResponseBlocksGenerationSettings(list.GetString());
       }},
      {"a control for single questions", 1, [](ui::CDialog& p) { Pick(p, G::IDC_KVC_SINGLE, 2); },
       [](CGenerationSettings& s) {
         // A newly chosen control is stored with its name alone; there is no "KvcProp" until its
         // properties are edited.
         CPropertyList list(s.GetResponseBlocksGenerationSettings());
         list.SetProperty("KVCSingle", "KvcName=Carte;");
         s.SetResponseBlocksGenerationSettings(list.GetString());
       }},
  };
  // Settings and pages are built anew for each case, so no edit can carry over into the next one.
  for (const Case& c : cases) {
    const CGenerationSettings original = Distinct(2);
    CGenerationSettings edited(original);
    Host host(&edited);
    // 0 and 1 cannot clash with an element kind, since the kinds with a page start at 2.
    CDefaultPage& page = c.page == 0   ? static_cast<CDefaultPage&>(*host.templatePage)
                         : c.page == 1 ? static_cast<CDefaultPage&>(*host.general)
                                       : host.Element(c.page);
    c.act(page);
    nuvtest::PumpRounds(2);
    CGenerationSettings expected(original);
    c.expect(expected);
    const bool changes = expected.ToString() != original.ToString();
    // Only the customised entry must leave the page unmodified. The cancelled script editor
    // changes no value either, but its name differs, so the page is expected to be modified there.
    EXPECT_EQ(page.IsModified(), changes || std::string(c.what) != "the customised entry changes nothing") << c.what;
    // Saving the other pages as well shows that the edit did not mark or change any of them.
    for (CDefaultPage* one : host.All()) one->SaveSettings();
    ExpectSame(edited, expected, c.what);
    // An answer still waiting would mean that the expected dialog never opened.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.what;
  }
  // Clears the global hooks, so that later tests start without installed controls.
  DefaultPageHooks() = {};
}

TEST(DefaultPages, LinesAndColumnsRefuseWhatTheyCannotHold) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using E = CDefaultElementPage;
  // "left" is the text that remains after the last key and "saved" the number stored from it. With
  // columns "141" becomes "14" and is stored as 14; "0" is refused as a first digit, which leaves
  // the field empty and stores 0.
  struct Case {
    int id;
    const char* typed;
    const char* left;
    std::int16_t saved;
  } cases[] = {{E::IDC_LINES, "21", "2", 2},     {E::IDC_LINES, "0", "", 0},      {E::IDC_LINES, "", "", 0},
               {E::IDC_LINES, "20", "20", 20},   {E::IDC_COLUMNS, "141", "14", 14}, {E::IDC_COLUMNS, "1x", "1", 1},
               {E::IDC_COLUMNS, "140", "140", 140}};
  for (const Case& c : cases) {
    CGenerationSettings settings;
    Host host(&settings);
    CDefaultElementPage& page = host.Element(GenerationOpen);
    // The text has to be typed key by key, since the refusal concerns the last key and keeps what
    // stood before it.
    TypeKeys(page, c.id, c.typed);
    EXPECT_EQ(page.GetDlgItemText(c.id), c.left) << c.typed;
    // Putting the old text back must not send the caret to the start, or the next digit would land
    // in front.
    EXPECT_EQ(static_cast<wxTextCtrl*>(page.GetDlgItem(c.id))->GetInsertionPoint(),
              static_cast<long>(std::string(c.left).size()));
    // What is left in the field is always acceptable: even an empty field saves without a message.
    ASSERT_TRUE(page.SaveSettings()) << c.typed;
    EXPECT_EQ(c.id == E::IDC_LINES ? settings.GetEditHeight(GenerationOpen) : settings.GetEditWidth(GenerationOpen), c.saved)
        << c.typed;
  }
}

TEST(DefaultPages, WhatEachKindShowsAndTheSizesItAccepts) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using E = CDefaultElementPage;
  CGenerationSettings settings;
  // 29 is chosen because it divides by 15 to 1 with a remainder, a width too small for the page,
  // while 1500 divides evenly into 100.
  settings.SetGenerationControlWidth(GenerationCaption, 29);
  settings.SetGenerationControlWidth(GenerationResponse, 1500);
  Host host(&settings);
  for (int kind = GenerationCaption; kind <= VorcallButton; ++kind) {
    CDefaultElementPage& page = host.Element(kind);
    // Only these three kinds have an entry field, so only they show the group for lines and
    // columns.
    const bool edits = kind == GenerationOpen || kind == GenerationNumerical || kind == GenerationCombo;
    EXPECT_EQ(page.GetKindName(), E::KindName(kind));
    for (int id : {E::IDC_EDITS_GROUP, E::IDC_LINES, E::IDC_COLUMNS, E::IDC_LINES_LABEL, E::IDC_COLUMNS_RANGE})
      EXPECT_EQ(page.GetDlgItem(id)->IsShown(), edits) << kind << " " << id;
    // These fields are only disabled for VorcallButton, not hidden as the lines and columns are.
    for (int id : {E::IDC_LINE, E::IDC_CELL, E::IDC_BEFORE, E::IDC_AFTER, E::IDC_CONTROL_CODE, E::IDC_INPUT_TYPE})
      EXPECT_EQ(page.GetDlgItem(id)->IsEnabled(), kind != VorcallButton) << kind << " " << id;
  }
  // 29 shows 1, which the page refuses until it is changed; nothing is written.
  CDefaultElementPage& caption = host.Element(GenerationCaption);
  EXPECT_EQ(caption.GetDlgItemText(E::IDC_WIDTH), "1");
  // This edit marks the page as modified; an unmodified page would skip the save and the size
  // would not be checked.
  Toggle(caption, E::IDC_TRANSPARENT);
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(caption.SaveSettings());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the validation speaks";
  EXPECT_EQ(settings.GetGenerationControlWidth(GenerationCaption), 29);
  // The page now shows the box the other way round. The settings still hold the default, so a
  // refused save has not written the fields that were valid.
  EXPECT_TRUE(settings.IsGenerationControlTransparent(GenerationCaption)) << "nothing written";
  // The same page saves once the width is corrected: 10 * 15 = 150.
  Type(caption, E::IDC_WIDTH, "10");
  EXPECT_TRUE(caption.SaveSettings());
  EXPECT_EQ(settings.GetGenerationControlWidth(GenerationCaption), 150);
  // 1500 shows 100 and goes back as 1500.
  CDefaultElementPage& response = host.Element(GenerationResponse);
  EXPECT_EQ(response.GetDlgItemText(E::IDC_WIDTH), "100");
  // Editing the height makes the page save while the width stays untouched. The height goes in as
  // 30 * 15 = 450.
  Type(response, E::IDC_HEIGHT, "30");
  EXPECT_TRUE(response.SaveSettings());
  EXPECT_EQ(settings.GetGenerationControlWidth(GenerationResponse), 1500);
  EXPECT_EQ(settings.GetGenerationControlHeight(GenerationResponse), 450);
}

TEST(DefaultPages, TheTargetsEnableTheBrowserAndTheResolution) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using T = CDefaultTemplatePage;
  // Each case turns on one target at most. The browser follows Internet alone; the resolution
  // follows Internet, Windows or Windows CE; paper needs neither.
  struct Case {
    bool internet, windows, ce, paper;
    bool browser, resolution;
  } cases[] = {{true, false, false, false, true, true},  {false, true, false, false, false, true},
               {false, false, true, false, false, true}, {false, false, false, true, false, false},
               {false, false, false, false, false, false}};
  for (const Case& c : cases) {
    CGenerationSettings settings;
    settings.SetInternetScreens(c.internet);
    settings.SetWindowsScreens(c.windows);
    settings.SetWindowsCEScreens(c.ce);
    settings.SetPaperScreens(c.paper);
    settings.SetBrowser("Firefox");
    Host host(&settings);
    CDefaultTemplatePage& page = *host.templatePage;
    auto* browser = page.Item<wxComboBox>(T::IDC_BROWSER);
    auto* resolution = page.Item<wxComboBox>(T::IDC_RESOLUTION);
    EXPECT_EQ(browser->IsEnabled(), c.browser);
    EXPECT_EQ(resolution->IsEnabled(), c.resolution);
    // A disabled box shows no text, although the settings still hold "Firefox" and a resolution.
    EXPECT_EQ(browser->GetValue().utf8_string(), c.browser ? "Firefox" : "");
    EXPECT_EQ(resolution->GetValue().utf8_string(), c.resolution ? "800x600" : "");
    // The current texts join the lists: 800x600 is there twice.
    EXPECT_EQ(resolution->GetCount(), 9u);
    // The list has eight entries of its own, so the current text, added last, stands at index 8.
    EXPECT_EQ(resolution->GetString(8).utf8_string(), "800x600");
    page.SetSettings(&settings);
    EXPECT_EQ(resolution->GetCount(), 10u) << "once more per load";
  }
  // Ticking Internet gives the browser back its text.
  CGenerationSettings settings;
  settings.SetInternetScreens(false);
  settings.SetBrowser("Firefox");
  Host host(&settings);
  // The box was empty while Internet was off, so the text that returns comes from what the page
  // kept and not from the control.
  Toggle(*host.templatePage, T::IDC_INTERNET);
  EXPECT_TRUE(host.templatePage->GetDlgItem(T::IDC_BROWSER)->IsEnabled());
  EXPECT_EQ(host.templatePage->GetDlgItemText(T::IDC_BROWSER), "Firefox");
}

// The response blocks come from the libraries: the local one gets its
// table and default blocks; a global one without the table shows its header.
TEST(DefaultPages, ResponseBlocksOfTheLibrariesAreOfferedAndFoundAgain) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  const std::string local = folder.File("local.mdb"), global = folder.File("global.mdb");
  // Both libraries start without the table for response blocks. What the page then does differs:
  // it adds the table to the local library only.
  for (const std::string& path : {local, global}) {
    ::CDBLibrary library(path);
    ASSERT_TRUE(library.Create()) << library.GetLastError();
  }
  CGenerationSettings settings;
  std::vector<CResponseBlock> blocks;
  {
    Host host(&settings, local, global);
    CDefaultGeneralPage& page = *host.general;
    const std::vector<int>& data = page.BlockEntries();
    // BlockEntries runs parallel to the items of the list: an entry is either one of the special
    // constants or an index into the library's blocks.
    ASSERT_GE(data.size(), 5u);
    EXPECT_EQ(data[0], CDefaultGeneralPage::kNoBlock);
    EXPECT_EQ(data[1], CDefaultGeneralPage::kCustomBlock);
    EXPECT_EQ(data[2], CDefaultGeneralPage::kLocalHeader);
    EXPECT_EQ(data.back(), CDefaultGeneralPage::kGlobalHeader) << "the global library shows its header alone";
    ::CDBLibrary library(local);
    ASSERT_TRUE(library.Open(true));
    ASSERT_TRUE(library.HasResponseBlockTable());
    ASSERT_TRUE(library.GetResponseBlockList(blocks));
    // The four extra entries are "no block", the customised one and the two library headers. The
    // first block is therefore item 3.
    ASSERT_EQ(data.size(), blocks.size() + 4);
    for (int which = 0; which < 3; ++which) EXPECT_EQ(page.BlockList(which)->GetSelection(), 0) << "no block";
    // The library's vertical table for question tables, saved.
    int vertical = -1;
    // Item = index + 3, so a block at index 1 is item 4. With several matches the last one wins;
    // with none the value stays -1 and the next check stops the test.
    for (std::size_t i = 0; i < blocks.size(); ++i)
      if (!blocks[i].HasDefaultDefinition()) vertical = static_cast<int>(i) + 3;
    ASSERT_GE(vertical, 3);
    Pick(page, CDefaultGeneralPage::IDC_RB_TABLE, vertical);
    EXPECT_TRUE(page.IsModified());
    ASSERT_TRUE(page.SaveSettings());
  }
  const CPropertyList saved(settings.GetResponseBlocksGenerationSettings());
  ASSERT_TRUE(saved.HasProperty("RBTable"));
  // Only the list that was changed leaves a key; the lists still on "no block" write nothing.
  EXPECT_FALSE(saved.HasProperty("RBSingle"));
  // Opened again, the saved block is the library's entry again.
  Host again(&settings, local, global);
  // List 2 is the one for question tables. An item of 3 or more means that the saved text was
  // matched with a library block and did not end up as the customised entry.
  const int item = again.general->BlockList(2)->GetSelection();
  ASSERT_GE(item, 3);
  const int block = again.general->BlockEntries().at(static_cast<std::size_t>(item));
  ASSERT_GE(block, 0);
  EXPECT_FALSE(blocks.at(static_cast<std::size_t>(block)).HasDefaultDefinition());
  // Without the program's dialogs the "..." buttons stay disabled.
  for (int id : {CDefaultGeneralPage::IDC_RB_SINGLE_EDIT, CDefaultGeneralPage::IDC_KVC_TABLE_EDIT})
    EXPECT_FALSE(again.general->GetDlgItem(id)->IsEnabled());
}

TEST(DefaultPages, AnUnreadableLocalLibraryIsNamedAndTheListsStayUsable) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  CGenerationSettings settings;
  // Queued before the host is built, because the page opens the libraries while it is being
  // constructed. The expected text is only the start of the message.
  nuvtest::Prompter().AnswerMessage(IDOK, "Ne peut pas ouvrir le fichier de biblioth");
  Host host(&settings, folder.File("missing/none.mdb"), folder.File("missing/global.mdb"));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "only the local library speaks";
  // With no library readable, only "no block" and the customised entry remain; not even a header
  // is shown.
  EXPECT_EQ(host.general->BlockEntries().size(), 2u);
  Pick(*host.general, CDefaultGeneralPage::IDC_RB_SINGLE, 0);
  EXPECT_TRUE(host.general->IsModified());
}

// The resource list holds the questionnaire's live resources; the panel
// that fits the chosen one is shown, and its path is what is kept.
TEST(DefaultPages, TheResourceListShowsThePanelOfTheChosenKind) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CQuestionnaire questionnaire;
  struct Resource {
    const char* name;
    const char* path;
    std::int16_t type;
    bool deleted;
  } resources[] = {{"logo", "media/logo.png", 0, false},
                   {"old", "media/old.png", 0, true},
                   {"jingle", "media/jingle.wav", 1, false},
                   {"doc", "media/doc.pdf", 3, false}};
  // The types cover one resource for each panel, 0 for a picture and 1 for other media, and type
  // 3, which has no panel. The deleted one sits between live ones so that a wrong index would
  // show.
  for (const Resource& r : resources) {
    auto resource = std::make_unique<CMediaResource>();
    resource->SetName(r.name);
    resource->SetPath(r.path);
    resource->m_type = r.type;
    resource->SetDeleted(r.deleted);
    questionnaire.AddResource(std::move(resource));
  }
  CGenerationSettings settings;
  // The stored value is the path, not the name, and the page has to find the list entry from it.
  settings.SetResource(GenerationResponse, "media/jingle.wav");
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(700, 560));
  frame->Show();
  {
    // The page is built directly because it needs the questionnaire. The inner block destroys it
    // before the frame it stands on.
    CDefaultElementPage page(GenerationResponse, &settings, &questionnaire, frame);
    nuvtest::PumpRounds(3);
    auto* list = page.Item<wxChoice>(CDefaultPage::IDC_RESOURCE);
    ASSERT_EQ(list->GetCount(), 4u) << "Aucun and the three live resources";
    // "jingle" was added third but is item 2: "Aucun" takes item 0, "logo" item 1, and the deleted
    // "old" takes none.
    EXPECT_EQ(list->GetString(2).utf8_string(), "jingle");
    EXPECT_EQ(list->GetSelection(), 2);
    struct Step {
      int item;
      bool picture, media;
      const char* kept;
    } steps[] = {{2, false, true, "media/jingle.wav"}, {1, true, false, "media/logo.png"},
                 {3, false, false, "media/doc.pdf"},   {0, false, false, ""}};
    // The steps go from media to picture, to a type with neither panel, then to "Aucun", so each
    // panel is seen both appearing and disappearing.
    for (const Step& step : steps) {
      Pick(page, CDefaultPage::IDC_RESOURCE, step.item);
      EXPECT_EQ(page.PicturePage()->GetSafeHwnd()->IsShown(), step.picture) << step.item;
      EXPECT_EQ(page.OtherMediaPage()->GetSafeHwnd()->IsShown(), step.media) << step.item;
      EXPECT_EQ(page.GetResourcePath(), step.kept);
      if (step.picture) nuvtest::KeepPicture(*frame, "duvodi-default-element-picture");
    }
    // The last step left "Aucun" selected, so a resource is picked again before saving.
    Pick(page, CDefaultPage::IDC_RESOURCE, 1);
    ASSERT_TRUE(page.SaveSettings());
    EXPECT_EQ(settings.GetResource(GenerationResponse), "media/logo.png");
  }
  frame->Destroy();
  nuvtest::PumpRounds(2);
}

// The "..." buttons open what the program registers: the block page on a
// copy (kept after OK), the control's properties (kept when they differ).
TEST(DefaultPages, TheRegisteredDialogsEditABlockAndAControlsProperties) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using G = CDefaultGeneralPage;
  std::vector<std::string> titles;
  // The third number, 7, identifies the control to the program. It differs from the list position
  // on purpose of this check, where the control is item 1.
  DefaultPageHooks().installedControls = [] { return std::vector<SDefaultPageControl>{{"Slider", 2, 7}}; };
  // Stands in for the block dialog closed with OK: it replaces the block, reports no library
  // change through "changed" and returns true so that the page keeps the result.
  DefaultPageHooks().editResponseBlock = [&](CResponseBlock& block, const std::string& title, bool& changed, wxWindow*) {
    titles.push_back(title);
    block = CResponseBlock::VerticalTable();
    block.SetName("Mon tableau");
    changed = false;
    return true;
  };
  // Starts at a value that no control has, so that -1 afterwards proves that the hook was not
  // called.
  int asked = -1;
  DefaultPageHooks().editControl = [&](int index, std::string& properties, wxWindow*) {
    asked = index;
    properties = "Min=2;";
    return true;
  };
  CGenerationSettings settings;
  {
    Host host(&settings);
    CDefaultGeneralPage& page = *host.general;
    // The buttons are enabled here because the hooks were registered before the page was built.
    EXPECT_TRUE(page.GetDlgItem(G::IDC_RB_TABLE_EDIT)->IsEnabled());
    Press(page, G::IDC_RB_TABLE_EDIT);
    EXPECT_EQ(titles, std::vector<std::string>{"Tableau de question"});
    EXPECT_EQ(page.BlockList(2)->GetSelection(), 1) << "a block of no library: the customised entry";
    // "Aucun" selected: the control's properties are not asked for.
    Press(page, G::IDC_KVC_SINGLE_EDIT);
    EXPECT_EQ(asked, -1);
    // Item 1 is the only installed control. The press must pass on its own number, 7, and not the
    // 1.
    Pick(page, G::IDC_KVC_SINGLE, 1);
    Press(page, G::IDC_KVC_SINGLE_EDIT);
    EXPECT_EQ(asked, 7);
    ASSERT_TRUE(page.SaveSettings());
  }
  const CPropertyList saved(settings.GetResponseBlocksGenerationSettings());
  // The value of "RBTable" is a property list itself, so the name is found by parsing twice.
  EXPECT_EQ(CPropertyList(saved.GetPropertyString("RBTable")).GetPropertyString("Name"), "Mon tableau");
  const CPropertyList control(saved.GetPropertyString("KVCSingle"));
  EXPECT_EQ(control.GetPropertyString("KvcName"), "Slider");
  // Reading through CPropertyList takes the escapes away, so the properties compare equal to what
  // the hook returned.
  EXPECT_EQ(control.GetPropertyString("KvcProp"), "Min=2;");
  // The hooks hold references to locals of this test, so they are cleared before those go out of
  // scope.
  DefaultPageHooks() = {};
}

// The program's block dialog: the response-block page alone in a sheet
// without Apply, over the user's library; OK gives the block the edited
// copy, Cancel leaves it as it was but still tells of a template saved.
TEST(DefaultPages, TheBlockDialogKeepsItsEditOnlyAfterOkAndTellsOfASavedTemplate) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using RB = CResponseBlockPropertyPage;
  nuvtest::CTempFolder profile, folder;
  // Sends the profile to a temporary folder before anything is written, so that the library paths
  // set below do not touch the user's own settings.
  platform::profile::CProfileStore::Instance().SetFolder(profile.Path());
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("Duvodi");
  const std::string local = folder.File("local.mdb");
  {
    ::CDBLibrary library(local);
    ASSERT_TRUE(library.Create()) << library.GetLastError();
    ASSERT_TRUE(library.CreateResponseBlockTable(true)) << library.GetLastError();
  }
  // EditDefaultResponseBlock takes no library path as an argument, so the library to use is set in
  // the profile beforehand. The empty global path leaves the local library alone in play.
  CIniFile().SetLibraryPath(local);
  CIniFile().SetGlobalLibraryPath("");
  CResponseBlock block = CResponseBlock::VerticalTable();
  block.SetName("Mon tableau");
  const std::string given = block.GetResponseBlockAsString();
  // Cancel comes first: it must leave the block as given, which the text saved above can prove
  // only before OK has changed it.
  for (int button : {IDCANCEL, IDOK}) {
    // The function runs once the dialog is open, so the checks inside it see the live sheet.
    nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
      nuvtest::CDialogUser user(window);
      ASSERT_TRUE(user.Ready());
      auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
      EXPECT_EQ(window.Title(), "Multiple");
      EXPECT_EQ(sheet.GetDlgItem(ui::ID_APPLY_NOW), nullptr);
      auto* page = dynamic_cast<RB*>(sheet.GetPage(0));
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(page->IsDefaultsMode());
      // The template is saved only in the cancelled round. Saving it writes to the library at
      // once, which is why Cancel cannot take it back.
      if (button == IDCANCEL) {
        ASSERT_TRUE(user.Click(RB::IDC_NEW_TEMPLATE));
        // ChangeValue sets the name without sending a text event, so only the click on the save
        // button acts on it.
        page->Item<wxComboBox>(RB::IDC_TEMPLATES)->ChangeValue("Mon bloc");
        ASSERT_TRUE(user.Click(RB::IDC_SAVE_TEMPLATE));
        EXPECT_TRUE(page->IsLibraryChanged());
      }
      // The same edit is made in both rounds, so the button alone decides whether the four columns
      // reach the block.
      Type(*page, RB::IDC_COLUMNS, "4");
      ASSERT_TRUE(user.Click(button));
    });
    bool librariesChanged = false;
    const bool ok = EditDefaultResponseBlock(block, "Multiple", librariesChanged, nullptr);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(ok, button == IDOK);
    // The flag tells of the library and not of the block: it is true after Cancel, where the
    // template was saved, and false after OK, where the library was not touched.
    EXPECT_EQ(librariesChanged, button == IDCANCEL);
    if (button == IDCANCEL) EXPECT_EQ(block.GetResponseBlockAsString(), given);
  }
  EXPECT_EQ(block.GetRBColumns(), 4);
  // The name survives the edit, so OK hands back the whole edited copy and not only the changed
  // field.
  EXPECT_EQ(block.GetRBName(), "Mon tableau");
  std::vector<CResponseBlock> stored;
  {
    ::CDBLibrary library(local);
    ASSERT_TRUE(library.Open(true));
    ASSERT_TRUE(library.GetResponseBlockList(stored));
  }
  // Reading the library again shows the template stored on disk, as its last block, although the
  // dialog was cancelled.
  EXPECT_EQ(stored.back().GetRBName(), "Mon bloc");
  CIniFile().SetLibraryPath("");
}
