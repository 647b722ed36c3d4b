// The go-to dialog over a walked interview: the current position selected,
// OK refused past an unreached position without free jump, any position with it.
#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/MasqueGotoDlg.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using duvodi::CMasqueGotoDlg;

TEST(MasqueGotoDlg, TheRefusalRuleAndTheFreeJumpOverAWalkedInterview) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto q = nuvtest::MakeSurvey();
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  CMasqueSaisie::ErrorPtr e;
  ASSERT_TRUE(m.Avancer());
  const int s = m.m_currentPosition;
  ASSERT_TRUE(m.StockerReponseModalite(s, true, {q->GetQuestion(m.GetReponse(s).GetQuestionIndex()).GetModalite(0).GetCode()}, e));
  ASSERT_TRUE(m.Avancer());
  const int current = m.m_currentPosition;
  const struct { int position; bool freeJump; bool accepted; } cases[] = {
      {s, false, true}, {current, false, true}, {current + 2, false, false}, {current + 2, true, true}, {s - 1, false, true}};
  for (const auto& c : cases) {
    CMasqueGotoDlg dialog(&m, true);
    dialog.m_freeJump = c.freeJump;
    bool selectedCurrent = false;
    bool stayed = false;
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          duvodi::CFastEntryList& list = *dialog.GetList();
          selectedCurrent = list.SlotOfRow(list.SelectedRow()) == current;
          const long row = list.RowOfSlot(c.position);
          ASSERT_GE(row, 0);
          list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
          user.Key(WXK_RETURN);
          stayed = !nuvtest::PumpUntil([&] { return !dialog.IsOpen(); }, c.accepted ? 3000 : 300);
          if (stayed) dialog.End(IDCANCEL);
        },
        CMasqueGotoDlg::IDD);
    const int result = dialog.DoModal();
    EXPECT_TRUE(selectedCurrent);
    EXPECT_EQ(result == IDOK, c.accepted) << c.position << " " << c.freeJump;
    EXPECT_EQ(stayed, !c.accepted) << c.position;
    if (c.accepted) {
      EXPECT_EQ(dialog.m_position, c.position);
    }
  }
}

}  // namespace
