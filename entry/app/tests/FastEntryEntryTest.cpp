// The fast-entry form over stored interviews: browsing with the bar,
// changing, completing and deleting interviews, and the filters stacked
// and removed, each checked against a fresh store.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include "EntryGuiFixture.h"
#include "SurveyFixture.h"
#include "nuvcmn/Filtre.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntryMessages.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/TestPrompter.h"
#include "tools/datastore/ToolsData.h"

namespace {

using namespace entrygui;
using nuvraentry::CFastEntryEntryDlg;
using nuvtest::CDialogUser;
namespace ui = platform::ui;

// Stores five interviews of the first agent and opens a form that browses them under a parent
// frame. The tests set three things against each other: the engine's answers in memory, the form's
// position and list, and the file read again through a fresh store. `ids` keeps the order of
// storing, so ids[1] is the interview at position 2.
struct StoredEntry : ::testing::Test {
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown still runs, with `page` null.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    PrepareProfile();
    file = std::make_unique<CSurveyFile>();
    // What the filters below keep follows from these rows, counted from 0: "tea" in O, whatever
    // its case, is in rows 0, 1 and 3; the second response of S in 1 and 3; N above 30 in 3 and 4;
    // not completed are 1 and 3.
    const Stored rows[] = {{0, "10", "Tea", 0, true}, {1, "20", "green tea", 1, false}, {2, "30", "coffee", 0, true},
                           {1, "40", "TEA", 1, false}, {0, "50", "water", 0, true}};
    for (const Stored& r : rows) ids.push_back(file->Write(file->agents[0], r));
    source = std::make_unique<nuvratools::CToolsData>(file->q.get(), file->path, 0);
    page = new wxFrame(nullptr, wxID_ANY, "page");
    // The form reports a deleted interview to its parent with this message, the id in the first
    // parameter; `deleted` records them in order of arrival.
    ui::BindMessage(*page, duvodi::fastentry::kInterviewDeleted, [this](ui::WPARAM w, ui::LPARAM) -> ui::LRESULT {
      deleted.push_back(static_cast<std::int32_t>(w));
      return 0;
    });
  }
  void TearDown() override {
    if (page) page->Destroy();
  }
  // Opens the form at `position`, counted from 1, and lets `drive` work it. The driver is queued
  // before DoModal, which blocks until the form has closed. `full` is copied after that because
  // the form is destroyed when this function ends.
  void Run(int position, const std::function<void(CDialogUser&, CFastEntryEntryDlg&)>& drive) {
    CFastEntryEntryDlg form(file->q.get(), page);
    int seed = 100;
    form.SetSeeds([&] { return ++seed; });
    form.SetUpBrowsing(source.get(), ids, position, file->agents[0]);
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& w) {
          CDialogUser user(w);
          ASSERT_TRUE(user.Ready());
          drive(user, form);
          // `drive` may leave the form open; Escape then closes it so that DoModal can return.
          if (form.IsOpen()) {
            user.Key(WXK_ESCAPE);
            ASSERT_TRUE(user.WaitClosed());
          }
        },
        CFastEntryEntryDlg::IDD);
    form.DoModal();
    full = form.GetFullList();
  }
  static wxWindow& Bar(CFastEntryEntryDlg& form, int id) {
    // The bar's controls sit on the bottom page under toolkit ids, so the dialog's id is mapped
    // before the search.
    return *form.GetBottomPage()->FindWindow(ui::CDialog::WxIdOf(id));
  }
  std::int32_t Current(CFastEntryEntryDlg& form) const {
    return form.GetInterviewList()[static_cast<std::size_t>(form.GetPosition() - 1)];
  }
  std::string N(CFastEntryEntryDlg& form) const {
    // This is the answer in memory: an unsaved change shows here while file->Read still gives the
    // old value.
    CMasqueSaisie* m = form.GetEngine();
    return m->GetReponse(file->Slot(*m, kN)).GetReponse();
  }
  long RowOf(CFastEntryEntryDlg& form, int question) const {
    return form.GetList()->RowOfSlot(file->Slot(*form.GetEngine(), question));
  }
  std::unique_ptr<CSurveyFile> file;
  std::unique_ptr<nuvratools::CToolsData> source;
  std::vector<std::int32_t> ids, deleted, full;
  wxFrame* page = nullptr;
};

