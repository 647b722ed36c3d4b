// The undo record: applying swaps saved and live objects, twice is identity.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "authoring/document/ScreenAction.h"
#include "authoring/document/TreePosition.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/ScreenGroup.h"

using namespace duvodi;

namespace {

class CHost : public CScreenActionHost {
 public:
  CQuestionnaire* GetMainQuestionnaire() override { return nullptr; }
  CQuestionnaire* GetCurrentQuestionnaire() override { return nullptr; }
  // Only index 0 exists. The null for other indexes is what the refusal test relies on when it
  // aims a record at resource 5, and GetLiveScreenGroup does the same for group 3.
  CMediaResource* GetLiveResource(int i) override { return i == 0 ? &m_resource : nullptr; }
  CInternetOptions* GetLiveWebSettings() override { return &m_web; }
  CScreenGroup* GetLiveScreenGroup(int i) override { return i == 0 ? &m_group : nullptr; }
  void SwitchMode(int mode) override { m_modes.push_back(mode); }
  void SetScreensModified() override { m_screensModified = true; }
  // Logs only the first position's item, so the vector must not be empty, and a record with
  // several positions would show just one of them. The tree records in these tests hold one
  // position each. Returning true reports the move as done.
  bool ApplyTreePositions(std::vector<CTreePosition*>& positions) override {
    m_treeCalls.push_back(positions.front()->m_item);
    return true;
  }
  CMediaResource m_resource;
  CInternetOptions m_web;
  CScreenGroup m_group;
  std::vector<int> m_modes;
  std::vector<int> m_treeCalls;
  bool m_screensModified = false;
};

}  // namespace

TEST(ScreenAction, ApplyingTwiceBringsBackTheFirstState) {
  CHost host;
  host.m_resource.SetPath("/old.png");
  // The copy has to be taken before the path changes: the record then owns "/old.png" while the
  // host holds "/new.png". Apply exchanges the two, so the record holds "/new.png" afterwards and
  // a second Apply can put it back.
  auto saved = std::make_unique<CMediaResource>(host.m_resource);
  host.m_resource.SetPath("/new.png");
  CScreenAction media(CScreenAction::kMedia, std::move(saved), 0);
  ASSERT_TRUE(media.Apply(host, true));
  EXPECT_EQ(host.m_resource.GetPath(), "/old.png");
  EXPECT_TRUE(host.m_screensModified);
  // Compared before the second Apply, so the log holds the mode switches of the first one alone: a
  // single switch to mode 2.
  EXPECT_EQ(host.m_modes, std::vector<int>{2});
  ASSERT_TRUE(media.Apply(host, false));
  EXPECT_EQ(host.m_resource.GetPath(), "/new.png");

  auto web = std::make_unique<CInternetOptions>(host.m_web);
  // Separate copies are needed for the comparisons, because each Apply overwrites host.m_web.
  const CInternetOptions before = host.m_web;
  // The change must make the settings compare unequal. If before and after were equal, the checks
  // below would pass even if Apply did nothing.
  host.m_web.TemplateId += 42;
  const CInternetOptions after = host.m_web;
  CScreenAction settings(CScreenAction::kWebSettings, std::move(web));
  ASSERT_TRUE(settings.Apply(host, true));
  EXPECT_TRUE(host.m_web == before);
  ASSERT_TRUE(settings.Apply(host, true));
  EXPECT_TRUE(host.m_web == after);
}

TEST(ScreenAction, RefusesUnknownKindsAndObjectsThatAreNotThere) {
  CHost host;
  // Kind 12 is refused by Apply returning false, not by the constructor, which accepts it with an
  // empty object list.
  CScreenAction unknown(12, ObArray<CObjet>{});
  EXPECT_FALSE(unknown.Apply(host, true));
  // The record itself is well formed, with a known kind and a saved object. It fails only because
  // the host has no resource 5 to swap with.
  CScreenAction missing(CScreenAction::kMedia, std::make_unique<CMediaResource>(), 5);
  EXPECT_FALSE(missing.Apply(host, true));
  CScreenAction noGroup(CScreenAction::kScreenGroup, std::make_unique<CScreenGroup>(), 3);
  EXPECT_FALSE(noGroup.Apply(host, true));
}

