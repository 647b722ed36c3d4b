// The web settings pages' rules: what each control writes into every
// target, when it is enabled, what it refuses and what Enter does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "authoring/websettings/WebPages.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi::websettings;

namespace {

using Read = std::function<std::string(const CInternetOptions&)>;

// Turns a pointer to a member into a reader that returns text, so that string and numeric members
// fit in one table. The pointer is captured by value and outlives the call.
template <class T>
Read Member(T CInternetOptions::*m) {
  return [m](const CInternetOptions& o) {
    // The choice must be made at compile time: std::to_string has no overload for std::string, so
    // a plain if would not build.
    if constexpr (std::is_same_v<T, std::string>)
      return o.*m;
    else
      return std::to_string(o.*m);
  };
}

}  // namespace

// Several screens: the page shows the first and writes every one.
TEST(WebPages, EachControlWritesItsMemberIntoEveryTarget) {
  using O = CInternetOptions;
  // A control number has a meaning only together with its page: 1002 writes GenerationType on
  // Header, PageType on PageLayout and ButtonPosition on Button.
  struct Case {
    const char* page;
    int control;
    std::string value;
    Read member;
    std::string stored;
  };
  // In most rows the stored text equals the typed one. Two rows convert it: backslashes in the
  // resource path become slashes, and 65537, which is 65536 + 1, is stored as 1.
  const std::vector<Case> cases = {
      {"Header", 1023, "<h1>Haut</h1>", Member(&O::Header), "<h1>Haut</h1>"},
      {"Header", 1024, "<p>Bas</p>", Member(&O::Footer), "<p>Bas</p>"},
      {"Header", 1103, "<body class=\"x\">", Member(&O::BodyTag), "<body class=\"x\">"},
      {"Header", 1002, "1", Member(&O::GenerationType), "1"},
      {"Header", 1045, "0", Member(&O::UseDefaultHeader), "0"},
      {"Css", 1349, "body{}", Member(&O::MainCss), "body{}"},
      {"Css", 1351, "0", Member(&O::UseDefaultMainJavaScript), "0"},
      {"Content", 1025, "<div>", Member(&O::BeforeContent), "<div>"},
      {"Content", 1305, "c:\\res\\img", Member(&O::ResourceLivePath), "c:/res/img"},
      {"PageLayout", 1002, "2", Member(&O::PageType), "2"},
      {"PageLayout", 1004, "5", Member(&O::FlowTag), "5"},
      {"PageLayout", 1103, "640", Member(&O::AssumedWidth), "640"},
      {"PageLayout", 1104, "-3", Member(&O::LeftMargin), "-3"},
      {"PageLayout", 1297, "<td valign=top>", Member(&O::DefaultTD), "<td valign=top>"},
      {"Button", 1019, "0", Member(&O::PreviousVisible), "0"},
      {"Button", 1005, "next.png", Member(&O::NextBitmap), "next.png"},
      {"Button", 1025, " | ", Member(&O::BetweenButtons), " | "},
      {"Button", 1002, "2", Member(&O::ButtonPosition), "2"},
      {"Button", 1104, "40", Member(&O::LayerY), "40"},
      {"Error", 1002, "3", Member(&O::ErrorDisplayType), "3"},
      {"Error", 1103, "65537", Member(&O::ErrorShiftFixed), "1"},  // the low 16 bits
      {"Error", 1173, "class=e", Member(&O::ErrorControlInControl), "class=e"},
      {"Javascript", 1224, "2.0.0", Member(&O::JSVersion), "2.0.0"},
      {"Javascript", 1306, "2", Member(&O::ValidationType), "2"},
      {"Javascript", 1002, "bleu", Member(&O::ResponseSkin), "bleu"},
      {"FinalPages", 1307, "<p>Merci</p>", Member(&O::FinalPage), "<p>Merci</p>"},
      {"FinalPages", 1027, "<p>Oups</p>", Member(&O::InternalErrorPage), "<p>Oups</p>"},
      {"Other", 1103, "0", Member(&O::CookieDays), "0"},
      {"Other", 1044, "1", Member(&O::StoreQuotasInInterviews), "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.control));
    CInternetOptions first, second;
    // The second target starts with another header, so the first row also proves that a differing
    // value is overwritten and not just filled in.
    second.SetHeader("other");
    CPageState page(Page(c.page), {&first, &second}, true);
    int notified = 0;
    page.m_notify = [&] { ++notified; };
    page.Load();
    // Change does not depend on the control being enabled: 1023 on Header is disabled for default
    // options, as the table of enabled controls below shows, and is still written here. A failure
    // here ends the whole test, so later rows would not run.
    ASSERT_TRUE(page.Change(c.control, c.value));
    EXPECT_EQ(c.member(first), c.stored);
    EXPECT_EQ(c.member(second), c.stored);
    // One change gives one notification, although two targets were written.
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(page.IsModified());
    // For the converted rows the two differ on purpose: the control still shows 65537 while the
    // member holds 1.
    EXPECT_EQ(page.Value(c.control), c.value) << "the control keeps what was typed";
  }
}

TEST(WebPages, LoadShowsTheFirstTargetOnly) {
  CInternetOptions first, second;
  first.SetHeader("premier");
  first.LayerX = 12;
  // A version outside the box's entries is shown as the entry for the latest one, but loading must
  // not write that back into the options.
  first.SetJSVersion("1.3.0");  // not an entry of the box
  second.SetHeader("second");
  CPageState header(Page("Header"), {&first, &second}, true);
  header.Load();
  EXPECT_EQ(header.Value(1023), "premier");
  // A numeric member is shown as its decimal text.
  CPageState buttons(Page("Button"), {&first}, true);
  buttons.Load();
  EXPECT_EQ(buttons.Value(1103), "12");
  CPageState script(Page("Javascript"), {&first}, true);
  script.Load();
  EXPECT_EQ(script.Value(1224),
            "Le plus r\xC3\xA9"
            "cent");
  EXPECT_EQ(first.JSVersion, "1.3.0") << "kept until the box is changed";
  // Building a page without targets is allowed; it is Load that throws, having no first target to
  // show.
  CPageState none(Page("Header"), {}, true);
  EXPECT_THROW(none.Load(), std::invalid_argument);
}

// A whole number (or a version) that does not read is written nowhere.
TEST(WebPages, RefusedTextsKeepTheStoredValue) {
  struct Case {
    const char* page;
    int control;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"Button", 1103, "12a"},     {"Button", 1104, ""},
      {"Error", 1104, "x"},        {"PageLayout", 1103, "0"},
      {"PageLayout", 1105, "1.5"}, {"Other", 1103, "12a"},
      {"Javascript", 1224, "1.2"}, {"Javascript", 1224, "1.2.0.1"},
      {"PageLayout", 1002, "9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.control) + " " + c.text);
    CInternetOptions o;
    // Copied before Load, so the comparison below also shows that loading leaves the target
    // unchanged.
    const CInternetOptions before = o;
    CPageState page(Page(c.page), {&o}, true);
    int notified = 0;
    // Set before Load, so the count of 0 covers loading as well as the refused change.
    page.m_notify = [&] { ++notified; };
    page.Load();
    EXPECT_FALSE(page.Change(c.control, c.text));
    EXPECT_EQ(o, before);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(page.IsModified());
  }
}

TEST(WebPages, ControlsAreEnabledByTheirDefaultBoxAndTheOptionsTheyDependOn) {
  // The changes in set run in their order on a freshly loaded page, then one control is looked at.
  struct Case {
    const char* page;
    std::vector<std::pair<int, std::string>> set;  // changes made first
    int control;
    bool enabled;
  };
  // Writing "0" to a default box lifts the block it puts on its controls, but a second option may
  // still hold some of them back. On PageLayout, with 1048 at 0, page type 2 enables 1004, type 1
  // enables 1104 and type 3 leaves 1104 disabled.
  const std::vector<Case> cases = {
      {"Header", {}, 1023, false},  // UseDefaultHeader is set by default
      {"Header", {{1045, "0"}}, 1023, true},
      {"Header", {{1045, "0"}}, 1024, false},
      {"Css", {{1348, "0"}}, 1349, true},
      {"Button", {{1046, "0"}}, 1103, true},
      {"Button", {{1046, "0"}, {1002, "2"}}, 1103, false},  // never in a layer
      {"Button", {{1046, "0"}, {1002, "2"}}, 1075, true},
      {"Button", {{1043, "0"}}, 1019, true},
      {"Button", {{1043, "0"}}, 1020, false},
      {"PageLayout", {{1048, "0"}}, 1002, true},
      {"PageLayout", {{1048, "0"}}, 1004, false},
      {"PageLayout", {{1048, "0"}, {1002, "2"}}, 1004, true},
      {"PageLayout", {{1048, "0"}, {1002, "1"}}, 1104, true},
      {"PageLayout", {{1048, "0"}, {1002, "3"}}, 1104, false},
      {"PageLayout", {{1045, "0"}}, 1172, true},
      {"PageLayout", {{1045, "0"}, {1002, "2"}}, 1172, false},
      {"PageLayout", {{1045, "0"}}, 1298, false},
      {"PageLayout", {{1045, "0"}, {1026, "1"}}, 1298, true},
      {"Error", {{1043, "0"}}, 1002, true},
      {"Error", {{1043, "0"}}, 1301, false},
      {"Javascript", {{1304, "0"}}, 1045, true},
      {"Javascript", {{1304, "0"}, {1045, "0"}}, 1224, false},
      {"Javascript", {{1304, "0"}, {1306, "0"}}, 1046, false},
      {"Javascript", {{1304, "0"}, {1306, "1"}}, 1046, true},
      {"Javascript", {{1307, "0"}}, 1002, true},
      {"Other", {}, 1103, false},
      {"Other", {{1043, "1"}}, 1103, true},
      {"Content", {{1051, "0"}}, 1025, true},
      {"Content", {{1047, "0"}}, 1305, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.control));
    CInternetOptions o;
    CPageState page(Page(c.page), {&o}, true);
    page.Load();
    // The result of Change is not checked, so a refused change would show up only as a wrong
    // enabled state.
    for (const auto& [id, value] : c.set) page.Change(id, value);
    EXPECT_EQ(page.Enabled(c.control), c.enabled);
  }
  // An extension package draws the content: the wrappers cannot be edited.
  CInternetOptions o;
  // Cleared first so that the default flag is not what disables 1025; the extension set on the
  // next line has to do it.
  o.UseDefaultBeforeContent = false;
  o.SetMainKvp("Carrousel");
  CPageState content(Page("Content"), {&o}, true);
  content.Load();
  EXPECT_FALSE(content.Enabled(1025));
}

