/*
 * Checks how a command finds the object that carries it out, and how menus, toolbars, keys and
 * buttons learn whether it is enabled. A command sent to the frame goes to the active view, then
 * the document handler, the child frame, the frame itself and the application, and stops at the
 * first that handles it. Update queries follow the same route, and without an update rule a
 * command is enabled when somebody handles it. Handlers append their name to a shared log, which
 * the tests compare with the expected route. Later tests cover prompts, id conversion and menu
 * entries rebuilt from a list of titles.
 */
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/CommandState.h"
#include "platform/ui/RoutingFrame.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/accel.h>
#include <wx/uiaction.h>

#include <string>

using namespace platform::ui;

namespace {

using CFrame = CRoutingFrame<wxFrame>;

// A frame with a view, a document handler and a child frame, each of which
// records the commands it carries out.
class CommandRouting : public testing::Test {
 protected:
  // The router is told of each target by hand, as nothing here activates a window. The document
  // handler is a plain event handler and not a window, so it is reached through the router and not
  // by events climbing from parent to parent.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new CFrame(nullptr, wxID_ANY, "main");
    m_view = new wxPanel(m_frame);
    m_child = new wxFrame(m_frame, wxID_ANY, "child");
    m_frame->Router().SetActiveView(m_view);
    m_frame->Router().SetDocumentHandlers({&m_document});
    m_frame->Router().SetActiveChildFrame(m_child);
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
  }
  // A name not listed falls through to the application, which is how "app" works in the tables.
  wxEvtHandler& Target(const std::string& name) {
    if (name == "view") return *m_view;
    if (name == "document") return m_document;
    if (name == "child") return *m_child;
    if (name == "frame") return *m_frame;
    return *wxTheApp;
  }
  // The name is captured by value because the handler outlives this call. Each run adds the name
  // and a semicolon, so "child;document;" shows both the order and that neither ran twice.
  void Records(const std::string& name, unsigned id) {
    BindCommand(Target(name), id, [this, name] { m_log += name + ";"; });
  }

  CFrame* m_frame = nullptr;
  wxPanel* m_view = nullptr;
  wxFrame* m_child = nullptr;
  wxEvtHandler m_document;
  std::string m_log;
};

TEST_F(CommandRouting, ACommandSentToTheFrameReachesTheFirstTargetThatHandlesIt) {
  struct Case {
    std::vector<std::string> handlers;
    std::string reached;
  };
  // Each case uses its own id: handlers stay bound for the object's life.
  const Case cases[] = {
      {{"view"}, "view;"},
      {{"document"}, "document;"},
      {{"child"}, "child;"},
      {{"frame"}, "frame;"},
      {{"app"}, "app;"},
      {{"frame", "view"}, "view;"},
      {{"frame", "document", "child"}, "document;"},
      {{"app", "frame"}, "frame;"},
      {{"app", "child"}, "child;"},
  };
  unsigned id = 33100;
  for (const auto& c : cases) {
    m_log.clear();
    // Raised before use, so the nine cases take 33101 to 33109.
    ++id;
    for (const auto& h : c.handlers) Records(h, id);
    EXPECT_TRUE(SendCommand(*m_frame, id)) << c.reached;
    // An exact match also proves that the command stopped: with handlers on frame and view, a log
    // of "view;frame;" would fail.
    EXPECT_EQ(m_log, c.reached);
  }
}

TEST_F(CommandRouting, ACommandNobodyHandlesIsNotCarriedOut) {
  EXPECT_FALSE(SendCommand(*m_frame, 33190));
}

TEST_F(CommandRouting, TheActiveViewCanChangeAndDisappear) {
  Records("view", 33201);
  Records("frame", 33201);
  auto* other = new wxPanel(m_frame);
  BindCommand(*other, 33201, [this] { m_log += "other;"; });
  // The old view still has its handler, but it is no longer on the route.
  m_frame->Router().SetActiveView(other);
  SendCommand(*m_frame, 33201);
  EXPECT_EQ(m_log, "other;");
  other->Destroy();  // a child window goes at once
  m_log.clear();
  // The router must notice the destroyed view by itself, since nobody tells it. The command then
  // goes on to the frame and does not return to the earlier view.
  EXPECT_EQ(m_frame->Router().GetActiveView(), nullptr);
  SendCommand(*m_frame, 33201);
  EXPECT_EQ(m_log, "frame;");
}

