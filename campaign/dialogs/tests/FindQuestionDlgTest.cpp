// Find Question: which keys a search text finds, and a user typing, picking
// a search location, choosing a row and going to it or cancelling; the
// campaign questions outside the page's wave never listed.
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

#include "campaign/dialogs/FindQuestionDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using tide::CFindQuestionDlg;

TEST(FindQuestionKey, WhatASearchTextFinds) {
  // `text` is what the user typed and `key` the question's key. `found` is the function's return
  // value, while `exact` is its output and says that both are equal under the chosen case rule.
  struct SCase {
    const char* key;
    const char* text;
    bool withinText, matchCase;
    bool found, exact;
  };
  // Without withinText either string may start the other, so "AG" and "AGENT" are both found by
  // "AGE". With withinText the key must contain the text: "HOUSEAGE" is found, but "AG" no longer
  // is.
  const SCase cases[] = {
      {"AGE", "", false, false, true, false},       // an empty text finds everything
      {"AG", "AGE", false, false, true, false},     // a key starting the text
      {"AGENT", "AGE", false, false, true, false},  // a key the text starts
      {"AGE", "AGE", false, false, true, true},
      {"SEX", "AGE", false, false, false, false},
      {"AGE", "age", false, false, true, true},  // case left aside
      {"AGE", "age", false, true, false, false},
      {"HOUSEAGE", "AGE", false, false, false, false},
      {"HOUSEAGE", "AGE", true, false, true, false},  // within the text
      {"HOUSEAGE", "age", true, true, false, false},
      {"AG", "AGE", true, false, false, false},
  };
  for (const SCase& c : cases) {
    // Starts at the opposite of the expected value, so the check below fails if the function
    // leaves `exact` unwritten, for example when nothing is found.
    bool exact = !c.exact;
    EXPECT_EQ(tide::FindQuestionKeyMatches(c.key, c.text, c.withinText, c.matchCase, &exact), c.found)
        << c.key << " / " << c.text << " " << c.withinText << c.matchCase;
    EXPECT_EQ(exact, c.exact) << c.key << " / " << c.text;
  }
}

class FindQuestionDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    tide::RegisterTideStrings();
    // Waves 1, 2 and 3 get volumes 10, 20 and 30, each inheriting from the one before. Wave 2
    // therefore reaches volumes 10 and 20 but not 30.
    rtest::AddVolume(campaign, 1, 10, 10, {}, {});
    rtest::AddVolume(campaign, 2, 20, 10, {}, {});
    rtest::AddVolume(campaign, 3, 30, 20, {}, {});
    // id, shortcut, appearance volume, deletion wave
    struct SQ {
      std::int32_t id;
      const char* shortcut;
      std::int32_t appears, deleted;
    };
    // SEX is deleted only in wave 3, so it still belongs to wave 2, while AGEGONE ended in wave 1.
    // AGELATER appears with volume 30, which comes after wave 2.
    for (const SQ& q : {SQ{1, "AGE1", 10, nuvra_wave::kOpenEnd}, SQ{5, "AGE", 10, nuvra_wave::kOpenEnd},
                        SQ{6, "AGENT", 20, nuvra_wave::kOpenEnd}, SQ{7, "AGEGONE", 10, 1},
                        SQ{8, "AGELATER", 30, nuvra_wave::kOpenEnd}, SQ{9, "SEX", 10, 3},
                        SQ{10, "AGENOTSHOWN", 10, nuvra_wave::kOpenEnd}}) {
      auto question = std::make_unique<nuvra_wave::CQuestion>();
      question->QuestionID = q.id;
      // The order follows the identifier, which matches the row order expected below: 5, 6, 9.
      question->Order = q.id;
      question->Shortcut = q.shortcut;
      question->AppearanceVolumeID = q.appears;
      question->DeletionWaveID = q.deleted;
      campaign.AddQuestion(std::move(question));
    }
    source = rtest::MakeSource({1033}, {rtest::Closed(70, "AGEX", 2, 700), rtest::Closed(71, "age", 2, 710)});
  }
  // The page's fill: wave 2, its questions but AGENOTSHOWN, two sources.
  void Fill(CFindQuestionDlg& dialog) {
    // Questions 1, 7 and 8 are passed on purpose: the dialog itself has to leave them out.
    // Question 10 is missing from this set, and that alone keeps it off the list.
    dialog.SetWave(2, {1, 5, 6, 7, 8, 9});
    // The source questions belong to `source`, a fixture member, so these pointers stay valid for
    // as long as the dialogs in a test.
    dialog.AddSourceQuestion(20, "70", &source->GetQuestion(0));
    dialog.AddSourceQuestion(10, "71", &source->GetQuestion(1));
  }
  // Registers the user's actions and then opens the dialog. `user` has to end by closing it,
  // because the wait for closing follows directly. The result is the button's identifier.
  int Run(CFindQuestionDlg& dialog, const std::function<void(nuvtest::CDialogUser&)>& user) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser u(window);
          ASSERT_TRUE(u.Ready());
          user(u);
          EXPECT_TRUE(u.WaitClosed());
        },
        133);
    return dialog.DoModal();
  }
  static std::vector<std::string> Rows(wxListCtrl& list, int column = 0) {
    std::vector<std::string> rows;
    for (long row = 0; row < list.GetItemCount(); ++row) rows.push_back(list.GetItemText(row, column).ToStdString());
    return rows;
  }
  // Replaces the whole search text. An empty text needs the Delete key, since typing nothing would
  // leave the selected old text in place. The rounds at the end let the dialog refill its lists
  // before they are read.
  static void TypeText(nuvtest::CDialogUser& user, CFindQuestionDlg& dialog, const std::string& text) {
    auto* edit = dialog.Item<wxTextCtrl>(CFindQuestionDlg::IDC_FIND_WHAT);
    ASSERT_TRUE(edit && user.Click(*edit));
    edit->SelectAll();
    if (text.empty())
      user.Key(WXK_DELETE);
    else
      user.Type(text);
    nuvtest::PumpRounds(3);
  }
  static bool GoToEnabled(CFindQuestionDlg& dialog) {
    return dialog.GetDlgItem(CFindQuestionDlg::IDC_GO_TO)->IsEnabled();
  }

  // The campaign and settings are shared by the dialogs of one test, which is how a second opening
  // can find what the first one stored.
  nuvra_wave::CCampaign campaign;
  tide::CTideSettings settings;
  std::unique_ptr<CQuestionnaire> source;
};