// One form is used throughout, and each step relies on the position and contents the step before
// left, so steps cannot be moved or dropped on their own.
TEST_F(StoredEntry, BrowsingChangingCompletingAndDeletingInterviews) {
  Run(2, [&](CDialogUser& user, CFastEntryEntryDlg& form) {
    EXPECT_EQ(form.GetPositionText(), "2 / 5");
    EXPECT_EQ(N(form), "20");
    auto* completed = static_cast<wxCheckBox*>(&Bar(form, CFastEntryEntryDlg::IDC_COMPLETED));
    EXPECT_FALSE(completed->GetValue());
    // Next on the last interview and Previous on the first stay where they are, so "5 / 5" and "1
    // / 5" each come twice. The last step returns to interview 2, which the checks below change
    // and delete.
    struct Step {
      int button;
      const char* text;
      const char* n;
    } steps[] = {{CFastEntryEntryDlg::IDC_NEXT, "3 / 5", "30"},  {CFastEntryEntryDlg::IDC_LAST, "5 / 5", "50"},
                 {CFastEntryEntryDlg::IDC_NEXT, "5 / 5", "50"},  {CFastEntryEntryDlg::IDC_FIRST, "1 / 5", "10"},
                 {CFastEntryEntryDlg::IDC_PREVIOUS, "1 / 5", "10"}, {CFastEntryEntryDlg::IDC_NEXT, "2 / 5", "20"}};
    for (const Step& s : steps) {
      user.Click(Bar(form, s.button));
      EXPECT_EQ(form.GetPositionText(), s.text);
      EXPECT_EQ(N(form), s.n) << s.text;
    }
    // The completed flag goes to the store at once.
    user.Click(*completed);
    // The form has not left the interview yet and the row was stored as not completed, so a flag
    // of 1 must come from the click itself.
    std::vector<std::uint8_t> flags;
    file->StoredIds(&flags);
    EXPECT_EQ(flags[1], 1);
    // A changed answer: leaving asks, Yes writes it.
    const int nSlot = file->Slot(*form.GetEngine(), kN);
    CMasqueSaisie::ErrorPtr e;
    ASSERT_TRUE(form.GetEngine()->StockerReponseNumerique(nSlot, "77", true, e));
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
    // An answer still pending would mean that the question did not come up.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(file->Read(ids[1])->GetReponse(nSlot).GetReponse(), "77");
    EXPECT_EQ(N(form), "30");
    // Cancel keeps the interview and its change.
    ASSERT_TRUE(form.GetEngine()->StockerReponseNumerique(nSlot, "31", true, e));
    nuvtest::Prompter().AnswerMessage(IDCANCEL, "modified");
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
    EXPECT_EQ(form.GetPositionText(), "3 / 5");
    EXPECT_EQ(N(form), "31");
    EXPECT_EQ(file->Read(ids[2])->GetReponse(nSlot).GetReponse(), "30");
    // No drops the change.
    nuvtest::Prompter().AnswerMessage(IDNO, "modified");
    // Previous goes from 3 back to 2, so the deletion below concerns ids[1].
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_PREVIOUS));
    EXPECT_EQ(file->Read(ids[2])->GetReponse(nSlot).GetReponse(), "30");
    // Deleting: the store loses it, the page is told, the next one shows.
    nuvtest::Prompter().AnswerMessage(IDYES, "Are you sure you want to delete this interview?");
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_DELETE));
    EXPECT_EQ(deleted, std::vector<std::int32_t>{ids[1]});
    // The third interview moves up to position 2, hence a total of 4 and an N of 30.
    EXPECT_EQ(form.GetPositionText(), "2 / 4");
    EXPECT_EQ(N(form), "30");
    EXPECT_EQ(file->StoredIds(), (std::vector<std::int32_t>{ids[0], ids[2], ids[3], ids[4]}));
    // Deleting the last moves to the one before.
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_LAST));
    nuvtest::Prompter().AnswerMessage(IDYES, "delete");
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_DELETE));
    // Position 4 of 4, with N 50, is gone; ids[3] with N 40 is now the last.
    EXPECT_EQ(form.GetPositionText(), "3 / 3");
    EXPECT_EQ(N(form), "40");
  });
  // The form's own full list has lost ids[1] and ids[4] as well, not just the file.
  EXPECT_EQ(full, (std::vector<std::int32_t>{ids[0], ids[2], ids[3]}));
}

