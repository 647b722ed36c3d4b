// The fast-entry form under the test display, driven with key strokes only:
// a questionnaire walked end to end (chapters, closed single and multiple
// questions with exclusive, other and no-answer responses and semi-open
// answers, numbers, open texts, dates and times, a counter loop), the
// engine's answers checked after every step; refusals, stop lists, the
// bookmark, F10 and the end of the questionnaire.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>
#include <wx/choice.h>
#include <wx/uiaction.h>

#include "OdbcTestSupport.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntryPages.h"
#include "authoring/fastentry/FastFinder.h"
#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/odbc/Odbc.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace duvodi;
using nuvtest::AddElement;

// The numbers are the element ids given to AddElement, in questionnaire order. Slot turns one of
// them into an engine position, which is a different number because loop iterations take slots of
// their own.
enum Id : int { kC1 = 1, kS, kM, kN, kO, kD, kT, kDT, kC2, kK, kKN, kE };

// C1 { S (3, other, no answer), M (4, max 3, r4 exclusive), N 0..100, O, D
// date, T time, DT date and time }, C2 { K counter (3) { KN 0..9 } }, E.
std::unique_ptr<CQuestionnaire> MakeEntrySurvey() {
  using namespace nuv;
  auto q = std::make_unique<CQuestionnaire>();
  q->SetName("entry");
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  AddElement(*q, kC1, kElementChapter, kTypeUnknown, 1, "C1");
  // S has three responses, so in the form 1 to 3 are its own, 4 is "other" and 5 is "no answer";
  // the tests below type these numbers.
  CQuestion* s = AddElement(*q, kS, kElementQuestion, kTypeClosed, 2, "S", 3);
  s->m_allowDK = true;
  s->m_semiOpen = true;
  auto so = std::make_unique<CSemiOpen>(11, "Thé");
  so->SetState(2);
  s->AddSemiOpen(std::move(so));
  CQuestion* m = AddElement(*q, kM, kElementQuestion, kTypeClosed, 2, "M", 4);
  m->m_multiple = true;
  m->m_maxResponses = 3;
  m->GetAdrModalite(3)->SetExclusive(true);
  CQuestion* n = AddElement(*q, kN, kElementQuestion, kTypeNumeric, 2, "N");
  n->m_minimum = 0;
  n->m_maximum = 100;
  AddElement(*q, kO, kElementQuestion, kTypeOpen, 2, "O");
  // The three date questions differ in m_dateKind: 1 asks for a date, 2 for a time and 0 for both
  // in one answer, which the form reads from two edits.
  AddElement(*q, kD, kElementQuestion, kTypeDate, 2, "D")->m_dateKind = 1;
  AddElement(*q, kT, kElementQuestion, kTypeDate, 2, "T")->m_dateKind = 2;
  AddElement(*q, kDT, kElementQuestion, kTypeDate, 2, "DT")->m_dateKind = 0;
  AddElement(*q, kC2, kElementChapter, kTypeUnknown, 1, "C2");
  // At most 3 iterations. KN below sits at level 3, inside the loop, and so has a slot per
  // iteration, which Slot finds with {1} or {2}.
  AddElement(*q, kK, kElementLoop, kLoopCounter, 2, "K")->m_maxResponses = 3;
  CQuestion* kn = AddElement(*q, kKN, kElementQuestion, kTypeNumeric, 3, "KN");
  kn->m_minimum = 0;
  kn->m_maximum = 9;
  AddElement(*q, kE, kElementQuestion, kTypeClosed, 1, "E", 2);
  return q;
}

// Runs the form over a survey that a test may change or replace before Run. Run makes a new form
// with its own engine, while the questionnaire q lives on for the whole test, so a test can run
// the form several times and use q afterwards.
class FastEntryForm : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    // setlocale returns a pointer into storage that a later call may overwrite, so the name is
    // copied before the locale is changed. The date tests need the French day/month/year order.
    previous = std::setlocale(LC_TIME, nullptr);
    if (!std::setlocale(LC_TIME, "fr_FR.UTF-8")) GTEST_SKIP() << "no fr_FR.UTF-8 locale";
    RegisterDuvodiStrings();
    q = MakeEntrySurvey();
    // The bookmark is static and outlives a form; without the reset, a slot marked by one test
    // would still be there for F8 in the next.
    CFastEntryDlg::s_bookmark = -1;
  }
  void TearDown() override {
    // previous is still empty when SetUp stopped for want of a display, and then there is nothing
    // to restore.
    if (!previous.empty()) std::setlocale(LC_TIME, previous.c_str());
  }
  // Runs the form modally; `drive` works it through the keyboard.
  void Run(const std::function<void(nuvtest::CDialogUser&, CFastEntryDlg&)>& drive) {
    CFastEntryDlg form(q.get());
    // DoModal blocks, so the work is handed over beforehand and runs while the dialog is open. An
    // ASSERT that fails in drive leaves drive alone; the Escape after it still closes the form,
    // without which DoModal would not return.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          drive(user, form);
          if (form.IsOpen()) {
            user.Key(WXK_ESCAPE);
            ASSERT_TRUE(user.WaitClosed());
          }
        },
        CFastEntryDlg::IDD);
    form.DoModal();
  }
  static int Slot(CMasqueSaisie& m, int id, std::vector<std::int32_t> loops = {}) {
    // Without loop values the lookup serves questions outside a loop; with them, {2} picks the
    // slot of the second iteration.
    return loops.empty() ? m.TrouverCodeQuestion(id, 2, 0) : m.FindResponse(id, loops);
  }
  static std::int32_t Code(const CQuestionnaire& q, int id, int k) {
    const CQuestion* question = nullptr;
    // `k` counts from zero, so Code(*q, kS, 1) is the code of the response typed as 2. The id must
    // exist in the questionnaire, as the pointer is used without a test.
    q.FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  static bool WaitCurrent(CFastEntryDlg& form, int slot) {
    // Moves happen in the event loop, so the position is polled while events are pumped. A form
    // that does not move makes the wait return false instead of hanging the test.
    return nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition == slot; }, 3000);
  }
  std::unique_ptr<CQuestionnaire> q;
  std::string previous;
};