TEST(WebPages, DefaultBoxesShowAndGovernOnlyWhereADefaultLevelExists) {
  // The same options would disable 1023 and 1019 on a page built with true. Built with false, the
  // page has no default level to fall back on, so the flags are ignored.
  CInternetOptions o;  // every "use default" flag set
  CPageState questionnaire(Page("Header"), {&o}, false);
  questionnaire.Load();
  EXPECT_TRUE(questionnaire.Enabled(1023)) << "the dialog's header can be edited";
  CPageState buttons(Page("Button"), {&o}, false);
  buttons.Load();
  EXPECT_TRUE(buttons.Enabled(1019));
  for (const auto& rules : Pages()) {
    // Both pages share the same rules and options, so a difference in visibility can come only
    // from the last argument.
    CPageState dialog(rules, {&o}, false), sheet(rules, {&o}, true);
    for (const auto& c : rules.controls) {
      SCOPED_TRACE(rules.key + " " + std::to_string(c.id));
      if (rules.key == "Javascript" && c.id == 1047) continue;  // never shown
      // Without a default level the default boxes are hidden and the other controls shown; with
      // one, both kinds are shown.
      EXPECT_EQ(dialog.Visible(c.id), !c.defaultBox);
      EXPECT_TRUE(sheet.Visible(c.id));
    }
  }
}