TEST_F(CommandRouting, UpdateRulesComeFromTheFirstTargetWithAnUpdateHandler) {
  BindUpdate(*m_view, 33301, [](CCmdUI& ui) {
    ui.Enable(false);
    ui.SetCheck(1);
  });
  // This rule would enable the command again if it were asked; the view's rule comes first and
  // settles the answer alone.
  BindUpdate(*m_frame, 33301, [](CCmdUI& ui) { ui.Enable(true); });
  BindCommand(*m_frame, 33301, [] {});
  CCmdUI ui = QueryUpdate(*m_frame, 33301);
  EXPECT_TRUE(ui.m_enableSet);
  EXPECT_FALSE(ui.m_enabled);
  EXPECT_EQ(ui.m_check, 1);

  // A rule that sets just a text: the text must come back with the mark that it was set.
  BindUpdate(*m_frame, 33302, [](CCmdUI& ui) { ui.SetText("Annuler la frappe"); });
  ui = QueryUpdate(*m_frame, 33302);
  EXPECT_TRUE(ui.m_textSet);
  EXPECT_EQ(ui.m_text, "Annuler la frappe");
}

TEST_F(CommandRouting, WithoutUpdateHandlerACommandIsEnabledExactlyWhenSomeoneCarriesItOut) {
  struct Case {
    std::string handler;  // empty: none
    bool enabled;
  };
  const Case cases[] = {{"view", true}, {"document", true}, {"child", true},
                        {"frame", true}, {"app", true},     {"", false}};
  unsigned id = 33400;
  for (const auto& c : cases) {
    ++id;
    if (!c.handler.empty()) Records(c.handler, id);
    CCmdUI ui = QueryUpdate(*m_frame, id);
    // The answer is set in the last case too: a command without any handler is reported as
    // disabled, not left undecided.
    EXPECT_TRUE(ui.m_enableSet) << c.handler;
    EXPECT_EQ(ui.m_enabled, c.enabled) << c.handler;
  }
}

TEST_F(CommandRouting, TheIdleUpdatesOfWindowsLeaveThemAlone) {
  // This button has a generated id that stands for no command. If "nobody handles it" were applied
  // to it, the idle updates would grey ordinary controls.
  auto* button = new wxButton(m_view, wxID_ANY, "OK");
  auto* tool = new wxButton(m_view, WxId(33601), "Compiler");
  BindUpdate(*m_frame, 33601, [](CCmdUI& ui) { ui.Enable(false); });
  // Sends the update events to the view and its children at once, without waiting for idle time.
  m_view->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_TRUE(m_view->IsEnabled());
  EXPECT_FALSE(tool->IsEnabled());  // a control bound to a command follows its rule
}

TEST_F(CommandRouting, RangeHandlersReceiveTheIdOfTheCommand) {
  std::vector<unsigned> got;
  // Both ends belong to the range: 33098 arrives and 33099 does not. The handler receives the
  // command's own id, not the converted one the toolkit carries.
  BindCommandRange(*m_view, 33094, 33098, [&](unsigned id) { got.push_back(id); });
  SendCommand(*m_frame, 33095);
  SendCommand(*m_frame, 33098);
  EXPECT_FALSE(SendCommand(*m_frame, 33099));
  EXPECT_EQ(got, (std::vector<unsigned>{33095, 33098}));
  // A range handler counts as somebody carrying the command out, so an id inside it is enabled
  // without a rule.
  EXPECT_TRUE(QueryUpdate(*m_frame, 33096).m_enabled);
}

TEST_F(CommandRouting, MenuChoicesAndToolClicksTakeTheSameRoute) {
  Records("view", 33501);
  // The bar is a child of the frame and a sibling of the view, so only the frame's routing can
  // bring its click to the view.
  auto* bar = new wxAuiToolBar(m_frame, wxID_ANY);
  AddCommandTool(*bar, 33501, wxBitmapBundle(wxBitmap(16, 16)));
  // A tool click is a command event from the bar, which climbs to the frame.
  wxCommandEvent click(wxEVT_TOOL, WxId(33501));
  click.SetEventObject(bar);
  bar->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(m_log, "view;");
}