// The answers a fresh walk gives when the same answers are stored in order.
void ExpectSameAsFreshWalk(CMasqueSaisie& walked) {
  CMasqueSaisie fresh(walked.GetQuestionnaire());
  // Created with the walked engine's seed, so that the two engines start alike and a slot number
  // means the same question in both.
  ASSERT_TRUE(fresh.Creer(walked.GetSeed()));
  for (int i = 0; i < walked.GetNbreReponse(); ++i) {
    const CReponse& r = walked.GetReponse(i);
    if (r.GetState() != CReponse::kAnswered && r.GetState() != CReponse::kStored) continue;
    const CQuestion& question = walked.GetQuestionnaire()->GetQuestion(r.GetQuestionIndex());
    CMasqueSaisie::ErrorPtr e;
    if (r.IsIteration()) continue;
    // The engine has one storing call per kind of answer. Slots are replayed in ascending order,
    // so an answer is stored after those of the slots before it, as in the form.
    if (question.EstBoucle()) ASSERT_TRUE(fresh.StockerBoucle(i, r.GetCodes(), e));
    else if (question.EstFermee()) ASSERT_TRUE(fresh.StockerReponseModalite(i, true, r.GetCodes(), e));
    else if (question.EstDate()) ASSERT_TRUE(fresh.StockerReponseDate(i, r.GetReponse(), true, e));
    else if (question.EstOuverte()) ASSERT_TRUE(fresh.StockerReponseOuverte(i, r.GetReponse(), true, e));
    else ASSERT_TRUE(fresh.StockerReponseNumerique(i, r.GetReponse(), true, e));
  }
  for (int i = 0; i < walked.GetNbreReponse(); ++i) {
    const CReponse& a = walked.GetReponse(i);
    const CReponse& b = fresh.GetReponse(i);
    if (a.IsIteration()) continue;
    EXPECT_EQ(a.GetCodes(), b.GetCodes()) << "slot " << i;
    EXPECT_EQ(a.GetReponse(), b.GetReponse()) << "slot " << i;
  }
}

