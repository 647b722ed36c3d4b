// The difference dialogs driven by a user: no difference, a value typed and
// typed back, a number editor taking digits only, a read-only row, Update
// All giving the source's raw texts and leaving read-only rows, New Question
// asked first; the response dialog's value cut to a whole number.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

#include "campaign/dialogs/DiffsDlg.h"
#include "campaign/dialogs/MultiCtrl.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using tide::CDiffsDlgBase;
using tide::CModalityDiffsDlg;
using tide::CQuestionDiffsDlg;
using Updates = std::vector<std::optional<std::string>>;

// Builds a difference map from property numbers alone, each with a default CDiffInfo. The compared
// values come from the items given to SetItems, not from here.
tide::DiffMap Diffs(std::initializer_list<int> properties) {
  tide::DiffMap diffs;
  for (int p : properties) diffs.emplace(p, std::make_shared<tide::CDiffInfo>());
  return diffs;
}

// Gives each test a campaign question and a source question that disagree on shortcut, type and
// user data. Run drives a dialog over them, and the tests then read the outcome from GetUpdates,
// which holds one entry per row: a text to write, or nullopt for a row left alone.
class DiffsDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    tide::RegisterTideStrings();
    // The context only points at the fixture's campaign, so what a test adds to the campaign later
    // is seen by its dialog too.
    context.campaign = &campaign;
    question.QuestionID = 5;
    question.Shortcut = "AGE";
    question.ElementType = 1;
    question.QuestionType = 1;
    question.Decimals = 2;
    question.UserData = "mine";
    source.SetShortcut("AGE2");
    source.SetTypeQuestion(4);
    source.SetUserData("theirs");
  }
  // Runs the dialog with `user` acting in it; its result.
  int Run(CDiffsDlgBase& dialog, int id, const std::function<void(nuvtest::CDialogUser&)>& user) {
    // Queued before DoModal, which does not return until the dialog has closed. The user function
    // must therefore end with an action that closes the window, or the WaitClosed check fails.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser u(window);
          ASSERT_TRUE(u.Ready());
          user(u);
          EXPECT_TRUE(u.WaitClosed());
        },
        id);
    return dialog.DoModal();
  }
  // Finds a row by its property number, so that tests need not rely on row order; -1 when the
  // dialog has no such row.
  int RowOf(const CDiffsDlgBase& dialog, int property) {
    for (int r = 0; r < dialog.GetRowCount(); ++r)
      if (dialog.GetRowProperty(r) == property) return r;
    return -1;
  }
  // Replaces the editor's text as typing does.
  void Retype(nuvtest::CDialogUser& user, CDiffsDlgBase& dialog, const std::string& text) {
    wxTextCtrl* edit = dialog.CampaignEditor()->GetEdit();
    ASSERT_TRUE(edit && user.Click(*edit));
    // With everything selected, the typed keys replace the old text instead of being added to it.
    // A read-only editor keeps its text.
    edit->SelectAll();
    user.Type(text);
    nuvtest::PumpRounds(3);
  }

  // The campaign is declared before the question because the question may hold plain pointers to
  // responses the campaign owns; members are destroyed in reverse order, so the question goes
  // first.
  nuvra_wave::CCampaign campaign;
  tide::SDiffsContext context;
  nuvra_wave::CQuestion question;
  ::CQuestion source{1, 1, "AGE2"};
};