// Two separate results are checked: Enter returns whether the key was used up, while the change
// itself must run in both cases.
TEST(WebPages, EnterRunsTheChangeAndIsConsumedOrPassedOn) {
  struct Case {
    const char* page;
    int control;
    bool consumed;
  };
  const std::vector<Case> cases = {
      {"Header", 1023, false},     {"Header", 1105, false},     {"Css", 1349, false},
      {"Button", 1003, true},      {"Button", 1103, true},      {"Button", 1002, true},
      {"Button", 1075, false},     {"Error", 1104, true},       {"Error", 1075, false},
      {"PageLayout", 1172, true},  {"PageLayout", 1297, false}, {"PageLayout", 1299, false},
      {"PageLayout", 1002, true},  {"Javascript", 1026, true},  {"Javascript", 1306, true},
      {"Javascript", 1224, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.control));
    CInternetOptions o;
    CPageState page(Page(c.page), {&o}, true);
    page.Load();
    // The control's kind is needed to pick a fitting value, and an unknown number would give null
    // here.
    const SControl* control = page.Rules().Find(c.control);
    ASSERT_NE(control, nullptr);
    // Each kind gets a value its control accepts, because a refused one would leave the page
    // unmodified and fail the last check. The accented word is split since its final "e" would
    // otherwise be read as part of the hex escape.
    const std::string value = control->kind == EControl::Combo    ? control->entries.back()
                              : control->kind == EControl::List   ? "1"
                              : control->kind == EControl::Number ? "7"
                                                                  : "entr\xC3\xA9"
                                                                    "e";
    EXPECT_EQ(page.Enter(c.control, value), c.consumed);
    EXPECT_TRUE(page.IsModified()) << "Enter ran the change";
  }
}