TEST_F(FastEntryForm, AQuestionnaireIsWalkedEndToEndWithKeysOnly) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    CFastEntryBottomPage& bottom = *form.GetBottomPage();
    const int s = Slot(m, kS), mm = Slot(m, kM), n = Slot(m, kN), o = Slot(m, kO), d = Slot(m, kD), t = Slot(m, kT),
              dt = Slot(m, kDT), c2 = Slot(m, kC2), k = Slot(m, kK), e = Slot(m, kE);
    const int kn1 = Slot(m, kKN, {1}), kn2 = Slot(m, kKN, {2});
    ASSERT_TRUE(WaitCurrent(form, s));
    EXPECT_EQ(bottom.GetShownPage(), bottom.GetClosedPage());
    // A `key` of 0 means that the typed text must move the form on by itself; an empty text sends
    // the key alone. After each step the answers are compared with a fresh walk, so a wrong store
    // is reported at the key that caused it.
    auto step = [&](const std::string& text, int key, int next) {
      if (!text.empty()) user.Type(text);
      if (key) user.Key(key);
      ASSERT_TRUE(WaitCurrent(form, next)) << "typed '" << text << "', now at " << m.m_currentPosition << " not " << next;
      ExpectSameAsFreshWalk(m);
    };
    step("2", 0, mm);  // a single box: a complete code moves on
    EXPECT_EQ(m.GetReponse(s).GetCodes(), std::vector<std::int32_t>{Code(*q, kS, 1)});
    step("1", 0, mm);
    EXPECT_EQ(m.GetReponse(mm).GetCodes(), std::vector<std::int32_t>{Code(*q, kM, 0)});  // stored after each code
    step("3", WXK_RETURN, n);
    EXPECT_EQ(m.GetReponse(mm).GetCodes(), (std::vector<std::int32_t>{Code(*q, kM, 0), Code(*q, kM, 2)}));
    EXPECT_EQ(form.GetList()->GetAnswerText(mm), "1; 3");
    // The bound 100 is three characters wide and 42 fills two of them, so Return is needed.
    step("42", WXK_RETURN, o);
    EXPECT_EQ(m.GetReponse(n).GetReponse(), "42");
    step("Bonjour", WXK_RETURN, d);
    EXPECT_EQ(m.GetReponse(o).GetReponse(), "Bonjour");
    step("17/12/2026", 0, t);  // ten characters move on by themselves
    EXPECT_EQ(m.GetReponse(d).GetReponse(), "2026-12-17 00:00:00");
    EXPECT_EQ(bottom.GetDatePage()->DateEdit()->IsShown(), false);
    step("14:30", 0, dt);
    // A time without a date is stored on 1899-12-30, day zero of the date values used here.
    EXPECT_EQ(m.GetReponse(t).GetReponse(), "1899-12-30 14:30:00");
    // A complete date moves the focus to the time edit of the same question; the position changes
    // once the time is complete too.
    user.Type("01/02/2027");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == bottom.GetDatePage()->TimeEdit(); }));
    step("08:05", 0, c2);
    EXPECT_EQ(m.GetReponse(dt).GetReponse(), "2027-02-01 08:05:00");
    EXPECT_EQ(bottom.GetShownPage(), bottom.GetChapterPage());
    step("", WXK_RETURN, k);
    EXPECT_EQ(bottom.GetShownPage(), bottom.GetNumericPage());
    step("2", 0, kn1);  // a counter up to 3: one character
    // A counter's answer is the list of its iterations, so typing 2 gives the codes 1 and 2 and
    // opens two of the three possible iterations. KN's bound 9 is one character wide, so 5 and 7
    // move on at once, the second of them to E.
    EXPECT_EQ(m.GetReponse(k).GetCodes(), (std::vector<std::int32_t>{1, 2}));
    step("5", 0, kn2);
    step("7", 0, e);
    EXPECT_EQ(m.GetReponse(kn1).GetReponse(), "5");
    EXPECT_EQ(m.GetReponse(kn2).GetReponse(), "7");
    // The end offers a new interview; No keeps the form on the last question.
    nuvtest::Prompter().AnswerMessage(IDNO, "complété");
    user.Type("1");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(m.m_currentPosition, e);
    EXPECT_EQ(m.GetReponse(e).GetCodes(), std::vector<std::int32_t>{Code(*q, kE, 0)});
    EXPECT_EQ(form.GetList()->SlotOfRow(form.GetList()->SelectedRow()), e);
    EXPECT_GT(std::stoi(bottom.GetKeyStrokeText()), 25);
    ExpectSameAsFreshWalk(m);
    // Going back with Page Up reaches the second iteration's number.
    user.Key(WXK_PAGEUP);
    EXPECT_TRUE(WaitCurrent(form, kn2));
  });
}

// Keys typed ahead of a busy form (all waiting before it takes the first)
// give the answers the same keys typed one at a time give: a code that moves
// on, then the next box's code and Return that ends the question; a number
// that fills its width, then the next question's text.
TEST_F(FastEntryForm, KeysTypedAheadGiveTheAnswersKeysTypedOneAtATimeGive) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    const int s = Slot(m, kS), mm = Slot(m, kM), n = Slot(m, kN), o = Slot(m, kO), d = Slot(m, kD);
    ASSERT_TRUE(WaitCurrent(form, s));
    // The 2 answers S and moves on; 1, 3 and Return answer M; 100 fills N's width and moves on;
    // bonjour and Return answer O, which leaves the form on D. A key delivered to the box of the
    // question just left would show up in one of these four answers.
    ASSERT_TRUE(user.TypeAhead("213\r100bonjour\r"));
    ASSERT_TRUE(WaitCurrent(form, d)) << "now at " << m.m_currentPosition << " not " << d;
    EXPECT_EQ(m.GetReponse(s).GetCodes(), std::vector<std::int32_t>{Code(*q, kS, 1)});
    EXPECT_EQ(m.GetReponse(mm).GetCodes(), (std::vector<std::int32_t>{Code(*q, kM, 0), Code(*q, kM, 2)}));
    EXPECT_EQ(m.GetReponse(n).GetReponse(), "100");
    EXPECT_EQ(m.GetReponse(o).GetReponse(), "bonjour");
    ExpectSameAsFreshWalk(m);
  });
}