// A stored interview walked again to a go-to-incomplete routing (a
// screen-out) is written as not completed.
TEST_F(StoredEntry, AnInterviewEndedByAScreenOutIsStoredIncomplete) {
  // The routing is added in memory after the interviews were stored, and PreparerSaisie runs again
  // on the changed questionnaire before the form opens.
  nuvtest::AddRouting(*file->q, kS, CFiltre::kAllerAIncomplet, -1);
  file->q->PreparerSaisie();
  Run(1, [&](CDialogUser&, CFastEntryEntryDlg& form) {
    // The form must stand on S, the question that carries the routing, for the step forward to
    // meet it.
    ASSERT_EQ(form.GetEngine()->m_currentPosition, file->Slot(*form.GetEngine(), kS));
    nuvtest::Prompter().AnswerMessage(IDYES, "completed");
    ui::SendMessage(form.GetSafeHwnd(), duvodi::fastentry::kNext, 0, 0);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  std::vector<std::uint8_t> flags;
  file->StoredIds(&flags);
  ASSERT_FALSE(flags.empty());
  // Row 0 was stored as completed, so a 0 here shows that the flag was rewritten although the
  // question was answered Yes.
  EXPECT_EQ(flags[0], 0) << "the screen-out is not a completed interview";
  // Ending early does not lose the answer: S still holds the code of its first response.
  EXPECT_EQ(file->Read(ids[0])->GetReponse(file->Slot(*file->Read(ids[0]), kS)).GetCodes(),
            std::vector<std::int32_t>{file->Code(kS, 0)});
}

// Each filter works on what the one before kept: five interviews become three by "tea", two by the
// second response of S and one by N above 30. They come off in the opposite order.
TEST_F(StoredEntry, FiltersStackAndComeOffOneAtATimeOrAllAtOnce) {
  Run(1, [&](CDialogUser&, CFastEntryEntryDlg& form) {
    const std::vector<std::int32_t> all = ids;
    // Each kind, through its dialog as the menu opens it on the row's question.
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& d = static_cast<nuvraentry::CFastEntryFilterOpenDlg&>(u.Dialog());
          // The title is the name of the question on the chosen row, which confirms that RowOf led
          // to O.
          EXPECT_EQ(d.GetWindowText(), "O");
          d.SetDlgItemText(nuvraentry::CFastEntryFilterOpenDlg::IDC_TEXT, "tea");
          u.Click(IDOK);

        },
        nuvraentry::CFastEntryFilterOpenDlg::IDD);
    form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES, RowOf(form, kO));
    EXPECT_EQ(form.GetInterviewList(), (std::vector<std::int32_t>{all[0], all[1], all[3]}));
    EXPECT_EQ(form.GetPositionText(), "1 / 3 Filtered");
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& d = static_cast<nuvraentry::CFastEntryFilterClosedDlg&>(u.Dialog());
          ASSERT_EQ(d.GetList()->GetCount(), 3u);
          // Index 1 is the second of S's three responses; of the interviews 0, 1 and 3 still
          // listed, 1 and 3 gave it.
          d.GetList()->SetSelection(1);
          u.Click(IDOK);
        },
        nuvraentry::CFastEntryFilterClosedDlg::IDD);
    form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES, RowOf(form, kS));
    EXPECT_EQ(form.GetInterviewList(), (std::vector<std::int32_t>{all[1], all[3]}));
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          u.Click(1044);  // x > a
          EXPECT_TRUE(u.Dialog().GetDlgItem(nuvraentry::CFastEntryFilterNumericDlg::IDC_A)->IsEnabled());
          // This comparison takes one bound, so the second field stays disabled.
          EXPECT_FALSE(u.Dialog().GetDlgItem(nuvraentry::CFastEntryFilterNumericDlg::IDC_B)->IsEnabled());
          nuvtest::Prompter().AnswerMessage(IDOK, "Please enter a value");
          u.Click(IDOK);  // no value yet
          // OK without a value shows the message and keeps the dialog open, so 30 can be entered
          // and confirmed in the same dialog.
          EXPECT_TRUE(w.IsOpen());
          u.Dialog().SetDlgItemText(nuvraentry::CFastEntryFilterNumericDlg::IDC_A, "30");
          u.Click(IDOK);
        },
        nuvraentry::CFastEntryFilterNumericDlg::IDD);
    form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES, RowOf(form, kN));
    // The two interviews left have N 20 and 40, and just the second is above 30.
    EXPECT_EQ(form.GetInterviewList(), std::vector<std::int32_t>{all[3]});
    EXPECT_EQ(form.GetFilterDepth(), 3u);
    // A filter that keeps nothing changes nothing and says so.
    nuvtest::Prompter().AnswerMessage(IDOK, "No interview found. The filter has not been applied.");
    form.RunListCommand(CFastEntryEntryDlg::ID_COMPLETED_ONLY, -1);
    // The message may come up after the command has returned, so events are pumped until the
    // queued answer is used; the list and depth are checked after that.
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_EQ(form.GetInterviewList(), std::vector<std::int32_t>{all[3]});
    EXPECT_EQ(form.GetFilterDepth(), 3u);
    // Removed one at a time, the filtered flag goes with the last.
    form.RunListCommand(CFastEntryEntryDlg::ID_REMOVE_LAST, -1);
    // The numeric filter was added last and comes off first, which brings back the list of the S
    // filter.
    EXPECT_EQ(form.GetInterviewList(), (std::vector<std::int32_t>{all[1], all[3]}));
    EXPECT_TRUE(form.IsFiltered());
    form.RunListCommand(CFastEntryEntryDlg::ID_REMOVE_LAST, -1);
    form.RunListCommand(CFastEntryEntryDlg::ID_REMOVE_LAST, -1);
    EXPECT_EQ(form.GetInterviewList(), all);
    EXPECT_FALSE(form.IsFiltered());
    EXPECT_EQ(form.GetPositionText(), "1 / 5");
    // Completion filters, then everything at once.
    form.RunListCommand(CFastEntryEntryDlg::ID_INCOMPLETE_ONLY, -1);
    EXPECT_EQ(form.GetInterviewList(), (std::vector<std::int32_t>{all[1], all[3]}));
    nuvtest::Prompter().AnswerMessage(IDOK, "No interview found");
    form.RunListCommand(CFastEntryEntryDlg::ID_COMPLETED_ONLY, -1);  // nothing left: not applied
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
    form.RunListCommand(CFastEntryEntryDlg::ID_SHOW_ALL, -1);
    EXPECT_EQ(form.GetInterviewList(), all);
    // One filter was on the stack, since the refused one did not count, and showing all clears it.
    EXPECT_EQ(form.GetFilterDepth(), 0u);
    EXPECT_FALSE(form.IsFiltered());
  });
}

