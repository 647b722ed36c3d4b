/*
 * Drives the right-hand pane against a real frame and an edited sample questionnaire, and checks
 * which page it shows and what each edit writes back. A test builds the fixture, calls
 * OnInitialUpdate to get the pages, then ShowQuestion to load one of them. Controls are then
 * clicked or sent events, and the question object and the document's undo position are read to see
 * the result. Question data that a test needs is set straight on the object before ShowQuestion,
 * since the page takes its state from there. Without a display the tests are skipped.
 */
#include "authoring/shell/frame/RightView.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "FrameTestUtil.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/shell/frame/RightChapterPage.h"
#include "authoring/shell/frame/RightDatePage.h"
#include "authoring/shell/frame/RightLoopPage.h"
#include "authoring/properties/ResponseList.h"
#include "authoring/shell/frame/RightQuestionPage.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"

using duvodi::CRightView;

namespace {

// The sample questionnaire (chapter 0, questions 1 to 3) with a loop of two
// iterations appended (question 4).
struct RightViewFixture : CFrameFixture {
  // The loop is added before the view exists, so it is already question 4 when the pages first
  // load. The view is a child window of the frame and the fixture keeps a plain pointer to it.
  RightViewFixture() {
    CQuestionnaire& q = *document->GetEditedQuestionnaire();
    auto loop = std::make_unique<CQuestion>(nuv::kElementLoop, 0, "MARQUES");
    loop->AddModalite(std::make_unique<CModalite>(1, "Arabica"));
    loop->AddModalite(std::make_unique<CModalite>(2, "Robusta"));
    q.AddQuestion(std::move(loop));
    view = new CRightView(frame, *document);
    view->SetSize(400, 300);
  }
  CRightView* view = nullptr;
};

// The page covers the pane and has the room it needs; the pane scrolls over it.
void ExpectFillsThePane(CRightView& view, duvodi::CRightPage& page) {
  // Each side must reach the larger of the pane and the page's need. In a pane 400 wide, a page
  // needing 520 must be at least 520 wide, and the virtual size must cover it too so that
  // scrolling reaches the edge; a page needing 300 must still fill the 400.
  const wxSize size = page.GetSize(), need = page.GetNeededSize(), pane = view.GetClientSize();
  EXPECT_GE(size.x, std::max(pane.x, need.x)) << page.GetQuestion();
  EXPECT_GE(size.y, std::max(pane.y, need.y)) << page.GetQuestion();
  EXPECT_GE(view.GetVirtualSize().x, size.x) << page.GetQuestion();
  EXPECT_GE(view.GetVirtualSize().y, size.y) << page.GetQuestion();
}

}  // namespace

TEST(RightView, BeforeItsFirstUpdateTheViewOnlyRemembersTheQuestion) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RightViewFixture f;
  // No page exists yet, so the number is only stored. OnInitialUpdate creates the pages and shows
  // question 1 without a second ShowQuestion.
  f.view->ShowQuestion(1);
  EXPECT_EQ(f.view->GetCurrentQuestion(), 1);
  EXPECT_EQ(f.view->GetQuestionPage(), nullptr);
  f.view->OnInitialUpdate();
  ASSERT_NE(f.view->GetQuestionPage(), nullptr);
  EXPECT_EQ(f.view->GetShownPage(), f.view->GetQuestionPage());
  EXPECT_EQ(f.view->GetQuestionPage()->GetQuestion(), 1);
}