TEST_F(FastEntryForm, RefusedCodesKeepTheFormOnTheQuestion) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    const int s = Slot(m, kS), mm = Slot(m, kM), n = Slot(m, kN);
    ASSERT_TRUE(WaitCurrent(form, s));
    // An unknown code: "Réponse invalide", the box keeps the focus.
    nuvtest::Prompter().AnswerMessage(IDOK, "invalide");
    user.Type("9");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(m.m_currentPosition, s);
    // S offers numbers up to 5, so 9 was refused; it has to be removed before the next code is
    // typed.
    user.Key(WXK_BACK);
    // Other (specify) opens the semi-open choices; the entry "Thé" is chosen.
    user.Type("4");
    CFastEntryClosedPage& page = *form.GetBottomPage()->GetClosedPage();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return page.SemiOpenCombo()->IsShown(); }));
    EXPECT_EQ(wxWindow::FindFocus(), page.SemiOpenCombo());
    // SetSelection changes the choice without sending an event, so the wxEVT_CHOICE that a user's
    // pick would send is built and processed by hand.
    page.SemiOpenCombo()->SetSelection(0);
    wxCommandEvent choice(wxEVT_CHOICE, page.SemiOpenCombo()->GetId());
    choice.SetEventObject(page.SemiOpenCombo());
    choice.SetInt(0);
    page.SemiOpenCombo()->GetEventHandler()->ProcessEvent(choice);
    user.Key(WXK_RETURN);
    ASSERT_TRUE(WaitCurrent(form, mm));
    EXPECT_EQ(m.GetReponse(s).GetCodes(), std::vector<std::int32_t>{-11});
    // Multiple: the exclusive response with another, and a repeated code.
    nuvtest::Prompter().AnswerMessage(IDOK, "exclusive");
    user.Type("1");
    // Response 4 is the exclusive one and 1 is already given. The refusals here leave the earlier
    // code alone, and Backspace clears the refused one, so the final answer is 1 and 2.
    user.Type("4");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(m.m_currentPosition, mm);
    user.Key(WXK_BACK);
    nuvtest::Prompter().AnswerMessage(IDOK, "déjà");
    user.Type("1");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(m.m_currentPosition, mm);
    user.Key(WXK_BACK);
    user.Type("2");
    user.Key(WXK_RETURN);
    ASSERT_TRUE(WaitCurrent(form, n));
    EXPECT_EQ(m.GetReponse(mm).GetCodes(), (std::vector<std::int32_t>{Code(*q, kM, 0), Code(*q, kM, 1)}));
    // A number out of its bounds is the engine's refusal.
    nuvtest::Prompter().AnswerMessage(IDOK);
    // Three characters fill the width of the bound 100, so the form tries to store 500 without a
    // Return.
    user.Type("500");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(m.m_currentPosition, n);
  });
}

TEST_F(FastEntryForm, NoAnswerMovesOnAtOnceAndTheBookmarkAndF10Return) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    const int s = Slot(m, kS), mm = Slot(m, kM), n = Slot(m, kN), o = Slot(m, kO);
    ASSERT_TRUE(WaitCurrent(form, s));
    user.Key(WXK_F8);  // no bookmark yet: nothing
    EXPECT_EQ(m.m_currentPosition, s);
    user.Key(WXK_F7);
    EXPECT_EQ(CFastEntryDlg::s_bookmark, s);
    user.Type("5");  // no answer
    ASSERT_TRUE(WaitCurrent(form, mm));
    EXPECT_EQ(m.GetReponse(s).GetCodes(), std::vector<std::int32_t>{-1});
    user.Type("2");
    user.Key(WXK_RETURN);
    ASSERT_TRUE(WaitCurrent(form, n));
    user.Type("7");
    user.Key(WXK_RETURN);
    ASSERT_TRUE(WaitCurrent(form, o));
    user.Key(WXK_F8);
    ASSERT_TRUE(WaitCurrent(form, s));
    // F10 goes back to the first question not answered yet.
    user.Key(WXK_F10);
    ASSERT_TRUE(WaitCurrent(form, o));
    EXPECT_EQ(m.GetReponse(n).GetReponse(), "7");
  });
}

TEST_F(FastEntryForm, AStopListShowsAndStopsOnlyAtItsQuestions) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    const int s = Slot(m, kS), o = Slot(m, kO);
    ASSERT_TRUE(WaitCurrent(form, s));
    // The stop list holds question indexes and is given here in reverse; the form still goes from
    // S to O in questionnaire order.
    form.SetStopList({q->FindQuestionByShortcut("O"), q->FindQuestionByShortcut("S")});
    EXPECT_EQ(form.GetList()->GetItemCount(), 2);
    user.Type("1");
    ASSERT_TRUE(WaitCurrent(form, o));  // M and N are passed over
    EXPECT_EQ(form.GetList()->SlotOfRow(form.GetList()->SelectedRow()), o);
    user.Key(WXK_PAGEUP);
    ASSERT_TRUE(WaitCurrent(form, s));
    form.ShowAllQuestions();
    EXPECT_EQ(form.GetList()->GetItemCount(), m.GetNbreReponse());
  });
}

