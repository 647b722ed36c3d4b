// The right pane's pages in the real main window at 1024x720 and 1380x900:
// every control of each kind of page can be scrolled into view behind a
// shown bar and found by the pointer, and no label,
// box or button is narrower than its text. The buttons of optional features
// are given their longer, active caption on one question of each kind.
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/frame/QuestionSubPage.h"
#include "authoring/shell/frame/RightPage.h"
#include "authoring/shell/frame/RightView.h"
#include "nuvcmn/Question.h"
#include "platform/ui/Panes.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "samples/CoffeeSurvey.h"

namespace {

// The controls a user meets on a page: its children and those of the panels
// it is made of, shown ones only.
void Controls(wxWindow& root, std::vector<wxWindow*>& out) {
  for (wxWindow* child : root.GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    const bool panel = dynamic_cast<duvodi::CQuestionSubPage*>(child) || child->GetClassInfo() == wxCLASSINFO(wxPanel);
    if (panel)
      Controls(*child, out);
    else
      out.push_back(child);
  }
}

// The text a control shows, when it is one that shows its label.
bool LabelOf(wxWindow& control, wxString& text) {
  if (dynamic_cast<wxBitmapButton*>(&control)) return false;
  if (!dynamic_cast<wxStaticText*>(&control) && !dynamic_cast<wxCheckBox*>(&control) &&
      !dynamic_cast<wxRadioButton*>(&control) && !dynamic_cast<wxButton*>(&control))
    return false;
  text = wxControl::RemoveMnemonics(control.GetLabel());
  return !text.empty();
}

// The name a question's page has in the pictures, null for none.
const char* KindName(const CQuestion& q) {
  if (!q.EstQuestion()) return nullptr;
  switch (q.GetTypeQuestion()) {
    case nuv::kTypeClosed: return "closed";
    case nuv::kTypeDate: return "date";
    case nuv::kTypeOpen: return "open";
    case nuv::kTypeNumeric: return "numeric";
    default: return nullptr;
  }
}

}  // namespace

class PageLayoutTest : public pagetest::QuestionPageTest {
 protected:
  std::unique_ptr<CQuestionnaire> Sample() override {
    std::unique_ptr<CQuestionnaire> q = nuvsample::MakeCoffeeSurvey();
    // Active features: the longer captions of the state buttons.
    for (int i = 0; i < q->GetNbreQuestion(); ++i) {
      CQuestion& x = *q->GetAdrQuestion(i);
      x.m_rotationType = 1;
      if (x.EstQuestion()) x.m_importType = 1;
      if (x.EstChapitre()) x.m_ivrNumber = "12";
      if (x.EstQuestion() && x.GetTypeQuestion() == nuv::kTypeOpen) x.m_fastFinderBase = "DSN=clients";
    }
    return q;
  }

  // The first question of each kind of page: chapter, loop, and each type.
  std::vector<int> OneOfEachKind() {
    std::vector<int> out;
    std::vector<std::string> seen;
    for (int i = 0; i < Model().GetNbreQuestion(); ++i) {
      const CQuestion& q = Live(i);
      const std::string kind = std::to_string(q.GetTypeElement()) + "/" + std::to_string(q.GetTypeQuestion());
      if (std::find(seen.begin(), seen.end(), kind) != seen.end()) continue;
      seen.push_back(kind);
      out.push_back(i);
    }
    return out;
  }

  duvodi::CRightPage* Show(int index) {
    duvodi::CLeftView* left = app->GetLeftView(false);
    if (!left) return nullptr;
    left->GetTree()->SelectOnly(duvodi::FindTreeItemByData(*left->GetTree(), index));
    duvodi::CRightView* view = app->GetRightView();
    duvodi::CRightPage* page = nullptr;
    nuvtest::PumpUntil([&] {
      page = dynamic_cast<duvodi::CRightPage*>(view->GetShownPage());
      return page && page->IsShownOnScreen() && page->GetQuestion() == index;
    });
    nuvtest::PumpRounds(10);
    return page && page->GetQuestion() == index ? page : nullptr;
  }

  static constexpr int kNarrowest = 160;
  int m_defaultDocked = 0;

