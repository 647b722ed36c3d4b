// The designer's menus, popup, Standard bar and keys as a user meets them,
// all built from the program's command table: with the focus in the tree,
// the shortcut box, the right pane or nowhere, each item's state follows its
// rule when the toolkit asks, and choosing one runs its handler once.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <chrono>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "authoring/settings/IniFile.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/document/DuvodiStrings.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::testing::CAppScope;
namespace ps = platform::strings;
namespace ui = platform::ui;

namespace {

using States = std::map<unsigned, bool>;

// Items as the toolkit shows them (menus opened with the pointer, tools as
// drawn), by command; submenus' own entries left out.
States Shown(const std::vector<nuvtest::SShownItem>& items) {
  States states;
  for (const nuvtest::SShownItem& item : items)
    if (!item.submenu) states[item.id] = item.enabled;
  return states;
}

}  // namespace

class CommandBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
    // No linked program declared, whatever an earlier test left: the rules
    // below are those of a designer without one.
    duvodi::CIniFile ini;
    for (int i = 0; i < 5; ++i) {
      ini.SetUserAppPath(i, "");
      ini.SetUserAppTitle(i, "");
    }
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->GetMainFrame(), nullptr);
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    wxWindow* frame = app->GetMainFrame();
    app->ExitInstance();
    if (frame) frame->Destroy();
  }

  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
};

namespace {

// Runs the event loop until `done` holds, at most a few seconds.
template <class F>
bool PumpUntil(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    wxYield();
    wxTheApp->ProcessPendingEvents();
  }
  return true;
}

// The commands this build handles, and when each is enabled; every other
// item of the table is disabled, as nobody handles it yet.
enum class Focus { Tree, ShortcutBox, RightPane, Nothing };
const char* Name(Focus focus) {
  switch (focus) {
    case Focus::Tree: return "tree";
    case Focus::ShortcutBox: return "shortcut box";
    case Focus::RightPane: return "right pane";
    default: return "nothing";
  }
}

struct Rule {
  unsigned id;
  bool (*enabled)(Focus focus, bool pasteable);
};
bool Always(Focus, bool) { return true; }
bool InTreePane(Focus focus, bool) { return focus == Focus::Tree || focus == Focus::ShortcutBox; }
bool PasteInTreePane(Focus focus, bool pasteable) { return InTreePane(focus, pasteable) && pasteable; }
// No edit yet: nothing to undo or redo.
bool Never(Focus, bool) { return false; }