TEST(RightView, ThePageFollowsTheKindOfTheQuestion) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RightViewFixture f;
  f.view->OnInitialUpdate();
  // The page pointers are read after OnInitialUpdate because they are null before it. The number
  // -1 stands for no question and must leave no page shown.
  struct Case {
    int question;
    wxWindow* page;
  } cases[] = {{0, f.view->GetChapterPage()}, {1, f.view->GetQuestionPage()}, {4, f.view->GetLoopPage()},
               {-1, nullptr}};
  for (const Case& c : cases) {
    f.view->ShowQuestion(c.question);
    EXPECT_EQ(f.view->GetShownPage(), c.page) << c.question;
    if (c.page) {
      // The cast holds because every non-null entry of the table came from one of the view's page
      // getters.
      ExpectFillsThePane(*f.view, *static_cast<duvodi::CRightPage*>(c.page));
    }
  }
  f.view->ShowQuestion(1);
  EXPECT_EQ(f.view->GetQuestionPage()->GetResponseList()->GetItemCount(), 3);
  EXPECT_EQ(f.view->GetQuestionPage()->GetCaptionText(), wxString::FromUTF8("À quelle fréquence buvez-vous du café ?"));
  f.view->ShowQuestion(4);
  EXPECT_EQ(f.view->GetLoopPage()->GetItemList()->GetItemCount(), 2);
}

TEST(RightView, SelectInPageActsOnlyForTheCurrentQuestion) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RightViewFixture f;
  f.view->OnInitialUpdate();
  f.view->ShowQuestion(1);
  // A closed question opens on its last response.
  EXPECT_EQ(f.view->GetQuestionPage()->GetSelectedItem(), 2);
  f.view->SelectInPage(1, 0);
  EXPECT_EQ(f.view->GetQuestionPage()->GetSelectedItem(), 0);
  // Question 1 is still shown, so a selection meant for question 2 is dropped and item 0 stays
  // selected.
  f.view->SelectInPage(2, 1);
  EXPECT_EQ(f.view->GetQuestionPage()->GetSelectedItem(), 0);
  f.view->ShowQuestion(4);
  f.view->SelectInPage(4, 1);
  EXPECT_EQ(f.view->GetLoopPage()->GetSelectedItem(), 1);
  f.view->ShowQuestion(0);
  f.view->SelectInPage(0, 1);  // a chapter has nothing to select
  EXPECT_EQ(f.view->GetShownPage(), f.view->GetChapterPage());
}

TEST(RightView, ResizingRefitsTheShownPage) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RightViewFixture f;
  f.view->OnInitialUpdate();
  f.view->ShowQuestion(1);
  f.view->SetSize(500, 350);
  // The size event is handed to the view directly, so the refit has run before the check without
  // waiting for the event loop.
  wxSizeEvent size(f.view->GetSize(), f.view->GetId());
  f.view->ProcessWindowEvent(size);
  ExpectFillsThePane(*f.view, *f.view->GetQuestionPage());
}