TEST_F(FastEntryForm, AStopListNeverReachedStopsAfterAThousandStepsWithNoRowSelected) {
  q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  // With 1100 open questions, the last one, index 1099, lies farther from slot 0 than the
  // kStopListSteps the form goes through in search of a stop.
  for (int i = 0; i < 1100; ++i) AddElement(*q, i + 1, nuv::kElementQuestion, nuv::kTypeOpen, 1, "Q" + std::to_string(i));
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    ASSERT_TRUE(WaitCurrent(form, 0));
    form.SetStopList({1099});
    user.Key(WXK_RETURN);
    // From slot 0, Return moves one slot and the search goes another kStopListSteps before it
    // gives up. The slot it ends on is not in the one-row list, hence no selected row.
    ASSERT_TRUE(WaitCurrent(form, 1 + CFastEntryDlg::kStopListSteps));
    EXPECT_EQ(form.GetList()->SelectedRow(), -1);
    EXPECT_EQ(form.GetList()->GetItemCount(), 1);
    (void)m;
  });
}

TEST_F(FastEntryForm, Screenshot) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    ASSERT_TRUE(WaitCurrent(form, Slot(*form.GetEngine(), kS)));
    user.Type("2");
    ASSERT_TRUE(WaitCurrent(form, Slot(*form.GetEngine(), kM)));
    user.Type("1");
    nuvtest::PumpRounds(20);
    const char* dir = std::getenv("NUV_SCREENSHOT_DIR");
    // Without a target folder the test ends here, after the walk to M, and writes no picture.
    if (!dir) return;
    wxWindow* window = form.GetSafeHwnd();
    window->Update();
    wxClientDC dc(window);
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    // The bitmap has to leave the memory DC before it is saved; wxWidgets does not allow other use
    // of a bitmap while it is selected into a DC.
    memory.SelectObject(wxNullBitmap);
    EXPECT_TRUE(bitmap.SaveFile(std::string(dir) + "/duvodi-fast-entry.png", wxBITMAP_TYPE_PNG));
  });
}

}  // namespace

namespace {

TEST_F(FastEntryForm, DateAndTimeTextsAreReadInTheUsersLocale) {
  // Dates are day counts from 1899-12-30, so 01/01/1900 is 2, and times are fractions of a day, so
  // 14:30 is 14.5 / 24. Blanks around a date and the ISO form are accepted; a date without a year
  // or with a time behind it is not.
  const struct { const char* text; bool date; bool ok; double value;
  } cases[] = {
      {"17/12/2026", true, true, 46373},
      {" 01/01/1900 ", true, true, 2},
      {"31/02/2026", true, false, 0},
      {"2026-12-17", true, true, 46373},
      {"17/12", true, false, 0},
      {"17/12/2026 10:00", true, false, 0},
      {"14:30", false, true, 14.5 / 24},
      {"00:00", false, true, 0},
      {"23:59:30", false, true, (23 * 3600 + 59 * 60 + 30) / 86400.0},
      {"25:00", false, false, 0},
      {"1430", false, false, 0},
      {"14h30", false, false, 0},
  };
  for (const auto& c : cases) {
    double value = -1;
    const bool ok = c.date ? CFastEntryDatePage::ParseDatePart(c.text, value) : CFastEntryDatePage::ParseTimePart(c.text, value);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok && c.ok) {
      EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    }
  }
  // In 46373.75 the whole part is the day and .75 is 18 hours; the two functions each read their
  // own part.
  EXPECT_EQ(CFastEntryDatePage::FormatDatePart(46373.75), "17/12/2026");
  EXPECT_EQ(CFastEntryDatePage::FormatTimePart(46373.75), "18:00");
}

TEST_F(FastEntryForm, AnUnreadableTimeIsRefusedWithItsMessageAndKeepsTheFocus) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    const int t = Slot(m, kT);
    // The position is set directly and the row then selected, which brings up T without answering
    // the questions before it.
    m.m_currentPosition = t;
    form.SelectResponseRow(t);
    CFastEntryDatePage& page = *form.GetBottomPage()->GetDatePage();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == page.TimeEdit(); }));
    std::string text;
    // ChangeValue sends no text event, so the five characters do not move the form on as typed
    // ones would; the Return below has them read.
    page.TimeEdit()->ChangeValue("99:99");
    EXPECT_FALSE(page.ReadValue(false, text));  // no report: nothing shown
    nuvtest::Prompter().AnswerMessage(IDOK, "Temps invalide");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(m.m_currentPosition, t);
    EXPECT_EQ(wxWindow::FindFocus(), page.TimeEdit());
    page.TimeEdit()->ChangeValue("");
    EXPECT_TRUE(page.ReadValue(true, text));  // both empty: left to the engine
    EXPECT_EQ(text, "");
  });
}