const Rule kMenuRules[] = {
    {ui::ID_FILE_NEW, Always}, {ui::ID_FILE_OPEN, Always}, {ui::ID_FILE_SAVE, Always},  // a main questionnaire exists
    {32841, Always}, {32848, Always}, {33040, Always}, {ui::ID_APP_EXIT, Always}, {ui::ID_EDIT_UNDO, Never},
    {ui::ID_EDIT_REDO, Never},
    {ui::ID_EDIT_CUT, InTreePane}, {ui::ID_EDIT_COPY, InTreePane}, {ui::ID_EDIT_PASTE, PasteInTreePane},
    {32869, Always}, {32778, Always}, {32943, Never} /* screen mode only */, {32944, Always}, {33058, Always}, {32842, Always}, {32983, Always}, {32853, Always} /* the library browser */, {32947, Always} /* library management */, {32811, Always}, {32809, Always}, {32847, Always}, {33120, Always}, {33122, Always}, {57667, Always},
    {ui::ID_APP_ABOUT, Always},
    {32837, Always}, {32846, Always}, {32838, Always},  // the editing modes
    {33089, Always}, {33087, Always}, {33088, Always},  // the routing displays
    {33090, Always}, {33093, Always},                    // XML import and export
    {33067, Always},  // find and replace, mode 0
    {33039, Always},  // the options (with no program declared, the opened menu offers no entry 33094)
    {32925, Always}, {33106, Always},  // the error messages, the hierarchy
    {32812, Always}, {32815, Always}, {32816, Always}, {33056, Always},  // the resources tab's insertions
    {33057, Always}, {33101, Always}, {33117, Always}, {33125, Always},
};
// Popup 194 asks from its owner, the tree pane, whatever holds the focus.
const Rule kPopupRules[] = {
    {duvodi::CLeftView::ID_INSERT, Always}, {duvodi::CLeftView::ID_DELETE, Always},  // mode 0, a question's caret
    {ui::ID_EDIT_CUT, Always}, {ui::ID_EDIT_COPY, Always},
    {ui::ID_EDIT_PASTE, [](Focus, bool pasteable) { return pasteable; }},
    {duvodi::CLeftView::ID_PASTE_STRUCTURE, [](Focus, bool pasteable) { return pasteable; }},
    {duvodi::CLeftView::ID_ALLOW_DK, Always}, {duvodi::CLeftView::ID_FLAG_VISIBLE, Always},
    {duvodi::CLeftView::ID_FLAG_RANKED, Always}, {duvodi::CLeftView::ID_FLAG_VISIBLE_ANALYSIS, Always},
    {duvodi::CLeftView::ID_FREEZE_CODES, Always}, {duvodi::CLeftView::ID_EXPAND_ALL, Always},
    {duvodi::CLeftView::ID_COLLAPSE_ALL, Always}, {duvodi::CLeftView::ID_SELECT_ALL, Always},
    {duvodi::CLeftView::ID_IMPORT_KORVANE, Always}, {32853, Always} /* the library browser */,
    {33001, Always}, {33002, Always},  // a question is selected
    {33140, Always},                   // the import of changes
};
const Rule kToolRules[] = {
    {ui::ID_FILE_NEW, Always}, {ui::ID_FILE_OPEN, Always}, {ui::ID_FILE_SAVE, Always},
    {ui::ID_EDIT_UNDO, Never}, {ui::ID_EDIT_REDO, Never}, {32811, Always}, {32809, Always}, {33120, Always}, {ui::ID_APP_ABOUT, Always},
    {32947, Always},  // library management
    {32837, Always}, {32846, Always}, {32838, Always},
};

template <std::size_t N>
void ExpectRules(const States& states, const Rule (&rules)[N], Focus focus, bool pasteable, const char* where) {
  std::set<unsigned> ruled;
  for (const Rule& rule : rules) {
    ruled.insert(rule.id);
    const auto it = states.find(rule.id);
    ASSERT_NE(it, states.end()) << where << " lacks " << rule.id;
    EXPECT_EQ(it->second, rule.enabled(focus, pasteable))
        << where << " item " << rule.id << ", focus in " << Name(focus) << ", pasteable " << pasteable;
  }
  for (const auto& [id, enabled] : states)
    if (!ruled.count(id)) { EXPECT_FALSE(enabled) << where << " item " << id << " has no handler yet it is enabled"; }
}

}  // namespace