TEST(ScreenAction, AGroupWithTreeMovesReplaysThemInTheOppositeOrderNextTime) {
  CHost host;
  ObArray<CObjet> members;
  // The arguments are item, parent and previous sibling. Item 1 is first at the top level and item
  // 2 stands after it, so the second position refers to the first and the order of replay matters.
  members.push_back(std::make_unique<CScreenAction>(CScreenAction::kTree, std::make_unique<CTreePosition>(1, -1, -1)));
  members.push_back(std::make_unique<CScreenAction>(CScreenAction::kTree, std::make_unique<CTreePosition>(2, -1, 1)));
  CScreenAction group(CScreenAction::kGroup, std::move(members));
  ASSERT_TRUE(group.Apply(host, true));
  ASSERT_TRUE(group.Apply(host, true));
  // The first pass gives 1, 2 and the second 2, 1. Applying the group therefore also changes the
  // order its members will be replayed in next time.
  EXPECT_EQ(host.m_treeCalls, (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(host.m_modes, (std::vector<int>{0, 0, 0, 0}));  // tree records bring the question mode
}

TEST(ScreenAction, MergesOnlyQuestionAndRoutingEditsOfTheSameField) {
  // The records carry no saved objects, so the cases differ only in kind, detail and position.
  auto make = [](std::int16_t kind, std::int32_t detail, std::uint32_t position) {
    return CScreenAction(kind, ObArray<CObjet>{}, CDWordArray{position}, detail);
  };
  const struct {
    std::int16_t kind;
    std::int32_t detail;
    std::uint32_t position;
    bool merges;
  } cases[] = {{4, 2, 1, true}, {6, 1003, 1, true}, {4, 0, 1, false}, {4, 2, 2, false},
               {0, 2, 1, false}, {7, 2, 1, false}};
  // The first record is fixed at position 1 and shares kind and detail with the next one. Thus {4,
  // 2, 2} tests edits of one field at positions 1 and 2, which stay apart, while {4, 2, 1} repeats
  // the same place and merges.
  for (const auto& c : cases) {
    const CScreenAction first = make(c.kind, c.detail, 1);
    const CScreenAction next = make(c.kind, c.detail, c.position);
    EXPECT_EQ(first.CanMerge(next), c.merges) << c.kind << " " << c.detail << " " << c.position;
  }
  // Equal detail and position are not enough when the kinds differ.
  EXPECT_FALSE(make(4, 2, 1).CanMerge(make(6, 2, 1)));
}

TEST(TreePosition, ADefaultPositionIsAFirstTopLevelItem) {
  const duvodi::CTreePosition position;
  EXPECT_EQ(position.m_item, -1);
  EXPECT_EQ(position.m_parent, -1);
  EXPECT_EQ(position.m_previous, -1);
}

namespace {

// Notes what a record asks of the windows; screen windows open on request.
class CWindowsHost : public CHost {
 public:
  CWindowsHost() : m_screens(3) {}
  CEcran* GetLiveScreen(int i) override {
    return i >= 0 && i < static_cast<int>(m_screens.size()) ? &m_screens[static_cast<std::size_t>(i)] : nullptr;
  }
  // Returns whether the window is open once the request is handled. "open n" is logged only if the
  // window was closed, so the check must come before the insert. With open set the answer is
  // always true.
  bool FindScreenWindow(int screen, bool open) override {
    if (open && !m_open.count(screen)) Say("open " + std::to_string(screen));
    if (open) m_open.insert(screen);
    return m_open.count(screen) != 0;
  }
  void RefreshScreenWindow(int screen) override { Say("refresh " + std::to_string(screen)); }
  // Logs the request even when the window was not open, so a "close" line proves the call, not
  // that a window was there.
  void CloseScreenWindow(int screen) override {
    m_open.erase(screen);
    Say("close " + std::to_string(screen));
  }
  // Opening is neither logged nor remembered. With m_openMedia at -1, resource 0 is found only
  // when the caller asks for it to be opened.
  bool FindMediaWindow(int resource, bool open) override { return open || resource == m_openMedia; }
  void RepaintMediaWindow(int resource) override { Say("repaint media " + std::to_string(resource)); }
  void CloseMediaWindow(int resource) override { Say("close media " + std::to_string(resource)); }
  void AddScreenToScreenList(int screen) override { Say("list add " + std::to_string(screen)); }
  void RemoveScreenFromScreenList(int screen) override { Say("list remove " + std::to_string(screen)); }
  void AddScreenGroupToScreenList(int group, bool) override { Say("list add group " + std::to_string(group)); }
  void RemoveScreenGroupFromScreenList(int group) override { Say("list remove group " + std::to_string(group)); }
  void RefreshScreenList() override { Say("list refresh"); }
  void RebuildScreenList() override { Say("list rebuild"); }
  void ShowResourceInList(int resource) override { Say("resources show " + std::to_string(resource)); }
  void HideResourceInList(int resource) override { Say("resources hide " + std::to_string(resource)); }
  void RepaintResourceView() override { Say("resources repaint"); }
  // Hands over the log and leaves it empty, so each comparison covers only the calls since the
  // previous Take.
  std::vector<std::string> Take() { return std::exchange(m_said, {}); }

  std::vector<CEcran> m_screens;
  std::set<int> m_open;
  int m_openMedia = -1;

 private:
  void Say(std::string text) { m_said.push_back(std::move(text)); }
  std::vector<std::string> m_said;
};

using Said = std::vector<std::string>;

}  // namespace

TEST(ScreenAction, TheWindowsFollowWhatARecordTakesAwayOrBringsBack) {
  CWindowsHost host;
  host.m_open = {1};
  // The screen's deletion undone and redone: its window closes, then opens again.
  CEcran deleted;
  deleted.CopyProperties(host.m_screens[1]);
  deleted.SetDeleted(true);
  auto gone = std::make_unique<CEcran>();
  // CopyProperties carries the deleted mark along, which lets the swap below delete the live
  // screen.
  gone->CopyProperties(deleted);
  CScreenAction screen(CScreenAction::kScreens, std::move(gone), 1);
  ASSERT_TRUE(screen.Apply(host, true));
  EXPECT_TRUE(host.m_screens[1].IsDeleted());
  EXPECT_EQ(host.Take(), (Said{"list remove 1", "close 1", "list refresh"}));
  // The first Apply left the undeleted state in the record, so this one restores it. The window
  // was closed in between, hence "open 1" before the list and refresh lines.
  ASSERT_TRUE(screen.Apply(host, true));
  EXPECT_FALSE(host.m_screens[1].IsDeleted());
  EXPECT_EQ(host.Take(), (Said{"open 1", "list add 1", "refresh 1", "list refresh"}));
  // A property edit refreshes the open window.
  auto same = std::make_unique<CEcran>();
  same->CopyProperties(host.m_screens[1]);
  CScreenAction edit(CScreenAction::kScreens, std::move(same), 1);
  // Window 1 is still open from the previous step and the deleted mark is the same on both sides,
  // so the list gets no add or remove.
  ASSERT_TRUE(edit.Apply(host, false));
  EXPECT_EQ(host.Take(), (Said{"refresh 1", "list refresh"}));

  // In a group nothing opens: a closed screen's window stays closed.
  host.m_open.clear();
  ObArray<CObjet> records;
  auto another = std::make_unique<CEcran>();
  another->CopyProperties(host.m_screens[2]);
  records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(another), 2));
  CScreenAction group(CScreenAction::kGroup, std::move(records));
  ASSERT_TRUE(group.Apply(host, true));
  EXPECT_EQ(host.Take(), (Said{"list refresh"}));

  // Two screens going and one staying (a generation undone): the list is
  // filled again once, not item by item; the open window closes.
  host.m_open = {0};
  ObArray<CObjet> states;
  for (int i = 0; i < 3; ++i) {
    auto state = std::make_unique<CEcran>();
    state->CopyProperties(host.m_screens[static_cast<std::size_t>(i)]);
    state->SetDeleted(i < 2);
    states.push_back(std::move(state));
  }
  // The positions pair with the states by index: states[0] belongs to screen 0, and so on. Screens
  // 0 and 1 carry the deleted mark, screen 2 does not.
  CScreenAction generation(CScreenAction::kScreens, std::move(states), CDWordArray{0, 1, 2}, 0);
  ASSERT_TRUE(generation.Apply(host, false));
  // Only window 0 was open, yet both deleted screens get a close request. One rebuild replaces the
  // "list remove" lines.
  EXPECT_EQ(host.Take(), (Said{"close 0", "close 1", "list rebuild", "list refresh"}));
  ASSERT_TRUE(generation.Apply(host, false));
  EXPECT_FALSE(host.m_screens[0].IsDeleted());
  // Two screens return and the list is again rebuilt once, but their windows are not reopened.
  EXPECT_EQ(host.Take(), (Said{"list rebuild", "list refresh"}));

  // A resource taken away and brought back.
  auto resource = std::make_unique<CMediaResource>(host.m_resource);
  resource->SetDeleted(true);
  CScreenAction media(CScreenAction::kMedia, std::move(resource), 0);
  ASSERT_TRUE(media.Apply(host, false));
  EXPECT_EQ(host.Take(), (Said{"resources hide 0", "close media 0", "resources repaint"}));
  ASSERT_TRUE(media.Apply(host, true));
  EXPECT_EQ(host.Take(), (Said{"resources show 0", "repaint media 0", "resources repaint"}));

  // A screen group likewise.
  auto emptyGroup = std::make_unique<CScreenGroup>();
  // The live group is also a default one, so the deleted mark is the difference the swap brings
  // in.
  emptyGroup->SetDeleted(true);
  CScreenAction groupEdit(CScreenAction::kScreenGroup, std::move(emptyGroup), 0);
  ASSERT_TRUE(groupEdit.Apply(host, false));
  EXPECT_EQ(host.Take(), (Said{"list remove group 0", "list refresh"}));
  ASSERT_TRUE(groupEdit.Apply(host, false));
  EXPECT_EQ(host.Take(), (Said{"list add group 0", "list refresh"}));
}