TEST(WebPages, ApplyReportsAModifiedPageOnceAndTheSheetPageIsKept) {
  CInternetOptions o;
  CPageState page(Page("Css"), {&o}, true);
  page.Load();
  // Loading alone does not count as a modification.
  EXPECT_FALSE(page.Apply());
  page.Change(1349, "p{}");
  EXPECT_TRUE(page.Apply()) << "the view gets the apply message";
  // The first Apply cleared the modified state, so a second one has nothing to report.
  EXPECT_FALSE(page.Apply());
  // The page number is kept outside any page object, so it is put back to 0 for the tests that
  // follow.
  SetLastSheetPage(3);
  EXPECT_EQ(LastSheetPage(), 3);
  SetLastSheetPage(0);
}

// The screens' web pages: the designer's sheet of one screen starts with the
// CSS page; the list's sheet and the screen-group dialog have the other six.
TEST(WebPages, TheScreensWebPagesInTheirOrder) {
  // Collects the keys in the order given, so the comparisons check the order as well as the
  // content.
  auto keys = [](bool withCss) {
    std::vector<std::string> out;
    for (const SPageRules* rules : ScreenWebPages(withCss)) out.push_back(rules->key);
    return out;
  };
  const std::vector<std::string> six = {"Header", "Content", "PageLayout", "Button", "Error", "Javascript"};
  EXPECT_EQ(keys(false), six);
  // Built from the six, so the test states that the longer list differs by the leading Css page
  // and nothing else.
  std::vector<std::string> seven = six;
  seven.insert(seven.begin(), "Css");
  EXPECT_EQ(keys(true), seven);
}

TEST(WebPages, TheThemeListsItsTwentyTwoPropertiesAndSurvivesItsTextForm) {
  const auto properties = ThemeProperties();
  ASSERT_EQ(properties.size(), 22u);
  CInternetTheme theme;
  for (const auto& p : properties) {
    // Ids 10 to 21, both included, are colours; the others are texts.
    EXPECT_EQ(p.colour, p.id >= 10 && p.id <= 21) << p.name;
    EXPECT_FALSE(p.name.empty());
    // Multiplying gives three different bytes per colour: id 10 gives 0x0A141E and id 21 gives
    // 0x152A3F, with no carry between bytes, so swapped channels would be noticed. The texts
    // contain a semicolon, an equals sign and spaces, which the text form must bring back intact.
    if (p.colour)
      theme.SetPropertyColor(p.id, 0x010203u * static_cast<std::uint32_t>(p.id));
    else
      theme.SetPropertyString(p.id, "v" + std::to_string(p.id) + "; = x");
  }
  // Filled from the text alone, so equality means that nothing was lost on the way there and back.
  CInternetTheme back;
  std::string error;
  ASSERT_TRUE(back.FromString(theme.ToString(), &error)) << error;
  EXPECT_EQ(back, theme);
}

// The skins are the folder's entries without an extension, under the script
// path or, without one, under the program's "scripts" folder.
TEST(WebPages, SkinsAreTheEntriesWithoutAnExtension) {
  namespace fs = std::filesystem;
  nuvtest::CTempFolder folder;
  const fs::path skins = fs::path(folder.Path()) / "skins";
  // Standard paths give ".cache" an empty extension, so leaving it out takes more than asking for
  // the extension.
  for (const char* dir : {"vert", "bleu", ".cache", "ancien.bak"})
    fs::create_directories(skins / dir);
  // Plain files count as well as folders: LISEZMOI is listed, and notes.txt is dropped for its
  // extension.
  for (const char* file : {"LISEZMOI", "notes.txt"}) std::ofstream(skins / file) << "x";
  // The expected order is by byte value, capitals before small letters. The second path does not
  // matter while a script path is given.
  EXPECT_EQ(SkinNames(folder.Path(), "/nowhere"),
            (std::vector<std::string>{"LISEZMOI", "bleu", "vert"}));
  fs::create_directories(fs::path(folder.Path()) / "scripts" / "skins" / "rouge");
  EXPECT_EQ(SkinNames("", folder.Path()), std::vector<std::string>{"rouge"});
  // A script path without a skins folder gives an empty list; it does not fall back to the
  // program's folder, which holds "rouge" by now.
  EXPECT_TRUE(SkinNames(folder.File("absent"), folder.Path()).empty()) << "no skins folder";
}
