// The coffee sample as the build writes it (500 seeded interviews,
// samples/SampleFieldwork.h) opened in the real Zizuzoz, French, with Python's
// sqlite3 over its response tables as the oracle of the tables.
#pragma once

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace zizuzoz {

class CoffeeSample : public test::AppWindowTest {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(m_survey));
    ASSERT_NO_FATAL_FAILURE(WriteInterviews());
    // The French program, as the analyst runs it on a French survey.
    platform::strings::SetLanguage(platform::strings::kLangFrench);
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
    ASSERT_EQ(m_app->GetInterviewCount(), m_interviews);
  }
  virtual void WriteInterviews() {
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, nuvsample::kSampleInterviews, fieldwork))
        << fieldwork.error;
    m_interviews = nuvsample::kSampleInterviews;
  }
  // Python's sqlite3 running `query` (with {path} the survey) and printing
  // its rows' numbers; fails the test where Python is required.
  std::vector<double> Python(const std::string& query) {
    const std::string script =
        "import sqlite3, sys\n"
        "path = open(sys.argv[1]).read().strip()\n"
        "for row in sqlite3.connect(path).execute('''" +
        query +
        "'''):\n"
        "    print(*row)\n";
    std::vector<double> out;
    std::string error;
    EXPECT_TRUE(nuvtest::RunOracle("python3", script, m_survey, out, error)) << error;
    return out;
  }
  // The response code of each caption of `q` (its real responses).
  static std::map<std::string, std::int32_t> CodesByCaption(const CQuestionAna& q) {
    std::map<std::string, std::int32_t> codes;
    for (int k = 0; k < q.GetNbreModalite(); ++k)
      if (q.ResponseAt(k).GetCode() > 0)
        codes[q.ResponseAt(k).GetCaption()] = q.ResponseAt(k).GetCode();
    return codes;
  }
  void TearDown() override {
    test::AppWindowTest::TearDown();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }
  CTableau* LastTable() {
    auto windows = Frame().TableWindows();
    return windows.empty() ? nullptr : &windows.back()->Table();
  }
  static std::string Field(const CQuestionAna& q) {
    return "[" + std::to_string(q.GetCodeQuestion()) + ";1]";
  }
  void TableCommands();
  std::string m_survey;
  int m_interviews = 0;
  std::string m_pictures = "zizuzoz-coffee-";
  std::map<std::int32_t, double> m_writtenFreq;  // FREQ's answers as generated, by code
};

// Dialog 166 driven by keys: Down until the wanted question is the caret, then Enter.
inline void ChooseByKeys(nuvtest::CDialogUser& user, const CQuestionAna* wanted) {
  auto& dialog = static_cast<CSelectQuestionDlg&>(user.Dialog());
  platform::ui::CMultiTree& tree = *dialog.Tree();
  tree.SetFocus();
  nuvtest::PumpRounds(3);
  auto caret = [&]() -> std::string {
    const wxTreeItemId item = tree.GetFirstSelectedItem();
    return item.IsOk() ? tree.GetItemText(item).utf8_string() : std::string();
  };
  int steps = 0;
  for (; caret() != wanted->GetDisplayCaption() && steps < 200; ++steps) user.Key(WXK_DOWN);
  EXPECT_EQ(caret(), wanted->GetDisplayCaption());
  EXPECT_GT(steps, 0);
  user.Key(WXK_RETURN);
  EXPECT_TRUE(user.WaitClosed());
}

// Dialog 166 driven by the mouse, as the analyst does: a greyed question
// clicked is refused at OK (63114) and the dialog stays; the wanted question
// clicked is the one selected, the arrows move from it, and OK takes it.
inline void ChooseByClick(nuvtest::CDialogUser& user, const CQuestionAna* wanted) {
  auto& dialog = static_cast<CSelectQuestionDlg&>(user.Dialog());
  platform::ui::CMultiTree& tree = *dialog.Tree();
  auto find = [&](const std::function<bool(const wxTreeItemId&)>& fits) {
    std::vector<wxTreeItemId> pending{tree.GetRootItem()};
    while (!pending.empty()) {
      const wxTreeItemId at = pending.back();
      pending.pop_back();
      if (at != tree.GetRootItem() && fits(at)) return at;
      wxTreeItemIdValue cookie;
      for (wxTreeItemId c = tree.GetFirstChild(at, cookie); c.IsOk(); c = tree.GetNextChild(at, cookie))
        pending.insert(pending.begin(), c);
    }
    return wxTreeItemId();
  };
  auto click = [&](const wxTreeItemId& item) {
    tree.EnsureVisible(item);
    nuvtest::PumpRounds(3);
    wxRect rect;
    ASSERT_TRUE(tree.GetBoundingRect(item, rect, true));
    wxUIActionSimulator mouse;
    mouse.MouseMove(tree.ClientToScreen(wxPoint(rect.x + 6, rect.y + rect.height / 2)));
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    nuvtest::PumpRounds(5);
  };
  const wxTreeItemId grey =
      find([&](const wxTreeItemId& i) { return tree.GetItemImage(i) == CSelectQuestionDlg::kGreyImage; });
  EXPECT_TRUE(grey.IsOk()) << "no greyed question to try";
  if (grey.IsOk()) {
    click(grey);
    EXPECT_EQ(tree.GetFirstSelectedItem(), grey);
    nuvtest::Prompter().AnswerMessage(IDOK, platform::strings::LoadString(63114));
    user.Click(IDOK);
    nuvtest::PumpRounds();
    EXPECT_TRUE(dialog.GetSafeHwnd() && dialog.GetSafeHwnd()->IsShown()) << "a greyed question was taken";
  }
  const wxTreeItemId item =
      find([&](const wxTreeItemId& i) { return tree.GetItemText(i).utf8_string() == wanted->GetDisplayCaption(); });
  ASSERT_TRUE(item.IsOk()) << wanted->GetDisplayCaption();
  click(item);
  EXPECT_EQ(tree.GetFirstSelectedItem(), item);
  if (const wxTreeItemId next = tree.GetNextVisible(item); next.IsOk()) {
    user.Key(WXK_DOWN);
    EXPECT_EQ(tree.GetFirstSelectedItem(), next) << "Down moves from the clicked question";
    user.Key(WXK_UP);
    EXPECT_EQ(tree.GetFirstSelectedItem(), item);
  }
  user.Click(IDOK);
  EXPECT_TRUE(user.WaitClosed());
}

}  // namespace zizuzoz
