// Options › Paramètres and Options › Applications liées as a designer meets
// them: values typed in the grid are there when it opens again, and the
// declared program starts on the questionnaire's file from the menu.
#include <wx/menu.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "authoring/dialogs/OptionsDlg.h"
#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/settings/DesignOptions.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CDesignOptions;
using duvodi::COptionsDlg;
using duvodi::CPropertyListCtrl;

namespace {

constexpr unsigned kIdOptions = 33039, kIdFirstApp = 33094;

class OptionsCommandTest : public QuestionPageTest {
 protected:
  void SetUp() override {
    QuestionPageTest::SetUp();
    if (IsSkipped()) return;
    saved = std::make_unique<CDesignOptions>();
  }
  void TearDown() override {
    if (saved) saved->Save();
    QuestionPageTest::TearDown();
  }
  void Choose(unsigned id) {
    duvodi::testing::ChooseFromBar(*frame, id);
    nuvtest::PumpRounds(5);
  }
  // The grid row of an item brought into view, its caption clicked, Enter,
  // the text replaced by typing, Enter.
  void TypeInto(COptionsDlg& dialog, std::int16_t id, const std::string& text) {
    CPropertyListCtrl& grid = *dialog.Grid();
    const int row = grid.FindRow(dialog.Manager().FindPropertyItem(id));
    ASSERT_GE(row, 0) << id;
    grid.ScrollToRow(static_cast<size_t>(row));
    nuvtest::PumpRounds(5);
    const wxRect r = grid.GetRowRect(row);
    ClickOn(grid, wxPoint(r.x + 40, r.y + r.height / 2));
    ASSERT_EQ(grid.GetCurrentRow(), row) << id;
    auto* editor = dynamic_cast<duvodi::CInPlaceEditPropItemString*>(grid.GetEditor());
    ASSERT_NE(editor, nullptr) << id;
    Key(WXK_RETURN);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == editor->GetEdit(); })) << id;
    editor->GetEdit()->SelectAll();
    Type(text);
    Key(WXK_RETURN);
  }
  // The programs' entries of "Applications liées" (id and label) as the bar
  // shows them, its menus opened with the pointer, and whether that submenu
  // is offered; the Options menu holds no empty item.
  std::vector<std::string> ShownPrograms() {
    const std::string submenu = "Options > Applications li\xC3\xA9" "es";
    std::vector<std::string> out;
    programsEnabled = false;
    bool found = false;
    for (const nuvtest::SShownItem& item : nuvtest::CMenuUser().ReadMenuBar(*frame)) {
      if (item.path.rfind("Options > ", 0) != 0) continue;
      EXPECT_NE(item.path.back(), ' ') << item.path;
      if (item.path == submenu) {
        found = true;
        programsEnabled = item.enabled;
      } else if (item.path.rfind(submenu + " > ", 0) == 0 && item.id >= kIdFirstApp && item.id <= kIdFirstApp + 4) {
        out.push_back(std::to_string(item.id) + " " + item.path.substr(submenu.size() + 3));
      }
    }
    EXPECT_TRUE(found) << submenu;
    return out;
  }
  // The submenu's own items, shown or not.
  std::size_t ProgramItemCount() {
    for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
      if (frame->GetMenuBar()->GetMenuLabelText(i) == "Options")
        for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(i)->GetMenuItems())
          if (item->IsSubMenu() && item->GetItemLabelText() == wxString::FromUTF8("Applications liées"))
            return item->GetSubMenu()->GetMenuItemCount();
    return 0;
  }
  bool programsEnabled = false;
  std::unique_ptr<CDesignOptions> saved;
};

}  // namespace