// The form starts on interview 2, which is not completed, and N goes from 20 to 66. Cancel has to
// stop the command before a filter is applied; Yes has to write the change and then filter.
TEST_F(StoredEntry, CompletionFiltersAskBeforeLeavingAChangedInterview) {
  Run(2, [&](CDialogUser&, CFastEntryEntryDlg& form) {
    const int nSlot = file->Slot(*form.GetEngine(), kN);
    CMasqueSaisie::ErrorPtr e;
    ASSERT_TRUE(form.GetEngine()->StockerReponseNumerique(nSlot, "66", true, e));
    // Cancel: no filter, the change stays.
    nuvtest::Prompter().AnswerMessage(IDCANCEL, "modified");
    form.RunListCommand(CFastEntryEntryDlg::ID_COMPLETED_ONLY, -1);
    EXPECT_EQ(form.GetFilterDepth(), 0u);
    EXPECT_EQ(N(form), "66");
    // Yes: saved, then filtered.
    nuvtest::Prompter().AnswerMessage(IDYES, "modified");
    form.RunListCommand(CFastEntryEntryDlg::ID_INCOMPLETE_ONLY, -1);
    EXPECT_EQ(form.GetFilterDepth(), 1u);
    EXPECT_EQ(file->Read(ids[1])->GetReponse(nSlot).GetReponse(), "66");
  });
}