TEST_F(FindQuestionDlgTest, TypingListsTheWavesQuestionsAndTheSourcesAndGoToTakesTheChosenOne) {
  CFindQuestionDlg dialog(nullptr, campaign, settings);
  Fill(dialog);
  // The steps run in one dialog and build on each other: a box clicked in one step stays ticked in
  // the next, so "GEN" is searched with both match case and within text on.
  struct SStep {
    const char* text;
    int clickId;  // 0: none
    std::vector<std::string> campaignRows, sourceRows;
  };
  const std::vector<SStep> steps{
      // Question 1, AGEGONE (deleted in wave 1), AGELATER (after the wave's
      // last volume) and the one the page does not show never come.
      {"", 0, {"AGE", "AGENT", "SEX"}, {"AGEX", "age"}},
      {"AGE", 0, {"AGE", "AGENT"}, {"AGEX", "age"}},
      {"AGEN", 0, {"AGE", "AGENT"}, {"age"}},  // AGE and age start the text
      {"AGE", CFindQuestionDlg::IDC_MATCH_CASE, {"AGE", "AGENT"}, {"AGEX"}},
      {"GEN", CFindQuestionDlg::IDC_WITHIN_TEXT, {"AGENT"}, {}},
  };
  // A failed ASSERT inside the lambda only leaves the lambda. This flag shows that the user's part
  // ran to its end.
  bool done = false;
  const int result = Run(dialog, [&](nuvtest::CDialogUser& user) {
    for (const SStep& s : steps) {
      TypeText(user, dialog, s.text);
      if (s.clickId) ASSERT_TRUE(user.Click(s.clickId));
      nuvtest::PumpRounds(3);
      EXPECT_EQ(Rows(*dialog.CampaignList()), s.campaignRows) << s.text;
      EXPECT_EQ(Rows(*dialog.SourceList()), s.sourceRows) << s.text;
      EXPECT_FALSE(GoToEnabled(dialog)) << s.text;  // nothing chosen after a search
    }
    // Back to the whole list: the source row AGEX names its volume.
    ASSERT_TRUE(user.Click(CFindQuestionDlg::IDC_WITHIN_TEXT));
    // Match case is still on, so "age" stays out and AGEX is the only source row. Column 1 shows
    // its volume 20 as "V20".
    TypeText(user, dialog, "AGE");
    ASSERT_EQ(Rows(*dialog.SourceList(), 1), (std::vector<std::string>{"V20"}));
    // Only the key equal to the text is bold.
    EXPECT_EQ(dialog.CampaignList()->GetItemFont(0).GetWeight(), wxFONTWEIGHT_BOLD);
    // Row 0 is AGE, equal to the text; row 1 is AGENT, which only starts with it.
    EXPECT_NE(dialog.CampaignList()->GetItemFont(1).GetWeight(), wxFONTWEIGHT_BOLD);
    // Selects AGENT, the second row, which is why question 6 is expected as the choice.
    dialog.CampaignList()->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    nuvtest::PumpRounds(3);
    EXPECT_TRUE(GoToEnabled(dialog));
    EXPECT_TRUE(dialog.ChoseCampaignQuestion());
    EXPECT_EQ(dialog.GetQuestionID(), 6);
    nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-find-question-dialog");
    // Choosing a source row takes over from the campaign row chosen before: the key and volume are
    // now those given to AddSourceQuestion, "70" and 20.
    dialog.SourceList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    nuvtest::PumpRounds(3);
    EXPECT_FALSE(dialog.ChoseCampaignQuestion());
    EXPECT_EQ(dialog.GetSourceKey(), "70");
    EXPECT_EQ(dialog.GetVolumeID(), 20);
    ASSERT_TRUE(user.Click(CFindQuestionDlg::IDC_GO_TO));
    done = true;
  });
  EXPECT_TRUE(done);
  EXPECT_EQ(result, IDOK);
  // The settings stay for the next opening.
  EXPECT_EQ(settings.environment.findQuestionSearchText, "AGE");
  // Match case was clicked once and within text twice, so the first is stored as on and the second
  // as off.
  EXPECT_TRUE(settings.environment.findQuestionIsMatchCase);
  EXPECT_FALSE(settings.environment.findQuestionIsSearchWithinText);

  // A new dialog on the same settings opens with the stored text already applied: with match case
  // on, "AGE" lists AGEX and not "age".
  CFindQuestionDlg again(nullptr, campaign, settings);
  Fill(again);
  const int second = Run(again, [&](nuvtest::CDialogUser& user) {
    EXPECT_EQ(again.GetDlgItemText(CFindQuestionDlg::IDC_FIND_WHAT), "AGE");
    EXPECT_EQ(Rows(*again.SourceList()), (std::vector<std::string>{"AGEX"}));
    ASSERT_TRUE(user.Click(CFindQuestionDlg::IDC_BY_LONG_CAPTION));
    ASSERT_TRUE(user.Click(IDCANCEL));
  });
  EXPECT_EQ(second, IDCANCEL);
  EXPECT_EQ(settings.environment.findQuestionSearchTarget, 2);  // kept on Cancel too
}

}  // namespace