TEST_F(CommandRouting, MenusAndToolbarsShowTheUpdateRules) {
  Records("view", 33701);  // handled, no update handler: enabled
  BindUpdate(*m_view, 33702, [](CCmdUI& ui) { ui.SetCheck(1); });
  Records("view", 33702);
  // 33703 has no handler at all: disabled
  wxMenu menu;
  // All three are check items because asking a plain item whether it is checked is an error in the
  // toolkit.
  for (unsigned id : {33701u, 33702u, 33703u}) AppendCommand(menu, id, "x", ItemKind::Check);
  // The menu is attached to no window, so the handler that answers its update events has to be
  // passed in.
  menu.UpdateUI(m_frame->GetEventHandler());
  EXPECT_TRUE(menu.IsEnabled(WxId(33701)));
  EXPECT_TRUE(menu.IsChecked(WxId(33702)));
  EXPECT_FALSE(menu.IsEnabled(WxId(33703)));

  // A toolbar asks about its tools as itself, from below the frame.
  auto* bar = new wxAuiToolBar(m_frame, wxID_ANY);
  EXPECT_TRUE(QueryUpdate(*bar, 33701).m_enabled);
  EXPECT_EQ(QueryUpdate(*bar, 33702).m_check, 1);
  CCmdUI none = QueryUpdate(*bar, 33703);
  EXPECT_TRUE(none.m_enableSet);
  EXPECT_FALSE(none.m_enabled);
}

// "Plain" holds a command; "Aligner" holds a greyed one, one carried out by
// the document and a nested submenu whose entry the child frame carries out;
// "Vide" holds commands nobody carries out; "Gris" holds a greyed command and
// a nested submenu of nothing.
wxMenu* NestedMenu() {
  // Each call builds a new tree. Submenus belong to the menu they are appended to, so whoever owns
  // the returned menu frees all of it: the menu bar in one use, the popup handler in the other.
  auto* menu = new wxMenu;
  AppendCommand(*menu, 33801, "Plain");
  auto* empty = new wxMenu;
  AppendCommand(*empty, 33802, "a");
  AppendCommand(*empty, 33803, "b");
  menu->AppendSubMenu(empty, "Vide");
  auto* align = new wxMenu;
  AppendCommand(*align, 33804, "gauche");
  AppendCommand(*align, 33805, "droite");
  auto* more = new wxMenu;
  AppendCommand(*more, 33806, "bas");
  align->AppendSeparator();
  align->AppendSubMenu(more, "Plus");
  menu->AppendSubMenu(align, "Aligner");
  auto* grey = new wxMenu;
  // The same id as in "Aligner", greyed by the same rule, but here no enabled entry stands beside
  // it to keep the submenu live.
  AppendCommand(*grey, 33804, "gauche");
  auto* nothing = new wxMenu;
  AppendCommand(*nothing, 33807, "rien");
  grey->AppendSubMenu(nothing, "Rien");
  menu->AppendSubMenu(grey, "Gris");
  return menu;
}