TEST_F(FastEntryForm, TheNumericPageMovesOnAfterTheWidestBound) {
  // The width is that of the longer bound as text, sign included: for 0 to 100, "10" stays and
  // "100" moves on, and for -10 to 5 the widest is "-10". Without a maximum no width ends the
  // answer, so five digits stay.
  const struct { double min, max; const char* typed; bool movesOn; } cases[] = {
      {0, 100, "10", false}, {0, 100, "100", true}, {-10, 5, "-10", true}, {0, nuv::kNotSet, "12345", false}};
  for (const auto& c : cases) {
    CQuestion* n = nullptr;
    q->FindQuestionById(kN, n);
    n->m_minimum = c.min;
    n->m_maximum = c.max;
    Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
      CMasqueSaisie& m = *form.GetEngine();
      const int slot = Slot(m, kN);
      m.m_currentPosition = slot;
      form.SelectResponseRow(slot);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == form.GetBottomPage()->GetNumericPage()->Edit(); }));
      user.Type(c.typed);
      // A fixed number of rounds is pumped, because in the cases that stay there is no change to
      // wait for.
      nuvtest::PumpRounds(10);
      EXPECT_EQ(m.m_currentPosition != slot, c.movesOn) << c.typed;
    });
  }
}

TEST_F(FastEntryForm, TheBottomPagesOwnKeysGoToTheFormWithoutStoring) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    const int s = Slot(m, kS), mm = Slot(m, kM), n = Slot(m, kN), o = Slot(m, kO);
    ASSERT_TRUE(WaitCurrent(form, s));
    wxWindow* ok = form.GetBottomPage()->FindWindow(wxID_OK);
    // Back goes to an answered question: with nothing stored there is none.
    const struct { int key; int modifiers; int expected; } cases[] = {
        {WXK_TAB, 0, mm}, {WXK_RETURN, 0, n}, {WXK_PAGEDOWN, 0, o}, {WXK_PAGEUP, 0, o}, {WXK_TAB, wxMOD_SHIFT, o}};
    // The cases share one form and start where the one before ended: Tab goes from S to M, Return
    // to N, Page Down to O, and Page Up and Shift+Tab then find no answered question and stay on
    // O.
    for (const auto& c : cases) {
      ok->SetFocus();
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == ok; }));
      user.Key(c.key, c.modifiers);
      EXPECT_TRUE(WaitCurrent(form, c.expected)) << c.key << " now " << m.m_currentPosition;
      EXPECT_TRUE(form.IsOpen());
    }
    EXPECT_TRUE(m.GetReponse(mm).GetCodes().empty());  // nothing was stored on the way
  });
}

// The open page with a finder whose answer must be in the list.
class FastEntryFinder : public FastEntryForm {
 protected:
  void SetUp() override {
    FastEntryForm::SetUp();
    // GTEST_SKIP in the base SetUp returns from that function alone, so the skip has to be looked
    // for here before the database is made.
    if (IsSkipped()) return;
    std::string why;
    if (!odbctest::Ready(why)) GTEST_SKIP() << why;
    file = odbctest::NewFile("gui-cities.db");
    platform::odbc::Connection c;
    platform::odbc::Error e;
    ASSERT_TRUE(c.Open(odbctest::DriverText(file), false, e)) << e.Text();
    ASSERT_TRUE(c.Run("CREATE TABLE cities (name TEXT)", {}, e));
    for (const char* city : {"Lyon", "Paris", "Parme"}) ASSERT_TRUE(c.Run("INSERT INTO cities VALUES (?)", {platform::jet::Value::Text(city)}, e));
  }
  void Finder(const std::string& base) {
    CQuestion* o = nullptr;
    q->FindQuestionById(kO, o);
    // Called before Run, so that the question carries its finder settings when the form opens.
    // With m_fastFinderMustExist set, a text outside the list is refused and the form stays on the
    // question.
    o->SetFastFinderBase(base);
    o->SetFastFinderQuery("SELECT name FROM cities");
    o->m_fastFinderMustExist = true;
  }
  void AtOpen(CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    // O is reached without a walk from S; the wait on the focus shows that the open page is ready
    // for keys.
    m.m_currentPosition = Slot(m, kO);
    form.SelectResponseRow(m.m_currentPosition);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == form.GetBottomPage()->GetOpenPage()->Edit(); }));
  }
  std::string file;
};

TEST_F(FastEntryFinder, TheAnswerIsCompletedAndMustBeInTheList) {
  Finder(odbctest::DriverText(file));
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    AtOpen(form);
    CMasqueSaisie& m = *form.GetEngine();
    const int o = Slot(m, kO);
    wxTextCtrl* edit = form.GetBottomPage()->GetOpenPage()->Edit();
    // Typing before the list is published would complete nothing, as the completion calls do not
    // wait for the worker.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetBottomPage()->GetOpenPage()->GetFinder()->IsLoaded(); }));
    user.Type("pa");
    // The typed "pa" keeps its case and "ris" is added from "Paris"; Down then replaces the whole
    // text by the next candidate in its own spelling.
    EXPECT_EQ(edit->GetValue(), "paris");
    user.Key(WXK_DOWN);
    EXPECT_EQ(edit->GetValue(), "Parme");
    nuvtest::Prompter().AnswerMessage(IDOK, "doit exister");
    // Set without a text event, so that no completion changes it before Return has it checked.
    edit->ChangeValue("Lille");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(m.m_currentPosition, o);
    edit->ChangeValue("Lyon");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(WaitCurrent(form, Slot(m, kD)));
    EXPECT_EQ(m.GetReponse(o).GetReponse(), "Lyon");
  });
}

