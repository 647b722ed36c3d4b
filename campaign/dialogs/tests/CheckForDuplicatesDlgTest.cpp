// Edit > Check for Duplicates as a user meets it: the menu item, the search,
// the two lists with their boxes, a box cleared with the mouse, Consolidate,
// Close, and Edit > Undo giving the campaign back.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "campaign/dialogs/CheckForDuplicatesDlg.h"
#include "platform/ui/testing/KeepPicture.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using Dlg = tide::CCheckForDuplicatesDlg;

// A shown main frame over a campaign with three planted duplicates: questions 10 and 11 share
// shortcut A and the same captions in a different order, B has "x" twice and C has "z" twice. The
// frame is a raw pointer made from core and recent, so the destructor destroys it while both
// members are still alive.
struct SDuplicatesRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  platform::ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;

  SDuplicatesRig() {
    frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    nuvra_wave::CCampaign& c = *core.GetCampaign();
    rtest::AddCampaignLanguage(c, 1033, true);
    rtest::AddVolume(c, 1, 1, 1, {0}, {0});
    Question(10, "A", {{100, "yes"}, {101, "no"}});
    Question(11, "A", {{110, "no"}, {111, "yes"}});
    Question(20, "B", {{200, "x"}, {201, "x"}, {202, "y"}});
    Question(30, "C", {{300, "z"}, {301, "z"}});
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SDuplicatesRig() {
    // Destroying a top-level window only queues its deletion; pumping lets it go before core and
    // recent are torn down.
    frame->Destroy();
    nuvtest::PumpRounds();
  }
  // Adds a question with its responses, numbered 0, 1, 2 in list order. The campaign owns both
  // kinds of object and the question keeps only plain pointers to its responses, so each pointer
  // is taken before the unique_ptr is moved away.
  void Question(std::int32_t id, const std::string& shortcut,
                const std::vector<std::pair<std::int32_t, std::string>>& responses) {
    nuvra_wave::CCampaign& c = *core.GetCampaign();
    auto question = tide::NewCampaignQuestion(c, nullptr, shortcut, -1);
    question->QuestionID = id;
    nuvra_wave::CQuestion* raw = question.get();
    c.AddQuestion(std::move(question));
    int order = 0;
    for (const auto& [rid, caption] : responses) {
      auto response = std::make_unique<nuvra_wave::CModality>();
      response->ModalityID = rid;
      response->QuestionID = id;
      response->ModalityOrder = order++;
      // The test's end compares with this same number to tell a response that was kept from one
      // that was consolidated.
      response->DeletionWaveID = 999999999;
      tide::SetModalityShortCaption(*response, 1033, caption);
      raw->AddModality(response.get());
      c.AddModality(std::move(response));
    }
  }
};

// Turns each row into one line, for example "[x] x B 2": the box state first, then the text of the
// columns from 1 on. Column 0's text is left out.
std::vector<std::string> Rows(const platform::ui::CCheckListCtrl& list) {
  std::vector<std::string> rows;
  for (long row = 0; row < list.GetItemCount(); ++row) {
    std::string text = list.IsChecked(row) ? "[x]" : "[ ]";
    for (int column = 1; column < list.GetColumnCount(); ++column)
      text += " " + list.GetItemText(row, column).utf8_string();
    rows.push_back(text);
  }
  return rows;
}

