// The buttons of optional features on each page of the right pane: the
// caption says active or inactive, and an active one's text is red, on the
// sample opened in the real window with the first chapter, loop, closed,
// numeric and open question given the feature and the second left without.
#include <wx/button.h>

#include <string>
#include <vector>

#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/frame/RightChapterPage.h"
#include "authoring/shell/frame/RightClosedPage.h"
#include "authoring/shell/frame/RightLoopPage.h"
#include "authoring/shell/frame/RightNumericPage.h"
#include "authoring/shell/frame/RightQuestionPage.h"
#include "authoring/shell/frame/RightView.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "samples/CoffeeSurvey.h"

namespace {

// Builds a sample in which the first question of each kind has its optional features set and the
// second has them cleared, then selects each in the tree and compares the page's buttons with that
// state. The indexes gathered while the sample is prepared are kept in the fixture, and the test
// body walks them again, so both sides agree that the front index of a kind is the active one.
// kKinds serves both as the number of kinds and as the answer for a question that belongs to none.
enum Kind { kChapter, kLoop, kClosed, kNumeric, kOpen, kKinds };

// Chapters and loops are recognised before the type is looked at. A loop of type kLoopCounter
// gives kKinds, so it never takes one of the two loop places.
Kind KindOf(const CQuestion& q) {
  if (q.EstChapitre()) return kChapter;
  if (q.EstBoucle()) return q.GetTypeQuestion() == nuv::kLoopCounter ? kKinds : kLoop;
  switch (q.GetTypeQuestion()) {
    case nuv::kTypeClosed: return kClosed;
    case nuv::kTypeNumeric: return kNumeric;
    case nuv::kTypeOpen: return kOpen;
    default: return kKinds;
  }
}

// The first two of each kind, in questionnaire order.
std::vector<std::vector<int>> FirstTwoOfEachKind(const CQuestionnaire& q) {
  std::vector<std::vector<int>> out(kKinds);
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const Kind kind = KindOf(q.GetQuestion(i));
    // The kKinds test has to come first, because out[kKinds] would be one past the end. With
    // closed questions at 3, 5 and 8, the closed list becomes {3, 5}.
    if (kind != kKinds && out[kind].size() < 2) out[kind].push_back(i);
  }
  return out;
}

// The shown button of that id under `root` (every page keeps its own, and
// other controls may share the id).
wxButton* Shown(wxWindow& root, int id) {
  for (wxWindow* child : root.GetChildren()) {
    // A hidden child is skipped with everything below it, so a button on a hidden page is not
    // found even if its own flag says shown.
    if (!child->IsShown()) continue;
    if (auto* button = dynamic_cast<wxButton*>(child); button && child->GetId() == id) return button;
    if (wxButton* found = Shown(*child, id)) return found;
  }
  return nullptr;
}

}  // namespace

class StateButtonsTest : public pagetest::QuestionPageTest {
 protected:
  std::unique_ptr<CQuestionnaire> Sample() override {
    std::unique_ptr<CQuestionnaire> q = nuvsample::MakeCoffeeSurvey();
    const auto kinds = FirstTwoOfEachKind(*q);
    for (int kind = 0; kind < kKinds; ++kind) {
      for (int index : kinds[static_cast<std::size_t>(kind)]) {
        CQuestion& x = *q->GetAdrQuestion(index);
        // front() is safe here because the loop body does not run for a kind without questions.
        const bool active = index == kinds[static_cast<std::size_t>(kind)].front();
        x.m_rotationType = active ? 1 : 0;
        if (kind == kClosed) x.m_linkType = active ? 1 : 0;
        if (kind == kClosed || kind == kNumeric || kind == kOpen) x.m_importType = active ? 1 : 0;
        if (kind == kOpen) x.m_fastFinderBase = active ? "DSN=clients" : "";
        if (kind == kChapter) x.m_ivrNumber = active ? "12" : "";
        // Only the second loop is changed here; the first keeps the link values the sample gave
        // it.
        if (kind == kLoop && !active) x.m_linkType = 0, x.m_linkSource = 0;
      }
    }
    kinds_ = kinds;
    return q;
  }
  std::vector<std::vector<int>> kinds_;
};

TEST_F(StateButtonsTest, EachPageShowsCaptionAndColourOfItsFeatures) {
  struct Button {
    Kind kind;
    int id;
    const char* active;
    const char* inactive;
  } buttons[] = {
      {kChapter, duvodi::CRightChapterPage::IDC_ROTATION, "Rotation (active)...", "Rotation (inactive)..."},
      {kChapter, duvodi::CRightChapterPage::IDC_IVR, "SVI (active)...", "SVI (inactive)..."},
      {kLoop, duvodi::CRightLoopPage::IDC_ROTATION, "Rotation (active)...", "Rotation (inactive)..."},
      {kClosed, duvodi::CRightClosedPage::IDC_ROTATION, "Rotation (active)...", "Rotation (inactive)..."},
      {kClosed, duvodi::CRightClosedPage::IDC_LINKS, "Liaison (active)...", "Liaison (inactive)..."},
      {kClosed, duvodi::CRightQuestionPage::IDC_IMPORT, "Importation (active)...", "Importation (inactive)..."},
      {kNumeric, duvodi::CRightQuestionPage::IDC_IMPORT, "Importation (active)...", "Importation (inactive)..."},
      {kOpen, duvodi::CRightQuestionPage::IDC_IMPORT, "Importation (active)...", "Importation (inactive)..."},
      {kOpen, duvodi::CRightOpenPage::IDC_FAST_FINDER, "Fast Finder (actif)...", "Fast Finder (inactif)..."},
  };
  for (const Button& b : buttons) {
    const auto& indexes = kinds_[static_cast<std::size_t>(b.kind)];
    // With fewer than two questions the inactive case, or both, would go unchecked without notice.
    ASSERT_EQ(indexes.size(), 2u) << b.active;
    for (int index : indexes) {
      const bool active = index == indexes.front();
      SCOPED_TRACE(Live(index).GetShortcut() + (active ? " active" : " inactive"));
      duvodi::CLeftView* view = app->GetLeftView(false);
      view->GetTree()->SelectOnly(duvodi::FindTreeItemByData(*view->GetTree(), index));
      nuvtest::PumpRounds(5);
      wxWindow* right = app->GetMainFrame();
      ASSERT_NE(right, nullptr);
      wxButton* button = nullptr;
      // The predicate stores what it finds, so the button that ends the wait is the one examined
      // below.
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return (button = Shown(*right, b.id)) != nullptr; }))
          << b.active;
      EXPECT_EQ(button->GetLabel().utf8_string(), active ? b.active : b.inactive);
      // The comparison is itself compared with active: red is required of the first question, and
      // any colour but this exact red passes for the second.
      EXPECT_EQ(button->GetForegroundColour() == wxColour(200, 0, 0), active) << b.active;
    }
  }
}