TEST(RightView, LoopTypesEnableTheStopFlagAndEachChangeIsOneStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RightViewFixture f;
  f.view->SetSize(700, 600);
  f.view->OnInitialUpdate();
  CQuestion& loop = *f.document->GetEditedQuestionnaire()->GetAdrQuestion(4);
  // The type is set on the object, outside the undo list, and before ShowQuestion so that the page
  // loads with the stop box disabled.
  loop.SetTypeQuestion(1);
  f.view->ShowQuestion(4);
  duvodi::CRightLoopPage* page = f.view->GetLoopPage();
  auto* stops = dynamic_cast<wxCheckBox*>(page->FindWindow(duvodi::CRightLoopPage::IDC_STOPS));
  ASSERT_NE(stops, nullptr);
  EXPECT_FALSE(stops->IsEnabled());
  // A click with the pointer, then the control shown as the click left it.
  auto click = [&](int id) {
    // An ASSERT in this lambda ends the lambda only; the test goes on after it.
    wxWindow* control = page->FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    auto* radio = dynamic_cast<wxRadioButton*>(control);
    auto* box = dynamic_cast<wxCheckBox*>(control);
    // The old state is read before the click because a check box is done when its value has
    // flipped. A radio button is done when it is on, which also holds at once for one that was
    // already on.
    const bool ticked = box && box->GetValue();
    ASSERT_TRUE(nuvtest::ClickAt(*control)) << id;
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return radio ? radio->GetValue() : box && box->GetValue() != ticked; }, 30000))
        << id << " did not take the click";
  };
  // Starting from type 1, the types become 3, 2 and 4, one undo step each. The repeated last case
  // clicks a button already on and must add none, so the position rises by 3 over four clicks.
  struct Case {
    int radio;
    std::int16_t type;
    bool stopsEnabled;
  } cases[] = {{duvodi::CRightLoopPage::IDC_PRELIMINARY, 3, true}, {duvodi::CRightLoopPage::IDC_EACH, 2, false},
               {duvodi::CRightLoopPage::IDC_COUNT, 4, true}, {duvodi::CRightLoopPage::IDC_COUNT, 4, true}};
  int steps = f.document->UndoList().GetPosition();
  for (const Case& c : cases) {
    // Compared before the click, since the click itself changes the type.
    const bool changes = loop.GetTypeQuestion() != c.type;
    click(c.radio);
    EXPECT_EQ(loop.GetTypeQuestion(), c.type);
    EXPECT_EQ(stops->IsEnabled(), c.stopsEnabled);
    if (changes) ++steps;
    EXPECT_EQ(f.document->UndoList().GetPosition(), steps) << c.type;
  }
  click(duvodi::CRightLoopPage::IDC_STOPS);
  EXPECT_TRUE(loop.m_display);
  // The probability base shows with its box; cleared, it is no base.
  auto* base = dynamic_cast<wxTextCtrl*>(page->FindWindow(duvodi::CRightLoopPage::IDC_BASE));
  EXPECT_FALSE(base->IsShown());
  click(duvodi::CRightLoopPage::IDC_PROBABILITY);
  EXPECT_TRUE(base->IsShown());
  // Setting the text raises the control's text event, so the question follows without further
  // help.
  base->SetValue("12.5");
  EXPECT_EQ(loop.m_maximum, 12.5);
  base->SetValue("");
  EXPECT_EQ(loop.m_maximum, nuv::kNotSet);
  // The stop flag, the probability box, and the base's two edits merged into one.
  EXPECT_EQ(f.document->UndoList().GetPosition(), steps + 3);
}

TEST(RightView, DateBoundsFollowTheirBoxesAndTheModeLeavesThemAlone) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using duvodi::CRightDatePage;
  // Expected flags by mode: with both bounds present, mode 0 enables all four, and mode 1 only the
  // first and third, the dates. Mode 2 with a minimum alone enables just the second, the time of
  // that minimum. With no bound nothing is enabled, whatever the mode.
  struct Enabling {
    int mode;
    bool hasMin, hasMax;
    std::array<bool, 4> expected;
  } table[] = {{0, true, true, {true, true, true, true}},   {1, true, true, {true, false, true, false}},
               {2, true, false, {false, true, false, false}}, {0, false, false, {false, false, false, false}}};
  for (const Enabling& e : table) EXPECT_EQ(CRightDatePage::Enabling(e.mode, e.hasMin, e.hasMax), e.expected);
  // OLE dates count days from 30 December 1899, with the time as a fraction: 1 January 2000 is
  // 36526 and noon adds 0.5. The tolerance of 1e-9 day is under a tenth of a millisecond.
  EXPECT_NEAR(CRightDatePage::ToOle(wxDateTime(1, wxDateTime::Jan, 2000, 12, 0, 0)), 36526.5, 1e-9);

  RightViewFixture f;
  f.view->SetSize(700, 700);
  f.view->OnInitialUpdate();
  CQuestion& date = *f.document->GetEditedQuestionnaire()->GetAdrQuestion(2);
  date.SetTypeQuestion(nuv::kTypeDate);
  date.m_dateKind = 0;
  date.m_minimum = 36526.5;  // 1 January 2000 at noon
  // An unset maximum loads as a cleared box, which is why its date control is disabled below.
  date.m_maximum = nuv::kNotSet;
  f.view->ShowQuestion(2);
  wxWindow* page = f.view->GetQuestionPage()->GetDatePage();
  ASSERT_EQ(f.view->GetQuestionPage()->GetShownSubPage(), page);
  auto* hasMin = dynamic_cast<wxCheckBox*>(page->FindWindow(CRightDatePage::IDC_HAS_MIN));
  auto* maxDate = page->FindWindow(CRightDatePage::IDC_MAX_DATE);
  EXPECT_TRUE(hasMin->GetValue());
  EXPECT_TRUE(page->FindWindow(CRightDatePage::IDC_MIN_TIME)->IsEnabled());
  EXPECT_FALSE(maxDate->IsEnabled());
  // SetValue on a check box or radio button raises no event, so the command event is sent by hand
  // after it. The control must already hold its new value by then.
  auto send = [&](wxWindow* control, wxEventType type) {
    wxCommandEvent e(type, control->GetId());
    e.SetEventObject(control);
    control->ProcessWindowEvent(e);
  };
  const int steps = f.document->UndoList().GetPosition();
  // Date only: the stored bound is not recomputed.
  auto* dateOnly = dynamic_cast<wxRadioButton*>(page->FindWindow(CRightDatePage::IDC_DATE));
  dateOnly->SetValue(true);
  send(dateOnly, wxEVT_RADIOBUTTON);
  EXPECT_EQ(date.m_dateKind, 1);
  EXPECT_EQ(date.m_minimum, 36526.5);
  EXPECT_FALSE(page->FindWindow(CRightDatePage::IDC_MIN_TIME)->IsEnabled());
  // Clearing the box drops the bound to kNotSet, and ticking it again rebuilds the bound from the
  // pickers. As the mode is now date only, 36526.5 comes back as 36526.0.
  hasMin->SetValue(false);
  send(hasMin, wxEVT_CHECKBOX);
  EXPECT_EQ(date.m_minimum, nuv::kNotSet);
  hasMin->SetValue(true);
  send(hasMin, wxEVT_CHECKBOX);
  // The pickers still hold the loaded day; date only keeps the whole day.
  EXPECT_EQ(date.m_minimum, 36526.0);
  // The mode, then the minimum's three edits merged into one step.
  EXPECT_EQ(f.document->UndoList().GetPosition(), steps + 2);
}