// The sweep: the list's shortcut menu opened with a right click on a row,
// read as shown, on a stored interview without a filter and after "Show
// incompletes only" was chosen from it with the pointer, each against its
// table in tests/menus/. One form for both states.
TEST_F(StoredEntry, TheListsMenuShownMatchesItsTableWithAndWithoutAFilter) {
  Run(1, [&](CDialogUser&, CFastEntryEntryDlg& form) {
    auto& list = *form.GetList();
    wxRect row;
    ASSERT_TRUE(list.GetItemRect(RowOf(form, kO), row));
    // The point lies on the row of O, 20 pixels in and at half its height, so the right click hits
    // that row.
    const wxPoint at = row.GetPosition() + wxPoint(20, row.height / 2);
    nuvtest::CMenuUser user;
    nuvtest::ExpectShownAsTable(user.ReadPopup(list, at), "entry/app/tests/menus/list-no-filter.txt");
    ASSERT_TRUE(user.ChoosePopupItem(list, at, "Show incompletes only"));
    // The choice may take effect after the call returns, so events are pumped until the filter is
    // on.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetFilterDepth() == 1u; }));
    // The first interview is completed and the filter drops it, so another is shown now; the row
    // is measured again instead of reusing `at`.
    ASSERT_TRUE(list.GetItemRect(RowOf(form, kO), row));
    nuvtest::ExpectShownAsTable(user.ReadPopup(list, row.GetPosition() + wxPoint(20, row.height / 2)),
                                "entry/app/tests/menus/list-one-filter.txt");
  });
}

}  // namespace

namespace {

// Every answer column of interview `id`, as Python's sqlite3 reads it.
std::string StoredAnswers(const std::string& path, std::int32_t id) {
  // Error output is joined to the result, so a script that fails leaves its message in the text a
  // failed check prints. The quotes keep paths with spaces whole.
  const std::string command = "python3 '" + nuvtest::SourceDir() + "entry/app/tests/fixtures/stored_answers.py' '" + path +
                              "' " + std::to_string(id) + " 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

}  // namespace

// Another program keeps the survey file locked while the clerk saves a
// changed interview: the store's message, and the form goes on with the
// change; once the lock is gone, Yes again stores it.
TEST_F(StoredEntry, ASaveOnALockedFileShowsTheStoresMessageAndYesAgainStoresIt) {
  const std::string before = StoredAnswers(file->path, ids[1]);
  Run(2, [&](CDialogUser& user, CFastEntryEntryDlg& form) {
    // Kept to check later that the title is back to what it was before the save was tried.
    const std::string title = form.GetSafeHwnd()->GetLabel().utf8_string();
    const int nSlot = file->Slot(*form.GetEngine(), kN);
    CMasqueSaisie::ErrorPtr e;
    ASSERT_TRUE(form.GetEngine()->StockerReponseNumerique(nSlot, "77", true, e));
    {
      // The inner block sets how long the lock lasts: the destructor releases it at the closing
      // brace, before the second Yes.
      CLockHolder holder(file->path);
      // Without the lock the save could succeed and the store's message would not come, so the
      // test stops here.
      ASSERT_TRUE(holder.Holds());
      nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
      // Two answers are queued in the order they are needed: first the question whether to save,
      // then the store's message.
      nuvtest::Prompter().AnswerMessage(IDOK, "is in use by another program. Try again once it has let it go; nothing was written.\nDetail: ");
      user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      ASSERT_TRUE(form.IsOpen());
      EXPECT_EQ(form.GetPositionText(), "2 / 5");
      EXPECT_EQ(N(form), "77");
      EXPECT_EQ(form.GetSafeHwnd()->GetLabel().utf8_string(), title) << "the waiting note is gone";
      // Compared while the lock is still held: the failed save has left the stored answers as they
      // were.
      EXPECT_EQ(StoredAnswers(file->path, ids[1]), before);
    }
    nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // Under the lock the form stayed at "2 / 5"; moving on to 3 shows that this save went through.
    EXPECT_EQ(form.GetPositionText(), "3 / 5");
  });
  const std::string after = StoredAnswers(file->path, ids[1]);
  // kN is 2, so the text looked for is "2;1 77"; if it is missing, the whole output is printed.
  EXPECT_NE(after.find(std::to_string(kN) + ";1 77"), std::string::npos) << after;
}