TEST(CommandResources, BothLanguagesHoldTheSameCommandsAndEveryKeyParses) {
  duvodi::RegisterDuvodiStrings();
  for (int language : {ps::kLangFrench, ps::kLangEnglish}) {
    const ps::CCommandTable& table = ps::CommandTable(language);
    for (unsigned menu : {128u, 140u, 129u, 194u}) EXPECT_NE(table.Menu(menu), nullptr) << menu;
    for (unsigned bar : {128u, 216u}) EXPECT_NE(table.Toolbar(bar), nullptr) << bar;
    wxAcceleratorTable keys;
    std::string error;
    EXPECT_TRUE(ui::BuildAccelerators(table, 128, keys, &error)) << error;
    ASSERT_NE(table.Accelerators(128), nullptr);
    EXPECT_EQ(table.Accelerators(128)->size(), 21u);
  }
  // The English menus are the French ones item for item.
  const ps::CCommandTable& fr = ps::CommandTable(ps::kLangFrench);
  const ps::CCommandTable& en = ps::CommandTable(ps::kLangEnglish);
  auto ids = [](const std::vector<ps::CMenuEntry>& entries) {
    std::vector<unsigned> out;
    auto walk = [&out](const auto& self, const std::vector<ps::CMenuEntry>& list) -> void {
      for (const ps::CMenuEntry& e : list) {
        out.push_back(e.type == ps::CMenuEntry::Type::Popup ? 1 : e.id);
        if (e.type == ps::CMenuEntry::Type::Popup) self(self, e.entries);
      }
    };
    walk(walk, entries);
    return out;
  };
  for (unsigned menu : {128u, 140u, 129u, 194u}) EXPECT_EQ(ids(*fr.Menu(menu)), ids(*en.Menu(menu))) << menu;
  EXPECT_EQ(fr.Info(ui::ID_EDIT_COPY).text, "&Copier\tCtrl+C");
  EXPECT_EQ(fr.Info(32853).text, "Bibliothèque\tCtrl+B");  // menu 140's text wins over 128's
  EXPECT_EQ(fr.Info(32929).key, "Ctrl+H");
  EXPECT_EQ(fr.Info(ui::ID_FILE_NEW).key, "Ctrl+N");  // shown in the menu only, as table 128 lacks it
  EXPECT_EQ(fr.Info(32837).kind, ps::CommandKind::Check);
  EXPECT_EQ(en.Info(ui::ID_EDIT_COPY).text, "&Copy\tCtrl+C");
}