TEST(RightView, ASixthLoopItemMakesSixIterations) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RightViewFixture f;
  f.view->SetSize(700, 600);
  f.view->OnInitialUpdate();
  CQuestion& loop = *f.document->GetEditedQuestionnaire()->GetAdrQuestion(4);
  // Items 3 to 5 join the fixture's two. They bypass the page, so the iteration count is set to 5
  // by hand to match.
  for (int id = 3; id <= 5; ++id) loop.AddModalite(std::make_unique<CModalite>(id, "item" + std::to_string(id)));
  loop.m_maxResponses = 5;
  f.view->ShowQuestion(4);
  duvodi::CResponseList* items = f.view->GetLoopPage()->GetItemList();
  ASSERT_EQ(items->GetItemCount(), 5);
  const int steps = f.document->UndoList().GetPosition();
  items->InsertResponse("Moka", false);
  EXPECT_EQ(loop.GetNbreModalite(), 6);
  EXPECT_EQ(loop.GetModalite(5).GetShortCaption(), "Moka");
  // The count rises from 5 to 6 together with the new item, and both belong to a single undo step.
  EXPECT_EQ(loop.m_maxResponses, 6);
  EXPECT_EQ(f.document->UndoList().GetPosition(), steps + 1);
  auto* iterations = dynamic_cast<wxComboBox*>(f.view->GetLoopPage()->FindWindow(duvodi::CRightLoopPage::IDC_ITERATIONS));
  ASSERT_NE(iterations, nullptr);
  EXPECT_EQ(iterations->GetValue(), "6");
  EXPECT_EQ(iterations->GetCount(), 6u);
  // Fewer iterations than items is allowed: six items stay while the count drops to 2.
  iterations->SetValue("2");
  EXPECT_EQ(loop.m_maxResponses, 2);
  // The position counts the steps done, so the latest one is at position minus one.
  EXPECT_EQ(f.document->UndoList().GetAt(f.document->UndoList().GetPosition() - 1)->GetDetail(),
            duvodi::CRightLoopPage::kDetailIterations);
}