TEST_F(CommandRouting, ASubmenuIsEnabledWhenOneOfItsEntriesIsAndOpensInMenusAndPopups) {
  Records("view", 33801);
  Records("view", 33804);
  // The view carries this command out and also greys it, so the rule must win over the existence
  // of a handler.
  BindUpdate(*m_view, 33804, [](CCmdUI& ui) { ui.Enable(false); });
  Records("document", 33805);
  Records("child", 33806);
  auto* bar = new wxMenuBar;
  bar->Append(NestedMenu(), "Fichier");
  m_frame->SetMenuBar(bar);
  m_view->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
    wxMenu* popup = NestedMenu();
    // Returns when the popup has closed and does not take the menu over, so it can be deleted
    // right after. A new one is built for each right click.
    m_view->PopupMenu(popup, e.GetPosition());
    delete popup;
  });
  m_frame->SetSize(400, 300);
  m_frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->IsShownOnScreen(); }));
  nuvtest::PumpRounds();
  // "Vide" and "Gris" have no rows for their entries, since a greyed submenu does not open. "Plus"
  // is live through the one entry the child frame handles, and keeps that state inside "Aligner".
  const nuvtest::ShownTable shown = {
      {"Plain", true},           {"Vide", false},           {"Aligner", true},
      {"Aligner > gauche", false}, {"Aligner > droite", true}, {"Aligner > Plus", true},
      {"Aligner > Plus > bas", true}, {"Gris", false},
  };
  nuvtest::CMenuUser user;
  for (const auto& difference : nuvtest::Differences(user.ReadPopup(*m_view, wxPoint(40, 40)), shown))
    ADD_FAILURE() << "popup: " << difference;
  nuvtest::ShownTable inBar;
  // The menu bar must show the same states as the popup, so its table is the same rows with the
  // menu's title in front.
  for (const auto& [path, enabled] : shown) inBar.emplace_back("Fichier > " + path, enabled);
  for (const auto& difference : nuvtest::Differences(user.ReadMenuBar(*m_frame), inBar))
    ADD_FAILURE() << "bar: " << difference;
  // The entries inside run, each where the routing finds it.
  EXPECT_TRUE(user.ChoosePopupItem(*m_view, wxPoint(40, 40), "Aligner > Plus > bas"));
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return m_log == "child;"; }, 2000)) << m_log;
  EXPECT_TRUE(user.ChooseMenuItem(*m_frame, "Fichier > Aligner > droite"));
  // The log is not cleared between the two choices, so a command carried out twice would show as
  // well.
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return m_log == "child;document;"; }, 2000)) << m_log;
  // A greyed entry and a greyed submenu are not chosen.
  EXPECT_FALSE(user.ChoosePopupItem(*m_view, wxPoint(40, 40), "Aligner > gauche"));
  EXPECT_FALSE(user.ChoosePopupItem(*m_view, wxPoint(40, 40), "Vide > a"));
  // Gives a command sent by mistake time to arrive before the log is compared.
  nuvtest::PumpRounds();
  EXPECT_EQ(m_log, "child;document;");
}

// A key carries out only what the menus would show enabled.
TEST_F(CommandRouting, AnAcceleratorOfAGreyedCommandDoesNothing) {
  bool live = false;
  Records("view", 34101);
  // The rule reads the variable at each query, so the loop below switches the command without
  // binding again.
  BindUpdate(*m_view, 34101, [&live](CCmdUI& ui) { ui.Enable(live); });
  // The accelerator carries the toolkit's id, so the command id is converted as for menu items.
  wxAcceleratorEntry key(wxACCEL_CTRL, 'K', WxId(34101));
  m_frame->SetAcceleratorTable(wxAcceleratorTable(1, &key));
  m_frame->SetSize(300, 200);
  m_frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_view->IsShownOnScreen(); }));
  wxUIActionSimulator hand;
  hand.MouseMove(m_view->ClientToScreen(wxPoint(20, 20)));
  // A key goes to the window with the focus, so the view must have it before the first key is
  // sent.
  m_view->SetFocus();
  nuvtest::PumpRounds();
  // The enabled pass proves that the key does arrive; without it, the silence of the greyed pass
  // could come from a key that was lost.
  for (bool on : {false, true}) {
    live = on;
    m_log.clear();
    hand.Char('K', wxMOD_CONTROL);
    nuvtest::PumpRounds();
    EXPECT_EQ(m_log, on ? "view;" : "") << on;
  }
}

// A frame without the router gets the same rule for its submenus' entries.
TEST(SubmenuUpdates, AFrameWithoutTheRouterShowsASubmenuLiveExactlyWhenAnEntryIs) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "plain");
  // Stands in for what the router does in the other tests; the entries' own rules are bound to the
  // frame below.
  BindSubmenuUpdates(*frame);
  BindUpdate(*frame, 34001, [](CCmdUI& ui) { ui.Enable(false); });
  BindUpdate(*frame, 34002, [](CCmdUI& ui) { ui.Enable(false); });
  BindUpdate(*frame, 34003, [](CCmdUI& ui) { ui.Enable(true); });
  auto* menu = new wxMenu;
  auto* off = new wxMenu;
  AppendCommand(*off, 34001, "a");
  AppendCommand(*off, 34002, "b");
  menu->AppendSubMenu(off, "Off");
  auto* on = new wxMenu;
  // Command 34002 is in both submenus and greyed in both, so 34003 alone makes "On" live.
  AppendCommand(*on, 34002, "b");
  AppendCommand(*on, 34003, "c");
  menu->AppendSubMenu(on, "On");
  auto* bar = new wxMenuBar;
  bar->Append(menu, "Menu");
  frame->SetMenuBar(bar);
  frame->SetSize(300, 200);
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }));
  nuvtest::PumpRounds();
  // "Off" has no rows for its entries because it cannot be opened.
  const nuvtest::ShownTable expected = {
      {"Menu > Off", false}, {"Menu > On", true}, {"Menu > On > b", false}, {"Menu > On > c", true}};
  for (const auto& difference : nuvtest::Differences(nuvtest::CMenuUser().ReadMenuBar(*frame), expected))
    ADD_FAILURE() << difference;
  frame->Destroy();
  nuvtest::PumpRounds();
}

