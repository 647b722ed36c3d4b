/*
 * Exercises a tree of captions in which groups own their captions, libraries hold plain pointers
 * to groups plus a number per caption, and a store owns both lists. The fixture is built afresh
 * for each test, so a test can remove or rename nodes without affecting the next. The checks go
 * from single nodes, through states and membership, to copying a whole store, where pointers have
 * to lead into the copies and not back to the originals.
 */
#include <gtest/gtest.h>

#include "campaign/model/CaptionLibrary.h"

namespace nuvra_wave {
namespace {

constexpr const char* kGroupID = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// A store with two groups (captions yes/no/maybe and high/low) and one
// library referring to both, with the states 1 (yes), 0 (no) and none.
class CaptionLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument ends up in Type. That it equals what GetType() gives for this group is a
    // coincidence of values: the two are checked separately below.
    auto answers = std::make_unique<CCaptionGroup>("Answers", kGroupID, 1);
    for (const char* text : {"yes", "no", "maybe"})
      answers->AddChild(std::make_unique<CCaption>(text, answers.get()));
    auto levels = std::make_unique<CCaptionGroup>("Levels");
    for (const char* text : {"high", "low"})
      levels->AddChild(std::make_unique<CCaption>(text, levels.get()));
    auto library = std::make_unique<CCaptionLibrary>("Main");
    library->AddChild(answers.get());
    library->AddChild(levels.get());
    library->SetCaptionState(answers->GetCaption(0), 1);
    library->SetCaptionState(answers->GetCaption(1), 0);
    // A state is a number, not a flag: this 3 has to come back unchanged from the library copy.
    library->SetCaptionState(levels->GetCaption(1), 3);
    // Moving the unique_ptr leaves the group at its address, so the pointers the library and the
    // captions took above stay valid.
    store.Groups.push_back(std::move(answers));
    store.Groups.push_back(std::move(levels));
    store.Libraries.push_back(std::move(library));
  }

  // Looks the group up on each call, by the push order in SetUp. Once SetCaptionLibraries has run,
  // this returns the replacement, not the group built here.
  CCaptionGroup& answers() { return *store.Groups[0]; }
  CCaptionLibrary& library() { return *store.Libraries[0]; }
  CCaptionLibraryStore store;
};