TEST_F(CommandBarsTest, MenusPopupAndStandardBarFollowTheFocusAndEachChoiceRunsOnce) {
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CMainFrame& frame = *app->GetMainFrame();
  frame.Show();
  frame.Raise();
  duvodi::CLeftView* view = app->GetLeftView(false);
  ASSERT_NE(view, nullptr);
  wxWindow* right = app->GetRightView();
  ASSERT_NE(right, nullptr);
  // With a document the frame shows the questionnaire's menu 140.
  ASSERT_NE(frame.GetMenuBar()->FindMenu("Edition"), wxNOT_FOUND);
  wxMenu* edit = frame.GetMenuBar()->GetMenu(static_cast<size_t>(frame.GetMenuBar()->FindMenu("Edition")));
  EXPECT_NE(edit->FindItem(ui::WxId(32853)), nullptr);
  EXPECT_EQ(edit->FindItem(ui::WxId(32853))->GetItemLabel(), wxString::FromUTF8("Bibliothèque\tCtrl+B"));
  duvodi::CMultiTree& tree = *view->GetTree();
  tree.SelectOnly(duvodi::FindTreeItemByData(tree, 1));
  const unsigned format = ui::RegisterClipboardFormat("NuvraQuestion");
  nuvtest::CMenuUser user;
  // The tree's popup opens by a right click on the selected question.
  auto onSelected = [&] { return nuvtest::ItemPoint(tree, duvodi::FindTreeItemByData(tree, 1)); };

  // The question copied first makes paste a choice (its greyed state with
  // other data is the tree tests').
  for (bool pasteable : {true}) {
    ASSERT_TRUE(user.ChoosePopupId(tree, onSelected(), ui::WxId(ui::ID_EDIT_COPY)));
    ASSERT_EQ(ui::IsClipboardFormatAvailable(format), pasteable);
    for (Focus focus : {Focus::Tree, Focus::ShortcutBox, Focus::RightPane, Focus::Nothing}) {
      wxWindow* target = focus == Focus::Tree ? static_cast<wxWindow*>(&tree)
                         : focus == Focus::ShortcutBox ? view->GetShortcutBox()
                         : focus == Focus::RightPane ? right : frame.GetStandardBar();
      target->SetFocus();
      if (focus == Focus::Nothing) {
        // The frame keeps no focus of its own: the toolbar holds it, no pane.
        ASSERT_TRUE(PumpUntil([&] { return !view->IsDescendant(wxWindow::FindFocus()) && !right->IsDescendant(wxWindow::FindFocus()); }));
      } else {
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == target || target->IsDescendant(wxWindow::FindFocus()); }))
            << "the display gave no focus to the " << Name(focus);
      }
      ExpectRules(Shown(user.ReadMenuBar(frame)), kMenuRules, focus, pasteable, "menu 140");
      ExpectRules(Shown(user.ReadToolBar(*frame.GetStandardBar(), "")), kToolRules, focus, pasteable, "Standard bar");
    }
    // The popup is opened on the tree, which the right click gives the focus.
    ExpectRules(Shown(user.ReadPopup(tree, onSelected())), kPopupRules, Focus::Tree, pasteable, "popup 194");
  }

  // Choosing: a popup item and a menu item each push one undo record, and
  // the key of table 128 undoes one.
  duvodi::CQuestionnaireDocument& document = app->GetDocument();
  tree.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &tree; }));
  const int before = document.UndoList().GetSize();
  const bool visible = document.GetMainQuestionnaire()->GetQuestion(1).m_visible;
  EXPECT_TRUE(user.ChoosePopupId(tree, onSelected(), ui::WxId(duvodi::CLeftView::ID_FLAG_VISIBLE)));
  EXPECT_EQ(document.UndoList().GetSize(), before + 1);
  EXPECT_NE(document.GetMainQuestionnaire()->GetQuestion(1).m_visible, visible);

  // The main menu reaches the focused pane: Edition › Coller pastes the
  // copied question into the tree.
  tree.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &tree; }));
  EXPECT_TRUE(user.ChooseMenuId(frame, ui::WxId(ui::ID_EDIT_PASTE)));
  EXPECT_EQ(document.UndoList().GetSize(), before + 2);

  // The Standard bar's Annuler, clicked with the pointer, undoes one.
  const int beforeTool = document.UndoList().GetPosition();
  EXPECT_TRUE(user.ClickToolId(*frame.GetStandardBar(), ui::WxId(ui::ID_EDIT_UNDO)));
  EXPECT_EQ(document.UndoList().GetPosition(), beforeTool - 1);

  // The keys of table 128 as the frame's table maps them.
  const std::pair<wxString, unsigned> keys[] = {
      {"Ctrl+Z", ui::ID_EDIT_UNDO}, {"Alt+Back", ui::ID_EDIT_UNDO}, {"Ctrl+Y", ui::ID_EDIT_REDO},
      {"Ctrl+Insert", ui::ID_EDIT_COPY}, {"Shift+Insert", ui::ID_EDIT_PASTE}, {"Shift+Delete", ui::ID_EDIT_CUT},
      {"Ctrl+Shift+V", 33063}, {"Ctrl+S", ui::ID_FILE_SAVE}, {"F4", 32773}, {"Alt+Enter", 32773}};
  ASSERT_NE(frame.GetAcceleratorTable(), nullptr);
  for (const auto& [text, id] : keys) {
    wxAcceleratorEntry entry;
    ASSERT_TRUE(entry.FromString(text)) << text;
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = entry.GetKeyCode();
    key.m_controlDown = (entry.GetFlags() & wxACCEL_CTRL) != 0;
    key.m_shiftDown = (entry.GetFlags() & wxACCEL_SHIFT) != 0;
    key.m_altDown = (entry.GetFlags() & wxACCEL_ALT) != 0;
    EXPECT_EQ(ui::CommandId(frame.GetAcceleratorTable()->GetCommand(key)), id) << text;
  }
  // Ctrl+Z pressed on the keyboard in the tree undoes one.
  const int position = document.UndoList().GetPosition();
  ASSERT_TRUE(nuvtest::PressKeys(tree, "Ctrl+Z"));
  EXPECT_EQ(document.UndoList().GetPosition(), position - 1);
}