// A window that hands another's commands on asks the one routing question:
// an unanswered update is enabled exactly when the other has a handler.
TEST_F(CommandRouting, AWindowHandingOnCommandsSeesWhatTheMenusSee) {
  auto* other = new wxPanel(m_frame);
  Records("view", 33901);
  BindUpdate(*m_view, 33902, [](CCmdUI& ui) { ui.Enable(false); });
  Records("view", 33902);
  BindUpdate(*m_view, 33903, [](CCmdUI& ui) { ui.SetCheck(1); });
  Records("view", 33903);
  // With the view and child frame off the route, the answers below must come from the window that
  // is asked, not from the frame's idea of the active view.
  m_frame->Router().SetActiveView(nullptr);
  m_frame->Router().SetActiveChildFrame(nullptr);
  // 33902 has a handler but its rule greys it; 33903 has a rule that sets only the check mark, so
  // its handler decides; 33904 has neither and is disabled.
  const struct {
    unsigned id;
    bool enabled;
  } cases[] = {{33901, true}, {33902, false}, {33903, true}, {33904, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CommandState(*m_view, c.id).m_enabled, c.enabled) << c.id;
    EXPECT_TRUE(CommandState(*m_view, c.id).m_enableSet) << c.id;
    // This panel has no handlers, and the view is no longer on the frame's route, so each of the
    // four commands is disabled for it.
    EXPECT_FALSE(CommandState(*other, c.id).m_enabled) << c.id;
  }
  EXPECT_EQ(CommandState(*m_view, 33903).m_check, 1);
}

TEST(CommandItems, PromptsComeFromTheStringTable) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using namespace platform::strings;
  // Each table line is an id, a tab and a text. The doubled backslash puts a backslash and an n
  // into the text, which part the status line prompt from the tooltip: 57601 gives "Ouvre un
  // document existant" and "Ouvrir".
  RegisterTable(kLangFrench, "57601\tOuvre un document existant\\nOuvrir\n57603\tEnregistre le document\n");
  wxMenu menu;
  wxMenuItem* item = AppendCommand(menu, 57601, "&Ouvrir...\tCtrl+O");
  EXPECT_EQ(item->GetId(), WxId(57601));
  EXPECT_EQ(item->GetHelp(), "Ouvre un document existant");
  // The label text comes back without the mnemonic's ampersand and without the key after the tab.
  EXPECT_EQ(item->GetItemLabelText(), "Ouvrir...");
  EXPECT_TRUE(AppendCommand(menu, 57603, "&Enregistrer", ItemKind::Check)->IsCheckable());

  auto* frame = new wxFrame(nullptr, wxID_ANY, "bars");
  auto* bar = new wxAuiToolBar(frame, wxID_ANY);
  AddCommandTool(*bar, 57601, wxBitmapBundle(wxBitmap(16, 16)));
  AddCommandTool(*bar, 57603, wxBitmapBundle(wxBitmap(16, 16)));
  wxAuiToolBarItem* tool = bar->FindTool(WxId(57601));
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetShortHelp(), "Ouvrir");
  EXPECT_EQ(tool->GetLongHelp(), "Ouvre un document existant");
  EXPECT_EQ(bar->FindTool(WxId(57603))->GetShortHelp(), "");  // no line feed: no tooltip
  frame->Destroy();
  // The tables are shared by the whole program, so these texts are removed before another test can
  // meet them.
  ClearTables();
}