TEST_F(DiffsDlgTest, NoDifferenceShowsAnEmptyGridAndOkGivesNoUpdate) {
  CQuestionDiffsDlg dialog(nullptr, context);
  dialog.SetDiffs({});
  dialog.SetItems(&question, &source);
  bool updateAllOff = false;
  const int result = Run(dialog, CQuestionDiffsDlg::IDD, [&](nuvtest::CDialogUser& user) {
    updateAllOff = !dialog.GetDlgItem(CDiffsDlgBase::IDC_UPDATE_ALL)->IsEnabled();
    ASSERT_TRUE(user.Click(CDiffsDlgBase::IDC_OK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetRowCount(), 0);
  EXPECT_TRUE(updateAllOff);
  // With no rows, GetUpdates returns false and leaves the list empty, even though the dialog was
  // closed with OK.
  Updates updates;
  EXPECT_FALSE(dialog.GetUpdates(updates));
  EXPECT_TRUE(updates.empty());
}

// The rows' editors as a user meets them.
TEST_F(DiffsDlgTest, EditorsTakeWhatTheirPropertyAllows) {
  // One editor to try: the text typed into the property's row and what the row must show
  // afterwards. "-1.5" in the decimals row becomes "15" because the minus and the point are
  // refused.
  struct SCase {
    const char* name;
    int property;
    std::string typed;
    bool editable;
    std::string shown;  // the editor's text after typing
    std::string status;
  };
  const std::vector<SCase> cases = {
      {"a shortcut typed and typed back", 2, "AGE", true, "AGE", "Changed"},
      {"decimals take digits only", 12, "-1.5", true, "15", "Changed"},
      {"the response count is read-only", 26, "9", false, "0", "Unchanged"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CQuestionDiffsDlg dialog(nullptr, context);
    // All three rows are present in every case, so the update of the typed row must also land at
    // the right index.
    dialog.SetDiffs(Diffs({2, 12, 26}));
    dialog.SetItems(&question, &source);
    std::string shown, status;
    bool editable = false;
    const int result = Run(dialog, CQuestionDiffsDlg::IDD, [&](nuvtest::CDialogUser& user) {
      const int row = RowOf(dialog, c.property);
      ASSERT_GE(row, 0);
      dialog.SelectRow(row);
      // The shortcut goes from "AGE" to "OTHER" and back to "AGE". The row still counts as
      // changed, and its update is "AGE" rather than nullopt.
      if (c.property == 2) Retype(user, dialog, "OTHER");
      Retype(user, dialog, c.typed);
      wxTextCtrl* edit = dialog.CampaignEditor()->GetEdit();
      editable = edit->IsEditable();
      shown = edit->GetValue().ToStdString();
      status = dialog.GetRowStatus(row);
      ASSERT_TRUE(user.Click(CDiffsDlgBase::IDC_OK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(editable, c.editable);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(status, c.status);
    Updates updates;
    const bool any = dialog.GetUpdates(updates);
    // Updates run parallel to the rows, untouched ones included, which is why the row number can
    // serve as the index below.
    ASSERT_EQ(updates.size(), 3u);
    const std::size_t i = static_cast<std::size_t>(RowOf(dialog, c.property));
    if (c.editable) {
      EXPECT_TRUE(any);
      EXPECT_EQ(updates[i], std::optional<std::string>(c.shown)) << "even when equal to the campaign value";
    } else {
      // Typing into the read-only row leaves nothing to update, and no other row was touched.
      EXPECT_FALSE(any);
    }
  }
}

TEST_F(DiffsDlgTest, UpdateAllGivesTheSourceRawTextsAndLeavesReadOnlyRows) {
  CQuestionDiffsDlg dialog(nullptr, context);
  dialog.SetDiffs(Diffs({2, 4, 5, 21, 26}));
  dialog.SetItems(&question, &source);
  // Update All asks for confirmation, so the answer has to be waiting before the click. With Yes,
  // the click also closes the dialog.
  nuvtest::Prompter().AnswerMessage(IDYES, "Are you sure you want to update the campaign question");
  std::string shownType;
  const int result = Run(dialog, CQuestionDiffsDlg::IDD, [&](nuvtest::CDialogUser& user) {
    dialog.SelectRow(RowOf(dialog, 5));
    shownType = dialog.GetDlgItemText(CDiffsDlgBase::IDC_SOURCE);
    ASSERT_TRUE(user.Click(CDiffsDlgBase::IDC_UPDATE_ALL));
  });
  EXPECT_EQ(result, tide::kDiffsUpdateAll);
  EXPECT_EQ(shownType, "Open") << "the row shows the type's name";
  Updates updates;
  EXPECT_TRUE(dialog.GetUpdates(updates));
  // In row order for properties 2, 4, 5, 21 and 26. Property 5 gives the raw "4" although the page
  // showed "Open", and the read-only response count gives nullopt.
  EXPECT_EQ(updates, (Updates{std::string("AGE2"), std::string("1"), std::string("4"), std::string("theirs"),
                              std::nullopt}));
}

TEST_F(DiffsDlgTest, NewQuestionAsksFirst) {
  // No must leave the dialog open with nothing decided; Yes must close it with the new item
  // result.
  for (const int answer : {IDNO, IDYES}) {
    CQuestionDiffsDlg dialog(nullptr, context);
    dialog.SetDiffs(Diffs({2}));
    dialog.SetItems(&question, &source);
    nuvtest::Prompter().AnswerMessage(answer, "This will break the question matching");
    bool stayed = false;
    const int result = Run(dialog, CQuestionDiffsDlg::IDD, [&](nuvtest::CDialogUser& user) {
      ASSERT_TRUE(user.Click(CQuestionDiffsDlg::IDC_NEW_QUESTION));
      nuvtest::PumpRounds();
      stayed = user.Dialog().IsOpen();
      // After No the dialog is still running and has to be cancelled here, or Run would wait for a
      // close that never comes.
      if (stayed) ASSERT_TRUE(user.Click(CDiffsDlgBase::IDC_CANCEL));
    });
    EXPECT_EQ(stayed, answer == IDNO);
    EXPECT_EQ(result, answer == IDYES ? tide::kDiffsNewItem : IDCANCEL);
  }
}

TEST_F(DiffsDlgTest, TheResponseDialogsUpdateAllCutsTheValueAndListsPickByNumber) {
  nuvra_wave::CModality response;
  response.ModalityID = 9;
  response.Value = 1;
  response.RotationBehaviour = 0;
  CModalite sourceResponse(3, "Yes");
  // A negative fraction tells cutting from rounding: -2.7 cut toward zero is -2, while rounding or
  // flooring would give -3.
  sourceResponse.SetValue(-2.7);
  for (const bool updateAll : {false, true}) {
    SCOPED_TRACE(updateAll ? "update all" : "rotation picked");
    CModalityDiffsDlg dialog(nullptr, context);
    dialog.SetDiffs(Diffs({3, 6}));
    dialog.SetItems(&response, &sourceResponse);
    // Only the Update All pass raises the question, so only that pass queues an answer.
    if (updateAll)
      nuvtest::Prompter().AnswerMessage(IDYES, "Are you sure you want to update the campaign response");
    const int result = Run(dialog, CModalityDiffsDlg::IDD, [&](nuvtest::CDialogUser& user) {
      if (updateAll) {
        ASSERT_TRUE(user.Click(CDiffsDlgBase::IDC_UPDATE_ALL));
        return;
      }
      dialog.SelectRow(RowOf(dialog, 6));
      wxComboBox* list = dialog.CampaignEditor()->GetList();
      ASSERT_TRUE(list);
      // SetSelection changes the list without sending an event, so the selection event a real pick
      // would cause is sent by hand; otherwise the dialog would not hear of the change.
      list->SetSelection(2);
      wxCommandEvent picked(wxEVT_COMBOBOX, list->GetId());
      picked.SetEventObject(list);
      list->GetEventHandler()->ProcessEvent(picked);
      ASSERT_TRUE(user.Click(CDiffsDlgBase::IDC_OK));
    });
    Updates updates;
    EXPECT_TRUE(dialog.GetUpdates(updates));
    if (updateAll) {
      EXPECT_EQ(result, tide::kDiffsUpdateAll);
      ASSERT_EQ(updates.size(), 2u);
      EXPECT_EQ(updates[0], std::optional<std::string>("-2")) << "cut toward zero";
      EXPECT_TRUE(updates[1].has_value());
    } else {
      EXPECT_EQ(result, IDOK);
      // The value row was not touched and stays nullopt; the pick at index 2 comes back as the
      // text "2".
      EXPECT_EQ(updates, (Updates{std::nullopt, std::string("2")}));
    }
  }
}

}  // namespace

// The response count row reads the campaign's count at the volume the page
// shows, as the comparison does: a response that appeared in the second
// wave's volume counts there, not at the question's first volume.
TEST_F(DiffsDlgTest, TheResponseCountIsTheOneAtThePagesVolume) {
  // Two waves with one volume each: wave 1 has volume 11 and wave 2 has volume 12. Each volume
  // names itself as the one it inherits from.
  for (std::int32_t w = 1; w <= 2; ++w) {
    auto wave = std::make_unique<nuvra_wave::CWave>();
    wave->WaveID = w;
    wave->WaveOrder = w;
    auto volume = std::make_unique<nuvra_wave::CVolume>();
    volume->VolumeID = 10 + w;
    volume->WaveID = w;
    volume->InheritsFromVolumeID = volume->VolumeID;
    wave->AddVolume(std::move(volume));
    campaign.AddWave(std::move(wave));
  }
  question.AppearanceVolumeID = 11;
  for (std::int32_t id = 1; id <= 3; ++id) {
    auto response = std::make_unique<nuvra_wave::CModality>();
    response->ModalityID = id;
    response->QuestionID = question.QuestionID;
    response->ModalityOrder = id;
    // Responses 1 and 2 appear at volume 11 and response 3 only at 12, with no end set, so the
    // count is 2 at the first volume and 3 at the second.
    response->AppearanceVolumeID = id == 3 ? 12 : 11;
    response->DeletionWaveID = nuvra_wave::kOpenEnd;
    question.AddModality(response.get());
    campaign.AddModality(std::move(response));
  }
  // Proves first that the two volumes give different counts; only then does the "3" at the end
  // show which volume the row used.
  ASSERT_EQ(tide::CountQuestionModalitiesAt(campaign, 1, 11, question), 2);
  ASSERT_EQ(tide::CountQuestionModalitiesAt(campaign, 2, 12, question), 3);
  CQuestionDiffsDlg dialog(nullptr, context);
  dialog.SetDiffs(Diffs({26}));
  // The page stands at wave 2, volume 12, although the question itself appeared at volume 11.
  dialog.SetWave(2, 12);
  dialog.SetItems(&question, &source);
  std::string shown;
  Run(dialog, CQuestionDiffsDlg::IDD, [&](nuvtest::CDialogUser& user) {
    dialog.SelectRow(RowOf(dialog, 26));
    nuvtest::PumpRounds(3);
    shown = dialog.CampaignEditor()->GetEdit()->GetValue().ToStdString();
    ASSERT_TRUE(user.Click(CDiffsDlgBase::IDC_OK));
  });
  EXPECT_EQ(shown, "3");
}