TEST_F(OptionsCommandTest, TypedValuesComeBackAndTheDeclaredProgramStartsOnTheQuestionnaire) {
  const std::string out = folder.File("args.txt");
  const std::string program = folder.File("show args.sh");
  {
    std::ofstream script(program);
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << "'\n";
  }
  ::chmod(program.c_str(), 0755);

  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<COptionsDlg&>(user.Dialog());
        EXPECT_DOUBLE_EQ(dialog.Grid()->GetValueFraction(), 0.5);
        TypeInto(dialog, 4, "12");
        TypeInto(dialog, 48, "Courier New");
        TypeInto(dialog, 30, "Montrer");
        TypeInto(dialog, 31, program);
        // A letter in an integer item is refused; the item keeps its value.
        TypeInto(dialog, 11, "x");
        nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), "duvodi-options-dialog");
        ASSERT_TRUE(user.Click(IDOK));
      },
      COptionsDlg::IDD);
  Choose(kIdOptions);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const CDesignOptions stored;
  EXPECT_EQ(stored.m_autoSaveDelay, 12);
  EXPECT_EQ(stored.m_styles[0].m_font.GetFaceName(), "Courier New");
  EXPECT_EQ(stored.m_userAppPaths[0], program);
  EXPECT_EQ(stored.m_defaultMaxNumberOfResponses, saved->m_defaultMaxNumberOfResponses);
  EXPECT_EQ(app->GetAutoSaveDelay(), 12);

  // Opened again, the grid shows what was stored.
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = dynamic_cast<COptionsDlg&>(user.Dialog());
        auto* delay = dynamic_cast<duvodi::CPropertyItemInt*>(dialog.Manager().FindPropertyItem(4));
        ASSERT_NE(delay, nullptr);
        EXPECT_EQ(delay->GetValue(), 12);
        EXPECT_EQ(dialog.Manager().FindPropertyItem(48)->GetValueText(), "Courier New");
        EXPECT_EQ(dialog.Manager().FindPropertyItem(31)->GetValueText(), program);
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      COptionsDlg::IDD);
  Choose(kIdOptions);

  EXPECT_EQ(ShownPrograms(), (std::vector<std::string>{"33094 Montrer"}));
  // Clicked as a user does, through Options and its submenu.
  nuvtest::CMenuUser user;
  ASSERT_TRUE(user.ChooseMenuItem(*frame, "Options > Applications liées > Montrer"));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return std::ifstream(out).good(); }, 10000));
  nuvtest::PumpUntil([&] {
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    return !text.str().empty();
  });
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  EXPECT_EQ(text.str(), "1|" + app->GetDocument().GetFilePath());
}

TEST_F(OptionsCommandTest, TheMenuShowsOneEntryPerFilledSlotEachTimeItOpens) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> slots;  // title, path
    std::vector<std::string> entries;
  } cases[] = {
      {{{"Un", "/bin/true"}, {"", ""}, {"Trois", "/bin/false"}}, {"33094 Un", "33095 Trois"}},
      {{{"", "/bin/true"}}, {"33094 /bin/true"}},
      {{{"Sans chemin", ""}}, {}},
      {{{"1", "/a"}, {"2", "/b"}, {"3", "/c"}, {"4", "/d"}, {"5", "/e"}},
       {"33094 1", "33095 2", "33096 3", "33097 4", "33098 5"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    duvodi::CIniFile ini;
    for (int slot = 0; slot < 5; ++slot) {
      const bool filled = slot < static_cast<int>(c.slots.size());
      ini.SetUserAppTitle(slot, filled ? c.slots[static_cast<std::size_t>(slot)].first : "");
      ini.SetUserAppPath(slot, filled ? c.slots[static_cast<std::size_t>(slot)].second : "");
    }
    app->LoadUserDefinedApps();
    for (int opening = 0; opening < 2; ++opening) {
      EXPECT_EQ(ShownPrograms(), c.entries) << c.entries.size() << " entries, opening " << opening;
      // With no program the submenu is offered disabled and holds nothing.
      EXPECT_EQ(programsEnabled, !c.entries.empty()) << c.entries.size() << " entries";
      EXPECT_EQ(ProgramItemCount(), c.entries.size());
    }
  }
  // Slot 2 then starts the program of slot 3; a missing one is reported.
  duvodi::CIniFile ini;
  ini.SetUserAppTitle(0, "Absent");
  ini.SetUserAppPath(0, folder.File("no such program"));
  app->LoadUserDefinedApps();
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de lancer");
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*frame, "Options > Applications li\xC3\xA9" "es > Absent"));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ini.SetUserAppPath(0, "");
}