// The object is used by itself, without routing or display. SetRadio(true) is kept as check state
// 1 and leaves the enabled state alone; Enable(false) then marks that state as set.
TEST(CommandItems, AStandaloneUpdateObjectKeepsWhatWasSet) {
  CCmdUI ui(200);
  EXPECT_FALSE(ui.m_enableSet);
  ui.SetRadio(true);
  ui.Enable(false);
  EXPECT_EQ(ui.m_check, 1);
  EXPECT_TRUE(ui.m_enableSet);
  EXPECT_FALSE(ui.m_enabled);
}

}  // namespace

namespace {

// Small ids pass unchanged. Those from 0x8000 move down by 0x2000 (32783 is 0x800F and becomes
// 0x600F), those from 0xE000 by 0x7000 (57600 is 0xE100 and becomes 0x7100). CommandId must undo
// each step.
TEST(CommandIds, ProgramAndFrameworkIdsTravelBelowWxsMenuLimit) {
  struct Case {
    unsigned id;
    int wx;
  };
  const Case cases[] = {{305, 305},       {4446, 4446},     {32768, 0x6000}, {32783, 0x600F},
                        {36863, 0x6FFF},  {57344, 0x7000},  {57600, 0x7100}, {59393, 0x7801},
                        {60000, 0x7A60},  {61438, 0x7FFE}};
  for (const auto& c : cases) {
    EXPECT_EQ(WxId(c.id), c.wx) << c.id;
    EXPECT_LT(WxId(c.id), 0x7FFF) << c.id;
    EXPECT_EQ(CommandId(WxId(c.id)), c.id) << c.id;
  }
  // Higher ids (string ids as popup commands) each get a place of their own.
  int a = WxId(63949), b = WxId(63950);
  // These ids lie above the moved ranges and get a place below 0x6000, where the moved ranges
  // begin. Asking again must give the same place, or a menu built earlier would send another
  // command.
  EXPECT_NE(a, b);
  EXPECT_LT(a, 0x6000);
  EXPECT_EQ(WxId(63949), a);
  EXPECT_EQ(CommandId(a), 63949u);
  EXPECT_EQ(CommandId(b), 63950u);
}

}  // namespace

TEST(MenuEntries, ThePlaceholderGivesWayToOneEntryPerTitleAtEachRebuild) {
  // Writes a menu as one line, such as "33094:Un ", with the ids turned back into command ids and
  // a dash for a separator.
  auto labels = [](wxMenu& menu) {
    std::string out;
    for (const wxMenuItem* item : menu.GetMenuItems())
      out += item->IsSeparator() ? std::string("- ")
                                 : std::to_string(CommandId(item->GetId())) + ":" +
                                       item->GetItemLabelText().utf8_string() + " ";
    return out;
  };
  wxMenu options;
  options.Append(WxId(33039), wxString::FromUTF8("Paramètres"));
  options.AppendSeparator();
  options.Append(WxId(33094), "App1");
  options.Append(WxId(57664), "Aide");
  struct Case {
    std::vector<std::string> titles;
    const char* menu;
  } cases[] = {
      {{"Un", "Deux"}, "33039:Paramètres - 33094:Un 33095:Deux 57664:Aide "},
      {{}, "33039:Paramètres - 57664:Aide "},
      {{"1", "2", "3", "4", "5", "6"}, "33039:Paramètres - 33094:1 33095:2 33096:3 33097:4 33098:5 57664:Aide "},
      {{"Seul"}, "33039:Paramètres - 33094:Seul 57664:Aide "},
  };
  // The cases work on one menu in turn, each starting from what the last one left. After the empty
  // list no entry marks the place, yet the next titles must still land before "Aide". Six titles
  // meet five ids, 33094 to 33098, so the sixth is left out.
  for (const Case& c : cases) {
    EXPECT_TRUE(RebuildMenuEntries(options, 33094, 33098, c.titles));
    EXPECT_EQ(labels(options), c.menu);
  }
  // A menu without the placeholder keeps its own items of those ids.
  wxMenu media;
  // 33098 is inside the range passed below, so an id in the range is not enough to have an item
  // replaced.
  media.Append(WxId(33098), "Image");
  media.Append(WxId(33099), "Video");
  EXPECT_FALSE(RebuildMenuEntries(media, 33094, 33098, {"Un"}));
  EXPECT_EQ(labels(media), "33098:Image 33099:Video ");
}