TEST_F(FastEntryFinder, ASourceThatCannotBeReadRefusesTheAnswerNamingSourceAndError) {
  // No such driver exists, so opening fails on the worker and the finder ends with an error
  // instead of a list.
  Finder("Driver=NoSuchDriver;Database=nowhere.db;PWD=secret");
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    AtOpen(form);
    CMasqueSaisie& m = *form.GetEngine();
    const int o = Slot(m, kO);
    nuvtest::Prompter().AnswerMessage(IDOK, "NoSuchDriver");
    user.Type("Lyon");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(m.m_currentPosition, o);
    ASSERT_FALSE(nuvtest::Prompter().History().empty());
    // The last message must say that the source could not be read and name it, with the password
    // left out.
    const std::string shown = nuvtest::Prompter().History().back().text;
    EXPECT_NE(shown.find("pas pu"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
  });
}

}  // namespace

namespace {

// Answers walked in the form, written to the questionnaire's store and read
// back equal; a double-click on the bottom page loads them into the form.
TEST_F(FastEntryForm, WalkedAnswersReadBackFromTheStoreEqualAndADoubleClickLoadsThem) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("entry.qes");
  {
    CDBStructure store(path);
    ASSERT_TRUE(store.CreateDatabase(q->GetFileVersion())) << store.GetLastError();
    ASSERT_TRUE(store.DoSaveQuestionnaire(*q)) << store.GetLastError();
    ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
  }
  std::unique_ptr<CMasqueSaisie> walked;
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    ASSERT_TRUE(WaitCurrent(form, Slot(m, kS)));
    for (const char* typed : {"3", "2", "3"}) user.Type(typed);
    user.Key(WXK_RETURN);
    ASSERT_TRUE(WaitCurrent(form, Slot(m, kN)));
    user.Type("99");
    user.Key(WXK_RETURN);
    ASSERT_TRUE(WaitCurrent(form, Slot(m, kO)));
    user.Type("Texte libre");
    user.Key(WXK_RETURN);
    ASSERT_TRUE(WaitCurrent(form, Slot(m, kD)));
    user.Type("29/02/2024");
    ASSERT_TRUE(WaitCurrent(form, Slot(m, kT)));
    // The form and its engine end with Run, so the answers are copied for the comparisons after
    // it.
    walked = std::make_unique<CMasqueSaisie>(m);
  });
  // A failed ASSERT in the lambda leaves just the lambda, so walked may still be null here.
  ASSERT_TRUE(walked);
  std::int32_t id = 0;
  {
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    // The same id goes to WriteMasque and then to ReadMasque, so the read finds the interview that
    // was just written.
    ASSERT_TRUE(store.WriteMasque(*q, *walked, id, walked->GetSeed(), 0, false, true)) << store.GetLastError();
    CMasqueSaisie back(q.get());
    ASSERT_TRUE(store.ReadMasque(back, id, false)) << store.GetLastError();
    for (int s = 0; s < walked->GetNbreReponse(); ++s) {
      EXPECT_EQ(back.GetReponse(s).GetCodes(), walked->GetReponse(s).GetCodes()) << "slot " << s;
      EXPECT_EQ(back.GetReponse(s).GetReponse(), walked->GetReponse(s).GetReponse()) << "slot " << s;
    }
  }
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    (void)user;
    ASSERT_TRUE(WaitCurrent(form, Slot(*form.GetEngine(), kS)));
    CFastEntryBottomPage& bottom = *form.GetBottomPage();
    bottom.LoadNextStoredInterview();  // no store path: nothing
    EXPECT_TRUE(form.GetEngine()->GetReponse(Slot(*form.GetEngine(), kS)).GetCodes().empty());
    form.SetStorePath(path);
    wxUIActionSimulator mouse;
    mouse.MouseMove(bottom.ClientToScreen(wxPoint(4, 4)));
    mouse.MouseDblClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !form.GetEngine()->GetReponse(Slot(*form.GetEngine(), kS)).GetCodes().empty(); }));
    CMasqueSaisie& m = *form.GetEngine();
    // Slots are looked up by id in both engines, since the two were built separately.
    for (int id2 : {kS, kM, kN, kO, kD}) {
      EXPECT_EQ(m.GetReponse(Slot(m, id2)).GetCodes(), walked->GetReponse(Slot(*walked, id2)).GetCodes()) << id2;
      EXPECT_EQ(m.GetReponse(Slot(m, id2)).GetReponse(), walked->GetReponse(Slot(*walked, id2)).GetReponse()) << id2;
    }
    EXPECT_EQ(form.GetList()->GetAnswerText(Slot(m, kM)), "2; 3");
  });
}

}  // namespace

