// The undo record: applying swaps saved and live objects, twice is identity.
#include <gtest/gtest.h>

#include "authoring/shell/document/ScreenAction.h"
#include "authoring/shell/document/TreePosition.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/ScreenGroup.h"

using namespace duvodi;

namespace {

// A host with one live resource and one live group, both at index 0; other indexes give null,
// which makes a record refuse to apply. It logs mode switches and tree calls so that tests can
// check their order.
class CHost : public CScreenActionHost {
 public:
  CQuestionnaire* GetMainQuestionnaire() override { return nullptr; }
  CQuestionnaire* GetCurrentQuestionnaire() override { return nullptr; }
  CMediaResource* GetLiveResource(int i) override { return i == 0 ? &m_resource : nullptr; }
  CInternetOptions* GetLiveWebSettings() override { return &m_web; }
  CScreenGroup* GetLiveScreenGroup(int i) override { return i == 0 ? &m_group : nullptr; }
  void SwitchMode(int mode) override { m_modes.push_back(mode); }
  void SetScreensModified() override { m_screensModified = true; }
  bool ApplyTreePositions(std::vector<CTreePosition*>& positions) override {
    // Only the first position of each call is logged, so the list must not be empty. The positions
    // are left as they are.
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
  // The copy is taken before the edit, as a record requires: it holds the old path while the live
  // resource already has the new one.
  auto saved = std::make_unique<CMediaResource>(host.m_resource);
  host.m_resource.SetPath("/new.png");
  CScreenAction media(CScreenAction::kMedia, std::move(saved), 0);
  ASSERT_TRUE(media.Apply(host, true));
  EXPECT_EQ(host.m_resource.GetPath(), "/old.png");
  EXPECT_TRUE(host.m_screensModified);
  EXPECT_EQ(host.m_modes, std::vector<int>{2});
  ASSERT_TRUE(media.Apply(host, false));
  EXPECT_EQ(host.m_resource.GetPath(), "/new.png");

  auto web = std::make_unique<CInternetOptions>(host.m_web);
  // Separate copies are kept for comparison because the saved settings move into the record and
  // are exchanged at each Apply.
  const CInternetOptions before = host.m_web;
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
  // Kind 12 lies outside the enumeration, which ends at 9. The other two records have valid kinds
  // but indexes where the host has no object.
  CScreenAction unknown(12, ObArray<CObjet>{});
  EXPECT_FALSE(unknown.Apply(host, true));
  CScreenAction missing(CScreenAction::kMedia, std::make_unique<CMediaResource>(), 5);
  EXPECT_FALSE(missing.Apply(host, true));
  CScreenAction noGroup(CScreenAction::kScreenGroup, std::make_unique<CScreenGroup>(), 3);
  EXPECT_FALSE(noGroup.Apply(host, true));
}

TEST(ScreenAction, AGroupWithTreeMovesReplaysThemInTheOppositeOrderNextTime) {
  CHost host;
  ObArray<CObjet> members;
  members.push_back(std::make_unique<CScreenAction>(CScreenAction::kTree, std::make_unique<CTreePosition>(1, -1, -1)));
  members.push_back(std::make_unique<CScreenAction>(CScreenAction::kTree, std::make_unique<CTreePosition>(2, -1, 1)));
  CScreenAction group(CScreenAction::kGroup, std::move(members));
  ASSERT_TRUE(group.Apply(host, true));
  ASSERT_TRUE(group.Apply(host, true));
  // The first Apply runs the members as 1, 2 and the second as 2, 1. Tree places depend on
  // neighbouring items, so moves made in one order have to be taken back in the reverse order.
  EXPECT_EQ(host.m_treeCalls, (std::vector<int>{1, 2, 2, 1}));
  // Two members in each of two applications give four switches to mode 0.
  EXPECT_EQ(host.m_modes, (std::vector<int>{0, 0, 0, 0}));  // tree records bring the question mode
}

TEST(ScreenAction, MergesOnlyQuestionAndRoutingEditsOfTheSameField) {
  auto make = [](std::int16_t kind, std::int32_t detail, std::uint32_t position) {
    // The record cannot be copied, so it is returned directly as a temporary, which C++17 builds
    // in place; returning a named local would not compile.
    return CScreenAction(kind, ObArray<CObjet>{}, CDWordArray{position}, detail);
  };
  // The first record always has position 1, and the column gives that of the next one. The refused
  // rows are, in order, a zero detail, a different position, and two kinds that never merge.
  const struct {
    std::int16_t kind;
    std::int32_t detail;
    std::uint32_t position;
    bool merges;
  } cases[] = {{4, 2, 1, true}, {6, 1003, 1, true}, {4, 0, 1, false}, {4, 2, 2, false},
               {0, 2, 1, false}, {7, 2, 1, false}};
  for (const auto& c : cases) {
    const CScreenAction first = make(c.kind, c.detail, 1);
    const CScreenAction next = make(c.kind, c.detail, c.position);
    EXPECT_EQ(first.CanMerge(next), c.merges) << c.kind << " " << c.detail << " " << c.position;
  }
  // Both kinds can merge, but not with each other, even when detail and position agree.
  EXPECT_FALSE(make(4, 2, 1).CanMerge(make(6, 2, 1)));
}

TEST(TreePosition, ADefaultPositionIsAFirstTopLevelItem) {
  const duvodi::CTreePosition position;
  EXPECT_EQ(position.m_item, -1);
  EXPECT_EQ(position.m_parent, -1);
  EXPECT_EQ(position.m_previous, -1);
}