TEST_F(CaptionLibraryTest, NodesKnowTheirKindTypeAndIdentifier) {
  EXPECT_EQ(library().GetType(), 0);
  EXPECT_EQ(library().NodeKind, CCaptionLibraryBase::kKindLibrary);
  EXPECT_EQ(answers().GetType(), 1);
  EXPECT_EQ(answers().GetCaption(0)->GetType(), 2);
  EXPECT_EQ(answers().GetCaption(0)->NodeKind, CCaptionLibraryBase::kKindCaption);
  EXPECT_EQ(answers().Identifier.ToString(), kGroupID);
  EXPECT_EQ(answers().Type, 1);
  EXPECT_NE(answers().GetCaption(0)->Identifier, answers().GetCaption(1)->Identifier);
  // Indexes run from 0 to 2 here; one past the end or below zero gives null.
  EXPECT_EQ(answers().GetCaption(3), nullptr);
  EXPECT_EQ(library().GetGroup(-1), nullptr);
  answers().SetName("Réponses");
  EXPECT_EQ(static_cast<CCaptionLibraryBase&>(answers()).GetName(), "Réponses");

  // Letter case does not matter, but braces, a wrong length or a single non-hex digit make the
  // text unreadable.
  struct Case {
    const char* text;
    bool read;
  } cases[] = {{kGroupID, true},
               {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", true},
               {"short", false},
               {"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", false},
               {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FZ", false}};
  for (const auto& c : cases) {
    CCaptionLibrary node("n", c.text);
    EXPECT_EQ(node.Identifier == answers().Identifier, c.read) << c.text;
    // Unreadable text still leaves the node with an identifier that is not nil.
    EXPECT_FALSE(node.Identifier.IsNil());
  }
}

TEST_F(CaptionLibraryTest, StatesAndGroupsOfALibrary) {
  CCaption* maybe = answers().GetCaption(2);
  EXPECT_EQ(library().GetCaptionState(answers().GetCaption(0)), 1);
  // No state was set for this caption, and it reads as 0, just like the explicit 0 of "no".
  EXPECT_EQ(library().GetCaptionState(maybe), 0);
  library().SetCaptionState(maybe, 1);
  EXPECT_EQ(library().GetCaptionState(maybe), 1);
  EXPECT_TRUE(library().RemoveCaptionState(maybe));
  EXPECT_FALSE(library().RemoveCaptionState(maybe));
  EXPECT_TRUE(library().HasChild(&answers()));

  EXPECT_TRUE(library().RemoveGroup(&answers()));
  // Removing the group also drops the states of its captions: this one was 1.
  EXPECT_EQ(library().GetCaptionState(answers().GetCaption(0)), 0);
  EXPECT_FALSE(library().HasChild(&answers()));
  EXPECT_EQ(answers().Captions.size(), 3u);  // the group lives on in the store
  EXPECT_FALSE(library().RemoveGroup(&answers()));
  EXPECT_EQ(library().RemoveChild(store.Groups[1].get()), store.Groups[1].get());
  EXPECT_EQ(library().RemoveChild(store.Groups[1].get()), nullptr);
}

TEST_F(CaptionLibraryTest, GroupCaptionsAndBaseCaption) {
  EXPECT_EQ(answers().GetBaseCaption(), nullptr);  // nil base, no nil caption
  answers().BaseLabelID = answers().GetCaption(1)->Identifier;
  EXPECT_EQ(answers().GetBaseCaption(), answers().GetCaption(1));
  CCaption* no = answers().GetCaption(1);
  EXPECT_TRUE(answers().HasChild(no));
  // Unlike a library, a group gives up ownership here. Holding the result keeps the caption alive,
  // so the checks on the plain pointer below remain valid.
  auto removed = answers().RemoveChild(no);
  EXPECT_EQ(removed.get(), no);
  EXPECT_FALSE(answers().HasChild(no));
  EXPECT_EQ(answers().RemoveChild(no), nullptr);
  // Nil gets no special treatment in the search: a nil base matches a caption whose identifier is
  // nil.
  answers().GetCaption(0)->Identifier = SGuid{};
  answers().BaseLabelID = SGuid{};
  EXPECT_EQ(answers().GetBaseCaption(), answers().GetCaption(0));
}

TEST_F(CaptionLibraryTest, CopiesAreRelinkedByIdentifiers) {
  CaptionGroupList groups;
  CaptionLibraryList libraries;
  store.CopyCaptionLibraries(groups, libraries);
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(libraries.size(), 1u);
  CCaptionLibrary& copy = *libraries[0];
  EXPECT_EQ(copy.Identifier, library().Identifier);
  EXPECT_EQ(copy.Groups, (std::vector<CCaptionGroup*>{groups[0].get(), groups[1].get()}));
  EXPECT_EQ(groups[0]->GetCaption(0)->Group, groups[0].get());
  EXPECT_EQ(groups[0]->GetCaption(0)->Identifier, answers().GetCaption(0)->Identifier);
  EXPECT_EQ(copy.GetCaptionState(groups[0]->GetCaption(0)), 1);
  EXPECT_EQ(copy.GetCaptionState(groups[0]->GetCaption(1)), 0);
  EXPECT_EQ(copy.GetCaptionState(groups[0]->GetCaption(2)), 0);
  EXPECT_EQ(copy.GetCaptionState(groups[1]->GetCaption(1)), 3);
  // Three states were set, but the copy holds 3 + 2 = 5 entries, those without a state being
  // filled in as 0.
  EXPECT_EQ(copy.States.size(), 5u);  // every caption of a referenced group

  // A group the copies do not hold is left out of the library copy.
  CCaptionLibrary partial(library(), {groups[1].get()});
  EXPECT_EQ(partial.Groups.size(), 1u);
  EXPECT_EQ(partial.GetCaptionState(groups[0]->GetCaption(0)), 0);

  // Taken before the hand-over, which empties the list; the store must hold this very object
  // afterwards, not another copy.
  CCaptionGroup* kept = groups[0].get();
  store.SetCaptionLibraries(groups, libraries);
  EXPECT_TRUE(groups.empty());
  EXPECT_EQ(store.Groups[0].get(), kept);
  EXPECT_EQ(store.Libraries[0]->Groups[0], kept);

  CaptionGroupList more;
  CaptionLibraryList moreLibraries;
  store.CopyCaptionLibraries(more, moreLibraries);
  FreeCaptionLibraries(more, moreLibraries);
  EXPECT_TRUE(more.empty());
  EXPECT_TRUE(moreLibraries.empty());
}

}  // namespace
}  // namespace nuvra_wave