TEST(CheckForDuplicates, ConsolidatesTheTickedGroupsAsOneUndoStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SDuplicatesRig rig;
  // Taken before the dialog runs, so that the dump after Undo can be compared with it.
  const std::string before = rtest::Dump(*rig.core.GetCampaign());

  wxMenuBar* bar = rig.frame->GetMenuBar();
  wxMenu* edit = bar->GetMenu(bar->FindMenu("&Edit"));
  wxMenuItem* item = edit->FindChildItem(platform::ui::WxId(tide::ID_CHECK_FOR_DUPLICATES));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetItemLabelText(), "Check for Duplicates");
  EXPECT_TRUE(nuvtest::CMenuUser().ShowMenuId(*rig.frame, platform::ui::WxId(tide::ID_CHECK_FOR_DUPLICATES)).enabled);

  // Filled inside the dialog and checked once it has closed. A failed ASSERT in the handler leaves
  // only the handler, and closed then stays false, which the check after the menu call reports.
  std::vector<std::string> questions, responses, caption;
  bool consolidateAtFirst = false, modal = false, rowsDisabled = false, closed = false;
  // The handler must be queued before the menu item is chosen, since that call runs the modal
  // dialog.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        auto& dialog = static_cast<Dlg&>(user.Dialog());
        // The lists are read only after the search has ended; earlier they could still be
        // incomplete.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !dialog.IsSearching(); }));
        ASSERT_TRUE(user.Ready());
        modal = rig.core.IsModal();
        caption.push_back(window.Title());
        questions = Rows(*dialog.QuestionList());
        responses = Rows(*dialog.ResponseList());
        consolidateAtFirst = dialog.GetDlgItem(Dlg::IDC_CONSOLIDATE)->IsEnabled();
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-duplicates-dialog");

        // The user clears C's box with the mouse.
        platform::ui::CCheckListCtrl& list = *dialog.ResponseList();
        // Row 1 is C's "z" group. The simulator works in screen coordinates, so the centre of the
        // box is converted from the list's client area.
        const wxRect box = list.GetCheckRect(1);
        wxUIActionSimulator mouse;
        mouse.MouseMove(
            list.ClientToScreen(box.GetPosition() + wxPoint(box.width / 2, box.height / 2)));
        nuvtest::PumpRounds(3);
        mouse.MouseClick();
        // The click arrives through the event loop. Without this wait, Consolidate could be
        // pressed while C is still ticked.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !list.IsChecked(1); }));

        ASSERT_TRUE(user.Click(Dlg::IDC_CONSOLIDATE));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !dialog.QuestionList()->IsRowEnabled(0); }));
        // Consolidated rows turn disabled: row 0 ("x" of B) must be, while row 1, cleared by the
        // user, must still be enabled.
        rowsDisabled =
            !dialog.ResponseList()->IsRowEnabled(0) && dialog.ResponseList()->IsRowEnabled(1);
        ASSERT_TRUE(user.Click(IDOK));
        closed = user.WaitClosed();
      },
      Dlg::IDD);
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*rig.frame, platform::ui::WxId(tide::ID_CHECK_FOR_DUPLICATES)));
  nuvtest::PumpRounds();

  EXPECT_TRUE(closed);
  EXPECT_EQ(caption, std::vector<std::string>{"Duplicates"});
  EXPECT_TRUE(modal) << "the modal flag is set while the dialog runs";
  EXPECT_FALSE(rig.core.IsModal());
  EXPECT_EQ(questions, std::vector<std::string>{"[x] A 2"});
  EXPECT_EQ(responses, (std::vector<std::string>{"[x] x B 2", "[x] z C 2"}));
  EXPECT_TRUE(consolidateAtFirst);
  EXPECT_TRUE(rowsDisabled);

  const nuvra_wave::CCampaign& c = *rig.core.GetCampaign();
  const nuvra_wave::CQuestion* duplicate = c.FindQuestion(11);
  // Either outcome counts as removed: the duplicate is no longer found, or it is found with
  // another deletion wave. The same holds for response 201 below.
  EXPECT_TRUE(!duplicate || duplicate->DeletionWaveID != 999999999);
  const nuvra_wave::CModality* x = c.FindModality(201);
  EXPECT_TRUE(!x || x->DeletionWaveID != 999999999);
  EXPECT_EQ(c.FindModality(301)->DeletionWaveID, 999999999) << "the cleared group stays";

  EXPECT_EQ(nuvtest::CMenuUser().ShowMenuId(*rig.frame, platform::ui::WxId(57643)).text,
            "Undo remove duplicate questions and reponses\tCtrl+Z");
  // Undo is chosen once. The dump can equal the first one only if this single step restores both
  // the merged question and the removed response.
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*rig.frame, platform::ui::WxId(57643)));
  nuvtest::PumpRounds();
  EXPECT_EQ(rtest::Dump(*rig.core.GetCampaign()), before);
}

}  // namespace