  void CheckAtSize(const wxSize& size) {
    ASSERT_TRUE(nuvtest::SizeWindow(*frame, wxRect(wxPoint(0, 0), size)));
    nuvtest::PumpRounds(20);
    ASSERT_EQ(frame->GetSize(), size);
    // The docked property pane is shown, at its default width.
    ASSERT_NE(frame->GetPropertyBar(), nullptr);
    ASSERT_TRUE(frame->GetPropertyBar()->IsShownOnScreen());
    duvodi::CRightView& view = *app->GetRightView();
    const std::vector<int> questions = OneOfEachKind();
    ASSERT_GE(questions.size(), 5u);
    for (int index : questions) {
      duvodi::CRightPage* page = Show(index);
      ASSERT_NE(page, nullptr) << index;
      // Each question's page as a user opens it at this size (the README's pictures).
      if (const char* kind = KindName(Live(index)))
        pagetest::KeepPicture(*frame, std::string("duvodi-") + kind + "-page-" + std::to_string(size.x) + "x" +
                                          std::to_string(size.y));
      const std::string where = std::to_string(size.x) + "x" + std::to_string(size.y) + " question " +
                                std::to_string(index) + " (" + Live(index).GetShortcut() + ") ";
      // The pane scrolls over the whole page, and the page holds what it needs.
      EXPECT_GE(view.GetVirtualSize().x, page->GetSize().x) << where;
      EXPECT_GE(view.GetVirtualSize().y, page->GetSize().y) << where;
      EXPECT_GE(page->GetSize().x, page->GetNeededSize().x) << where;
      EXPECT_GE(page->GetSize().y, page->GetNeededSize().y) << where;
      // The docked pane yields first: a sideways bar only once it is at its narrowest.
      const int docked = platform::ui::GetDockedExtent(frame->GetAuiManager(), duvodi::CMainFrame::kIdPropertyBar);
      EXPECT_GE(docked, kNarrowest) << where;
      EXPECT_LE(docked, m_defaultDocked) << where;
      if (view.GetVirtualSize().x > view.GetClientSize().x) EXPECT_EQ(docked, kNarrowest) << where << "a sideways bar";
      if (docked < m_defaultDocked) EXPECT_LE(view.GetVirtualSize().x, view.GetClientSize().x + 1) << where;
      // Where the page exceeds the pane, a plain bar shows and takes its room
      // (an overlay bar shows only under a resting pointer).
      if (view.GetVirtualSize().x > view.GetClientSize().x)
        EXPECT_LT(view.GetClientSize().y, view.GetSize().y) << where << "no horizontal bar";
      if (view.GetVirtualSize().y > view.GetClientSize().y)
        EXPECT_LT(view.GetClientSize().x, view.GetSize().x) << where << "no vertical bar";
      std::vector<wxWindow*> controls;
      Controls(*page, controls);
      ASSERT_GT(controls.size(), 3u) << where;
      for (wxWindow* control : controls) {
        const wxString name = control->GetLabel().empty() ? wxString(control->GetClassInfo()->GetClassName()) : control->GetLabel();
        const std::string what = where + name.utf8_string() + ": ";
        wxString text;
        if (LabelOf(*control, text)) {
          EXPECT_GE(control->GetSize().x, control->GetTextExtent(text).x) << what;
        }
        const wxRect inPage(page->ScreenToClient(control->GetScreenPosition()), control->GetSize());
        EXPECT_GE(inPage.x, 0) << what;
        EXPECT_GE(inPage.y, 0) << what;
        EXPECT_LE(inPage.GetRight(), page->GetSize().x - 1) << what;
        EXPECT_LE(inPage.GetBottom(), page->GetSize().y - 1) << what;
        // Scrolled to, its top-left corner is in the pane.
        int unitX = 1, unitY = 1;
        view.GetScrollPixelsPerUnit(&unitX, &unitY);
        view.Scroll(inPage.x / std::max(1, unitX), inPage.y / std::max(1, unitY));
        nuvtest::PumpRounds(2);
        const wxRect pane(view.ClientToScreen(wxPoint(0, 0)), view.GetClientSize());
        EXPECT_TRUE(pane.Contains(control->GetScreenPosition())) << what;
        // And the pointer put there finds it: no other pane lies over it.
        const wxPoint inside = control->GetScreenPosition() + wxPoint(std::min(4, control->GetSize().x / 2),
                                                                      std::min(4, control->GetSize().y / 2));
        wxUIActionSimulator().MouseMove(inside);
        nuvtest::PumpRounds(2);
        wxWindow* hit = wxFindWindowAtPoint(wxGetMousePosition());
        while (hit && hit != control) hit = hit->GetParent();
        EXPECT_EQ(hit, control) << what << "under the pointer: "
                                << (wxFindWindowAtPoint(inside) ? wxString(wxFindWindowAtPoint(inside)->GetClassInfo()->GetClassName())
                                                                : wxString("nothing"));
      }
      view.Scroll(0, 0);
    }
  }
};

TEST_F(PageLayoutTest, EveryControlCanBeReachedAndShowsItsWholeText) {
  // The docked pane's default width, in a frame wide enough for any page.
  ASSERT_TRUE(nuvtest::SizeWindow(*frame, wxRect(0, 0, 1900, 1000)));
  nuvtest::PumpRounds(20);
  m_defaultDocked = platform::ui::GetDockedExtent(frame->GetAuiManager(), duvodi::CMainFrame::kIdPropertyBar);
  ASSERT_GT(m_defaultDocked, kNarrowest);
  CheckAtSize(wxSize(1024, 720));
  CheckAtSize(wxSize(1380, 900));
  // Wide again: the pane has its width back.
  ASSERT_TRUE(nuvtest::SizeWindow(*frame, wxRect(0, 0, 1900, 1000)));
  EXPECT_TRUE(nuvtest::PumpUntil([&] {
    return platform::ui::GetDockedExtent(frame->GetAuiManager(), duvodi::CMainFrame::kIdPropertyBar) == m_defaultDocked;
  }));
}