namespace {

TEST_F(FastEntryForm, ARowNotYetReachedIsRefusedAndTheCurrentRowComesBack) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie& m = *form.GetEngine();
    const int s = Slot(m, kS), o = Slot(m, kO);
    ASSERT_TRUE(WaitCurrent(form, s));
    CFastEntryList& list = *form.GetList();
    wxRect rect;
    ASSERT_TRUE(list.GetItemRect(list.RowOfSlot(o), rect));
    wxUIActionSimulator mouse;
    // Item rectangles are relative to the list, while the simulator takes screen positions. The
    // click lands inside O's row, at half its height.
    mouse.MouseMove(list.ClientToScreen(rect.GetPosition() + wxPoint(60, rect.height / 2)));
    mouse.MouseClick();
    nuvtest::PumpRounds(10);
    EXPECT_EQ(m.m_currentPosition, s);
    // The click may select O's row for a moment, so the return of the selection is waited for and
    // not checked at once.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return list.SlotOfRow(list.SelectedRow()) == s; }, 2000));
    (void)user;
  });
}

TEST_F(FastEntryForm, YesAtTheEndStartsANewInterview) {
  Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
    CMasqueSaisie* first = form.GetEngine();
    const int e = Slot(*first, kE);
    // E is made current directly; although the questions before it have no answers, answering it
    // still brings up the message at the end.
    first->m_currentPosition = e;
    form.SelectResponseRow(e);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetBottomPage()->GetCurrentResponse() == e; }));
    nuvtest::Prompter().AnswerMessage(IDYES, "complété");
    user.Type("2");
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    // The form is asked for its engine again: `first` belongs to the interview that has ended and
    // may no longer be valid.
    ASSERT_TRUE(WaitCurrent(form, Slot(*form.GetEngine(), kS)));
    EXPECT_TRUE(form.GetEngine()->GetReponse(e).GetCodes().empty());
  });
}

}  // namespace

namespace {

// Enter on an empty answer, per question kind and "no answer" setting: a
// closed, numeric or date question that does not allow "no answer" refuses
// it with the engine's message 2, the form staying there and the slot not
// answered; one that allows it stores "no answer" (the no-answer code for a
// closed question, the no-value answer for a number or a date) and moves on,
// and so does an open question, empty.
TEST_F(FastEntryForm, AnEmptyAnswerIsRefusedWhereTheQuestionDoesNotAllowNoAnswer) {
  using namespace nuv;
  // `refused` is the expected result of Return on an empty answer. In the cases it is true where
  // allowDK is false, except for the open question.
  struct Case {
    const char* name;
    std::int16_t type;
    bool multiple, allowDK, refused;
  } cases[] = {
      {"single", kTypeClosed, false, false, true},  {"single with no answer", kTypeClosed, false, true, false},
      {"multiple", kTypeClosed, true, false, true}, {"multiple with no answer", kTypeClosed, true, true, false},
      {"number", kTypeNumeric, false, false, true}, {"number with no answer", kTypeNumeric, false, true, false},
      {"date", kTypeDate, false, false, true},      {"date with no answer", kTypeDate, false, true, false},
      {"open", kTypeOpen, false, false, false},     {"open with no answer", kTypeOpen, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q = std::make_unique<CQuestionnaire>();
    q->SetName("empty");
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    q->SetCurrentLanguage(1036);
    CQuestion* asked = AddElement(*q, kS, kElementQuestion, c.type, 1, "Q", c.type == kTypeClosed ? 3 : 0);
    asked->m_allowDK = c.allowDK;
    asked->m_multiple = c.multiple;
    if (c.multiple) asked->m_maxResponses = 3;
    if (c.type == kTypeDate) asked->m_dateKind = 1;
    // E follows so that an accepted answer has somewhere to go; without it that answer would
    // complete the questionnaire.
    AddElement(*q, kE, kElementQuestion, kTypeClosed, 1, "E", 2);
    Run([&](nuvtest::CDialogUser& user, CFastEntryDlg& form) {
      CMasqueSaisie& m = *form.GetEngine();
      const int slot = Slot(m, kS), e = Slot(m, kE);
      ASSERT_TRUE(WaitCurrent(form, slot));
      if (c.refused) nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez répondre à la question.");
      user.Key(WXK_RETURN);
      if (c.refused) {
        EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
        nuvtest::PumpRounds(5);
        EXPECT_EQ(m.m_currentPosition, slot);
        EXPECT_FALSE(m.GetReponse(slot).EstTypeReponseLisible());
      } else {
        ASSERT_TRUE(WaitCurrent(form, e));
        // This tells an unanswered slot from one that holds "no answer": the second gives true
        // even though its text is empty.
        EXPECT_TRUE(m.GetReponse(slot).EstTypeReponseLisible());
        const std::vector<std::int32_t> noAnswer{kCodeNoAnswer};
        EXPECT_EQ(m.GetReponse(slot).GetCodes(), c.type == kTypeClosed ? noAnswer : std::vector<std::int32_t>{});
        EXPECT_TRUE(m.GetReponse(slot).GetReponse().empty());
      }
    });
  }
}

}  // namespace
